// CGameApp's start-up and shut-down: InitInstance in its order, the connection with the version
// check, entering the table or the match, the main window, restarting and relaunching the
// program, and ExitInstance.
#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/entity_base.h"
#include "engine/object_module.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_comm_thread.h"
#include "framework/game_frame.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_server_client.h"
#include "net/ozt_log.h"
#include "net/ozt_socket.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/headless_control.h"
#include "platform/message_box.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kNetLogFlags = 0xA001D;
constexpr uint32_t kVersionFailedWaitMs = 3000;
constexpr uint32_t kConnectFailedWaitMs = 2000;
constexpr uint32_t kEnterFailedWaitMs = 2000;
constexpr uint32_t kMainWindowStyle =
    0x23080000;  // WS_MINIMIZE | WS_CLIPCHILDREN | WS_MAXIMIZE | WS_SYSMENU
constexpr int kIconResource = 128;
constexpr size_t kMaxLaunchLine = 1023;

}  // namespace

// ---- Start-up ----

bool CGameApp::InitInstance() {
    OztLogInit("Game", kNetLogFlags);
    if (!ParseCommandLine()) return false;
    // Windows made before the bus is joined stay private: the hall must reach the wait dialog
    // and the main window, so this comes before either exists.
    if (!JoinHallBus()) OztLog("the hall channel cannot be joined");
    RegisterSocketWindowClass();
    if (plat::WSAStartup() != 0) {
        plat::MessageBox(0, "Windows通信端口初始化失败。", m_gameCode.c_str(), plat::MB_ICONERROR);
        return false;
    }
    InitHallButtons();
    if (!StartCommThread()) {
        plat::MessageBox(0, "通讯线程创建失败。", m_gameCode.c_str(), plat::MB_ICONERROR);
        return false;
    }
    return ConnectToServer() != 0;
}

int CGameApp::ConnectToServer() {
    if (IsOfflineMode()) return 1;
    ShowWaitText("正在连接游戏服务器......", 1);
    CGameServerClient* client = GetGameClient();
    std::string text;
    int proxyFailed = 0;
    int connected = 0;
    if (client) {
        client->LoadProxySettings(GetHallIniPath());
        client->InitCipherKey();
        client->SetNotifyThread(m_commThreadId);
        connected = client->Connect("", GetServerAddress().c_str(), GetServerPort(), &proxyFailed);
    }
    uint32_t waitMs = kConnectFailedWaitMs;
    if (connected) {
        int wantedMajor = 0, wantedMinor = 0;
        if (client->CheckVersion(text, wantedMajor, wantedMinor)) {
            std::string configText;
            client->RequestActiveConfig(configText);
            ShowWaitText(std::string(), 0);
            return 1;
        }
        SetWantedVersion(wantedMajor, wantedMinor);
        waitMs = kVersionFailedWaitMs;
    } else if (proxyFailed == 1) {
        text = FormatText("无法连接代理服务器【%s】，请检查设置是否正确。", client->GetProxyHost());
    } else {
        text = "无法连接游戏服务器，请稍后再试。";
    }
    OztLog("start-up failed: %s", text.c_str());
    ShowWaitText(text, 1);
    plat::Sleep(waitMs);
    ReportToHall(0);
    return 0;
}

void CGameApp::EnterGame() {
    if (IsMatchMode())
        EnterMatch();
    else
        EnterTable();
}

int CGameApp::EnterTable() {
    if (IsOfflineMode()) return 1;
    CGameServerClient* client = GetGameClient();
    std::string text;
    if (!client || !client->EnterGame(text)) {
        ShowWaitText(text, 1);
        plat::Sleep(kEnterFailedWaitMs);
        if (const plat::HWND main = GetMainWindowHandle())
            plat::PostMessage(main, plat::WM_CLOSE, 0, 0);
        return 0;
    }
    ShowWaitText(std::string(), 0);
    if (m_mainFrame) m_mainFrame->SetDefaultGameTimer();
    return 1;
}

int CGameApp::EnterMatch() {
    if (IsOfflineMode()) return 1;
    CGameServerClient* client = GetGameClient();
    std::string text;
    if (!client || !client->Login(text)) {
        ShowWaitText(text, 1);
        plat::Sleep(kEnterFailedWaitMs);
        if (const plat::HWND main = GetMainWindowHandle())
            plat::PostMessage(main, plat::WM_CLOSE, 0, 0);
        return 0;
    }
    ShowWaitText(std::string(), 0);
    return 1;
}

CGameFrame* CGameApp::CreateGameFrame() {
    return new CGameFrame;
}

// ---- The main window ----

int CGameApp::CreateMainWindow() {
    return CreateMainWindowWith(std::make_unique<CGameFrameWnd>());
}

