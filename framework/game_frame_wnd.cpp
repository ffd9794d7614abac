// The frame window: creation, the message map, timers, server packets, hall records, the close
// rules and the notice download.
#include "framework/game_frame_wnd.h"

#include <strings.h>
#include <cstring>

#include "engine/canvas_entity.h"
#include "framework/command_codes.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/game_view.h"
#include "framework/player_records.h"
#include "framework/scene_makers.h"
#include "framework/server_notify_handler.h"
#include "framework/url_open_job.h"
#include "net/ozt_log.h"
#include "net/ozt_socket.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/http.h"
#include "platform/record_io.h"

using namespace plat;

namespace {

// Turns window messages into game actions: WindowProc receives them and hands each kind to its
// handler. Hall records come in by WM_COPYDATA and start the game, add a watcher or begin a
// delayed close, while server packets arrive as posted blocks and run in the notify handler under
// the engine lock. Slow or reentrant work is put off by posting a message back to the window, as
// the deferred start, the closes and the finished downloads do. Closing by message goes through
// OnClose, which may refuse. Download threads share only their job and the stop flag with the
// window, which must join them before freeing either.
constexpr UINT kHallWatchMs = 1000;
constexpr UINT kCloseDelayMs = 3000;
constexpr int kDefaultStatsSeconds = 60;
constexpr int kLostBoxSeconds = 30;
constexpr int kQuitTextSeconds = 3;
constexpr uint32_t kInitFailedWaitMs = 2000;
constexpr int kRefusedBoxSeconds = 5;
constexpr intptr_t COLOR_BTNFACE = 15;
constexpr char kNoticeMark[] = "<notify>";
// The terminating zero is left out, giving 8, so the comparison covers just the visible mark.
constexpr size_t kNoticeMarkLength = sizeof kNoticeMark - 1;

// Null both when no scene is set and when the scene is of another type, so callers have to test
// the result.
CGameFrame* SceneOf(CQuarzliteWnd* wnd) {
    return dynamic_cast<CGameFrame*>(wnd->GetScene());
}

// Frees a posted packet's two blocks when the handler is done with them.
struct PacketBlocks {
    WPARAM head;
    LPARAM record;
    // Runs on every way out of OnServerMessage, early returns included. Nothing that points into
    // the packet may be kept after that.
    ~PacketBlocks() { FreePostedRequest(head, record); }
};

}  // namespace

// ---- Creation and destruction ----

CGameFrameWnd::CGameFrameWnd() = default;

CGameFrameWnd::~CGameFrameWnd() {
    // The order matters: the flag makes running downloads stop early, the joins wait for them, and
    // only then are the jobs freed, since each thread holds a raw pointer to its job. A completion
    // message still queued finds no matching entry in OnNotifyDownloaded and is ignored.
    m_stopDownloads = true;
    for (Download& d : m_jobs)
        if (d.thread.joinable()) d.thread.join();
    m_jobs.clear();
    if (m_hWnd) DestroyWindow();
}

BOOL CGameFrameWnd::Create(const char* title, uint32_t style, uint32_t exStyle, const RECT& rect,
                           HWND parent) {
    InitDisplay();  // the display hears of the window only when it is there first
    // A system colour given as a class brush is passed as its index plus one, here 16.
    const std::string cls =
        RegisterWndClass(CS_DBLCLKS, LoadCursor(0, IDC_ARROW), COLOR_BTNFACE + 1);
    return CreateEx(exStyle, cls.c_str(), title, style, rect, parent, 0) ? 1 : 0;
}

bool CGameFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CQuarzliteWnd::PreCreateWindow(cs)) return false;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Replaces whatever style and rectangle were given to Create. The size is a difference of
    // edges, so a work area from 60 to 1920 is 1860 wide and starts at 60.
    cs.style = kGameFrameStyle;
    cs.x = work.left;
    cs.y = work.top;
    cs.cx = work.right - work.left;
    cs.cy = work.bottom - work.top;
    return true;
}

// ---- Timers ----

void CGameFrameWnd::StartTimer(UINT_PTR id, UINT elapseMs) {
    // The id indexes m_timers without a check, so it must be one of the timer constants, 5 at
    // most. The flag stays false when the system gives no timer, and StopTimer then has nothing to
    // kill.
    m_timers[id] = SetTimer(m_hWnd, id, elapseMs) != 0;
}

void CGameFrameWnd::StopTimer(UINT_PTR id) {
    if (m_timers[id]) KillTimer(m_hWnd, id);
    m_timers[id] = false;
}

