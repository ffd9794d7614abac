// The safe-box dialogs' frame, buttons, notices and wait text.
#include "services/safe_box_frame.h"

#include <climits>
#include <cstdlib>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"

namespace {

// Gives the safe-box dialogs their body, buttons and message boxes, and routes the answers back to
// the dialog. CreateFrame has to succeed first: the content, the close button and the OK pair are
// placed from the frame canvas and are not made without it. Buttons and boxes carry an event
// record addressed to the dialog's id, so a click returns as a command that IsOwnCommand
// recognises in a derived OnEvent. MoveTo works with centres, which is why edges are converted
// with half a picture's size.
constexpr double kOverDialog = 0.02;
constexpr uint32_t kCaptionColor = 0x2E23;
constexpr int kBoxSeconds = 10;
constexpr int kNoticeFlags = 48;
constexpr int kQuestionFlags = 53;
constexpr char kFace[] = "pnf打牌";

}  // namespace

int32_t CSafeBoxFrame::AmountOf(const std::string& text) {
    // Parsed in 64 bits and then clamped, so an oversized entry cannot wrap into a negative
    // amount: "3000000000" gives 2147483647, "12abc" gives 12.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

int CSafeBoxFrame::CreateFrame(int clientWidth, int clientHeight, const char* title) {
    PictureView frame, fill;
    GetRes(&frame, "系统信息框模板", 0);
    GetRes(&fill, "系统信息框模板", 1);
    // On failure the title is left unset and 0 tells the caller to stop building.
    if (!CreateWithFillPicture(&frame, &fill, clientWidth, clientHeight)) return 0;
    SetTitle(title);
    return 1;
}

void CSafeBoxFrame::DrawTitle() {
    CanvasEntity* title = GetTitleCanvas();
    if (!title) return;
    title->Clear();
    title->SetFont(12, 400, "宋体");
    title->DrawTextAt(5, 6, GetTitle().c_str());
    title->Invalidate();
}

CanvasEntity* CSafeBoxFrame::BuildContent(int grow) {
    CanvasEntity* frame = GetFrameCanvas();
    if (!frame) return nullptr;
    plat::RECT client;
    GetClientRect(&client);
    // The growth is split evenly between opposite sides because the canvas is centred: a client of
    // 260 by 190 with grow -30 gives 230 by 160, inset 15 pixels all round. Sizes below 1 become
    // 1.
    const int w = client.right - client.left + grow, h = client.bottom - client.top + grow;
    auto* canvas = CreateCanvas(w > 0 ? w : 1, h > 0 ? h : 1, 0xff00ff);
    if (!canvas) return nullptr;
    canvas->SetColorKey(0xff00ff);
    canvas->SetTopmost();
    canvas->MoveTo(frame->GetLeft() + (client.left + client.right) / 2.0,
                   frame->GetTop() + (client.top + client.bottom) / 2.0);
    SetContent(canvas);
    return canvas;
}

void CSafeBoxFrame::AddPart(EntityBase* child) {
    if (!child) return;
    // The z is worked out from the dialog's z at the time of the call. The step is tiny so that
    // parts stay below a dialog stacked higher: a part of one at 89960 gets 89960.02, still under
    // 89970.
    child->SetZ(GetZ() + kOverDialog);
    AddChild(child, LINK_PART);
}

PictureButton* CSafeBoxFrame::AddButton(const char* picture, const char* caption, int32_t code,
                                        double x, double y) {
    PictureView view;
    GetRes(&view, picture, 0);
    auto* button = new PictureButton;
    AddObject(button);
    EventRecord click;
    // The button sends code to this dialog with both parameters 0, so the code alone must tell the
    // buttons apart.
    MakeEventRecord(&click, GetId(), code, 0, 0);
    button->Create(&view, &click, 0, 0);
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    button->SetTopmost();  // over the frame, which is topmost
    button->MoveTo(x, y);
    if (caption && *caption) button->SetCaption(caption, kCaptionColor, 12);
    // Buttons may be added while the dialog is already showing; such a button has to be shown
    // here.
    if (IsVisible()) button->Show();
    AddPart(button);
    return button;
}

PictureButton* CSafeBoxFrame::AddCloseButton(int32_t code) {
    CanvasEntity* frame = GetFrameCanvas();
    if (!frame) return nullptr;
    PictureView close;
    // Loaded here only for its size. With the frame's right edge at 400 and a picture 20 wide, the
    // centre is 383 and the right edge 393.
    GetRes(&close, "系统信息框_关闭", 0);
    return AddButton("系统信息框_关闭", "", code, frame->GetRight() - 7 - close.width / 2.0,
                     frame->GetTop() + 1 + close.height / 2.0);
}

void CSafeBoxFrame::CreateOkCancel(int32_t okCode, int32_t cancelCode) {
    CanvasEntity* frame = GetFrameCanvas();
    if (!frame) return;
    plat::RECT client;
    GetClientRect(&client);
    PictureView button;
    GetRes(&button, "系统通知框_按钮", 0);
    const double y = frame->GetTop() + client.top + (client.bottom - client.top) * 0.9 + 2;
    const double middle = frame->GetLeft() + (client.left + client.right) / 2.0;
    // Half of the 24-pixel gap plus half a button: for a picture 80 wide the centres lie 52 pixels
    // either side of the middle.
    const double half = 12 + button.width / 2.0;
    AddButton("系统通知框_按钮", "确定", okCode, middle - half, y);
    AddButton("系统通知框_按钮", "取消", cancelCode, middle + half, y);
    AddCloseButton(cancelCode);
}

void CSafeBoxFrame::Close() {
    // The dialog is only hidden, so its fields and parts are still there when it is opened again.
    Hide();
    Invalidate();
}

void CSafeBoxFrame::CentreInView(EntityBase* object) {
    if (!object) return;
    object->MoveTo(GetViewWidth() / 2, GetViewHeight() / 2);
    object->Invalidate();
}

void CSafeBoxFrame::ShowBox(const std::string& text, int32_t okCode, int flags) {
    CGameApp* app = GetGameApp();
    if (!app || text.empty()) return;  // a request refused before it was sent says nothing
    EventRecord ok;
    MakeEventRecord(&ok, GetId(), okCode, 0, 0);
    // A zero okCode passes no event, so 0 cannot be used as a command.
    app->ShowMessageBox(text, okCode ? &ok : nullptr, nullptr, kBoxSeconds, flags, kFace);
}

void CSafeBoxFrame::Notice(const std::string& text, int32_t okCode) {
    ShowBox(text, okCode, kNoticeFlags);
}

void CSafeBoxFrame::Question(const std::string& text, int32_t okCode) {
    ShowBox(text, okCode, kQuestionFlags);
}

void CSafeBoxFrame::SendToNamed(const char* name, int32_t code) {
    // The target is looked up on each call, so no pointer to another dialog is kept that could go
    // stale.
    EntityBase* target = FindObject(name);
    if (!target) return;
    EventRecord event;
    MakeEventRecord(&event, target->GetId(), code, 0, 0);
    SendEvent(&event);
}

bool CSafeBoxFrame::IsOwnCommand(const EventRecord* event) const {
    return event && event->targetId == GetId();
}

// The text is kept so that the destructor can end the wait with the same string. Limit the
// object's scope to the request, since the wait text stays until it is destroyed.
SafeBoxWaitText::SafeBoxWaitText(const char* text) : m_text(text) {
    if (CGameApp* app = GetGameApp()) app->ShowWaitText(m_text, 1);
}

SafeBoxWaitText::~SafeBoxWaitText() {
    if (CGameApp* app = GetGameApp()) app->ShowWaitText(m_text, 0);
}
