// The activity bar: its icon list on the chat skin, the icons, and the activity pages.
#include "side_panel/activity_bar.h"

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "framework/game_app.h"
#include "framework/url_open_job.h"
#include "platform/shell.h"
#include "services/web_page_dlg.h"
#include "side_panel/chat_box.h"
#include "side_panel/stretched_ends.h"

namespace {

// Builds a row of activity icons and opens an activity's page when its icon is clicked. OnCreate
// makes one icon for each active kind and binds the kind to the icon's click; OnEvent takes it
// back out of the event and hands it to OpenActivity, which gets a signed address and shows it in
// the one dialog the bar owns. Layout fits the list to the bar whenever the bar's size is to be
// applied. The names are indexed by kind, so their order matters.
constexpr const char* kActivityNames[] = {"签到", "低保", "充值", "兑换", "任务", "抽奖", "排行赛"};
constexpr int kActivityKinds = int(sizeof(kActivityNames) / sizeof(kActivityNames[0]));
constexpr int kCell = 60;
constexpr uint32_t kListTextColor = 255;
constexpr uint32_t kHighlightBorder = 25087;
constexpr double kHighlightAlpha = 0.4;
constexpr uint32_t kKeyColor = 0xff00ff;
// The picture follows its canvas (moves, depth, showing, clip) but keeps its own opacity.
constexpr uint32_t kIconLink = LINK_OWNED | LINK_ANGLE | LINK_INVALIDATE | LINK_SIZE | LINK_CLIP |
                               LINK_Z | LINK_MOVE | LINK_SHOW | LINK_HIDE;
// Just enough to put the picture in front of its canvas without passing other objects.
constexpr double kIconDepth = 0.0000001;

}  // namespace

const char* ActivityName(int kind) {
    return kind >= 0 && kind < kActivityKinds ? kActivityNames[kind] : nullptr;
}

// ---- The list and its icons ----

int CActivityListView::Create(int cellWidth, int cellHeight, int horizontal) {
    if (!ObjectListView::Create(cellWidth, cellHeight, horizontal)) return 0;
    if (CanvasEntity* hover = GetDragImage()) {
        hover->SetCanvasSize(cellWidth + 1, cellHeight + 1);
        hover->Resize(cellWidth + 1, cellHeight + 1);
    }
    return 1;
}

int CActivityListView::DrawPicture(const PictureView* view, int x, int y, int width, int height) {
    return DrawStretchedEnds(GetBackCanvas(), view, x, y, width, height);
}

void CActivityIcon::Create(const PictureView* icon, const char*, int animate, int) {
    // A missing or empty picture still gets a canvas of 1 by 1, so the icon remains a usable list
    // item.
    const int w = icon && icon->width > 0 ? icon->width : 1;
    const int h = icon && icon->height > 0 ? icon->height : 1;
    m_canvas = CreateCanvas(w, h, kKeyColor);
    if (!m_canvas) return;
    m_canvas->SetColorKey(kKeyColor);
    m_picture = EngineObject::CreatePicture(icon);
    if (m_picture) {
        m_picture->SetPicture(icon, true);
        m_picture->MoveTo(m_canvas->GetX(), m_canvas->GetY());
        m_picture->SetZ(m_canvas->GetZ() + kIconDepth);
        m_canvas->AddChild(m_picture, kIconLink);
    }
    m_canvas->SetTopmost();
    Attach(m_canvas, LINK_PART);
    // Paints the normal state at once; it needs the canvas made above.
    SetState(0);
    if (animate && m_picture && m_picture->GetFrameCount() > 1)
        ActionAnimate(m_picture, 0, -1, 0, 0, nullptr);
}

// Works on the canvas behind the picture. The highlight's opacity stays on that canvas because
// kIconLink passes no opacity on to the picture.
void CActivityIcon::SetState(int flags) {
    BadgeButton::SetState(flags);
    if (!m_canvas) return;
    if (flags & BGF_HIGHLIGHT) {
        m_canvas->SetBackColor(0xffffff);
        // Clear fills with the back colour, so the colour is set before it and the border is drawn
        // after it.
        m_canvas->Clear();
        m_canvas->DrawBorder(kHighlightBorder, 2);
        m_canvas->SetAlpha(kHighlightAlpha);
    } else {
        // Filled with the colour key, the canvas disappears and only the picture is seen.
        m_canvas->SetBackColor(kKeyColor);
        m_canvas->Clear();
        m_canvas->SetAlpha(1.0);
    }
    m_canvas->Invalidate();
}

