// The client side of the hall tests: a CGameApp started by qsjp-hall with the hall's command
// line. It joins the bus, makes a main window that takes the hall's records and a reply
// window on a thread of its own (as the wait dialog is), tells the hall it started, and then
// runs the hall operations that the test posts to its command window, printing on standard
// output (shared with the hall) every record it takes and every result:
//   client: ready main M reply R command C
//   client: record KIND bytes N plain HEX [loaded 0|1]
//   client: refused record KIND from W
//   client: sign reply 1|0           (reply rule: taken; dropped or refused)
//   client: <command> <result>
#include <signal.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "framework/game_app.h"
#include "framework/hall_protocol.h"
#include "net/net_helpers.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

using namespace plat;

// The commands, in the wParam of kCommand; lParam is the argument.
enum Command : WPARAM {
    CMD_REPORT = 1,       // ReportToHall with the main window (lParam 1) or 0
    CMD_DROPPED = 2,      // the dropped-while-playing flag := lParam
    CMD_RESTART = 3,      // the restart-on-exit flag := lParam
    CMD_OFFLINE = 4,      // the offline flag := lParam
    CMD_OPEN_URL = 5,     // AskHallOpenUrl with an address of lParam characters
    CMD_SIGN = 6,         // GetSignFromHall
    CMD_APPEND_SIGN = 7,  // AppendUserSign of "http://a/b" (lParam 0) or "http://a/b?x=1"
    CMD_SWITCH = 8,       // SwitchToMatchItem (lParam)
    CMD_HALL_FRAME = 9,   // PostToHallFrame(WM_HALL_CHANGE_CLOTHING + lParam, user id, 0)
    CMD_PLAYING = 10,     // SetPlaying (lParam 1) or ClearPlaying
    CMD_PING = 11,
    CMD_EXIT = 12,
};
constexpr UINT kCommand = WM_USER + 1;

void Print(const std::string& line) {
    const std::string out = "client: " + line + "\n";
    fwrite(out.data(), 1, out.size(), stdout);
    fflush(stdout);
}

class TestApp : public CGameApp {
public:
    TestApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

TestApp* g_app = nullptr;

bool MakeWindow(Window& w, const char* cls) {
    WNDCLASS wc;
    wc.lpszClassName = cls;
    RegisterClass(wc);
    return w.CreateEx(0, cls, cls, WS_POPUP, RECT{0, 0, 10, 10}, 0, 0);
}

// The game's main window as far as the hall sees it.
class MainWindow : public Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CLOSE) {
            Print("main window closed");
            return 0;
        }
        if (message != WM_COPYDATA) return Default();
        const auto& cds = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::vector<uint8_t> plain;
        if (!g_app->ReadHallRecord(wParam, cds, plain)) {
            Print("refused record " + std::to_string(cds.dwData) + " from " +
                  std::to_string(wParam));
            return 0;
        }
        std::string hex;
        BytesToHex(plain.data(), int(plain.size()), hex);
        std::string line = "record " + std::to_string(cds.dwData) + " bytes " +
                           std::to_string(plain.size()) + " plain " + hex;
        if (cds.dwData == COPYDATA_ENTER) {
            const int loaded = g_app->IsMatchMode()
                                   ? g_app->LoadMatchEnterRecord(plain.data(), plain.size())
                                   : g_app->LoadEnterRecord(plain.data(), plain.size());
            line += " loaded " + std::to_string(loaded);
        }
        Print(line);
        return 1;
    }
};

// Stands where the wait dialog stands: on another thread, taking the sign replies.
class ReplyThread : public WinThread {
public:
    class ReplyWindow : public Window {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message != WM_COPYDATA) return Default();
            const auto& cds = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            Print("sign reply " + std::to_string(g_app->TakeSignReply(wParam, cds)));
            return 1;
        }
    };
    bool InitInstance() override {
        if (!MakeWindow(m_window, "HallTestReply")) return false;
        m_hwnd = m_window.m_hWnd;
        return true;
    }
    int ExitInstance() override {
        m_window.DestroyWindow();
        return 0;
    }
    ReplyWindow m_window;
    std::atomic<HWND> m_hwnd{0};
};

class CommandWindow : public Window {
public:
    bool AcceptsRemoteMessage(UINT message) const override { return message == kCommand; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kCommand) return Default();
        Run(wParam, lParam);
        return 0;
    }
    HWND m_main = 0;

private:
    void Run(WPARAM command, LPARAM arg) {
        TestApp& app = *g_app;
        switch (command) {
            case CMD_REPORT:
                app.ReportToHall(arg ? m_main : 0);
                Print("report done");
                break;
            case CMD_DROPPED:
                app.SetDroppedWhilePlaying(int(arg));
                break;
            case CMD_RESTART:
                app.SetRestartOnExit(int(arg));
                break;
            case CMD_OFFLINE:
                app.SetOfflineMode(int(arg));
                break;
            case CMD_OPEN_URL: {
                std::string url = "http://127.0.0.1/";
                while (url.size() < size_t(arg)) url += char('a' + url.size() % 26);
                Print("open url " + std::to_string(app.AskHallOpenUrl(url, 1)));
                break;
            }
            case CMD_SIGN:
                Print("sign [" + app.GetSignFromHall() + "]");
                break;
            case CMD_APPEND_SIGN:
                Print("append [" + app.AppendUserSign(arg ? "http://a/b?x=1" : "http://a/b", 1) +
                      "]");
                break;
            case CMD_SWITCH:
                Print("switch " + std::to_string(app.SwitchToMatchItem(int32_t(arg))));
                break;
            case CMD_HALL_FRAME:
                Print("hall frame " +
                      std::to_string(app.PostToHallFrame(WM_HALL_CHANGE_CLOTHING + UINT(arg),
                                                         app.GetUserID(), 0)));
                break;
            case CMD_PLAYING:
                arg ? app.SetPlaying() : app.ClearPlaying();
                break;
            case CMD_PING:
                Print("pong");
                break;
            case CMD_EXIT:
                PostQuitMessage(int(arg));
                break;
            default:
                Print("unknown command " + std::to_string(command));
        }
    }
};

}  // namespace

int main() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the hall that started it
    TestApp app;
    g_app = &app;
    if (!app.ParseCommandLine()) return 3;
    // Windows made before the bus is joined stay private: join first.
    if (!app.JoinHallBus()) return 4;
    MainWindow main;
    CommandWindow commands;
    ReplyThread replies;
    if (!MakeWindow(main, "HallTestMain") || !MakeWindow(commands, "HallTestCommand") ||
        !replies.CreateThread())
        return 5;
    while (!replies.m_hwnd) plat::Sleep(1);
    commands.m_main = main.m_hWnd;
    app.m_pMainWnd = &main;
    app.SetWaitDialogWindow(replies.m_hwnd);
    Print("ready main " + std::to_string(main.m_hWnd) + " reply " + std::to_string(replies.m_hwnd) +
          " command " + std::to_string(commands.m_hWnd));
    app.NotifyHallStarted(main.m_hWnd);
    const int code = RunMessageLoop();
    app.m_pMainWnd = nullptr;
    return code;
}
