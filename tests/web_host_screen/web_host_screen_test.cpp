// The web dialogs against the real web host (qsjp-web) on an X screen of its own: a dialog
// closed and opened again, many times, shows its page each time and leaves nothing on the
// screen when closed, and the host lives through it all. Needs Xvfb; without it every test is
// skipped. The screen is read back to see what a player would see.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bus.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/web_host.h"
#include "services/web_page_dlg.h"
#include "tests/support/xvfb_screen.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

constexpr uint32_t kPageColour = 0xA03080;
// The page: one colour over the whole view.
const std::string kPage =
    "data:text/html,<html><body style='margin:0;background:%23a03080'>"
    "</body></html>";

uint32_t ScreenPixel(int x, int y) {
    DesktopCapture c;
    if (!CaptureDesktop(&c) || c.bitsPerPixel < 24 || x < 0 || y < 0 || x >= c.width ||
        y >= c.height)
        return 0xFFFFFFFFu;
    const uint8_t* p =
        c.bits.data() + size_t(c.height - 1 - y) * c.rowBytes + size_t(x) * (c.bitsPerPixel / 8);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::string ProcessName(pid_t pid, pid_t* parent) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string all((std::istreambuf_iterator<char>(stat)), {});
    const size_t open = all.find('('), close = all.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return "";
    std::istringstream rest(all.substr(close + 2));
    std::string state;
    rest >> state >> *parent;
    return all.substr(open + 1, close - open - 1);
}

// The names of the parents of the host's page processes (the host itself without a sandbox).
std::vector<std::string> PageProcessParents(pid_t host) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const pid_t pid = pid_t(std::atoi(entry.path().filename().c_str()));
        pid_t parent = 0, up = 0;
        if (pid <= 0 || ProcessName(pid, &parent).rfind("WebKitWebProces", 0) != 0) continue;
        const std::string parentName = ProcessName(parent, &up);
        for (pid_t at = parent; at > 1; ProcessName(at, &at))
            if (at == host) {
                found.push_back(parentName);
                break;
            }
    }
    return found;
}

// The files under a folder, as paths below it.
std::vector<std::string> FilesUnder(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dir).string());
    return files;
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    return true;
}

class WebHostScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "no Xvfb";
        char tmpl[] = "/tmp/qsjpwebscreenXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        const std::string number = StartXvfb();
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("QSJP_DISPLAY", "sdl", 1);
        setenv("QSJP_BUS_DIR", (m_root + "/bus").c_str(), 1);
        ASSERT_FALSE(InitDisplay().IsHeadless());
        ASSERT_TRUE(BusStart());
        WebHostOptions options;
        options.program = QSJP_WEB_HOST;
        options.log = [this](const std::string& line) { m_log.push_back(line); };
        InstallWebHostBackend(std::move(options));
    }
    void TearDown() override {
        if (m_root.empty()) return;
        InstallWebHostBackend({});  // ends the host
        SetWebViewMaker(nullptr);
        BusStop();
        fs::remove_all(m_root);
    }
    // The middle of the dialog's page area on the screen.
    static POINT PageMiddle(HWND page) {
        RECT r{};
        GetClientRect(page, &r);
        POINT p{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
        ClientToScreen(page, &p);
        return p;
    }
    // Whether the page covers the page area: its corners, just inside, and not the frame's
    // pixels just outside it.
    static bool PageOverArea(HWND page) {
        RECT r{};
        GetClientRect(page, &r);
        POINT origin{0, 0};
        ClientToScreen(page, &origin);
        const int l = origin.x, t = origin.y, rr = origin.x + r.right, b = origin.y + r.bottom;
        for (POINT in :
             {POINT{l + 2, t + 2}, POINT{rr - 3, t + 2}, POINT{l + 2, b - 3}, POINT{rr - 3, b - 3}})
            if (!Near(ScreenPixel(in.x, in.y), kPageColour)) return false;
        for (POINT out : {POINT{l - 2, t - 2}, POINT{rr + 1, b + 1}})
            if (Near(ScreenPixel(out.x, out.y), kPageColour)) return false;
        return true;
    }

    std::string m_root;
    std::vector<std::string> m_log;
};

