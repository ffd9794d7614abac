// The frame scene: creation, skin values, frame parts and caption buttons, table cloth and frame
// drawing, splitter, layout, window states, dragging, the shop and the command table. The
// detail board, boxes and broadcasts are in game_frame_detail.cpp.
#include "framework/game_frame.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/input_state.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/advert_web_window.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "framework/scene_makers.h"
#include "platform/display.h"
#include "platform/ini.h"

namespace {

// Draws the window's own frame and cloth and turns mouse commands into window moves, since the
// caption, borders and buttons are scene objects. OnCreate makes the parts once; Layout then
// places the panels at each size change and calls DrawTablePattern, which repaints the cloth and
// puts every frame part in its new place. Events reach OnEvent as commands bound to this object's
// id. m_maximized, m_panelWidth and m_reservedWidth tie the window state to the layout, so they
// must be set before the window is resized. m_fitted keeps the corner of the small window between
// dragging and refitting.
constexpr uint32_t kKeyColor = 0xff00ff;
constexpr uint32_t kMissingFrameColor = RGB(34, 177, 76);
constexpr int kDefaultCaptionHeight = 25;
constexpr int kDefaultBorder = 3;
constexpr int kButtonMargin = 4;
constexpr int kFrameInset = 4;  // the borders the children keep clear of
constexpr int kChildrenTop = 25;
constexpr int kFittedSidePanelWidth = 250;
constexpr int kSmallWorkArea = 800;
constexpr double kCaptionZ = 100100;
constexpr double kSideBorderZ = 100000;
constexpr double kBottomBorderZ = 100001;

// The frame buttons: picture and click command, in FrameButton order.
struct ButtonEntry {
    const char* picture;
    int32_t command;
};
constexpr ButtonEntry kButtons[CGameFrame::BTN_COUNT] = {
    {"btnFrameClose", CMD_FRAME_CLOSE},  {"btnFrameFit", CMD_FRAME_FIT},
    {"btnFrameMin", CMD_FRAME_MINIMIZE}, {"btnSet2", CMD_FRAME_SETTINGS},
    {"btnHelp2", CMD_FRAME_HELP},        {"btnShop2", CMD_FRAME_SHOP},
};

// Reads param2 as a pointer to the input state. It may be null, so callers test it, and it means
// something just for commands that come from input events.
const InputState* StateOf(const EventRecord* event) {
    return reinterpret_cast<const InputState*>(event->param2);
}

}  // namespace

CGameFrame::CGameFrame() {
    // Set before the width is asked for: GetSidePanelWidth returns the fixed fitted width while
    // m_maximized is 0.
    m_maximized = 1;
    m_panelWidth = m_reservedWidth = GetSidePanelWidth();
}

CGameFrame::~CGameFrame() = default;

int CGameFrame::OnCreate() {
    SetName("GameFrame");
    OnCreateScene();
    InitSkinValues();
    // The parts must exist before DrawTablePattern, which sizes, places and shows them but skips
    // those that are null.
    CreateFrameButtons();
    DrawTablePattern();
    OnSceneCreated();
    CreateMatchWidgets();
    return 1;
}

void CGameFrame::InitSkinValues() {
    SetIntSetting(CFG_APP_BAR_HEAD_HEIGHT, 28);
    SetIntSetting(CFG_APP_ROW_HEIGHT, 26);
    SetIntSetting(CFG_APP_BAR_MIN_HEIGHT, 70);
    SetIntSetting(CFG_APP_BAR_TITLE_HEIGHT, 22);
    SetIntSetting(CFG_APP_TEXT_COLOR_1, 0x147800);
    SetIntSetting(CFG_APP_TEXT_COLOR_2, 0xE6641E);
    PictureView scroll;
    const char* name = GetStringSetting(CFG_SCROLLBAR_HORZ_BACK);
    // The scroll bar's height follows its skin picture. A missing setting is passed on as an empty
    // name, not as a null pointer.
    GetRes(&scroll, name ? name : "", 0);
    SetIntSetting(CFG_APP_HSCROLL_HEIGHT, scroll.height);
    SetIntSetting(CFG_APP_LAYOUT_SERIAL, 1);
}

