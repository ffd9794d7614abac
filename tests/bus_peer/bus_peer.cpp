// A second process on the bus for the bus tests.
//   bus_peer serve                       joins, makes a "QsjpBusPeer" window, prints
//                                        "ready <hwnd>" and answers until told to end
//   bus_peer send <target> <from> <kind> joins, sends one WM_COPYDATA "probe" of that kind to
//                                        target naming <from> ("own": its own window) and
//                                        prints "sent <ok> <answer>"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/bus.h"
#include "platform/window.h"

namespace {

using namespace plat;

class PeerWindow : public Window {
public:
    bool AcceptsRemoteMessage(UINT m) const override {
        return m == WM_COPYDATA || m == WM_USER + 1;
    }
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
        if (m == WM_COPYDATA) {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            std::string bytes(static_cast<const char*>(cds->lpData), cds->cbData);
            switch (cds->dwData) {
                case 1: {
                    // Sends the bytes back reversed to the window the record came from, while
                    // its sender still waits, and answers with the length and that answer.
                    std::string reversed(bytes.rbegin(), bytes.rend());
                    COPYDATASTRUCT back{2, uint32_t(reversed.size()), reversed.data()};
                    DWORD_PTR answer = 0;
                    SendMessageTimeout(HWND(wp), WM_COPYDATA, m_hWnd, LPARAM(&back), SMTO_NORMAL,
                                       5000, &answer);
                    return LRESULT(bytes.size() * 1000 + answer);
                }
                case 2:  // busy for a while
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    return 7;
                case 3:
                    PostQuitMessage(0);
                    return 1;
                default:
                    return 0;
            }
        }
        if (m == WM_USER + 1) {
            // Tells the window named in wParam which process the post came from.
            PostMessage(HWND(wp), WM_USER + 2, WPARAM(GetMessageSenderProcessId()), lp + 1);
            return 0;
        }
        return Default();
    }
};

bool MakeWindow(Window& w, const char* cls) {
    WNDCLASS wc;
    wc.lpszClassName = cls;
    RegisterClass(wc);
    return w.CreateEx(0, cls, "peer", WS_POPUP, RECT{0, 0, 10, 10}, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !BusStart()) return 2;
    int code = 0;
    if (strcmp(argv[1], "serve") == 0) {
        PeerWindow w;
        if (!MakeWindow(w, "QsjpBusPeer")) return 3;
        printf("ready %u\n", w.m_hWnd);
        fflush(stdout);
        code = RunMessageLoop();
    } else if (strcmp(argv[1], "send") == 0 && argc == 5) {
        Window own;
        if (!MakeWindow(own, "QsjpBusProbe")) return 3;
        const HWND target = HWND(strtoul(argv[2], nullptr, 10));
        const HWND from =
            strcmp(argv[3], "own") == 0 ? own.m_hWnd : HWND(strtoul(argv[3], nullptr, 10));
        char probe[] = "probe";
        COPYDATASTRUCT cds{uintptr_t(strtoul(argv[4], nullptr, 10)), 5, probe};
        DWORD_PTR answer = 0;
        LRESULT ok =
            SendMessageTimeout(target, WM_COPYDATA, from, LPARAM(&cds), SMTO_NORMAL, 5000, &answer);
        printf("sent %d %lu\n", int(ok), (unsigned long)answer);
        fflush(stdout);
    } else {
        code = 4;
    }
    BusStop();
    return code;
}
