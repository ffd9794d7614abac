// Path mapping, case-insensitive lookups, listings, atomic writes and the settings-file calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "tests/temp_dir.h"

namespace {

class Fs : public TempDirTest {
protected:
    void TearDown() override {
        // The hook is global, so it is cleared even when a test fails half way.
        plat::SetBeforeRenameHookForTests({});
        TempDirTest::TearDown();
    }
};

// Asked while this file's globals are made, before the platform library's own: the answer must
// stay known afterwards (the game's application reads its settings in its constructor).
const std::string g_programDirAtStart = plat::ProgramDir();

TEST(FsPath, ProgramDirAskedBeforeMainIsKept) {
    // Without this, two empty answers would compare equal and the test would show nothing.
    ASSERT_FALSE(g_programDirAtStart.empty());
    EXPECT_EQ(plat::ProgramDir(), g_programDirAtStart);
}

TEST(FsPath, BackslashesBecomeSlashesButNeverATrailByte) {
    // "昞" is 0x95 0x5C in GBK: its trail byte is a backslash and must stay part of it.
    const std::string bing = "昞";
    // Checks that the compiler kept this source's literals as GBK. In any other encoding the cases
    // below would not contain the backslash byte they are about.
    ASSERT_EQ(bing, std::string("\x95\x5c"));
    // Besides the plain change of separators, the cases put the character alone, before a
    // separator and before a letter. A doubled backslash stays two slashes, and a path that is
    // already native passes unchanged.
    struct Case {
        std::string gbk, native;
    } cases[] = {
        {"skins\\default\\a.pps", "skins/default/a.pps"},
        {bing, "\xe6\x98\x9e"},
        {bing + "\\x", "\xe6\x98\x9e/x"},
        {"a\\" + bing + "\\" + bing + "b",
         "a/\xe6\x98\x9e/\xe6\x98\x9e"
         "b"},
        {"\\\\", "//"},
        {"/tmp/x", "/tmp/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::ToNativePath(c.gbk), c.native) << c.gbk;
    }
    // The way back changes the encoding only: the slash does not become a backslash again.
    EXPECT_EQ(plat::FromNativePath("\xe6\x98\x9e/x"), bing + "/x");
}

TEST_F(Fs, OpenRetriesCaseInsensitivelyAtEveryLevel) {
    // Made by direct system calls, so the names on disk have exactly this case. m_dir ends in a
    // slash and m_native does not.
    ASSERT_EQ(::mkdir((m_native + "/Skins").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((m_native + "/Skins/Default").c_str(), 0755), 0);
    WriteNative("Skins/Default/Card.PPS", "cards");

    std::string data;
    EXPECT_TRUE(plat::ReadFileBytes(m_dir + "skins\\DEFAULT\\card.pps", data));
    EXPECT_EQ(data, "cards");
    // The answer has the spelling found on disk, not the one asked for.
    EXPECT_EQ(plat::ResolveNativePath(m_dir + "SKINS\\default"), m_native + "/Skins/Default");
    EXPECT_EQ(plat::FileSize(m_dir + "skins/default/CARD.pps"), 5);
    EXPECT_TRUE(plat::IsDirectory(m_dir + "sKiNs"));
    EXPECT_FALSE(plat::FileExists(m_dir + "skins/none.pps"));
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(plat::FileSize(m_dir + "skins/none.pps"), -1);

    // A write finds the existing file whatever its case, and creates a new one under the name
    // given inside the folder found.
    FILE* f = plat::OpenFile(m_dir + "SKINS\\default\\card.pps", "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    // Read by its exact name on disk, which shows that the old file was overwritten and the text
    // did not go to a new card.pps beside it.
    EXPECT_EQ(ReadNative("Skins/Default/Card.PPS"), "new");
    EXPECT_TRUE(plat::WriteFileAtomic(m_dir + "skins\\DEFAULT\\New.txt", "n"));
    EXPECT_EQ(ReadNative("Skins/Default/New.txt"), "n");
}

TEST_F(Fs, GbkNamesAreUtf8OnDiskAndGbkInListings) {
    const std::string name = "设置昞.ini";  // GBK in the program
    EXPECT_TRUE(plat::WriteFileAtomic(m_dir + name, "x"));
    EXPECT_EQ(ReadNative(plat::GbkToUtf8(name)), "x");
    // All three levels are made in one call, and the trail byte of the last name must not split it
    // into a further level.
    ASSERT_TRUE(plat::CreateDirectoryTree(m_dir + "a\\b\\" + "昞"));
    EXPECT_TRUE(plat::IsDirectory(m_dir + "A/B/昞"));
    WriteNative("b.TXT", "12");
    WriteNative("C.txt", "123");
    WriteNative("d.dat", "");

    auto all = plat::ListDirectory(m_dir);
    ASSERT_EQ(all.size(), 5u);
    // The order ignores case: b.TXT comes before C.txt, where plain byte order would put the
    // capital first. The five entries do not include the folder itself or its parent.
    EXPECT_EQ(all[0].name, "a");
    EXPECT_TRUE(all[0].isDirectory);
    EXPECT_EQ(all[1].name, "b.TXT");
    EXPECT_EQ(all[2].name, "C.txt");
    EXPECT_EQ(all[4].name, name);

    // The pattern ignores case too, so it takes b.TXT as well as C.txt.
    auto txt = plat::ListDirectory(m_dir, "*.txt");
    ASSERT_EQ(txt.size(), 2u);
    EXPECT_EQ(txt[1].name, "C.txt");
    EXPECT_EQ(txt[1].size, 3);
    // One character, a dot, then a name part beginning with d: only d.dat fits.
    EXPECT_EQ(plat::ListDirectory(m_dir, "?.d*").size(), 1u);
    EXPECT_TRUE(plat::ListDirectory(m_dir + "missing").empty());

    // Both names are looked up without regard to case. The target keeps its spelling C.txt and now
    // holds the "12" of b.TXT.
    EXPECT_TRUE(plat::MoveFile(m_dir + "B.txt", m_dir + "c.txt"));  // replaces C.txt
    EXPECT_EQ(ReadNative("C.txt"), "12");
    EXPECT_TRUE(plat::DeleteFile(m_dir + "c.TXT"));
    EXPECT_FALSE(plat::FileExists(m_dir + "c.txt"));
    // Deleting what is already gone is reported as a failure.
    EXPECT_FALSE(plat::DeleteFile(m_dir + "c.txt"));
}

TEST_F(Fs, ProgramDirIsTheOverrideOrTheExecutablesFolder) {
    UseAsProgramDir();
    EXPECT_EQ(plat::ProgramDir(), m_dir);
    ::unsetenv("QSJP_PROGRAM_DIR");
    // The folder is remembered once known, so the removed variable takes effect only after this
    // reset.
    plat::ResetProgramDir();
    char exe[4096] = {};
    // readlink writes no closing zero. The buffer is zeroed and one byte is held back, so the text
    // is terminated at any length.
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string folder = exe;
    // The + 1 keeps the closing slash, which ProgramDir promises so that names can be appended
    // directly.
    EXPECT_EQ(plat::ProgramDir(), folder.substr(0, folder.rfind('/') + 1));
}

TEST_F(Fs, WriteInterruptedBeforeTheRenameLeavesTheOldFile) {
    const std::string ini = m_dir + "qsjp.ini";
    ASSERT_TRUE(plat::WritePrivateProfileString("GAMESET", "Sound", "1", ini.c_str()));
    const std::string before = ReadNative("qsjp.ini");
    // In this style the child runs the test program afresh instead of going on from a bare fork,
    // which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The hook ends the child between writing the temporary file and renaming it. _exit skips all
    // cleanup, much as a killed process would, and the code 7 proves that the hook was reached.
    EXPECT_EXIT(
        {
            plat::SetBeforeRenameHookForTests([](const std::string&) { ::_exit(7); });
            plat::WritePrivateProfileString("GAMESET", "Sound", "0", ini.c_str());
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(ReadNative("qsjp.ini"), before);
    // The default of -1 would show if the key had been lost, which a default of 0 or 1 could hide.
    EXPECT_EQ(plat::GetPrivateProfileInt("GAMESET", "Sound", -1, ini.c_str()), 1);
    // The leftover temporary file does not get in the way of the next write.
    ASSERT_TRUE(plat::WritePrivateProfileString("GAMESET", "Sound", "0", ini.c_str()));
    EXPECT_EQ(plat::GetPrivateProfileInt("GAMESET", "Sound", -1, ini.c_str()), 0);
}

TEST_F(Fs, ABoundedReadTakesOnlyARegularFileWithinItsLimit) {
    WriteNative("Ten.bin", "0123456789");
    ASSERT_EQ(::mkfifo((m_native + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((m_native + "/folder").c_str(), 0755), 0);
    // A sparse file far beyond the limit: refused by its size, before anything is read.
    FILE* big = std::fopen((m_native + "/big").c_str(), "wb");
    ASSERT_NE(big, nullptr);
    // 3 << 30 is 3 GiB and does not fit a 32-bit int, hence the wider type.
    ASSERT_EQ(::ftruncate(::fileno(big), int64_t(3) << 30), 0);
    std::fclose(big);
    using plat::FileRead;
    // The limit itself is still allowed: ten bytes pass with 10 and fail with 9. Each kind of
    // refusal has its own result, so a caller can tell a missing file from an unsuitable one.
    const struct {
        std::string path;
        size_t limit;
        FileRead result;
    } cases[] = {
        {m_dir + "ten.bin", 10, FileRead::kOk},  // found whatever the case of its name
        {m_dir + "ten.bin", 9, FileRead::kTooLarge},
        {m_dir + "big", 1 << 20, FileRead::kTooLarge},
        {m_dir + "pipe", 100, FileRead::kNotRegular},  // no writer: would wait for ever
        {"/dev/zero", 100, FileRead::kNotRegular},     // size 0, endless bytes
        {m_dir + "folder", 100, FileRead::kNotRegular},
        {m_dir + "missing", 100, FileRead::kCannotOpen},
    };
    for (const auto& c : cases) {
        // The old content shows that a refused read empties the string and does not leave stale
        // data behind.
        std::string data = "old";
        EXPECT_EQ(plat::ReadRegularFile(c.path, c.limit, data), c.result) << c.path;
        EXPECT_EQ(data, c.result == FileRead::kOk ? "0123456789" : "") << c.path;
    }
}

class Ini : public Fs {
protected:
    void SetUp() override {
        Fs::SetUp();
        m_file = m_dir + "test.ini";
        // The odd lines each serve a check: blanks around a key and its value, quotes that protect
        // blanks, an empty value, a number with a letter behind it, and a word where a number is
        // wanted.
        WriteNative("test.ini",
                    "; settings\r\n"
                    "[GameSet]\r\n"
                    "  Sound = 1 \r\n"
                    "Name=\"  quoted  \"\r\n"
                    "Nick=宋体abc\r\n"
                    "Empty=\r\n"
                    "Neg=-42x\r\n"
                    "Word=abc\r\n"
                    "\r\n"
                    "[Proxy]\r\n"
                    "Host=h\r\n");
    }
    // Reads through the buffer form of the call and checks on the way that it respects the size it
    // was given.
    std::string Get(const char* section, const char* key, const char* def, uint32_t size,
                    uint32_t* n = nullptr) {
        char buf[64];
        // The filler makes a byte written past the end visible.
        std::memset(buf, '#', sizeof buf);
        uint32_t got = plat::GetPrivateProfileString(section, key, def, buf, size, m_file.c_str());
        if (n) *n = got;
        // The count leaves out the closing zero, so it stays below the size. For size 0 it has to
        // be 0.
        EXPECT_LT(got, size == 0 ? 1 : size);
        if (size > 0 && size < sizeof buf) {
            EXPECT_EQ(buf[size], '#') << "wrote past size";
        }
        // Built from the count and not up to the first zero, since a list of names has zeros
        // inside.
        return std::string(buf, got);
    }
    std::string m_file;
};

TEST_F(Ini, GetMatchesCaseInsensitivelyAndCutsToTheCallersSize) {
    // With size 4 there is room for three bytes and the zero. 宋 takes two, and the third would be
    // half of 体, so it is dropped. With size 6 five bytes fit, which is both characters and the a.
    // An unquoted default loses its trailing blanks, while a quoted value keeps its own.
    struct Case {
        const char *section, *key, *def;
        uint32_t size;
        std::string want;
    } cases[] = {
        {"GAMESET", "sound", "d", 64, "1"},
        {"gameset", "NAME", "d", 64, "  quoted  "},
        {"GameSet", "Nick", "", 64, "宋体abc"},
        {"GameSet", "Nick", "", 4, "宋"},  // 3 bytes fit, the cut keeps whole characters
        {"GameSet", "Nick", "", 6, "宋体a"},
        {"GameSet", "Empty", "d", 64, ""},  // present but empty: not the default
        {"GameSet", "Missing", "dflt  ", 64, "dflt"},
        {"GameSet", "Missing", nullptr, 64, ""},
        {"NoSuch", "Sound", "abcdef", 4, "abc"},
        {"GameSet", "Sound", "d", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.section, c.key, c.def, c.size), c.want) << c.section << "/" << c.key;
    }
    EXPECT_EQ(plat::GetPrivateProfileString(std::string("proxy"), "HOST", "d", m_file), "h");
    EXPECT_EQ(plat::GetPrivateProfileString(std::string("proxy"), "Port", "d", m_file), "d");
    char one = '#';
    // With size 0 not even the closing zero may be written.
    EXPECT_EQ(plat::GetPrivateProfileString("GameSet", "Sound", "", &one, 0, m_file.c_str()), 0u);
    EXPECT_EQ(one, '#');
    m_file = m_dir + "absent.ini";
    EXPECT_EQ(Get("GameSet", "Sound", "none", 64), "none");
}

TEST_F(Ini, NullSectionOrKeyListsNamesDoubleTerminated) {
    uint32_t n = 0;
    // Each name counts with its own zero: 8 for GameSet and 6 for Proxy make 14. The second zero
    // that ends the list is not counted.
    EXPECT_EQ(Get(nullptr, nullptr, "", 64, &n), std::string("GameSet\0Proxy\0", 14));
    EXPECT_EQ(n, 14u);
    EXPECT_EQ(Get("gameset", nullptr, "", 64),
              std::string("Sound\0Name\0Nick\0Empty\0Neg\0Word\0", 31));
    // Too small: cut to size - 2 and closed by two zeros.
    char buf[10];
    // Size 10 leaves 8 bytes for names, which is GameSet with its zero. Two more zeros fill the
    // buffer, and nothing of Proxy appears.
    EXPECT_EQ(plat::GetPrivateProfileString(nullptr, nullptr, "", buf, 10, m_file.c_str()), 8u);
    EXPECT_EQ(std::string(buf, 10), std::string("GameSet\0\0\0", 10));
    EXPECT_EQ(Get("NoSuch", nullptr, "", 64), "");
}

TEST_F(Ini, IntTakesTheLeadingNumber) {
    // Reading stops at the first character that is no digit, so -42x gives -42. A word gives 0,
    // not the default; the default is for a key that is missing or empty.
    struct Case {
        const char* key;
        int def;
        int want;
    } cases[] = {
        {"Sound", 9, 1}, {"Neg", 9, -42}, {"Word", 9, 0}, {"Empty", 9, 9}, {"Missing", -5, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::GetPrivateProfileInt("gameset", c.key, c.def, m_file.c_str()), c.want)
            << c.key;
    ASSERT_TRUE(plat::WritePrivateProfileString("X", "Big", "99999999999", m_file.c_str()));
    (void)plat::GetPrivateProfileInt("X", "Big", 0, m_file.c_str());  // wraps, no overflow trap
}

TEST_F(Ini, WritesKeepOtherLinesAndCreateDeleteAsWindows) {
    // The key is found whatever its case, and its line is written anew with the caller's spelling
    // and without the old blanks. The section's heading stays as it was.
    ASSERT_TRUE(plat::WritePrivateProfileString("gameset", "SOUND", "0", m_file.c_str()));
    // A new key goes behind the last key of its section, before the blank line that parts it from
    // the next.
    ASSERT_TRUE(plat::WritePrivateProfileString("GameSet", "Added", "a b", m_file.c_str()));
    // A null value removes the key's line.
    ASSERT_TRUE(plat::WritePrivateProfileString("GameSet", "Word", nullptr, m_file.c_str()));
    ASSERT_TRUE(plat::WritePrivateProfileString("New", "K", "v", m_file.c_str()));
    // A null key removes the whole section with its heading, so New ends up right behind GameSet.
    ASSERT_TRUE(plat::WritePrivateProfileString("proxy", nullptr, nullptr, m_file.c_str()));
    // Removing from a section that does not exist succeeds and must not create it: no Gone appears
    // in the text below.
    ASSERT_TRUE(plat::WritePrivateProfileString("Gone", "K", nullptr, m_file.c_str()));
    // A line break cannot slip a second key into the file.
    ASSERT_TRUE(plat::WritePrivateProfileString("New", "Nick", "x\r\nSound=9", m_file.c_str()));
    EXPECT_EQ(ReadNative("test.ini"),
              "; settings\r\n"
              "[GameSet]\r\n"
              "SOUND=0\r\n"
              "Name=\"  quoted  \"\r\n"
              "Nick=宋体abc\r\n"
              "Empty=\r\n"
              "Neg=-42x\r\n"
              "Added=a b\r\n"
              "\r\n"
              "[New]\r\n"
              "K=v\r\n"
              "Nick=x\r\n");
    // A write needs a section; without one it is refused.
    EXPECT_FALSE(plat::WritePrivateProfileString(nullptr, "K", "v", m_file.c_str()));

    // A new file is created with its section; deleting from a missing file creates nothing.
    const std::string fresh = m_dir + "fresh.ini";
    EXPECT_TRUE(plat::WritePrivateProfileString("S", nullptr, nullptr, fresh.c_str()));
    EXPECT_FALSE(plat::FileExists(fresh));
    ASSERT_TRUE(plat::WritePrivateProfileString("S", "K", "1", fresh.c_str()));
    // A file made from nothing gets Windows line ends, unlike the next one, which already has its
    // own style.
    EXPECT_EQ(ReadNative("fresh.ini"), "[S]\r\nK=1\r\n");
    // A file with bare line feeds keeps them.
    WriteNative("lf.ini", "[A]\nX=1\n");
    ASSERT_TRUE(plat::WritePrivateProfileString("A", "Y", "2", (m_dir + "lf.ini").c_str()));
    EXPECT_EQ(ReadNative("lf.ini"), "[A]\nX=1\nY=2\n");
    // The file would be created, but its folder is not, so the write fails.
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "K", "1", (m_dir + "no/such.ini").c_str()));
}

}  // namespace
