// The advert bar: its tabs, the page's window over the bar, the turn back to the page, and the
// score history table with its sideways scroller.
#include "side_panel/advert_bar.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/input_state.h"
#include "engine_ui/picture_button.h"
#include "framework/command_codes.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/win_app.h"
#include "services/hall_link_html_ctrl.h"
#include "side_panel/list_scroll_bar.h"

namespace {

// Shows a web page or a drawn score table in the same place, switched by two tabs and a timer.
// Choosing the table spends one of a limited number of automatic returns and starts the timer,
// which brings the page back once one is loaded and the pointer is off the bar. The page control
// reports when a page is gained or lost, and losing the shown page brings the table back. Layout
// and new scores both redraw the table, and its scroll position lives in m_position, which
// ScrollTo sets.
constexpr int kDefaultSeconds = 10;
constexpr int kDefaultReturns = 3;
constexpr int kMinRows = 4;
constexpr int kMaxRoundColumns = kScoreHistoryRounds;
constexpr int kNameX = 9;
constexpr int kScrollSnap = 100;  // short scrolls near the start go to the start or to 100
constexpr uint32_t kKeyColor = 0xff00ff;
// The bar's parts are hidden with it and shown again as they were.
constexpr uint32_t kPartLink = LINK_OWNED | LINK_HIDE_RESTORE;
// The parts lie this far in front of the bar, and the scroller the same step in front of the
// table.
constexpr double kPartDepth = 0.01;

std::string ShopAddress(const CGameApp& app) {
    const std::string host =
        plat::GetPrivateProfileString("SHOP", "Host", "shop.qsjp.local", app.GetGameIniPath());
    return "http://" + host + "/";
}

// A negative setting counts as 0, so the sums of heights in the layout cannot shrink.
int Setting(EngineObject* from, int key) {
    return std::max(0, from->GetIntSetting(key));
}

}  // namespace

// Works out texts and positions only; DrawScoreHistory does the painting. A centred text's x and y
// are its middle, for the others they are the starting point.
ScoreTable BuildScoreTable(const CGameApp& app, int players, int barWidth, int columnWidth,
                           int headerHeight, int rowHeight) {
    ScoreTable t;
    const int rows = std::max(players, kMinRows);
    const int rounds = app.GetScoreRounds();
    const int shown = std::min(rounds, kMaxRoundColumns);
    // One column for the total and one for each shown round: 3 rounds give 4 columns. Before the
    // first round there are 2, the second one empty.
    t.columns = rounds >= 1 ? shown + 1 : 2;
    // A table narrower than the bar is widened to it, so the background and the lines fill the
    // bar.
    t.width = std::max(t.columns * columnWidth + kScoreNameColumn, barWidth);
    t.height = headerHeight + rowHeight * rows;

    const int firstX = kScoreNameColumn + columnWidth / 2;
    t.header.push_back({"用户名", kNameX, 5, false});
    t.header.push_back({app.IsSilverRoom() ? "总银子" : "总积分", firstX, rowHeight / 2 - 1, true});
    // The newest round comes first: after 5 rounds, column 1 is round 5 and column 5 is round 1.
    for (int i = 1; i <= shown; ++i)
        t.header.push_back({FormatText("第%d局", rounds - i + 1), firstX + i * columnWidth,
                            rowHeight / 2 - 1, true});

    // Counts written lines and not chairs, so an empty chair leaves no gap between players.
    int line = 0;
    for (int chair = 0; chair < std::min(players, kMaxSeats); ++chair) {
        if (!app.IsChairTaken(chair)) continue;
        const int top = headerHeight + line * rowHeight, mid = top + rowHeight / 2;
        t.body.push_back({app.GetChairUserName(chair), kNameX, top + 7, false});
        t.body.push_back({FormatText("%d", app.GetScoreTotal(chair)), firstX, mid, true});
        for (int i = 1; i <= shown; ++i) {
            const int round = rounds - i + 1;
            // The scores are a ring of kScoreHistoryRounds cells, round r in cell (r - 1) modulo
            // that number. No more rounds than cells are shown, so no two columns read the same
            // cell.
            const int32_t value = app.GetScoreCell(chair, (round - 1) % kScoreHistoryRounds);
            t.body.push_back({FormatText("%d", value), firstX + i * columnWidth, mid, true});
        }
        ++line;
    }
    return t;
}

