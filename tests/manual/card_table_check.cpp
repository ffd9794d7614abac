// Opens a 1280 x 760 engine window with the card table's pieces on the packs the build makes:
// the own hand of sixteen cards with three raised, the left seat's cards face down in one pile
// beside the three it just played, the right seat's hand turned face up and fanned, the three
// player boards with names, figures, level icons, cards left, the own experience bar and a chat
// bubble over the left seat. Runs for the seconds given (default 8), then closes.
//
//   card_table_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/picture_entity.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "framework/game_app.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_player_board.h"
#include "game/table_links.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

// Builds one still picture of the card table out of the real sprites and boards, with no rules and
// no server behind it. The player records are filled first, then the window and the scene are
// made, and the scene puts everything in place in its OnCreate: packs, cloth, boards, then cards.
// Character pictures come through a lookup function that works on the same scene, so the scene
// pointer and the lookup are set before the engine starts. After that only the message loop runs,
// until the time is up.
constexpr int kWidth = 1280;
constexpr int kHeight = 760;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
    int GetViewValue() override { return 1; }  // wider than 1024: the large layout
};

// CharacterPicture is a plain function without an object of its own, so it reaches the scene
// through this pointer, which must be set before the first lookup.
EngineObject* g_scene = nullptr;

// The hall's character pictures, registered under their picture names on first use.
std::string CharacterPicture(int characterId, int kind) {
    static const char* const sizes[] = {"32x32", "48x48", "135x270"};
    char name[48], path[512];
    std::snprintf(name, sizeof name, "Character%dType%d", characterId, kind);
    std::snprintf(path, sizeof path, "%s/Share/Image/Character/%d/%s.png", QSJP_HALL_DIR,
                  characterId,
                  sizes[kind == 1   ? 0
                        : kind == 2 ? 1
                                    : 2]);
    // The file is read only while the name is unknown to the scene. Character 3 of kind 2 becomes
    // "Character3Type2" from Character/3/48x48.png; a file that cannot be added gives an empty
    // name and is tried again on the next call.
    if (!g_scene->HasRes(name) && !g_scene->AddResourceFile(path, name)) return "";
    return name;
}

// Writes straight into the application's player table. The chair must be a valid index, as it is
// not checked, and a name too long for its field is cut.
void FillSeat(CGameApp& app, int chair, int userId, const char* name, int character, int level) {
    PlayerRecord& p = app.GetPlayerTable().seats[chair];
    p.userId = userId;
    std::snprintf(p.name, sizeof p.name, "%s", name);
    p.characterId = character;
    p.levelId = level;
    p.chair = chair;
}

class TableScene : public EngineObject {
public:
    int OnCreate() override {
        SetName(kFrameSceneName);
        for (const char* pack : {"common.pnr", "大分辨率对应.pnr", "聊天框资源包.pnr"})
            std::printf("%s: %d entries\n", pack,
                        LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/" + pack).c_str()));
        PictureView felt;
        GetRes(&felt, "bit_BkgPattern", 0);
        // Without the pattern picture the table is still built, only with no cloth.
        if (EntityBase* back = CreatePicture(&felt)) {
            back->MoveTo(kWidth / 2, kHeight / 2);
            back->SetZ(-5000);
            back->Show();
            back->Invalidate();
        }
        // A plain panel carries the table view's name and covers the window; the boards and cards
        // are added to the scene, not to it.
        auto* view = new RectPanel;
        AddObject(view);
        view->SetName(kTableViewName);
        const RECT r{0, 0, kWidth, kHeight};
        view->SetRect(&r);
        Boards();
        Cards();
        return 1;
    }

private:
    void Boards() {
        for (int seat = 0; seat < 3; ++seat) {
            auto* board = new CQsjpPlayerBoard;
            AddObject(board);
            board->Create(seat);
            // Seat and chair have the same number throughout this check, so chair 1 of the player
            // table shows on board 1.
            board->SetPlayer(seat);
            board->Layout();
            board->ShowLevelIcon();
            m_boards.push_back(board);
        }
        m_boards[0]->SetExperience(320);
        // The counts are typed in and must agree with what Cards deals: 13 in the left hand after
        // three were played, 16 in the right.
        m_boards[1]->SetRestCards(13);
        m_boards[1]->MoveRestCards(150, 150);
        m_boards[2]->SetRestCards(16);
        m_boards[2]->MoveRestCards(kWidth - 150, 150);
        m_boards[1]->ShowChat("快点吧，我等到花儿都谢了");
    }
    // Reset comes first so that it cannot undo the fields, and the size and picture are chosen
    // last, from the finished fields.
    CQsjpCardSprite* Card(int id, int state, int seat, int index, int count, bool faceUp) {
        auto* card = new CQsjpCardSprite;
        AddObject(card);
        card->Reset();
        card->m_cardId = id;
        card->m_cardState = state;
        card->m_seatPosition = seat;
        card->m_ownerChair = seat;
        card->m_index = index;
        card->m_count = count;
        card->m_faceUp = faceUp;
        card->ChooseCardSize();
        card->Refresh();
        return card;
    }
    void Cards() {
        std::vector<int> deck;
        // Leaves out four ids, so 48 remain for the 16 + 13 + 3 + 16 cards dealt below; dealing
        // more would run past the end of the deck.
        for (int id = 0; id < 52; ++id)
            if (id != 0 && id != 13 && id != 26 && id != 51) deck.push_back(id);
        size_t next = 0;
        for (int i = 0; i < 16; ++i) {
            CQsjpCardSprite* own = Card(deck[next++], CARD_IN_HAND, 0, i, 16, true);
            if (i >= 5 && i <= 7) own->Raise();
        }
        for (int i = 0; i < 13; ++i) Card(deck[next++], CARD_IN_HAND, 1, i, 13, false);
        for (int i = 0; i < 3; ++i) Card(deck[next++], CARD_JUST_PLAYED, 1, i, 3, true);
        for (int i = 0; i < 16; ++i) Card(deck[next++], CARD_IN_HAND, 2, i, 16, true);
    }

    // In seat order, so the index is the seat.
    std::vector<CQsjpPlayerBoard*> m_boards;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    CheckApp app;
    FillSeat(app, 0, 1001, "牌桌测试员", 3, 4);
    FillSeat(app, 1, 1002, "左边的玩家", 2, 7);
    FillSeat(app, 2, 1003, "右家高手", 5, 9);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("card table check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    auto* scene = new TableScene;
    g_scene = scene;
    SetCharacterPictureLookup(CharacterPicture);
    wnd.StartEngine(scene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    // Taken back only after the window is gone, so the lookup stays available while boards exist.
    SetCharacterPictureLookup(nullptr);
    return 0;
}
