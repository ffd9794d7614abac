// The notification dispatcher over every code it knows and one it does not: the first byte
// picks the code, the rest is the body. The table view and the side panel read each body they
// are handed up to its zero, as their writers do, so a copy without its end shows here. Every
// input meets a fresh application and handler and may carry several notifications in a row, so
// later ones meet the table earlier ones left and a crash comes back from its saved input alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/engine_object.h"
#include "framework/game_app.h"
#include "framework/server_notify_handler.h"
#include "fuzz/notify_fuzz.h"
#include "platform/process.h"
#include "rules/game_state_holder.h"

namespace {

// Reads a body handed on the way a text writer does: to its zero.
class ReadingTarget : public EngineObject {
public:
    int OnEvent(EventRecord* event) override {
        if (event->code == 80000060) {
            delete[] reinterpret_cast<char*>(event->param1);
        } else if (event->param1 && event->code != 80000028 && event->code != 80000057) {
            volatile size_t n = std::strlen(reinterpret_cast<const char*>(event->param1));
            (void)n;
        }
        return 1;
    }
};

class FuzzApp : public CGameApp {
public:
    FuzzApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_commandLine.userId = 10001;
        m_chairNo = 0;
    }
    int GetPlayerCount() override { return 3; }
    EngineObject* GetGameView() override { return &view; }
    EngineObject* GetSidePanel() override { return &panel; }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    void Disconnect() override {}

    ReadingTarget view, panel;
    CQsjpGameStateHolder holder;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QSJP_DISPLAY", "headless", 1);
    setenv("QSJP_AUDIO", "null", 1);
    setenv("QSJP_SYSTEM_DIR", "/nonexistent/qsjp-fuzz", 1);
    plat::SetProcessRecorder([](const std::string&, const std::string&, const plat::STARTUPINFO&) {
        return plat::BOOL(1);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApp app;
    CServerNotifyHandler handler;
    DispatchFuzzNotifications(handler, data, size);
    return 0;
}
