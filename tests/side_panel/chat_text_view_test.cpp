// The chat view's markup through one table of texts and the runs they give, the escape that
// other players' text passes, the link opener with its local folders, and the game's level link.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_ui/inline_object.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "side_panel/qsjp_chat_text_view.h"
#include "side_panel/side_panel_commands.h"
#include "tests/engine/service_fixture.h"
#include "tests/engine_ui/rich_text_fixture.h"

namespace {

class RecordingChatView : public CQsjpChatTextView {
public:
    std::vector<std::string> browsed;

protected:
    void OpenInBrowser(const std::string& text) override { browsed.push_back(text); }
};

class ChatViewTest : public RichTextTest {
protected:
    RecordingChatView* MakeChat(uint32_t flags = 0) {
        auto* view = new RecordingChatView;
        m_objects->AddObject(view, nullptr);
        EXPECT_EQ(view->Create(300, 100, flags, 512), 1);
        view->SetMaxFontSize(30);
        view->ResetStyle();
        view->MoveTo(400, 300);
        view->Show();
        return view;
    }
};

struct ChatCase {
    const char* markup;
    std::string text;  // the runs' characters
    uint32_t color;    // of the last run
    int size;          // of the last run
    uint32_t style;    // bold, italic, underline bits of the last run
    const char* face;  // of the last run
};

TEST_F(ChatViewTest, MarkupBecomesTheseRuns) {
    const ChatCase cases[] = {
        {"##", "#", 0, 12, 0, "宋体"},
        {"#<b>", "<b>", 0, 12, 0, "宋体"},
        {"#12", "#12", 0, 12, 0, "宋体"},
        {"<c=255>ab<>c", "abc", 0, 12, 0, "宋体"},
        {"<s=240>a", "a", 0, 16, 0, "宋体"},
        {"<size=40>a", "a", 0, 30, 0, "宋体"},  // under the cap of 30
        {"<e=b,c=255,s=240>a", "a", 255, 17, RUN_BOLD, "宋体"},
        {"<face=黑体;c=255>a", "a", 255, 12, 0, "黑体"},
        {"<c=255><notify,c=0>a", "a", 255, 12, 0, "宋体"},  // notify takes the tag, nothing else
        {"a<b", "a<b", 0, 12, 0, "宋体"},
        {"#R红", "红", 255, 12, 0, "宋体"},
        // Sizes never overflow into a small one: 64 bits, then the cap; negative ones give 1.
        {"<s=99999999999999999999>a", "a", 0, 30, 0, "宋体"},
        {"<s=2147483647>a", "a", 0, 30, 0, "宋体"},
        {"<size=4294967308>a", "a", 0, 30, 0, "宋体"},
        {"<s=-240>a", "a", 0, 1, 0, "宋体"},
        // A lead byte right before the end is one byte, never paired with the terminator.
        {"ab\x81", "ab", 0, 12, 0, "宋体"},
    };
    for (const ChatCase& c : cases) {
        SCOPED_TRACE(c.markup);
        RecordingChatView* view = MakeChat();
        view->AppendText(c.markup);
        ASSERT_EQ(Text(view), c.text);
        const TextRun* last = Runs(view).back();
        EXPECT_EQ(last->color, c.color);
        EXPECT_EQ(last->height, c.size);
        EXPECT_EQ(last->flags & (RUN_BOLD | RUN_ITALIC | RUN_UNDERLINE), c.style);
        EXPECT_STREQ(last->font, c.face);
        // The style of the call's start is back afterwards.
        EXPECT_EQ(view->Style().color, 0u);
        EXPECT_EQ(view->GetFontSize(), 12);
    }
}

TEST_F(ChatViewTest, LongFaceNameIsCutOnACharacterBoundary) {
    RecordingChatView* view = MakeChat();
    // 40 bytes: one Latin letter, then Chinese characters; 31 bytes would split the sixteenth.
    std::string face = "x";
    while (face.size() < 40) face += "黑";
    view->AppendText(("<face=" + face + ">a").c_str());
    const std::string got = Runs(view).back()->font;
    EXPECT_EQ(got, face.substr(0, 31));
    EXPECT_EQ(got.size(), 31u);  // 'x' and fifteen whole characters
}

TEST_F(ChatViewTest, SelfLinksWithLinksOnAndOff) {
    RecordingChatView* on = MakeChat(RTV_LINKS);
    on->AppendText("看<e=l>等级说明<>后面");
    EXPECT_EQ(Text(on), "看等级说明后面");
    std::vector<TextRun*> linked;
    for (TextRun* r : Runs(on))
        if (r->flags & RUN_LINK) linked.push_back(r);
    ASSERT_EQ(linked.size(), 4u);
    EXPECT_EQ(Runs(on).back()->flags & RUN_LINK, 0u);

    RecordingChatView* off = MakeChat(0);
    off->AppendText("看<url=l>等级说明<>后面");
    EXPECT_EQ(Text(off), "看等级说明后面");
    for (TextRun* r : Runs(off)) EXPECT_EQ(r->flags & RUN_LINK, 0u);

    // Without a closing "<>" the tag is only taken.
    RecordingChatView* open = MakeChat(RTV_LINKS);
    open->AppendText("<e=l>ab");
    EXPECT_EQ(Text(open), "ab");
    for (TextRun* r : Runs(open)) EXPECT_EQ(r->flags & RUN_LINK, 0u);
}

TEST_F(ChatViewTest, EmoticonsByTheirPicture) {
    AddPicture("pnf微笑", 20, 20, 3);
    RecordingChatView* view = MakeChat();
    view->AppendText("a#微笑b#大哭c");
    const auto runs = Runs(view);
    ASSERT_EQ(runs.size(), 7u);  // a, the face, b, then "#大哭" as text, c
    EXPECT_TRUE(runs[1]->flags & RUN_OBJECT);
    auto* face = dynamic_cast<InlineObject*>(m_objects->GetObjectById(int(runs[1]->code)));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetData(), "#微笑");
    EXPECT_EQ(Text(view), "a#微笑b#大哭c");  // the unknown code stays text
}

