// The rich text view's layout, line limit, scrolling, scroll bar, coalesced and cached redraw,
// and the link hover and clicks.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/input_state.h"
#include "engine/picture_entity.h"
#include "engine_ui/inline_object.h"
#include "engine_ui/link_object.h"
#include "engine_ui/scroll_bar.h"
#include "platform/shell.h"
#include "tests/engine_ui/rich_text_fixture.h"

namespace {

// In these tests a one-byte cell is half the font size wide and a two-byte one the full size, so
// text at 12 has cells of 6 and 12. Unless a spacing is set, a line starts trunc(size * 1.2) below
// the one before it.
class ViewTest : public RichTextTest {};

TEST_F(ViewTest, LinesAdvanceByTheSpacingFactorOrByPixels) {
    RichText* view = Make(300, 100, 0);
    view->AppendText("a\nb");
    EXPECT_EQ(Runs(view)[2]->lineTop, 14);  // trunc(12 * 1.2)
    // One line feed makes a line count of 1: the open line holding "b" is not counted yet.
    EXPECT_EQ(view->GetLineCount(), 1);
    RichText* spaced = Make(300, 100, 0);
    // A spacing of 3 is taken as pixels between lines, not as a factor: 12 + 3 = 15.
    spaced->SetLineSpacing(3);
    spaced->AppendText("a\nb");
    EXPECT_EQ(Runs(spaced)[2]->lineTop, 15);
}

TEST_F(ViewTest, LinesWrapAtTheViewWidthAndATallerRunReplacesItsLine) {
    RichText* view = Make(30, 100, 0);  // five one-byte cells of 6
    view->AppendText("abcdefg");
    auto runs = Runs(view);
    // The fifth cell runs from 24 to 30 and just fits. The sixth would end at 36, so it starts the
    // next line.
    EXPECT_EQ(runs[4]->x, 24);
    EXPECT_EQ(runs[5]->x, 0);
    EXPECT_EQ(runs[5]->lineTop, 14);

    RichText* tall = Make(300, 100, 0);
    tall->AppendText("ab");
    // The two appends share one line because no line feed came between them. Runs stand on the
    // bottom of their line, so the 12 high "a" and "b" already placed must move down by 20 - 12 =
    // 8, while "c" fills the whole height.
    tall->AppendText("<size=20>c");  // continues the line, which grows to 20
    runs = Runs(tall);
    EXPECT_EQ(runs[0]->y, 8);
    EXPECT_EQ(runs[1]->x, 6);
    EXPECT_EQ(runs[1]->y, 8);
    EXPECT_EQ(runs[2]->x, 12);
    EXPECT_EQ(runs[2]->y, 0);
    tall->AppendText("\nd");
    // Run 3 is the line feed and run 4 is "d". The advance comes from the grown height of 20, not
    // from the 12 of the first runs.
    EXPECT_EQ(Runs(tall)[4]->lineTop, 24);  // trunc(20 * 1.2)
}

TEST_F(ViewTest, ARunWiderThanTheViewLosesNothing) {
    RichText* view = Make(20, 100, 0);
    // At size 40 the two-byte character is 40 wide in a view of 20, so it fits on no line. It must
    // still get a line of its own, with "a" above and "b" below, and the layout must neither drop
    // it nor keep looking for room.
    view->AppendText("a<size=40>中<>b");
    const auto runs = Runs(view);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(view->GetRunCount(), 3);
    EXPECT_GE(runs[1]->lineTop, runs[0]->Bottom());
    EXPECT_GE(runs[2]->lineTop, runs[1]->Bottom());
    view->Redraw(false);  // drawn clipped to the canvas
}

TEST_F(ViewTest, SingleLineRunsSitOnePixelAboveTheBottom) {
    RichText* view = Make(40, 30, RTV_HORIZONTAL);
    // Ten letters need 60 pixels in a view of 40. The line feed is run 10 at x 60 and "k" follows
    // it on the same line, so twelve cells of 6 give the content width of 72.
    view->AppendText("abcdefghij\nk");  // never wraps
    const auto runs = Runs(view);
    EXPECT_EQ(runs[0]->y, 30 - 12 - 1);
    EXPECT_EQ(runs[10]->x, 60);
    EXPECT_EQ(runs[11]->lineTop, runs[0]->lineTop);
    EXPECT_EQ(view->GetContentWidth(), 72);  // the line feed is a cell too
}

TEST_F(ViewTest, TheLineLimitDropsWholeFirstLinesAndKeepsPositions) {
    RichText* view = Make(300, 20, 0);
    view->SetMaxLines(2);
    view->AppendText("a\nb\n");
    // This third line feed exceeds the limit of 2, so "a" goes together with its line feed.
    view->AppendText("c\n");
    EXPECT_EQ(view->GetLineCount(), 2);
    EXPECT_EQ(Text(view), "b\nc\n");
    EXPECT_EQ(view->Head()->lineTop, 14);  // not moved up
    // The content starts where the dropped line's cells ended, at 12, and not at the next line's
    // top of 14. Its height of 28 then reaches to 40, the bottom of "c", which puts the end of
    // scrolling for a view of 20 at 40 - 20 = 20.
    EXPECT_EQ(view->GetContentTop(), 12);
    view->ScrollToEnd();
    EXPECT_EQ(view->GetScrollY(), 12 + 28 - 20);

    // A limit below 1 stops when nothing more can be dropped.
    view->SetMaxLines(0);
    // The new limit takes effect at once, without waiting for an append.
    EXPECT_EQ(Text(view), "c\n");
    view->AppendText("d");
    EXPECT_EQ(Text(view), "c\nd");
}

// The first run under a height, as the redraw and the wheel ask for it through the line index,
// is the one a scan from the first run finds, for every height of the content, through appends
// (to an open line too, which a taller run makes grow), the line cap (also dropping runs the
// index had not reached), deletes, hidden and shown runs, a new width and clearing.
TEST_F(ViewTest, TheLineIndexFindsTheRunTheScanFinds) {
    RecordingRichText* view = Make(60, 40, 0);
    // Compares the index with a plain scan at each height, from 3 above the content to past its
    // end, so the answers before the first run and after the last one, where the scan finds null,
    // are checked too. An ASSERT inside the lambda leaves only the lambda: a failing step ends its
    // own sweep and the later steps still run.
    const auto agrees = [&](const char* step) {
        SCOPED_TRACE(step);
        const int top = view->GetContentTop();
        for (int y = top - 3; y < top + view->GetContentHeight() + 30; ++y) {
            const TextRun* scan = nullptr;
            for (const TextRun* r = view->Head(); r && !scan; r = r->next)
                if (!(r->flags & RUN_HIDDEN) && r->Bottom() > y) scan = r;
            ASSERT_EQ(view->FindRunAt(y), scan) << "y " << y;
        }
    };
    agrees("empty");
    view->SetMaxLines(6);
    // The view holds ten cells of 6, so the fifteen letters of the second line break after the
    // tenth.
    view->AppendText("ab\ncdefghijklmnopq\n");  // the second line wraps
    agrees("appended");
    view->AppendText("rs");
    agrees("an open line");
    // The 20 high run moves the bottoms of "r" and "s" down after they were laid out, so anything
    // the index remembered about this line from the sweep before is out of date.
    view->AppendText("<size=20>t<>u\n");
    agrees("the open line grown taller");
    for (int i = 0; i < 4; ++i) view->AppendText("vw\n");
    agrees("the cap dropped lines");
    // Twelve new lines against a limit of six push out all the earlier text, leaving lines of just
    // an "x" and a line feed.
    for (int i = 0; i < 12; ++i) view->AppendText("x\n");  // past every run indexed
    agrees("the cap dropped what the index covered");
    // The list is taken only now because the cap has dropped the runs of earlier steps. With two
    // runs a line, run 2 is the "x" of the second line and run 5 the line feed of the third.
    std::vector<TextRun*> runs = Runs(view);
    view->DeleteRuns(runs[2], runs[5]);
    agrees("deleted");
    view->HideRunAt(0);
    agrees("hidden");
    view->ShowAllRuns();
    agrees("shown");
    view->Resize(30, 40);
    agrees("narrower");
    view->Clear();
    agrees("cleared");
    view->AppendText("<size=20>a<>b\nc");
    agrees("appended again");
}

TEST_F(ViewTest, AppendsWithinFiveMillisecondsCostOneRedraw) {
    RecordingRichText* view = Make(300, 100, 0);
    // Counting starts after Make, so redraws that belong to creating the view do not matter.
    view->redraws = 0;
    view->AppendText("a");
    view->AppendText("b");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(view->redraws, 1);

    RecordingRichText* now = Make(300, 100, RTV_IMMEDIATE);
    now->redraws = 0;
    now->AppendText("a");
    now->AppendText("b");
    // An immediate view redraws inside each append, so two appends give two redraws without a
    // frame.
    EXPECT_EQ(now->redraws, 2);
}

TEST_F(ViewTest, AMaskedViewDrawsAStarPerByte) {
    RichText* view = Make(300, 100, RTV_MASKED | RTV_IMMEDIATE);
    // Glyphs drawn while the view was made are thrown away. The immediate flag then lets the
    // append draw without a frame.
    m_fake->m_drawn.clear();
    // One byte for "a" and two for the other character make three stars.
    view->AppendText("a中");
    EXPECT_EQ(std::u32string(m_fake->m_drawn.begin(), m_fake->m_drawn.end()), U"***");
}

TEST_F(ViewTest, OnePixelMoreContentShowsTheBarAndRewraps) {
    AddPicture("ScrollBar_VertBack", 16, 40);
    m_core.SetStringSetting(CFG_SCROLLBAR_VERT_BACK, "ScrollBar_VertBack");
    RichText* view = Make(60, 46, RTV_SCROLLBAR | RTV_IMMEDIATE, 10);
    ASSERT_NE(view->GetVScrollBar(), nullptr);
    // The font size is 10 here, so lines advance by trunc(10 * 1.2) = 12 and the last one ends at
    // 36 + 10 = 46, the view's height. Content that just fits must not bring up the bar.
    view->AppendText("a\nb\nc\nd");  // lines at 0, 12, 24, 36: exactly 46 high
    EXPECT_EQ(view->GetContentHeight(), 46);
    EXPECT_FALSE(view->IsVScrollBarShown());
    EXPECT_EQ(view->GetViewWidth(), 60);
    // The 11 high run joins the line of "d" and makes the content 36 + 11 = 47 high. The bar takes
    // its picture's 16 pixels from the text, leaving 60 - 16 = 44.
    view->AppendText("<size=11>e");  // one pixel taller
    EXPECT_TRUE(view->IsVScrollBarShown());
    EXPECT_EQ(view->GetViewWidth(), 44);
    EXPECT_EQ(view->GetVScrollBar()->GetWidth(), 16);
    view->Clear();
    EXPECT_FALSE(view->IsVScrollBarShown());
    EXPECT_EQ(view->GetViewWidth(), 60);
}

TEST_F(ViewTest, WheelStepsMoveThreeLinesWithinTheContent) {
    RichText* view = Make(100, 50, 0);
    for (int i = 0; i < 20; ++i) view->AppendText("line\n");
    view->ScrollToTop();
    EventRecord wheel;
    MakeEventRecord(&wheel, view->GetId(), EVT_WHEELDOWN, 0, 0);
    view->SendEvent(&wheel);
    // A wheel step counts lines by the font size of 12, not by the line advance of 14.
    EXPECT_EQ(view->GetScrollY(), 3 * 12);
    // The content is 19 * 14 + 12 = 278 high, so scrolling ends at 228. Steps of 36 do not divide
    // that, so the last one has to be cut short.
    for (int i = 0; i < 50; ++i) view->SendEvent(&wheel);
    EXPECT_EQ(view->GetScrollY(), view->GetContentHeight() - 50);  // the end, not past it
    MakeEventRecord(&wheel, view->GetId(), EVT_WHEELUP, 0, 0);
    for (int i = 0; i < 50; ++i) view->SendEvent(&wheel);
    EXPECT_EQ(view->GetScrollY(), 0);
}

TEST_F(ViewTest, ACachedRedrawAfterAScrollEqualsAFullOne) {
    RichText* view = Make(120, 60, 0);
    for (int i = 0; i < 12; ++i) view->AppendText("ab中c\n<c=255>dd<e=u>e\n");
    view->ScrollToTop();
    view->Redraw(false);
    // With 20 of 60 rows scrolled away, 40 rows of the earlier drawing still apply, which is the
    // case where the cached redraw can reuse pixels.
    view->SetScrollOffset(20);  // less than a view height
    view->Redraw(true);
    const CanvasEntity* text = view->GetTextCanvas();
    const size_t n = size_t(text->GetCanvasWidth()) * text->GetCanvasHeight();
    // The pixels are copied because the full redraw below writes to the same canvas.
    const std::vector<uint32_t> cached(text->GetBits(), text->GetBits() + n);
    view->Redraw(false);
    EXPECT_EQ(std::vector<uint32_t>(text->GetBits(), text->GetBits() + n), cached);
    // Two blank canvases would compare equal too, so some pixels must be set for the comparison to
    // mean anything.
    size_t set = 0;
    for (uint32_t p : cached) set += p != 0;
    EXPECT_GT(set, 0u);
}

// A line drawn, then given taller runs (the summary's " <size=14>===" after a space), and a
// line whose smaller runs were drawn before a run of its own height came: the cached redraw
// draws every run new since the last one, whatever its height.
TEST_F(ViewTest, ACachedRedrawDrawsEveryRunAddedSinceOnAMixedHeightLine) {
    for (const auto& [first, then] :
         {std::pair{" ", "<size=14>===x==="}, std::pair{"<size=14>A<size=12>b", "<size=14>C"}}) {
        SCOPED_TRACE(then);
        RichText* view = Make(200, 60, 0);
        view->AppendText(first);
        // This draws the line at its first state, so the cached redraw has older pixels to build
        // on when the new runs arrive.
        view->Redraw(false);
        view->AppendText(then);
        view->Redraw(true);
        const CanvasEntity* text = view->GetTextCanvas();
        const size_t n = size_t(text->GetCanvasWidth()) * text->GetCanvasHeight();
        const std::vector<uint32_t> cached(text->GetBits(), text->GetBits() + n);
        view->Redraw(false);
        EXPECT_EQ(std::vector<uint32_t>(text->GetBits(), text->GetBits() + n), cached);
    }
}

TEST_F(ViewTest, InlineObjectsArePlacedByTheRedrawAndGoWithTheirRuns) {
    AddPicture("pic", 10, 10);
    RichText* view = Make(200, 100, RTV_IMMEDIATE);
    view->AppendText("ab<z=pic>");
    ASSERT_EQ(view->DrawnObjects().size(), 1u);
    EntityBase* object = m_objects->GetObjectById(view->DrawnObjects()[0]);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsVisible());
    // Two cells of 6 stand before the picture.
    EXPECT_EQ(object->GetLeft(), view->GetTextCanvas()->GetLeft() + 12);
    // The id is kept because the object may be destroyed after Clear, so it is looked up again and
    // the old pointer is not used. The removal is given two frames to take place.
    const int id = object->GetId();
    view->Clear();
    Frame();
    Frame();
    EXPECT_EQ(m_objects->GetObjectById(id), nullptr);
}