bool CGameFrameWnd::IsTimerRunning(UINT_PTR id) const {
    return id < std::size(m_timers) && m_timers[id];
}

// The old timer is stopped first, so a full new period starts from this call. The period is
// converted to milliseconds, 60 becoming 60000, and must not be negative.
void CGameFrameWnd::SetGameTimer(int seconds) {
    StopTimer(kStatsTimer);
    StartTimer(kStatsTimer, UINT(seconds) * 1000);
}

void CGameFrameWnd::SetDefaultGameTimer() {
    SetGameTimer(kDefaultStatsSeconds);
}

void CGameFrameWnd::OnTimer(UINT_PTR id) {
    CGameApp* app = GetGameApp();
    switch (id) {
        case kHallWatchTimer:
            // The hall going away ends the game without a report. Only another process's window
            // counts: without a hall, the handle the command line names can be one of our own.
            if (app && !app->IsOfflineMode() && !app->IsHallProcessAlive()) PostQuitMessage(0);
            break;
        case kNoticeTimer:
            // The timer is left running, so a new download starts each period until the window is
            // destroyed.
            StartNotifyDownload();
            break;
        case kCloseTimer:
            // Stopped at once to make it a single shot. The closing flag is tested now and not
            // only when the timer was started, because ClearClosingAllowed may have been called
            // during the 3 seconds between.
            StopTimer(kCloseTimer);
            if (m_closingAllowed && app && app->GetMainWindowHandle())
                PostMessage(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case kStatsTimer:
            if (CGameServerClient* client = app ? app->GetGameClient() : nullptr) {
                std::string text;
                client->ReportNetStats(text);
            }
            break;
        default:
            break;
    }
}

// ---- Size ----

void CGameFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
    CGameFrame* scene = SceneOf(this);
    // A window that has no game scene yet is treated as maximised and gets the work area.
    // Otherwise the scene's minimum size becomes the maximised size, and the position stays as the
    // system filled it in.
    if (!scene || scene->GetMaximizedFlag()) {
        RECT work{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
        info->ptMaxPosition = POINT{work.left, work.top};
    } else {
        info->ptMaxSize = POINT{scene->GetMinWidth(), scene->GetMinHeight()};
    }
}

// ---- Server packets ----

void CGameFrameWnd::OnServerMessage(WPARAM headBlock, LPARAM recordBlock) {
    // Takes over both blocks before any test, so a refused packet is freed too. The tick below is
    // likewise updated for every packet, even one dropped a few lines later.
    const PacketBlocks blocks{headBlock, recordBlock};
    m_lastPacketTick = GetTickCount();
    const auto* head = reinterpret_cast<const ConnectionHead*>(headBlock);
    const auto* record = reinterpret_cast<const RequestRecord*>(recordBlock);
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    // The connection id drops packets that were queued for an earlier connection and are delivered
    // after a new one was made.
    if (!head || !record || !client || head->connectionId != client->GetConnectionId()) return;
    const int32_t code = record->head.requestId;
    // A lost connection is dealt with here, before the notify handler is looked up and without the
    // engine lock.
    if (code == NTF_SOCKET_CLOSED || code == NTF_SOCKET_ERROR) {
        OnConnectionLost();
        return;
    }
    CServerNotifyHandler* handler = app->GetNotifyHandler();
    if (!handler) return;
    // A null body or a length of zero or less becomes length 0, so a negative count cannot turn
    // into a huge size_t.
    const size_t length = record->data && record->dataLength > 0 ? size_t(record->dataLength) : 0;
    // Both ways out release the lock, and the failure is logged and reported only after that. An
    // exception from the handler ends here, so one bad notification does not stop the message
    // loop.
    GetCore().Lock();
    try {
        handler->OnNotify(code, record->data, length);
        GetCore().Unlock();
    } catch (...) {
        GetCore().Unlock();
        OztLog("notification %d failed in its handler", code);
        std::string text;
        client->ReportNotifyFailure(text, code, record->data, int32_t(length));
    }
    // Reached after a failed notification as well, so the last one recorded can be the one that
    // threw.
    handler->RecordLastNotify(code, record->data, length);
}

void CGameFrameWnd::OnConnectionLost() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    // Read before Disconnect, so that both the stored flag and the choice of text reflect the
    // moment the connection broke.
    const int playing = app->IsPlaying();
    app->SetDroppedWhilePlaying(playing);
    app->Disconnect();
    if (auto* view = dynamic_cast<CGameView*>(app->GetGameView())) view->OnConnectionLost();
    // Only a seated player in a running game is asked to come back, with server and room name
    // joined as the position. Watchers and players between games get the short text.
    const std::string text =
        !playing || app->IsLookOn()
            ? std::string("与服务器连接断开。")
            : FormatText("断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。",
                         app->GetServerName().c_str(), app->GetRoomName().c_str());
    if (app->GetMainWindowHandle()) app->ShowMessageBox2(text, kLostBoxSeconds, 49, "pnf大哭");
}

