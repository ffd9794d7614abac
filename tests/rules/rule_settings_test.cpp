// The game server's settings file: defaults without it, per-room keys, welfare and share texts.
#include "rules/rule_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/fs.h"

namespace {

// Gives every test an empty temporary program directory, so that the readers see just the settings
// the test writes. The directory is passed through the environment, and ResetProgramDir makes the
// platform layer look it up again after each change. Tests write a whole settings file and then
// call the readers.
class RuleSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qsjp_rule_settings_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = std::string(pattern) + "/";
        ::setenv("QSJP_PROGRAM_DIR", m_dir.c_str(), 1);
        plat::ResetProgramDir();
    }
    void TearDown() override {
        // The file has to go first, because rmdir removes only an empty directory.
        std::remove((m_dir + "QsJpSvr.ini").c_str());
        ::rmdir(m_dir.c_str());
        ::unsetenv("QSJP_PROGRAM_DIR");
        plat::ResetProgramDir();
    }
    void Write(const std::string& text) {
        // Opening with wb empties an old file, so a second Write replaces all settings, and the
        // line ends stay as given.
        FILE* f = std::fopen((m_dir + "QsJpSvr.ini").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string m_dir;
};

TEST_F(RuleSettings, DefaultsWithoutTheFile) {
    EXPECT_EQ(GetServerIniPath(), m_dir + "QsJpSvr.ini");
    EXPECT_EQ(ReadFirstOperateTime(-1), 18);
    EXPECT_EQ(ReadOperateTime(7), 18);
    EXPECT_EQ(ReadRuleWord(7), 0);
    EXPECT_EQ(ReadBaseScoreSetting(7), 0);
    EXPECT_EQ(ReadWelfareActId(), -1);
    EXPECT_EQ(ReadAutoExitTime(), 0);
    EXPECT_EQ(ReadShareUrl(), "");
    EXPECT_EQ(ReadShareInfo(), "");
    EXPECT_EQ(ReadNewcomerMaxBouts(), 10);
    EXPECT_FALSE(ReadNewcomerProtectionOn());
    EXPECT_EQ(ReadNewcomerProbability(), 0);
}

TEST_F(RuleSettings, ValuesByRoom) {
    Write(
        "[OperateTime]\r\n7=25\r\n-1=12\r\n[nRule]\r\n7=1\r\n[FirstOperateTime]\r\n7=30\r\n"
        "[basescore]\r\n7=50\r\n[NewComerProtect]\r\nnewswitch=1\r\nprobability=4\r\n"
        "[AutoExitTime]\r\nExitTime=90\r\n");
    EXPECT_EQ(ReadOperateTime(7), 25);
    // -1 is a key like any other and no fallback for the rest: room 8 below gets 18, not 12.
    EXPECT_EQ(ReadOperateTime(-1), 12);
    EXPECT_EQ(ReadOperateTime(8), 18);  // a room without an entry keeps the default
    EXPECT_EQ(ReadFirstOperateTime(7), 30);
    EXPECT_EQ(ReadRuleWord(7), 1);
    EXPECT_EQ(ReadBaseScoreSetting(7), 50);
    EXPECT_TRUE(ReadNewcomerProtectionOn());
    EXPECT_EQ(ReadNewcomerProbability(), 4);
    EXPECT_EQ(ReadAutoExitTime(), 90);
    // Read at every use: a changed file is seen at once.
    Write("[OperateTime]\r\n7=40\r\n");
    EXPECT_EQ(ReadOperateTime(7), 40);
}

// The id counts only with Validate=1. A missing or zero switch hides an id that is there, and the
// switch without an id also gives -1.
TEST_F(RuleSettings, WelfareActIdNeedsValidate) {
    Write("[Welfare]\r\nActID=55\r\n");
    EXPECT_EQ(ReadWelfareActId(), -1);
    Write("[Welfare]\r\nValidate=0\r\nActID=55\r\n");
    EXPECT_EQ(ReadWelfareActId(), -1);
    Write("[Welfare]\r\nValidate=1\r\nActID=55\r\n");
    EXPECT_EQ(ReadWelfareActId(), 55);
    Write("[Welfare]\r\nValidate=1\r\n");
    EXPECT_EQ(ReadWelfareActId(), -1);
}

TEST_F(RuleSettings, ShareTextsAreCutOnACharacterBoundary) {
    // 258 ASCII bytes, then a two-byte character that would end at byte 260.
    std::string info(258, 'a');
    info += "\xB0\xA1";
    Write("[ShareQZone]\r\nPicsUrl=http://example.com/p.png\r\nShareInfo=" + info + "\r\n");
    EXPECT_EQ(ReadShareUrl(), "http://example.com/p.png");
    // The last character does not fit whole. Keeping just its first byte would leave half a
    // character at the end, so the text stops at 258.
    EXPECT_EQ(ReadShareInfo(), std::string(258, 'a'));
}

}  // namespace