void CAdvertPageCtrl::OnBeforeNavigate2(const std::string& url, uint32_t flags,
                                        const std::string& targetFrame,
                                        const std::vector<uint8_t>& postData,
                                        const std::string& headers, bool* cancel) {
    // The base class goes first because its answer in cancel decides whether the failure mark may
    // be cleared.
    CLinkHtmlCtrl::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
    // A refused navigation leaves the page as it was; one that goes on starts afresh.
    if (!*cancel && targetFrame.empty()) m_failed = false;
}

void CAdvertPageCtrl::OnDocumentComplete(const std::string& url) {
    CLinkHtmlCtrl::OnDocumentComplete(url);
    // After a failure the document is the browser's error page.
    SetPage(!m_failed && !url.empty() &&
            plat::GbkToLowerAscii(url).find("about:blank") == std::string::npos);
}

// The mark is kept until the next main navigation that goes ahead, so that the error page's own
// completion is not taken for a page.
void CAdvertPageCtrl::OnNavigateErrorEvent(const std::string& url, const std::string& frame,
                                           int status, bool* cancel) {
    CLinkHtmlCtrl::OnNavigateErrorEvent(url, frame, status, cancel);
    m_failed = true;
    SetPage(false);
}

void CAdvertPageCtrl::SetPage(bool page) {
    if (page == m_page) return;
    // Set before the callback, which asks HasPage and must see the new state. Repeated reports of
    // the same state are dropped above.
    m_page = page;
    if (m_changed) m_changed();
}

CAdvertBar::CAdvertBar() = default;

CAdvertBar::~CAdvertBar() {
    // The callback holds a pointer to this bar, so it is taken away before the members are
    // destroyed.
    if (m_web) m_web->SetPageChanged(nullptr);
}

PictureButton* CAdvertBar::MakeTab(const char* picture, int32_t message) {
    auto* tab = new PictureButton;
    AddObject(tab);
    PictureView view;
    GetRes(&view, picture, 0);
    EventRecord click;
    MakeEventRecord(&click, GetId(), message, 0, 0);
    tab->Create(&view, &click, 0, 0);
    // Entering the tab with the pointer sends the same message as a click, so pointing at it is
    // enough to switch.
    tab->BindEventTo(EVT_MOUSEENTER, GetId(), message, 0, 0);
    AddChild(tab, kPartLink);
    tab->Show();
    tab->SetLatched(false);
    return tab;
}

