// Opens an engine window with the engine's controls for a look by hand: picture buttons in their
// four frames with captions, text buttons in their four looks, check buttons, a pop-up menu with
// a hovered and a disabled item, a tip above a button, and a message box with both buttons and a
// countdown. With "bars" as the second argument it shows the bars instead: a rolling picture
// number, a vertical scroll bar with arrows and grip whose thumb is being dragged, a horizontal
// one, and a seek bar with knob and text. With "list" it shows a panel of badge buttons, one
// highlighted with a badge and one being dragged over the others with the drop marker. Pictures are
// drawn here. Runs for the seconds given (default 8), then closes; what the controls send is
// printed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_object.h"
#include "engine/input_module.h"
#include "engine/paint_module.h"
#include "engine/picture_record.h"
#include "engine/quarzlite_wnd.h"
#include "engine_ui/badge_button.h"
#include "engine_ui/check_button.h"
#include "engine_ui/menu_item.h"
#include "engine_ui/msg_box.h"
#include "engine_ui/object_list_view.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "engine_ui/popup_menu.h"
#include "engine_ui/progress_bar.h"
#include "engine_ui/scroll_bar.h"
#include "engine_ui/text_button.h"
#include "engine_ui/tip_box.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "tests/manual/manual_loop.h"
#include "tests/manual/manual_pictures.h"

namespace {

using namespace plat;

constexpr int kWidth = 800;
constexpr int kHeight = 560;
// Base of the event codes the controls send back to the scene. OnEvent prints the offset: 1 and 2
// for the message box, 10 to 13 for picture buttons, 20 to 23 for text buttons, from 30 for the
// menu and 40 for its disabled item.
constexpr int kPrinted = 60001;

// Sets the alpha byte to 255; the pictures carry PICF_ALPHA, and a plain colour would have alpha
// 0.
uint32_t Pixel(uint32_t rgb) {
    return 0xff000000u | rgb;
}

// A picture of `frames` stacked w x h frames, each a filled box in its colour with a darker
// border and, for the check box, a tick on frame 1.
PictureRecord MakeFrames(int w, int h, const std::vector<uint32_t>& colours, bool tick) {
    PictureRecord r;
    r.width = uint16_t(w);
    r.height = uint16_t(h);
    r.frameCount = uint16_t(colours.size());
    r.flags = PICF_ALPHA;
    r.colorKey = kNoColorKey;
    // Room for all frames at four bytes a pixel: four button frames of 96 x 34 take 52224 bytes.
    r.byteSize = uint32_t(w * h * 4 * int(colours.size()));
    r.pixels = NewPictureBytes(r.byteSize);
    auto* px = reinterpret_cast<uint32_t*>(r.pixels);
    for (size_t f = 0; f < colours.size(); ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                // The tick is a diagonal two pixels wide, kept clear of the border: on the
                // 22-pixel check box it covers columns 5 to 17.
                const bool mark = tick && f == 1 && (x == y || x + 1 == y) && x > 4 && x < w - 4;
                // Frame f starts f * h rows down, so the second 34-row button frame begins at row
                // 34.
                px[(f * h + y) * w + x] = Pixel(edge || mark ? 0x202020 : colours[f]);
            }
    return r;
}

// The scene behind all three screens. OnCreate builds the one chosen by the mode and keeps
// pointers to the controls that Later will act on; Later then feeds made-up mouse input or opens
// pop-ups, and what the controls send to the scene's id arrives in OnEvent.
class CheckScene : public EngineObject {
public:
    enum Mode { Controls, Bars, List };
    explicit CheckScene(Mode mode) : m_mode(mode) {}

