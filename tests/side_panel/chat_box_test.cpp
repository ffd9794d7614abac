// The chat box with its view and picker, the input bar's chat half and the voice-phrase box:
// the size caps of notices and lines, the picker's focus loss over its button, the side-button
// slots, the phrase menu, and the bubble's geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/rect_panel.h"
#include "engine/resource_module.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/popup_menu.h"
#include "engine_ui/rich_edit.h"
#include "side_panel/face_picker.h"
#include "side_panel/input_bar.h"
#include "side_panel/qsjp_chat_box.h"
#include "side_panel/qsjp_chat_text_view.h"
#include "side_panel/quick_phrase_box.h"
#include "side_panel/side_panel_commands.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

class ChatBoxTest : public ControlTest {
protected:
    ChatBoxTest() {
        UsePaintModule();
        for (const char* name : {"pnf向前翻页", "pnf向后翻页", "SystemChatBox1", "SystemChatBox2",
                                 "SystemInputBar", "InputBoxBkg"})
            AddPicture(name, Strip(40, 20, 1));
        AddPicture("btnQuickChat", Strip(16, 16));
        AddPicture("btnSendChat", Strip(40, 20));
        m_panel = new RecordingService;
        m_objects->AddObject(m_panel, nullptr);
        m_panel->SetName("SubSystem");
    }
    CChatBox* MakeBox() {
        auto* box = new CQsjpChatBox;
        box->MoveTo(600, 300);
        box->Resize(200, 300);
        m_objects->AddObject(box, nullptr);
        box->Layout();
        return box;
    }
    static int LastSize(const RichText* view) {
        const TextRun* run = view->Head();
        while (run && run->next) run = run->next;
        return run ? run->height : 0;
    }
    RecordingService* m_panel = nullptr;
};

TEST_F(ChatBoxTest, NoticesLiftTheSizeCapForThemselvesAndLeave300) {
    CChatBox* box = MakeBox();
    ASSERT_NE(dynamic_cast<CQsjpChatTextView*>(box->GetTextView()), nullptr);
    CChatTextView* view = box->GetTextView();
    EXPECT_EQ(std::string(box->GetName()), "ChatBox");
    box->AppendChatText("<size=5000>a");
    EXPECT_EQ(LastSize(view), 30);
    view->EnableLinks(false);
    box->ShowNotifyText("<size=5000>b<url=http://a.test/>");
    EXPECT_EQ(LastSize(view) > 0, true);
    const TextRun* b = view->Head()->next;
    EXPECT_EQ(b->height, 3000);
    EXPECT_TRUE(view->LastRun()->flags & RUN_LINK);  // links on for the notice
    EXPECT_FALSE(view->GetFlags() & RTV_LINKS);      // and off again after it
    box->AppendChatText("<size=5000>c");
    EXPECT_EQ(LastSize(view), 300);
    // Each line starts from the chat's plain style.
    box->AppendChatText("<c=255>");
    box->AppendChatText("d");
    EXPECT_EQ(view->LastRun()->color, 0u);
    EXPECT_EQ(view->LastRun()->height, 12);
    box->ClearChat();
    EXPECT_EQ(view->Head(), nullptr);
}

TEST_F(ChatBoxTest, PickerFocusLossOverTheFaceButtonKeepsItOpen) {
    PictureView view = Strip(30, 30);
    auto* button = AddControl<PictureButton>();
    button->Create(&view, nullptr, 0, 0);
    button->SetName("系统栏表情按钮");
    button->MoveTo(100, 500);
    button->Show();
    // The table view keeps its place in its layout rectangle, not in its entity geometry.
    auto* game = AddControl<RectPanel>();
    game->SetName("MainGame");
    const plat::RECT table{0, 0, 500, 580};
    game->SetRect(&table);
    CChatBox* box = MakeBox();
    box->ToggleFacePicker();
    CFacePicker* picker = box->GetFacePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsVisible());
    EXPECT_TRUE(button->IsLatched());
    EXPECT_EQ(picker->GetRight(), 450);
    EXPECT_EQ(picker->GetBottom(), 580);  // less the input bar's height: no bar here

    auto leave = [&](int x, int y) {
        InputState at;
        at.x = x;
        at.y = y;
        EventRecord e;
        MakeEventRecord(&e, box->GetId(), CMD_FACE_PICKER_LEAVE, 0,
                        reinterpret_cast<intptr_t>(&at));
        box->OnEvent(&e);
    };
    leave(100, 500);  // over the button: its own click will close the picker
    EXPECT_TRUE(picker->IsVisible());
    EXPECT_TRUE(button->IsLatched());
    box->ToggleFacePicker();  // that click
    EXPECT_FALSE(picker->IsVisible());
    EXPECT_FALSE(button->IsLatched());

    box->ToggleFacePicker();
    EXPECT_TRUE(picker->IsVisible());
    leave(10, 10);  // elsewhere
    EXPECT_FALSE(picker->IsVisible());
    EXPECT_FALSE(button->IsLatched());
}

