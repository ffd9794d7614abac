// The emoticon picker with the chat box's grid (10 x 8 cells of pitch 36, 78 faces a page): its
// pages and page buttons, the preview's corner, the clicks that reach the side panel, and the
// index it is filled from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "side_panel/face_picker.h"
#include "side_panel/side_panel_commands.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// Drives a CFacePicker directly through its hover, click and event methods, then reads the result
// from its grid pixels, its child controls and the events that arrive at a recording service. The
// constructor registers the pictures and that service first, and MakePicker then builds a filled,
// drawn picker on top of them. Clicks end up in m_put as pairs of command code and text, so a test
// can tell both that something was sent and which command carried it.
class FacePickerTest : public ControlTest {
protected:
    FacePickerTest() {
        UsePaintModule();
        AddPicture("pnf向前翻页", Strip(20, 20));
        AddPicture("pnf向后翻页", Strip(20, 20));
        AddPicture("pnfs微笑", Strip(32, 32, 1));
        AddPicture("pnf微笑", Strip(40, 40, 4));
        m_panel = new RecordingService;
        m_objects->AddObject(m_panel, nullptr);
        // The tests never hand this service to the picker; it is registered under this name, and
        // the picker's events arrive here.
        m_panel->SetName("SubSystem");
        m_panel->onEvent = [this](const EventRecord& e) {
            // The text comes as a pointer in param1, and the pair's std::string copies it during
            // the call, so m_put doesn't depend on the sender's buffer afterwards.
            m_put.emplace_back(e.code, reinterpret_cast<const char*>(e.param1));
        };
    }
    CFacePicker* MakePicker(int faces) {
        auto* picker = AddControl<CFacePicker>();
        picker->Create(10, 8, 32, 2);
        // The faces share one name and code and differ only in their number, so filled cells look
        // alike and their pixels can be compared with each other.
        for (int i = 0; i < faces; ++i) picker->AddFace("微笑", "#微笑", i);
        picker->MoveTo(400, 300);
        picker->Show();
        picker->DrawPage();
        return picker;
    }
    static bool Enabled(const PictureButton* b) { return b->IsEnabled(); }
    // A cell's top-left pixel inside its margin: the small face's colour or the white grid.
    static uint32_t CellPixel(const CFacePicker* p, int c, int r) {
        // 36 is the pitch, 32 plus a margin of 2 on both sides. The first 2 skips the margin and
        // the 4 goes further into the face: column 1, row 0 reads pixel (42, 6).
        return p->GetGrid()->GetPixel(2 + c * 36 + 4, 2 + r * 36 + 4);
    }
    // Hands the command straight to the picker with the picker's own id, bypassing the buttons.
    // This lets a test ask for a page beyond either end even while the matching button is
    // disabled.
    void Page(CFacePicker* p, int code) {
        EventRecord e;
        MakeEventRecord(&e, p->GetId(), code, 0, 0);
        p->OnEvent(&e);
    }

    RecordingService* m_panel = nullptr;
    std::vector<std::pair<int, std::string>> m_put;
};

TEST_F(FacePickerTest, SeventyNineFacesMakeTwoPagesWithTheirButtons) {
    CFacePicker* p = MakePicker(79);
    EXPECT_EQ(p->GetPitch(), 36);
    // 10 x 8 gives 80 cells, and the last two hold the page buttons.
    EXPECT_EQ(p->GetCapacity(), 78);
    EXPECT_EQ(p->GetWidth(), 360);
    EXPECT_EQ(p->GetHeight(), 288);
    EXPECT_EQ(p->GetPageCount(), 2);
    EXPECT_FALSE(Enabled(p->GetPrevButton()));
    EXPECT_TRUE(Enabled(p->GetNextButton()));
    // The buttons are centred in the last two cells.
    EXPECT_EQ(p->GetPrevButton()->GetX(), p->GetLeft() + 8 * 36 + 18);
    EXPECT_EQ(p->GetNextButton()->GetY(), p->GetTop() + 7 * 36 + 18);
    EXPECT_NE(CellPixel(p, 0, 0), 0xFFFFFFu);  // a face on page 0
    EXPECT_EQ(CellPixel(p, 1, 0), CellPixel(p, 0, 0));

    Page(p, CMD_FACE_PAGE_NEXT);
    EXPECT_EQ(p->GetPage(), 1);
    EXPECT_TRUE(Enabled(p->GetPrevButton()));
    EXPECT_FALSE(Enabled(p->GetNextButton()));
    EXPECT_NE(CellPixel(p, 0, 0), 0xFFFFFFu);  // page 1 shows one face
    EXPECT_EQ(CellPixel(p, 1, 0), 0xFFFFFFu);
    Page(p, CMD_FACE_PAGE_NEXT);  // not beyond the last page
    EXPECT_EQ(p->GetPage(), 1);
    Page(p, CMD_FACE_PAGE_BACK);
    Page(p, CMD_FACE_PAGE_BACK);  // not below 0
    EXPECT_EQ(p->GetPage(), 0);
}

