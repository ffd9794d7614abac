// The activity bar: one icon per listed activity in the list's order, the highlight, and the
// web page dialog opened on the signed address with the activity's name, closed before the
// next one opens, and not opened for an activity without a page.
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "services/web_page_dlg.h"
#include "side_panel/activity_bar.h"
#include "tests/side_panel/bar_fixture.h"

namespace {

class ActivityBarTest : public BarTest {
protected:
    ActivityBarTest() {
        app->AddActivity({2, 500, 380, "http://pay.good.com/charge?from=game"});
        app->AddActivity({0, 0, 0, "http://good.com/sign"});
        app->AddActivity({4, 0, 0, ""});  // listed, but without a page
        app->AddActivity({5, 0, 0, "http://good.com/lottery"});
    }
    CActivityBar* Make() { return MakeBar<CActivityBar>(500, 300, 250, 52); }
    static std::vector<CActivityIcon*> Icons(CActivityBar* bar) {
        std::vector<CActivityIcon*> icons;
        for (BadgeButton* b = bar->GetList()->GetFirstItem(); b; b = bar->GetList()->GetNextItem(b))
            icons.push_back(dynamic_cast<CActivityIcon*>(b));
        return icons;
    }
    void ClickIcon(CActivityIcon* icon) {
        Click(int(icon->GetX()), int(icon->GetY()));
        Pump();
    }
};

TEST(ActivityName, ByKind) {
    const char* names[] = {"签到", "低保", "充值", "兑换", "任务", "抽奖", "排行赛"};
    for (int kind = 0; kind < 7; ++kind) EXPECT_STREQ(ActivityName(kind), names[kind]);
    EXPECT_EQ(ActivityName(-1), nullptr);
    EXPECT_EQ(ActivityName(7), nullptr);
}

TEST_F(ActivityBarTest, OneIconPerListedActivityInTheListsOrder) {
    CActivityBar* bar = Make();
    EXPECT_EQ(std::string(bar->GetName()), "ActivityBar");
    const std::vector<CActivityIcon*> icons = Icons(bar);
    ASSERT_EQ(icons.size(), 4u);
    // Each icon on a canvas of its picture's size (30 + kind wide).
    const int kinds[] = {2, 0, 4, 5};
    for (size_t i = 0; i < icons.size(); ++i) {
        ASSERT_NE(icons[i], nullptr);
        EXPECT_EQ(icons[i]->GetIconCanvas()->GetCanvasWidth(), 30 + kinds[i]) << i;
        EXPECT_EQ(icons[i]->GetWidth(), 30 + kinds[i]) << i;
        EXPECT_EQ(icons[i]->GetHeight(), 40) << i;
    }
    // The list lies on the bar, the chat skin's top drawn on its back.
    const ObjectListView* list = bar->GetList();
    EXPECT_EQ(list->GetX(), bar->GetX());
    EXPECT_EQ(list->GetViewWidth(), 248);
    EXPECT_EQ(list->GetViewHeight(), 50);
    // The hover canvas is a pixel larger than the 60 x 60 cell.
    EXPECT_EQ(bar->GetList()->GetDragImage()->GetCanvasWidth(), 61);

    // The icon under the pointer lies on white at 0.4 inside a 2-pixel border of 25087.
    CActivityIcon* icon = icons[1];
    MoveTo(int(icon->GetX()), int(icon->GetY()));
    CanvasEntity* c = icon->GetIconCanvas();
    EXPECT_EQ(icon->GetStateFlags(), int(BGF_HIGHLIGHT));
    EXPECT_EQ(c->GetPixel(1, 1), 25087u);
    EXPECT_EQ(c->GetPixel(2, 2), 0xffffffu);
    EXPECT_DOUBLE_EQ(c->GetAlpha(), 0.4);
    MoveTo(10, 10);
    EXPECT_EQ(icon->GetStateFlags(), 0);
    EXPECT_DOUBLE_EQ(c->GetAlpha(), 1.0);
    EXPECT_EQ(c->GetPixelAlpha(1, 1), 0);
}

TEST_F(ActivityBarTest, AClickOpensTheSignedPageTitledWithTheActivitysName) {
    CActivityBar* bar = Make();
    const std::vector<CActivityIcon*> icons = Icons(bar);
    CWebPageDlg* dialog = bar->GetWebPageDlg();
    std::string expected;
    int width = 0, height = 0;
    app->MakeSignedUrl(expected, 2, width, height);

    ClickIcon(icons[0]);
    const plat::HWND first = dialog->m_hWnd;
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(plat::IsWindowVisible(first));
    EXPECT_EQ(dialog->GetFrameTitle(), "充值");
    EXPECT_EQ(dialog->GetPageWidth(), 500);
    EXPECT_EQ(dialog->GetPageHeight(), 380);
    ASSERT_FALSE(views.empty());
    plat::FakeWebView* page = views.back();
    ASSERT_FALSE(page->Requests().empty());
    EXPECT_EQ(page->Requests().back().url, expected);
    EXPECT_EQ(expected.rfind("http://pay.good.com/charge?from=game&v_sign=", 0), 0u) << expected;

    // A second click closes the first dialog before the next one opens; sizes of 0 keep the
    // ones before.
    ClickIcon(icons[1]);
    EXPECT_FALSE(plat::IsWindow(first));
    ASSERT_NE(dialog->m_hWnd, 0u);
    EXPECT_EQ(dialog->GetFrameTitle(), "签到");
    EXPECT_EQ(dialog->GetPageWidth(), 500);
    EXPECT_EQ(page->Requests().back().url,
              "http://good.com/sign?uid=123456&sign=S1GN&game_id=0&game_code=qsjp&hall_id=0");

    // An activity without a page opens nothing, and the open dialog is closed all the same.
    const plat::HWND second = dialog->m_hWnd;
    ClickIcon(icons[2]);
    EXPECT_FALSE(plat::IsWindow(second));
    EXPECT_EQ(dialog->m_hWnd, 0u);
}

}  // namespace