TEST_F(ChatBoxTest, FacesComeFromTheIndex) {
    const std::string index = "微笑=1|坏掉的|大哭=2";
    auto* data = new uint8_t[index.size()];
    std::copy(index.begin(), index.end(), data);
    CChatBox* box = MakeBox();
    ResourceModule* resources = box->GetResourceModule();
    ASSERT_NE(resources, nullptr);
    resources->AddMemoryResource("表情索引.text", data, uint32_t(index.size()));
    box->ToggleFacePicker();
    ASSERT_NE(box->GetFacePicker(), nullptr);
    ASSERT_EQ(box->GetFacePicker()->Faces().size(), 2u);
    EXPECT_EQ(box->GetFacePicker()->Faces()[1].code, "#大哭");
}

TEST_F(ChatBoxTest, InputBarSlotsPhrasesAndSubmit) {
    auto* bar = new CInputBar;
    bar->MoveTo(600, 560);
    bar->Resize(220, 60);
    m_objects->AddObject(bar, nullptr);
    EXPECT_EQ(std::string(bar->GetName()), "InputBar");
    bar->Layout();
    // The send button's right edge 10 px inside the bar; the input background 10 px in, 32 down.
    EXPECT_EQ(bar->GetSendButton()->GetRight(), bar->GetRight() - 10);
    EXPECT_EQ(bar->GetInputBackground()->GetLeft(), bar->GetLeft() + 10);
    EXPECT_EQ(bar->GetInputBackground()->GetTop(), bar->GetTop() + 32);
    EXPECT_EQ(bar->GetInputBackground()->GetWidth(), 220 - 40 - 28);

    PictureView view = Strip(24, 24);
    std::vector<PictureButton*> buttons;
    for (int i = 0; i < 20; ++i) {
        auto* b = AddControl<PictureButton>();
        b->Create(&view, nullptr, 0, 0);
        ASSERT_EQ(bar->AddButton(b), 1) << i;
        buttons.push_back(b);
    }
    auto* extra = AddControl<PictureButton>();
    extra->Create(&view, nullptr, 0, 0);
    EXPECT_EQ(bar->AddButton(extra), 0);  // the 21st is refused
    EXPECT_EQ(buttons[0]->GetX(), bar->GetLeft() + 20);
    EXPECT_EQ(buttons[0]->GetTop(), bar->GetTop() + 6);
    EXPECT_EQ(buttons[1]->GetX(), bar->GetLeft() + 20 + 34);

    // Phrases: the menu appears above the phrase button and its items carry their phrase.
    bar->ToggleQuickPhraseMenu();  // nothing without a menu
    bar->AddQuickPhrase("快点吧");
    bar->AddQuickPhrase("再来一局");
    PopupMenu* menu = bar->GetQuickPhraseMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetItem(1), nullptr);
    const EventRecord& click = menu->GetItem(1)->GetClickMessage();
    EXPECT_EQ(click.code, CMD_QUICK_PHRASE_CHOSEN);
    EXPECT_EQ(click.targetId, m_panel->GetId());
    EXPECT_STREQ(reinterpret_cast<const char*>(click.param1), "再来一局");
    bar->ToggleQuickPhraseMenu();
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->GetBottom(), bar->GetQuickPhraseButton()->GetTop());
    EXPECT_EQ(menu->GetRight(), bar->GetQuickPhraseButton()->GetRight());
    bar->ToggleQuickPhraseMenu();
    EXPECT_FALSE(menu->IsVisible());

    // Appended text and Enter: the text goes to the side panel as CMD_SEND_CHAT_TEXT.
    bar->AppendInput("你好");
    EXPECT_EQ(bar->GetInputBox()->PlainText(), "你好");
    std::string sent;
    m_panel->onEvent = [&sent](const EventRecord& e) {
        if (e.code != CMD_SEND_CHAT_TEXT) return;
        const char* text = reinterpret_cast<const char*>(e.param1);
        sent = text;
        delete[] text;  // the side panel owns the submitted text
    };
    bar->SubmitInput();
    Deliver();
    EXPECT_EQ(sent, "你好");
    bar->AppendInput("x");
    bar->ClearInput();
    EXPECT_EQ(bar->GetInputBox()->PlainText(), "");
}

