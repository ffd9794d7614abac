// Opens a 1280 x 760 engine window with the card layer's table view on the packs the build
// makes: the three boards, the own hand of sixteen cards with two raised, the left seat's
// straight flying to its played row (shown high to low), the right seat's face-down hand, the
// turn clock counting down at the own seat, the play buttons of a following turn, the sort line,
// the auto-play and result buttons and the game info box. Runs for the seconds given (default
// 8), then closes.
//
//   card_view_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "game/card_game_app.h"
#include "game/card_sprite.h"
#include "game/card_table_view.h"
#include "game/player_board.h"
#include "game/table_links.h"
#include "platform/display.h"
#include "rules/card_game_table.h"
#include "rules/game_state_holder.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

constexpr int kWidth = 1280;
constexpr int kHeight = 760;

class CheckApp : public CCardGameApp {
public:
    CheckApp() : CCardGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    int IsSoundMuted() override { return 1; }  // the game's answer: sounds on
    void Seat(int chair, int userId, const char* name) {
        PlayerRecord& p = m_players.seats[chair];
        p.userId = userId;
        std::snprintf(p.name, sizeof p.name, "%s", name);
        p.chair = chair;
        ++m_players.seatedCount;
    }
    void Own(int chair, int userId) {
        m_chairNo = chair;
        m_commandLine.userId = userId;
    }
    CQsjpGameStateHolder holder;
};

CheckApp* g_app = nullptr;

// The card layer's view reading its round and chairs from the holder, as a game's view does.
class CheckView : public CCardTableView {
public:
    PlayStateRecord* GetRoundPlay() override { return &g_app->holder.GetStateRecord().play; }
    SeatStateRecord* GetChairState(int chair) override {
        return chair >= 0 && chair < GAME_CHAIRS ? &g_app->holder.GetStateRecord().seats[chair]
                                                 : nullptr;
    }
    int GetCardSpriteCount() override { return 52; }
};

class CheckScene : public EngineObject {
public:
    int OnCreate() override {
        SetName(kFrameSceneName);
        for (const char* pack : {"common.pnr", "大分辨率对应.pnr"})
            std::printf("%s: %d entries\n", pack,
                        LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/" + pack).c_str()));
        auto* view = new CheckView;
        view->SetName(kTableViewName);
        AddObject(view);
        const RECT r{0, 0, kWidth, kHeight};
        view->SetRect(&r);
        Play(view);
        return 1;
    }

private:
    void Deal(CCardTableView* view, int first, int chair, const int* ids, int n, bool faceUp) {
        for (int i = 0; i < n; ++i) {
            CCardSprite* card = view->GetCardSprite(first + i);
            card->Reset();
            card->m_cardId = ids[i];
            card->m_ownerChair = chair;
            card->m_seatPosition = view->ChairToSeat(chair);
            card->m_cardState = CARD_IN_HAND;
            card->m_index = i;
            card->m_faceUp = faceUp;
            card->m_raised = false;
            card->ChooseCardSize();
        }
    }
    void Play(CCardTableView* view) {
        for (int chair = 0; chair < 3; ++chair)
            view->GetBoard(view->ChairToSeat(chair))->SetPlayer(chair);
        // Own: 16 cards of the four suits; left (chair 1): 13 with a straight; right: 16.
        const int own[16] = {2, 15, 28, 4, 17, 6, 19, 32, 8, 21, 10, 23, 36, 11, 24, 12};
        const int left[13] = {1, 41, 3, 30, 5, 14, 27, 40, 16, 29, 42, 43, 18};
        const int right[16] = {31, 44, 7, 20, 33, 46, 9, 22, 35, 48, 25, 37, 38, 39, 45, 47};
        Deal(view, 0, 0, own, 16, true);
        Deal(view, 16, 1, left, 13, false);
        Deal(view, 29, 2, right, 16, false);
        g_app->holder.SetStateFlags(0x101);
        g_app->holder.SetCurrentChair(0);
        view->OnGameStart();
        // The left seat leads 3-4-5-6-7; the turn comes to the own seat.
        CCardGameTable rules = CCardGameTable::MakeGeneric();
        const int32_t straight[5] = {1, 41, 3, 30, 5};  // 3 4 5 6 7 of mixed suits
        PlayCandidates candidates;
        rules.FindPlays(1, straight, 5, candidates, kPlayTypeMask);
        PlayCardsRecord thrown;
        thrown.chair = 1;
        thrown.nextChair = 0;
        thrown.spare24[1] = 18;
        thrown.play = candidates.plays[0];
        g_app->holder.SetCurrentChair(1);
        view->OnCardsThrown(thrown);
        // Two cards of the own hand raised, as a selection in progress.
        view->GetCardSprite(3)->Raise();
        view->GetCardSprite(4)->Raise();
        view->UpdateThrowButton();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    CheckApp app;
    g_app = &app;
    app.Own(0, 1001);
    app.Seat(0, 1001, "牌桌测试员");
    app.Seat(1, 1002, "<c=255>左家");
    app.Seat(2, 1003, "右家高手");
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("card view check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new CheckScene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}