    int OnCreate() override {
        // Comes before Later's ShowMessageBox, which relies on the message boxes being installed.
        InstallMessageBoxes(GetObjectModule());
        FillScreen(0x346B1E);  // table green
        if (m_mode == Bars) return MakeBars();
        if (m_mode == List) return MakeList();
        // The pictures go in before the builders below, which fetch them by name.
        AddDrawnPicture("btn", MakeFrames(96, 34, {0x3A7BD5, 0x62A0F0, 0x1C4F9A, 0x8C8C8C}, false));
        AddDrawnPicture("chk", MakeFrames(22, 22, {0xF0F0F0, 0xF0F0F0}, true));
        Label(20, 40, "图片按钮: 常态 / 悬停 / 按下 / 禁用");
        Label(20, 130, "文字按钮: 常态 / 悬停 / 按下 / 禁用    复选框");
        Label(20, 230, "弹出菜单");
        // Sets m_first, which Later needs to place the tip.
        PictureButtons();
        TextButtons();
        Menu();
        return 1;
    }
    int OnEvent(EventRecord* event) override {
        // Takes codes 60001 to 60100 and prints 0 to 99, so the OK button's 60002 shows as
        // "received 1". The event still goes on to the base class.
        if (event->code >= kPrinted && event->code < kPrinted + 100)
            std::printf("received %d\n", event->code - kPrinted);
        // m_position exists in the bars screen alone and is created last there, so a scroll event
        // sent while the bars are being set up is passed over.
        if (event->code == EVT_SCROLL && m_position) {
            const auto* info = reinterpret_cast<const ScrollInfo*>(event->param1);
            char text[64];
            // The furthest position is the total less one page: a total of 1000 with a page of 200
            // ends at 800. Both scroll bars report to this scene, so they share the one label.
            std::snprintf(text, sizeof text, "位置 %.0f / %.0f", info->position,
                          info->total - info->page);
            m_position->Clear();
            m_position->DrawTextAt(0, 0, text);
            m_position->Invalidate();
        }
        return EngineObject::OnEvent(event);
    }
    // What the check shows after a moment: the hovered menu item, the tip and the box; or the
    // roll and a thumb held down and dragged.
    void Later(InputModule* input) {
        // Called once from main with the core locked, after OnCreate has set the pointers. The
        // input module may be null; then the steps that need the mouse are left out. The early
        // returns matter, as the controls used further down are null in the other modes.
        if (m_mode == List) {
            if (!input) return;
            // One item highlighted with its badge; the first dragged onto the third.
            m_badged->SetState(BGF_HIGHLIGHT);
            const int x = int(m_dragged->GetX()), y = int(m_dragged->GetY());
            // Move, press, then two moves to start and carry the drag. No button-up follows, so
            // the item stays in the air and the drop marker stays in view.
            input->OnMouseMove(x, y, 0);
            input->OnLButtonDown(x, y, 0);
            input->OnMouseMove(x + 100, y + 5, 0);
            input->OnMouseMove(int(m_target->GetX()) + 6, y + 8, 0);
            return;
        }
        if (m_mode == Bars) {
            // Placed before the null check, so the number rolls even without an input module.
            m_number->RollTo(50000, 250, 30, nullptr);
            if (!input) return;
            const int x = int(m_vertical->GetThumb()->GetX());
            const int y = int(m_vertical->GetThumb()->GetY());
            // Grabs the thumb at its centre and pulls it down 110 pixels in two steps, again
            // without releasing it.
            input->OnMouseMove(x, y, 0);
            input->OnLButtonDown(x, y, 0);
            input->OnMouseMove(x, y + 60, 0);
            input->OnMouseMove(x + 3, y + 110, 0);
            return;
        }
        // Moving the pointer onto the item gives the real hover look instead of a forced one.
        if (input) input->OnMouseMove(int(m_hovered->GetX()), int(m_hovered->GetY()), 0);
        m_tip->PlaceNear(m_first);
        m_tip->Popup(0.2, false);
        EventRecord ok, cancel;
        // Both answers are addressed to this scene, so OnEvent prints 1 for OK and 2 for cancel.
        MakeEventRecord(&ok, GetId(), kPrinted + 1, 0, 0);
        MakeEventRecord(&cancel, GetId(), kPrinted + 2, 0, 0);
        ShowMessageBox("确定要离开游戏吗?\n倒计时结束后自动取消。", &ok, &cancel, 30);
    }

private:
    // Ten frames of digits drawn with the canvas font, in gold.
    PictureRecord MakeDigits(int w, int h) {
        // The plain frames serve to get a buffer of ten cells; the digits then overwrite them
        // completely.
        PictureRecord r = MakeFrames(w, h, std::vector<uint32_t>(10, 0), false);
        CanvasEntity cell;
        // The cell is never added to the scene, so it is handed the font renderer here. If it
        // can't be created, the plain boxes are returned and the number still has a picture.
        if (cell.Create(w, h, 0xff00ff, GetObjectModule()->GetFontRenderer()) != RESULT_OK)
            return r;
        cell.SetFont(h, 700, "黑体");
        // The canvas pen has red in the low byte, so this is gold; MakeFrames takes red in the
        // high one.
        cell.SetPen(0x30C8FF, 1.0);
        for (int d = 0; d < 10; ++d) {
            const char text[2] = {char('0' + d), 0};
            // Without this, the digits would pile up on top of one another.
            cell.Clear();
            cell.DrawTextCentred(w / 2, h / 2, text);
            // Copies the whole cell, which must be as large as a frame. Digit 3 at 18 x 30 goes to
            // byte 3 * 18 * 30 * 4 = 6480.
            std::memcpy(r.pixels + size_t(d) * w * h * 4, cell.GetBits(), size_t(w) * h * 4);
        }
        return r;
    }
    // Ends of 4 pixels that stay as they are when the picture is stretched along its height.
    static PictureRecord WithCaps(PictureRecord r) {
        // Stored as an offset from half the height: the 40-row track gives 4 - 20 = -16, the
        // 30-row thumb 4 - 15 = -11.
        r.extraB = int16_t(4 - (r.height + 1) / 2);
        return r;
    }
    // Fills the panel with six items and remembers the first and third for the drag and the fifth
    // for the highlight.
    int MakeList() {
        const uint32_t colours[] = {0x3A7BD5, 0xD5703A, 0x3AD570, 0xC040C0, 0xD0D040, 0x40C0D0};
        const char* captions[] = {"签到", "低保", "充值", "兑换", "任务", "抽奖"};
        Label(20, 40, "徽章按钮面板: 悬停高亮带数字, 拖动中显示落点");
        auto* list = new ObjectListView;
        AddObject(list);
        list->Create(520, 200, 0);
        list->MoveTo(300, 200);
        list->SetBackColor(0x204020);
        list->Show();
        for (int i = 0; i < 6; ++i) {
            const std::string name = "icon" + std::to_string(i);
            // Registered under its own name first, so that GetRes on the next lines can find it.
            AddDrawnPicture(name.c_str(), MakeFrames(36, 36, {colours[i]}, false));
            PictureView icon;
            GetRes(&icon, name.c_str(), 0);
            auto* item = new BadgeButton;
            AddObject(item);
            item->Create(&icon, captions[i], 0, 1);
            if (i == 4) item->SetBadgeNumber(3);
            list->AddItem(item, 0);
            if (i == 0) m_dragged = item;
            if (i == 2) m_target = item;
            if (i == 4) m_badged = item;
        }
        // Done once all items are in; Later aims the mouse by the positions they have then.
        list->Relayout();
        list->Invalidate();
        return 1;
    }
    // Registers the drawn pictures, then builds the bars from them by name. The number and the
    // vertical bar are kept for Later.
    int MakeBars() {
        AddDrawnPicture("digits", MakeDigits(18, 30));
        AddDrawnPicture("track", WithCaps(MakeFrames(14, 40, {0x1E4A2A}, false)));
        AddDrawnPicture("thumb",
                        WithCaps(MakeFrames(14, 30, {0xC8C8C8, 0xF0F0F0, 0x909090}, false)));
        AddDrawnPicture("arrow",
                        MakeFrames(14, 14, {0xB0B0B0, 0xE0E0E0, 0x707070, 0x505050}, false));
        AddDrawnPicture("grip", MakeFrames(8, 6, {0x606060}, false));
        AddDrawnPicture("back", MakeFrames(320, 26, {0x303030}, false));
        AddDrawnPicture("fill", MakeFrames(300, 18, {0x40C040}, false));
        AddDrawnPicture("knob",
                        MakeFrames(14, 22, {0x20A0F0, 0x40B8FF, 0x60D0FF, 0x40B8FF}, false));
        Label(20, 40, "图片数字 (滚动中)");
        Label(20, 150, "进度条 (拖动把手)");
        Label(420, 40, "滚动条 (拖动中)");
        // Looks up a picture registered above; a new name has to be added there first.
        auto view = [this](const char* name) {
            PictureView v;
            GetRes(&v, name, 0);
            return v;
        };

        m_number = new PictureNumber;
        AddObject(m_number);
        m_number->LoadDigits("digits", PFF_LEFT);
        m_number->SetValue(0);
        m_number->MoveTo(40, 100);
        m_number->Show();

        auto* seek = new ProgressBar;
        AddObject(seek);
        // The fill of 0.4 matches the text set below: 72 of 180 seconds.
        seek->Create(view("back"), view("fill"), 0.4);
        seek->MoveTo(200, 200);
        seek->SetKnobPicture(view("knob"), GetId());
        seek->EnableDrag(1);
        seek->Show();
        seek->SetText("01:12 / 03:00", 0xffffff, 0);
        seek->Invalidate();

        m_vertical = new ScrollBar;
        AddObject(m_vertical);
        // The bar is 14 wide, like its pictures, and 300 high; centred at y 250, it runs from 100
        // to 400. The 1 makes it vertical, where the horizontal bar passes 0.
        m_vertical->Create(GetId(), 14, 300, 1, 0);
        m_vertical->CreateUpButton(view("arrow"));
        m_vertical->CreateDownButton(view("arrow"));
        m_vertical->SetTrackInfo(view("track"));
        m_vertical->SetThumbInfo(view("thumb"));
        m_vertical->SetPattern(view("grip"));
        m_vertical->MoveTo(440, 250);
        m_vertical->SetScrollInfo(0, 200, 1000, 15.0);
        m_vertical->Show();
        m_vertical->Invalidate();

        // Left without track, thumb or grip pictures, to show the bar beside the fully dressed
        // one.
        auto* horizontal = new ScrollBar;
        AddObject(horizontal);
        horizontal->Create(GetId(), 250, 14, 0, 0);
        horizontal->CreateLeftButton(view("arrow"));
        horizontal->CreateRightButton(view("arrow"));
        horizontal->MoveTo(620, 420);
        horizontal->SetScrollInfo(300, 250, 1000, 15.0);
        horizontal->Show();
        horizontal->Invalidate();

        // Stays blank until the first scroll event; if creation fails, OnEvent finds null and
        // skips the text.
        m_position = CreateCanvas(200, 20, 0xff00ff);
        if (m_position) {
            m_position->SetFont(16, 400, "宋体");
            m_position->SetPen(0xffffff, 1.0);
            m_position->MoveTo(580, 250);
            m_position->Show();
        }
        return 1;
    }
    void AddDrawnPicture(const char* name, PictureRecord record) {
        AddOwnedPicture(GetPaintModule(), name, record);
    }
    // Takes the top left corner, while MoveTo wants the centre, so half of the 600 x 20 canvas is
    // added: (20, 40) becomes (320, 50). If the canvas can't be created, the label is left out.
    void Label(int left, int top, const char* text) {
        auto* c = CreateCanvas(600, 20, 0xff00ff);
        if (!c) return;
        c->SetFont(16, 400, "宋体");
        c->SetPen(0xffffff, 1.0);
        c->DrawTextAt(0, 0, text);
        c->MoveTo(left + 300, top + 10);
        c->Show();
        c->Invalidate();
    }
    // An event to this scene that OnEvent prints as n; n must stay below 100 to be in its range.
    EventRecord Printed(int n) {
        EventRecord r;
        MakeEventRecord(&r, GetId(), kPrinted + n, 0, 0);
        return r;
    }
    void PictureButtons() {
        PictureView view;
        GetRes(&view, "btn", 0);
        for (int i = 0; i < 4; ++i) {
            auto* b = new PictureButton;
            AddObject(b);
            const EventRecord click = Printed(10 + i);
            b->Create(&view, &click, PBF_ENTER_KEY, 0);
            b->MoveTo(80 + i * 120, 90);
            b->Show();
            b->SetCaption("按钮", 0xffffff, 14);
            b->SetHandCursor(1);
            // Each of the last three buttons is put into another look by hand: hovered, pressed
            // and disabled. The first stays normal and reacts to the mouse.
            if (i == 1) b->SetFrame(1);
            if (i == 2) b->SetLatched(true);
            if (i == 3) b->EnableWithEvent(false);
            b->Invalidate();
            if (i == 0) m_first = b;
        }
        m_tip = new TipBox;
        AddObject(m_tip);
        // After the loop, as the tip hangs on the first button.
        m_tip->AttachTo(m_first, "这是一个提示框", 200);
    }
    void TextButtons() {
        for (int i = 0; i < 4; ++i) {
            auto* b = new TextButton;
            AddObject(b);
            const EventRecord click = Printed(20 + i);
            b->Create("确定", 90, 30, 16, 0xE0E0E0, 0x804000, &click);
            b->MoveTo(80 + i * 120, 180);
            b->Show();
            // The same four looks as the picture buttons above, set through DrawState here.
            if (i == 1) b->DrawState(1);
            if (i == 2) b->DrawState(2);
            if (i == 3) b->EnableWithEvent(false);
            b->Invalidate();
        }
        PictureView view;
        GetRes(&view, "chk", 0);
        for (int i = 0; i < 2; ++i) {
            auto* c = new CheckButton;
            AddObject(c);
            c->Create(&view, i);
            c->MoveTo(560 + i * 40, 180);
            c->Show();
            c->Invalidate();
        }
    }
    void Menu() {
        auto* menu = new PopupMenu;
        AddObject(menu);
        menu->Create(110, 26, 14, 0xffffff);
        const char* captions[] = {"复制", "粘贴", "全部清除", "查看资料"};
        for (int i = 0; i < 4; ++i) {
            const EventRecord click = Printed(30 + i);
            MenuItem* item = menu->AddItem(captions[i], &click, 0x000000, 0);
            // The last item gets a click code of its own, 40, by which EnableItem below finds it;
            // the two codes have to agree, and the binding has to come first.
            if (i == 3) item->BindEventTo(EVT_CLICK, GetId(), kPrinted + 40, 0, 0);
        }
        menu->EnableItem(GetId(), kPrinted + 40, false);
        menu->MoveTo(100, 320);
        menu->Show();
        menu->Invalidate();
        // The second item, which Later hovers over.
        m_hovered = menu->GetItem(1);
    }

