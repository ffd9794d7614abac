// Shows real pages through the web host (qsjp-web) for a look by hand: an HTTP server on
// 127.0.0.1 started here serves an advert page with the links "刷新排名", a kqzold:, a kqznew:
// and a kqzapp: link and a link to a host the white list does not hold (localhost). The side
// panel's advert bar shows it and the links are clicked one by one; then the page is hidden for a
// pop-up of the scene, the score tab is chosen, a navigation carries headers and a cache flag,
// a web page dialog shows a page of its own, and the page processes are ended to see the views
// report them gone. Each step prints what the server saw and saves a screenshot of the whole X
// screen as <folder>/<step>.bmp.
//
//   web_host_check [shot folder (default /tmp/qsjp_web_host_check/shots)] [seconds to hold the
//                  dialog, for xprop (default 2)]
// Run under Xvfb with DISPLAY set; the packs come from the build's skins folder.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/web_host.h"
#include "services/hall_link_html_ctrl.h"
#include "services/url_white_list.h"
#include "services/web_page_dlg.h"
#include "side_panel/advert_bar.h"
#include "tests/manual/advert_bar_scene.h"
#include "tests/manual/charge_frame_pictures.h"
#include "tests/manual/manual_loop.h"
#include "tests/support/bmp_writer.h"

namespace {

using namespace plat;

// ---- the page server ----

struct Hit {
    std::string path;  // without the query
    // Set when the query holds "uid="; only its presence is tested, so neither the value nor the
    // sign itself is checked.
    bool withSign = false;
    std::string check, cacheControl, pragma;  // request headers
};

// One thread accepts and serves one connection at a time, and the main thread reads the results.
// Both sides share m_hits under m_lock. Start is called once and Stop before destruction, since
// destroying a std::thread that is still joinable ends the program.
class PageServer {
public:
    bool Start() {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        // The port was left at zero, so the kernel picks a free one and getsockname writes it back
        // into the same address. Only the loopback address is bound.
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return false;
        m_port = ntohs(a.sin_port);
        // The thread starts after listen and after m_port is set, so Run and Page read a port that
        // no longer changes, and a URL from Base() can be used as soon as Start returns.
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop() {
        // Run sees the flag when its 100 ms poll ends, or after the request in hand is finished.
        // The join comes before the close, so the thread cannot poll or accept on a closed
        // descriptor.
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_socket >= 0) ::close(m_socket);
    }
    int Port() const { return m_port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Returns a copy, so callers can loop over it without holding the lock while the server thread
    // appends.
    std::vector<Hit> Hits() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_hits;
    }
    // Compares whole paths with the query already cut off: "/" does not count "/rank", while
    // "/old?uid=1" counts as "/old".
    int Count(const std::string& path) {
        int count = 0;
        for (const Hit& h : Hits()) count += h.path == path;
        return count;
    }

private:
    void Run() {
        while (!m_stop) {
            pollfd p{m_socket, POLLIN, 0};
            // The timeout brings the loop back to m_stop; a bare accept would block until the next
            // client came.
            if (::poll(&p, 1, 100) <= 0) continue;
            const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) Serve(fd);
        }
    }