// Makes the parts that do not exist yet. Each is guarded by its own pointer, so a repeated call
// adds no second copy. Sizes come from the skin pictures, or from the defaults where a picture has
// no record; the final places are set later by the DrawFrame methods.
void CGameFrame::CreateFrameButtons() {
    PictureView top, bottom, left, right;
    GetRes(&top, "Frame_Top", 0);
    GetRes(&bottom, "Frame_Bottom", 0);
    GetRes(&left, "Frame_Left", 0);
    GetRes(&right, "Frame_Right", 0);
    // At least one pixel, as the view may still have no size when the canvases are made.
    const int w = std::max(1, GetViewWidth()), h = std::max(1, GetViewHeight());
    auto canvas = [&](const PictureView& view, int width, int height) {
        return CreateCanvas(width, height, view.record ? kKeyColor : kMissingFrameColor);
    };
    if (!m_caption) {
        m_captionHeight = top.record ? top.height : kDefaultCaptionHeight;
        m_caption = canvas(top, w, m_captionHeight);
        if (m_caption) {
            const int self = GetId();
            m_caption->BindEventTo(EVT_LBUTTONDBLCLK, self, CMD_FRAME_FIT, 0, 0);
            m_caption->BindEventTo(EVT_DRAG, self, CMD_FRAME_DRAG_MOVE, 0, 0);
            m_caption->BindEventTo(EVT_LBUTTONDOWN, self, CMD_FRAME_DRAG_BEGIN, 0, 0);
            m_caption->BindEventTo(EVT_LBUTTONUP, self, CMD_FRAME_DRAG_END, 0, 0);
            // Losing the focus ends a drag as well, for the button may then be released without
            // the caption hearing of it.
            m_caption->BindEventTo(EVT_KILLFOCUS, self, CMD_FRAME_DRAG_END, 0, 0);
        }
    }
    if (!m_left) {
        m_leftWidth = left.record ? left.width : kDefaultBorder;
        m_left = canvas(left, m_leftWidth, h);
    }
    if (!m_right) {
        m_rightWidth = right.record ? right.width : kDefaultBorder;
        m_right = canvas(right, m_rightWidth, h);
    }
    if (!m_bottom) {
        m_bottomHeight = bottom.record ? bottom.height : kDefaultBorder;
        m_bottom = canvas(bottom, w, m_bottomHeight);
    }
    for (int i = 0; i < BTN_COUNT; ++i) {
        if (m_buttons[i]) continue;
        PictureView view;
        GetRes(&view, kButtons[i].picture, 0);
        EventRecord click;
        // The click is addressed to this frame, so it comes back to OnEvent as the command from
        // the table.
        MakeEventRecord(&click, GetId(), kButtons[i].command, 0, 0);
        auto* button = new PictureButton;
        AddObject(button);
        button->Create(&view, &click, 0, 0);
        button->SetSound(1, "SndTouchButton");
        button->SetSound(2, "SndHitButton");
        m_buttons[i] = button;
    }
    if (!m_splitter) {
        if (SplitterMaker* maker = GetSplitterMaker()) m_splitter = maker->MakeSplitter(this);
    }
    // A work area of at most 800 pixels starts with the side panel folded away. This has to follow
    // the making of the splitter, because CollapseSplitter does nothing without one.
    if (WorkAreaWidth() <= kSmallWorkArea && IsSplitterOpen()) CollapseSplitter();
}

