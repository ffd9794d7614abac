// The shared helpers: splitting and trimming, colours, wealth names, MD5, the machine id from
// a fake adapter folder or the hall settings, the hall's paths and the short sounds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "framework/chat_line.h"
#include "framework/common_utils.h"
#include "platform/audio.h"
#include "platform/ini.h"
#include "tests/framework/app_fixture.h"
#include "tests/support/recording_sound_library.h"

namespace {

TEST(SplitFields, SplitsInPlaceAndLeavesTheRestAfterTheMaximum) {
    char text[] = "ab|cd|ef";
    char* fields[4] = {};
    char* rest = nullptr;
    ASSERT_EQ(SplitFields(text, fields, 2, &rest), 2);
    // The fields point into text itself, where the bars have given way to terminators. The array
    // must therefore be writable and outlive the pointers.
    EXPECT_STREQ(fields[0], "ab");
    EXPECT_STREQ(fields[1], "cd");
    EXPECT_STREQ(rest, "ef");

    // A fresh array, since the first call has already cut up the other one.
    char all[] = "ab|cd|ef";
    ASSERT_EQ(SplitFields(all, fields, 4, &rest), 3);
    EXPECT_STREQ(fields[2], "ef");
    // With room for four and three found, nothing is left over and the rest is null.
    EXPECT_EQ(rest, nullptr);
}

TEST(SplitFields, EmptiesAreFields) {
    char* fields[4] = {};
    // A non-null start value shows that the call clears the rest itself.
    char* rest = reinterpret_cast<char*>(1);
    char empty[] = "";
    ASSERT_EQ(SplitFields(empty, fields, 4, &rest), 1);
    EXPECT_STREQ(fields[0], "");
    EXPECT_EQ(rest, nullptr);
    char bars[] = "a||b|";
    // Three bars make four fields, exactly the maximum: "a", an empty one, "b" and the empty one
    // after the final bar.
    ASSERT_EQ(SplitFields(bars, fields, 4, &rest), 4);
    EXPECT_STREQ(fields[1], "");
    EXPECT_STREQ(fields[2], "b");
    EXPECT_STREQ(fields[3], "");
    // Null text has no fields at all, whereas empty text above counts as one empty field.
    EXPECT_EQ(SplitFields(nullptr, fields, 4, &rest), 0);
}

TEST(TrimSpaces, RemovesBlanksAtBothEndsInPlace) {
    char text[] = "   a b  ";
    EXPECT_STREQ(TrimSpaces(text), "a b");
    char blanks[] = "    ";
    EXPECT_STREQ(TrimSpaces(blanks), "");
    std::string s = "  x ";
    // The std::string form gives the trimmed text back as its result. In both forms blanks inside
    // the text stay.
    EXPECT_EQ(TrimSpaces(s), "x");
}

TEST(ParseRgb, ReadsThreeNumbersOrRepeatsTheLast) {
    const COLORREF kDefault = RGB(1, 2, 3);
    const struct {
        const char* text;
        COLORREF want;
    } cases[] = {
        {"8 88 53", RGB(8, 88, 53)}, {"   ", RGB(0, 0, 0)},     {"", kDefault},
        {"128", RGB(128, 128, 128)}, {"8  88", RGB(8, 88, 88)}, {"300 -1 9", RGB(44, 255, 9)},
    };
    // Just the empty text takes the default; blanks alone give black. Missing numbers repeat the
    // last one read, so "8  88" becomes (8, 88, 88). Each value keeps its low byte: 300 - 256 = 44
    // and -1 becomes 255.
    for (const auto& c : cases) EXPECT_EQ(ParseRgb(c.text, kDefault), c.want) << c.text;
}

TEST(WealthLevelName, ByTheHighestThresholdReached) {
    const struct {
        int64_t silver;
        const char* name;
    } cases[] = {
        {-1, "负债"},
        {0, "待业"},
        {99, "待业"},
        {100, "临时工"},
        {199, "临时工"},
        {200, "合同工"},
        {26214399, "超级大富豪"},
        {26214400, "世界首富"},
        {3276800, "大富豪"},
    };
    // The pairs 99 and 100, 199 and 200, 26214399 and 26214400 stand on either side of a
    // threshold, so a comparison off by one is caught. A negative sum has a name of its own.
    for (const auto& c : cases) EXPECT_EQ(GetWealthLevelName(c.silver), c.name) << c.silver;
}

TEST(PercentEncode, KeepsUnreservedBytesAndEncodesEveryOther) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"aZ09-_.~", "aZ09-_.~"},
        {"a b&c=d/%", "a%20b%26c%3Dd%2F%25"},
        {"#?+;@:", "%23%3F%2B%3B%40%3A"},
        {"\xC5\xC6", "%C5%C6"},  // both bytes of a GBK character
        {std::string("\0\x1f\x7f\x80\xff", 5), "%00%1F%7F%80%FF"},
    };
    // The high bytes guard against signed characters: 0xC5 must come out as %C5, not widened to a
    // negative number. The case with the zero byte gives its length, or the string would be empty.
    for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

