// Hall links in embedded pages: the schemes, the app commands to the hall and to the hosting
// window, links opened in place or in the browser with the sign only for listed hosts, the
// load flags and clicks by link text.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "framework/hall_protocol.h"
#include "platform/shell.h"
#include "services/hall_link.h"
#include "services/hall_link_html_ctrl.h"
#include "tests/services/web_fixture.h"

namespace {

// A window that keeps what is posted to it; links it receives are freed as their owner would.
class Inbox : public plat::Window {
public:
    // Links end here with 0 and don't enter got. App messages are recorded and still go on to the
    // base, as everything else does.
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override {
        if (message == WM_WEB_LINK) {
            // The pointer is owned from here and freed when this block ends, so the URL is copied
            // into links before that. A null pointer is recorded as an empty string, so it still
            // counts as one arrival.
            std::unique_ptr<CHallLink> link(reinterpret_cast<CHallLink*>(wParam));
            links.push_back(link ? link->GetUrl() : "");
            return 0;
        }
        // The lower bound keeps window creation and other system messages out of got, which lets a
        // test compare the whole list exactly.
        if (message >= plat::WM_APP) got.push_back({message, wParam});
        return Window::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<plat::UINT, plat::WPARAM>> got;
    std::vector<std::string> links;
};

// Two windows stand around the control: m_hall, created under the class name GameHallFrame,
// collects the hall commands, and m_dialog, the control's parent, collects the posted links. The
// filter starts switched on, so a test that needs an unlisted page to load must switch it off
// first.
class HallLinkTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        plat::WNDCLASS wc;
        wc.lpszClassName = "GameHallFrame";
        plat::RegisterClass(wc);
        ASSERT_TRUE(m_hall.CreateEx(0, "GameHallFrame", "", plat::WS_POPUP,
                                    plat::RECT{0, 0, 10, 10}, 0, 0));
        ASSERT_TRUE(m_dialog.CreateEx(0, nullptr, "dialog", plat::WS_POPUP,
                                      plat::RECT{0, 0, 400, 340}, 0, 0));
        // The dialog has to exist by now because its handle is passed in. MakeControl also sets
        // m_fake, through which the tests script pages and read back what the control asked for.
        m_control = MakeControl<CLinkHtmlCtrl>(&m_fake, m_dialog.m_hWnd);
        m_control->SetWhiteListFile(GetAdvertDomainFile());
        m_control->EnableFilter(1);
    }
    // Teardown runs against the order of SetUp: the control goes before the dialog whose handle it
    // was given, and the window class goes only after the hall window that uses it.
    void TearDown() override {
        m_control.reset();
        m_dialog.DestroyWindow();
        m_hall.DestroyWindow();
        plat::UnregisterClass("GameHallFrame");
        WebFixture::TearDown();
    }
    // Navigates and lets the posted links arrive.
    void Go(const std::string& url) {
        m_control->NavigateUrl(url);
        Pump();
    }

    Inbox m_hall;
    Inbox m_dialog;
    plat::FakeWebView* m_fake = nullptr;
    std::unique_ptr<CLinkHtmlCtrl> m_control;
};

TEST(HallLink, SchemesIgnoreCaseAndTheHttpFormKeepsHostAndPath) {
    const struct {
        const char* url;
        int oldScheme, newScheme, app, http;
    } cases[] = {
        {"kqzold://a.b/c", 1, 0, 0, 0}, {"KQZOLD://a.b/c", 1, 0, 0, 0},
        {"KqzNew://a.b/c", 0, 1, 0, 0}, {"kqzapp://memberclose/", 0, 0, 1, 0},
        {"HTTP://a.b/", 0, 0, 0, 1},    {"https://a.b/", 0, 0, 0, 0},
        {"kqzol", 0, 0, 0, 0},
    };
    // Each predicate is compared with an exact 0 or 1. Two rows match nothing: https is not
    // counted as http, and "kqzol" stops one letter short of a scheme, so a partial prefix must
    // not match.
    for (const auto& c : cases) {
        CHallLink link(c.url, nullptr);
        EXPECT_EQ(link.IsOldScheme(), c.oldScheme) << c.url;
        EXPECT_EQ(link.IsNewScheme(), c.newScheme) << c.url;
        EXPECT_EQ(link.IsAppScheme(), c.app) << c.url;
        EXPECT_EQ(link.IsHttp(), c.http) << c.url;
    }
    EXPECT_EQ(CHallLink("KQZOLD://pay.good.com/a?x=1", nullptr).ToHttpUrl(),
              "http://pay.good.com/a?x=1");
    EXPECT_TRUE(CHallLink("about:blank", nullptr).IsAboutBlank());
    // The whole URL has to match, ignoring case: leaving out the final '/' or adding anything
    // after it makes it an ordinary link.
    EXPECT_TRUE(CHallLink("KQZAPP://MemberClose/", nullptr).IsMemberClose());
    EXPECT_FALSE(CHallLink("kqzapp://memberclose", nullptr).IsMemberClose());
    EXPECT_FALSE(CHallLink("kqzapp://memberclose/x", nullptr).IsMemberClose());
}

