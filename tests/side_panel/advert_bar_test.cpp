// The advert bar: the turn back to the page and its count, the pointer putting it off, a room
// that hides its players, the page's window placed over the bar and shown only on the advert
// tab, the score table's columns, ring positions and grid, its scrolling snaps and end, and the
// page's links, reload, addresses and white list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/command_codes.h"
#include "services/hall_link_html_ctrl.h"
#include "side_panel/advert_bar.h"
#include "side_panel/list_scroll_bar.h"
#include "tests/side_panel/bar_fixture.h"

namespace {

constexpr int kLeft = 500, kTop = 30, kWidth = 250;
constexpr int kArea = 22 + 26 * 4;            // title and four rows
constexpr int kHeight = 28 + kArea + 14 + 1;  // as the side panel sizes the bar

class AdvertBarTest : public BarTest {
protected:
    // A bar whose page has loaded.
    CAdvertBar* Make() {
        CAdvertBar* bar = MakeBare();
        bar->Navigate(kAdvertPage);
        return bar;
    }
    CAdvertBar* MakeBare() { return MakeBar<CAdvertBar>(kLeft, kTop, kWidth, kHeight); }
    plat::HWND Window(CAdvertBar* bar) { return bar->GetWebControl()->m_hWnd; }
    bool PageShown(CAdvertBar* bar) { return plat::IsWindowVisible(Window(bar)); }
    // Lets the engine run for `ms` in frames of 10 ms.
    void Wait(int ms) {
        for (int t = 0; t < ms; t += 10) Frame(10);
    }
};

TEST_F(AdvertBarTest, TurnsBackToThePageAfterTheSecondsUnlessThePointerRestsOnTheBar) {
    CAdvertBar* bar = Make();
    EXPECT_EQ(std::string(bar->GetName()), "AdvertBar");
    EXPECT_EQ(plat::GetWindowText(Window(bar)), "AdvertBar");
    EXPECT_EQ(plat::GetParent(Window(bar)), m_host.m_hWnd);
    EXPECT_EQ(bar->GetSeconds(), 10);
    // It opens on the table, which spent the first of three returns.
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
    EXPECT_EQ(bar->GetReturnsLeft(), 2);
    EXPECT_TRUE(bar->GetScoreTab()->IsLatched());
    EXPECT_FALSE(PageShown(bar));

    // The pointer rests on the table: 10 s later the table stays, and 10 s after it leaves the
    // page shows.
    MoveTo(kLeft + 100, kTop + 100);
    Wait(10100);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
    MoveTo(10, 10);
    Wait(9800);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
    Wait(400);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_PAGE);
    EXPECT_TRUE(PageShown(bar));
    EXPECT_TRUE(views[0]->IsShown());
    EXPECT_TRUE(bar->GetAdvertTab()->IsLatched());
    EXPECT_FALSE(bar->GetScoreTab()->IsLatched());
    EXPECT_FALSE(bar->GetScoreCanvas()->IsVisible());

    // Each showing of the table spends a return while any remain; the last two come back.
    for (int left : {1, 0}) {
        Send(bar, CMD_ADVERT_SHOW_SCORE);
        EXPECT_EQ(bar->GetReturnsLeft(), left);
        Wait(10100);
        EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_PAGE);
    }
    // After three returns a click on the score tab keeps the table.
    const PictureButton* tab = bar->GetScoreTab();
    Click(int(tab->GetX()), int(tab->GetY()));
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
    EXPECT_EQ(bar->GetReturnsLeft(), 0);
    MoveTo(10, 10);
    Wait(25000);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
    EXPECT_FALSE(PageShown(bar));
    // The pointer on the advert tab shows the page.
    tab = bar->GetAdvertTab();
    MoveTo(int(tab->GetX()), int(tab->GetY()));
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_PAGE);
}