    void Serve(int fd) {
        std::string request;
        char buffer[4096];
        // Reads up to the blank line that ends the headers, or to about 64 KB. A client that
        // closes or stays silent for two seconds ends the loop too, and what did arrive is still
        // parsed: a connection that sent nothing is recorded with an empty path and answered with
        // 404.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        std::istringstream lines(request);
        std::string method, target, line;
        lines >> method >> target;
        // Drops the rest of the request line, the HTTP version, so that the loop below starts at
        // the first header.
        std::getline(lines, line);
        Hit hit;
        const size_t query = target.find('?');
        hit.path = target.substr(0, query);
        hit.withSign =
            query != std::string::npos && target.find("uid=", query) != std::string::npos;
        // getline removes only the "\n", so the empty line after the headers reads as a lone "\r".
        while (std::getline(lines, line) && line != "\r") {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The first colon splits the line, so a value with colons of its own, such as a host
            // with its port, stays whole.
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            // Header names may come in any case and are compared in lower case. The cast keeps
            // bytes above 0x7f from reaching tolower as negative numbers, which is undefined.
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (name == "x-qsjp-check") hit.check = value;
            if (name == "cache-control") hit.cacheControl = value;
            if (name == "pragma") hit.pragma = value;
        }
        // The request is recorded before it is answered, so a page on view has its hit in the list
        // already. Counting after the push, under the same lock, includes this request: the first
        // load of a path shows 1, the second 2.
        int seen = 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_hits.push_back(hit);
            for (const Hit& h : m_hits) seen += h.path == hit.path;
        }
        // Other paths, among them /new and /unlisted, get a 404 but are recorded all the same,
        // which is how main can tell that a link was wrongly followed.
        const bool page =
            hit.path == "/" || hit.path == "/rank" || hit.path == "/old" || hit.path == "/dialog";
        const std::string body = page ? Page(hit.path, seen) : "no such page";
        // The length is that of the GBK bytes, not of characters. The page may be cached for 60
        // seconds, so a repeated visit can be answered without a request unless the cache is
        // bypassed, which step 10 relies on.
        const std::string head = std::string(page ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                 "\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: " +
                                 std::to_string(body.size()) +
                                 "\r\nCache-Control: max-age=60\r\nConnection: close\r\n\r\n";
        const std::string all = head + body;
        // write may take only part of the data, so the loop goes on from where it stopped; an
        // error gives up the rest of the answer.
        for (size_t at = 0; at < all.size();) {
            const ssize_t put = ::write(fd, all.data() + at, all.size() - at);
            if (put <= 0) break;
            at += size_t(put);
        }
        ::close(fd);
    }

    // The pages are GBK, as the program's literals are.
    std::string Page(const std::string& path, int seen) {
        // Host and port without a scheme, because the kqzold: and kqznew: links put their own in
        // front.
        const std::string self = "127.0.0.1:" + std::to_string(m_port);
        std::string title = "广告页", colour = "#b01818";
        if (path == "/rank") title = "排名已刷新", colour = "#1860b0";
        if (path == "/old") title = "旧窗口链接已打开", colour = "#187030";
        if (path == "/dialog") title = "活动中心的页面", colour = "#8030a0";
        // Each page carries the same five links, so a step can click its link whichever page the
        // step before has left. "localhost" reaches this very server under a name the white list
        // lacks, so a request let through would show up in the hits.
        return "<html><body style=\"margin:0;padding:4px 8px;background:#fff4d0;"
               "font:13px sans-serif;line-height:17px;border-top:4px solid " +
               colour + "\"><b style=\"color:" + colour + ";font-size:15px\">" + title + " (第" +
               std::to_string(seen) + "次)</b><br>" +
               "<a href=\"/rank\">刷新排名</a> | <a href=\"kqzold://" + self +
               "/old\">旧窗口打开</a><br><a href=\"kqznew://" + self +
               "/new\">新窗口打开</a> | <a href=\"kqzapp://becomemember/\">成为会员</a><br>" +
               "<a href=\"http://localhost:" + std::to_string(m_port) +
               "/unlisted\">不在白名单的网站</a></body></html>";
    }

    int m_socket = -1;
    int m_port = 0;
    // Written by the main thread and read by the server thread without m_lock, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<Hit> m_hits;
};

// ---- the client side ----