// The side panel sizes the bar (SetSize, which reaches the body and what follows its size), then
// lays it out, again at every resize: the input box and its buttons keep their pictures' sizes,
// lie over the bar's body, and a side button (the panel's own child, shown before the bar is
// placed) is drawn and hit where the layout put it.
TEST_F(ChatBoxTest, InputBarSizedByThePanelKeepsItsPartsSizes) {
    auto* bar = new CInputBar;
    m_objects->AddObject(bar, nullptr);
    PictureView view = Strip(24, 24);
    auto* side = AddControl<PictureButton>();
    side->Create(&view, nullptr, 0, 0);
    side->Show();
    ASSERT_EQ(bar->AddButton(side), 1);
    EXPECT_GT(bar->GetInputBackground()->GetZ(), bar->GetBody()->GetZ());
    EXPECT_GT(bar->GetInputBox()->GetZ(), bar->GetBody()->GetZ());
    for (int width : {301, 261}) {
        bar->SetSize(width, 60);
        bar->MoveTo(600, 560);
        bar->Layout();
        SCOPED_TRACE(width);
        EXPECT_EQ(bar->GetSendButton()->GetWidth(), 40);
        EXPECT_EQ(bar->GetSendButton()->GetHeight(), 20);
        EXPECT_EQ(bar->GetQuickPhraseButton()->GetWidth(), 16);
        EXPECT_EQ(bar->GetQuickPhraseButton()->GetHeight(), 16);
        CanvasEntity* back = bar->GetInputBackground();
        EXPECT_EQ(back->GetWidth(), width - 40 - 28);
        EXPECT_EQ(back->GetHeight(), 20);
        EXPECT_EQ(back->GetBottom(), bar->GetTop() + 52);
        EXPECT_EQ(bar->GetInputBox()->GetHeight(), 16);
        EXPECT_EQ(bar->GetInputBox()->GetY(), back->GetY());
        EXPECT_EQ(bar->GetSendButton()->GetRight(), bar->GetLeft() + width - 10);
        EXPECT_EQ(m_objects->HitTest(int(bar->GetLeft()) + 20, int(bar->GetTop()) + 18),
                  side->GetBody());
    }
}

// Lines of a phrase: cut where the next character would pass the width (a double-byte one is
// the font size wide, a single-byte one half), never inside a character, each further line
// after the first one's leading spaces.
TEST(PhraseLinesTest, CutOnCharactersWithinTheWidth) {
    struct Case {
        std::string caption;
        int width;
        std::vector<std::string> lines;
        int indent;
    } cases[] = {
        {"  快点吧", 173, {"  快点吧"}, 12},
        {"  一二三四五六七八九十甲乙丙丁", 173, {"  一二三四五六七八九十甲乙丙", "丁"}, 12},
        {"一二三四五", 24, {"一二", "三四", "五"}, 0},
        {"ab一c", 18, {"ab", "一c"}, 0},     // 6 + 6 + 12 passes 18
        {"  一二", 10, {"  一", "二"}, 12},  // a line holds a character even when it is wide
        // A closing mark brings the character before it down, unless that one stands alone.
        {"一二三！", 36, {"一二", "三！"}, 0},
        {"一！", 12, {"一", "！"}, 0},
        {"  一二三四五六七八九十甲乙丙！", 173, {"  一二三四五六七八九十甲乙", "丙！"}, 12},
        {"", 173, {""}, 0},
    };
    for (const Case& c : cases) {
        int indent = -1;
        EXPECT_EQ(PhraseLines(c.caption, c.width, 12, &indent), c.lines) << c.caption;
        EXPECT_EQ(indent, c.indent) << c.caption;
    }
}