TEST(HallLink, AQueryIsAppendedWithTheRightSeparator) {
    // The separator depends on whether the URL already holds a '?': without one the query starts
    // with '?', with one it continues with '&'. An empty query adds no separator either.
    EXPECT_EQ(AppendUrlQuery("http://a/b", "x=1"), "http://a/b?x=1");
    EXPECT_EQ(AppendUrlQuery("http://a/b?y=2", "x=1"), "http://a/b?y=2&x=1");
    EXPECT_EQ(AppendUrlQuery("http://a/b", ""), "http://a/b");
}

TEST_F(HallLinkTest, HallCommandsGoToTheHallAndOthersAreNavigated) {
    m_fake->AddPage("http://pay.good.com/");
    Go("KQZAPP://changeclothing/");
    Go("kqzapp://becomemember/");
    Go("kqzapp://changeclothing");  // no final '/': not a command, and not a listed host
    Go("kqzapp://other/");
    Pump();
    // Both commands carry 123456, the number that also appears as uid in the signed links below.
    EXPECT_EQ(m_hall.got, (std::vector<std::pair<plat::UINT, plat::WPARAM>>{
                              {WM_HALL_CHANGE_CLOTHING, 123456}, {WM_HALL_BECOME_MEMBER, 123456}}));
    // Only the two that are no commands reached the browser's navigation (and the filter).
    EXPECT_EQ(m_fake->Announced().size(), 4u);
    // A navigation that was taken over as a command or refused by the filter leaves no document,
    // yet it doesn't count as a failed load, so the flag stays 0.
    EXPECT_FALSE(m_fake->HasDocument());
    EXPECT_EQ(m_control->IsLoadFailed(), 0);
}

TEST_F(HallLinkTest, MemberCloseIsSwallowedWithoutLinkHandlingAndPostedToTheParentWithIt) {
    Go("kqzapp://memberclose/");
    EXPECT_TRUE(m_dialog.links.empty());
    m_control->EnableLinkHandling(1);
    // The capitals show that matching ignores case while the posted link keeps the spelling it was
    // given.
    Go("kqzapp://MEMBERCLOSE/");
    EXPECT_EQ(m_dialog.links, std::vector<std::string>{"kqzapp://MEMBERCLOSE/"});
    EXPECT_FALSE(m_fake->HasDocument());
}

TEST_F(HallLinkTest, OldLinksNavigateInPlaceSignedOnlyForListedHosts) {
    // The page is registered under its signed address, so it can load only if uid and sign are
    // appended exactly like this, after the query already there.
    m_fake->AddPage("http://pay.good.com/a?x=1&uid=123456&sign=S1GN");
    m_fake->AddPage("http://evil.example/a");
    Go("kqzold://pay.good.com/a?x=1");
    Go("KQZOLD://evil.example/a");
    // Each old link makes two requests, first itself and then the http address that replaces it.
    // The rewritten addresses are therefore at indexes 1 and 3.
    ASSERT_EQ(m_fake->Requests().size(), 4u);
    EXPECT_EQ(m_fake->Requests()[1].url, "http://pay.good.com/a?x=1&uid=123456&sign=S1GN");
    EXPECT_EQ(m_fake->Requests()[3].url, "http://evil.example/a");  // unsigned, then filtered
    // The refused second link leaves the first page in place as the document.
    EXPECT_EQ(m_fake->GetDocumentUrl(), "http://pay.good.com/a?x=1&uid=123456&sign=S1GN");

    // A control without the filter still signs only for the hall's listed hosts.
    m_control->EnableFilter(0);
    Go("kqzold://evil.example/a");
    EXPECT_EQ(m_fake->Requests().back().url, "http://evil.example/a");
    EXPECT_EQ(m_fake->GetDocumentUrl(), "http://evil.example/a");
    // This host ends in ".good.com", so comparing the ending alone would take it for a listed one.
    // Decoded, %2f is '/', and the host would really be evil.example, so the address must stay
    // unsigned.
    Go("kqzold://evil.example%2f.good.com/a");  // a separator encoded in the host
    EXPECT_EQ(m_fake->Requests().back().url, "http://evil.example%2f.good.com/a");
}

