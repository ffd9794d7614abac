// The web dialogs: the signed charge address, the in-memory template, the template-less
// dialogs' frame, size, page address and closing, the resource dialogs' skin calls, web
// control, memberclose and dragging.
#include <gtest/gtest.h>

#include <cinttypes>

#include "framework/common_utils.h"
#include "platform/display.h"
#include "platform/font.h"
#include "services/resource_web_dlg.h"
#include "services/skin_library.h"
#include "services/web_charge_dlg.h"
#include "services/web_page_dlg.h"
#include "tests/services/web_fixture.h"
#include "tests/support/bmp_writer.h"

namespace {

TEST(WebCharge, TheAddressIsSignedOverItsParametersAndTheConstant) {
    EXPECT_EQ(MakeChargeUrl("http://pay.test/charge", 7, 123456, "S1GN", 1700000000,
                            "0123456789abcdef", 50),
              "http://pay.test/charge?hall_id=7&game_id=686&game_code=qsjp&uid=123456&sign=S1GN"
              "&unix_time=1700000000&v_sign=024cf0d00134fcd10204f9c2ecbd999a&init_money=50");
    // The sign is one parameter: its '&', '=' and '#' add or cut none.
    EXPECT_EQ(MakeChargeUrl("http://pay.test/charge", 7, 123456, "S&init_money=9#", 1700000000,
                            "0123456789abcdef", 50),
              "http://pay.test/charge?hall_id=7&game_id=686&game_code=qsjp&uid=123456"
              "&sign=S%26init_money%3D9%23&unix_time=1700000000"
              "&v_sign=024cf0d00134fcd10204f9c2ecbd999a&init_money=50");
}

TEST(NoTemplateDlg, TheTemplateIsItsByteRecord) {
    CNoTemplateDlg dialog;
    const std::vector<uint8_t> bytes = dialog.BuildTemplate();
    ASSERT_GE(bytes.size(), 22u);
    EXPECT_EQ(plat::GetLe32(&bytes[0]), 0x90CB00C0u);
    EXPECT_EQ(plat::GetLe32(&bytes[4]), 0u);
    EXPECT_EQ(plat::GetLe16(&bytes[8]), 0u);                   // no controls
    EXPECT_EQ(plat::GetLe16(&bytes[14]), 200u);                // cx
    EXPECT_EQ(plat::GetLe16(&bytes[16]), 50u);                 // cy
    EXPECT_EQ(plat::GetLe32(&bytes[18]), 0u);                  // menu and class
    const size_t titleUnits = 9 + 1;                           // nine characters and the NUL
    EXPECT_EQ(bytes.size(), 22 + titleUnits * 2 + 2 + 6 * 2);  // font size, "ARIAL"
    EXPECT_EQ(plat::GetLe16(&bytes[22]), 0x65E0u);             // "无"
    DialogTemplate back;
    ASSERT_TRUE(ParseDialogTemplate(bytes, back));
    EXPECT_EQ(back.title, "无资源模板的对话框");
    EXPECT_EQ(back.fontSize, 11u);
    EXPECT_EQ(back.face, "ARIAL");
    // A template cut anywhere is refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(
            ParseDialogTemplate(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), back))
            << cut;
}

class WebDialogTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        plat::UseFakeGlyphs(true);
        m_display = plat::GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
        MakeDir("skins/reswebcharge");
        // The frame: green; the close button's quarters 20 x 16: red, blue, grey, black.
        WriteNative("skins/reswebcharge/charge_frame.bmp",
                    MakeBmp(8, 8, [](int, int) { return 0x00C000u; }));
        WriteNative("skins/reswebcharge/btnChargeClose.bmp", MakeBmp(80, 16, [](int x, int) {
                        const uint32_t quarter[] = {0xFF0000u, 0x0000FFu, 0x808080u, 0};
                        return quarter[x / 20];
                    }));
    }
    void TearDown() override {
        plat::UseFakeGlyphs(false);
        WebFixture::TearDown();
    }
    static plat::RECT Rect(plat::HWND window) {
        plat::RECT r{};
        plat::GetWindowRect(window, &r);
        return r;
    }
    static plat::LRESULT HitTest(plat::HWND dialog, int x, int y) {
        plat::POINT p{x, y};
        plat::ClientToScreen(dialog, &p);
        return plat::SendMessage(dialog, plat::WM_NCHITTEST, 0, plat::MAKELPARAM(p.x, p.y));
    }
    plat::HeadlessDisplay* m_display = nullptr;
};