// Repaints the background from back to front: cloth, then halo and corners of the main panel, then
// the frame parts. The panel's rectangle is read here, so Layout sets it before calling.
void CGameFrame::DrawTablePattern() {
    PictureView cloth;
    GetRes(&cloth, "TablePatten", 0);
    const int w = GetViewWidth(), h = GetViewHeight();
    // The loops step by the picture's size; a width or height of zero would keep them from ending.
    if (cloth.width > 0 && cloth.height > 0)
        for (int y = 0; y < h; y += cloth.height)
            for (int x = 0; x < w; x += cloth.width)
                PaintPicture(&cloth, x, y, cloth.width, cloth.height, 0);
    if (m_mainGame) {
        const plat::RECT r = MainGameRect();
        // The halo is a square on the shorter side, centred in the panel. For a panel of 1600 by
        // 1000, s is 1000 and the halo starts 300 to the right of the panel's left edge and at its
        // top.
        const int rw = r.right - r.left, rh = r.bottom - r.top, s = std::min(rw, rh);
        PictureView v;
        if (GetRes(&v, "TableHalo", 0)->record)
            PaintPicture(&v, r.left + (rw - s) / 2, r.top + (rh - s) / 2, s, s, 0);
        if (GetRes(&v, "TableCornerLT", 0)->record)
            PaintPicture(&v, r.left, r.top, v.width, v.height, 0);
        if (GetRes(&v, "TableCornerRT", 0)->record)
            PaintPicture(&v, r.right - v.width, r.top, v.width, v.height, 0);
        if (GetRes(&v, "TableCornerLB", 0)->record)
            PaintPicture(&v, r.left, r.bottom - v.height, v.width, v.height, 0);
        if (GetRes(&v, "TableCornerRB", 0)->record)
            PaintPicture(&v, r.right - v.width, r.bottom - v.height, v.width, v.height, 0);
    }
    DrawFrameTop();
    DrawFrameLeft();
    DrawFrameRight();
    DrawFrameBottom();
    CreateSplitter();
    // The cloth went into the background under every object: all of the view is drawn again.
    RedrawAll();
}

// Redraws the caption strip for the present view width, then places the buttons and the title on
// it. The height is taken anew from the picture, so a changed skin is followed.
void CGameFrame::DrawFrameTop() {
    if (!m_caption) return;
    PictureView top;
    GetRes(&top, "Frame_Top", 0);
    const int W = std::max(1, GetViewWidth());
    const int H = top.record ? top.height : kDefaultCaptionHeight;
    // Centre line of the caption, rounded up: a height of 25 gives 13. Buttons and title share it.
    const int cy = (H + 1) / 2;
    m_captionHeight = H;
    if (m_caption->GetCanvasWidth() != W || m_caption->GetCanvasHeight() != H)
        m_caption->SetCanvasSize(W, H);
    m_caption->Clear();
    // The strip is filled by repeating the picture; the left, right and middle ornaments are drawn
    // over it afterwards. The width test keeps the loop from standing still.
    if (top.record && top.width > 0)
        for (int x = 0; x < W; x += top.width) m_caption->DrawPicture(&top, x, 0, -1, -1, 0, 1);
    PictureView v;
    if (GetRes(&v, "FramePatternLeft", 0)->record) m_caption->DrawPicture(&v, 0, 0, -1, -1, 0, 1);
    if (GetRes(&v, "FramePatternRight", 0)->record)
        m_caption->DrawPicture(&v, W - v.width, 0, -1, -1, 0, 1);
    if (GetRes(&v, "FramePatternMiddle", 0)->record)
        m_caption->DrawPicture(&v, W / 2 - v.width / 2, 0, -1, -1, 0, 1);
    m_caption->SetZ(kCaptionZ);
    m_caption->MoveTo(W / 2.0, cy);
    m_caption->Show();
    m_caption->Invalidate();

    // The caption buttons from the right edge inwards, without gaps.
    int right = W - kButtonMargin;
    // MoveTo takes the centre, so half the width is subtracted. With W 1000 and buttons 30 wide,
    // right starts at 996, the first centre is 981, and right becomes 966 for the next. This order
    // is the one on screen and differs from that of kButtons. A missing button leaves no gap.
    for (int i : {BTN_CLOSE, BTN_FIT, BTN_MIN, BTN_HELP, BTN_SETTINGS, BTN_SHOP}) {
        PictureButton* b = m_buttons[i];
        if (!b) continue;
        const int bw = int(b->GetWidth());
        b->SetZ(m_caption->GetZAbove());
        b->MoveTo(right - bw / 2.0, cy);
        b->Show();
        b->Invalidate();
        right -= bw;
    }

    // Icon and text are drawn once, when the canvas is made; later calls just move the finished
    // title. As an owned, following child it is linked to the caption.
    if (!m_title) {
        m_title = CreateCanvas(200, H, kKeyColor);
        if (m_title) {
            CGameApp* app = GetGameApp();
            m_title->SetFont(12, 400, "宋体");
            m_title->SetPen(app ? app->GetTitleTextColor() : 0, 1.0);
            PictureView icon;
            if (GetRes(&icon, "GameIcon", 0)->record)
                m_title->DrawPicture(&icon, 10, cy - icon.height / 2, -1, -1, 0, 1);
            if (app) m_title->DrawTextAt(icon.width + 15, cy - 7, app->GetGameTitle().c_str());
            m_caption->AddChild(m_title, LINK_FOLLOW | LINK_OWNED);
        }
    }
    if (m_title) {
        m_title->SetZ(m_caption->GetZAbove());
        // Half the title's width is added because MoveTo takes the centre; the title's left edge
        // then meets the caption's.
        m_title->MoveTo(m_caption->GetLeft() + m_title->GetWidth() / 2, cy);
        m_title->Show();
        m_title->Invalidate();
    }
}