int CAdvertBar::OnCreate() {
    SetName("AdvertBar");
    CGameApp* app = GetGameApp();

    m_web = std::make_unique<CAdvertPageCtrl>();
    m_web->SetPageChanged([this] { OnPageChanged(); });
    plat::WinApp* winApp = plat::AfxGetApp();
    const plat::HWND main = winApp ? winApp->GetMainWindowHandle() : 0;
    // If the window cannot be made the control object remains, and the methods that need the
    // window ask WebWindowExists first.
    if (main &&
        m_web->Create(main, plat::RECT{0, 0, 10, 10}, 0, plat::WS_CHILD | plat::WS_CLIPCHILDREN))
        plat::SetWindowText(m_web->m_hWnd, "AdvertBar");
    m_web->EnableFilter(1);
    m_web->SetWhiteListFile(GetAdvertDomainFile());

    m_advertTab = MakeTab("btnAdvertTab", CMD_ADVERT_SHOW_ADVERT);
    // With the player list hidden, a player who is not looking on gets the page tab alone. The
    // score tab, scroller and canvas then stay null and no timer is started, so the other methods
    // test these pointers.
    if (app && app->IsPlayerListHidden() && !app->IsLookOn()) return 1;
    m_scoreTab = MakeTab(app && app->IsSilverRoom() ? "btnDepositTab" : "btnScoreTab",
                         CMD_ADVERT_SHOW_SCORE);

    PictureView track, thumb, pattern, left, right;
    auto picture = [this](PictureView* view, int key) {
        const char* name = GetStringSetting(key);
        GetRes(view, name ? name : "", 0);
    };
    picture(&track, CFG_SCROLLBAR_HORZ_BACK);
    picture(&thumb, CFG_SCROLLBAR_HORZ_BTN);
    picture(&pattern, CFG_SCROLLBAR_HORZ_PATTERN);
    picture(&left, CFG_SCROLLBAR_HORZ_LEFT);
    picture(&right, CFG_SCROLLBAR_HORZ_RIGHT);
    m_scroller = new CListScrollBar;
    AddObject(m_scroller);
    m_scroller->Create(GetId(), 100, std::max(1, track.height), 0, 0);
    m_scroller->SetTrackInfo(track);
    m_scroller->SetThumbInfo(thumb);
    m_scroller->SetPattern(pattern);
    m_scroller->CreateLeftButton(left);
    m_scroller->CreateRightButton(right);

    m_scoreCanvas = CreateCanvas(10, 10, kKeyColor);
    if (m_scoreCanvas) {
        m_scoreCanvas->SetColorKey(kKeyColor);
        AddChild(m_scoreCanvas, kPartLink);
        // The scroller is linked for showing and hiding but not for moves, so it stays in place
        // while the table slides sideways under it.
        m_scoreCanvas->AddChild(m_scroller, LINK_OWNED | LINK_SHOW | LINK_HIDE);
        m_scoreCanvas->BindEventTo(EVT_LBUTTONDOWN, GetId(), CMD_ADVERT_TABLE_PRESS, 0, 0);
    }
    DrawScoreHistory();

    if (app) {
        const std::string ini = app->GetGameIniPath();
        // The delay and the number of returns must be known before ShowScoreTab below, which uses
        // both for the first timer.
        m_seconds =
            plat::GetPrivateProfileInt("GAMESET", "AdvertACSencond", kDefaultSeconds, ini.c_str());
        m_returnsLeft =
            plat::GetPrivateProfileInt("GAMESET", "AdvertACMaxCount", kDefaultReturns, ini.c_str());
    }
    // This first showing already counts: of the default 3 returns, 2 are left afterwards.
    ShowScoreTab();
    return 1;
}

// The height follows the player count and not the taken chairs. With a title of 20, rows of 18 and
// 2 players it is 20 + 4 * 18 = 92.
int CAdvertBar::TableAreaHeight() {
    CGameApp* app = GetGameApp();
    const int players = app ? app->GetPlayerCount() : 0;
    return Setting(this, CFG_APP_BAR_TITLE_HEIGHT) +
           Setting(this, CFG_APP_ROW_HEIGHT) * std::max(players, kMinRows);
}

// The handle alone is not enough, since it may still be set after the window is gone.
bool CAdvertBar::WebWindowExists() const {
    return m_web && m_web->m_hWnd && plat::IsWindow(m_web->m_hWnd);
}

bool CAdvertBar::HasPage() const {
    return WebWindowExists() && m_web->HasPage();
}

