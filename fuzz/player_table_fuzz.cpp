// The player table's readers of the hall's and the server's bytes, and the hall's command line:
// the first byte chooses the reader, the rest is its body. One application object takes every
// input, so later inputs meet the state that earlier ones left.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/game_app.h"
#include "platform/display.h"
#include "platform/process.h"

namespace {

class FuzzApp : public CGameApp {
public:
    FuzzApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QSJP_DISPLAY", "headless", 1);
    setenv("QSJP_AUDIO", "null", 1);
    setenv("QSJP_SYSTEM_DIR", "/nonexistent/qsjp-fuzz", 1);
    // A short command line offers to start the hall: nothing is ever started here.
    plat::SetProcessRecorder([](const std::string&, const std::string&, const plat::STARTUPINFO&) {
        return plat::BOOL(1);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzApp* app = new FuzzApp;
    if (size < 1) return 0;
    const uint8_t which = data[0];
    ++data;
    --size;
    PlayerRecord record{};
    switch (which % 18) {
        case 0:
            app->LoadEnterRecord(data, size);
            break;
        case 1:
            app->LoadMatchEnterRecord(data, size);
            break;
        case 2:
            app->OnTableState(data, size);
            break;
        case 3:
            app->LoadSeatsFromTable(data, size);
            break;
        case 4:
            app->UpdateSeatsFromTable(data, size);
            break;
        case 5:
            app->LoadSeatsFromList(data, size);
            break;
        case 6:
            app->OnMatchWaiting(data, size);
            break;
        case 7:
            app->OnRoomValues(data, size);
            break;
        case 8:
            app->ApplyGameResult(data, size);
            break;
        case 9:
            app->OnPlayerValues(data, size);
            break;
        case 10:
            app->OnSeatValue1(data, size);
            break;
        case 11:
            app->OnSeatValue2(data, size);
            break;
        case 12:
            app->OnSilverScoreChanged(data, size);
            break;
        case 13:
            app->OnSilverScoreChanged2(data, size);
            break;
        case 14:
            app->SetSeatNames(data, size);
            break;
        case 15:
            app->OnPlayerStatus(data, size);
            break;
        case 16:
            app->SetMemberFlag(data, size);
            break;
        default:
            app->LoadPlayerRecord(record, data, size);
            plat::SetCommandLine(std::string(reinterpret_cast<const char*>(data), size));
            app->ParseCommandLine();
            break;
    }
    // Every lookup over whatever the table now holds.
    for (int chair = -1; chair <= kMaxSeats; ++chair) {
        app->GetChairDisplayName(chair);
        app->GetMatchGrade(chair);
        const int32_t user = app->GetChairUserID(chair);
        app->IsPrivilegedUser(user);
        app->IsLookOnUser(user);
        app->GetUserDisplayName(user);
    }
    return 0;
}
