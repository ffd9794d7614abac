// Opens a 1280 x 760 engine window with the game's table view on the packs the build makes:
// its buttons and boards for three players, the settings panel opened over the middle and the
// card counter (extra option bit 18) in the bottom right corner with the cards still out after
// a few plays, and the left player's seat board from its menu. Runs for the seconds given
// (default 8), then closes. "panels" shows instead the table's panels (a task two games
// along, done three seconds later), a chat bubble by each seat and the level-up box.
//
//   table_view_check [SECONDS] [panels|bombs]
//
// "bombs": the left seat's two bombs and the right seat's one on their counters, an own bomb
// scored again every two seconds (silver won by the throw button, lost by the side seats, 100
// base silver), the notice bar scrolling, the quick-phrase menu open, the full-close doubling and
// for two seconds the first player's mark.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "game/card_counter_panel.h"
#include "game/player_board.h"
#include "game/qsjp_app.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "platform/display.h"
#include "rules/game_state_holder.h"
#include "rules/qsjp_table.h"
#include "tests/manual/manual_loop.h"
#include "tests/manual/qsjp_view_check.h"

namespace {

// "panels": the chat bubbles and the level-up box instead of the counter and the settings.
bool g_panels = false;
// "bombs": the bomb scores and the other shows of the table instead.
bool g_bombs = false;
constexpr int32_t kOwnBombTick = 90000001;
// "panels": the task done, three seconds on.
constexpr int32_t kTaskDone = 90000002;

using namespace plat;

constexpr int kWidth = kViewCheckWidth;
constexpr int kHeight = kViewCheckHeight;

class CheckApp : public SeatedCheckApp {
public:
    CheckApp() : SeatedCheckApp(2, 3) {
        m_extraOptions = 1 << 18;
        SetGameSettings(1, 0, 0, 1, 0);
        // A silver room: the base stake reads in silver.
        m_roomFlags = ROOM_FLAG_SILVER;
        static_cast<CQsjpGameStateHolder*>(GetGameStateHolder())->GetStartRecord().baseDeposit =
            500;
    }
};

class TableScene : public EngineObject {
public:
    CQsjpTableView* m_view = nullptr;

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
            // A chat bubble by each seat, two with a face, and the level-up box; the
            // service buttons with an unread announcement and a task two games along.
            view->ShowChatBubble(0, "我先出#大笑");
            view->ShowChatBubble(1, "大家好#微笑一起来");
            view->ShowChatBubble(2, "牌好心情就好！");
            view->SetNoticeRead(0);
            view->SetRankValues(0, 2);
            view->ShowGameInfo();
            m_view = view;
            const EventRecord done{GetId(), kTaskDone, 0, 0};
            ActionDelay(3000, &done);
            CGameApp* game = GetGameApp();
            if (PlayerRecord* own = game ? game->GetSeat(0) : nullptr) {
                view->ShowLevelUp(0);
                own->levelId += 2;
                view->ShowLevelUp(1);
            }
            return 1;
        }
        if (g_bombs) {
            m_view = view;
            ShowBombs(view);
            EventRecord tick{GetId(), kOwnBombTick, 0, 0};
            ActionRepeatEvent(2000, 0, &tick);
            return 1;
        }
        Send(view, CMD_CARD_COUNTER);
        Send(view, CMD_TOGGLE_SETTINGS);
        EventRecord open{counter->GetId(), CMD_COUNTER_SEAT_BOARD, 1, 0};
        counter->OnEvent(&open);
        return 1;
    }

    int OnEvent(EventRecord* e) override {
        if (e && e->code == kTaskDone && m_view) {
            m_view->SetRankValues(0, 3);
            return 1;
        }
        if (e->code != kOwnBombTick || !m_view) return EngineObject::OnEvent(e);
        Bomb(m_view, 0);
        return 1;
    }

private:
    static void Bomb(CQsjpTableView* view, int32_t chair) {
        uint8_t record[16] = {};
        std::memcpy(record + 12, &chair, sizeof chair);
        view->OnBombScored(record, sizeof record);
    }
    void ShowBombs(CQsjpTableView* view) {
        auto* app = dynamic_cast<CQsjpApp*>(GetGameApp());
        if (!app) return;
        auto& holder = *dynamic_cast<CQsjpGameStateHolder*>(app->GetGameStateHolder());
        holder.GetStartRecord().baseDeposit = 100;
        holder.SetCurrentChair(0);
        Bomb(view, 1);
        Bomb(view, 1);
        Bomb(view, 2);
        Bomb(view, 0);
        app->SetNoticeText("今晚八点起新手房开放，欢迎来玩！", 100);
        Send(view, CMD_NOTICE_BAR);
        Send(view, CMD_VOICE_MENU);
        view->AnnounceFirstPlayer();
        view->ShowFullCloseDouble();
    }
    void Send(EntityBase* view, int32_t code) {
        EventRecord e{view->GetId(), code, 0, 0};
        view->OnEvent(&e);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    g_panels = argc > 2 && std::strcmp(argv[2], "panels") == 0;
    g_bombs = argc > 2 && std::strcmp(argv[2], "bombs") == 0;
    CheckApp app;
    return RunViewCheck("table view check", new TableScene, seconds);
}