TEST_F(ChatViewTest, EscapedTextStartsNoTagAndKeepsEmoticonsAndColours) {
    AddPicture("pnf微笑", 20, 20);
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"<url=http://e.test>x<>", "<url=http://e.test>x<>"},
        {"#<b>", "<b>"},
        {"##<u>", "#<u>"},
        {"a>b", "a>b"},
        {"#R红", "红"},
        // A byte above 0x80 pairs with the next one as the scanner reads it, '#' included.
        {"\xff#<s=999>a", "\xff#<s=999>a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        RecordingChatView* view = MakeChat(RTV_LINKS);
        view->AppendText(EscapeMarkup(c.raw).c_str());
        EXPECT_EQ(Text(view), c.shown);
        for (TextRun* r : Runs(view)) {
            EXPECT_EQ(r->flags & (RUN_LINK | RUN_UNDERLINE | RUN_BOLD), 0u);
            EXPECT_EQ(r->height, 12);
        }
    }
    RecordingChatView* view = MakeChat();
    view->AppendText(EscapeMarkup("#微笑").c_str());
    ASSERT_EQ(Runs(view).size(), 1u);
    EXPECT_TRUE(Runs(view)[0]->flags & RUN_OBJECT);
    // A trail byte that looks like '<' or '>' is part of its character.
    EXPECT_EQ(EscapeMarkup("\x81<"), "\x81<");
    EXPECT_EQ(EscapeMarkup("<"), "#<");
}