void CGameFrame::DrawFrameLeft() {
    if (!m_left) return;
    PictureView v;
    GetRes(&v, "Frame_Left", 0);
    // The width comes from the picture, while the height is that of the view: the border picture
    // is drawn to the full height and not repeated.
    const int w = v.record ? v.width : kDefaultBorder, h = std::max(1, GetViewHeight());
    m_left->SetCanvasSize(w, h);
    m_left->Clear();
    if (v.record) m_left->DrawPicture(&v, 0, 0, w, h, 0, 1);
    m_left->SetZ(kSideBorderZ);
    m_left->MoveTo(w / 2.0, h / 2.0);
    m_left->Show();
    m_left->Invalidate();
}

void CGameFrame::DrawFrameRight() {
    if (!m_right) return;
    PictureView v;
    GetRes(&v, "Frame_Right", 0);
    const int w = v.record ? v.width : kDefaultBorder, h = std::max(1, GetViewHeight());
    m_right->SetCanvasSize(w, h);
    m_right->Clear();
    if (v.record) m_right->DrawPicture(&v, 0, 0, w, h, 0, 1);
    m_right->SetZ(kSideBorderZ);
    // Half the border's width in from the right edge of the view, so that the outer side lies
    // exactly on that edge.
    m_right->MoveTo(GetViewWidth() - w / 2.0, h / 2.0);
    m_right->Show();
    m_right->Invalidate();
}

void CGameFrame::DrawFrameBottom() {
    if (!m_bottom) return;
    PictureView v, left, right;
    GetRes(&v, "Frame_Bottom", 0);
    const int W = std::max(1, GetViewWidth()), h = v.record ? v.height : kDefaultBorder;
    m_bottom->SetCanvasSize(W, h);
    m_bottom->Clear();
    if (v.record) m_bottom->DrawPicture(&v, 0, 0, W, h, 0, 1);
    // The bottom strip spans the whole width and lies above the side borders, so their pictures
    // are drawn into its ends to carry the sides through the corners. They stop one row short,
    // which leaves the strip's last row as the closing line.
    if (GetRes(&left, "Frame_Left", 0)->record)
        m_bottom->DrawPicture(&left, 0, 0, left.width, h - 1, 0, 1);
    if (GetRes(&right, "Frame_Right", 0)->record)
        m_bottom->DrawPicture(&right, W - right.width, 0, right.width, h - 1, 0, 1);
    m_bottom->SetZ(kBottomBorderZ);
    m_bottom->MoveTo(W / 2.0, GetViewHeight() - h / 2.0);
    m_bottom->Show();
    m_bottom->Invalidate();
}