int CGameApp::CreateMainWindowWith(std::unique_ptr<CGameFrameWnd> window) {
    if (!window) return 0;
    plat::SetRegistryKey(GetGameTitle());
    const int width = plat::GetSystemMetrics(plat::SM_CXSCREEN);
    const int height =
        plat::GetSystemMetrics(plat::SM_CYSCREEN) - 2 * plat::GetSystemMetrics(plat::SM_CYCAPTION);
    const plat::RECT rect{0, 0, width, height};
    m_mainFrame = std::move(window);
    m_pMainWnd = m_mainFrame.get();
    if (!m_mainFrame->Create(GetGameTitle().c_str(), kMainWindowStyle, 0, rect, 0)) {
        m_pMainWnd = nullptr;
        m_mainFrame.reset();
        return 0;
    }
    const plat::HWND hwnd = m_mainFrame->GetSafeHwnd();
    m_mainFrame->StartEngine(CreateGameFrame(), nullptr);
    InstallHeadlessQueries();
    plat::ShowWindow(hwnd, plat::SW_SHOW);
    plat::SetForegroundWindow(hwnd);
    plat::UpdateWindow(hwnd);
    if (const plat::HICON icon = plat::LoadIcon(0, kIconResource))
        plat::SendMessage(hwnd, plat::WM_SETICON, plat::ICON_BIG, plat::LPARAM(icon));
    // Topmost and at once not: the window comes to the front without staying above others.
    plat::SetWindowPos(hwnd, plat::HWND_TOPMOST, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
    plat::SetWindowPos(hwnd, plat::HWND_NOTOPMOST, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
    NotifyHallStarted(hwnd);
    return 1;
}

void CGameApp::InstallHeadlessQueries() {
    // Every object of the scene by id, one line each: "ID PARENT VISIBLE LEFT TOP RIGHT BOTTOM
    // ENABLED CLASS NAME" (PARENT 0 for none, NAME "-" for none), so that a test can find the
    // unnamed parts of a panel by their class and place.
    plat::SetHeadlessQuery("objects", [this](const std::string&, std::string* answer) {
        EntityBase* scene = m_mainFrame ? m_mainFrame->GetScene() : nullptr;
        ObjectModule* objects = scene ? scene->GetObjectModule() : nullptr;
        answer->clear();
        if (!objects) return true;
        const int count = objects->GetEntityCount();
        for (int id = 1, found = 0; found < count && id < (1 << 30); ++id) {
            EntityBase* object = objects->GetObjectById(id);
            if (!object) continue;
            ++found;
            int status = 0;
            char* type = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
            const EntityBase* parent = object->GetParent();
            *answer +=
                FormatText("%d %d %d %ld %ld %ld %ld %d %s %s\n", id, parent ? parent->GetId() : 0,
                           object->IsVisible() ? 1 : 0, std::lround(object->GetLeft()),
                           std::lround(object->GetTop()), std::lround(object->GetRight()),
                           std::lround(object->GetBottom()), object->IsEnabled() ? 1 : 0,
                           status == 0 && type ? type : typeid(*object).name(),
                           object->GetName() ? plat::GbkToUtf8(object->GetName()).c_str() : "-");
            std::free(type);
        }
        return true;
    });
    // The rectangle is the object's box in the window's client area, rounded.
    plat::SetHeadlessQuery("object", [this](const std::string& name, std::string* answer) {
        EntityBase* scene = m_mainFrame ? m_mainFrame->GetScene() : nullptr;
        ObjectModule* objects = scene ? scene->GetObjectModule() : nullptr;
        EntityBase* object = objects ? objects->FindObject(plat::Utf8ToGbk(name).c_str()) : nullptr;
        if (!object) {
            *answer = "no object " + name;
            return false;
        }
        *answer = FormatText("%d %ld %ld %ld %ld %d", object->IsVisible() ? 1 : 0,
                             std::lround(object->GetLeft()), std::lround(object->GetTop()),
                             std::lround(object->GetRight()), std::lround(object->GetBottom()),
                             object->IsEnabled() ? 1 : 0);
        return true;
    });
}

void CGameApp::ClearClosingAllowed() {
    if (m_mainFrame) m_mainFrame->ClearClosingAllowed();
}

// ---- Restarting, relaunching, leaving ----

std::string CGameApp::MakeRestartCommandLine() const {
    const HallCommandLine& c = m_commandLine;
    // Sized for the longest fields (an address of 31 and a title of 127 characters), never cut.
    return FormatText("\"%d|%s|%d|%u|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d\"", c.gameId,
                      c.serverAddress.c_str(), c.hallItemId, c.hallWindow, c.hallValue, c.userId,
                      c.tableNo, c.chair, c.lookOn, c.relaunched, c.title.c_str(), c.port,
                      c.roomFlags, c.roomOptions, c.extraOptions);
}

void CGameApp::RestartSelf() {
    SetRelaunchFields(0, 1);
    const std::string program = plat::ProgramDir() + plat::ProgramFileName();
    plat::STARTUPINFO startup{plat::STARTF_USESHOWWINDOW, uint16_t(plat::SW_SHOWMAXIMIZED)};
    plat::CreateProcess(program.c_str(), MakeRestartCommandLine().c_str(), &startup);
}

int CGameApp::LaunchSelf(const std::string& arguments) {
    SetRelaunchFields(0, 1);
    const std::string program = plat::ProgramDir() + plat::ProgramFileName();
    // The program path is the new process's first argument here; the line it reads is the
    // rest, cut so that path, blank and arguments stay within 1023 characters.
    const size_t room =
        program.size() + 1 < kMaxLaunchLine ? kMaxLaunchLine - program.size() - 1 : 0;
    const std::string line = plat::GbkCut(arguments, room);
    plat::STARTUPINFO startup{plat::STARTF_USESHOWWINDOW, uint16_t(plat::SW_SHOWMAXIMIZED)};
    return plat::CreateProcess(program.c_str(), line.c_str(), &startup);
}

void CGameApp::LeaveTableAndDisconnect() {
    if (CGameServerClient* client = GetGameClient()) {
        std::string text;
        client->ReportPlayerLeft(text, GetUserID(), GetChairNo());
    }
    Disconnect();
}

// ---- Shut-down ----

int CGameApp::ExitInstance() {
    plat::ClearHeadlessQueries();
    StopCommThread();
    // The socket's worker stops before the log closes, so its last lines are written too.
    if (CGameServerClient* client = GetGameClient()) client->Disconnect();
    UnregisterSocketWindowClass();
    OztLogDone();
    return plat::WinApp::ExitInstance();
}