// ---- links ----

class LinkTest : public RichTextTest {
protected:
    // Shell commands are recorded here instead of being run. The recorder holds a pointer to this
    // fixture, so TearDown has to take it out before the fixture is destroyed.
    void SetUp() override {
        plat::SetShellRecorder(
            [this](const std::vector<std::string>& argv) { shell.push_back(argv); });
    }
    void TearDown() override { plat::SetShellRecorder({}); }
    // The event carries the address of a local InputState, so it must be handled before this
    // method returns. That is why it is sent and not posted.
    void Mouse(RichText* view, int code, plat::POINT at) {
        InputState state;
        state.x = at.x;
        state.y = at.y;
        EventRecord e;
        MakeEventRecord(&e, view->GetId(), code, 0, reinterpret_cast<intptr_t>(&state));
        view->SendEvent(&e);
    }
    TextRun* FirstLinkRun(RichText* view) {
        for (TextRun* r : Runs(view))
            if (r->flags & RUN_LINK) return r;
        return nullptr;
    }
    std::vector<std::vector<std::string>> shell;
};

TEST_F(LinkTest, AClickPostsOneOpenCommandWhoseTextOutlivesTheLink) {
    RecordingRichText* view = Make(300, 100, RTV_LINKS);
    view->AppendText("go <url_text=https://example.com/p,here> now");
    TextRun* run = FirstLinkRun(view);
    ASSERT_NE(run, nullptr);
    LinkObject* link = view->FindLinkObject(run);
    ASSERT_NE(link, nullptr);
    Mouse(view, EVT_LBUTTONDOWN, Over(view, run));
    EXPECT_TRUE(view->opened.empty());       // posted, not sent
    m_objects->RemoveObject(link->GetId());  // the link goes before the command is handled
    Frame();
    Frame();
    EXPECT_EQ(view->opened, std::vector<std::string>{"https://example.com/p"});

    // The owner gone first: the command is dropped and its copy freed (ASan).
    view->AppendText("<url_text=https://example.com/q,again>");
    // The first link's object was removed above, so a link start counts only if an object is still
    // found for it. The loop keeps the last match, which is the link just appended.
    TextRun* again = nullptr;
    for (TextRun* r : Runs(view))
        if ((r->flags & RUN_LINK_START) && view->FindLinkObject(r)) again = r;
    ASSERT_NE(again, nullptr);
    Mouse(view, EVT_LBUTTONDOWN, Over(view, again));
    // The command is still waiting at this point, as no frame has run since the click.
    m_objects->RemoveObject(view->GetId());
    Frame();
}