// ---- Hall records ----

void CGameFrameWnd::OnCopyData(WPARAM wParam, const COPYDATASTRUCT& cds) {
    CGameApp* app = GetGameApp();
    switch (cds.dwData) {
        case COPYDATA_ENTER:
        case COPYDATA_ADD_LOOKON:
        case COPYDATA_PLAYER_QUIT:
        case COPYDATA_USER_POPUP:
        case COPYDATA_IGNORED: {
            // Only the hall's own records, decrypted whole; anything else is dropped here.
            std::vector<uint8_t> plain;
            // A record that passes proves that the application object exists, which is why the
            // handlers called below use it without a test of their own.
            if (!app || !app->ReadHallRecord(wParam, cds, plain)) {
                OztLog("hall record %d of %u bytes refused", int(cds.dwData), cds.cbData);
                break;
            }
            if (cds.dwData == COPYDATA_ENTER) OnEnterRecord(plain);
            if (cds.dwData == COPYDATA_ADD_LOOKON) OnAddLookOn(plain);
            if (cds.dwData == COPYDATA_PLAYER_QUIT) OnPlayerQuitRecord(plain);
            if (cds.dwData == COPYDATA_USER_POPUP) OnUserPopup(plain);
            // The decrypted bytes are overwritten once the handlers return, so each handler has to
            // copy what it wants to keep.
            std::fill(plain.begin(), plain.end(), uint8_t(0));
            break;
        }
        default:
            break;
    }
}

void CGameFrameWnd::OnEnterRecord(const std::vector<uint8_t>& plain) {
    CGameApp* app = GetGameApp();
    int loaded = 0;
    if (app->IsMatchMode()) {
        // The notice period is the room record's, at the start of the match record.
        constexpr size_t kPeriodAt = 288;
        // The four bytes at 288 need a record of at least 292. A shorter one gives period 0 and
        // starts no timer; a period of 30 sets the timer to 30000 ms.
        const int32_t period = plain.size() >= kPeriodAt + 4 ? GetLeI32(&plain[kPeriodAt]) : 0;
        if (period > 0) StartTimer(kNoticeTimer, UINT(period) * 1000);
        loaded = app->LoadMatchEnterRecord(plain.data(), plain.size());
    } else {
        loaded = app->LoadEnterRecord(plain.data(), plain.size());
    }
    if (loaded) {
        // Posted so that the layout runs after this handler has returned; the sender of
        // WM_COPYDATA is blocked until then.
        PostMessage(m_hWnd, WM_POST_INIT, 0, 0);
        return;
    }
    const char* text = app->IsMatchMode() ? "比赛程序初始化失败!" : "游戏程序初始化失败!";
    OztLog("enter record of %zu bytes not taken", plain.size());
    app->ShowWaitText(text, 1);
    // Blocks the message loop for 2 seconds to leave the text on screen before the close is
    // handled.
    Sleep(kInitFailedWaitMs);
    PostMessage(m_hWnd, WM_CLOSE, 0, 0);
}

void CGameFrameWnd::OnAddLookOn(const std::vector<uint8_t>& plain) {
    PlayerRecord record;
    if (!ReadRecord(record, plain.data(), plain.size())) return;
    CGameApp* app = GetGameApp();
    PlayerTable& table = app->GetPlayerTable();
    for (PlayerRecord& entry : table.lookOns) {
        // A user id of 0 marks a free slot. The first one is filled, and the scene is given the
        // address of the table's entry, not of the local record that ends with this call.
        if (entry.userId != 0) continue;
        entry = record;
        ++table.lookOnCount;
        if (CGameFrame* scene = SceneOf(this)) scene->OnHallPlayerRecord(&entry);
        return;
    }
    OztLog("look-on record of user %d dropped: the table is full", record.userId);
}

void CGameFrameWnd::OnPlayerQuitRecord(const std::vector<uint8_t>& plain) {
    HallPlayerQuitRecord record;
    if (!ReadRecord(record, plain.data(), plain.size())) return;
    CGameApp* app = GetGameApp();
    // The quit counts only while closing is still allowed and when both the table and the hall
    // window are this game's own; otherwise it is dropped silently.
    if (!m_closingAllowed || record.tableNo != app->GetTableNo() ||
        record.hallWindow != app->GetHallWindow())
        return;
    // A watcher does not report the departure to the server, but the game still ends for him
    // through OnPlayerQuitGame.
    if (!app->IsLookOn())
        if (CGameServerClient* client = app->GetGameClient()) {
            std::string text;
            client->ReportPlayerLeft(text, record.userId, record.chair);
        }
    OnPlayerQuitGame(record);
}

