// Recent amounts in a settings file of a temporary folder: loading skips zeros and words, a
// repeat is kept once, a seventh amount drops the oldest from the key, Save and Take apart.
#include "services/recent_amounts.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ini.h"
#include "tests/temp_dir.h"

namespace {

// Each test writes or reads game.ini in its own temporary folder and collects in `added` what the
// lists hand to the dialog's callback.
class RecentAmountsTest : public TempDirTest {
protected:
    std::string Ini() const { return m_dir + "game.ini"; }
    std::string Stored(const char* key) {
        return plat::GetPrivateProfileString("DEPOSIT", key, "<none>", Ini());
    }
    std::vector<std::string> added;
    // The callback holds the fixture's `this`, so it must not be kept beyond the test.
    CRecentAmounts::AddItem Adder() {
        return [this](const std::string& text) { added.push_back(text); };
    }
};

TEST_F(RecentAmountsTest, LoadsNonZeroNumbersAndFillsInOrder) {
    struct Case {
        const char* stored;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"100|abc|0|200|", {100, 200}},
        {"", {}},
        {"5|5|-7|", {5, 5, -7}},  // no limit or merge while loading
        {"1|2|3|4|5|6|7|8", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        // The file is written anew for each case and a new object loads it, so no values carry
        // over.
        WriteNative("game.ini", std::string("[DEPOSIT]\nSave=") + c.stored + "\n");
        CRecentAmounts recent(Ini(), "Save");
        recent.LoadRecent();
        EXPECT_EQ(std::vector<int32_t>(recent.Values().begin(), recent.Values().end()), c.expected)
            << c.stored;
        added.clear();
        // The callback gets one text for each loaded value, in order and with repeats: "5|5|-7|"
        // gives "5", "5", "-7".
        recent.FillRecent(Adder());
        std::vector<std::string> texts;
        for (int32_t v : c.expected) texts.push_back(std::to_string(v));
        EXPECT_EQ(added, texts) << c.stored;
    }
    // A key of 101 fields gives its first 100.
    std::string many;
    for (int i = 1; i <= 101; ++i) many += std::to_string(i) + "|";
    WriteNative("game.ini", "[DEPOSIT]\nSave=" + many + "\n");
    CRecentAmounts hundred(Ini(), "Save");
    hundred.LoadRecent();
    ASSERT_EQ(hundred.Values().size(), 100u);
    EXPECT_EQ(hundred.Values().back(), 100);
    // A file that does not exist loads as an empty list, not as an error.
    CRecentAmounts missing(m_dir + "absent.ini", "Take");
    missing.LoadRecent();
    EXPECT_TRUE(missing.Values().empty());
}

TEST_F(RecentAmountsTest, AddKeepsRepeatsOnceAndDropsTheOldestOfSix) {
    CRecentAmounts recent(Ini(), "Save");
    recent.AddRecent(100, Adder());
    // A repeat neither changes the key nor calls the callback again, so the dialog's list gets no
    // second "100".
    recent.AddRecent(100, Adder());
    EXPECT_EQ(Stored("Save"), "100|");
    EXPECT_EQ(added, std::vector<std::string>{"100"});
    // Together with 100 these make six, which still fit; 700 is the seventh and pushes 100 out at
    // the front.
    for (int32_t v : {200, 300, 400, 500, 600}) recent.AddRecent(v, Adder());
    EXPECT_EQ(Stored("Save"), "100|200|300|400|500|600|");
    recent.AddRecent(700, Adder());
    EXPECT_EQ(Stored("Save"), "200|300|400|500|600|700|");
    // the open dialog's list keeps the dropped entry until it is built again
    EXPECT_EQ(added.size(), 7u);
    EXPECT_EQ(added.front(), "100");
    EXPECT_EQ(Stored("Take"), "<none>");
}

TEST_F(RecentAmountsTest, SaveAndTakeAreIndependentLists) {
    WriteNative("game.ini", "[DEPOSIT]\nSave=1|2|\nTake=9|\n");
    CRecentAmounts save(Ini(), "Save"), take(Ini(), "Take");
    save.LoadRecent();
    take.LoadRecent();
    // 2 is already in Save but not in Take, so it counts as new here. A null callback is accepted
    // when there is no list to fill.
    take.AddRecent(2, nullptr);
    // Save was loaded before Take was written, yet writing it must leave Take's new value in
    // place.
    save.AddRecent(3, nullptr);
    EXPECT_EQ(Stored("Save"), "1|2|3|");
    EXPECT_EQ(Stored("Take"), "9|2|");
    CRecentAmounts again(Ini(), "Take");
    again.LoadRecent();
    EXPECT_EQ(std::vector<int32_t>(again.Values().begin(), again.Values().end()),
              (std::vector<int32_t>{9, 2}));
}

}  // namespace
