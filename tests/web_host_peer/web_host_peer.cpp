// A stand-in web host for the backend's tests: joins the bus, makes the host window for the
// client named on its command line and answers the client's records without any browser.
//   navigate "exit:..."  the stand-in exits at once
//   navigate "gone:..."  reports the view gone (its page process ended)
//   navigate "end:..."   reports the host ending (gone, view 0)
//   navigate other       asks before-navigate; on go completes the document with one link
//                        (its text "more", the address + "#more"); on cancel reports a
//                        navigate error with status 1
//   place                reports a navigate error "place:L,T,R,B/X11 parent" with status 2
// Records from any process but its parent are dropped.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bus.h"
#include "platform/web_host.h"
#include "platform/window.h"

namespace {

using namespace plat;

HWND g_client = 0;

class HostWindow : public Window {
public:
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
        if (m != WM_COPYDATA) return Default();
        if (GetMessageSenderProcessId() != getppid()) return 0;
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        auto r =
            ReadWebHostRecord(cds->dwData, static_cast<const uint8_t*>(cds->lpData), cds->cbData);
        if (!r) return 1;
        WebHostRecord back;
        back.view = r->view;
        if (r->kind == WebHostKind::Place) {
            back.kind = WebHostKind::NavigateError;
            back.status = 2;
            back.request.url = "place:" + std::to_string(r->rect.left) + "," +
                               std::to_string(r->rect.top) + "," + std::to_string(r->rect.right) +
                               "," + std::to_string(r->rect.bottom) + "/" +
                               std::to_string(r->parentWindow);
            SendWebHostRecord(g_client, m_hWnd, back, 5000);
            return 1;
        }
        if (r->kind != WebHostKind::Navigate) return 1;
        const std::string& url = r->request.url;
        if (url.rfind("exit:", 0) == 0) _exit(0);
        if (url.rfind("gone:", 0) == 0 || url.rfind("end:", 0) == 0) {
            back.kind = WebHostKind::Gone;
            if (url[0] == 'e') back.view = 0;
            SendWebHostRecord(g_client, m_hWnd, back, 5000);
            return 1;
        }
        WebHostRecord ask = *r;
        ask.kind = WebHostKind::BeforeNavigate;
        back.request.url = r->request.url;
        if (AskWebHostBeforeNavigate(g_client, m_hWnd, ask)) {
            back.kind = WebHostKind::DocumentComplete;
            back.links = {{"more", r->request.url + "#more"}};
        } else {
            back.kind = WebHostKind::NavigateError;
            back.status = 1;
        }
        SendWebHostRecord(g_client, m_hWnd, back, 5000);
        (void)wp;
        return 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !BusStart()) return 2;
    g_client = HWND(std::strtoul(argv[1], nullptr, 10));
    HostWindow w;
    WNDCLASS wc;
    wc.lpszClassName = kWebHostWindowClass;
    RegisterClass(wc);
    if (!w.CreateEx(0, kWebHostWindowClass, argv[1], WS_POPUP, RECT{0, 0, 1, 1}, 0, 0)) return 3;
    const char* gdk = std::getenv("GDK_BACKEND");
    if (!gdk || std::strcmp(gdk, "x11") != 0) return 4;
    const int code = RunMessageLoop();
    BusStop();
    return code;
}