class ChatOpenTest : public ChatViewTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qsjp_chat_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("QSJP_PROGRAM_DIR", m_dir.c_str(), 1);
        plat::ResetProgramDir();
        ASSERT_EQ(std::system(("mkdir -p '" + m_dir + "/temp/shots' '" + m_dir + "/bin'").c_str()),
                  0);
        plat::SetShellRecorder(
            [this](const std::vector<std::string>& argv) { m_started.push_back(argv.back()); });
    }
    void TearDown() override {
        plat::SetShellRecorder({});
        ::unsetenv("QSJP_PROGRAM_DIR");
        plat::ResetProgramDir();
        EXPECT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0);
    }
    std::string m_dir;
    std::vector<std::string> m_started;
};

TEST_F(ChatOpenTest, LocalFoldersOpenOnlyInsideTheTempFolder) {
    RecordingChatView* view = MakeChat(RTV_LINKS);
    // The screenshot notice's link to the temp folder opens that folder directly.
    const std::string shots = m_dir + "/temp/shots";
    view->AppendText(("<url_text=" + shots + ",临时目录>").c_str());
    EXPECT_EQ(Text(view), "临时目录");
    EXPECT_TRUE(Runs(view)[0]->flags & RUN_LINK);
    view->OpenUrl(shots.c_str());
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0], m_dir + "/temp/shots");
    EXPECT_TRUE(view->browsed.empty());

    m_started.clear();
    for (const std::string& refused : {std::string("/etc"), m_dir + "/temp/shots/../../bin",
                                       m_dir + "/bin", std::string("C:\\x.exe")}) {
        SCOPED_TRACE(refused);
        view->OpenUrl(refused.c_str());
    }
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(view->browsed.empty());

    view->OpenUrl("http://a.test/");
    EXPECT_EQ(view->browsed, std::vector<std::string>{"http://a.test/"});
    EXPECT_TRUE(m_started.empty());
}

TEST_F(ChatViewTest, LevelLinkAsksTheTableViewAndOpensNothingElse) {
    auto* game = new RecordingService;
    m_objects->AddObject(game, nullptr);
    game->SetName("MainGame");
    RecordingChatView* view = MakeChat(RTV_LINKS);
    view->OpenUrl("查看等级说明");
    ASSERT_EQ(game->events.size(), 1u);
    EXPECT_EQ(game->events[0].code, CMD_LEVEL_HELP);
    EXPECT_TRUE(view->browsed.empty());
    view->OpenUrl("http://a.test/");
    EXPECT_EQ(game->events.size(), 1u);
    EXPECT_EQ(view->browsed.size(), 1u);
}

// The source column a pixel came from: its red value in steps of 16 (blending may round down).
int Column(const CanvasEntity* canvas, int x, int y) {
    return (int(canvas->GetPixel(x, y) & 0xFF) + 8) / 16;
}

TEST_F(ChatViewTest, BackgroundPicturesKeepTheirEnds) {
    // A 10-wide picture whose columns are told apart by their red value, stretched to 30.
    blit_test::OwnedPicture pic;
    std::vector<uint32_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) px.push_back(0xFF000000u + uint32_t(x) * 0x100000u);
    blit_test::Make32(pic, 10, 4, px, PICF_ALPHA, 1);
    PictureView view;
    view.record = &pic.r;
    view.width = 10;
    view.height = 4;
    RecordingChatView* chat = MakeChat();
    ASSERT_EQ(chat->DrawPicture(&view, 0, 0, 30, 4), 1);
    CanvasEntity* back = chat->GetBackCanvas();
    std::vector<int> columns;
    for (int x = 0; x < 30; ++x) columns.push_back(Column(back, x, 1));
    // The left half as it is, the two centre columns stretched over 20, the right half flush.
    const std::vector<int> want = {0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                   6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 5, 6, 7, 8, 9};
    EXPECT_EQ(columns, want);
    // Wide enough: drawn unchanged.
    ASSERT_EQ(chat->DrawPicture(&view, 0, 2, 8, 4), 1);
    EXPECT_EQ(Column(back, 9, 3), 9);
}

}  // namespace