TEST_F(LinkTest, TheDefaultOpenGoesThroughTheShellWithOneArgument) {
    // A plain RichText is used because the recording view notes opened targets in its own list.
    // Make is not used for it, so place and font size are set by hand.
    auto* view = new RichText;
    m_objects->AddObject(view, nullptr);
    ASSERT_EQ(view->Create(300, 100, RTV_LINKS, 0), 1);
    view->MoveTo(400, 300);
    view->SetFontSize(12);
    view->AppendText("<url_text=https://example.com/a?b=1&c=2,x><url_text=file:///etc/passwd,y>");
    // Each link shows a single letter, so runs 0 and 1 are the two links.
    const auto runs = Runs(view);
    Mouse(view, EVT_LBUTTONDOWN, Over(view, runs[0]));
    Mouse(view, EVT_LBUTTONDOWN, Over(view, runs[1]));
    Frame();
    Frame();
    ASSERT_EQ(shell.size(), 1u);  // "file:" refused
    // The address stays one element of the argument list, so its "&" and "?" are not read as shell
    // syntax.
    EXPECT_EQ(shell[0], (std::vector<std::string>{"xdg-open", "https://example.com/a?b=1&c=2"}));
}

TEST_F(LinkTest, HoverEntersOverAndLeavesTheLink) {
    AddPicture("glow", 40, 10);
    RecordingEntity* cursor = Add(0, 0);
    // The view's cursor events reach this entity through its name, so the name has to be this one.
    cursor->SetName("object_cursor");
    RichText* view = Make(300, 100, RTV_LINKS);
    // The third item names the picture used as the link's highlight.
    view->AppendText("x<url_text=https://a.b,link,glow>y");
    TextRun* run = FirstLinkRun(view);
    LinkObject* link = view->FindLinkObject(run);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->GetHighlight(), nullptr);
    Mouse(view, EVT_MOUSEMOVE, Over(view, run));
    EXPECT_EQ(view->HoveredLink(), link);
    EXPECT_TRUE(link->GetHighlight()->IsVisible());
    EXPECT_EQ(link->GetHighlight()->GetAlpha(), 0.0);  // fading in from nothing
    ASSERT_FALSE(cursor->events.empty());
    EXPECT_EQ(cursor->events.back().code, EVT_CURSOR_HAND);
    // Twenty frames of 40 give the fade time to finish, and the alpha must stop at exactly 1.
    for (int i = 0; i < 20; ++i) Frame(40);
    EXPECT_EQ(link->GetHighlight()->GetAlpha(), 1.0);
    // The last run is the "y" after the link, so the pointer leaves the link but stays in the
    // view.
    Mouse(view, EVT_MOUSEMOVE, Over(view, Runs(view).back()));
    EXPECT_EQ(view->HoveredLink(), nullptr);
    EXPECT_FALSE(link->GetHighlight()->IsVisible());
    EXPECT_EQ(cursor->events.back().code, EVT_CURSOR_ARROW);
}

