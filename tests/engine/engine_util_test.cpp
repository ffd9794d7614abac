// The engine's logs, error box, paths, files, folder trees, text helpers and zlib blocks.
#include "engine/engine_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/variant.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "tests/temp_dir.h"

namespace {

// Exercises the engine's file, log, text and zlib helpers, with a program folder and clock set up
// by ProgramDirClockTest. The fixture adds a message box handler that stores each call in m_boxes,
// so a test can check both what a helper left on disk and what it showed the user. The clock
// stands still until a test advances m_clock, which lets log lines be compared whole, time
// included. The EngineText and EngineZlib tests need no folder and run tables of inputs without
// the fixture. Text sizes are in GBK bytes, two for a Chinese character.
class EngineFiles : public ProgramDirClockTest {
protected:
    void SetUp() override {
        ProgramDirClockTest::SetUp();
        // Answering IDOK at once means a test never waits for somebody to close a box.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxCall& call) {
            m_boxes.push_back(call);
            return plat::IDOK;
        });
    }
    void TearDown() override {
        // The handler holds this, so it is removed before the fixture goes; a box shown later
        // would otherwise be stored in a destroyed m_boxes.
        plat::SetMessageBoxHandler({});
        ProgramDirClockTest::TearDown();
    }
    // Replacing byte by byte cannot damage GBK text: '/' is 0x2F, and the second byte of a GBK
    // character is 0x40 or above.
    std::string Backslashed(std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    std::vector<plat::MessageBoxCall> m_boxes;
};

TEST_F(EngineFiles, RunLogAndDailyLogLines) {
    StartRunLog();
    m_clock.Advance(1000);
    RunLog("load %s", "x.pnr");
    EXPECT_EQ(ReadNative("GameRun.log"),
              "2016/12/26     09:05:03     GameCore Start\r\n"
              "2016/12/26     09:05:04     load x.pnr\r\n");
    StartRunLog();  // starts the file again from empty
    EXPECT_EQ(ReadNative("GameRun.log"), "2016/12/26     09:05:04     GameCore Start\r\n");

    // The daily log takes its file name from the date and puts six spaces after the time, where
    // the run log puts five.
    DailyLog("模块:<%s>因故障关闭!", "paint");
    EXPECT_EQ(ReadNative("Game20161226.log"),
              "2016/12/26     09:05:04      模块:<paint>因故障关闭!\r\n");
}