class Scene : public RectPanel {
public:
    // Runs after StartEngine, as it adds the bar through the scene's object module, and before
    // ShowPopup, which uses m_popup without a test for null.
    CAdvertBar* Build(const std::string& skins, int width, int height) {
        const int barHeight = SetUpAdvertBarScene(this, skins, width, height);
        const int barWidth = 360, left = 40, top = 30;
        auto* bar = new CAdvertBar;
        GetObjectModule()->AddObject(bar, nullptr);
        bar->SetSize(barWidth, barHeight);
        // MoveTo takes the centre: with left 40 and width 360 it gets x 220, which puts the left
        // edge at 40.
        bar->MoveTo(left + barWidth / 2.0, top + barHeight / 2.0);
        bar->Show();
        bar->Layout();

        // The scene's own pop-up over the bar's page area, shown while the page is hidden.
        const int popWidth = 300, popHeight = 90;
        m_popup = CreateCanvas(popWidth, popHeight, 0x00FF00FF);
        m_popup->SetBackColor(0x00583820);
        m_popup->Clear();
        m_popup->SetPen(0x0040C0F0, 1.0);
        m_popup->DrawRect(0, 0, popWidth, popHeight, false);
        m_popup->SetFont(16, 700, "黑体");
        m_popup->DrawTextCentred(popWidth / 2, popHeight / 2 - 10, "场景的弹出框");
        m_popup->SetFont(12, 400, "宋体");
        m_popup->DrawTextCentred(popWidth / 2, popHeight / 2 + 16, "网页在它下面藏起");
        m_popup->SetZ(bar->GetZ() + 1);
        // The centre lies 20 right of and 10 below that of the bar. Across, the pop-up runs from
        // 90 to 390, inside the bar's 40 to 400.
        m_popup->MoveTo(left + barWidth / 2.0 + 20, top + barHeight / 2.0 + 10);
        m_popup->Hide();
        return bar;
    }
    void ShowPopup(bool shown) {
        if (shown)
            m_popup->Show();
        else
            m_popup->Hide();
        m_popup->Invalidate();
    }

private:
    CanvasEntity* m_popup = nullptr;
};

// Empties the message queue, then tests the condition, then the time. The condition is therefore
// tested at least once even with ms at 0, and one met by the last messages wins over the timeout.
// The unsigned difference stays right when the tick count wraps.
bool PumpUntil(const std::function<bool()>& done, int ms) {
    const DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        if (done()) return true;
        if (GetTickCount() - start > DWORD(ms)) return false;
        Sleep(5);
    }
}

// The condition is never met, so this waits the full time while messages still get dispatched,
// which a plain Sleep would hold up.
void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
}

// The whole X screen as a 24-bit BMP.
void Shot(const std::string& folder, const std::string& name) {
    // A screen that cannot be read, or one under 24 bits, where a pixel has no third byte, costs
    // the picture but does not stop the run.
    DesktopCapture capture;
    if (!CaptureDesktop(&capture) || capture.bitsPerPixel < 24) {
        std::printf("  (no screenshot: the screen cannot be read)\n");
        return;
    }
    const int bytes = capture.bitsPerPixel / 8;
    // The callback's row 0 reads the last row of the capture: at height 768, y 0 takes row 767.
    // Rows are stepped by rowBytes, which may include padding. A pixel's bytes 10 20 30 (hex)
    // become 0x302010.
    const std::string bmp = MakeBmp(capture.width, capture.height, [&](int x, int y) {
        const uint8_t* p = capture.bits.data() + size_t(capture.height - 1 - y) * capture.rowBytes +
                           size_t(x) * bytes;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    });
    std::ofstream(folder + "/" + name + ".bmp", std::ios::binary) << bmp;
    std::printf("  screenshot %s/%s.bmp\n", folder.c_str(), name.c_str());
}

const char* YesNo(bool b) {
    return b ? "yes" : "NO";
}

