// CGameCommThread: the communication thread. The socket library posts every received packet
// here first (WM_OZT_REQUEST), and the thread passes it on to the window named by
// WM_COMM_SET_TARGET (the main window) or frees it while there is none. The thread also owns
// the wait dialog, so the waiting texts keep moving while the GUI thread blocks in a request.
//
// Other threads talk to it only with thread messages. Heap blocks travel with a post and
// belong to the receiver; a sender whose post fails frees them itself.
#pragma once
#include <atomic>

#include "framework/hall_protocol.h"  // WM_COMM_SET_TARGET
#include "framework/wait_dialog.h"
#include "platform/sync.h"
#include "platform/window.h"

// Thread messages of the communication thread (WM_COMM_SET_TARGET: wParam the window).
inline constexpr plat::UINT WM_COMM_QUIT = 34126;
// wParam: a heap copy (new char[]) of a text with its zero, or 0 to hide the dialog;
// lParam: seconds until the text hides (0: it stays).
inline constexpr plat::UINT WM_COMM_WAIT_TEXT = 34128;

class CGameCommThread : public plat::WinThread {
public:
    CGameCommThread();
    ~CGameCommThread() override;

    // Makes the hidden window and the wait dialog, then tells WaitReady.
    bool InitInstance() override;
    // Frees what is still queued, so that no posted block outlives the thread.
    int ExitInstance() override;
    bool OnThreadMessage(const plat::MSG& msg) override;

    // From another thread: waits until InitInstance has run; true when it made its windows.
    bool WaitReady(uint32_t timeoutMs);

    CWaitDialog& GetWaitDialog() { return m_dialog; }
    plat::HWND GetWaitDialogWindow() const { return m_dialogWindow; }
    plat::HWND GetTargetWindow() const { return m_target; }

private:
    // Takes a posted message's heap blocks and frees them, or hands them on.
    void OnServerPacket(plat::WPARAM head, plat::LPARAM record);
    void OnWaitText(plat::WPARAM text, plat::LPARAM seconds);

    plat::Window m_hidden;
    CWaitDialog m_dialog;
    std::atomic<plat::HWND> m_target{0};
    std::atomic<plat::HWND> m_dialogWindow{0};
    plat::Event m_ready{true, false};
    std::atomic<bool> m_initOk{false};
};
