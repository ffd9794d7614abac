// Selection, caret and editing of the rich text view, and the edit box: pointer hits, drags that
// scroll, double clicks, copy, caret keys, deletion and hiding, then the edit box's keys,
// maximum length, hint, history, Enter and the submit record, and typing through the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "engine_ui/inline_object.h"
#include "engine_ui/rich_edit.h"
#include "platform/display.h"
#include "tests/engine_ui/rich_text_fixture.h"

namespace {

// Feeds pointer, key and character events to rich text views and edit boxes and checks the caret,
// the selection, the plain text and the clipboard that result. Send hands an event straight to its
// target, so most tests need neither a window nor the input module; the last test goes the whole
// way from the display. At turns content coordinates into engine points, which keeps pointer tests
// right while a view is scrolled. With the fake glyphs at size 12 a one-byte character is 6 pixels
// wide and a Chinese one 12, and most expected positions follow from that. A null caret run means
// the end of the text.
class EditTest : public RichTextTest {
protected:
    // The headless display is shared by the tests, so it is reset before each one to keep input
    // state from carrying over.
    void SetUp() override {
        m_display = plat::GetHeadlessDisplay();
        m_display->Reset();
    }
    void Send(EntityBase* target, int code, plat::POINT at, int key = 0, const char* ch = "") {
        InputState s;
        s.x = at.x;
        s.y = at.y;
        s.lastKeyDown = key;
        s.character[0] = ch[0];
        // The second byte is read only when the first is not zero, so the default empty string is
        // not read past its terminator. A two-byte character fills both places.
        s.character[1] = ch[0] ? ch[1] : 0;
        EventRecord e;
        MakeEventRecord(&e, target->GetId(), code, 0, reinterpret_cast<intptr_t>(&s));
        target->SendEvent(&e);
    }
    void Key(EntityBase* box, int vk) { Send(box, EVT_KEYDOWN, {}, vk); }
    // An engine point at content (x, y) of the view.
    static plat::POINT At(const RichText* v, int x, int y) {
        // Content coordinates count from the top of the whole text, so the scroll position is
        // taken off to get the place on screen.
        return plat::POINT{int(v->GetTextCanvas()->GetLeft()) + x - v->GetScrollX(),
                           int(v->GetTextCanvas()->GetTop()) + y - v->GetScrollY()};
    }
    // The defaults give a one-line box; flags of 0 give one that holds several lines.
    RichEdit* Box(int w = 200, int h = 20, uint32_t flags = RTV_HORIZONTAL) {
        auto* box = new RichEdit;
        m_objects->AddObject(box, nullptr);
        // EXPECT is used because gtest's ASSERT returns without a value and does not compile in a
        // function that returns a pointer.
        EXPECT_EQ(box->Create(w, h, flags), 1);
        box->MoveTo(400, 300);
        box->Show();
        box->SetFontSize(12);
        return box;
    }
    static std::string Plain(RichEdit* box) { return box->PlainText(); }
    plat::HeadlessDisplay* m_display = nullptr;
};

TEST_F(EditTest, HalvesOfACharacterPutTheCaretBeforeOrAfterIt) {
    RichText* view = Make(200, 60, RTV_SELECTABLE | RTV_CARET);
    view->AppendText("ab中");
    const auto runs = Runs(view);
    // The characters cover 0 to 6, 6 to 12 and 12 to 24, with middles at 3, 9 and 18. So 1 falls
    // before 'a', 4 before 'b', 14 before the Chinese character and 20 after it.
    EXPECT_EQ(view->FindCaretRunAt(1, 5), runs[0]);
    EXPECT_EQ(view->FindCaretRunAt(4, 5), runs[1]);  // right half of 'a'
    EXPECT_EQ(view->FindCaretRunAt(14, 5), runs[2]);
    EXPECT_EQ(view->FindCaretRunAt(20, 5), nullptr);  // right half of the last: the end
    Send(view, EVT_LBUTTONDOWN, At(view, 4, 5));
    EXPECT_EQ(view->CaretRun(), runs[1]);
    EXPECT_TRUE(view->CaretShown());
    // The caret stands on the left edge of 'b', 6 pixels in, plus half a pixel.
    EXPECT_EQ(view->GetCaretCanvas()->GetLeft(), view->GetTextCanvas()->GetLeft() + 6 + 0.5);
}

TEST_F(EditTest, ADragAboveTheViewScrollsAStepAndSelectsToTheTopLeft) {
    RichText* view = Make(100, 40, RTV_SELECTABLE);
    // Ten lines of 12 pixels are 120 high in a view of 40, which leaves room for the two steps of
    // 36 up.
    for (int i = 0; i < 10; ++i) view->AppendText("abcd\n");
    view->ScrollToEnd();
    const int end = view->GetScrollY();
    Send(view, EVT_LBUTTONDOWN, At(view, 20, end + 30));
    const plat::RECT r = view->GetViewRect();
    Send(view, EVT_DRAG, plat::POINT{r.left + 50, r.top - 20});
    EXPECT_EQ(view->GetScrollY(), end - 36);  // three lines of 12
    // The same point is sent again: each drag event above the view scrolls one more step, even if
    // the pointer has not moved.
    Send(view, EVT_DRAG, plat::POINT{r.left + 50, r.top - 20});
    EXPECT_EQ(view->GetScrollY(), end - 72);
    ASSERT_TRUE(view->HasSelection());
    // The pointer is 50 pixels in, yet the selection starts at column 0 of the topmost visible
    // line.
    EXPECT_EQ(view->SelectionStart(), view->FindCaretRunAt(0, view->GetScrollY()));
    EXPECT_TRUE(view->GetSelectionCanvas()->IsVisible());
    Send(view, EVT_LBUTTONUP, At(view, 0, 0));
    EXPECT_FALSE(view->IsDragging());
}

TEST_F(EditTest, DoubleClicksSelectAChineseCharacterOrAWord) {
    RichText* view = Make(300, 60, RTV_SELECTABLE);
    view->AppendText("中文 hello world\n");
    // A double click arrives after an ordinary press, as from a real mouse; that press also drops
    // the selection of the previous call.
    auto select = [&](int x) {
        Send(view, EVT_LBUTTONDOWN, At(view, x, 5));
        Send(view, EVT_LBUTTONDBLCLK, At(view, x, 5));
        return view->SelectedText();
    };
    // The characters cover 0 to 12 and 12 to 24, a space follows, then "hello" from 30 to 60 and
    // "world" from 66 to 96. Chinese characters are taken singly, Latin letters by the word.
    EXPECT_EQ(select(14), "文");
    EXPECT_EQ(select(2), "中");
    EXPECT_EQ(select(40), "hello");
    EXPECT_EQ(select(80), "world");  // up to the line feed
}

TEST_F(EditTest, CopyGivesPlainTextAndAMaskedViewCopiesNothing) {
    AddPicture("pic", 8, 8);
    RichText* view = Make(300, 60, RTV_SELECTABLE);
    view->AppendText("a<z=pic>b");
    view->SelectAll();
    view->CopySelection();
    // A picture has no text of its own, so the copy holds a fixed placeholder in its place.
    EXPECT_EQ(plat::GetClipboardText(), "a[图片]b");

    RichEdit* masked = Box();
    masked->SetCopyDisabled(true);
    masked->AppendText("secret");
    masked->SelectAll();
    // The marker text tells a refused copy from one that wrote an empty string.
    plat::SetClipboardText("before");
    m_display->KeyDown(0, plat::VK_CONTROL);  // Control held, as GetKeyState sees it
    Key(masked, 'C');
    m_display->KeyUp(0, plat::VK_CONTROL);
    EXPECT_EQ(plat::GetClipboardText(), "before");
}

TEST_F(EditTest, BackspaceDeleteAndTheCaretKeysAtTheEdges) {
    RichEdit* box = Box(200, 60, 0);
    box->AppendText("ab\ncd");
    // x = 1 is in the left half of 'a', so the caret goes to the very start.
    Send(box, EVT_LBUTTONDOWN, At(box, 1, 5));  // before 'a'
    Send(box, EVT_LBUTTONUP, At(box, 1, 5));
    Key(box, plat::VK_BACK);
    EXPECT_EQ(Plain(box), "ab\ncd");  // nothing before the head
    Key(box, plat::VK_UP);
    EXPECT_EQ(box->CaretRun(), box->Head());  // the first line: nothing
    // The caret keeps its column: from the start of the first line it drops to 'c', the start of
    // the second.
    Key(box, plat::VK_DOWN);
    EXPECT_EQ(box->RunText(box->CaretRun()), "c");
    Key(box, plat::VK_DOWN);
    EXPECT_EQ(box->CaretRun(), nullptr);  // the last line: to the end
    Key(box, plat::VK_DOWN);
    EXPECT_EQ(box->CaretRun(), nullptr);
    Key(box, plat::VK_BACK);
    EXPECT_EQ(Plain(box), "ab\nc");
    // Two steps left from the end of "ab\nc" put the caret before the line feed, and deleting that
    // joins the two lines.
    Key(box, plat::VK_LEFT);
    Key(box, plat::VK_LEFT);
    Key(box, plat::VK_DELETE);
    EXPECT_EQ(Plain(box), "abc");
    box->SelectAll();
    // With a selection, Backspace removes all of it instead of one character.
    Key(box, plat::VK_BACK);
    EXPECT_EQ(Plain(box), "");
}

TEST_F(EditTest, AHiddenRunKeepsItsPlaceUntilTheNextLayout) {
    RichText* view = Make(200, 60, 0);
    view->AppendText("abc");
    view->HideRunAt(1);
    // Hiding 'b' does not move 'c', which stays at 2 * 6 = 12 until a layout runs.
    EXPECT_EQ(Runs(view)[2]->x, 12);
    // The new width forces the layout that closes the gap; the later Resize does the same after
    // the run is shown again.
    view->Resize(190, 60);
    EXPECT_EQ(Runs(view)[2]->x, 6);
    view->ShowAllRuns();
    view->Resize(200, 60);
    EXPECT_EQ(Runs(view)[2]->x, 12);
}

TEST_F(EditTest, TheImePointFollowsTheCaret) {
    // The display keeps the input method's position per window, so this test needs a window and a
    // core started on its handle.
    plat::Window window;
    const std::string cls = plat::RegisterWndClass(0);
    ASSERT_TRUE(
        window.CreateEx(0, cls.c_str(), "w", plat::WS_POPUP, plat::RECT{0, 0, 800, 600}, 0, 0));
    m_core.Start(window.m_hWnd);
    RichEdit* box = Box();
    box->AppendText("abc");
    box->UpdateCaret(nullptr);
    const plat::POINT ime = m_display->ImePosition(window.m_hWnd);
    // The caret is after three characters of 6 pixels, so 18 from the left edge of the text.
    EXPECT_EQ(ime.x, int(box->GetTextCanvas()->GetLeft()) + 18);
    EXPECT_EQ(ime.y, int(box->GetTextCanvas()->GetTop()) + box->Head()->lineTop);
    window.DestroyWindow();
}

// ---- the edit box ----

TEST_F(EditTest, TheMaximumLengthCutsWhatWasJustInserted) {
    // Length counts bytes, so a Chinese character takes two. After nine bytes it would make 11 and
    // is dropped whole, never halved; after eight it fits exactly. "XYZ" in the middle of eight
    // bytes loses only its 'Z'.
    struct Case {
        const char* start;
        int caretAfter;  // runs before the caret; -1: at the end
        const char* typed;
        const char* want;
    };
    const Case cases[] = {
        {"123456789", -1, "中", "123456789"},
        {"12345678", -1, "中", "12345678中"},
        {"abcdefgh", 4, "XYZ", "abcdXYefgh"},  // the user's "efgh" after the caret stays
        {"", -1, "abcdefghijkl", "abcdefghij"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RichEdit* box = Box();
        box->SetMaxLength(10);
        box->AppendText(c.start);
        // The index is turned into a run before the second AppendText, as that call inserts at the
        // caret.
        box->UpdateCaret(c.caretAfter < 0 ? nullptr : Runs(box)[size_t(c.caretAfter)]);
        box->AppendText(c.typed);
        EXPECT_EQ(Plain(box), c.want);
    }
}

TEST_F(EditTest, TypingOverASelectionReplacesItWithinTheMaximum) {
    struct Case {
        const char* start;
        int selFrom, selTo;  // runs; selTo -1: to the end
        const char* typed;
        const char* want;
        const char* afterCaret;
    };
    // The selected text is taken off before the room is counted. With "ab" of "abcd" selected, 2
    // bytes remain and 4 of 6 are free, so "XYZWQ" loses its 'Q'. With "bc" selected, two Chinese
    // characters fill the 4 free bytes and the third is dropped.
    const Case cases[] = {
        {"abcd", 0, 2, "XYZWQ", "XYZWcd", "cd"},
        {"abcd", 0, -1, "123456789", "123456", ""},
        {"abcdef", 0, -1, "1", "1", ""},  // a full box still takes what replaces its text
        {"abcd", 1, 3, "中文字", "a中文d", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RichEdit* box = Box();
        box->SetMaxLength(6);
        box->AppendText(c.start);
        // These pointers serve only to set the selection; typing deletes some of the runs, so the
        // list is read anew afterwards.
        const std::vector<TextRun*> runs = Runs(box);
        box->DrawSelection(runs[size_t(c.selFrom)], c.selTo < 0 ? nullptr : runs[size_t(c.selTo)]);
        box->AppendText(c.typed);
        EXPECT_EQ(Plain(box), c.want);
        EXPECT_FALSE(box->HasSelection());
        // The caret stands on a run of the text (or at its end), where the selection ended.
        const std::vector<TextRun*> now = Runs(box);
        // This has to stop the test before the loop below, which would otherwise follow the links
        // of a run that is no longer in the text.
        ASSERT_TRUE(!box->CaretRun() ||
                    std::find(now.begin(), now.end(), box->CaretRun()) != now.end());
        std::string after;
        for (const TextRun* r = box->CaretRun(); r; r = r->next) after += box->RunText(r);
        EXPECT_EQ(after, c.afterCaret);
    }
}

TEST_F(EditTest, AnObjectInsertedOverASelectionReplacesItAndTheHighlightGoes) {
    AddPicture("pic", 8, 8);
    // Makes an 8 x 8 picture object and registers it with the object module before a view takes
    // it.
    auto picture = [this] {
        auto* object = new InlineObject;
        m_objects->AddObject(object, nullptr);
        PictureView view;
        object->CreatePicture(&view, 8, 8);
        return object;
    };
    RichEdit* box = Box();
    box->AppendText("abcd");
    box->SelectAll();
    ASSERT_TRUE(box->GetSelectionCanvas()->IsVisible());
    box->AppendObject(picture());
    EXPECT_EQ(Plain(box), "[控件]");
    EXPECT_FALSE(box->HasSelection());
    EXPECT_FALSE(box->GetSelectionCanvas()->IsVisible());

    // A view without a caret appends at the end; its selection and highlight go all the same.
    RichText* view = Make(200, 60, RTV_IMMEDIATE | RTV_SELECTABLE);
    view->AppendText("abcd");
    view->DrawSelection(Runs(view)[0], Runs(view)[2]);
    view->AppendObject(picture());
    // Four characters and the object: nothing was replaced, since without a caret there is no
    // place to insert at.
    ASSERT_EQ(view->GetRunCount(), 5);
    EXPECT_EQ(Text(view).substr(0, 4), "abcd");
    EXPECT_TRUE(view->LastRun()->flags & RUN_OBJECT);
    EXPECT_FALSE(view->HasSelection());
    EXPECT_FALSE(view->GetSelectionCanvas()->IsVisible());
}

// Deleting runs that a selection ends on takes the selection with them; a selection clear of
// the deleted runs keeps its text.
TEST_F(EditTest, DeletingRunsLeavesNoSelectionOnThem) {
    AddPicture("pic", 8, 8);
    // remove is a plain function pointer, which the lambdas below can convert to because they
    // capture nothing.
    struct Case {
        const char* name;
        int selFrom, selTo;
        void (*remove)(RichText*);
        const char* selected;
    };
    // A selection's end run is not part of the selected text: runs 2 to 4 give "cd". Deleting that
    // end run still drops the selection, as the DeleteRun case shows with 0 to 2 and run 2
    // removed, because the selection would otherwise hold a run that is gone.
    const Case cases[] = {
        {"DeleteRunAt", 0, 2, [](RichText* v) { v->DeleteRunAt(0); }, ""},
        {"DeleteRun", 0, 2, [](RichText* v) { v->DeleteRun(v->Head()->next->next); }, ""},
        {"DeleteRuns", 1, 3, [](RichText* v) { v->DeleteRuns(v->Head(), v->Head()->next->next); },
         ""},
        {"DeleteRuns to the end", 0, 3,
         [](RichText* v) { v->DeleteRuns(v->Head()->next->next->next, nullptr); }, ""},
        {"RemoveObject", 4, -1, [](RichText* v) { v->RemoveObject(int(v->LastRun()->code), true); },
         ""},
        {"clear of the selection", 2, 4, [](RichText* v) { v->DeleteRunAt(0); }, "cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichText* view = Make(200, 60, RTV_IMMEDIATE | RTV_SELECTABLE);
        view->AppendText("abcd<z=pic>");
        const std::vector<TextRun*> runs = Runs(view);
        // The tag becomes a single run after the four characters, which makes it run 4.
        ASSERT_EQ(runs.size(), 5u);
        view->DrawSelection(runs[size_t(c.selFrom)], c.selTo < 0 ? nullptr : runs[size_t(c.selTo)]);
        c.remove(view);
        EXPECT_EQ(view->SelectedText(), c.selected);
        EXPECT_EQ(view->HasSelection(), *c.selected != '\0');
        // The highlight has to follow the selection: gone when the text is empty, still shown when
        // "cd" remains.
        EXPECT_EQ(view->GetSelectionCanvas()->IsVisible(), *c.selected != '\0');
    }
}

TEST_F(EditTest, AFullBoxRefusesEachCharacterAndSaysSo) {
    // Counts the calls of the limit hook, which a derived box overrides.
    class Counting : public RichEdit {
    public:
        void OnLimitReached() override { ++limits; }
        int limits = 0;
    };
    auto* box = new Counting;
    m_objects->AddObject(box, nullptr);
    ASSERT_EQ(box->Create(200, 20, RTV_HORIZONTAL), 1);
    box->SetMaxLength(3);
    for (const char* ch : {"a", "b", "c", "d", "e"}) Send(box, EVT_CHAR, {}, 0, ch);
    EXPECT_EQ(box->PlainText(), "abc");
    // 'd' and 'e' are refused one at a time, and each refusal calls the hook.
    EXPECT_EQ(box->limits, 2);
}

TEST_F(EditTest, ObjectsCountSixAndExportAsControls) {
    // The picture is registered on purpose, so the tag below stays text because of the box and not
    // because the name is unknown.
    AddPicture("pic", 8, 8);
    RichEdit* box = Box();
    auto* object = new InlineObject;
    m_objects->AddObject(object, nullptr);
    PictureView view;
    object->CreatePicture(&view, 8, 8);
    box->AppendText("a");
    box->AppendObject(object);
    box->AppendText("<z=pic>");  // object tags stay text in a box
    // The object counts as the 6 bytes of its exported placeholder, between 1 byte for 'a' and 7
    // for the tag.
    EXPECT_EQ(box->GetTextLength(), 1 + 6 + 7);
    // The caller owns the returned array and frees it with delete[].
    char* text = box->GetPlainText();
    EXPECT_STREQ(text, "a[控件]<z=pic>");
    delete[] text;
}

// Takes the submitted text out of param1, copies it and frees the array before the base class
// records the event. Submitting hands the buffer over, so a receiver that does not free it leaks
// one per Enter.
class Receiver : public RecordingEntity {
public:
    int OnEvent(EventRecord* e) override {
        if (e->code == 80000123) {
            texts.emplace_back(reinterpret_cast<char*>(e->param1));
            delete[] reinterpret_cast<char*>(e->param1);  // the receiver's
        }
        return RecordingEntity::OnEvent(e);
    }
    std::vector<std::string> texts;
};

TEST_F(EditTest, EnterInsertsALineFeedOrSubmitsOnce) {
    // With flags of 0 the box holds several lines, and Enter is ordinary input.
    RichEdit* multi = Box(200, 60, 0);
    multi->AppendText("x");
    Key(multi, plat::VK_RETURN);
    EXPECT_EQ(Plain(multi), "x\n");

    auto* receiver = new Receiver;
    m_objects->AddObject(receiver, nullptr);
    RichEdit* box = Box();
    Key(box, plat::VK_RETURN);  // no action yet: a line feed
    EXPECT_EQ(Plain(box), "\n");
    box->Clear();
    // From here Enter submits instead of inserting; with false as the last argument the text stays
    // in the box.
    box->SetEnterAction(receiver->GetId(), 80000123, false);
    box->AppendText("hi");
    Key(box, plat::VK_RETURN);
    // A single entry shows that one key press sends the record once.
    EXPECT_EQ(receiver->texts, std::vector<std::string>{"hi"});
    EXPECT_EQ(Plain(box), "hi");  // kept
}

TEST_F(EditTest, HistoryUpAndDown) {
    RichEdit* box = Box(200, 20, RTV_HORIZONTAL | RTV_HISTORY);
    // After adding, the position stands on the newest entry, so the first Up shows the one before
    // it, "two". Down returns to "three", and another Down wraps round to the oldest.
    for (const char* t : {"one", "two", "three"}) box->AddHistory(t);
    Key(box, plat::VK_UP);
    EXPECT_EQ(Plain(box), "two");
    EXPECT_TRUE(box->HasSelection());  // typing replaces it
    Key(box, plat::VK_DOWN);
    EXPECT_EQ(Plain(box), "three");
    Key(box, plat::VK_DOWN);
    EXPECT_EQ(Plain(box), "one");
    // The recalled entry is selected, so one typed character takes the place of all of it.
    Send(box, EVT_CHAR, {}, 0, "z");
    EXPECT_EQ(Plain(box), "z");
}

TEST_F(EditTest, TheFirstKeyAfterAHintClearsIt) {
    RichEdit* box = Box();
    box->ShowHint("请输入", 0x808080);
    EXPECT_TRUE(box->HintShown());
    // The grey belongs to the hint's runs alone; the box's own style keeps its colour for what the
    // user types.
    EXPECT_EQ(Runs(box)[0]->color, 0x808080u);
    EXPECT_NE(box->Style().color, 0x808080u);
    Send(box, EVT_CHAR, {}, 0, "a");
    EXPECT_FALSE(box->HintShown());
    EXPECT_EQ(Plain(box), "a");
}

TEST_F(EditTest, EnableInputAfterDisableInputBindsOnce) {
    RichEdit* box = Box();
    // The count is taken while input is on, to compare after switching it off once and on twice. A
    // doubled binding would raise it and would type each character twice.
    const int bindings = box->BindingCount();
    box->DisableInput();
    EXPECT_EQ(box->FindEventBinding(EVT_CHAR), nullptr);
    box->EnableInput();
    box->EnableInput();
    EXPECT_EQ(box->BindingCount(), bindings);
    Send(box, EVT_CHAR, {}, 0, "q");
    EXPECT_EQ(Plain(box), "q");
}

TEST_F(EditTest, PasteRespectsTheLimit) {
    RichEdit* box = Box();
    box->SetMaxLength(4);
    // Four Chinese characters are 8 bytes; the limit of 4 keeps the first two.
    plat::SetClipboardText("粘贴文本");
    m_display->KeyDown(0, plat::VK_CONTROL);
    Key(box, 'V');
    m_display->KeyUp(0, plat::VK_CONTROL);
    EXPECT_EQ(Plain(box), "粘贴");
    Key(box, 'V');  // without Control it is no key of the box
    EXPECT_EQ(Plain(box), "粘贴");
}

// ---- end to end ----

TEST(EditBoxThroughTheDisplay, ATypedChineseCharacterBecomesOneTwoByteRun) {
    // Declared first, the fake clock is destroyed last and so outlives the window and engine that
    // run on it.
    ObjectTestClock clock;
    plat::HeadlessDisplay* display = plat::GetHeadlessDisplay();
    display->Reset();
    CQuarzliteWnd wnd;
    ASSERT_TRUE(
        wnd.Create("edit", plat::WS_POPUP | plat::WS_VISIBLE, 0, plat::RECT{0, 0, 400, 300}, 0));
    auto* scene = new RectPanel;
    wnd.StartEngine(scene, nullptr);
    auto* box = new RichEdit;
    scene->GetObjectModule()->AddObject(box, nullptr);
    ASSERT_EQ(box->Create(200, 20, RTV_HORIZONTAL), 1);
    box->MoveTo(200, 150);
    box->Show();
    // Two kinds of focus are needed: the desktop's on the window, and the engine's on the box
    // inside it.
    display->Focus(wnd.m_hWnd, true);
    box->TakeFocus();
    // Moves the clock 330 ms in steps of 11 and empties the message queue after each step, so
    // timers and the events they cause run in order.
    auto pump = [&] {
        for (int i = 0; i < 30; ++i) {
            clock.Advance(11);
            plat::MSG msg;
            while (plat::PeekMessage(&msg)) plat::DispatchMessage(&msg);
        }
    };
    // The focus change has to work its way through the engine before anything is typed.
    pump();
    // The cast lets the literal pass as const char* where u8 strings are made of char8_t.
    display->Type(wnd.m_hWnd, reinterpret_cast<const char*>(u8"中"));  // the desktop speaks UTF-8
    pump();
    // Three UTF-8 bytes went in; they must arrive as one run flagged as double, not as separate
    // bytes.
    ASSERT_EQ(box->GetRunCount(), 1);
    EXPECT_TRUE(box->Head()->flags & RUN_DOUBLE);
    EXPECT_EQ(box->PlainText(), "中");
    wnd.DestroyWindow();
}

}  // namespace