// A second instance in the same program folder appends to the run log of the first, which still
// holds it; once nobody holds it, a new run empties it again. Another open file description
// stands in for the other process (its lock conflicts as another process's would).
TEST_F(EngineFiles, RunLogHeldByAnotherInstanceIsAppendedToNotEmptied) {
    StartRunLog();
    RunLog("first run");
    const int other = ::open((m_dir + "GameRun.log").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // There is no LOCK_NB here, so this call would block if the engine kept an exclusive lock on
    // its log. The test therefore also depends on StartRunLog leaving at most a shared lock
    // behind.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    StartRunLog();
    EXPECT_EQ(ReadNative("GameRun.log"),
              "2016/12/26     09:05:03     GameCore Start\r\n"
              "2016/12/26     09:05:03     first run\r\n"
              "2016/12/26     09:05:03     GameCore Start\r\n");
    ::close(other);
    // Closing the descriptor dropped its lock, so this start finds no other holder and may empty
    // the file.
    StartRunLog();
    EXPECT_EQ(ReadNative("GameRun.log"), "2016/12/26     09:05:03     GameCore Start\r\n");
}

TEST_F(EngineFiles, LongLogTextIsCutOnACharacterBoundary) {
    std::string name = m_dir;
    // 700 characters of two bytes make 1400 bytes, well past the 1023 that a log text may have,
    // whatever the length of m_dir.
    for (int i = 0; i < 700; ++i) name += "宋";
    std::string data;
    EXPECT_FALSE(ReadWholeFile(name, data));  // logs "文件<name> 打开失败!"
    std::string line = ReadNative("Game20161226.log");
    ASSERT_GE(line.size(), 29u + 2u);
    // The date (10), five spaces, the time (8) and six spaces make the 29 bytes skipped in front;
    // the other 2 of the 31 are the closing "\r\n". The text is 1023 bytes, or 1022 when byte 1023
    // would be the first half of a character, which depends on the length of m_dir.
    std::string text = line.substr(29, line.size() - 31);
    EXPECT_LE(text.size(), 1023u);
    EXPECT_GE(text.size(), 1022u);
    EXPECT_EQ(plat::GbkCutLength(text, text.size()), text.size());  // no half character
    EXPECT_EQ(text.substr(0, 4), "文件");
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
}

TEST_F(EngineFiles, ShowLastErrorNamesWhatFailedAndWhy) {
    // The reason in the box comes from errno, so nothing that could change errno may stand between
    // this line and the call.
    errno = ENOENT;
    ShowLastError("打开设置");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              "打开设置 由于以下错误而失败: " + std::string(std::strerror(ENOENT)));
    EXPECT_EQ(m_boxes[0].caption, "错误");
    EXPECT_EQ(m_boxes[0].type, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_EQ(m_boxes[0].owner, 0);
}

TEST_F(EngineFiles, WholeFilesAndProgramPaths) {
    EXPECT_EQ(GetModuleDir(), m_dir);
    EXPECT_EQ(ModulePath("skins\\a.pnr"), m_dir + "skins\\a.pnr");
    // The explicit length of 3 carries the zero byte through; taken as a C string the data would
    // end after "a".
    ASSERT_EQ(WriteWholeFile(ModulePath("temp.bin"), "a\0b", 3), 1);
    // The file was written as temp.bin, so this match shows that the lookup ignores case.
    EXPECT_EQ(ModuleFileExists("TEMP.BIN"), 1);
    EXPECT_EQ(ModuleFileExists("other.bin"), 0);
    std::string data;
    ASSERT_TRUE(ReadWholeFile(m_dir + "temp.bin", data));
    EXPECT_EQ(data, std::string("a\0b", 3));
    EXPECT_EQ(data.c_str()[3], '\0');
    // An empty name fails without the log line that a missing file gets, which the check for a
    // missing daily log at the end relies on.
    EXPECT_FALSE(ReadWholeFile("", data));
    EXPECT_EQ(WriteWholeFile(m_dir + "no/such/x.bin", "x", 1), 0);
    EXPECT_EQ(WriteWholeFile("", "x", 1), 0);
    EXPECT_EQ(ReadNative("Game20161226.log"), "<missing>");  // only a failed open is logged
}

// The second argument chooses between testing (0) and creating (1). A doubled backslash counts as
// one separator, so "a\\b\c" has the levels a, b and c.
TEST_F(EngineFiles, MakeDirectoryTreeTestsThenCreatesEachLevel) {
    const std::string base = Backslashed(m_dir);
    EXPECT_EQ(MakeDirectoryTree(base + "a\\\\b\\c", 0), 0);  // missing, not made: silent
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(MakeDirectoryTree(base + "a\\\\b\\c", 1), 1);
    EXPECT_TRUE(plat::IsDirectory(m_dir + "a/b/c"));
    EXPECT_EQ(MakeDirectoryTree(base + "a\\b\\c", 0), 1);

    // "昞" ends in 0x5C: neither a separator nor half of a doubled one.
    EXPECT_EQ(MakeDirectoryTree(base + "昞\\昞x\\", 1), 1);
    EXPECT_TRUE(plat::IsDirectory(m_dir + "昞/昞x"));

    // A plain file in the place of a directory blocks the level below it. The failure is reported
    // in one box that names the whole requested path, not the level that failed.
    WriteNative("file", "");
    EXPECT_EQ(MakeDirectoryTree(base + "file\\sub", 1), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Build   Directory" + base + "file\\sub   Fail!");
    EXPECT_EQ(m_boxes[0].type, plat::MB_OK);

    EXPECT_EQ(MakeDirectoryTree("C:", 1), 1);  // fewer than two parts
    EXPECT_EQ(MakeDirectoryTree("C:\\", 1), 1);
}

// The extension keeps its dot and is lowered, the title keeps its case, and the name is the two
// joined: "btnThrow.PNG" gives "btnThrow.png". The last dot decides, so "a.B.Wav" has the title
// "a.B", and a dot in a directory name does not count.
TEST(EngineText, FileNameParts) {
    struct Case {
        const char* path;
        std::string ext, title, name;
    } cases[] = {
        {"skins\\btnThrow.PNG", ".png", "btnThrow", "btnThrow.png"},
        {"/opt/qsjp/a.B.Wav", ".wav", "a.B", "a.B.wav"},
        {"dir.d\\readme", "", "readme", "readme"},
        {"x\\昞\\昞.Png", ".png", "昞", "昞.png"},  // the 0x5C trail byte is no separator
        {"昞", "", "昞", "昞"},
        {"", "", "", ""},
        {"folder\\", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
    }
    // In GBK, 0x81 starts a character and the 'Z' after it is its second byte. Lowering that byte
    // would turn it into a different character, so it has to stay.
    std::string s = std::string(
        "AbC\x81"
        "Z",
        5);
    LowerAscii(s);
    EXPECT_EQ(s, std::string("abc\x81"
                             "Z",
                             5));
}

TEST(EngineText, SplitVariantsAndQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> want;
    } cases[] = {
        {"", {}},          {"a", {"a"}}, {"a,,b,", {"a", "", "b"}},
        {",a", {"", "a"}}, {",", {""}},  {"宋体,12", {"宋体", "12"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list = {"kept"};
        // SplitText appends and returns the size of the whole list, hence the extra 1 for "kept".
        // An empty part between commas is kept but one after the last comma is dropped: "a,,b,"
        // adds "a", "" and "b" and returns 4.
        EXPECT_EQ(SplitText(c.text, list), int(c.want.size()) + 1) << c.text;
        EXPECT_EQ(std::vector<std::string>(list.begin() + 1, list.end()), c.want) << c.text;
        std::vector<Variant> vars;
        EXPECT_EQ(SplitVariants(c.text, vars), int(c.want.size()));
        for (size_t i = 0; i < vars.size(); ++i) {
            EXPECT_EQ(vars[i].GetString(), c.want[i]);
            EXPECT_EQ(vars[i].GetType(), 5);
            EXPECT_EQ(vars[i].GetFlag(), 0);
        }
    }
    // GetInt reads leading digits and keeps the low 32 bits, so 4294967297 (2^32 + 1) becomes 1.
    // GetBool knows the word TRUE in capitals and otherwise returns the number itself, so "
    // -12abc" gives -12, not 1.
    struct Typed {
        const char* text;
        int asInt, asBool;
    } typed[] = {
        {"TRUE", 0, 1},        {"FALSE", 0, 0}, {"true", 0, 0}, {"1", 1, 1},
        {" -12abc", -12, -12}, {"+7", 7, 7},    {"x9", 0, 0},   {"4294967297", 1, 1},
    };
    for (auto t : typed) {
        EXPECT_EQ(Variant(t.text).GetInt(), t.asInt) << t.text;
        EXPECT_EQ(Variant(t.text).GetBool(), t.asBool) << t.text;
    }
    // The result is what lies between the first and the last quote, inner quotes included; text
    // with fewer than two quotes comes back unchanged.
    struct Quote {
        const char* text;
        std::string want;
    } quotes[] = {
        {"\"宋体\"", "宋体"}, {"a\"b", "a\"b"}, {"x\"a\"b\"y", "a\"b"}, {"\"\"", ""}, {"", ""},
    };
    for (const auto& q : quotes) EXPECT_EQ(StripQuotes(q.text), q.want) << q.text;
}

// Milliseconds are dropped, not rounded: 59999 is still "00:59". The hours part appears above
// 3600000 ms, not at it, so exactly one hour reads "60:00". Hours are not wrapped at 24 or 99.
TEST(EngineText, FormatDuration) {
    struct Case {
        uint32_t ms;
        const char* want;
    } cases[] = {
        {0, "00:00"},       {59999, "00:59"},      {60000, "01:00"},      {3599999, "59:59"},
        {3600000, "60:00"}, {3600001, "01:00:00"}, {3661000, "01:01:01"}, {360000000, "100:00:00"},
    };
    for (auto c : cases) EXPECT_EQ(FormatDuration(c.ms), c.want) << c.ms;
}

TEST(EngineZlib, BlocksRoundTripAndEveryFailureIsNullAndZero) {
    const uint8_t random[10] = {0x8e, 0x13, 0xf0, 0x42, 0x99, 0x07, 0xd1, 0x5a, 0xc3, 0x6b};
    uint32_t packed = 0;
    auto z = ZlibCompressBlock(packed, random, 10);
    ASSERT_NE(z, nullptr);
    EXPECT_GT(packed, 10u);  // longer than the input, and still a success

    // The length goes in as the expected size and comes out as the real one, so it is set again
    // before each call.
    uint32_t length = 10;
    auto back = ZlibUncompressBlock(length, z.get(), packed);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::memcmp(back.get(), random, 10), 0);

    length = 64;  // a larger expected size: the rest of the block stays zero
    back = ZlibUncompressBlock(length, z.get(), packed);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(length, 10u);
    for (int i = 10; i < 64; ++i) EXPECT_EQ(back[size_t(i)], 0) << i;

    // Taking 3 bytes off the end cuts into the 4-byte checksum that closes a zlib stream, so a
    // block whose data is complete still fails.
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        const void* data;
        uint32_t size;
        uint32_t expected;
    } bad[] = {
        {"too small", z.get(), packed, 5},
        {"not zlib", garbage, sizeof garbage, 100},
        {"cut short", z.get(), packed - 3, 10},
        {"no data", nullptr, 0, 10},
    };
    for (const auto& c : bad) {
        length = c.expected;
        EXPECT_EQ(ZlibUncompressBlock(length, c.data, c.size), nullptr) << c.what;
        EXPECT_EQ(length, 0u) << c.what;
    }
    // Deflate expands by roughly 1032 to 1 at most, so a block this short cannot yield nearly 4
    // GB. The call fails although the block itself is good.
    length = 0xFFFFFFF0u;  // more than 18 bytes can ever inflate to: a damaged header
    EXPECT_EQ(ZlibUncompressBlock(length, z.get(), packed), nullptr);
    EXPECT_EQ(length, 0u);

    // Starting from 7 proves that a failure writes the zero itself.
    packed = 7;
    EXPECT_EQ(ZlibCompressBlock(packed, nullptr, 4), nullptr);
    EXPECT_EQ(packed, 0u);
    // Empty input with a valid pointer still makes a block. Unpacking it gives a non-null result
    // and length 0, so success has to be read from the pointer and not from the length.
    auto empty = ZlibCompressBlock(packed, "", 0);
    ASSERT_NE(empty, nullptr);
    length = 0;
    EXPECT_NE(ZlibUncompressBlock(length, empty.get(), packed), nullptr);
    EXPECT_EQ(length, 0u);
}

}  // namespace
