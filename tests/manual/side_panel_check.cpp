// Opens a 1200 x 720 engine window with the side panel's boxes and widgets on the packs the
// build makes: a system message box with a picture, two buttons and a running countdown, a
// look-card request and a quit request with its reason, the reason input box with typed text,
// a pop-up menu with a separator and a hovered item, an input box, a combo box with its list
// open, a list scroll bar and the splitter bar. Runs for the seconds given (default 8).
//
//   side_panel_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/quarzlite_wnd.h"
#include "engine_ui/rich_edit.h"
#include "framework/game_app.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "side_panel/input_box.h"
#include "side_panel/list_scroll_bar.h"
#include "side_panel/look_card_request_box.h"
#include "side_panel/pop_menu.h"
#include "side_panel/pop_menu_item.h"
#include "side_panel/quit_request_box.h"
#include "side_panel/reason_input_box.h"
#include "side_panel/skin_combo_box.h"
#include "side_panel/splitter_bar.h"
#include "side_panel/sys_msg_box.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

constexpr int kWidth = 1200;
constexpr int kHeight = 720;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

class WidgetScene : public EngineObject {
public:
    int OnCreate() override {
        for (const char* pack : {"common.pnr", "frame.pnr"})
            std::printf("%s: %d entries\n", pack,
                        LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/" + pack).c_str()));
        AddResourceFile(QSJP_HALL_DIR "/Share/Image/Character/3/48x48.png", "Character3Type2");
        PictureView felt;
        GetRes(&felt, "bit_BkgPattern", 0);
        if (EntityBase* back = CreatePicture(&felt)) {
            back->MoveTo(kWidth / 2, kHeight / 2);
            back->SetZ(-1e6);  // under every object the scene makes
            back->Show();
            back->Invalidate();
        }
        Boxes();
        Widgets();
        return 1;
    }

private:
    template <class T>
    T* Place(T* object, double x, double y) {
        object->MoveTo(x, y);
        object->Show();
        object->Invalidate();
        return object;
    }
    template <class T>
    T* Add() {
        auto* object = new T;
        AddObject(object);
        return object;
    }
    void Boxes() {
        auto* box = Add<CSysMsgBox>();
        box->Create("对局还没有结束，现在离开将按逃跑处理，扣除本局的银两。确定要离开吗？", nullptr,
                    nullptr, 30, MSGBOX_TWO_BUTTONS | MSGBOX_PICTURE, "任务银子", "", "");
        Place(box, 230, 150);
        auto* look = Add<CLookCardRequestBox>();
        look->Show("旁观的小明", "Character3Type2", nullptr, nullptr);
        Place(look, 600, 110);
        auto* quit = Add<CQuitRequestBox>();
        quit->Show("右家高手", "家里有急事，先走一步，抱歉了各位。", "Character3Type2", nullptr,
                   nullptr, 30);
        Place(quit, 950, 130);
        auto* reason = Add<CReasonInputBox>();
        reason->Show(
            "游戏还没结束，强退操作将扣除大量银两。输入理由请求其他玩家同意。（最多30个汉字，"
            "最多请求2次）",
            nullptr, nullptr, 3);
        reason->SetMaxLength(60);
        Place(reason, 230, 450);
        if (reason->GetEdit()) reason->GetEdit()->AppendText("网络不好，想换一桌");
    }
    void Widgets() {
        auto* menu = Add<CPopMenu>();
        menu->Create(110, 22, 12, 0xff00ff);
        menu->MoveTo(560, 420);
        EventRecord none;
        for (const char* caption : {"复制名字", "查看资料", "加为好友", "请他离开"})
            menu->AddItem(caption, &none, 0x000000, 0, 0);
        menu->GetItem(0)->SetBold(1);
        menu->AddSeparator();
        menu->AddItem("送出银两", &none, 0xA40755, 0, 0);
        menu->Layout();
        Place(menu, 560, 420);
        menu->GetItem(1)->DrawState(1);  // as under the pointer

        auto* input = Add<CInputBox>();
        input->SetWidth(120);
        Place(input, 780, 330);
        input->SetText("100000");

        auto* combo = Add<CSkinComboBox>();
        combo->SetWidth(130);
        Place(combo, 780, 380);
        for (const char* amount : {"5000", "20000", "100000"}) combo->AddItem(amount);
        combo->SetText("20000");
        combo->ToggleList();

        auto* bar = Add<CListScrollBar>();
        bar->Create(GetId(), 14, 240, 1, 0);
        Place(bar, 960, 470);
        bar->SetScrollInfo(30, 40, 120, 1.0);

        auto* splitter = Add<CSplitterBar>();
        splitter->SetSize(6, 300);
        Place(splitter, 1060, 470);
        splitter->Redraw();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    CheckApp app;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("side panel check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    wnd.StartEngine(new WidgetScene, nullptr);
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}
