// The application object, the command line, program starts, the system folder, short sounds
// and the headless screen size.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/win_app.h"
#include "tests/support/recording_sound_library.h"
#include "tests/temp_dir.h"

namespace {

using namespace plat;

// Logs the order in which WinMain calls its hooks. A test sets initOk before WinMain to choose
// between a normal run and a failed start.
class ScriptedApp : public WinApp {
public:
    bool InitInstance() override {
        calls.push_back("init");
        // Returning before anything is posted keeps a failed start from leaving messages in the
        // thread's queue.
        if (!initOk) return false;
        // Posted ahead of the quit message, so the loop has to deliver it before it ends.
        PostThreadMessage(WM_USER + 1, 0, 0);
        PostQuitMessage(7);
        return true;
    }
    bool OnThreadMessage(const MSG& msg) override {
        if (msg.message == WM_USER + 1) calls.push_back("thread message");
        return true;
    }
    int ExitInstance() override {
        calls.push_back("exit");
        // The base class supplies the exit code: the 7 given to PostQuitMessage comes back through
        // here as the result of WinMain.
        return WinApp::ExitInstance();
    }
    bool initOk = true;
    std::vector<std::string> calls;
};

TEST(WinApp, RunsInitThenTheLoopThenExitOnTheCallingThread) {
    ScriptedApp app;
    // Constructing the object is enough to make it the current application; WinMain has not run
    // yet.
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.WinMain(), 7);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"init", "thread message", "exit"}));
    EXPECT_EQ(app.m_nThreadID, GetCurrentThreadId());
}

TEST(WinApp, AFailedInitSkipsTheLoopAndTheCurrentPointerGoesWithTheApp) {
    {
        ScriptedApp app;
        app.initOk = false;
        EXPECT_EQ(app.WinMain(), 0);
        // ExitInstance runs even though the start failed, so cleanup placed there must cope with a
        // half-made application.
        EXPECT_EQ(app.calls, (std::vector<std::string>{"init", "exit"}));
        Window main;
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, RECT{0, 0, 10, 10}, 0, 0));
        app.m_pMainWnd = &main;
        EXPECT_EQ(AfxGetMainWnd(), &main);
        EXPECT_EQ(app.GetMainWindowHandle(), main.GetSafeHwnd());
        // The window is declared after the application and dies first, so the pointer is cleared
        // while both still exist.
        app.m_pMainWnd = nullptr;
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(CommandLine, IsTheProcessArgumentsUntilReplaced) {
    // The arguments after the program's name, joined by one blank.
    const std::vector<std::string> argv = ::testing::internal::GetArgvs();
    std::string joined;
    // The blank goes in front of every argument but the first: "a" and "b" give "a b", and no
    // arguments give an empty string.
    for (size_t i = 1; i < argv.size(); ++i) joined += (i > 1 ? " " : "") + argv[i];
    // Holds only while nothing in this process has called SetCommandLine before.
    EXPECT_EQ(GetCommandLine(), joined);
    SetCommandLine("\"1|host|2\"");
    EXPECT_EQ(GetCommandLine(), "\"1|host|2\"");
}

using ProcessTest = TempDirTest;

TEST_F(ProcessTest, StartsTheProgramWithTheCommandLineAsOneArgumentAndNoShell) {
    // A shell would run the second command and split at the blanks; touch makes one file named
    // by the whole line.
    const std::string line = m_dir + "a b; touch shell";
    PROCESS_INFORMATION info;
    STARTUPINFO startup{STARTF_USESHOWWINDOW, uint16_t(SW_SHOWNORMAL)};
    ASSERT_TRUE(CreateProcess("/usr/bin/touch", line.c_str(), &startup, &info));
    // A process id of 0 or below would make waitpid wait for a whole group of children instead of
    // this one.
    ASSERT_GT(info.dwProcessId, 0);
    int status = -1;
    // Waiting also makes sure that touch has finished before the files are looked for.
    ASSERT_EQ(::waitpid(info.dwProcessId, &status, 0), info.dwProcessId);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(FileExists(line));
    EXPECT_FALSE(FileExists(m_dir + "shell"));
    // A shell would run its second command in the current directory, hence the check on the bare
    // name as well.
    EXPECT_FALSE(FileExists("shell"));
    EXPECT_FALSE(FileExists(m_dir + "a"));
}

TEST_F(ProcessTest, AMissingOrEmptyProgramStartsNothing) {
    // A program that cannot be executed has to show in the return value itself, not just in the
    // exit status of a child.
    EXPECT_FALSE(CreateProcess((m_dir + "none").c_str(), "x"));
    EXPECT_FALSE(CreateProcess("", "x"));
    EXPECT_FALSE(CreateProcess(nullptr, nullptr));
}