TEST_F(WebDialogTest, APageDialogNavigatesItsAddressInItsFrameAndClosesByItsButton) {
    CWebPageDlg dialog;
    auto fake = std::make_unique<plat::FakeWebView>();
    plat::FakeWebView* view = fake.get();
    dialog.GetWebControl().SetWebView(std::move(fake));
    EXPECT_FALSE(dialog.Open("活动", "", "x=1"));
    EXPECT_EQ(dialog.m_hWnd, 0u);

    dialog.SetSize(0, 300);
    EXPECT_EQ(dialog.GetPageWidth(), 454);
    EXPECT_EQ(dialog.GetPageHeight(), 300);
    ASSERT_TRUE(dialog.Open("活动", "http://a.test/p", ""));
    ASSERT_EQ(view->Requests().size(), 1u);
    EXPECT_EQ(view->Requests()[0].url, "http://a.test/p");  // no "?" for an empty query
    EXPECT_TRUE(plat::IsWindowVisible(dialog.m_hWnd));
    EXPECT_EQ(plat::GetWindowStyle(dialog.m_hWnd) & plat::WS_CAPTION, 0u);
    const plat::RECT rect = Rect(dialog.m_hWnd);
    EXPECT_EQ(rect.right - rect.left, 462);
    EXPECT_EQ(rect.bottom - rect.top, 316);
    EXPECT_EQ(Rect(dialog.GetWebControl().m_hWnd), (plat::RECT{4, 22, 458, 312}));
    EXPECT_EQ(Rect(dialog.GetCloseButton().m_hWnd), (plat::RECT{428, -1, 448, 15}));

    // The frame: background, the empty page area, the button's normal quarter.
    plat::UpdateWindow(dialog.m_hWnd);
    plat::HeadlessDisplay::Frame frame;
    ASSERT_TRUE(m_display->LastFrame(dialog.m_hWnd, &frame));
    EXPECT_EQ(frame.Pixel(2, 200), 0x00C000u);
    EXPECT_EQ(frame.Pixel(200, 200), 0xFFFFFFu);
    EXPECT_EQ(frame.Pixel(438, 5), 0xFF0000u);

    // The top 18 pixels drag the dialog; a press there and a move take it along.
    EXPECT_EQ(HitTest(dialog.m_hWnd, 100, 17), plat::HTCAPTION);
    EXPECT_EQ(HitTest(dialog.m_hWnd, 100, 18), plat::HTCLIENT);
    plat::SendMessage(dialog.m_hWnd, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON,
                      plat::MAKELPARAM(100, 10));
    plat::SendMessage(dialog.m_hWnd, plat::WM_MOUSEMOVE, plat::MK_LBUTTON,
                      plat::MAKELPARAM(150, 30));
    plat::SendMessage(dialog.m_hWnd, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(150, 30));
    EXPECT_EQ(Rect(dialog.m_hWnd).left, rect.left + 50);
    EXPECT_EQ(Rect(dialog.m_hWnd).top, rect.top + 20);

    // A memberclose link does not close it: its control's link handling is off.
    dialog.GetWebControl().NavigateUrl("kqzapp://memberclose/");
    Pump();
    EXPECT_TRUE(plat::IsWindow(dialog.m_hWnd));

    // The button's release over it sends its command, 100001 cut to 34465, which closes.
    EXPECT_EQ(dialog.GetCloseCommand(), 34465);
    plat::SendMessage(dialog.m_hWnd, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON,
                      plat::MAKELPARAM(435, 5));
    EXPECT_TRUE(dialog.GetCloseButton().IsPressed());
    plat::SendMessage(dialog.m_hWnd, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(435, 5));
    EXPECT_EQ(dialog.m_hWnd, 0u);
    // The page, in a window of its own over the dialog's, goes with it.
    EXPECT_FALSE(view->IsShown());
    EXPECT_EQ(view->GetWindow(), 0u);

    // Opened again with a query: laid over the new window and shown with it.
    ASSERT_TRUE(dialog.Open("活动", "http://a.test/p", "x=1"));
    EXPECT_EQ(view->Requests().back().url, "http://a.test/p?x=1");
    EXPECT_EQ(view->GetWindow(), dialog.GetWebControl().m_hWnd);
    EXPECT_EQ(view->GetRect(), (plat::RECT{0, 0, 454, 290}));
    EXPECT_TRUE(view->IsShown());
    plat::SendMessage(dialog.m_hWnd, plat::WM_COMMAND, 34465, 0);
    EXPECT_EQ(dialog.m_hWnd, 0u);
    EXPECT_FALSE(view->IsShown());
}