// Stacks the bar from the top: the tab band, the table area, then the scroller. It has to run
// again when the bar's place or size changes, because the page is a real window placed by its own
// coordinates.
void CAdvertBar::Layout() {
    const int band = Setting(this, CFG_APP_BAR_HEAD_HEIGHT);
    const int area = TableAreaHeight(), scroller = Setting(this, CFG_APP_HSCROLL_HEIGHT);
    const int left = int(GetLeft()), top = int(GetTop()), width = int(GetWidth());
    const double z = GetZ() + kPartDepth;
    // The tabs stand on the band's bottom, one pixel lower when the table area is odd.
    const double tabBottom = top + band + (area % 2 ? 1 : 0);
    double x = left;
    for (PictureButton* tab : {m_advertTab, m_scoreTab}) {
        if (!tab) continue;
        tab->SetZ(z);
        // MoveTo takes the centre, hence the half sizes. The next tab starts one pixel to the
        // right of this one.
        tab->MoveTo(int(x + tab->GetWidth() / 2), int(tabBottom - tab->GetHeight() / 2));
        tab->Invalidate();
        x += tab->GetWidth() + 1;
    }
    // The page also covers the scroller's strip, as it has no use for the table's scroller.
    if (WebWindowExists())
        plat::MoveWindow(m_web->m_hWnd, left, top + band, width, area + scroller, true);
    if (m_scoreCanvas) {
        m_scoreCanvas->SetZ(z);
        // The canvas can be wider than the bar; the clip hides what is scrolled out at the sides
        // or would reach into the tab band.
        m_scoreCanvas->SetClipRect(left, top + band, int(GetRight()), int(GetBottom()));
    }
    if (m_scroller) {
        m_scroller->Resize(width, m_scroller->GetHeight());
        m_scroller->MoveTo(int(left + width / 2.0), int(top + band + area + scroller / 2.0));
        m_scroller->SetZ(z + kPartDepth);
        m_scroller->Invalidate();
    }
    // The table's smallest width is the bar's, so a new width needs a new drawing. This also puts
    // the canvas in place.
    DrawScoreHistory();
}

// Rebuilds the table from the application's current scores and paints it from back to front:
// background, title picture, grid, header separators, texts. Without the canvas or the application
// it does nothing.
void CAdvertBar::DrawScoreHistory() {
    CGameApp* app = GetGameApp();
    if (!m_scoreCanvas || !app) return;
    // At least one pixel, so that columns keep a positive width when the setting is missing or 0.
    const int cw = std::max(1, Setting(this, CFG_APP_BAR_MIN_HEIGHT));
    const int hh = Setting(this, CFG_APP_BAR_TITLE_HEIGHT), rh = Setting(this, CFG_APP_ROW_HEIGHT);
    const int players = app->GetPlayerCount();
    const int barWidth = int(GetWidth());
    m_table = BuildScoreTable(*app, players, barWidth, cw, hh, rh);
    const int w = m_table.width, h = std::max(1, m_table.height);

    CanvasEntity* c = m_scoreCanvas;
    c->SetCanvasSize(w, h);
    c->Resize(w, h);
    c->SetPen(app->GetAdvBkColor(), 1.0);
    c->DrawRect(0, 0, w, h, true);
    PictureView title, line;
    GetRes(&title, "bitHistoryTitle", 0);
    if (title.record) c->DrawPicture(&title, 0, 0, w, hh, 0, 1.0);

    c->SetPen(app->GetAdvGridColor(), 1.0);
    for (int k = 0; k < m_table.columns; ++k) {
        const int x = kScoreNameColumn + k * cw;
        c->DrawLine(x, 0, x, h);
    }
    // One line more than there are rows, to close the last one; the first lies under the header.
    for (int k = 0; k <= std::max(players, kMinRows); ++k) {
        const int y = hh + k * rh;
        c->DrawLine(0, y, w, y);
    }

    c->SetFont(12, 400, "宋体");
    GetRes(&line, "jf_line", 0);
    if (line.record)
        for (int k = 0; k < m_table.columns; ++k)
            c->DrawPicture(&line, kScoreNameColumn + k * cw, std::max(0, (hh - line.height) / 2),
                           line.width, line.height, 0, 1.0);
    auto write = [c](const std::vector<ScoreTableText>& texts) {
        for (const ScoreTableText& t : texts) {
            if (t.centred)
                c->DrawTextCentred(t.x, t.y, t.text.c_str());
            else
                c->DrawTextAt(t.x, t.y, t.text.c_str());
        }
    };
    c->SetPen(app->GetAdvHeaderColor(), 1.0);
    write(m_table.header);
    c->SetPen(app->GetAdvTextColor(), 1.0);
    write(m_table.body);
    c->Invalidate();

    // The table keeps its scroll position as far as its new width allows.
    const int position = std::min(m_position, std::max(0, w - barWidth));
    if (m_scroller) m_scroller->SetScrollInfo(position, barWidth, w, -1.0);
    ScrollTo(position);
}

