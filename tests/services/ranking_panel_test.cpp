// The ranking body read field by field, the rows of each tab, and the panel's tabs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "platform/record_io.h"
#include "services/ranking_panel.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

using ranking::RankEntry;
using ranking::RankListBody;

// Builds one row of the body from plain values. SetFieldText writes the name into the entry's
// fixed-size field, so the tests need not fill that field byte by byte.
RankEntry Entry(int32_t user, const char* name, int32_t rank, int32_t value, int16_t level) {
    RankEntry e;
    e.userId = user;
    plat::SetFieldText(e.name, name);
    e.rank = rank;
    e.value = value;
    e.level = level;
    return e;
}

// The numbers below are absolute byte offsets. The overall rows start at 16 and each takes 52
// bytes, so ten of them end at 16 + 10 * 52 = 536, where lastWeek starts. Its ten rows end at
// 1056, and the four own words of 4 bytes each fill the rest up to 1072. Reordering or resizing a
// field of RankEntry moves these offsets and breaks reading.
TEST(RankListBody, ReadAtItsOffsetsWithNamesKeptInTheirField) {
    RankListBody sent;
    sent.userId = 7;
    sent.overall[0] = Entry(11, "alice", 1, 900, 3);
    // The last slot is filled so that the row stride is checked too: its user id must land at 536
    // + 9 * 52 = 1004.
    sent.lastWeek[9] = Entry(12, "bob", 10, 5, 0);
    sent.ownOverallRank = 4, sent.ownOverallValue = 300, sent.ownWeekRank = 0;
    sent.ownWeekValue = -1;
    std::vector<uint8_t> bytes = plat::RecordBytes(sent);
    ASSERT_EQ(bytes.size(), 1072u);
    // Inside a row the user id is at +0, the name at +4, the rank at +36, the value at +40 and the
    // level, read as 16 bits, at +44.
    EXPECT_EQ(plat::GetLeI32(&bytes[16]), 11);
    // Six bytes are compared for five letters, so the closing zero is checked as well.
    EXPECT_EQ(std::memcmp(&bytes[20], "alice", 6), 0);
    EXPECT_EQ(plat::GetLeI32(&bytes[52]), 1);
    EXPECT_EQ(plat::GetLeI32(&bytes[56]), 900);
    EXPECT_EQ(plat::GetLe16(&bytes[60]), 3);
    EXPECT_EQ(plat::GetLeI32(&bytes[536 + 9 * 52]), 12);
    EXPECT_EQ(plat::GetLeI32(&bytes[1060]), 300);
    EXPECT_EQ(plat::GetLeI32(&bytes[1068]), -1);

    // A name of 32 bytes without a zero stays inside its field.
    std::memset(&bytes[20], 'n', 32);
    RankListBody got;
    ASSERT_TRUE(plat::ReadRecord(got, bytes.data(), bytes.size()));
    // With no zero among its 32 bytes the text is cut to 31 characters, and the rank right behind
    // the field still reads as 1.
    EXPECT_EQ(plat::FieldText(got.overall[0].name, 32).size(), 31u);
    EXPECT_EQ(got.overall[0].rank, 1);
    // A body one byte short is refused as a whole rather than read in part.
    EXPECT_FALSE(plat::ReadRecord(got, bytes.data(), bytes.size() - 1));
}