TEST_F(HallLinkTest, NewLinksOpenInTheBrowserSignedOnlyForListedHostsAndOnline) {
    std::mutex lock;
    std::vector<std::string> opened;
    // The recorder may be called from another thread, hence the lock around opened. Only the last
    // argument is kept, which is the address handed to the browser.
    plat::SetShellRecorder([&](const std::vector<std::string>& argv) {
        std::lock_guard<std::mutex> hold(lock);
        opened.push_back(argv.back());
    });
    auto count = [&] {
        std::lock_guard<std::mutex> hold(lock);
        return opened.size();
    };
    auto waitFor = [&](size_t n) {
        // Polls for at most 400 times 5 ms, about two seconds. The final comparison is for
        // equality, so one opening too many fails as well as one too few.
        for (int i = 0; i < 400 && count() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return count() == n;
    };
    Go("kqznew://www.good.com/p");
    // Waiting after each link fixes the order of opened and makes sure that both online links are
    // done before the offline mode is switched on.
    ASSERT_TRUE(waitFor(1));
    Go("kqznew://evil.example/p");
    ASSERT_TRUE(waitFor(2));
    m_app->SetOfflineMode(1);
    Go("kqznew://www.good.com/q");
    ASSERT_TRUE(waitFor(3));
    plat::SetShellRecorder({});
    EXPECT_EQ(opened, (std::vector<std::string>{"http://www.good.com/p?uid=123456&sign=S1GN",
                                                "http://evil.example/p", "http://www.good.com/q"}));
    // Three links make three requests: unlike old links, new ones cause no second navigation in
    // place, and the control's own document stays empty.
    EXPECT_TRUE(m_fake->Requests().size() == 3u && !m_fake->HasDocument());
}

TEST_F(HallLinkTest, AFailedPageSetsLoadFailedAndItsCompletionLeavesLoadedAlone) {
    m_fake->AddPage("about:blank");
    m_fake->AddPage("http://www.good.com/ok");
    m_fake->AddFailure("http://www.good.com/down", 500);
    Go("about:blank");  // refused by the filter
    m_control->EnableFilter(0);
    // With the filter off the blank page is let through, but it still doesn't count as loaded.
    // Only the real page after it sets the flag.
    Go("about:blank");
    EXPECT_EQ(m_control->IsLoaded(), 0);
    Go("http://www.good.com/ok");
    EXPECT_EQ(m_control->IsLoaded(), 1);

    // Each kind of failure gets a fresh control, because a failure affects how later pages on the
    // same control are flagged.
    for (const char* kind : {"error", "navcancl"}) {
        plat::FakeWebView* fake;
        auto control = MakeControl<CWebDlgHtmlCtrl>(&fake);
        fake->AddPage("http://www.good.com/ok");
        fake->AddFailure("http://www.good.com/down", 500);
        // The cancel page is registered as a page that loads normally, so the control has to
        // recognise the failure by its address.
        fake->AddPage("res://ieframe.dll/NAVCANCL.HTM");
        if (std::string(kind) == "error") {
            control->NavigateUrl("http://www.good.com/down");
            EXPECT_EQ(fake->GetDocumentUrl(), "http://www.good.com/down");  // the error page
        } else {
            control->NavigateUrl("res://ieframe.dll/NAVCANCL.HTM");
        }
        EXPECT_EQ(control->IsLoadFailed(), 1) << kind;
        control->NavigateUrl("http://www.good.com/ok");
        // The good page completes, but after a failure on this control that no longer sets the
        // loaded flag.
        EXPECT_EQ(control->IsLoaded(), 0) << kind;
    }
}

TEST_F(HallLinkTest, ClickElementByTextClicksEveryLinkOfThatText) {
    m_control->EnableFilter(0);
    m_control->ClickElementByText("充值");  // no document: nothing
    m_fake->AddPage("http://www.good.com/", {{"充值", "kqzapp://becomemember/"},
                                             {"充值 ", "kqzapp://x2/"},
                                             {"其他", "kqzapp://x3/"},
                                             {"充值", "kqzapp://changeclothing/"}});
    Go("http://www.good.com/");
    m_control->ClickElementByText("充值");
    // The text must match exactly: "充值 " with its trailing blank is passed over. Both exact
    // matches are clicked, in page order, not just the first.
    ASSERT_EQ(m_fake->Clicks().size(), 2u);
    EXPECT_EQ(m_fake->Clicks()[0].href, "kqzapp://becomemember/");
    EXPECT_EQ(m_fake->Clicks()[1].href, "kqzapp://changeclothing/");
    Pump();
    // Clicked links take the same path as navigated ones, so the two commands reach the hall once
    // the messages are pumped.
    EXPECT_EQ(m_hall.got.size(), 2u);

    // The other controls click nothing.
    plat::FakeWebView* fake;
    auto charge = MakeControl<CWebChargeHtmlCtrl>(&fake);
    fake->AddPage("http://www.good.com/", {{"充值", "kqzapp://x1/"}});
    charge->NavigateUrl("http://www.good.com/");
    // The page does hold a link with this text, so the empty click list shows that this control
    // ignores the call, not that nothing matched.
    charge->ClickElementByText("充值");
    EXPECT_TRUE(fake->Clicks().empty());
}

TEST_F(HallLinkTest, TheQrViewHidesScrollingAndBorderAndNeverSetsLoaded) {
    plat::FakeWebView* fake;
    auto view = MakeControl<CQrChargeHtmlView>(&fake);
    fake->AddPage("http://www.good.com/qr");
    view->NavigateUrl("http://www.good.com/qr");
    EXPECT_EQ(fake->BodyStyle().scroll, "no");
    EXPECT_EQ(fake->BodyStyle().overflow, "hidden");
    EXPECT_EQ(fake->BodyStyle().border, "none");
    // The page has loaded, yet the flag stays 0, so code using this view can't wait for IsLoaded
    // to become 1.
    EXPECT_EQ(view->IsLoaded(), 0);
}

}  // namespace
