// Shows the side panel's chat for a look by hand, on the stock packs: the chat box with coloured
// names and lines, an animated emoticon, a web link and a level link, the input bar below it
// with typed text, and the emoticon picker opened by its face button with a face previewed.
// Runs for the seconds given (default 5), then closes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "engine_ui/picture_button.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/shell.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/face_picker.h"
#include "side_panel/input_bar.h"
#include "side_panel/qsjp_chat_box.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

class Scene : public RectPanel {
public:
    void Build(const std::string& skins, int width, int height) {
        for (const char* pack : {"common.pnr", "pnfaces_pelpel.pnr", "pnface_pelpel.pnr"})
            if (!LoadResourcePack((skins + "/" + pack).c_str()))
                std::fprintf(stderr, "cannot load %s\n", pack);
        const int panel = 300, game = width - panel;
        auto* table = CreateCanvas(game, height, 0x00FF00FF);
        table->SetBackColor(0x00346B1E);
        table->Clear();
        table->MoveTo(game / 2.0, height / 2.0);
        table->SetName("MainGame");
        table->Show();
        table->Invalidate();

        m_bar = new CInputBar;
        m_bar->MoveTo(game + panel / 2.0, height - 35);
        m_bar->Resize(panel, 70);
        GetObjectModule()->AddObject(m_bar, nullptr);
        PictureView face;
        GetRes(&face, "pnfs微笑", 0);
        auto* faceButton = new PictureButton;
        GetObjectModule()->AddObject(faceButton, nullptr);
        faceButton->Create(&face, nullptr, 0, 0);
        faceButton->SetName("系统栏表情按钮");
        faceButton->SetZ(m_bar->GetZ() + 0.3);
        faceButton->Resize(24, 24);
        faceButton->Show();
        m_bar->AddButton(faceButton);
        m_bar->Layout();
        m_bar->AppendInput("大家好#微笑");

        m_box = new CQsjpChatBox;
        m_box->MoveTo(game + panel / 2.0, (height - 70) / 2.0);
        m_box->Resize(panel, height - 70);
        GetObjectModule()->AddObject(m_box, nullptr);
        m_box->Layout();
        const std::string other = "<玩家>小明";  // a name that looks like markup stays text
        m_box->ShowNotifyText("<c=255>系统通知：欢迎进入争先牌房间！<>\r\n");
        m_box->AppendChatText(("<c=16711680>" + EscapeMarkup(other) + "<>说：" +
                               EscapeMarkup("大家好 #微笑 <b>不是标签</b>") + "\r\n")
                                  .c_str());
        m_box->AppendChatText("<c=32768>老王<>说：#R红色的字#K，#G绿色的字#K #大笑\r\n");
        m_box->AppendChatText("<e=b,c=8388736>粗体紫色<> 和 <s=280>大一点的字<>\r\n");
        m_box->ShowNotifyText(
            "看看<url_text=https://example.com/act,活动网页>，或者<e=l>等级说明<>。\r\n");
        for (int i = 1; i <= 3; ++i)
            m_box->AppendChatText(
                ("<c=128>玩家" + std::to_string(i) + "<>：出牌快一点 #大哭\r\n").c_str());
        m_box->ToggleFacePicker();
        CFacePicker* picker = m_box->GetFacePicker();
        if (picker) picker->OnHover(36 + 10, 10);  // the second face, previewed top right
    }

private:
    CQsjpChatBox* m_box = nullptr;
    CInputBar* m_bar = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 5);
    const std::string skins = argc > 2 ? argv[2] : QSJP_SKINS_DIR;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    SetShellRecorder(
        [](const std::vector<std::string>& a) { std::printf("open %s\n", a[1].c_str()); });
    CQuarzliteWnd wnd;
    if (!wnd.Create("chat box check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{60, 40, 60 + 1000, 40 + 640}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    auto* scene = new Scene;
    wnd.StartEngine(scene, nullptr);
    scene->Build(skins, wnd.GetViewWidth(), wnd.GetViewHeight());
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}