// Fits the existing splitter to the main panel; the object itself comes from CreateFrameButtons.
// It needs the panel's current rectangle, so it runs after the panel has been placed.
void CGameFrame::CreateSplitter() {
    SplitterMaker* maker = GetSplitterMaker();
    if (!m_splitter || !maker || !m_mainGame) return;
    PictureView v;
    GetRes(&v, "左右分隔条_bg", 0);
    const plat::RECT r = MainGameRect();
    const int h = r.bottom - r.top;
    m_splitter->SetSize(v.width, h);
    // The centre is half a width beyond the panel's right edge, so the splitter starts where the
    // panel ends. Layout leaves exactly this gap.
    m_splitter->MoveTo(r.right + v.width / 2.0, r.top + (h + 1) / 2);
    m_splitter->Show();
    maker->Redraw(m_splitter);
    m_splitter->Invalidate();
}

void CGameFrame::SetMainGame(RectPanel* view) {
    // Null is ignored and does not clear m_mainGame, on which the halo, the corners, the splitter
    // and the layout depend.
    if (!view) return;
    m_mainGame = view;
    view->SetName("MainGame");
    AddObject(view);
}

void CGameFrame::SetSubSystem(RectPanel* panel) {
    if (!panel) return;
    m_subSystem = panel;
    panel->SetName("SubSystem");
    AddObject(panel);
}

bool CGameFrame::IsSplitterOpen() const {
    SplitterMaker* maker = GetSplitterMaker();
    // Counts as open when there is no splitter or no maker, so a scene without one keeps its side
    // panel in view.
    return !m_splitter || !maker || !maker->IsCollapsed(m_splitter);
}

void CGameFrame::CollapseSplitter() {
    SplitterMaker* maker = GetSplitterMaker();
    if (!m_splitter || !maker) return;
    maker->SetCollapsed(m_splitter, true);
    // Just the reserved room goes to zero. m_panelWidth stays, so the panel keeps its size while
    // Layout puts it beyond the right edge.
    m_reservedWidth = 0;
}

int CGameFrame::WorkAreaWidth() const {
    plat::RECT work{};
    plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0);
    return work.right - work.left;
}

plat::HWND CGameFrame::MainWindow() const {
    plat::WinApp* app = plat::AfxGetApp();
    return app ? app->GetMainWindowHandle() : 0;
}

int CGameFrame::GetMinWidth() {
    // The width of the fitted window. At 800 it is within kSmallWorkArea, so MaximizeOrFit also
    // folds the side panel away; at 1050 the panel may stay open.
    return WorkAreaWidth() < 1280 ? 800 : 1050;
}

int CGameFrame::GetMinHeight() {
    return 600;
}

// Chooses the panel's width by window state and work area: 250 when fitted, 282 from 1280 pixels
// on, and otherwise two ninths of the work area but at least 250. A work area of 1200 gives 266;
// one of 1024 would give 227 and so gets 250.
int CGameFrame::GetSidePanelWidth() {
    if (!m_maximized) return kFittedSidePanelWidth;
    const int a = WorkAreaWidth();
    if (a >= 1280) return 282;
    return std::max(kFittedSidePanelWidth, a * 2 / 9);
}

// Compares the window's size with the work area's, not its position. The answer is also stored in
// m_maximized, so asking changes what GetSidePanelWidth returns next.
int CGameFrame::IsMaximized() {
    plat::RECT r{}, work{};
    plat::GetWindowRect(MainWindow(), &r);
    plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0);
    m_maximized =
        (r.right - r.left == work.right - work.left && r.bottom - r.top == work.bottom - work.top)
            ? 1
            : 0;
    return m_maximized;
}

plat::RECT CGameFrame::MainGameRect() {
    // The whole view stands in for the main panel until there is one.
    plat::RECT r{0, 0, GetViewWidth(), GetViewHeight()};
    if (m_mainGame) m_mainGame->GetRect(&r);
    return r;
}