void CGameFrameWnd::OnPlayerQuitGame(const HallPlayerQuitRecord& record) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    app->ShowWaitTextFor(
        FormatText("%s已经退出,游戏结束。", app->GetChairDisplayName(record.chair).c_str()),
        kQuitTextSeconds);
    // The text and the timer both last 3 seconds, so the close comes as the text runs out. Change
    // the two constants together.
    StartTimer(kCloseTimer, kCloseDelayMs);
}

void CGameFrameWnd::OnUserPopup(const std::vector<uint8_t>& plain) {
    PlayerRecord record;
    CGameFrame* scene = SceneOf(this);
    if (!scene || !ReadRecord(record, plain.data(), plain.size())) return;
    scene->ShowPlayerDetail2(record);
    const CanvasEntity* board = scene->GetDetailBoard();
    // The small board is the fallback for when the large one is not showing this user. It opens at
    // the mouse, whose screen position has to be converted to window coordinates first.
    if (board && board->IsVisible() && scene->GetDetailUserId() == record.userId) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(m_hWnd, &cursor);
    scene->ShowSmallPlayerBoard(record.userId, cursor.x, cursor.y);
}

// ---- Closing ----

bool CGameFrameWnd::OnClose() {
    CGameApp* app = GetGameApp();
    if (!app) return true;
    CGameFrame* scene = SceneOf(this);
    if (app->IsMatchMode()) {
        // A player who confirmed on the quit board leaves without being asked again.
        const bool confirmed = app->TakeQuitConfirmed() != 0;
        if (!confirmed && app->IsMatchStarted() && !app->IsMatchFinished()) {
            if (scene) scene->ShowSureQuitBox();
            // The close is refused even when there is no scene to show the board.
            return false;
        }
    } else if (scene && scene->HoldQuitForRunningGame()) {
        return false;
    }
    if (CGameServerClient* client = app->GetGameClient()) {
        std::string text;
        if (client->LeaveTable(text, app->GetUserID(), app->GetChairNo()) && !text.empty()) {
            EventRecord none{};
            app->ShowMessageBox(text, &none, &none, kRefusedBoxSeconds, 0, "");
            return false;
        }
    }
    app->ReportToHall(m_hWnd);
    app->StopCommThread();
    return true;
}

// ---- Deferred start, chat lines ----

void CGameFrameWnd::OnInitDone() {
    // The layout comes first, since it is what brings the scene into the game; the advert bar is
    // started afterwards.
    if (auto* panel = dynamic_cast<RectPanel*>(GetScene())) panel->UpdateLayout();
    if (CGameApp* app = GetGameApp()) StartAdvertBar(app->FindSidePanelObject("AdvertBar"));
}

LRESULT CGameFrameWnd::OnChatLineMessage(WPARAM text) {
    CGameApp* app = GetGameApp();
    if (!app) return 0;
    // The pointer is handed on as it came, neither copied nor freed here, and the panel's result
    // goes back to whoever sent the message.
    return app->SendToObject(app->GetSidePanel(), CMD_CHAT_APPEND, intptr_t(text), 0);
}

// ---- Notice download ----

void CGameFrameWnd::StartNotifyDownload() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    auto job = std::make_unique<NotifyJob>();
    job->owner = m_hWnd;
    SetFieldText(job->host, FieldText(app->GetRoomRecord().webHost2));
    SetFieldText(job->path, FormatText("/notify/game/%d.txt", app->GetGameID()));
    // The name is appended directly to the temp directory, which therefore has to end in a
    // separator. Room key 7 and game 12 give "7_12.txt".
    SetFieldText(job->localFile, FormatText("%s%d_%d.txt", app->GetTempDir().c_str(),
                                            app->GetRoomRecord().roomKey, app->GetGameID()));
    Download d;
    d.job = std::move(job);
    // The thread gets the bare job pointer. Moving the Download into the list moves only the
    // unique_ptr, so the job's address stays the same even when the vector grows.
    d.thread = std::thread(NotifyDownloadThread, d.job.get(), &m_stopDownloads);
    m_jobs.push_back(std::move(d));
}