// An empty page would cover the table: the advert tab shows only a page that loaded.
TEST_F(AdvertBarTest, WithoutAPageTheTableStaysUntilOneLoadsAndComesBackWhenItFails) {
    CAdvertBar* bar = MakeBare();
    // A refused address (off the white list) and one that fails leave no page to show.
    for (const char* url : {"http:///advert/window/4/pn.htm", "http://good.com/missing"}) {
        bar->Navigate(url);
        EXPECT_FALSE(bar->HasPage()) << url;
        Send(bar, CMD_ADVERT_SHOW_ADVERT);
        EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE) << url;
        EXPECT_TRUE(bar->GetScoreCanvas()->IsVisible()) << url;
        EXPECT_FALSE(PageShown(bar)) << url;
    }
    // The turn back to the page waits for one, period by period, spending no return.
    MoveTo(10, 10);
    Wait(20100);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
    EXPECT_EQ(bar->GetReturnsLeft(), 2);
    bar->Navigate(kAdvertPage);
    EXPECT_TRUE(bar->HasPage());
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);  // until the next turn
    Wait(10100);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_PAGE);
    EXPECT_TRUE(PageShown(bar));
    EXPECT_FALSE(bar->GetScoreCanvas()->IsVisible());

    // A refused address keeps the page; a failing one gives the table back.
    bar->Navigate("http://evil.example/x");
    EXPECT_TRUE(PageShown(bar));
    bar->Navigate("http://good.com/missing");
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
    EXPECT_FALSE(PageShown(bar));
    EXPECT_TRUE(bar->GetScoreCanvas()->IsVisible());
    EXPECT_TRUE(bar->GetScoreTab()->IsLatched());
    bar->ShowWebView();  // the scene's call after its pop-ups
    EXPECT_FALSE(PageShown(bar));
}

TEST_F(AdvertBarTest, TheSettingsAreReadOnceAtCreation) {
    Write("qsjp.ini", "[GAMESET]\nAdvertACSencond=2\nAdvertACMaxCount=1\n");
    CAdvertBar* bar = Make();
    Write("qsjp.ini", "[GAMESET]\nAdvertACSencond=30\nAdvertACMaxCount=9\n");
    EXPECT_EQ(bar->GetSeconds(), 2);
    EXPECT_EQ(bar->GetReturnsLeft(), 0);
    Wait(2100);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_PAGE);
    Send(bar, CMD_ADVERT_SHOW_SCORE);
    Wait(3000);
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
}

TEST_F(AdvertBarTest, ARoomThatHidesItsPlayersGivesASeatedUserOnlyTheAdvertTab) {
    app->m_roomOptions = ROOM_OPT_HIDE_PLAYERS;
    CAdvertBar* bar = Make();
    ASSERT_NE(bar->GetAdvertTab(), nullptr);
    EXPECT_TRUE(bar->GetAdvertTab()->IsVisible());
    EXPECT_EQ(bar->GetScoreTab(), nullptr);
    EXPECT_EQ(bar->GetScoreCanvas(), nullptr);
    EXPECT_EQ(bar->GetScroller(), nullptr);
    Send(bar, CMD_ADVERT_SHOW_ADVERT);
    bar->ShowWebView();  // as the scene does after its layout
    EXPECT_FALSE(PageShown(bar));
    EXPECT_EQ(bar->IsAdvertShown(), 0);
    Wait(11000);
    EXPECT_FALSE(PageShown(bar));

    // A spectator of such a room has both tabs and the table.
    app->m_commandLine.lookOn = 1;
    CAdvertBar* watching = Make();
    EXPECT_NE(watching->GetScoreTab(), nullptr);
    EXPECT_NE(watching->GetScoreCanvas(), nullptr);
}

TEST_F(AdvertBarTest, ThePageWindowLiesUnderTheTabsAndShowsOnlyOnTheAdvertTab) {
    CAdvertBar* bar = Make();
    plat::RECT r{};
    ASSERT_TRUE(plat::GetWindowRect(Window(bar), &r));
    EXPECT_EQ(r, (plat::RECT{kLeft, kTop + 28, kLeft + kWidth, kTop + 28 + kArea + 14}));
    EXPECT_EQ(views[0]->GetRect(), (plat::RECT{0, 0, kWidth, kArea + 14}));
    // The tabs side by side from the left edge, standing on the band's bottom.
    const PictureButton* advert = bar->GetAdvertTab();
    const PictureButton* score = bar->GetScoreTab();
    EXPECT_EQ(advert->GetLeft(), kLeft);
    EXPECT_EQ(score->GetLeft(), kLeft + 60 + 1);
    EXPECT_EQ(advert->GetBottom(), kTop + 28);
    EXPECT_EQ(score->GetBottom(), kTop + 28);

    // The scene hides the page around its own work; on the table tab it stays hidden.
    EXPECT_EQ(bar->IsAdvertShown(), 0);
    bar->ShowWebView();
    EXPECT_FALSE(PageShown(bar));
    Send(bar, CMD_ADVERT_SHOW_ADVERT);
    EXPECT_EQ(bar->IsAdvertShown(), 1);
    EXPECT_TRUE(PageShown(bar));
    bar->HideWebView();
    EXPECT_FALSE(PageShown(bar));
    EXPECT_FALSE(views[0]->IsShown());
    bar->ShowWebView();
    EXPECT_TRUE(PageShown(bar));

    // The window follows the bar; with an odd table area the tabs stand a pixel lower.
    m_core.SetIntSetting(CFG_APP_BAR_TITLE_HEIGHT, 23);
    bar->MoveTo(100 + kWidth / 2.0, 50 + kHeight / 2.0);
    bar->Layout();
    ASSERT_TRUE(plat::GetWindowRect(Window(bar), &r));
    EXPECT_EQ(r, (plat::RECT{100, 50 + 28, 100 + kWidth, 50 + 28 + kArea + 1 + 14}));
    EXPECT_EQ(advert->GetBottom(), 50 + 28 + 1);
    EXPECT_EQ(score->GetBottom(), 50 + 28 + 1);
    EXPECT_TRUE(PageShown(bar));
}