// The engine window lays the scene out at every size change of its view.
void CGameFrame::Layout() {
    const int W = GetViewWidth(), H = GetViewHeight();
    // A view without area leaves the panels as they were.
    if (W < 1 || H < 1) return;
    // The advert page is a window over the scene: out of the way while the scene moves.
    auto* advert = dynamic_cast<CAdvertWebWindow*>(FindObject("AdvertBar"));
    const bool advertShown = advert && advert->IsAdvertShown();
    if (advertShown) advert->HideWebView();
    const bool open = IsSplitterOpen();
    const int splitterWidth = m_splitter ? int(m_splitter->GetWidth()) : 0;
    // Left edge of the side panel. With W 1920, 282 reserved and a splitter 8 wide, x0 is 1634:
    // the main panel ends at 1626, the splitter fills 1626 to 1634 and the side panel ends at
    // 1916. When collapsed, x0 is W, so the side panel lies outside the view and the main panel
    // ends at 1908.
    const int x0 = open ? W - m_reservedWidth - kFrameInset : W;
    if (m_subSystem) {
        const plat::RECT side{x0, kChildrenTop, x0 + m_panelWidth, H - kFrameInset};
        m_subSystem->SetRect(&side);
    }
    if (m_mainGame) {
        const int e = open ? x0 : W - kFrameInset;
        const plat::RECT main{kFrameInset, kChildrenTop, e - splitterWidth, H - kFrameInset};
        m_mainGame->SetRect(&main);
    }
    LayoutMatchWidgets();
    // After the rectangles are set, since the halo, the corners and the splitter are placed from
    // the main panel's.
    DrawTablePattern();
    if (advertShown) advert->ShowWebView();
}

void CGameFrame::UpdateLayout() {
    if (m_mainGame) m_mainGame->UpdateLayout();
    if (m_subSystem) m_subSystem->UpdateLayout();
    // More than layout: this enters the table or the match. Unless the program is offline it makes
    // a server request, and a failure shows a text, sleeps two seconds and asks the main window to
    // close. Do not call it just to refresh the panels; Layout does that.
    if (CGameApp* app = GetGameApp()) app->EnterGame();
}

void CGameFrame::MoveMainWindow(int x, int y, int width, int height) {
    // No flags are given, so position, size and stacking all take effect, and a window that was
    // topmost stops being so.
    plat::SetWindowPos(MainWindow(), plat::HWND_NOTOPMOST, x, y, width, height, 0);
}

// Switches between the fitted window and the size of the work area. The window is only moved and
// resized, never put into the system's maximized state, which is why IsMaximized has to compare
// sizes.
void CGameFrame::MaximizeOrFit() {
    PictureView picture;
    if (IsMaximized()) {
        m_maximized = 0;
        // The widths and the splitter are settled before the move, because the size change makes
        // Layout run with them.
        m_panelWidth = m_reservedWidth = kFittedSidePanelWidth;
        if (GetMinWidth() <= kSmallWorkArea && IsSplitterOpen()) CollapseSplitter();
        MoveMainWindow(m_fitted.x, m_fitted.y, GetMinWidth(), GetMinHeight());
        GetRes(&picture, "btnFrameMax", 0);
    } else {
        m_maximized = 1;
        m_panelWidth = m_reservedWidth = GetSidePanelWidth();
        if (WorkAreaWidth() <= kSmallWorkArea && IsSplitterOpen()) CollapseSplitter();
        plat::RECT work{};
        plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0);
        MoveMainWindow(0, 0, work.right - work.left, work.bottom - work.top);
        GetRes(&picture, "btnFrameFit", 0);
    }
    // The button shows what the next click will do: btnFrameMax after fitting, btnFrameFit after
    // enlarging. Without a picture the old one stays.
    if (m_buttons[BTN_FIT] && picture.record) {
        m_buttons[BTN_FIT]->SetPicture(&picture, false);
        m_buttons[BTN_FIT]->Invalidate();
    }
}

void CGameFrame::MinimizeWindow() {
    const plat::HWND main = MainWindow();
    plat::ShowWindow(main, plat::SW_SHOWMINIMIZED);
    plat::UpdateWindow(main);
}