TEST_F(LinkTest, AButtonsFramesAndItsOneCommand) {
    AddPicture("btn", 20, 10, 4);
    RecordingRichText* view = Make(300, 100, RTV_LINKS);
    auto* button = new InlineObject;
    m_objects->AddObject(button, nullptr);
    PictureView none;
    EXPECT_EQ(button->GetText(), "[未知物体]");
    // A width and height of 0 take the size of one frame of the picture, here 20 wide.
    button->CreateButton("btn", view->GetId(), 0, 0);
    EXPECT_EQ(button->GetText(), "[按钮]");
    EXPECT_EQ(button->GetWidth(), 20);
    button->SetData("https://x.y/z");
    // Sends one event to the button and answers the frame it shows afterwards: 0 at rest, 1 under
    // the pointer, 2 pressed and 3 disabled.
    auto send = [&](int code) {
        EventRecord e;
        MakeEventRecord(&e, button->GetId(), code, 0, 0);
        button->SendEvent(&e);
        return button->GetBodyFrame();
    };
    EXPECT_EQ(send(EVT_MOUSEENTER), 1);
    EXPECT_EQ(send(EVT_LBUTTONDOWN), 2);
    EXPECT_EQ(send(EVT_CLICK), 1);
    EXPECT_EQ(send(EVT_MOUSELEAVE), 0);
    button->EnableWithEvent(false);
    EXPECT_EQ(button->GetBodyFrame(), 3);
    button->EnableWithEvent(true);
    // Enabling shows frame 1 even though the pointer left before the button was disabled, so the
    // state before disabling is not restored.
    EXPECT_EQ(button->GetBodyFrame(), 1);
    Frame();
    // The press and the click together open the target once.
    EXPECT_EQ(view->opened, std::vector<std::string>{"https://x.y/z"});
}

}  // namespace