    Mode m_mode;
    // The pointers from here on are set by the builder of one mode each and stay null in the
    // others: three for the list, three for the controls, three for the bars.
    BadgeButton* m_dragged = nullptr;
    BadgeButton* m_target = nullptr;
    BadgeButton* m_badged = nullptr;
    PictureButton* m_first = nullptr;
    TipBox* m_tip = nullptr;
    MenuItem* m_hovered = nullptr;
    PictureNumber* m_number = nullptr;
    ScrollBar* m_vertical = nullptr;
    CanvasEntity* m_position = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("engine ui check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{60, 40, 60 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    // Any other second argument, or none, leaves the controls screen.
    CheckScene::Mode mode = CheckScene::Controls;
    if (argc > 2 && std::strcmp(argv[2], "bars") == 0) mode = CheckScene::Bars;
    if (argc > 2 && std::strcmp(argv[2], "list") == 0) mode = CheckScene::List;
    auto* scene = new CheckScene(mode);
    wnd.StartEngine(scene, nullptr);
    const DWORD start = GetTickCount();
    bool shown = false;
    MSG msg;
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        // Waits 700 ms so that the screen is up before Later acts on it; the flag keeps it to one
        // run.
        if (!shown && GetTickCount() - start > 700) {
            shown = true;
            // Later changes the scene from this loop rather than from an engine call, so the core
            // is held while it runs.
            wnd.GetCore().Lock();
            // The cast gives null if the module is absent or of another type, which Later allows
            // for.
            scene->Later(dynamic_cast<InputModule*>(wnd.GetCore().GetModule(MOD_INPUT)));
            wnd.GetCore().Unlock();
        }
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        Sleep(2);
    }
    wnd.DestroyWindow();
    return 0;
}
