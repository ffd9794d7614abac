// The main window's readers of outside bytes: the hall's records (the first byte picks the
// kind, whether it comes from the hall window and whether it is encrypted whole; the rest is
// the record) and the notice download (the same bytes as the page's body, in pieces).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/http.h"
#include "platform/process.h"

namespace {

constexpr uintptr_t kKinds[] = {
    COPYDATA_ENTER,   COPYDATA_ADD_LOOKON, COPYDATA_PLAYER_QUIT, COPYDATA_USER_POPUP,
    COPYDATA_IGNORED, COPYDATA_REPORT,     COPYDATA_SIGN_REPLY,  99};

class FuzzApp : public CGameApp {
public:
    FuzzApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

const std::string* g_body = nullptr;

CGameFrameWnd& Window() {
    static CGameFrameWnd* wnd = [] {
        setenv("QSJP_DISPLAY", "headless", 0);
        setenv("QSJP_AUDIO", "null", 0);
        plat::UseFakeGlyphs(true);
        // Waits inside the handlers pass at once.
        static plat::FakeClock clock(1000);
        clock.Install();
        const std::string keys = "/tmp/qsjp_frame_fuzz_" + std::to_string(getpid()) + ".ini";
        if (FILE* f = std::fopen(keys.c_str(), "wb")) {
            std::fputs("[Hall]\nKey=000102030405060708090a0b0c0d0e0f\n", f);
            std::fclose(f);
        }
        LoadHallKey(keys);
        std::remove(keys.c_str());
        plat::SetHttpGetFake([](const std::string&, const plat::HttpPiece& piece) {
            const std::string& body = *g_body;
            for (size_t at = 0; at < body.size(); at += 7)
                if (!piece(body.data() + at, std::min<size_t>(7, body.size() - at))) return 0;
            return 1;
        });
        plat::SetCommandLine("77|127.0.0.1|1|77|0|1001|0|0|0");
        auto* app = new FuzzApp;
        app->ParseCommandLine();
        app->CreateMainWindow();
        return app->GetMainFrame();
    }();
    return *wnd;
}

// Handles a download's return and drops whatever else the handlers posted (closes, the
// deferred start, timers), so the window stays as it is for the next input. With a download
// under way it waits until the job came back.
void Drain(CGameFrameWnd& wnd, bool download, size_t finished) {
    for (;;) {
        plat::MSG msg;
        while (plat::PeekMessage(&msg))
            if (msg.message == WM_NOTIFY_DOWNLOADED) plat::DispatchMessage(&msg);
        if (!download || wnd.GetFinishedDownloadCount() > finished) return;
        usleep(50);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CGameFrameWnd& wnd = Window();
    CGameApp& app = *GetGameApp();
    app.GetPlayerTable() = PlayerTable{};
    const uint8_t pick = data[0];
    ++data, --size;

    std::vector<uint8_t> record(data, data + size);
    if (pick & 0x10) {
        record.resize(HallPaddedLength(uint32_t(record.size())), 0);
        EncryptHallData(uint32_t(record.size()), record.data(), record.data());
    }
    const plat::WPARAM from = (pick & 0x20) ? 78 : 77;
    plat::COPYDATASTRUCT cds{kKinds[pick % 8], uint32_t(record.size()), record.data()};
    plat::SendMessage(wnd.GetSafeHwnd(), plat::WM_COPYDATA, from, plat::LPARAM(&cds));

    if (pick & 0x40) {
        const std::string body(reinterpret_cast<const char*>(data), size);
        g_body = &body;
        const size_t finished = wnd.GetFinishedDownloadCount();
        wnd.StartNotifyDownload();
        Drain(wnd, true, finished);
        g_body = nullptr;
    } else {
        Drain(wnd, false, 0);
    }
    return 0;
}