TEST(Md5Hex, IsLowerCaseHexOfTheBytes) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(IntToString(-42), "-42");
}

class MachineIdTest : public AppFixture {
protected:
    // Lays out an adapter as Linux does under its network class folder: one small file per
    // property, each ending in a newline that must not reach the id.
    void AddAdapter(const std::string& name, const std::string& address, int index) {
        MakeDir("net/" + name);
        WriteNative("net/" + name + "/type", "1\n");
        WriteNative("net/" + name + "/address", address + "\n");
        WriteNative("net/" + name + "/ifindex", std::to_string(index) + "\n");
    }
    std::string NetDir() const { return m_dir + "net"; }
    std::string Settings() const { return m_dir + "system/vlmo.ini"; }
};

TEST_F(MachineIdTest, IsTheHexOfTheAdaptersAndTheSameOnEveryRun) {
    AddAdapter("eth1", "00:11:22:33:44:55", 3);
    // The adapter added last comes first in the id, so the order does not follow creation.
    AddAdapter("eth0", "aa:bb:cc:dd:ee:ff", 2);
    const std::string id = GetMachineID(NetDir().c_str());
    // Two addresses, then the zeroed rest of the 128-byte buffer, cut at 31 digits.
    EXPECT_EQ(id, "aabbccddeeff0011223344550000000");
    EXPECT_EQ(GetMachineID(NetDir().c_str()), id);
}

TEST_F(MachineIdTest, WithoutAdaptersComesFromTheHallSettingsOrIsMadeOnce) {
    MakeDir("net");
    plat::WritePrivateProfileString("SYSTEM", "UniqueID", "  stored-id  ", Settings().c_str());
    EXPECT_EQ(GetMachineID(NetDir().c_str()), "stored-id");

    // A null value removes the key, so the next call finds no id and has to make one.
    plat::WritePrivateProfileString("SYSTEM", "UniqueID", nullptr, Settings().c_str());
    const std::string made = GetMachineID(NetDir().c_str());
    ASSERT_EQ(made.size(), 30u);
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The new id is written back to the settings. Without that the machine would get another id on
    // the next call.
    EXPECT_EQ(plat::GetPrivateProfileString("SYSTEM", "UniqueID", "", Settings()), made);
    EXPECT_EQ(GetMachineID(NetDir().c_str()), made);
}

TEST_F(MachineIdTest, HallPathsComeFromTheHallSettings) {
    EXPECT_EQ(GetHallSettingsPath(), m_native + "/system\\vlmo.ini");
    EXPECT_EQ(GetHallExePath(), HallExe());
    EXPECT_EQ(GetHallRootDir(), m_dir + "hall/");
    EXPECT_EQ(GetAdvertDomainFile(), m_dir + "hall/Share\\advert\\domain.dat");
    ::unlink((m_native + "/system/vlmo.ini").c_str());
    // The executable's path is read from the settings file, so without it that path and the root
    // folder are both empty.
    EXPECT_EQ(GetHallExePath(), "");
    EXPECT_EQ(GetHallRootDir(), "");
}

TEST_F(MachineIdTest, SoundResourcesAreWavFilesOfTheProgramAndAMissingOnePlaysNothing) {
    RecordingSoundLibrary::Log log;
    // Drops a sound library that may already be loaded, so that the next sound asks the factory
    // for the recording one.
    plat::ReleaseShortSounds();
    plat::SetSoundLibraryFactory([&] { return std::make_unique<RecordingSoundLibrary>(&log); });
    MakeDir("res/sound");
    WriteNative("res/sound/29010.wav", "RIFF....WAVE");
    EXPECT_EQ(PlaySoundResource(29010, plat::SND_ASYNC), 1);
    EXPECT_EQ(PlaySoundResource(29011, plat::SND_ASYNC), 1);  // stops, plays nothing
    // The recording library writes to the local log, so it is released before the log goes and
    // before the factory is reset.
    plat::ReleaseShortSounds();
    plat::SetSoundLibraryFactory(nullptr);
    EXPECT_EQ(log.played, (std::vector<std::string>{"RIFF....WAVE"}));
}

// Every string argument of a chat line is escaped, whether a std::string or a literal; numbers
// and the caller's own markup (the format, Markup{...}) go in as they are.
TEST(ChatLine, EscapesEachStringArgumentAndNothingElse) {
    const std::string name = "<c=1>x#";
    // A # goes before each <, > and # of an argument, so "<c=1>x#" becomes "#<c=1#>x##" and cannot
    // open a colour of its own.
    EXPECT_EQ(FormatChatLine(" <c=%d>%s说: %s%s\r\n", 255, name, Markup{"<e=b>"}, "a<b"),
              " <c=255>#<c=1#>x##说: <e=b>a#<b\r\n");
    // A lone lead byte without its second half is dropped, and a null string prints as nothing.
    EXPECT_EQ(
        FormatChatLine("%s|%d|%s", std::string("\x81"), -7, static_cast<const char*>(nullptr)),
        "|-7|");
}

}  // namespace