// Makes the given canvas a see-through copy of the icon, of the same size and one depth unit in
// front of it. Without a picture the canvas is left unchanged.
void CActivityIcon::DrawInto(CanvasEntity* canvas) {
    if (!canvas || !m_picture) return;
    const double w = GetWidth(), h = GetHeight();
    canvas->SetCanvasSize(int(w), int(h));
    canvas->Resize(w, h);
    canvas->SetAlpha(0.75);
    canvas->SetZ(GetZ() + 1.0);
    canvas->SetBackColor(kKeyColor);
    canvas->Clear();
    PictureView view;
    canvas->DrawPicture(m_picture->GetPictureInfo(&view), 0, 0, int(w), int(h), 0, 1.0);
    canvas->Invalidate();
}

// ---- The bar ----

CActivityBar::CActivityBar() : m_dialog(std::make_unique<CWebPageDlg>()) {}

CActivityBar::~CActivityBar() = default;

int CActivityBar::OnCreate() {
    SetName("ActivityBar");
    m_list = new CActivityListView;
    AddObject(m_list);
    m_list->SetTextColor(kListTextColor);
    m_list->Create(kCell, kCell, 0);
    // At the bar's own place, which moves it from then on.
    m_list->MoveTo(GetX(), GetY());
    m_list->Show();
    m_list->SetLineSpacing(0);
    // The bar keeps its own size; Layout fits the list to it.
    Attach(m_list, LINK_PART & ~uint32_t(LINK_SIZE));

    CGameApp* app = GetGameApp();
    if (!app) return 1;
    const std::vector<std::string>& pictures = app->GetHallButtons();
    for (const int32_t kind : app->GetActiveItems()) {
        PictureView view;
        // A kind outside the picture table loads no picture but still gets its icon, so the order
        // of the list stays that of the server.
        if (kind >= 0 && size_t(kind) < pictures.size()) GetRes(&view, pictures[kind].c_str(), 0);
        auto* icon = new CActivityIcon;
        AddObject(icon);
        icon->Create(&view, "", 1, 1);
        // The kind travels as the event's first parameter, which OnEvent reads as param1.
        icon->BindEventTo(EVT_CLICK, GetId(), EVT_CLICK, kind, 0);
        m_list->AddItem(icon, 0);
    }
    m_list->Relayout();
    return 1;
}

void CActivityBar::Layout() {
    if (!m_list) return;
    const int w = int(GetWidth()), h = int(GetHeight());
    m_list->MoveTo(GetX(), GetY());
    // The list is inset by one pixel on each side, so 3 is the smallest size that leaves it at
    // least one pixel.
    if (w < 3 || h < 3) return;
    DrawChatSkin(m_list, w, h);
    m_list->SetTextOffset(1, 1);
    m_list->Resize(w - 2, h - 2);
    m_list->Relayout();
    Invalidate();
}

void CActivityBar::OpenActivity(int kind) {
    const char* name = ActivityName(kind);
    CGameApp* app = GetGameApp();
    // An unknown kind stops here, before an open dialog is closed.
    if (!name || !app) return;
    if (m_dialog->m_hWnd && plat::IsWindow(m_dialog->m_hWnd)) m_dialog->DestroyWindow();
    std::string url;
    int width = 0, height = 0;
    app->MakeSignedUrl(url, kind, width, height);
    // An activity without a page gets only the signing parameters: no address to open.
    if (url.empty() || !plat::IsWebAddress(url)) return;
    // The size goes first because the dialog reads it while opening. Values still 0 leave the
    // dialog's earlier size.
    m_dialog->SetSize(width, height);
    m_dialog->Open(name, url, "");
}

// A click ends here; other events go on to the base class.
int CActivityBar::OnEvent(EventRecord* event) {
    if (!event) return 1;
    if (event->code == EVT_CLICK) {
        OpenActivity(int(event->param1));
        return 1;
    }
    return AttachableObject::OnEvent(event);
}
