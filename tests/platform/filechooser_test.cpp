// The open-file dialog: zenity's argument vector, and the chosen path posted back to the window
// by a scripted answer; a cancelled dialog and a missing program post nothing.
#include "platform/filechooser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace {

// The test passes this number to StartOpenFileDialog and WindowProc compares with it, so both
// sides must use the one constant.
constexpr plat::UINT WM_CHOSEN = plat::WM_APP + 9;

class ChooserWindow : public plat::Window {
public:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        if (message != WM_CHOSEN) return Window::WindowProc(message, w, l);
        // The WPARAM carries a heap string that the receiver owns. The unique_ptr frees it once
        // the text is copied, so the message may be handled only once.
        paths.push_back(*std::unique_ptr<std::string>(reinterpret_cast<std::string*>(w)));
        return 0;
    }
    // Pumps for about half a second, or until a path came.
    void Pump() {
        // 100 rounds of 5 ms make the half second. A test that expects no path waits through all
        // of them.
        for (int i = 0; i < 100 && paths.empty(); ++i) {
            plat::MSG msg;
            while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
            if (paths.empty()) plat::Sleep(5);
        }
    }
    std::vector<std::string> paths;
};

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, "chooser", 0, plat::RECT{0, 0, 1, 1}, 0, 0));
        m_dialog.initialFolder = "/tmp/录像\\replays\\";
        m_dialog.fileName = "Replay Name";
        m_dialog.filterName = "Rep file(*.kqrep)";
        m_dialog.pattern = "*.kqrep";
    }
    // The script is global and one test's lambda captures locals by reference, so it must not
    // outlive its test.
    void TearDown() override { plat::SetFileDialogScript(nullptr); }
    ChooserWindow m_window;
    plat::OpenFileDialog m_dialog;
};

TEST_F(FileChooserTest, ZenityGetsOneArgumentPerOption) {
    // The blanks in the file name and the filter stay inside one element without quoting. The
    // folder's backslashes become slashes and its GBK bytes UTF-8.
    const std::vector<std::string> want{
        "zenity", "--file-selection",
        "--filename=/tmp/\xE5\xBD\x95\xE5\x83\x8F/replays/Replay Name",
        "--file-filter=Rep file(*.kqrep) | *.kqrep"};
    EXPECT_EQ(plat::OpenFileDialogArgv(m_dialog), want);
}

TEST_F(FileChooserTest, TheChosenPathComesBackAsAProgramPath) {
    std::atomic<int> calls{0};
    plat::SetFileDialogScript([&](const std::vector<std::string>& argv, std::string& out) {
        ++calls;
        EXPECT_EQ(argv[0], "zenity");
        // The answer has a closing line feed and UTF-8 bytes. The path expected below has lost the
        // line feed and is GBK again.
        out = "/tmp/\xE5\xBD\x95\xE5\x83\x8F/a b.kqrep\n";
        return true;
    });
    // 1 says only that the dialog was started; the path comes later as a message, hence the pump.
    ASSERT_EQ(plat::StartOpenFileDialog(m_dialog, m_window.GetSafeHwnd(), WM_CHOSEN), 1);
    m_window.Pump();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(m_window.paths, std::vector<std::string>{"/tmp/录像/a b.kqrep"});
}

TEST_F(FileChooserTest, CancelOrNoProgramPostsNothing) {
    plat::SetFileDialogScript([](const std::vector<std::string>&, std::string& out) {
        // A path is written although the answer is false: the return value alone must decide.
        out = "/tmp/x.kqrep\n";
        return false;  // Cancel
    });
    ASSERT_EQ(plat::StartOpenFileDialog(m_dialog, m_window.GetSafeHwnd(), WM_CHOSEN), 1);
    m_window.Pump();
    EXPECT_TRUE(m_window.paths.empty());

    // Without a script the real program is looked up, and the PATH set below holds none.
    plat::SetFileDialogScript(nullptr);
    const char* path = ::getenv("PATH");
    // Copied, because setenv may invalidate the pointer getenv gave.
    const std::string saved = path ? path : "";
    ::setenv("PATH", "/nonexistent", 1);
    ASSERT_EQ(plat::StartOpenFileDialog(m_dialog, m_window.GetSafeHwnd(), WM_CHOSEN), 1);
    m_window.Pump();
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(m_window.paths.empty());

    // With no window to post to, the dialog is refused at once.
    EXPECT_EQ(plat::StartOpenFileDialog(m_dialog, 0, WM_CHOSEN), 0);
}

}  // namespace