TEST_F(WebDialogTest, TheChargeDialogNavigatesTheSignedAddress) {
    CWebChargeDlg dialog;
    auto fake = std::make_unique<plat::FakeWebView>();
    plat::FakeWebView* view = fake.get();
    dialog.GetWebControl().SetWebView(std::move(fake));
    // Without the signing constant the page is not opened.
    WriteNative("keys.ini", std::string("[Web]\nWhiteListKey=") + kTestWhiteListKey + "\n");
    EXPECT_FALSE(dialog.Open("http://pay.test/charge", 50));
    EXPECT_EQ(dialog.m_hWnd, 0u);
    EXPECT_TRUE(view->Requests().empty());

    WriteNative("keys.ini", std::string("[Web]\nSignKey=0123456789abcdef\nWhiteListKey=") +
                                kTestWhiteListKey + "\n");
    EXPECT_FALSE(dialog.Open("", 50));
    ASSERT_TRUE(dialog.Open("http://pay.test/charge", 50));
    ASSERT_EQ(view->Requests().size(), 1u);
    const std::string url = view->Requests()[0].url;
    // No hall answers in a test: the sign is empty; the time is now.
    const std::string head =
        "http://pay.test/charge?hall_id=0&game_id=686&game_code=qsjp"
        "&uid=123456&sign=&unix_time=";
    ASSERT_EQ(url.compare(0, head.size(), head), 0) << url;
    const int64_t time = std::strtoll(url.c_str() + head.size(), nullptr, 10);
    EXPECT_EQ(url,
              MakeChargeUrl("http://pay.test/charge", 0, 123456, "", time, "0123456789abcdef", 50));
    const plat::RECT rect = Rect(dialog.m_hWnd);
    EXPECT_EQ(rect, (plat::RECT{-227, -200, 235, 216}));  // no table view: its size is 0
    EXPECT_EQ(Rect(dialog.GetWebControl().m_hWnd), (plat::RECT{4, 22, 458, 412}));
    plat::SendMessage(dialog.m_hWnd, plat::WM_COMMAND, 100001 & 0xFFFF, 0);
    EXPECT_EQ(dialog.m_hWnd, 0u);
}

TEST_F(WebDialogTest, ResourceDialogsCallTheSkinLibraryMakeTheirControlAndCloseOnMemberClose) {
    ClearSkinLibraryCalls();
    CQrChargeDlg qr;
    EXPECT_EQ(GetSkinLibraryCalls(), (std::vector<std::string>{"2", "1"}));
    ASSERT_TRUE(qr.Create());
    EXPECT_EQ(GetSkinLibraryCalls().back(), "3 " + m_dir + "skins\\skin1\\skin.ini 1");
    EXPECT_EQ(Rect(qr.m_hWnd).right - Rect(qr.m_hWnd).left, 400);
    EXPECT_EQ(plat::GetDlgItem(qr.m_hWnd, 2007) != 0, true);  // the placeholder

    auto fake = std::make_unique<plat::FakeWebView>();
    plat::FakeWebView* view = fake.get();
    view->AddPage("http://www.good.com/qr", {{"关闭", "kqzapp://memberclose/"}});
    qr.GetWebControl().SetWebView(std::move(fake));
    ShowAndRedraw(qr.m_hWnd);
    ASSERT_TRUE(CResourceWebDlg::PostUrl(qr.m_hWnd, "http://www.good.com/qr"));
    Pump();
    CLinkHtmlCtrl& web = qr.GetWebControl();
    EXPECT_EQ(plat::GetDlgItem(qr.m_hWnd, 2007), web.m_hWnd);
    EXPECT_EQ(Rect(web.m_hWnd), (plat::RECT{5, 24, 395, 335}));
    EXPECT_EQ(Rect(qr.GetCloseButton().m_hWnd), (plat::RECT{364, 0, 398, 23}));
    EXPECT_EQ(web.IsFilterOn(), 1);
    EXPECT_EQ(web.GetWhiteListFile(), GetAdvertDomainFile());
    EXPECT_EQ(web.IsLinkHandling(), 1);
    EXPECT_EQ(view->GetDocumentUrl(), "http://www.good.com/qr");
    EXPECT_EQ(HitTest(qr.m_hWnd, 200, 23), plat::HTCAPTION);
    EXPECT_EQ(HitTest(qr.m_hWnd, 200, 24), plat::HTCLIENT);

    web.ClickElementByText("关闭");
    Pump();
    EXPECT_EQ(qr.m_hWnd, 0u);
    EXPECT_FALSE(view->IsShown());  // the page does not stay behind on the screen
    EXPECT_FALSE(CResourceWebDlg::PostUrl(qr.m_hWnd, "http://www.good.com/qr"));

    CPrizeExchangeDlg prize;
    ASSERT_TRUE(prize.Create());
    EXPECT_EQ(HitTest(prize.m_hWnd, 300, 300), plat::HTCAPTION);  // the whole client area
    EXPECT_EQ(prize.GetCloseCommand(), 2011);
    plat::SendMessage(prize.m_hWnd, plat::WM_COMMAND, 2011, 0);
    EXPECT_EQ(prize.m_hWnd, 0u);
}

}  // namespace
