// The daily network log: file name, entry format, flags, day change, cuts, threads.
#include "net/ozt_log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "tests/temp_dir.h"

namespace {

// Writes entries under a clock the tests control and compares the resulting files byte for byte. A
// test may name its own log or rely on the defaults. The log is shut down before the base fixture
// is taken down.
class OztLogTest : public ProgramDirClockTest {
protected:
    void TearDown() override {
        OztLogDone();
        ProgramDirClockTest::TearDown();
    }
};

TEST_F(OztLogTest, DefaultEntryIsDatedTimedAndEndsWithCrLf) {
    OztLogInit(nullptr, 0);
    OztLog("a=%d", 5);
    EXPECT_EQ(ReadNative("OZTLog20161226.log"), "2016/12/26  09:05:03  a=5\r\n");
    m_clock.Advance(1000);
    OztLogWrite("line\nbreak");
    EXPECT_EQ(ReadNative("OZTLog20161226.log"),
              "2016/12/26  09:05:03  a=5\r\n2016/12/26  09:05:04  line\r\nbreak\r\n");
}

TEST_F(OztLogTest, FlagsChooseFileAndLineBreak) {
    OztLogInit("Game", 0xA001D);  // what the client passes: both bits set
    OztLog("x");
    EXPECT_EQ(ReadNative("Game20161226.log"), "2016/12/26  09:05:03  x\r\n");

    OztLogInit("NoBreak", OZTLOG_FILE);
    OztLog("a");
    OztLog("b");
    EXPECT_EQ(ReadNative("NoBreak20161226.log"), "2016/12/26  09:05:03  a2016/12/26  09:05:03  b");

    // Without the file bit nothing is written and no file is created.
    OztLogInit("Off", OZTLOG_NEWLINE);
    OztLog("nothing");
    EXPECT_EQ(ReadNative("Off20161226.log"), "<missing>");
}

TEST_F(OztLogTest, EntriesAcrossMidnightGoToTwoFiles) {
    m_clock.SetLocalTime(2016, 12, 31, 23, 59, 59);
    OztLog("old");
    m_clock.Advance(1000);
    // The file name follows the time of the entry, so one second past 23:59:59 starts a new file
    // without another init.
    OztLog("new");
    EXPECT_EQ(ReadNative("OZTLog20161231.log"), "2016/12/31  23:59:59  old\r\n");
    EXPECT_EQ(ReadNative("OZTLog20170101.log"), "2017/01/01  00:00:00  new\r\n");
}

TEST_F(OztLogTest, LongMessagesAreCutOnACharacterBoundary) {
    // Two ASCII bytes, then two-byte characters: 3999 bytes would end inside one, so the entry
    // keeps 3998.
    std::string text = "ab";
    for (int i = 0; i < 2000; ++i) text += "宋";
    OztLog("%s", text.c_str());
    std::string got = ReadNative("OZTLog20161226.log");
    // The stamp takes 10 + 2 + 8 + 2 = 22 bytes, the kept text 2 + 1998 * 2 = 3998, and CR LF the
    // last 2.
    ASSERT_EQ(got.size(), 22u + 3998u + 2u);
    EXPECT_EQ(got.substr(22, 4), "ab宋");
    EXPECT_EQ(got.substr(got.size() - 4), "宋\r\n");
}

TEST_F(OztLogTest, ThreadsNeverInterleaveEntries) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) OztLog("thread %d entry %02d %s", t, i, "xxxxxxxxxx");
        });
    for (auto& th : threads) th.join();
    std::string got = ReadNative("OZTLog20161226.log");
    size_t lines = 0, pos = 0;
    while ((pos = got.find("\r\n", pos)) != std::string::npos) {
        ++lines;
        pos += 2;
    }
    EXPECT_EQ(lines, 200u);
    // An entry is 22 bytes of stamp, 28 of text and 2 of line end. The two-digit entry number
    // keeps the text at 28, so a lost or shortened entry changes the total of 10400.
    EXPECT_EQ(got.size(), 200u * (22 + 28 + 2));
}

}  // namespace