// The activity bar keeps one page dialog and opens it again for every activity.
TEST_F(WebHostScreenTest, APageDialogClosedAndOpenedAgainShowsItsPageEachTimeAndNothingAfter) {
    CWebPageDlg dialog;
    WebView* view = dialog.GetWebControl().GetWebView();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const std::string query = "round=" + std::to_string(round);
        ASSERT_TRUE(dialog.Open("活动", kPage, query));
        ASSERT_TRUE(
            PumpUntil([&] { return view->GetDocumentUrl() == kPage + "?" + query; }, 30000));
        const HWND page = dialog.GetWebControl().m_hWnd;
        const POINT middle = PageMiddle(page);
        EXPECT_TRUE(PumpUntil([&] { return PageOverArea(page); }, 5000))
            << "the page is not laid over its area";
        SendMessage(dialog.m_hWnd, WM_COMMAND, 34465, 0);  // the close button
        ASSERT_EQ(dialog.m_hWnd, 0u);
        EXPECT_TRUE(
            PumpUntil([&] { return !Near(ScreenPixel(middle.x, middle.y), kPageColour); }, 5000))
            << "the page stays on the screen";
        ASSERT_FALSE(WebHostUnavailable());
        ASSERT_NE(WebHostProcess(), 0);
    }
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// A page hidden (the advert bar's score tab, a pop-up over the scene) while its window moves
// shows over its area, where the window is now, when shown again.
TEST_F(WebHostScreenTest, APageHiddenWhileItsWindowMovesShowsOverItsNewPlace) {
    CWebPageDlg dialog;
    WebView* view = dialog.GetWebControl().GetWebView();
    ASSERT_TRUE(dialog.Open("活动", kPage, "moved"));
    ASSERT_TRUE(PumpUntil([&] { return view->GetDocumentUrl() == kPage + "?moved"; }, 30000));
    const HWND page = dialog.GetWebControl().m_hWnd;
    ASSERT_TRUE(PumpUntil([&] { return PageOverArea(page); }, 5000));
    for (const POINT to : {POINT{0, 0}, POINT{200, 150}, POINT{37, 260}}) {
        SCOPED_TRACE(std::to_string(to.x) + "," + std::to_string(to.y));
        ShowWindow(page, SW_HIDE);
        RECT r{};
        GetWindowRect(dialog.m_hWnd, &r);
        MoveWindow(dialog.m_hWnd, to.x, to.y, r.right - r.left, r.bottom - r.top, true);
        PumpUntil([] { return false; }, 400);  // the views follow their windows at each poll
        ShowWindow(page, SW_SHOW);
        EXPECT_TRUE(PumpUntil([&] { return PageOverArea(page); }, 5000))
            << "the page is not laid over its area";
    }
    // Its window brought to the front (as the client does when a player leaves the table)
    // keeps the page over it.
    SetForegroundWindow(dialog.m_hWnd);
    PumpUntil([] { return false; }, 400);
    EXPECT_TRUE(PumpUntil([&] { return PageOverArea(page); }, 5000))
        << "the page went behind its window";
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// Records the client may send in any order and with any values: the host takes them all and
// still shows pages after.
TEST_F(WebHostScreenTest, TheHostLivesThroughAnyRecordOfTheClient) {
    CWebPageDlg dialog;
    WebView* view = dialog.GetWebControl().GetWebView();
    ASSERT_TRUE(dialog.Open("活动", kPage, "first"));
    ASSERT_TRUE(PumpUntil([&] { return view->GetDocumentUrl() == kPage + "?first"; }, 30000));
    const HWND client = WebHostClientWindow();
    const HWND host = FindWindow(kWebHostWindowClass, std::to_string(client).c_str());
    ASSERT_NE(host, 0u);
    auto send = [&](WebHostKind kind, uint32_t id, const std::function<void(WebHostRecord&)>& set) {
        WebHostRecord r;
        r.kind = kind;
        r.view = id;
        if (set) set(r);
        SendWebHostRecord(host, client, r, 2000);
    };
    const int32_t kMax = 0x7FFFFFFF, kMin = -kMax - 1;
    const RECT rects[] = {{kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin}, {0, 0, 40000, 30},
                          {-40000, 5, -39000, 50},  {10, 10, 10, 10},         {5, 5, 200, 100}};
    const uint32_t parents[] = {0, 0xFFFFFFFFu, 0x1234567u, GetX11WindowId(dialog.m_hWnd), 1};
    for (uint32_t id : {1u, 2u, 77u, 0u})
        for (const RECT& rect : rects)
            for (uint32_t parent : parents)
                send(WebHostKind::Place, id, [&](WebHostRecord& r) {
                    r.rect = rect;
                    r.parentWindow = parent;
                });
    send(WebHostKind::Create, 1, nullptr);  // again
    send(WebHostKind::Show, 77, nullptr);   // no such view
    send(WebHostKind::Create, 50, nullptr);
    send(WebHostKind::Show, 50, nullptr);
    send(WebHostKind::Destroy, 50, nullptr);
    send(WebHostKind::Destroy, 50, nullptr);
    send(WebHostKind::Refresh, 1, [](WebHostRecord& r) { r.level = kMin; });
    send(WebHostKind::ClickLinks, 1, [](WebHostRecord& r) { r.text = "'\\\n</script>"; });
    send(WebHostKind::BodyStyle, 1, [](WebHostRecord& r) { r.style = {"'", "\\", "\x01"}; });
    PumpUntil([] { return false; }, 300);

    SendMessage(dialog.m_hWnd, WM_COMMAND, 34465, 0);
    ASSERT_TRUE(dialog.Open("活动", kPage, "after"));
    ASSERT_TRUE(PumpUntil([&] { return view->GetDocumentUrl() == kPage + "?after"; }, 30000));
    EXPECT_TRUE(PumpUntil([&] { return PageOverArea(dialog.GetWebControl().m_hWnd); }, 5000));
    EXPECT_FALSE(WebHostUnavailable());
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// A page with more links than a record carries: the document still reaches the client, with
// the first links in order and the flag that says there are more.
TEST_F(WebHostScreenTest, APageOfVeryManyLinksReachesTheClientWithTheLinksThatFit) {
    auto view = CreateWebView();
    WebRequest first;
    first.url = kPage + "?first";
    view->Navigate(first);
    ASSERT_TRUE(PumpUntil([&] { return view->GetDocumentUrl() == first.url; }, 30000));
    EXPECT_TRUE(view->GetLinks().empty());
    EXPECT_FALSE(view->LinksCut());
    // 5000 links of about 2.4 KB each: three times what a record takes.
    WebRequest many;
    many.url =
        "data:text/html,<body><script>var%20h='';for(var%20i=0;i<5000;i++)"
        "h+='<a%20href=\"http://a.test/'+'x'.repeat(1500)+i+'\">'+'t'.repeat(900)+i+"
        "'</a>';document.body.innerHTML=h;</script></body>";
    view->Navigate(many);
    ASSERT_TRUE(PumpUntil([&] { return view->GetDocumentUrl() == many.url; }, 30000))
        << "the client keeps " << view->GetDocumentUrl();
    const std::vector<WebLink> links = view->GetLinks();
    EXPECT_TRUE(view->LinksCut());
    ASSERT_GT(links.size(), 1000u);
    EXPECT_LT(links.size(), 5000u);
    EXPECT_EQ(links[0].text, std::string(900, 't') + "0");
    EXPECT_EQ(links[1].href, "http://a.test/" + std::string(1500, 'x') + "1");
    EXPECT_EQ(links.back().text, std::string(900, 't') + std::to_string(links.size() - 1));
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// The page processes run in their sandbox where it can start, and the host says in one line on
// its error output when it cannot; no site data (cache, cookies, storage) reaches the user's
// folders unless qsjp.ini [Web] KeepSiteData asks for it.
TEST_F(WebHostScreenTest, PagesRunInTheirSandboxAndKeepNoSiteDataUnlessTheSettingAsks) {
    const std::string path = std::getenv("PATH");
    struct Case {
        const char* what;
        std::string path;  // where the host looks for bwrap and xdg-dbus-proxy
        bool keep;
        bool sandbox;
    };
    const Case cases[] = {
        {"default", path, false, true},
        {"no sandbox tools", m_root, false, false},
        {"site data kept", path, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = m_root + "/home-" + std::to_string(&c - cases);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CACHE_HOME");
        // A session's runtime folder, where the sandbox keeps what it needs while it runs.
        const std::string run = m_root + "/run";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("QSJP_PROGRAM_DIR", m_root.c_str(), 1);
        std::ofstream(m_root + "/qsjp.ini") << "[Web]\nKeepSiteData=" << (c.keep ? 1 : 0) << "\n";
        setenv("PATH", c.path.c_str(), 1);
        WebHostOptions options;
        options.program = QSJP_WEB_HOST;
        options.log = [this](const std::string& line) { m_log.push_back(line); };
        InstallWebHostBackend(std::move(options));

        // The host's error output is this process's while it starts.
        const std::string errors = m_root + "/errors.txt";
        const int saved = dup(2);
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
        auto view = CreateWebView();
        WebRequest r;
        r.url = kPage + "?" + std::to_string(&c - cases);
        view->Navigate(r);
        const bool loaded = PumpUntil([&] { return view->GetDocumentUrl() == r.url; }, 30000);
        dup2(saved, 2);
        close(saved);
        setenv("PATH", path.c_str(), 1);
        ASSERT_TRUE(loaded);

        std::ifstream in(errors);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.find("qsjp-web") != std::string::npos) lines.push_back(line);
        const std::vector<std::string> parents = PageProcessParents(WebHostProcess());
        ASSERT_FALSE(parents.empty());
        if (c.sandbox) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_EQ(parents[0], "bwrap");
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("without their sandbox (no xdg-dbus-proxy)"), std::string::npos)
                << lines[0];
            EXPECT_EQ(parents[0], "qsjp-web");
        }
        view.reset();
        InstallWebHostBackend({});  // the host ends and writes what it keeps
        const std::vector<std::string> files = FilesUnder(home);
        if (c.keep) {
            EXPECT_FALSE(files.empty());
            for (const std::string& f : files)
                EXPECT_TRUE(f.rfind(".local/share/qsjp-web/", 0) == 0 ||
                            f.rfind(".cache/qsjp-web/", 0) == 0)
                    << f;
        } else {
            EXPECT_TRUE(files.empty()) << files.front();
        }
    }
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

}  // namespace