// Unlike a plain redraw this goes back to the start, where the totals and the newest round are.
void CAdvertBar::RefreshScoreHistory() {
    DrawScoreHistory();
    SetScrollPosition(0);
}

void CAdvertBar::ScrollTo(int position) {
    m_position = std::max(0, position);
    if (!m_scoreCanvas) return;
    const int band = Setting(this, CFG_APP_BAR_HEAD_HEIGHT);
    // The canvas moves left by the position. With the bar at 0, a position of 100 and a width of
    // 600 the centre is at 200, so the left edge is at -100.
    m_scoreCanvas->MoveTo(int(GetLeft()) - m_position + m_scoreCanvas->GetWidth() / 2,
                          int(GetTop()) + band + m_scoreCanvas->GetHeight() / 2);
    m_scoreCanvas->Invalidate();
}

// Does not move the table itself: the scroller takes the position and notifies the bar, whose
// EVT_SCROLL case calls ScrollTo.
void CAdvertBar::SetScrollPosition(int position) {
    if (!m_scroller) return;
    m_scroller->SetScrollInfo(position, int(GetWidth()), m_table.width, -1.0);
    m_scroller->NotifyOwner();
}

// One column to the left. With columns of 80, a position of 150 would become 70, which is below
// the snap distance and so goes to 0.
void CAdvertBar::ScrollLeft() {
    int position = m_position - std::max(1, Setting(this, CFG_APP_BAR_MIN_HEIGHT));
    if (position < kScrollSnap) position = 0;
    SetScrollPosition(position);
}

void CAdvertBar::ScrollRight() {
    int position = m_position + std::max(1, Setting(this, CFG_APP_BAR_MIN_HEIGHT));
    // From 0 with columns of 80 the step gives 80, which is raised to 100.
    if (position >= 1 && position < kScrollSnap) position = kScrollSnap;
    // The limit comes after the snap, so a table only 60 wider than the bar stops at 60 and not at
    // 100.
    position = std::max(0, std::min(position, m_table.width - int(GetWidth())));
    SetScrollPosition(position);
}

void CAdvertBar::NavigateAdvert() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    // Offline there is no address from the hall to rely on, so the shop's host from the game's ini
    // file is used.
    Navigate(app->IsOfflineMode() ? ShopAddress(*app) : app->GetAdvertUrl());
}

void CAdvertBar::Navigate(const std::string& url) {
    if (m_web) m_web->NavigateUrl(url);
}

void CAdvertBar::ClickPageLink(const std::string& text) {
    if (WebWindowExists()) m_web->ClickElementByText(text);
}

void CAdvertBar::ReloadPage() {
    if (WebWindowExists()) m_web->Refresh2(plat::WEB_REFRESH_COMPLETELY);
}

// Leaves everything as it was unless a page is loaded. The canvas is hidden along with the switch,
// which also hides the scroller linked to it.
void CAdvertBar::ShowAdvertTab() {
    CGameApp* app = GetGameApp();
    if (app && app->IsPlayerListHidden() && !app->IsLookOn()) return;
    // Without a page the table stays: an empty page would cover it.
    if (!HasPage()) return;
    for (PictureButton* tab : {m_advertTab, m_scoreTab})
        if (tab) tab->Show();
    if (m_advertTab) m_advertTab->SetLatched(true);
    if (m_scoreTab) m_scoreTab->SetLatched(false);
    if (WebWindowExists()) {
        plat::ShowWindow(m_web->m_hWnd, plat::SW_SHOW);
        plat::UpdateWindow(m_web->m_hWnd);
    }
    if (m_scoreCanvas) {
        m_scoreCanvas->Hide();
        m_scoreCanvas->Invalidate();
    }
    m_tab = ADVERT_TAB_PAGE;
}