TEST_F(AdvertBarTest, TheTableShowsTheLastThirtyRoundsNewestFirstFromTheRing) {
    app->Seat(0, 11, "alice");
    app->Seat(2, 13, "carol");  // chair 1 is empty: carol takes the second line
    app->m_colors[COLOR_ADV_BK] = 0x112233;
    app->m_colors[COLOR_ADV_GRID] = 0x445566;
    for (int round = 1; round <= 35; ++round) {
        const int32_t values[3] = {round * 10, 0, -round};
        app->AddScoreRound(values);
    }
    CAdvertBar* bar = Make();
    const ScoreTable& t = bar->GetScoreTable();
    EXPECT_EQ(t.columns, 31);
    EXPECT_EQ(t.width, 31 * 70 + 110);
    EXPECT_EQ(t.height, kArea);
    ASSERT_EQ(t.header.size(), 32u);
    EXPECT_EQ(t.header[0].text, "用户名");
    EXPECT_EQ(t.header[1].text, "总积分");
    EXPECT_EQ(t.header[2].text, "第35局");
    EXPECT_EQ(t.header[2].x, 110 + 35 + 70);
    EXPECT_EQ(t.header[2].y, 12);
    EXPECT_EQ(t.header[31].text, "第6局");
    // Round 35 is at ring position 4; alice's line, then carol's.
    EXPECT_EQ(app->GetScoreCell(0, 4), 350);
    ASSERT_EQ(t.body.size(), 2u * 32);
    EXPECT_EQ(t.body[0].text, "alice");
    EXPECT_EQ(t.body[0].y, 22 + 7);
    EXPECT_EQ(t.body[1].text, std::to_string(10 * 35 * 36 / 2));
    EXPECT_EQ(t.body[2].text, "350");
    EXPECT_EQ(t.body[31].text, "60");
    EXPECT_EQ(t.body[32].text, "carol");
    EXPECT_EQ(t.body[32].y, 22 + 26 + 7);
    EXPECT_EQ(t.body[34].text, "-35");
    EXPECT_EQ(t.body[34].y, 22 + 26 + 13);

    // The canvas: its size, the background, a column line and a row line in the grid colour.
    const CanvasEntity* c = bar->GetScoreCanvas();
    EXPECT_EQ(c->GetCanvasWidth(), t.width);
    EXPECT_EQ(c->GetCanvasHeight(), kArea);
    EXPECT_EQ(c->GetLeft(), kLeft);
    EXPECT_EQ(c->GetTop(), kTop + 28);
    EXPECT_EQ(c->GetPixel(100, 120), 0x112233u);
    EXPECT_EQ(c->GetPixel(110 + 30 * 70, 120), 0x445566u);
    EXPECT_EQ(c->GetPixel(100, 22 + 26 * 3), 0x445566u);

    // A silver room heads its totals with the silver.
    app->m_roomFlags = ROOM_FLAG_SILVER;
    Send(bar, CMD_ADVERT_REFRESH);
    EXPECT_EQ(bar->GetScoreTable().header[1].text, "总银子");
}