namespace {

TEST_F(ViewTest, ARemovedViewTakesAllItsObjectsWithIt) {
    AddPicture("pic", 8, 8);
    // Inline pictures drawn and not drawn, links, the selection canvas and the caret.
    for (uint32_t flags :
         {0u, uint32_t(RTV_LINKS), uint32_t(RTV_SELECTABLE | RTV_CARET | RTV_LINKS)}) {
        SCOPED_TRACE(flags);
        // Counted before the view exists, so the view and whatever it created must be gone for the
        // numbers to match.
        const int before = m_objects->GetEntityCount();
        RichText* view = Make(60, 30, flags);
        // Eight lines at an advance of at least 14 do not fit into a height of 30, so some
        // pictures are left undrawn. Without the links flag the tag gives plain text and no link
        // object.
        for (int i = 0; i < 8; ++i) view->AppendText("ab<z=pic><url_text=https://a.b,link>\n");
        m_objects->RemoveObject(view->GetId());
        for (int i = 0; i < 4; ++i) Frame();
        EXPECT_EQ(m_objects->GetEntityCount(), before);
    }
}

}  // namespace

namespace {

TEST_F(ViewTest, AnAutoHeightViewFitsItsContentAndKeepsItsTop) {
    RichText* view = Make(200, 100, RTV_AUTOHEIGHT);
    // The view first shrinks from 100 to 26 and later grows to 54, so the top is checked against
    // this value in both directions.
    const double top = view->GetTop();
    view->AppendText("a\nb");
    EXPECT_EQ(view->GetViewHeight(), 26);  // 14 + 12
    EXPECT_EQ(view->GetHeight(), 26);
    EXPECT_EQ(view->GetTop(), top);
    view->AppendText("\nc\nd");
    // Three advances of 14 and a last line of 12.
    EXPECT_EQ(view->GetViewHeight(), 54);
    EXPECT_EQ(view->GetTop(), top);
}

}  // namespace