void CGameFrame::BeginMoveWindow(int x, int y) {
    plat::RECT r{};
    plat::GetWindowRect(MainWindow(), &r);
    // The event counts from the window's corner, and adding the corner gives a screen point that
    // can be compared with GetCursorPos. A window at 400 pressed at 100 gives 500.
    m_dragOrigin = plat::POINT{r.left + x, r.top + y};
}

void CGameFrame::MoveWindowByCursor() {
    // An x of -1 marks that no drag is going on; EndMoveWindow sets it.
    if (m_dragOrigin.x == -1) return;
    plat::POINT cursor{};
    plat::GetCursorPos(&cursor);
    const plat::HWND main = MainWindow();
    plat::RECT r{};
    plat::GetWindowRect(main, &r);
    const int ww = r.right - r.left, wh = r.bottom - r.top;
    // Dragging a full-size window first shrinks it, in a place that keeps the cursor at the same
    // share of the width. With ww 1920, a fitted width of 1050 and the cursor at 960, x becomes
    // 435, which leaves the cursor in the middle.
    if (IsMaximized()) {
        if (ww > 0 && wh > 0) {
            m_fitted.x = (ww - GetMinWidth()) * cursor.x / ww;
            m_fitted.y = (wh - GetViewHeight()) * cursor.y / wh;
        }
        MaximizeOrFit();
        return;
    }
    // The movement is added to m_fitted and not to the window's current corner, so the place is
    // remembered for the next time MaximizeOrFit fits the window.
    m_fitted.x += cursor.x - m_dragOrigin.x;
    m_fitted.y += cursor.y - m_dragOrigin.y;
    plat::MoveWindow(main, m_fitted.x, m_fitted.y, ww, wh, true);
    plat::UpdateWindow(main);
    // The next step counts from here; otherwise the distance already covered would be added again.
    m_dragOrigin = cursor;
}

void CGameFrame::EndMoveWindow() {
    m_dragOrigin = plat::POINT{-1, -1};
}

void CGameFrame::OnSettingsClicked() {
    if (!m_mainGame) return;
    EventRecord toggle;
    MakeEventRecord(&toggle, m_mainGame->GetId(), CMD_TOGGLE_SETTINGS, 0, 0);
    // The settings belong to the main panel, so the click is passed on to its id as
    // CMD_TOGGLE_SETTINGS.
    SendEvent(&toggle);
}

// The shop's host and pages are settings of the game's ini, [SHOP].
void CGameFrame::OpenShop(int characterId) {
    CGameApp* app = GetGameApp();
    // A negative id means there is no character to show, so nothing is opened.
    if (characterId < 0 || !app) return;
    const std::string ini = app->GetGameIniPath();
    const std::string host = plat::GetPrivateProfileString("SHOP", "Host", "", ini);
    if (host.empty()) {
        app->TellPageUnavailable("clothing shop page not opened: [SHOP] Host is not set");
        return;
    }
    const std::string page =
        plat::GetPrivateProfileString("SHOP", "ClothesPage", "/clothes.aspx", ini);
    // Host and page are joined as they stand, so a page in the ini has to bring its own leading
    // slash, as the default does.
    const std::string url = "http://" + host + page + FormatText("?clothesid=%d", characterId);
    // Offline the program opens the page itself; otherwise the hall is asked to.
    if (app->IsOfflineMode())
        app->OpenUrl(url, 0);
    else
        app->AskHallOpenUrl(url, 1);
}

void CGameFrame::OpenShopHome() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    const std::string ini = app->GetGameIniPath();
    const std::string host = plat::GetPrivateProfileString("SHOP", "Host", "", ini);
    if (host.empty()) {
        app->TellPageUnavailable("shop page not opened: [SHOP] Host is not set");
        return;
    }
    const std::string page = plat::GetPrivateProfileString("SHOP", "HomePage", "/", ini);
    app->AskHallOpenUrl("http://" + host + page, 1);
}