// The page processes WebKit started under the web host (any depth below it).
std::vector<pid_t> PageProcesses(pid_t host) {
    // Both maps are filled in one pass over /proc before any ancestor is looked up, since a parent
    // may be listed after its child.
    std::map<pid_t, pid_t> parent;
    std::map<pid_t, std::string> name;
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* e = ::readdir(proc)) {
            // atoi gives 0 for entries that are not processes, such as "self", and these are
            // skipped.
            const pid_t pid = pid_t(std::atoi(e->d_name));
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string all((std::istreambuf_iterator<char>(stat)), {});
            // The name stands in parentheses and may hold spaces and parentheses itself, so it
            // runs from the first "(" to the last ")": "7 (a) b) S 1" gives "a) b". A process that
            // ended meanwhile leaves an empty text and is passed over.
            const size_t open = all.find('('), close = all.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            name[pid] = all.substr(open + 1, close - open - 1);
            // Skips the ")" and the space after it; the state and then the parent's id follow.
            std::istringstream rest(all.substr(close + 2));
            std::string state;
            pid_t ppid = 0;
            rest >> state >> ppid;
            parent[pid] = ppid;
        }
        ::closedir(proc);
    }
    std::vector<pid_t> found;
    for (const auto& [pid, n] : name) {
        // Linux cuts process names to 15 characters, hence the missing end of the word. rfind at
        // position 0 tests for a prefix.
        if (n.rfind("WebKitWebProces", 0) != 0) continue;
        // The walk starts at the parent, so the host itself is not a match. An unknown id reads as
        // 0 in the map and ends the walk, as process 1 does.
        for (pid_t up = parent[pid]; up > 1; up = parent[up])
            if (up == host) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

}  // namespace