TEST(ProcessRecorder, TakesEveryStartInsteadOfRunningIt) {
    std::vector<std::pair<std::string, std::string>> started;
    // The lambda holds a reference to started, so the recorder must be removed before that vector
    // goes out of scope.
    SetProcessRecorder([&](const std::string& app, const std::string& line, const STARTUPINFO& s) {
        started.emplace_back(app, line);
        EXPECT_EQ(s.wShowWindow, SW_SHOWMAXIMIZED);
        return BOOL(1);
    });
    STARTUPINFO startup{STARTF_USESHOWWINDOW, uint16_t(SW_SHOWMAXIMIZED)};
    // The path does not exist; success can only come from the recorder's return value.
    EXPECT_TRUE(CreateProcess("/nowhere/hall", "", &startup));
    // Removed before the ASSERT below, which could leave the test early and keep a recorder with a
    // dangling reference installed.
    SetProcessRecorder(nullptr);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "/nowhere/hall");
    EXPECT_EQ(started[0].second, "");
}

TEST(SystemDirectory, ComesFromTheSettingWithoutATrailingSeparator) {
    ::setenv("QSJP_SYSTEM_DIR", "/tmp/hall-system/", 1);
    // The setting ends in a slash, and callers that append "/name" rely on it being dropped.
    EXPECT_EQ(GetSystemDirectory(), "/tmp/hall-system");
    ::unsetenv("QSJP_SYSTEM_DIR");
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    // With the first setting gone, the folder is "qsjp" below the user's configuration directory.
    EXPECT_EQ(GetSystemDirectory(), "/tmp/cfg/qsjp");
    ::unsetenv("XDG_CONFIG_HOME");
}

// Gives each test a fresh log and a sound library that writes to it. The factory and the current
// library are shared by the whole process, so both are put back afterwards.
class ShortSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets go of a library kept from an earlier test, so that the next sound asks the new
        // factory for one.
        ReleaseShortSounds();
        SetSoundLibraryFactory([this] { return std::make_unique<RecordingSoundLibrary>(&m_log); });
    }
    void TearDown() override {
        // Goes before the log is destroyed, since the library holds a pointer to m_log.
        ReleaseShortSounds();
        SetSoundLibraryFactory(nullptr);
    }
    RecordingSoundLibrary::Log m_log;
};

TEST_F(ShortSoundTest, PlaysACopyOfTheBytesAndANewSoundStopsTheLastOne) {
    std::string wav = "RIFF one";
    EXPECT_EQ(sndPlaySound(wav.data(), wav.size(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT), 1);
    // Overwrites the caller's bytes while the first sound is still active; the log must go on
    // showing "RIFF one".
    wav.assign("RIFF two");
    // SND_NOSTOP gives way to the sound already playing, so this call returns 0 and adds nothing
    // to the log.
    EXPECT_EQ(sndPlaySound(wav.data(), wav.size(), SND_NOSTOP | SND_ASYNC | SND_MEMORY), 0);
    EXPECT_EQ(sndPlaySound(wav.data(), wav.size(), SND_ASYNC | SND_MEMORY), 1);
    EXPECT_EQ(m_log.played, (std::vector<std::string>{"RIFF one", "RIFF two"}));
    EXPECT_FALSE(m_log.active[1]);
    EXPECT_TRUE(m_log.active[2]);
    // Null data means stop: the call succeeds, ends the second sound and starts none.
    EXPECT_EQ(sndPlaySound(nullptr, 0, SND_ASYNC), 1);
    EXPECT_FALSE(m_log.active[2]);
    // One free for each sound played, so a replaced or stopped sound is not kept in memory.
    EXPECT_EQ(m_log.frees, 2);
}

TEST_F(ShortSoundTest, BytesThatDoNotDecodeOrNoLibraryPlayNothing) {
    const std::string junk = "not a sound";
    EXPECT_EQ(sndPlaySound(junk.data(), junk.size(), SND_ASYNC | SND_MEMORY), 0);
    // Without this the library from the first factory would stay in use and the empty one would
    // never be asked.
    ReleaseShortSounds();
    SetSoundLibraryFactory([] { return std::unique_ptr<SoundLibrary>(); });
    // These bytes start like the ones that play in the test above, so the missing library is the
    // reason for the refusal.
    const std::string wav = "RIFF";
    EXPECT_EQ(sndPlaySound(wav.data(), wav.size(), SND_ASYNC | SND_MEMORY), 0);
    EXPECT_TRUE(m_log.played.empty());
}

TEST(HeadlessScreen, TakesTheSizeATestSets) {
    InitDisplay();
    HeadlessDisplay* display = GetHeadlessDisplay();
    ASSERT_NE(display, nullptr);
    display->SetScreen(800, 600, 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // The work area is 40 rows shorter than the screen: 600 - 40 = 560.
    EXPECT_EQ(work, (RECT{0, 0, 800, 560}));
    // The display is shared by the process, so the default size is restored for the tests that
    // follow.
    display->Reset();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

}  // namespace
