// The registry keys on their settings file: keys made with their parents and found again in
// another case, text values that keep their quotes and blanks byte for byte, and the refusals.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/temp_dir.h"

namespace {

// Points the system folder into the test's own temporary directory, so the tests neither see nor
// change the user's real settings.
class RegistryTest : public TempDirTest {
protected:
    void SetUp() override {
        // Has to run first, because m_native is used on the next line.
        TempDirTest::SetUp();
        ::setenv("QSJP_SYSTEM_DIR", (m_native + "/config").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QSJP_SYSTEM_DIR");
        TempDirTest::TearDown();
    }
    static std::string Get(plat::HKEY key, const char* name) {
        std::string value;
        return plat::RegQueryValueEx(key, name, &value) == plat::ERROR_SUCCESS ? value : "<none>";
    }
};

TEST_F(RegistryTest, KeysAndTextValuesComeBackExactly) {
    plat::HKEY key = 0;
    // One call creates all four levels of the path.
    ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_CLASSES_ROOT, "KqReplay\\Shell\\Open\\Command", &key),
              plat::ERROR_SUCCESS);
    const std::string command = "\"/opt/my games/Replayer.exe\" \"%1\"";
    // A null name addresses the key's default value; it is read back below with an empty name,
    // which means the same.
    EXPECT_EQ(plat::RegSetValueEx(key, nullptr, command), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegSetValueEx(key, "Extra", "  砾川游存盘文件  "), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_SUCCESS);
    // A closed handle is no longer valid, and closing it again is reported, not ignored.
    EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_INVALID_HANDLE);

    // The parent was made with it; both are found again whatever the case.
    plat::HKEY parent = 0, again = 0;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CLASSES_ROOT, "kqreplay", &parent),
              plat::ERROR_SUCCESS);
    // The path is taken relative to the parent's handle, not to the root.
    ASSERT_EQ(plat::RegOpenKeyEx(parent, "shell\\OPEN\\command", &again), plat::ERROR_SUCCESS);
    EXPECT_EQ(Get(again, ""), command);
    EXPECT_EQ(Get(again, "extra"), "  砾川游存盘文件  ");
    EXPECT_EQ(Get(again, "Missing"), "<none>");
    plat::RegCloseKey(again);
    plat::RegCloseKey(parent);
}

TEST_F(RegistryTest, RefusalsChangeNothingAndTheApplicationKeyIsMade) {
    plat::HKEY key = 0;
    // Opening never creates: the key is absent here and appears only with the create call further
    // down.
    EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_CLASSES_ROOT, ".kqrep", &key),
              plat::ERROR_FILE_NOT_FOUND);
    // A closing bracket or a line break in a key's name is refused before anything is made.
    for (const char* bad : {"a]b", "a\nb"})
        EXPECT_EQ(plat::RegCreateKeyEx(plat::HKEY_CLASSES_ROOT, bad, &key),
                  plat::ERROR_INVALID_PARAMETER);
    // An unknown parent handle has its own error, distinct from that for a bad name.
    EXPECT_EQ(plat::RegCreateKeyEx(12345, "x", &key), plat::ERROR_INVALID_HANDLE);
    ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_CLASSES_ROOT, ".kqrep", &key), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegSetValueEx(key, nullptr, "two\r\n[lines]"), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(plat::RegSetValueEx(key, "a\nb", "x"), plat::ERROR_INVALID_PARAMETER);
    // The refused text with line breaks must not be stored even in part, so the default value is
    // still missing.
    EXPECT_EQ(Get(key, nullptr), "<none>");
    plat::RegCloseKey(key);
    EXPECT_FALSE(plat::SetRegistryKey(""));
    EXPECT_TRUE(plat::SetRegistryKey("千手棋牌"));
    EXPECT_EQ(plat::GetRegistryKey(), "千手棋牌");
    // Setting the application's name has already created its key below "Software" for the current
    // user; opening it in lower case finds it.
    EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "software\\千手棋牌", &key),
              plat::ERROR_SUCCESS);
    plat::RegCloseKey(key);
}

}  // namespace