TEST_F(ChatBoxTest, VoiceBoxOfEightItems) {
    AddPicture("语音框_1", Strip(200, 53, 1));
    AddPicture("语音框_2", Strip(200, 4, 1));
    blit_test::OwnedPicture tail;
    blit_test::Make32(tail, 200, 19, std::vector<uint32_t>(200 * 19, 0xFF00FF00u), PICF_ALPHA, 1);
    PictureView tailView;
    tailView.record = &tail.r;
    tailView.width = 200;
    tailView.height = 19;
    AddPicture("语音框_3", tailView);
    auto* box = AddControl<CQuickPhraseBox>();
    box->Create(173, 20, 12, 0xff00ff);
    box->MoveTo(300, 300);
    EventRecord click;
    MakeEventRecord(&click, m_receiver->GetId(), 1, 0, 0);
    for (int i = 0; i < 8; ++i) box->AddItem(("短语" + std::to_string(i)).c_str(), &click, 0, 0);
    CanvasEntity* body = box->GetBodyCanvas();
    EXPECT_EQ(body->GetCanvasWidth(), 200);
    EXPECT_EQ(body->GetCanvasHeight(), 222);
    EXPECT_NE(body->GetPixel(100, 202), 0x00FF00u);
    EXPECT_EQ(body->GetPixel(100, 203), 0x00FF00u);  // the tail picture from y 203
    ASSERT_EQ(box->Items().size(), 8u);
    EXPECT_EQ(box->Items()[0]->GetY(), box->GetTop() + 57);
    EXPECT_EQ(box->Items()[0]->GetX(), box->GetLeft() + 87 + 14);
    EXPECT_EQ(box->Items()[1]->GetY(), box->GetTop() + 77);
    EXPECT_EQ(box->Items()[0]->GetNext(), box->Items()[1]);
    // The looks: half transparent at rest, whole under the pointer.
    box->Items()[0]->DrawState(0);
    EXPECT_DOUBLE_EQ(box->Items()[0]->GetCanvas()->GetAlpha(), 0.6);
    box->Items()[0]->DrawState(1);
    EXPECT_DOUBLE_EQ(box->Items()[0]->GetCanvas()->GetAlpha(), 1.0);
    box->Items()[0]->DrawState(3);
    EXPECT_DOUBLE_EQ(box->Items()[0]->GetCanvas()->GetAlpha(), 0.3);
    // A phrase wider than its button goes on under its first line's text, in a taller button
    // that pushes the next one down; the bubble grows with it.
    const std::string longPhrase = "  还能不能愉快的打牌了！这手气怎么这么差！";
    box->AddItem(longPhrase.c_str(), &click, 0, 0);
    box->AddItem("  短", &click, 0, 0);
    ASSERT_EQ(box->Items().size(), 10u);
    const CQuickPhraseItem* wrapped = box->Items()[8];
    EXPECT_EQ(wrapped->LineCount(), 2);
    EXPECT_EQ(wrapped->GetHeight(), 20 + 15);
    EXPECT_EQ(wrapped->GetTop(), box->Items()[7]->GetBottom());
    EXPECT_EQ(box->Items()[9]->GetTop(), wrapped->GetBottom());
    EXPECT_EQ(box->Items()[9]->LineCount(), 1);
    EXPECT_EQ(body->GetCanvasHeight(), 222 + 20 + 35);
    EXPECT_EQ(box->Items()[9]->GetBottom(), box->GetTop() + 47 + 20 * 9 + 35);
    // Drawn whole: its lines hold as many text pixels as the phrase on one line wide enough.
    const auto inked = [](const CanvasEntity* c) {
        const int w = c->GetCanvasWidth(), h = c->GetCanvasHeight();
        const uint32_t paper = c->GetPixel(w - 1, h - 1);
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += c->GetPixel(x, y) != paper;
        return n;
    };
    auto* wide = box->CreateCanvas(400, 20, 0xffffff);
    ASSERT_NE(wide, nullptr);
    wide->Clear();
    wide->SetFont(12, 400, "宋体");
    wide->DrawTextAt(0, 3, longPhrase.c_str());
    EXPECT_GT(inked(wide), 0);
    EXPECT_EQ(inked(wrapped->GetCanvas()), inked(wide));

    // Without items the box hides.
    auto* empty = AddControl<CQuickPhraseBox>();
    empty->Create(173, 20, 12, 0xff00ff);
    empty->Show();
    empty->Layout();
    EXPECT_FALSE(empty->IsVisible());
}

}  // namespace
