// CGameApp's side of the communication thread: starting and stopping it, and the wait texts
// posted to its dialog.
#include <cstring>

#include "framework/game_app.h"
#include "framework/game_comm_thread.h"
#include "net/ozt_log.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kReadyTimeoutMs = 10000;
constexpr uint32_t kStopTimeoutMs = 1000;
constexpr uint32_t kQuitTextMs = 5000;

}  // namespace

std::unique_ptr<CGameCommThread> CGameApp::NewCommThread() {
    return std::make_unique<CGameCommThread>();
}

int CGameApp::StartCommThread() {
    if (m_commThread) return 1;
    std::unique_ptr<CGameCommThread> thread = NewCommThread();
    if (!thread) return 0;
    if (!thread->CreateThread()) return 0;
    if (!thread->WaitReady(kReadyTimeoutMs)) return 0;  // the thread has ended or will
    m_commThreadId = thread->m_nThreadID;
    SetWaitDialogWindow(thread->GetWaitDialogWindow());
    m_commThread = std::move(thread);
    return 1;
}

void CGameApp::StopCommThread() {
    if (!m_commThread) return;
    std::unique_ptr<CGameCommThread> thread = std::move(m_commThread);
    m_commThreadId = 0;
    SetWaitDialogWindow(0);
    thread->PostThreadMessage(WM_COMM_QUIT, 0, 0);
    if (thread->Wait(kStopTimeoutMs) != plat::WAIT_OBJECT_0) {
        // A thread stopped from outside would leave its locks held and its blocks unfreed: it
        // is asked once and then waited for until it ends.
        OztLog("communication thread did not end within %u ms; waiting for it", kStopTimeoutMs);
        thread->Wait(plat::INFINITE);
    }
}

void CGameApp::PostWaitText(const std::string* text, int seconds) {
    if (!m_commThreadId) return;
    char* copy = nullptr;
    if (text) {
        copy = new char[text->size() + 1];
        std::memcpy(copy, text->c_str(), text->size() + 1);
    }
    if (!plat::PostThreadMessage(m_commThreadId, WM_COMM_WAIT_TEXT, plat::WPARAM(copy),
                                 plat::LPARAM(seconds)))
        delete[] copy;
}

void CGameApp::ShowWaitText(const std::string& text, int show) {
    PostWaitText(show ? &text : nullptr, 0);
}

void CGameApp::ShowWaitTextFor(const std::string& text, int seconds) {
    PostWaitText(&text, seconds);
}

void CGameApp::ShowTextAndQuit(const std::string& text) {
    ShowWaitText(text, 1);
    plat::Sleep(kQuitTextMs);
    ShowWaitText(std::string(), 0);
    if (const plat::HWND main = GetMainWindowHandle())
        plat::PostMessage(main, plat::WM_CLOSE, 0, 0);
}
