// The services' panels on a control core with an application of three chairs: a temporary
// program folder with the game settings and keys.ini, user 123456 in chair 0, message boxes
// recorded; the hall installed in the folder's hall/.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/server_notify_handler.h"
#include "platform/fs.h"
#include "tests/engine_ui/control_fixture.h"

class PanelTestApp : public CGameApp {
public:
    PanelTestApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_commandLine.userId = 123456;
        SetOwnSeat(0, 123456);
        GetSeat(0)->userId = 123456;
    }
    int GetPlayerCount() override { return 3; }
    void ShowMessageBox(const std::string& text, const EventRecord*, const EventRecord*,
                        int seconds, int style, const std::string& face) override {
        boxes.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(style) + "|" +
                        face);
    }
    void SetLookOn(int on) { m_commandLine.lookOn = on; }
    CServerNotifyHandler* GetNotifyHandler() override { return handler; }

    std::vector<std::string> boxes;
    CServerNotifyHandler* handler = nullptr;
};

class PanelTest : public ControlTest {
protected:
    PanelTest() {
        char folder[] = "/tmp/qsjp_panel_XXXXXX";
        EXPECT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        ::setenv("QSJP_PROGRAM_DIR", m_folder.c_str(), 1);
        plat::ResetProgramDir();
        // The hall lives in hall/ (its settings in system/vlmo.ini): replays go under it.
        ::setenv("QSJP_SYSTEM_DIR", (m_folder + "/system").c_str(), 1);
        plat::CreateDirectoryTree(m_folder + "/system");
        plat::CreateDirectoryTree(m_folder + "/hall");
        Write("system/vlmo.ini", "[SYSTEM]\nExePath=" + m_folder + "/hall/hall.bin\n");
        Write("keys.ini", "[Web]\nSignKey=0123456789abcdef\n");
        Write("qsjp.ini", "[CHARGE]\nPayHost=pay.test\nHallPayHost= hallpay.test \n");
        UsePaintModule();
    }
    ~PanelTest() override {
        ::unsetenv("QSJP_PROGRAM_DIR");
        ::unsetenv("QSJP_SYSTEM_DIR");
        plat::ResetProgramDir();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    void Write(const std::string& name, const std::string& text) {
        FILE* f = std::fopen((m_folder + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    std::string m_folder;
    PanelTestApp m_app;
};
