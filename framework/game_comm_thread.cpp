// The communication thread: its windows, the packet hand-over and the wait texts.
#include "framework/game_comm_thread.h"

#include <memory>

#include "framework/common_utils.h"
#include "net/ozt_socket.h"
#include "net/wire_format.h"

namespace {

// Brings packets from the socket library to the main window and shows the wait texts on a thread
// of its own. InitInstance makes both windows and signals m_ready; OnThreadMessage then gives
// posted packets and texts to OnServerPacket and OnWaitText, which take their heap blocks into
// owning pointers at once. WM_COMM_QUIT zeroes m_dialogWindow, and from then on both just free
// what arrives, also for the messages ExitInstance drains. A record is freed in two steps, its
// data first and then itself.
struct RequestRecordFree {
    void operator()(RequestRecord* record) const {
        FreeRequestData(record);
        delete record;
    }
};

}  // namespace

CGameCommThread::CGameCommThread() = default;

CGameCommThread::~CGameCommThread() {
    // The windows belong to the thread: a running thread is asked to end first.
    if (m_nThreadID && Wait(0) != plat::WAIT_OBJECT_0) {
        PostThreadMessage(WM_COMM_QUIT, 0, 0);
        Wait(plat::INFINITE);
    }
}

bool CGameCommThread::InitInstance() {
    const std::string cls = plat::RegisterWndClass(0);
    const bool made = m_hidden.CreateEx(0, cls.c_str(), "", 0, plat::RECT{}, 0, 0) &&
                      m_dialog.Create(m_hidden.GetSafeHwnd());
    if (made) {
        m_pMainWnd = &m_hidden;
        m_dialogWindow = m_dialog.GetSafeHwnd();
    } else {
        m_dialog.DestroyWindow();
        m_hidden.DestroyWindow();
    }
    // Stored before the event is set, because WaitReady reads m_initOk as soon as its wait
    // returns.
    m_initOk = made;
    m_ready.Set();
    return made;
}

int CGameCommThread::ExitInstance() {
    plat::MSG msg;
    while (plat::PeekMessage(&msg)) {
        // Messages for a window are dropped; the blocks to free came with thread messages, which
        // have no window.
        if (msg.hwnd) continue;
        if (msg.message == WM_OZT_REQUEST) OnServerPacket(msg.wParam, msg.lParam);
        if (msg.message == WM_COMM_WAIT_TEXT) delete[] reinterpret_cast<char*>(msg.wParam);
    }
    return WinThread::ExitInstance();
}

bool CGameCommThread::WaitReady(uint32_t timeoutMs) {
    return m_ready.Wait(timeoutMs) == plat::WAIT_OBJECT_0 && m_initOk;
}

bool CGameCommThread::OnThreadMessage(const plat::MSG& msg) {
    switch (msg.message) {
        case WM_COMM_SET_TARGET:
            m_target = plat::HWND(msg.wParam);
            return true;
        case WM_COMM_QUIT:
            // Zeroed before the dialog goes, so that packets and texts still queued are freed
            // instead of used.
            m_dialogWindow = 0;
            m_dialog.DestroyWindow();
            m_hidden.DestroyWindow();
            m_pMainWnd = nullptr;
            EndThread(0);
            return true;
        case WM_OZT_REQUEST:
            OnServerPacket(msg.wParam, msg.lParam);
            return true;
        case WM_COMM_WAIT_TEXT:
            OnWaitText(msg.wParam, msg.lParam);
            return true;
        default:
            return false;
    }
}

void CGameCommThread::OnServerPacket(plat::WPARAM head, plat::LPARAM record) {
    std::unique_ptr<ConnectionHead> ownedHead(reinterpret_cast<ConnectionHead*>(head));
    std::unique_ptr<RequestRecord, RequestRecordFree> ownedRecord(
        reinterpret_cast<RequestRecord*>(record));
    // Read once: another thread's view of m_target may change, and the check and the post must
    // mean the same window.
    const plat::HWND target = m_target;
    if (!IsOwnWindow(target) || !m_dialogWindow) return;  // none yet, or the thread is ending
    if (plat::PostMessage(target, WM_OZT_REQUEST, head, record)) {
        // The target owns them now.
        ownedHead.release();
        ownedRecord.release();
    }
}

void CGameCommThread::OnWaitText(plat::WPARAM text, plat::LPARAM seconds) {
    const std::unique_ptr<char[]> copy(reinterpret_cast<char*>(text));
    if (!m_dialogWindow) return;
    // A null text is the request to hide the dialog.
    if (!copy) {
        m_dialog.Hide();
        return;
    }
    m_dialog.ShowText(std::string(copy.get()), int(seconds));
}
