// Opens a 1560 x 640 engine window on the packs the build makes with three panels of the table
// view: the charge panel with the third amount picked, the sign-in board of a level-5 user on
// day 4, and the ranking board filled with ten rows. Runs for the seconds given (default 8).
//
//   charge_panels_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "framework/game_app.h"
#include "framework/player_records.h"
#include "platform/display.h"
#include "platform/record_io.h"
#include "services/charge_amount_item.h"
#include "services/charge_panel.h"
#include "services/ranking_panel.h"
#include "services/sign_in_panel.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

// Sets three service panels side by side in one scene and feeds each by hand with what a user or a
// server would otherwise supply. The application object comes first with a made-up own user; the
// scene then creates the panels in OnCreate, and the message loop keeps them on screen.
constexpr int kWidth = 1560;
constexpr int kHeight = 640;

class CheckApp : public CGameApp {
public:
    // The same user id goes into the command line, the own seat and the seat's record, so that all
    // three name one user at chair 0.
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_commandLine.userId = 123456;
        SetOwnSeat(0, 123456);
        GetSeat(0)->userId = 123456;
        GetSeat(0)->levelId = 5;
        SetFieldText(GetSeat(0)->name, "me");
    }
    int GetPlayerCount() override { return 3; }
};

class PanelsScene : public EngineObject {
public:
    int OnCreate() override {
        for (const char* pack : {"common.pnr", "charge.pnr"})
            std::printf("%s: %d entries\n", pack,
                        LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/" + pack).c_str()));
        auto* charge = new CChargePanel;
        AddObject(charge);
        charge->MoveTo(280, 200);
        charge->Show();
        // The pick is handed to the panel directly as an event, with no mouse involved. The index
        // counts from zero, so 2 is the third amount.
        EventRecord pick{charge->GetId(), CMD_CHARGE_SELECT_AMOUNT, 2, 0};
        charge->OnEvent(&pick);

        auto* signIn = new CSignInPanel;
        AddObject(signIn);
        signIn->MoveTo(790, 220);
        signIn->SetState({3, 0, 0});
        signIn->Show();

        auto* ranking = new CRankingPanel;
        AddObject(ranking);
        ranking->MoveTo(1290, 310);
        ranking::RankListBody body;
        // Each row differs, so a swapped row or column shows: the first has value 5000 and level
        // 9, the tenth 1400 and level 0.
        for (int i = 0; i < ranking::RankListBody::kRows; ++i) {
            ranking::RankEntry& e = body.overall[i];
            e.userId = 900000 + i;
            SetFieldText(e.name, ("Practice" + std::to_string(i + 1)).c_str());
            e.rank = i + 1;
            e.value = 5000 - 400 * i;
            e.level = int16_t(9 - i);
        }
        // The own user stands at rank 11, just below the ten rows, with a value under the last
        // one's 1400.
        body.ownOverallRank = 11, body.ownOverallValue = 100;
        // Fill takes a block of bytes with its size, so the record is flattened first.
        const std::vector<uint8_t> bytes = RecordBytes(body);
        ranking->ShowTab(1);
        ranking->Fill(bytes.data(), bytes.size());
        return 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    CheckApp app;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("charge panels check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{20, 20, 20 + kWidth, 20 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new PanelsScene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}