TEST_F(FacePickerTest, SeventyEightFacesLeaveAnEmptySecondPage) {
    CFacePicker* p = MakePicker(78);
    // A page count of faces / capacity + 1 fits here: 78 / 78 + 1 = 2, so an exactly full page is
    // still followed by an empty one.
    EXPECT_EQ(p->GetPageCount(), 2);
    Page(p, CMD_FACE_PAGE_NEXT);
    EXPECT_EQ(p->GetPage(), 1);
    EXPECT_TRUE(Enabled(p->GetPrevButton()));
    EXPECT_FALSE(Enabled(p->GetNextButton()));
    EXPECT_EQ(CellPixel(p, 0, 0), 0xFFFFFFu);
    // Cells without a face put nothing and preview nothing.
    p->OnHover(10, 10);
    EXPECT_FALSE(p->GetHighlight()->IsVisible());
    p->OnLeftClick(10, 10);
    EXPECT_TRUE(m_put.empty());
}

TEST_F(FacePickerTest, PreviewSitsInTheCornerAwayFromThePointer) {
    CFacePicker* p = MakePicker(20);
    // Hover and click positions are relative to the picker's top left corner: x 77 / 36 is column
    // 2, y 5 / 36 is row 0.
    p->OnHover(2 * 36 + 5, 5);  // column 2: top right
    ASSERT_NE(p->GetPreviewBox(), nullptr);
    EXPECT_TRUE(p->GetHighlight()->IsVisible());
    EXPECT_EQ(p->GetHighlight()->GetX(), p->GetLeft() + 2 * 36 + 18);
    EXPECT_EQ(p->GetPreviewBox()->GetRight(), p->GetRight() - 4);
    EXPECT_EQ(p->GetPreviewBox()->GetTop(), p->GetTop() + 4);
    EXPECT_EQ(p->GetPreview()->GetWidth(), 48);
    EXPECT_TRUE(p->GetPreview()->IsVisible());
    // The face under the code written across the box's top, inside the box's border.
    EXPECT_EQ(p->GetPreview()->GetX(), p->GetPreviewBox()->GetX());
    EXPECT_EQ(p->GetPreview()->GetTop(), p->GetPreviewBox()->GetTop() + 15);
    EXPECT_EQ(p->GetPreview()->GetBottom(), p->GetPreviewBox()->GetBottom() - 1);
    p->OnHover(3 * 36 + 5, 40);  // column 3: top left
    EXPECT_EQ(p->GetPreviewBox()->GetLeft(), p->GetLeft() + 4);
    EXPECT_EQ(p->GetPreviewBox()->GetTop(), p->GetTop() + 4);
    EXPECT_EQ(p->GetPreview()->GetTop(), p->GetPreviewBox()->GetTop() + 15);

    // Moving within one cell keeps the running animation.
    const ActionHandle running = p->GetPreviewAnimation();
    // Without this check, two empty handles would compare equal below and prove nothing.
    EXPECT_NE(running.counter, 0u);
    // Both (113, 40) and (128, 60) fall in column 3, row 1, which is face 13 of the 20.
    p->OnHover(3 * 36 + 20, 60);
    EXPECT_TRUE(p->GetPreviewAnimation() == running);
    Frame();
    Frame();
    EXPECT_TRUE(p->GetPreviewAnimation() == running);
}