// Covers LayOutRankTab without a panel: tab 1 is the overall list and tab 2 last week. An entry
// with rank 0 or value 0 gives no line, and the lines after it keep the position of their own slot
// instead of moving up. The last argument is the number of level icon frames.
TEST(RankTab, RowsOwnRowAndIcons) {
    RankListBody body;
    body.overall[0] = Entry(11, "alice", 1, 900, 3);
    body.overall[1] = Entry(12, "bob", 0, 800, 2);    // rank 0: empty
    body.overall[2] = Entry(13, "carol", 3, 0, 2);    // value 0: empty
    body.overall[3] = Entry(14, "dave", 4, 700, 12);  // level past the icon's frames
    body.ownOverallRank = 20, body.ownOverallValue = 0;

    // The own user listed at row 0: that row and the own row in the highlight colour.
    std::vector<RankLine> lines = LayOutRankTab(body, 1, 11, "me", 10);
    // Two of the four entries are empty, and the own row adds one: alice, the own row, dave.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].icon, 0);
    EXPECT_EQ(lines[0].y, 164);
    EXPECT_EQ(lines[0].colour, kRankOwnColour);
    EXPECT_EQ(lines[0].rank, "01");
    EXPECT_EQ(lines[0].name, "alice");
    // The shown level is one more than the stored one, while the icon frame is the stored level
    // itself: 3 gives "Lv.04" and frame 3.
    EXPECT_EQ(lines[0].level, "Lv.04");
    EXPECT_EQ(lines[0].value, "900");
    EXPECT_EQ(lines[0].iconFrame, 3);
    // Icon slots 0 to 9 belong to the listed rows and slot 10 to the own row, which here follows
    // directly after the entry it repeats.
    EXPECT_EQ(lines[1].icon, 10);
    EXPECT_EQ(lines[1].y, kRankOwnRowY);
    // When the user is listed, the own row takes its name from the entry, not from the "me" passed
    // in.
    EXPECT_EQ(lines[1].name, "alice");
    EXPECT_EQ(lines[2].icon, 3);
    // Dave is the second listed line but sits in slot 3, so his y is 164 + 99 = 263.
    EXPECT_EQ(lines[2].y, 164 + 33 * 3);
    EXPECT_EQ(lines[2].colour, kRankTextColour);
    // Level 12 has no frame among the 10, and -1 means that no icon is shown.
    EXPECT_EQ(lines[2].iconFrame, -1);

    // Not listed: the own row from the own words and the application's name.
    lines = LayOutRankTab(body, 1, 99, "me", 10);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].icon, 10);
    EXPECT_EQ(lines[2].rank, "20");
    EXPECT_EQ(lines[2].name, "me");
    // A value of 0 empties a listed entry but not the own row, which is still laid out with its
    // rank 20.
    EXPECT_EQ(lines[2].value, "0");
    EXPECT_EQ(lines[2].colour, kRankOwnColour);

    // Last week, unranked: "--" and no icon; ranked: its words.
    lines = LayOutRankTab(body, 2, 99, "me", 10);
    // No entry of lastWeek was filled, so the own row is the single line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rank, "--");
    EXPECT_EQ(lines[0].level, "--");
    EXPECT_EQ(lines[0].value, "--");
    EXPECT_EQ(lines[0].name, "me");
    EXPECT_EQ(lines[0].iconFrame, -1);
    // Only the rank decides whether the own row is ranked: 5 with value 0 shows "05" and "0", not
    // dashes.
    body.ownWeekRank = 5, body.ownWeekValue = 0;
    lines = LayOutRankTab(body, 2, 99, "me", 10);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rank, "05");
    EXPECT_EQ(lines[0].value, "0");
}

// The board of user 77, "me".
class OwnRankingPanel : public CRankingPanel {
protected:
    // 77 matches none of the users the panel tests put into the body, so the own row is built from
    // the own words and not from a listed entry.
    int32_t OwnUserId() override { return 77; }
    std::string OwnUserName(int32_t) override { return "me"; }
};

class RankingPanelTest : public ControlTest {
protected:
    // The pictures are registered before the panel is added, because the panel builds its parts
    // from them. The tab strips have three frames: 0 for the current tab, 1 for hover and 2 for
    // the other tab. The level icons have ten, which sets the highest level with an icon.
    RankingPanelTest() {
        UsePaintModule();
        AddPicture("排行榜框", Strip(520, 560, 1));
        AddPicture("等级图标小", Strip(20, 20, 10));
        AddPicture("总等级排行", Strip(100, 30, 3));
        AddPicture("上周等级排行", Strip(100, 30, 3));
        AddPicture("结算框关闭", Strip(20, 20));
        AddPicture("确定按钮", Strip(60, 24));
        panel = AddControl<OwnRankingPanel>();
    }
    // Hands the panel an event as if from one of its buttons; the answer 1 means that the panel
    // handled it.
    void Send(int32_t code) {
        EventRecord e{panel->GetId(), code, 0, 0};
        EXPECT_EQ(panel->OnEvent(&e), 1);
    }
    CRankingPanel* panel = nullptr;
};

