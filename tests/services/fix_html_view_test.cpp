// The web view: the white-list file and the host test, the filter through the scripted
// browser, navigation requests, the null backend and the control made from a placeholder.
#include <gtest/gtest.h>

#include "framework/common_utils.h"
#include "net/aes.h"
#include "services/html_ctrl.h"
#include "tests/services/web_fixture.h"

namespace {

class FixHtmlViewTest : public WebFixture {
protected:
    // Makes a view that already has its list file and its filter on, and gives the scripted
    // browser behind it back through fake, where a test reads what was really loaded.
    std::unique_ptr<CFixHtmlView> FilteredView(plat::FakeWebView** fake) {
        auto view = MakeControl<CFixHtmlView>(fake);
        view->SetWhiteListFile(GetAdvertDomainFile());
        view->EnableFilter(1);
        return view;
    }
};

TEST_F(FixHtmlViewTest, HostsPassWholeWithoutTheirFirstLabelOrAsTheirLastTwo) {
    // The entry of four labels tells the rules apart: a.b.c.d.e matches it by dropping its first
    // label, while the last two labels, d.e, are not listed.
    WriteList({"good.com", "b.c.d.e", "site.org"});
    plat::FakeWebView* fake;
    auto view = FilteredView(&fake);
    // A host is tried in up to three forms. For x.y.good.com these are the whole name, y.good.com
    // and good.com, and the last one is listed. For x.c.d.e they are x.c.d.e, c.d.e and d.e, and
    // none is. Names are compared whole, so notgood.com does not pass for ending in good.com.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://good.com/", true},
        {"http://www.good.com/a/b.html", true},  // without its first label
        {"http://x.y.good.com/", true},          // its last two labels
        {"http://a.b.c.d.e/", true},             // without its first label
        {"http://a.b.c.d.e.f/", false},          // the labels in between are never tried alone
        {"http://x.c.d.e/", false},
        {"HTTP://WWW.GOOD.COM/PATH", true},  // scheme and host in capitals
        {"http://notgood.com/", false},
        {"http://good.com.evil.example/", false},
        {"http://site.org", true},
        {"http://good.com:8080/", false},  // the port is part of the host
        {"https://good.com/", false},      // "https:" is its host
        {"about:blank", false},
        {"ftp://good.com/", false},
        {"http:///good.com", false},  // an empty host
        {"javascript:void(0)", true},
        {"JavaScript:alert(1)", true},
        // The host ends where a browser ends it, and user information is not the host.
        {"http://evil.example?.good.com", false},
        {"http://evil.example#.good.com", false},
        {"http://evil.example\\.good.com", false},
        {"http://good.com@evil.example/", false},
        {"http://evil.example@www.good.com/", true},
        {"http://a@good.com@good.com/", true},  // the host follows the last '@'
        {"http://www.good.com?x=1", true},
        // An encoded separator may be decoded by the browser: no host with '%' passes.
        {"http://evil.example%2f.good.com/", false},
        {"http://evil.example%2F.www.good.com/", false},
        {"http://www%2egood.com/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(view->IsUrlAllowed(c.url), c.allowed) << c.url;
}

TEST_F(FixHtmlViewTest, TheListIsDecryptedRecordByRecordAndReadAfresh) {
    plat::FakeWebView* fake;
    auto view = FilteredView(&fake);
    std::vector<std::string> list;
    // The fixture's own list is in use here, as this test has not called WriteList yet. The return
    // value is the number of names read.
    EXPECT_EQ(view->LoadWhiteList(list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"good.com", "pay.good.com"}));

    // A trailing part shorter than a record is ignored; a record without its NUL is dropped.
    uint8_t key[16];
    ASSERT_TRUE(GetWhiteListKey(key));
    // One record is 64 bytes. This one decrypts to 64 letters with no NUL among them.
    uint8_t unterminated[64];
    std::fill(std::begin(unterminated), std::end(unterminated), uint8_t('a'));
    CAes aes;
    aes.SetKey(key, 128);
    // Each block of 16 bytes is encrypted in place and on its own, without chaining, so four calls
    // make up one record.
    for (int at = 0; at < 64; at += 16) aes.EncryptBlock(unterminated + at, unterminated + at);
    const std::string bad(reinterpret_cast<const char*>(unterminated), 64);
    // The input is 64 + 64 + 63 bytes: a record to drop, a good one and an incomplete tail. That
    // one.com is still found shows that a bad record doesn't end the reading.
    EXPECT_EQ(ReadWhiteList(bad + MakeWhiteListRecord("one.com", key) + std::string(63, 'x'), key),
              std::vector<std::string>{"one.com"});
    // A name of 80 letters is cut to 63, which leaves the last byte of the record for its NUL.
    EXPECT_EQ(ReadWhiteList(MakeWhiteListRecord(std::string(80, 'h'), key), key),
              std::vector<std::string>{std::string(63, 'h')});

    // The file is replaced under a view that already answered from it. The new answers must come
    // without another SetWhiteListFile, so a list kept in memory would fail here.
    WriteList({"other.net"});
    EXPECT_FALSE(view->IsUrlAllowed("http://good.com/"));
    EXPECT_TRUE(view->IsUrlAllowed("http://other.net/"));
}

TEST_F(FixHtmlViewTest, WithoutTheFileOrTheKeyOnlyJavascriptPasses) {
    plat::FakeWebView* fake;
    auto view = FilteredView(&fake);
    // With no file the list is empty, and an empty list refuses hosts instead of letting them
    // through; javascript: addresses don't depend on the list.
    view->SetWhiteListFile(m_dir + "missing.dat");
    EXPECT_TRUE(view->IsUrlAllowed("javascript:x()"));
    EXPECT_FALSE(view->IsUrlAllowed("http://good.com/"));

    // The good file is put back first, so that the key alone is to blame for the empty list below.
    view->SetWhiteListFile(GetAdvertDomainFile());
    WriteNative("keys.ini", "[Web]\nWhiteListKey=short\n");
    std::vector<std::string> list;
    EXPECT_EQ(view->LoadWhiteList(list), 0);
    EXPECT_FALSE(view->IsUrlAllowed("http://good.com/"));
    EXPECT_TRUE(view->IsUrlAllowed("javascript:x()"));
}

TEST_F(FixHtmlViewTest, TheFilterCancelsUnlistedNavigationsAndOffLetsEverythingThrough) {
    plat::FakeWebView* fake;
    auto view = FilteredView(&fake);
    // The refused pages exist in the scripted browser as well. A missing document is therefore the
    // work of the filter and not of an unknown address.
    fake->AddPage("http://www.good.com/");
    fake->AddPage("http://evil.example/");
    fake->AddPage("about:blank");
    fake->AddRedirect("http://www.good.com/go", "http://evil.example/");

    view->NavigateUrl("http://evil.example/");
    EXPECT_FALSE(fake->HasDocument());
    view->NavigateUrl("about:blank");
    EXPECT_FALSE(fake->HasDocument());
    // The address asked for has a listed host; only the target of its redirect has not. A filter
    // that looked at the first address alone would let the page in.
    view->NavigateUrl("http://www.good.com/go");  // the redirect meets the filter too
    EXPECT_FALSE(fake->HasDocument());
    // A listed page must still load after the refusals, or a view that blocked everything would
    // pass the checks above.
    view->NavigateUrl("http://www.good.com/");
    EXPECT_EQ(fake->GetDocumentUrl(), "http://www.good.com/");

    view->EnableFilter(0);
    // The same two addresses as before, now with the filter off, must both arrive, the second one
    // at the target of its redirect.
    view->NavigateUrl("about:blank");
    EXPECT_EQ(fake->GetDocumentUrl(), "about:blank");
    view->NavigateUrl("http://www.good.com/go");
    EXPECT_EQ(fake->GetDocumentUrl(), "http://evil.example/");
}

TEST_F(FixHtmlViewTest, NavigateUrlCarriesFlagsFrameHeadersAndPostBytes) {
    plat::FakeWebView* fake;
    // The filter isn't switched on here, so a.test needs no entry in the list.
    auto view = MakeControl<CFixHtmlView>(&fake);
    view->NavigateUrl("http://a.test/");
    // No length is given for the post data, so it is taken as text up to its NUL, here 7 bytes.
    view->NavigateUrl("http://a.test/p", plat::navNoHistory, "main", "X-A: 1\r\n", "k=v&w=1");
    // The zero in the middle is why the length is passed: read as text, the data would end after
    // the first byte.
    const char bytes[] = {'a', 0, 'b'};
    view->NavigateUrl("http://a.test/b", 0, nullptr, nullptr, bytes, sizeof bytes);
    ASSERT_EQ(fake->Requests().size(), 3u);
    EXPECT_TRUE(fake->Requests()[0].postData.empty());
    const plat::WebRequest& post = fake->Requests()[1];
    EXPECT_EQ(post.flags, plat::navNoHistory);
    EXPECT_EQ(post.targetFrame, "main");
    EXPECT_EQ(post.headers, "X-A: 1\r\n");
    EXPECT_EQ(std::string(post.postData.begin(), post.postData.end()), "k=v&w=1");
    EXPECT_EQ(fake->Requests()[2].postData, (std::vector<uint8_t>{'a', 0, 'b'}));
    // The view lies over the control's whole client area.
    EXPECT_EQ(fake->GetWindow(), view->m_hWnd);
    // The rectangle is in client coordinates, so it starts at 0, 0 wherever the control itself
    // lies.
    EXPECT_EQ(fake->GetRect(), (plat::RECT{0, 0, 454, 390}));
}

// Records what the null backend tells its owner.
class RecordingEvents : public plat::WebEvents {
public:
    // Writes cancel for each request, true for one address and false for the rest, so a test can
    // follow both paths through the same object.
    void OnWebBeforeNavigate(const plat::WebRequest& request, bool* cancel) override {
        log.push_back("before " + request.url);
        *cancel = request.url == "http://refused/";
    }
    void OnWebNavigateError(const std::string& url, const std::string&, int status,
                            bool*) override {
        log.push_back("error " + url + " " + std::to_string(status));
    }
    // The null backend has no page to complete, so a "done" entry in the log would fail the
    // comparison in the test below.
    void OnWebDocumentComplete(const std::string& url) override { log.push_back("done " + url); }
    std::vector<std::string> log;
};

TEST(NullWebView, NavigationsAreAnnouncedThenFailWithoutADocument) {
    // An empty maker is what makes CreateWebView fall back to the null backend; one left over from
    // another test would give a different view.
    plat::SetWebViewMaker({});
    std::unique_ptr<plat::WebView> view = plat::CreateWebView();
    RecordingEvents events;
    view->SetEvents(&events);
    plat::WebRequest request;
    request.url = "http://a.test/";
    view->Navigate(request);
    request.url = "http://refused/";
    view->Navigate(request);
    // The owner is asked before each navigation. The one it lets through then fails with status
    // -1, and the one it cancels ends there, with no error reported for it.
    EXPECT_EQ(events.log,
              (std::vector<std::string>{"before http://a.test/", "error http://a.test/ -1",
                                        "before http://refused/"}));
    EXPECT_FALSE(view->HasDocument());
    EXPECT_TRUE(view->GetLinks().empty());
}

TEST_F(FixHtmlViewTest, AControlTakesThePlaceOfItsPlaceholder) {
    const plat::HWND placeholder = plat::CreateWindowEx(
        0, nullptr, "", plat::WS_CHILD | plat::WS_VISIBLE, 105, 70, 46, 23, m_host.m_hWnd, 2007);
    ASSERT_NE(placeholder, 0u);
    CHtmlCtrl control;
    // No child has the id 2010, so nothing is created, and the placeholder must still be there for
    // the next call.
    EXPECT_FALSE(control.CreateFromStatic(2010, m_host.m_hWnd));
    ASSERT_TRUE(control.CreateFromStatic(2007, m_host.m_hWnd));
    EXPECT_FALSE(plat::IsWindow(placeholder));
    // The new control takes over the id as well, so code that looks up 2007 in the dialog now
    // finds the control.
    EXPECT_EQ(plat::GetDlgItem(m_host.m_hWnd, 2007), control.m_hWnd);
    plat::RECT rect{};
    plat::GetWindowRect(control.m_hWnd, &rect);
    // Position and size come from the placeholder: 105 + 46 = 151 and 70 + 23 = 93.
    EXPECT_EQ(rect, (plat::RECT{105, 70, 151, 93}));
    EXPECT_EQ(plat::GetWindowStyle(control.m_hWnd), plat::WS_CHILD | plat::WS_VISIBLE);
}

}  // namespace