TEST_F(FacePickerTest, ClicksPutTheCodeIntoTheInput) {
    CFacePicker* p = MakePicker(79);
    p->OnLeftClick(5, 5);
    ASSERT_EQ(m_put.size(), 1u);
    EXPECT_EQ(m_put[0], std::make_pair(int(CMD_PUT_INPUT_TEXT), std::string("#微笑")));
    EXPECT_FALSE(p->IsVisible());
    // The left click hid the picker, so it is shown again before the right click on column 1.
    p->Show();
    p->OnRightClick(40, 5);
    ASSERT_EQ(m_put.size(), 2u);
    EXPECT_EQ(m_put[1].first, CMD_PUT_INPUT_TEXT_FORCED);
    // A page button's cell puts nothing.
    p->Show();
    // This cell would be index 7 * 10 + 8 = 78, and the list does hold a face 78, but it belongs
    // to page 1. A lookup checked only against the list's size would put it here.
    p->OnLeftClick(8 * 36 + 5, 7 * 36 + 5);
    p->OnRightClick(9 * 36 + 5, 7 * 36 + 5);
    EXPECT_EQ(m_put.size(), 2u);
}

TEST_F(FacePickerTest, AChosenFaceTakesThePickerOffTheScreen) {
    CFacePicker* p = MakePicker(79);
    // MakePicker leaves the picker shown, so it is hidden first to capture the screen without it.
    p->Hide();
    const ShownFrame before = Shown();
    p->Show();
    // Makes sure the picker really changed the screen; otherwise the final comparison would pass
    // without anything having been removed.
    ASSERT_GT(Changed(before, Shown()), 0);
    // Click takes screen coordinates, unlike OnLeftClick, so the picker's corner is added.
    Click(int(p->GetLeft()) + 5, int(p->GetTop()) + 5);  // the first face
    ASSERT_EQ(m_put.size(), 1u);
    EXPECT_EQ(Changed(before, Shown()), 0) << "the area is as before the open";
}

TEST_F(FacePickerTest, TooSmallAGridHidesThePicker) {
    auto* p = AddControl<CFacePicker>();
    // Two cells are just enough for the page buttons, which leaves a capacity of 0 and no pages.
    p->Create(2, 1, 32, 2);
    EXPECT_EQ(p->GetPageCount(), 0);
    EXPECT_FALSE(p->IsVisible());
    auto* none = AddControl<CFacePicker>();
    none->Create(0, 8, 32, 2);
    // With zero columns there is no grid canvas, so CellPixel can't be used on such a picker.
    EXPECT_EQ(none->GetGrid(), nullptr);
    CFacePicker* q = MakePicker(5);
    // Shrinking a picker that is already filled and visible to two cells gives the same result as
    // creating it that small.
    q->SetGrid(1, 2);
    EXPECT_FALSE(q->IsVisible());
    EXPECT_EQ(q->GetPageCount(), 0);
}

TEST(FaceIndexTest, EntriesWithoutEqualsAreSkipped) {
    // Of these entries, "坏" has no equals sign, "=5" has no name and one is empty, so three
    // remain. The spaces around 27 don't matter, and "x" with the line end behind it reads as 0.
    const std::string text = "微笑=1|坏|大哭= 27 |=5||再见=x\r\n";
    const std::vector<FaceEntry> faces = ParseFaceIndex(text);
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].name, "微笑");
    EXPECT_EQ(faces[0].code, "#微笑");
    EXPECT_EQ(faces[0].number, 1);
    EXPECT_EQ(faces[1].name, "大哭");
    EXPECT_EQ(faces[1].number, 27);
    EXPECT_EQ(faces[2].name, "再见");
    EXPECT_EQ(faces[2].number, 0);
    EXPECT_TRUE(ParseFaceIndex("").empty());
}

}  // namespace
