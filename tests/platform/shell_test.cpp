// ShellExecute: web addresses and the program's own folders open with the address as the one
// argument of the opener; anything else is refused.
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace plat {
namespace {

class ShellTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        UseAsProgramDir();
        SetShellRecorder([this](const std::vector<std::string>& argv) { got.push_back(argv); });
    }
    void TearDown() override {
        SetShellRecorder({});
        TempDirTest::TearDown();
    }
    std::vector<std::vector<std::string>> got;
};

TEST_F(ShellTest, OnlyWebAddressesAndProgramFoldersOpen) {
    ASSERT_TRUE(CreateDirectory(m_dir + "temp"));
    struct Case {
        std::string target;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/a?b=1;c", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"https://a b", false},  // one argument, no spaces smuggled in
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-v", false},
        {"/etc", false},                // a folder outside the program's
        {m_dir + "temp", true},         // the screenshot folder
        {m_dir + "temp/../..", false},  // climbing out
        {m_dir + "missing", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        got.clear();
        const intptr_t result =
            ShellExecute(0, "open", c.target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        EXPECT_EQ(result > 32, c.opens);
        EXPECT_EQ(IsShellTargetAllowed(c.target), c.opens);
        // The program's one rule for web addresses, which every caller uses.
        EXPECT_EQ(IsWebAddress(c.target), c.opens && c.target.rfind('/', 0) != 0);
        ASSERT_EQ(got.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            ASSERT_EQ(got[0].size(), 2u);
            EXPECT_EQ(got[0][0], "xdg-open");
        }
    }
    ShellExecute(0, "open", (m_dir + "temp").c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(got.back()[1], m_native + "/temp");
}

TEST_F(ShellTest, AnAdmittedFolderOpensWithWhatLiesInsideIt) {
    char tmpl[] = "/tmp/qsjp_hall_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string hall = tmpl;
    ASSERT_EQ(std::system(("mkdir -p '" + hall + "/replays/7' '" + hall + "/other'").c_str()), 0);
    EXPECT_FALSE(IsShellTargetAllowed(hall + "/replays/7"));
    AllowShellFolder(hall + "/replays\\");
    AllowShellFolder(hall + "/replays\\");  // once is enough
    EXPECT_TRUE(IsShellTargetAllowed(hall + "/replays/7"));
    EXPECT_TRUE(IsShellTargetAllowed(hall + "/replays"));
    EXPECT_FALSE(IsShellTargetAllowed(hall + "/other"));
    EXPECT_FALSE(IsShellTargetAllowed(hall + "/replays/7/../../other"));
    EXPECT_EQ(std::system(("rm -rf '" + hall + "'").c_str()), 0);
}

}  // namespace
}  // namespace plat
