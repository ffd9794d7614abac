// The markup language: one table of texts and the runs they give, then faces, links with links
// on and off, inline pictures and buttons, and the notices that carry their text on the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_ui/inline_object.h"
#include "engine_ui/link_object.h"
#include "tests/engine_ui/rich_text_fixture.h"

namespace {

constexpr uint32_t kBase = 0x010101;

struct Expect {
    std::string text;              // the runs' characters
    std::vector<uint32_t> colors;  // one per run; empty: all kBase
    uint32_t flagsOfLast = 0;      // style bits the last run must carry (besides its size bit)
};

struct MarkupCase {
    const char* markup;
    Expect want;
};

Expect Want(std::string text, std::vector<uint32_t> colors = {}, uint32_t flags = 0) {
    return Expect{std::move(text), std::move(colors), flags};
}

class MarkupTest : public RichTextTest {};

TEST_F(MarkupTest, TextsBecomeTheseRuns) {
    AddPicture("pic", 8, 8);
    const MarkupCase cases[] = {
        {"<c=255>ab<>cd", Want("abcd", {255, 255, kBase, kBase})},
        // "<>" goes back to the style of the call's start, not to the one before the last tag.
        {"<c=255>a<e=b>b<>c", Want("abc", {255, 255, kBase}, 0)},
        {"x##y#<z#>#/", Want("x#y<z>/")},
        {"#r红#q#12", Want("红#q#12", {255, 255, 255, 255, 255, 255})},
        {"#Bx#Gx#Kx#Wx#Yx", Want("xxxxx", {0xFF0000, 0x00FF00, 0, 0xFFFFFF, 0x00FFFF})},
        {"a<b", Want("a<b")},
        {"<foo>", Want("<foo>")},
        {"<notify>x", Want("x")},
        {"<color=ff>a", Want("a", {0x0000FF})},
        {"<color=00ff00>a", Want("a", {0x00FF00})},
        {"<c=255,e=b,s=240>a", Want("a", {255}, RUN_BOLD)},
        {"<e=u>a<e=i>b", Want("ab", {}, RUN_UNDERLINE | RUN_ITALIC)},
        {"<z=missing>a", Want("a")},
        {"<z=pic,0,4,4>a", Want("[图片]a")},
        {"<z=pic;c=255>a", Want("a", {255})},  // a style key makes it a style tag only
        {"<z=>a", Want("<z=>a")},
        {"a\r\nb", Want("a\nb")},
        {"ab\x81", Want("ab")},  // a lead byte before the terminator is dropped
        {"#", Want("#")},
        {"#ab", Want("#ab")},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.markup);
        RichText* view = Make(300, 100, 0);
        view->AppendText(c.markup);
        EXPECT_EQ(Text(view), c.want.text);
        const auto runs = Runs(view);
        for (size_t i = 0; i < runs.size(); ++i) {
            const uint32_t want = c.want.colors.empty() ? kBase : c.want.colors[i];
            EXPECT_EQ(runs[i]->color, want) << i;
        }
        if (!runs.empty()) {
            const uint32_t style = runs.back()->flags & (RUN_BOLD | RUN_ITALIC | RUN_UNDERLINE);
            EXPECT_EQ(style, c.want.flagsOfLast);
        }
        // Nothing of a call outlives it.
        EXPECT_EQ(view->Style().color, kBase);
        EXPECT_EQ(view->Style().runFlags, 0u);
    }
}

// A player's text escaped and then followed by the caller's markup: the text shows as it was typed
// and the markup after it still works, whatever the text ends with.
TEST_F(MarkupTest, EscapedTextCannotTakeTheCallersNextTag) {
    struct Case {
        std::string typed, shown;
    };
    const Case cases[] = {
        {"ab", "ab"},
        {"a#", "a#"},              // a last '#' would have escaped the '<' after it
        {"a\x81", "a"},            // a last lead byte would have taken the '<' as its trail
        {"<c=1>n<>", "<c=1>n<>"},  // tags typed by a player stay text
        {"<url_text=x>y", "<url_text=x>y"},
        {"a#<b", "a<b"},  // an escape the text holds stays one
        {"红#", "红#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RichText* view = Make(300, 100, 0);
        view->AppendText((EscapeMarkup(c.typed) + "<c=255>x").c_str());
        EXPECT_EQ(Text(view), c.shown + "x");
        const auto runs = Runs(view);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back()->color, 255u);
    }
}

TEST_F(MarkupTest, RunSizesCodesAndLineFeeds) {
    RichText* view = Make(300, 100, 0);
    view->AppendText("a中\n");
    const auto runs = Runs(view);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->width, 6);
    EXPECT_EQ(runs[0]->flags & RUN_SINGLE, RUN_SINGLE);
    EXPECT_EQ(runs[1]->width, 12);
    EXPECT_EQ(runs[1]->flags & RUN_DOUBLE, RUN_DOUBLE);
    const std::string zhong = "中";
    EXPECT_EQ(runs[1]->code, uint32_t(uint8_t(zhong[0])) | uint32_t(uint8_t(zhong[1])) << 8);
    EXPECT_TRUE(runs[2]->flags & RUN_NEWLINE);

    // Sizes: above the maximum the maximum; below 1 one pixel, never a 65535-wide run.
    view->AppendText("<size=5000>a<size=0>b<size=-3>c");
    const auto more = Runs(view);
    EXPECT_EQ(more[3]->height, 1000);
    EXPECT_EQ(more[4]->height, 1);
    EXPECT_EQ(more[4]->width, 0);
    EXPECT_EQ(more[5]->height, 1);
}

