// A CGameApp of three chairs that records what it tells the screens, on a temporary program
// folder with a hall installed in it: the system folder's vlmo.ini names the hall program.
#pragma once
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "framework/game_app.h"
#include "tests/temp_dir.h"

// Most overrides stand in for the base behaviour and append a line to one shared list, in the
// order the calls come, so a test can compare a whole sequence. A test that wants the real
// behaviour has to call the method qualified with CGameApp.
class TestGameApp : public CGameApp {
public:
    TestGameApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
    void RefreshAdvertBar() override { calls.push_back("advert"); }
    void RefreshUserList() override { calls.push_back("userlist"); }
    void ResetLookPermits() override { calls.push_back("permits"); }
    // Reads three values, one for each chair, and keeps no history; the answer is 1 whatever the
    // round.
    int AddScoreRound(const int32_t* values) override {
        calls.push_back("score " + std::to_string(values[0]) + " " + std::to_string(values[1]) +
                        " " + std::to_string(values[2]));
        return 1;
    }
    void OnSilverScoreChangedHook(const uint8_t*, size_t length) override {
        calls.push_back("hook " + std::to_string(length));
    }
    using CGameApp::m_chairNo;
    using CGameApp::m_tableNo;

    std::vector<std::string> calls;

protected:
    void SceneRefreshPlayerDetail(int32_t userId) override {
        calls.push_back("detail " + std::to_string(userId));
    }
    void SceneOnMatchWaiting() override { calls.push_back("scene waiting"); }
    void SceneOnMatchState(int state) override {
        calls.push_back("scene state " + std::to_string(state));
    }
    void SceneOnStatusCmd(int command, const uint8_t*, size_t length) override {
        calls.push_back("scene cmd " + std::to_string(command) + " " + std::to_string(length));
    }
};

class AppFixture : public TempDirTest {
protected:
    // The base comes first because it prepares the folder that every later step writes into.
    void SetUp() override {
        TempDirTest::SetUp();
        UseAsProgramDir();
        ::setenv("QSJP_SYSTEM_DIR", (m_native + "/system").c_str(), 1);
        MakeDir("system");
        MakeDir("hall");
        // Just the hall's folder is made; the program named here does not exist as a file.
        WriteNative("system/vlmo.ini", "[SYSTEM]\nExePath=" + HallExe() + "\n");
    }
    // The variable belongs to the whole process, so it is removed before the folder it points into
    // is given up.
    void TearDown() override {
        ::unsetenv("QSJP_SYSTEM_DIR");
        TempDirTest::TearDown();
    }
    void MakeDir(const std::string& rel) { plat::CreateDirectoryTree(m_dir + rel); }
    std::string HallExe() const { return m_dir + "hall/hall.bin"; }
};