void NotifyDownloadThread(NotifyJob* job, const std::atomic<bool>* cancel) {
    try {
        const std::string url = FormatText("http://%s/%s", job->host, job->path);
        FILE* file = OpenFile(job->localFile, "wb");
        if (file) {
            // The first bytes wait until the mark can be checked; a text without it is not
            // kept (a download shorter than the mark neither).
            std::string head;
            bool accepted = false;
            auto piece = [&](const char* bytes, size_t n) {
                if (!accepted) {
                    // If "<not" arrives first, its 4 bytes are held back. When "ify>Hello"
                    // follows, the 13 bytes collected pass the check and are written together;
                    // later pieces go straight to the file.
                    head.append(bytes, n);
                    if (head.size() < kNoticeMarkLength) return true;
                    if (strncasecmp(head.c_str(), kNoticeMark, kNoticeMarkLength) != 0)
                        return false;
                    accepted = true;
                    bytes = head.data();
                    n = head.size();
                }
                return std::fwrite(bytes, 1, n, file) == n;
            };
            const int whole = HttpGet(url, piece, cancel);
            std::fclose(file);
            // Set after the file is closed, so the window sees done only when all the text has
            // been flushed to disk.
            if (whole && accepted) job->done = 1;
        }
    } catch (...) {
        // A failed download leaves no text and shows nothing.
    }
    // Sent after failures too, because the window joins the thread and counts the download when
    // this message arrives. It is the thread's last use of the job.
    if (IsWindow(job->owner)) PostMessage(job->owner, WM_NOTIFY_DOWNLOADED, WPARAM(job), 0);
}

void CGameFrameWnd::OnNotifyDownloaded(NotifyJob* posted) {
    // Only a job of this window's list is read, and its thread has finished with it.
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                           [posted](const Download& d) { return d.job.get() == posted; });
    if (it == m_jobs.end()) return;
    if (it->thread.joinable()) it->thread.join();
    ++m_finishedDownloads;
    const NotifyJob& job = *it->job;
    if (job.done == 0 || job.reserved != 0) return;
    std::string text;
    if (!ReadFileBytes(job.localFile, text)) return;
    // The text is already in memory, so the file can go before the panel is told. The panel gets a
    // pointer into a local string, which is valid only until this method returns.
    DeleteFile(job.localFile);
    CGameApp* app = GetGameApp();
    if (app)
        app->SendToObject(app->GetSidePanel(), CMD_NOTIFY_TEXT_READY, intptr_t(text.c_str()), 0);
}

// ---- The message map ----

LRESULT CGameFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            const LRESULT r = CQuarzliteWnd::WindowProc(message, wParam, lParam);
            // The hall watch starts only once the base class has accepted the creation; -1 means
            // that the window will not exist.
            if (r != -1) StartTimer(kHallWatchTimer, kHallWatchMs);
            return r;
        }
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return Default();
        case WM_CLOSE:
            if (OnClose()) return Default();
            return 0;
        case WM_COPYDATA:
            if (lParam) OnCopyData(wParam, *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
            return CQuarzliteWnd::WindowProc(message, wParam, lParam);
        case WM_TIMER:
            OnTimer(UINT_PTR(wParam));
            return Default();
        case WM_DESTROY: {
            // Timers are stopped while the window handle is still valid. Whether this is the main
            // window is also settled before the base class handles the message, as that may change
            // the answer.
            for (UINT_PTR id : {kHallWatchTimer, kNoticeTimer, kCloseTimer, kStatsTimer})
                StopTimer(id);
            const bool main = AfxGetMainWnd() == this;
            const LRESULT r = CQuarzliteWnd::WindowProc(message, wParam, lParam);
            // The main window's end is the end of the message loop.
            if (main) PostQuitMessage(0);
            return r;
        }
        case WM_POST_INIT:
            OnInitDone();
            return 0;
        case WM_NOTIFY_DOWNLOADED:
            OnNotifyDownloaded(reinterpret_cast<NotifyJob*>(wParam));
            return 0;
        case WM_URL_OPENED: {
            // Takes ownership of the job the poster gave up and frees it on return, even without
            // an application object.
            std::unique_ptr<UrlOpenJob> job(reinterpret_cast<UrlOpenJob*>(wParam));
            if (CGameApp* app = GetGameApp()) app->ShowWaitText(std::string(), 0);
            return 0;
        }
        case WM_OZT_REQUEST:
            OnServerMessage(wParam, lParam);
            return 0;
        case WM_CHAT_LINE:
            return OnChatLineMessage(wParam);
        default:
            return CQuarzliteWnd::WindowProc(message, wParam, lParam);
    }
}