TEST_F(RankingPanelTest, FilledRowsShowTheirIconsAndTheCurrentTabIgnoresClicksAndHover) {
    // A tab number of 0 falls back to tab 1.
    panel->ShowTab(0);
    EXPECT_EQ(panel->GetTab(), 1);
    EXPECT_TRUE(panel->GetLines().empty());
    EXPECT_EQ(panel->GetTotalTab()->GetCurrentFrame(), 0);
    EXPECT_EQ(panel->GetWeekTab()->GetCurrentFrame(), 2);

    RankListBody body;
    body.overall[0] = Entry(11, "alice", 1, 900, 3);
    body.overall[1] = Entry(12, "bob", 2, 800, 15);
    const std::vector<uint8_t> bytes = plat::RecordBytes(body);
    // The short body is refused first, so the rows checked afterwards come from the complete one.
    EXPECT_FALSE(panel->Fill(bytes.data(), bytes.size() - 1));
    ASSERT_TRUE(panel->Fill(bytes.data(), bytes.size()));
    EXPECT_TRUE(panel->GetIcon(0)->IsVisible());
    EXPECT_EQ(panel->GetIcon(0)->GetCurrentFrame(), 3);
    EXPECT_FALSE(panel->GetIcon(1)->IsVisible());  // level 15: no such frame
    EXPECT_TRUE(panel->GetIcon(10)->IsVisible());  // the own row, from the own words

    Send(CMD_RANKING_TAB_TOTAL_ENTER);
    EXPECT_EQ(panel->GetTotalTab()->GetCurrentFrame(), 0);
    // The line count is kept so that a click on the tab already shown can be seen to change
    // nothing.
    const size_t lines = panel->GetLines().size();
    Send(CMD_RANKING_TAB_TOTAL);
    EXPECT_EQ(panel->GetLines().size(), lines);
    Send(CMD_RANKING_TAB_WEEK_ENTER);
    EXPECT_EQ(panel->GetWeekTab()->GetCurrentFrame(), 1);
    Send(CMD_RANKING_TAB_WEEK_LEAVE);
    EXPECT_EQ(panel->GetWeekTab()->GetCurrentFrame(), 2);

    // Switching tabs swaps the frames and lays the rows out again; last week is empty, so the icon
    // of slot 0 has to be hidden and not left over from the overall tab.
    Send(CMD_RANKING_TAB_WEEK);
    EXPECT_EQ(panel->GetTab(), 2);
    EXPECT_EQ(panel->GetWeekTab()->GetCurrentFrame(), 0);
    EXPECT_EQ(panel->GetTotalTab()->GetCurrentFrame(), 2);
    EXPECT_FALSE(panel->GetIcon(0)->IsVisible());
    EXPECT_FALSE(panel->GetIcon(10)->IsVisible());  // unranked last week

    Send(CMD_RANKING_CLOSE);
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(RankingPanelTest, OkAndCloseTakeThePanelOffTheScreen) {
    panel->MoveTo(400, 300);  // the frame 140..660 x 20..580
    // Hidden before the reference picture is taken, so that picture holds the screen without the
    // panel.
    panel->Hide();
    const ShownFrame before = Shown();
    // 确定 at the frame's bottom centre, the close button at its top right.
    for (const plat::POINT button : {plat::POINT{400, 550}, plat::POINT{616, 120}}) {
        SCOPED_TRACE(button.x);
        panel->ShowTab(1);
        const ShownFrame open = Shown();
        // Proves that the panel really was drawn; without this the zero difference below would
        // also hold for a panel that never appeared.
        ASSERT_GT(Changed(before, open), 0);
        // A click at screen coordinates also tests where the buttons lie, which a sent event would
        // not.
        Click(int(button.x), int(button.y));
        EXPECT_FALSE(panel->IsVisible());
        EXPECT_EQ(Changed(before, Shown()), 0) << "the area is as before the open";
    }
}

}  // namespace

TEST_F(RankingPanelTest, TheLevelTextStartsRightOfItsIcon) {
    RankListBody body;
    body.overall[0] = Entry(11, "alice", 1, 900, 9);  // "Lv.10"
    const std::vector<uint8_t> bytes = plat::RecordBytes(body);
    CanvasEntity* canvas = panel->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    PictureEntity* icon = panel->GetIcon(0);
    ASSERT_NE(icon, nullptr);
    // An entity's position is its centre, so half the size is taken off to get the left edge. The
    // icon's box is then moved from screen to canvas coordinates, as GetPixel needs.
    const int left = int(canvas->GetX() - canvas->GetCanvasWidth() / 2.0);
    const int top = int(canvas->GetY() - canvas->GetCanvasHeight() / 2.0);
    const int x0 = int(icon->GetX() - icon->GetWidth() / 2) - left;
    const int y0 = int(icon->GetY() - icon->GetHeight() / 2) - top;
    const int x1 = x0 + int(icon->GetWidth()), y1 = y0 + int(icon->GetHeight());
    ASSERT_GT(x1, x0);
    // Pixels of the icon's box and the 40 columns to its right, taken before Fill draws any text.
    std::vector<uint32_t> before;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1 + 40; ++x) before.push_back(canvas->GetPixel(x, y));
    ASSERT_TRUE(panel->Fill(bytes.data(), bytes.size()));
    // Level 9 is the last one with an icon frame, so icon and text are both there to be compared.
    ASSERT_EQ(panel->GetLines()[0].level, "Lv.10");
    ASSERT_TRUE(icon->IsVisible());
    // Under the icon the canvas is as it was; beside it the level text was drawn.
    int under = 0, beside = 0;
    // Runs along with the loops, which must visit the pixels in the same order as the ones that
    // filled `before`.
    size_t i = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1 + 40; ++x, ++i)
            if (canvas->GetPixel(x, y) != before[i]) ++(x < x1 ? under : beside);
    EXPECT_EQ(under, 0);
    EXPECT_GT(beside, 0);
}
