// CGameFrameWnd: the program's top-level window. On the engine window it adds the window's
// style and size (a maximised pop-up over the work area), the rules of closing, the hall's
// WM_COPYDATA records, the server packets the communication thread hands over (dispatched
// under the engine lock), the hall watch (timer 1), the notice download (timer 2), the delayed
// close after a player's quit (timer 3) and the statistics report (timer 5).
//
// Records from the hall are taken only from the hall window of the command line and only when
// they decrypt as whole blocks and hold the record they carry. A download thread works on its
// own NotifyJob and posts it back; the window keeps every job until it goes, and joins the
// threads before it frees them, so no thread outlives its job.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/quarzlite_wnd.h"
#include "framework/hall_protocol.h"
#include "platform/window.h"

// Posted by the main window to itself once the hall's enter record is loaded (also by the game
// offline): lays out the scene, which enters the game.
inline constexpr plat::UINT WM_POST_INIT = 0x85B1;
// wParam a GBK text with its zero: a chat line for the side panel.
inline constexpr plat::UINT WM_CHAT_LINE = 0x85B5;
// wParam the NotifyJob a download thread finished.
inline constexpr plat::UINT WM_NOTIFY_DOWNLOADED = 0x8617;

// The window's timers.
inline constexpr plat::UINT_PTR kHallWatchTimer = 1;
inline constexpr plat::UINT_PTR kNoticeTimer = 2;
inline constexpr plat::UINT_PTR kCloseTimer = 3;
inline constexpr plat::UINT_PTR kStatsTimer = 5;

// Window style after PreCreateWindow: WS_POPUP | WS_CLIPCHILDREN | WS_MAXIMIZE | WS_SYSMENU |
// WS_MINIMIZEBOX.
inline constexpr uint32_t kGameFrameStyle = 0x830A0000;

// One notice download, filled by the window, written by its thread, read back by the window.
struct NotifyJob {
    plat::HWND owner = 0;  // gets WM_NOTIFY_DOWNLOADED
    uint32_t reserved = 0;
    std::atomic<int32_t> done{0};  // 1 when the whole file was written
    char host[64] = {};
    char path[260] = {};
    char localFile[260] = {};
};

// The download: "http://host/path" into the local file, kept only when the text begins with
// "<notify>" (any case); then the job goes back to its window while that is one. Stops early
// when `cancel` is set.
void NotifyDownloadThread(NotifyJob* job, const std::atomic<bool>* cancel);

class CGameFrameWnd : public CQuarzliteWnd {
public:
    CGameFrameWnd();
    // Stops and joins the download threads, then frees their jobs.
    ~CGameFrameWnd() override;

    // The window on a class of its own (double clicks, arrow cursor, button-face brush).
    plat::BOOL Create(const char* title, uint32_t style, uint32_t exStyle, const plat::RECT& rect,
                      plat::HWND parent) override;
    // The style becomes kGameFrameStyle and the rectangle the work area.
    bool PreCreateWindow(plat::CREATESTRUCT& cs) override;

    // The game's dialog bar; none here.
    virtual plat::Window* GetDialogBar() { return nullptr; }
    // The statistics timer (5): restarted with the period in seconds; the default is 60.
    virtual void SetGameTimer(int seconds);
    virtual void SetDefaultGameTimer();
    virtual void OnSceneHook() {}
    // The server connection failed or closed: a box with the reason (30 s).
    virtual void OnConnectionLost();
    // Another player left the table (a kind-6 record): the wait text for 3 s, then the close.
    virtual void OnPlayerQuitGame(const HallPlayerQuitRecord& record);
    // Starts one notice download on a thread of its own.
    virtual void StartNotifyDownload();

    // NTF_RETURN_TO_HALL clears it: a player's quit reported by the hall no longer closes.
    void ClearClosingAllowed() { m_closingAllowed = 0; }
    int IsClosingAllowed() const { return m_closingAllowed; }
    uint32_t GetLastPacketTick() const { return m_lastPacketTick; }
    // Whether one of the window's timers (1, 2, 3, 5) runs.
    bool IsTimerRunning(plat::UINT_PTR id) const;
    size_t GetNotifyJobCount() const { return m_jobs.size(); }
    // Downloads whose job came back to the window, taken or not.
    size_t GetFinishedDownloadCount() const { return m_finishedDownloads; }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    void OnGetMinMaxInfo(plat::MINMAXINFO* info);
    // The rules of leaving; true when the window is to be destroyed.
    bool OnClose();
    void OnCopyData(plat::WPARAM wParam, const plat::COPYDATASTRUCT& cds);
    void OnTimer(plat::UINT_PTR id);
    void OnInitDone();
    void OnNotifyDownloaded(NotifyJob* job);
    void OnServerMessage(plat::WPARAM head, plat::LPARAM record);
    plat::LRESULT OnChatLineMessage(plat::WPARAM text);

private:
    void StartTimer(plat::UINT_PTR id, plat::UINT elapseMs);
    void StopTimer(plat::UINT_PTR id);
    void OnEnterRecord(const std::vector<uint8_t>& plain);
    void OnAddLookOn(const std::vector<uint8_t>& plain);
    void OnPlayerQuitRecord(const std::vector<uint8_t>& plain);
    void OnUserPopup(const std::vector<uint8_t>& plain);

    struct Download {
        std::unique_ptr<NotifyJob> job;
        std::thread thread;
    };

    bool m_timers[kStatsTimer + 1] = {};
    uint32_t m_lastPacketTick = 0;
    int m_closingAllowed = 1;
    std::vector<Download> m_jobs;
    size_t m_finishedDownloads = 0;
    std::atomic<bool> m_stopDownloads{false};
};