TEST_F(MarkupTest, FacesAreRegisteredAndEachNewFaceKeepsItsOwnEntry) {
    RichText* view = Make(300, 100, 0);
    EXPECT_EQ(view->FaceCount(), 2);  // Create ends in Clear, which keeps the first two
    view->AppendText("<face=黑体>a<face=Alpha>b<face=Beta>c");
    const auto runs = Runs(view);
    EXPECT_STREQ(runs[0]->font, "黑体");
    EXPECT_STREQ(runs[1]->font, "Alpha");  // not overwritten by the next new face
    EXPECT_STREQ(runs[2]->font, "Beta");
    // A face of more than 31 bytes is cut on a character boundary.
    const std::string longFace(40, 'x');
    view->AppendText(("<face=" + longFace + ">d").c_str());
    EXPECT_EQ(std::string(Runs(view)[3]->font), std::string(31, 'x'));
    // Cleared, only the first two faces stay registered.
    view->Clear();
    EXPECT_EQ(view->FaceCount(), 2);
    EXPECT_STREQ(view->Face(1), "黑体");
}

TEST_F(MarkupTest, TheScreenshotNoticeWithLinksOnAndOff) {
    AddPicture("kq系统通知", 30, 12);
    const char* notice =
        " <z=kq系统通知><c=255> 游戏截图已保存到<url_text=/tmp/shots,临时目录><c=255>\r\n";
    RichText* on = Make(400, 100, RTV_LINKS);
    on->AppendText(notice);
    RichText* off = Make(400, 100, 0);
    off->AppendText(notice);
    EXPECT_EQ(Text(off), Text(on));
    EXPECT_EQ(Text(on), " [图片] 游戏截图已保存到临时目录\n");

    std::vector<TextRun*> linked;
    for (TextRun* r : Runs(on))
        if (r->flags & RUN_LINK) linked.push_back(r);
    ASSERT_EQ(linked.size(), 4u);
    for (TextRun* r : linked) {
        EXPECT_EQ(r->color, 0xFF0000u);
        EXPECT_TRUE(r->flags & RUN_UNDERLINE);
    }
    EXPECT_TRUE(linked.front()->flags & RUN_LINK_START);
    EXPECT_TRUE(linked.back()->flags & RUN_LINK_END);
    LinkObject* link = on->FindLinkObject(linked[2]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTarget(), "/tmp/shots");
    EXPECT_EQ(link->GetOwnerId(), on->GetId());

    for (TextRun* r : Runs(off)) {
        EXPECT_FALSE(r->flags & RUN_LINK);
        if (r->flags & RUN_DOUBLE) {
            EXPECT_EQ(r->color, 255u);
        }
    }
}

TEST_F(MarkupTest, UrlTagsAndTheLoadHook) {
    class Loader : public RecordingRichText {
    public:
        int OnUrlLoad(const std::string& a, const std::string& b, int n,
                      const std::string* s) override {
            got = a + "|" + b + "|" + std::to_string(n) + "|" + (s ? *s : "<none>");
            return 1;
        }
        std::string got;
    };
    auto* view = new Loader;
    m_objects->AddObject(view, nullptr);
    ASSERT_EQ(view->Create(300, 100, RTV_LINKS | RTV_URLLOAD, 0), 1);
    view->AppendText("<url=https://a.b/c>");
    EXPECT_EQ(Text(view), "https://a.b/c");
    view->AppendText("<url_load=first,second,TRUE,more>");
    EXPECT_EQ(view->got, "second|first|1|more");
    view->AppendText("<url_text=only>x");  // too few items and nothing else: shown as typed
    EXPECT_EQ(Text(view), "https://a.b/c<url_text=only>x");
}

TEST_F(MarkupTest, ButtonsNeedLinksAndCarryTheirTarget) {
    AddPicture("btn", 20, 10, 4);
    RichText* off = Make(300, 100, 0);
    off->AppendText("<url_btn=https://x.y,btn>");
    EXPECT_EQ(Text(off), "<url_btn=https://x.y,btn>");
    RichText* on = Make(300, 100, RTV_LINKS);
    on->AppendText("<url_btn=https://x.y,btn,30,15>");
    const auto runs = Runs(on);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->flags & (RUN_OBJECT | RUN_BUTTON), RUN_OBJECT | RUN_BUTTON);
    EXPECT_EQ(runs[0]->width, 30);
    EXPECT_EQ(runs[0]->height, 15);
    EXPECT_EQ(on->RunText(runs[0]), "https://x.y");
    auto* button = dynamic_cast<InlineObject*>(m_objects->GetObjectById(int(runs[0]->code)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetData(), "https://x.y");
    EXPECT_EQ(button->GetOwnerId(), on->GetId());
}

TEST_F(MarkupTest, NoticesFreeTheirTextOnce) {
    RichText* view = Make(300, 100, 0);
    for (int code : {int(EVT_NOTICE), int(CMD_RICHTEXT_APPEND_FREE)}) {
        char* text = new char[4];
        std::memcpy(text, "abc", 4);
        EventRecord e;
        MakeEventRecord(&e, view->GetId(), code, reinterpret_cast<intptr_t>(text), 0);
        view->SendEvent(&e);  // ASan: freed here and nowhere else
    }
    EXPECT_EQ(Text(view), "abcabc");
}

}  // namespace
