// Opens a 1280 x 760 engine window with the game's table view on the packs the build makes:
// its buttons and boards for three players, the settings panel opened over the middle and the
// card counter (extra option bit 18) in the bottom right corner with the cards still out after
// a few plays, and the left player's seat board from its menu. Runs for the seconds given
// (default 8), then closes.
//
//   table_view_check [SECONDS]
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "game/card_counter_panel.h"
#include "game/player_board.h"
#include "game/qsjp_app.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "platform/display.h"
#include "rules/qsjp_table.h"
#include "tests/manual/manual_loop.h"
#include "tests/manual/qsjp_view_check.h"

namespace {

// "panels": the chat bubbles and the level-up box instead of the counter and the settings.
bool g_panels = false;

using namespace plat;

constexpr int kWidth = kViewCheckWidth;
constexpr int kHeight = kViewCheckHeight;

class CheckApp : public SeatedCheckApp {
public:
    CheckApp() : SeatedCheckApp(2, 3) {
        m_extraOptions = 1 << 18;
        SetGameSettings(1, 0, 0, 1, 0);
    }
};

class TableScene : public EngineObject {
public:
    int OnCreate() override {
        auto* view = AddCheckTableView(this);
        for (int seat = 0; seat < 3; ++seat)
            if (CPlayerBoard* board = view->GetBoard(seat)) board->SetPlayer(seat);
        view->Layout();

        // The deck of the game, less what the others have shown: the left player's pair of
        // fives and a card face down, the right player's straight from the 9.
        CCardCounterPanel* counter = view->GetCardCounter();
        counter->Reset();
        for (int32_t id = 0; id < 52; ++id)
            if (id != 0 && id != 13 && id != 26 && id != 51) counter->AddCard(id);
        for (int32_t id : {3, 16}) {
            counter->RemoveCard(id);
            counter->AddSeatCard(1, id);
        }
        counter->AddSeatCard(1, CCardCounterPanel::kFaceDownCard);
        for (int32_t id : {7, 21, 35, 49, 11}) {
            counter->RemoveCard(id);
            counter->AddSeatCard(2, id);
        }
        if (g_panels) {
            // Chat bubbles by the side seats, one with a face, and the level-up box.
            view->ShowChatBubble(1, "大家好#微笑一起来");
            view->ShowChatBubble(2, "牌好心情就好！");
            CGameApp* game = GetGameApp();
            if (PlayerRecord* own = game ? game->GetSeat(0) : nullptr) {
                view->ShowLevelUp(0);
                own->levelId += 2;
                view->ShowLevelUp(1);
            }
            return 1;
        }
        Send(view, CMD_CARD_COUNTER);
        Send(view, CMD_TOGGLE_SETTINGS);
        EventRecord open{counter->GetId(), CMD_COUNTER_SEAT_BOARD, 1, 0};
        counter->OnEvent(&open);
        return 1;
    }

private:
    void Send(EntityBase* view, int32_t code) {
        EventRecord e{view->GetId(), code, 0, 0};
        view->OnEvent(&e);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
    g_panels = argc > 2 && std::strcmp(argv[2], "panels") == 0;
    CheckApp app;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("table view check", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, kWidth, kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new TableScene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}