TEST_F(AdvertBarTest, ScrollingSnapsNearTheStartAndStopsAtTheTablesEnd) {
    for (int round = 1; round <= 35; ++round) {
        const int32_t values[3] = {1, 2, 3};
        app->AddScoreRound(values);
    }
    CAdvertBar* bar = Make();
    const int end = 31 * 70 + 110 - kWidth;
    struct Case {
        int from;
        bool right;
        int to;
    };
    const Case cases[] = {{0, true, 100},        {30, true, 100},  {100, true, 170},
                          {170, false, 100},     {100, false, 0},  {150, false, 0},
                          {end - 20, true, end}, {end, true, end}, {end, false, end - 70}};
    for (const Case& c : cases) {
        bar->ScrollTo(c.from);
        Send(bar, c.right ? EVT_SCROLL_RIGHT : EVT_SCROLL_LEFT);
        EXPECT_EQ(bar->GetScrollPosition(), c.to) << c.from << (c.right ? " right" : " left");
        EXPECT_EQ(bar->GetScoreCanvas()->GetLeft(), kLeft - c.to);
        EXPECT_EQ(bar->GetScroller()->GetPosition(), c.to);
    }
    // The right arrow under the table, through the pointer.
    bar->ScrollTo(0);
    const PictureButton* arrow = bar->GetScroller()->GetSecondButton();
    ASSERT_NE(arrow, nullptr);
    Click(int(arrow->GetX()), int(arrow->GetY()));
    EXPECT_EQ(bar->GetScrollPosition(), 100);
    // A refresh starts again from the first column.
    Send(bar, CMD_ADVERT_REFRESH);
    EXPECT_EQ(bar->GetScrollPosition(), 0);
    EXPECT_EQ(bar->GetScoreCanvas()->GetLeft(), kLeft);
}

TEST_F(AdvertBarTest, ATableNarrowerThanTheBarIsWidenedToItAndDoesNotScroll) {
    const int32_t values[3] = {5, 6, 7};
    app->AddScoreRound(values);  // two columns: 2 x 70 + 110 = 250 ...
    CAdvertBar* bar = MakeBar<CAdvertBar>(kLeft, kTop, 300, kHeight);  // ... on a bar of 300
    EXPECT_EQ(bar->GetScoreTable().columns, 2);
    EXPECT_EQ(bar->GetScoreTable().width, 300);
    EXPECT_EQ(bar->GetScoreCanvas()->GetCanvasWidth(), 300);
    Send(bar, EVT_SCROLL_RIGHT);
    EXPECT_EQ(bar->GetScrollPosition(), 0);
    EXPECT_EQ(bar->GetScroller()->GetMaxPosition(), 0);
    // Before any round: two columns still.
    app->ClearScoreHistory();
    Send(bar, CMD_ADVERT_REFRESH);
    EXPECT_EQ(bar->GetScoreTable().columns, 2);
    EXPECT_EQ(bar->GetScoreTable().header.size(), 2u);
}

TEST_F(AdvertBarTest, ThePageFollowsTheWhiteListAndClicksItsLinksByText) {
    Write("qsjp.ini",
          std::string("[ADVERT]\nWWW3=") + kAdvertPage + "\n[SHOP]\nHost=shop.good.com\n");
    CAdvertBar* bar = MakeBare();
    plat::FakeWebView* view = views[0];
    EXPECT_TRUE(bar->GetWebControl()->IsFilterOn());

    // Nothing to click before a page.
    bar->ClickPageLink("刷新排名");
    EXPECT_TRUE(view->Clicks().empty());
    bar->NavigateAdvert();
    EXPECT_EQ(view->GetDocumentUrl(), kAdvertPage);
    bar->ClickPageLink("刷新排名");
    ASSERT_EQ(view->Clicks().size(), 2u);
    EXPECT_EQ(view->Clicks()[0].href, std::string(kAdvertPage) + "?r=1");
    EXPECT_EQ(view->Clicks()[1].href, kAdvertPage);

    bar->ReloadPage();
    EXPECT_EQ(view->LastRefreshLevel(), 3);

    // A notice address off the list is never loaded.
    bar->Navigate("http://evil.example/x");
    EXPECT_EQ(view->Announced().back(), "http://evil.example/x");
    EXPECT_NE(view->GetDocumentUrl(), "http://evil.example/x");

    // Offline the bar shows the shop's host.
    app->SetOfflineMode(1);
    bar->NavigateAdvert();
    EXPECT_EQ(view->Requests().back().url, "http://shop.good.com/");
    EXPECT_EQ(view->GetDocumentUrl(), "http://shop.good.com/");
}

TEST_F(AdvertBarTest, WithoutAMainWindowThereIsNoPageToClickOrReload) {
    app->m_pMainWnd = nullptr;
    CAdvertBar* bar = MakeBare();
    EXPECT_EQ(bar->GetWebControl()->m_hWnd, 0u);
    bar->Navigate(kAdvertPage);
    bar->ClickPageLink("刷新排名");
    bar->ReloadPage();
    EXPECT_TRUE(views[0]->Clicks().empty());
    EXPECT_EQ(views[0]->RefreshCount(), 0);
    Send(bar, CMD_ADVERT_SHOW_ADVERT);  // no page to show: the table stays
    EXPECT_TRUE(bar->GetScoreCanvas()->IsVisible());
    EXPECT_EQ(bar->GetCurrentTab(), ADVERT_TAB_SCORE);
}

}  // namespace