// Returns 77 without a display and 1 when the setup fails. The steps only print their findings, so
// a run with a "NO" in it still returns 0. They depend on their order: later ones use the page and
// the request counts the earlier ones left.
int main(int argc, char** argv) {
    // The web host draws on X only: without a display there is nothing to check (77: skipped).
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::fprintf(stderr, "web_host_check: no display: run it under Xvfb with DISPLAY set\n");
        return 77;
    }
    const std::string root = "/tmp/qsjp_web_host_check";
    // The mkdir calls below make one level each and their results are ignored: a folder that
    // exists is fine, but the parent of a folder given as argument must exist already.
    const std::string shots = argc > 1 ? argv[1] : root + "/shots";
    const int hold = NumberArg(argc, argv, 2, 2);
    ::mkdir(root.c_str(), 0700);
    ::mkdir(shots.c_str(), 0700);

    // Started first because its port goes into the white-list record and into the URLs below.
    PageServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "the page server did not start\n");
        return 1;
    }
    const std::string base = server.Base();
    std::printf("page server: %s\n", base.c_str());

    // The program folder: keys, the hall's settings with its white list of this server only,
    // and the web dialog's frame.
    WriteChargeFramePictures(root);
    ::setenv("QSJP_PROGRAM_DIR", root.c_str(), 1);
    ResetProgramDir();
    ::setenv("QSJP_SYSTEM_DIR", (root + "/system").c_str(), 1);
    CreateDirectoryTree(root + "/system");
    CreateDirectoryTree(root + "/hall/Share/advert");
    // ExePath leads to the hall folder under root, where domain.dat is written further down.
    std::ofstream(root + "/system/vlmo.ini") << "[SYSTEM]\nExePath=" << root << "/hall/hall.bin\n";
    std::ofstream(root + "/keys.ini")
        << "[Web]\nSignKey=0123456789abcdef\nWhiteListKey=00112233445566778899aabbccddeeff\n";
    uint8_t key[16];
    // The key is read back through the program's own lookup rather than repeated here, so keys.ini
    // must be complete by now; its temporary stream is closed at the end of its statement.
    if (!GetWhiteListKey(key)) std::fprintf(stderr, "no white-list key\n");
    std::ofstream(root + "/hall/Share/advert/domain.dat", std::ios::binary)
        << MakeWhiteListRecord("127.0.0.1:" + std::to_string(server.Port()), key);

    std::atomic<int> opened{0};
    SetShellRecorder([&opened](const std::vector<std::string>& args) {
        std::printf("  system browser asked for: %s\n", args.size() > 1 ? args[1].c_str() : "");
        ++opened;
    });
    std::vector<std::string> log;
    InstallWebHostBackend({QSJP_WEB_HOST, [&log](const std::string& line) {
                               std::printf("  log: %s\n", line.c_str());
                               log.push_back(line);
                           }});

    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    ScoredCheckApp app(12);
    CQuarzliteWnd wnd;
    if (!OpenCheckWindow(wnd, app, "web host check")) return 1;
    auto* scene = new Scene;
    wnd.StartEngine(scene, nullptr);
    CAdvertBar* bar = scene->Build(QSJP_SKINS_DIR, wnd.GetViewWidth(), wnd.GetViewHeight());
    CLinkHtmlCtrl* web = bar->GetWebControl();
    WebView* view = web->GetWebView();
    // Looks for the path anywhere in the URL. "/" is in every http URL, so at("/") only says that
    // some document is loaded.
    auto at = [&](const char* path) {
        return view->HasDocument() && view->GetDocumentUrl().find(path) != std::string::npos;
    };

    std::printf("1. the advert page, loaded behind the score tab\n");
    bar->Navigate(base + "/");
    const bool loaded = PumpUntil([&] { return at("/"); }, 20000);
    std::printf("  loaded: %s, links: %zu\n", YesNo(loaded), view->GetLinks().size());
    for (const WebLink& link : view->GetLinks())
        std::printf("    %s -> %s\n", GbkToUtf8(link.text).c_str(), link.href.c_str());
    Pump(1000);
    Shot(shots, "1-score-tab-first");

    std::printf("2. the advert tab: the page over the bar\n");
    bar->ShowAdvertTab();
    Pump(1500);
    std::printf("  client X11 window: 0x%x\n", GetX11WindowId(wnd.m_hWnd));
    Shot(shots, "2-advert-page");

    std::printf("3. the ranking link clicked by the bar\n");
    bar->ClickPageLink("刷新排名");
    // The count is read after the page has arrived and must be exactly 1, so a click that loaded
    // the page twice shows as "NO".
    std::printf("  server saw /rank: %s\n",
                YesNo(PumpUntil([&] { return at("/rank"); }, 5000) && server.Count("/rank") == 1));
    Pump(800);
    Shot(shots, "3-rank-refreshed");

    std::printf("4. the kqzold: link opens in the same page, signed (listed host)\n");
    bar->ClickPageLink("旧窗口打开");
    // The last hit is looked at only if this wait succeeded, so back() is not called on an empty
    // list.
    const bool old = PumpUntil([&] { return at("/old"); }, 5000);
    std::printf("  server saw /old: %s, with uid and sign: %s\n", YesNo(old),
                YesNo(old && server.Hits().back().withSign));
    Pump(800);
    Shot(shots, "4-kqzold-opened");

    std::printf("5. the kqznew: link goes to the system browser\n");
    bar->ClickPageLink("新窗口打开");
    std::printf("  opened: %s; server saw /new: %s\n",
                YesNo(PumpUntil([&] { return opened > 0; }, 5000)),
                server.Count("/new") ? "yes (WRONG)" : "no");

    std::printf("6. the kqzapp: command goes to the hall, not to the browser\n");
    // Compares the total number of requests, so one for any path at all would show.
    const size_t hitsBefore = server.Hits().size();
    bar->ClickPageLink("成为会员");
    Pump(1500);
    std::printf("  page still /old: %s, no new request: %s\n", YesNo(at("/old")),
                YesNo(server.Hits().size() == hitsBefore));

    std::printf("7. the unlisted host is refused\n");
    bar->ClickPageLink("不在白名单的网站");
    // A request that must not come cannot be waited for, so a wrong one is given two seconds to
    // turn up.
    Pump(2000);
    std::printf("  server saw /unlisted: %s; page still /old: %s\n",
                server.Count("/unlisted") ? "yes (WRONG)" : "no", YesNo(at("/old")));

    std::printf("8. a pop-up of the scene: the page hidden under it, shown again after\n");
    // The page is hidden before the pop-up appears and shown again after it has gone, so the two
    // are not up together.
    bar->HideWebView();
    scene->ShowPopup(true);
    Pump(1200);
    Shot(shots, "5-popup");
    scene->ShowPopup(false);
    bar->ShowWebView();
    Pump(1200);
    Shot(shots, "6-after-popup");

    std::printf("9. the score tab: the page hidden\n");
    bar->ShowScoreTab();
    Pump(1200);
    Shot(shots, "7-score-tab");

    std::printf("10. a navigation with headers (one malformed line) and no read from cache\n");
    // The second header line has no colon and the third has a control character in its name; the
    // first is well formed and should reach the server.
    web->NavigateUrl(base + "/", navNoReadFromCache, nullptr,
                     "X-Qsjp-Check: headers\r\nBroken line\r\nX-Bad\x01: 1\r\n");
    // Step 1 asked for "/" once, so the second request is this one. at("/") would not do here, as
    // it already holds for the /old page.
    const bool again = PumpUntil([&] { return server.Count("/") == 2; }, 5000);
    Hit hit;
    // Keeps the last match, so that the headers printed are those of this navigation and not of
    // step 1.
    for (const Hit& h : server.Hits())
        if (h.path == "/") hit = h;
    std::printf(
        "  server saw / again: %s; X-Qsjp-Check \"%s\", Cache-Control \"%s\", Pragma \"%s\"\n",
        YesNo(again), hit.check.c_str(), hit.cacheControl.c_str(), hit.pragma.c_str());

    std::printf("11. the web page dialog\n");
    CWebPageDlg dialog;
    dialog.Open("活动中心", base + "/dialog", "id=3");
    WebView* dialogView = dialog.GetWebControl().GetWebView();
    const bool shown = PumpUntil(
        [&] {
            return dialogView->HasDocument() &&
                   dialogView->GetDocumentUrl().find("/dialog") != std::string::npos;
        },
        10000);
    std::printf("  loaded: %s; dialog X11 window: 0x%x\n", YesNo(shown),
                GetX11WindowId(dialog.m_hWnd));
    Pump(1500);
    Shot(shots, "8-dialog");
    std::printf("  holding %d s\n", hold);
    // Brings the window id out before the hold even when the output goes to a pipe, so that xprop
    // can be used in that time.
    std::fflush(stdout);
    Pump(hold * 1000);

    std::printf("12. the page processes end: both views report gone\n");
    const std::vector<pid_t> pages = PageProcesses(WebHostProcess());
    std::printf("  page processes: %zu\n", pages.size());
    // Only the page processes are killed, not the host above them, and SIGKILL leaves them no
    // chance to say goodbye.
    for (pid_t pid : pages) ::kill(pid, SIGKILL);
    std::printf(
        "  both documents dropped: %s\n",
        YesNo(PumpUntil([&] { return !view->HasDocument() && !dialogView->HasDocument(); }, 5000)));
    // The same control is used again after its page process has gone. Its document was dropped
    // above, so HasDocument turning true means a new load.
    dialog.GetWebControl().NavigateUrl(base + "/dialog");
    std::printf("  the dialog loads again: %s\n",
                YesNo(PumpUntil([&] { return dialogView->HasDocument(); }, 10000)));
    Pump(1000);
    Shot(shots, "9-after-gone");

    std::printf("web host log lines: %zu, host still up: %s\n", log.size(),
                YesNo(!WebHostUnavailable()));
    std::fflush(stdout);
    dialog.DestroyWindow();
    wnd.DestroyWindow();
    // app is declared before wnd and so outlives it; the pointer is cleared so that it does not
    // outlast the window.
    app.m_pMainWnd = nullptr;
    // This handler and the shell recorder hold references to log and opened, which are locals of
    // main, so both are taken out before main returns.
    InstallWebHostBackend({});
    SetShellRecorder(nullptr);
    server.Stop();
    return 0;
}