void CAdvertBar::ShowScoreTab() {
    ShowTable();
    // Once the returns are used up the table stays until the page tab is chosen.
    if (m_returnsLeft >= 1) {
        --m_returnsLeft;
        StartTimer();
    }
}

// Switches to the table without spending a return or starting the timer; ShowScoreTab adds both.
void CAdvertBar::ShowTable() {
    for (PictureButton* tab : {m_advertTab, m_scoreTab})
        if (tab) tab->Show();
    if (m_advertTab) m_advertTab->SetLatched(false);
    if (m_scoreTab) m_scoreTab->SetLatched(true);
    HideWebView();
    if (m_scoreCanvas) {
        m_scoreCanvas->Show();
        m_scoreCanvas->Invalidate();
    }
    m_tab = ADVERT_TAB_SCORE;
}

void CAdvertBar::OnPageChanged() {
    // Only a lost page that is being shown matters. Without a canvas there is no table to put in
    // its place.
    if (m_tab == ADVERT_TAB_PAGE && !HasPage() && m_scoreCanvas) ShowTable();
}

void CAdvertBar::StartTimer() {
    EventRecord due;
    MakeEventRecord(&due, GetId(), CMD_ADVERT_TIMER, 0, 0);
    // The setting is in seconds, the timeout in milliseconds: 10 becomes 10000.
    ActionTimeout(m_seconds * 1000, &due);
}

bool CAdvertBar::PointerOverBar() {
    InputState input;
    // Unknown input counts as the pointer being elsewhere, so it does not hold up the return to
    // the page.
    if (!GetInputState(&input)) return false;
    return input.x >= GetLeft() && input.x < GetRight() && input.y >= GetTop() &&
           input.y < GetBottom();
}

void CAdvertBar::OnAdvertTimer() {
    // A timer may come due after the page was chosen by hand; it then has nothing left to do.
    if (m_tab != ADVERT_TAB_SCORE) return;
    // Waiting longer restarts the timer directly and so costs no return, however often it happens.
    if (PointerOverBar() || !HasPage())
        StartTimer();
    else
        ShowAdvertTab();
}

int CAdvertBar::IsAdvertShown() {
    return m_advertTab && m_advertTab->IsVisible() && m_tab == ADVERT_TAB_PAGE ? 1 : 0;
}

void CAdvertBar::HideWebView() {
    // Hides only the window and leaves m_tab alone, so ShowWebView can tell later whether the page
    // should come back.
    if (WebWindowExists()) plat::ShowWindow(m_web->m_hWnd, plat::SW_HIDE);
}

void CAdvertBar::ShowWebView() {
    // HasPage also makes sure that the window exists before its handle is used.
    if (IsAdvertShown() && HasPage()) plat::ShowWindow(m_web->m_hWnd, plat::SW_SHOW);
}

int CAdvertBar::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_ADVERT_SHOW_ADVERT:
            ShowAdvertTab();
            break;
        case CMD_ADVERT_SHOW_SCORE:
            ShowScoreTab();
            break;
        case CMD_ADVERT_TIMER:
            OnAdvertTimer();
            break;
        case CMD_ADVERT_TABLE_PRESS:
            RefreshHover();
            break;
        case CMD_ADVERT_REFRESH:
            RefreshScoreHistory();
            break;
        case EVT_SCROLL:
            // The parameter carries a pointer to the scroller's data; a null one leaves the table
            // where it is.
            if (const auto* info = reinterpret_cast<const ScrollInfo*>(event->param1))
                ScrollTo(int(info->position));
            break;
        case EVT_SCROLL_LEFT:
            ScrollLeft();
            break;
        case EVT_SCROLL_RIGHT:
            ScrollRight();
            break;
        default:
            break;
    }
    // Handled events go on to the base class as well.
    return AttachableObject::OnEvent(event);
}