// Returns 1 for a handled command. The frame's own commands are tried first, then the quit and
// match handlers in that order, and the base panel gets what none of them took.
int CGameFrame::OnEvent(EventRecord* event) {
    const InputState* state = StateOf(event);
    switch (event->code) {
        case CMD_BUY_CHARACTER:
            OpenShop(m_detailCharacterId);
            return 1;
        case CMD_DETAIL_HOOK:
            OnDetailCommand(m_detailUserId);
            return 1;
        case CMD_PLAYER_BOARD_CLICK:
            OnPlayerBoardClicked(int32_t(event->param1), state ? state->x : 0,
                                 state ? state->y : 0);
            return 1;
        case CMD_PLAYER_DETAIL_HIDE:
            // The board stays while the cursor is on it, so a player can move from the seat to the
            // board without it fading.
            if (!(state && m_detailBoard && state->hoveredId == m_detailBoard->GetId()))
                FadeOutPlayerDetail(int32_t(event->param1));
            return 1;
        case CMD_DETAIL_ENTER:
            // Coming back stops a fade-out under way and brings the board to full again. A pinned
            // board takes no part in this.
            if (!m_detailPinned && m_detailBoard) {
                StopActions(m_detailBoard->GetId());
                ActionFadeTo(m_detailBoard, 0.2, 1.0, 0, nullptr);
            }
            return 1;
        case CMD_DETAIL_LEAVE:
            // A leave event counts only when the cursor is really off the board's area; one that
            // arrives with the cursor still inside is ignored.
            if (!m_detailPinned && m_detailBoard && state &&
                !m_detailBoard->HitTest(state->x, state->y))
                FadeOutPlayerDetail(m_detailUserId);
            return 1;
        case CMD_PLAYER_DETAIL_CLOSE:
            // The pin is taken off too, so that the enter and leave fades work for the next board.
            m_detailPinned = 0;
            HideDetailBoard();
            return 1;
        case CMD_FRAME_SETTINGS:
            OnSettingsClicked();
            return 1;
        case CMD_FRAME_HELP:
            OnHelpClicked();
            return 1;
        case CMD_FRAME_SHOP:
            OpenShopHome();
            return 1;
        case CMD_FRAME_CLOSE:
            // Posted, not sent: the window starts to close after this handler has returned, not
            // while the scene is still inside it.
            plat::PostMessage(MainWindow(), plat::WM_CLOSE, 0, 0);
            return 1;
        case CMD_FRAME_FIT:
            MaximizeOrFit();
            return 1;
        case CMD_FRAME_MINIMIZE:
            MinimizeWindow();
            return 1;
        case CMD_FRAME_DRAG_MOVE:
            MoveWindowByCursor();
            return 1;
        case CMD_FRAME_DRAG_BEGIN:
            BeginMoveWindow(state ? state->x : 0, state ? state->y : 0);
            return 1;
        case CMD_FRAME_DRAG_END:
            EndMoveWindow();
            return 1;
        default:
            return OnQuitCommand(event) || OnMatchCommand(event) ? 1 : RectPanel::OnEvent(event);
    }
}

CGameFrame* GetMainScene() {
    CGameApp* app = GetGameApp();
    // Null while there is no application or frame, or when the frame is of another class; callers
    // have to test it.
    return app ? dynamic_cast<CGameFrame*>(app->GetGameFrame()) : nullptr;
}

plat::RECT GetScenePosition() {
    CGameFrame* frame = GetMainScene();
    plat::RECT r{};
    // Without a frame the rectangle is all zero; with a frame but no main panel it is the whole
    // view.
    if (!frame) return r;
    if (RectPanel* main = frame->GetMainGame())
        main->GetRect(&r);
    else
        r = plat::RECT{0, 0, frame->GetViewWidth(), frame->GetViewHeight()};
    return r;
}

plat::RECT GetScenePosition2() {
    CGameFrame* frame = GetMainScene();
    plat::RECT r{};
    if (!frame) return r;
    // The same fallback for the side panel. A collapsed panel still reports its rectangle, which
    // then starts at the view's right edge.
    if (RectPanel* side = frame->GetSubSystem())
        side->GetRect(&r);
    else
        r = plat::RECT{0, 0, frame->GetViewWidth(), frame->GetViewHeight()};
    return r;
}
