// The side panel's advert bar "AdvertBar": two tabs over one area, the advert page (a web view in
// a child window of the main window, laid over the bar, every address on the hall's white list)
// and the score history (a table of the last rounds' scores or silver per player, scrolled
// sideways). The bar opens on the score tab and turns back to the page by itself a few times
// ([GAMESET] "AdvertACSencond" seconds later, "AdvertACMaxCount" times in all, read once); the
// pointer resting on the bar puts the turn off by another period.
//
// The advert tab shows the page only while there is one: until a navigation has completed a
// document, and after one fails (the browser's error page), the bar shows its own table under
// both tabs, the turn back to the page is put off by another period, and a page lost while on
// show gives the table back.
//
// The side panel makes it, sizes it and calls Layout; the frame window calls NavigateAdvert once
// the scene is laid out; the scene hides the page around its own layout (CAdvertWebWindow). A
// room that hides the player list gives its seated players only the advert tab button: no page
// and no table.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/attachable_object.h"
#include "framework/advert_web_window.h"
#include "services/hall_link_html_ctrl.h"

class CanvasEntity;
class CGameApp;
class CListScrollBar;
class PictureButton;

// The bar's own messages, sent to itself.
enum : int32_t {
    CMD_ADVERT_SHOW_ADVERT = 19840402,  // the advert tab's click and pointer entry
    CMD_ADVERT_SHOW_SCORE = 19840403,   // the score tab's click and pointer entry
    CMD_ADVERT_TIMER = 19840404,        // the turn back to the page is due
    CMD_ADVERT_TABLE_PRESS = 19840405,  // a left press on the score table
};

enum AdvertTab { ADVERT_TAB_PAGE = 0, ADVERT_TAB_SCORE = 1 };

// One text of the score table: where it goes and whether it is centred on that point.
struct ScoreTableText {
    std::string text;
    int x = 0, y = 0;
    bool centred = false;
};

// The score table's measures and texts, from the application's history.
struct ScoreTable {
    int columns = 0;  // the total column and one per round shown
    int width = 0;    // at least the bar's width
    int height = 0;
    std::vector<ScoreTableText> header;
    std::vector<ScoreTableText> body;
};

inline constexpr int kScoreNameColumn = 110;  // the player names' column

// Rows are max(players, 4); columns the rounds played + 1 (at most 31), 2 before any round.
// Rounds are shown newest first; round n of chair c comes from ring position (n - 1) mod 30.
ScoreTable BuildScoreTable(const CGameApp& app, int players, int barWidth, int columnWidth,
                           int headerHeight, int rowHeight);

// The advert page's control: whether the latest navigation left a page on show (a document
// completed with no error since the navigation began), told to the owner when that changes.
class CAdvertPageCtrl : public CLinkHtmlCtrl {
public:
    void SetPageChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    bool HasPage() const { return m_page && m_view->HasDocument(); }

    void OnBeforeNavigate2(const std::string& url, uint32_t flags, const std::string& targetFrame,
                           const std::vector<uint8_t>& postData, const std::string& headers,
                           bool* cancel) override;
    void OnDocumentComplete(const std::string& url) override;
    void OnNavigateErrorEvent(const std::string& url, const std::string& frame, int status,
                              bool* cancel) override;

private:
    void SetPage(bool page);

    std::function<void()> m_changed;
    bool m_page = false;
    bool m_failed = false;  // the navigation under way has failed
};

class CAdvertBar : public AttachableObject, public CAdvertWebWindow {
public:
    CAdvertBar();
    ~CAdvertBar() override;

    void NavigateAdvert() override;
    virtual void Layout();
    // Only with the page's window: clicks every link whose text is `text`, byte for byte.
    virtual void ClickPageLink(const std::string& text);
    virtual void ReloadPage();
    virtual void Navigate(const std::string& url);
    virtual void DrawScoreHistory();
    virtual void RefreshScoreHistory();
    virtual void ScrollTo(int position);
    virtual void ScrollLeft();
    virtual void ScrollRight();
    virtual void ShowAdvertTab();
    virtual void ShowScoreTab();
    virtual void OnAdvertTimer();
    int IsAdvertShown() override;
    void HideWebView() override;
    void ShowWebView() override;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    // Whether the page's window exists and shows a page.
    bool HasPage() const;

    // For the side panel and tests.
    CAdvertPageCtrl* GetWebControl() const { return m_web.get(); }
    PictureButton* GetAdvertTab() const { return m_advertTab; }
    PictureButton* GetScoreTab() const { return m_scoreTab; }
    CanvasEntity* GetScoreCanvas() const { return m_scoreCanvas; }
    CListScrollBar* GetScroller() const { return m_scroller; }
    int GetCurrentTab() const { return m_tab; }
    int GetSeconds() const { return m_seconds; }
    int GetReturnsLeft() const { return m_returnsLeft; }
    int GetScrollPosition() const { return m_position; }
    // The table as last drawn.
    const ScoreTable& GetScoreTable() const { return m_table; }

private:
    PictureButton* MakeTab(const char* picture, int32_t message);
    // The score table's area: H = title + rows, without the scroller.
    int TableAreaHeight();
    bool WebWindowExists() const;
    // The scroller at the position, and the table moved there through its notification.
    void SetScrollPosition(int position);
    bool PointerOverBar();
    void StartTimer();
    // The table under both tabs, the page's window hidden; no return spent.
    void ShowTable();
    void OnPageChanged();

    std::unique_ptr<CAdvertPageCtrl> m_web;
    PictureButton* m_advertTab = nullptr;
    PictureButton* m_scoreTab = nullptr;
    CanvasEntity* m_scoreCanvas = nullptr;
    CListScrollBar* m_scroller = nullptr;
    ScoreTable m_table;
    int m_seconds = 10;
    int m_returnsLeft = 3;
    int m_tab = -1;      // none until a tab is shown (a room that hides the players: never)
    int m_position = 0;  // how far the table is scrolled: bar left - table left
};
