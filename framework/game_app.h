// CGameApp: the framework's application object, the process-wide hub that every part of the
// client reaches through plat::AfxGetApp. It keeps the fields of the hall's command line, the
// start-up flags (small screen, match mode, offline, replay), the skin colours, the hall's room
// and table records and the player table: the players on up to eight chairs and up to 64
// watching users, with the match table's seat records; and it applies the hall's enter record
// and the server's seat and result notifications to that table.
//
// The game's application derives from it and supplies GetPlayerCount; the virtual operations
// are the slots that upper layers override. The updates tell the side panel and the frame
// scene through the application services (commands to the side panel's objects, the scene's
// message boxes) and the scene hooks; without a scene they do nothing.
//
// Choices where the formats leave a case open: every body is read with its length checked
// before each field, and a body short of what it announces is refused with the table
// unchanged; seat lists take at most eight entries and only those the body holds; an enter
// record announcing more than 31 match items leaves the match-item list empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/event_record.h"
#include "framework/common_utils.h"
#include "framework/hall_sign_requests.h"
#include "framework/player_records.h"
#include "framework/server_replies.h"
#include "net/hall_records.h"
#include "platform/win_app.h"
#include "rules/game_state_holder.h"

inline constexpr int kMaxSeats = 8;
inline constexpr int kMaxLookOns = 64;
inline constexpr int kDefaultServerPort = 21686;

// Room flag and option bits the framework reads.
inline constexpr int32_t ROOM_FLAG_SILVER = 1 << 2;
inline constexpr int32_t ROOM_FLAG_NO_ESCAPE = 1 << 14;
inline constexpr int32_t ROOM_OPT_BIT1 = 1 << 1;  // no forced-quit request; automatic start
inline constexpr int32_t ROOM_OPT_HIDE_PLAYERS = 1 << 3;
inline constexpr int32_t ROOM_OPT_BIT6 = 1 << 6;  // briefs in the enter body; status 12 hidden
inline constexpr int32_t ROOM_OPT_BIT7 = 1 << 7;  // automatic start allowed
inline constexpr int32_t ROOM_OPT_BIT12 = 1 << 12;
inline constexpr int32_t ROOM_OPT_SAFE_BOX = 1 << 24;

// Match phases: below 500 not started, from 500 started, from 600 finished.
inline constexpr int32_t MATCH_PHASE_STARTED = 500;
inline constexpr int32_t MATCH_PHASE_FINISHED = 600;

// The fields of the hall's command line, in its order.
struct HallCommandLine {
    int32_t gameId = 0;
    std::string serverAddress;  // at most 31 characters
    int32_t hallItemId = 0;
    uint32_t hallWindow = 0;
    int32_t hallValue = 0;
    int32_t userId = 0;
    int32_t tableNo = -1;
    int32_t chair = -1;
    int32_t lookOn = 0;
    int32_t relaunched = 0;
    std::string title;  // at most 127 characters
    int32_t port = 0;
    int32_t roomFlags = 0;
    int32_t roomOptions = 0;
    int32_t extraOptions = 0;
};

// The users of the own table.
struct PlayerTable {
    PlayerRecord seats[kMaxSeats]{};      // by chair
    PlayerRecord lookOns[kMaxLookOns]{};  // in arrival order
    int32_t seatedCount = 0;
    int32_t lookOnCount = 0;
    TableStateHead stateHead{};  // the last table state (match tables)
    TablePlayerRecord tablePlayers[kMaxSeats]{};
    int32_t matchPhase = 0;
    std::map<int32_t, std::string> levelNames;  // level id -> name
};

// The framework's colours of the skin ini, [CommColors].
enum CommColor {
    COLOR_ADV_HEADER,
    COLOR_ADV_TEXT,
    COLOR_ADV_BK,
    COLOR_ADV_GRID,
    COLOR_PLAYER_VIEW_HEADER,
    COLOR_PLAYER_VIEW_TEXT,
    COLOR_TITLE_TEXT,
    COMM_COLOR_COUNT
};

// The score history: the last rounds' values per chair, in a ring indexed by round count.
inline constexpr int kScoreHistoryRounds = 30;

// The match ranking list as the server sends it: a 24-byte head and 64-byte entries.
struct RankListHead {
    static constexpr size_t kSize = 24;
    int32_t reserved0;
    int32_t entryCount;
    int32_t keepFirstCount;  // N: entries below it stay on top while keepFirst is set
    int32_t reserved12[2];
    int32_t keepFirst;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.reserved0), v(r.entryCount), v(r.keepFirstCount), v(r.reserved12), v(r.keepFirst);
    }
};
static_assert(plat::RecordSize<RankListHead>() == RankListHead::kSize);
struct RankEntry {
    static constexpr size_t kSize = 64;
    int32_t userId;
    int32_t score;
    int32_t silver;
    int32_t place;
    int32_t status;
    int32_t out;  // not 0: eliminated
    int32_t reserved24[10];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.score), v(r.silver), v(r.place), v(r.status), v(r.out), v(r.reserved24);
    }
};
static_assert(plat::RecordSize<RankEntry>() == RankEntry::kSize);
inline constexpr int kMaxRankEntries = 100;
struct RankList {
    RankListHead head{};
    std::vector<RankEntry> entries;  // at most kMaxRankEntries
};

// The match's values as the login answers carry them (the 68 bytes after the player of a
// waiting answer, the whole body of the not-signed-up and withdrawn answers): the seconds until
// the start (negative: how long the match has run), the sign-up fee and its kind, the grade
// points needed for the next level, the elimination round, and at byte 36 the match value (the
// number signed up).
struct MatchValuesRecord {
    static constexpr size_t kSize = 68;
    int32_t secondsToStart;
    int32_t fee;
    int32_t feeKind;
    int32_t pointsNeeded;
    int32_t round;
    int32_t reserved20[4];
    int32_t matchValue;
    int32_t reserved40[7];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.secondsToStart), v(r.fee), v(r.feeKind), v(r.pointsNeeded), v(r.round);
        v(r.reserved20), v(r.matchValue), v(r.reserved40);
    }
};
static_assert(plat::RecordSize<MatchValuesRecord>() == MatchValuesRecord::kSize);

// What the match screens show: seconds until the start, the sign-up fee and its kind (1 silver,
// 2 tokens), the elimination round and the grade points needed for the next level.
struct MatchScreenValues {
    int secondsToStart = 0;
    int fee = 0;
    int feeKind = 0;
    int round = 0;
    int pointsNeeded = 0;
    int resultValue = 0;  // the last result's match value and rank
    int rank = 0;
    // The match list's numbers: players still in the match, the own rank and the own status
    // (-1, -2 and -4 show the rank alone).
    int playersLeft = 0;
    int ownRank = 0;
    int ownStatus = 0;

    // Takes the values a login answer carries.
    void Take(const MatchValuesRecord& r) {
        secondsToStart = r.secondsToStart;
        fee = r.fee;
        feeKind = r.feeKind;
        pointsNeeded = r.pointsNeeded;
        round = r.round;
    }
};

class CGameServerClient;
class CGameFrame;
class CGameCommThread;
class CGameFrameWnd;
class CServerNotifyHandler;
class EngineObject;
struct EventRecord;

class CGameApp : public plat::WinApp {
public:
    // Keeps the arguments, sets the small-screen flag (a screen at most 800 pixels wide), reads
    // the match mode and the skin colours; all game data starts zeroed, own table and chair -1.
    CGameApp(const char* gameCode, int defaultPort, int versionMajor, int versionMinor);
    ~CGameApp() override;

    // ---- Start-up ----

    // Takes the hall's command line (plat::GetCommandLine); 1 when it has at least nine fields.
    // Fewer: asks whether to start the hall (LaunchHall on Yes) and answers 0. 1 when offline.
    int ParseCommandLine();
    // Fills the seven hall button names; the index is the button's id.
    virtual void InitHallButtons();
    // Starts the hall program ([SYSTEM] ExePath of the hall settings); the result is ignored.
    virtual void LaunchHall();
    // The start-up, in order: the network log, the command line, the bus (before any window the
    // hall must reach), the socket window class, the hall buttons, the communication thread
    // and the connection. false ends the process (ExitInstance still runs).
    bool InitInstance() override;
    // Stops the communication thread (asked and joined), then the socket's worker, and closes
    // the network log last, so every line of the shut-down is written.
    int ExitInstance() override;
    // Connects, checks the version and reads the active configuration with the wait text
    // shown; a failure shows its text, reports to the hall and answers 0. 1 offline.
    virtual int ConnectToServer();
    // The main window (a CGameFrameWnd) with the engine on the game's scene, shown, raised and
    // announced to the hall; 1 when it exists.
    virtual int CreateMainWindow();
    CGameFrameWnd* GetMainFrame() const { return m_mainFrame.get(); }
    // CreateMainWindow's steps on a window the game made (its own CGameFrameWnd class), which
    // the application then owns.
    int CreateMainWindowWith(std::unique_ptr<CGameFrameWnd> window);
    // What a test driving the headless display may ask (platform/headless_control.h), made
    // once the main window's engine runs: "object NAME". A game adds its own.
    virtual void InstallHeadlessQueries();
    // Starts this program again with the hall's fifteen fields (look-on 0, relaunched 1).
    virtual void RestartSelf();
    // The quoted hall line RestartSelf gives the new process.
    std::string MakeRestartCommandLine() const;
    // Starts this program with these arguments (relaunched 1, look-on 0); the start's result.
    virtual int LaunchSelf(const std::string& arguments);
    // Tells the server the user left the seat, then closes the connection.
    virtual void LeaveTableAndDisconnect();
    const std::vector<std::string>& GetHallButtons() const { return m_hallButtons; }

    // ---- Flags ----

    virtual int IsPlaying() { return m_playing; }
    virtual void SetPlaying() { m_playing = 1; }
    virtual void ClearPlaying() { m_playing = 0; }
    virtual int IsMatchMode() { return m_matchMode; }
    int IsSmallScreen() const { return m_smallScreen; }
    int IsOfflineMode() const { return m_offline; }
    void SetOfflineMode(int flag) { m_offline = flag ? 1 : 0; }
    // A set replay mode sets the offline flag as well.
    virtual void SetReplayMode(int flag);
    virtual int IsReplayMode() { return m_replayMode; }
    // 0 in replay mode, else the replay word of the last table state.
    virtual int GetReplayValue();
    void SetRestartOnExit(int flag) { m_restartOnExit = flag ? 1 : 0; }
    int IsRestartOnExit() const { return m_restartOnExit; }
    void SetDroppedWhilePlaying(int flag) { m_droppedWhilePlaying = flag ? 1 : 0; }
    int IsDroppedWhilePlaying() const { return m_droppedWhilePlaying; }
    // The version that the server's version check asked for (0 until a check fails).
    void SetWantedVersion(int major, int minor);
    int GetWantedVersionMajor() const { return m_wantedVersionMajor; }
    int GetWantedVersionMinor() const { return m_wantedVersionMinor; }

    // ---- Constructor arguments and paths ----

    const std::string& GetGameCode() const { return m_gameCode; }
    int GetVersionMajor() const { return m_versionMajor; }
    int GetVersionMinor() const { return m_versionMinor; }
    int GetDefaultPort() const { return m_defaultPort; }
    // The program folder with its trailing separator.
    std::string GetAppDir() const;
    // "temp\" under it, made when missing.
    std::string GetTempDir() const;
    // The game settings file: program folder, game code, ".ini".
    std::string GetGameIniPath() const;
    // The skin ini: [SKIN] Path of the game settings when that file exists, else
    // "skins\skin.ini" of the program folder when it exists, else empty.
    std::string GetSkinIniPath() const;
    // The hall's proxy settings: "ZedeVuvi.ini" in the hall root.
    std::string GetHallIniPath() const;
    COLORREF GetCommColor(CommColor which) const { return m_colors[which]; }
    COLORREF GetAdvHeaderColor() const { return m_colors[COLOR_ADV_HEADER]; }
    COLORREF GetAdvTextColor() const { return m_colors[COLOR_ADV_TEXT]; }
    COLORREF GetAdvBkColor() const { return m_colors[COLOR_ADV_BK]; }
    COLORREF GetAdvGridColor() const { return m_colors[COLOR_ADV_GRID]; }
    COLORREF GetPlayerViewHeaderColor() const { return m_colors[COLOR_PLAYER_VIEW_HEADER]; }
    COLORREF GetPlayerViewTextColor() const { return m_colors[COLOR_PLAYER_VIEW_TEXT]; }
    COLORREF GetTitleTextColor() const { return m_colors[COLOR_TITLE_TEXT]; }

    // ---- Command line, room and table values ----

    const HallCommandLine& GetCommandLineFields() const { return m_commandLine; }
    int GetUserID() const { return m_commandLine.userId; }
    int GetGameID() const { return m_commandLine.gameId; }
    int GetHallItemID() const { return m_commandLine.hallItemId; }
    uint32_t GetHallWindow() const { return m_commandLine.hallWindow; }
    // The hall's window is alive and is not one of the client's own (the hall watch's test).
    bool IsHallProcessAlive() const;
    int GetHallValue() const { return m_commandLine.hallValue; }
    int GetServerPort() const { return m_commandLine.port; }
    const std::string& GetServerAddress() const { return m_commandLine.serverAddress; }
    const std::string& GetGameTitle() const { return m_commandLine.title; }
    int IsLookOn() const { return m_commandLine.lookOn; }
    int IsRelaunched() const { return m_commandLine.relaunched; }
    void SetRelaunchFields(int lookOn, int relaunched);
    int GetChairNo() const { return m_chairNo; }
    // A replay is shown from the recorder's seat: his chair and user id become the own ones.
    void SetOwnSeat(int chair, int32_t userId) {
        m_chairNo = chair;
        m_commandLine.userId = userId;
    }
    int GetTableNo() const { return m_tableNo; }
    int GetRoomID() const { return m_room.roomId; }
    int GetTableInfoWord() const { return m_tableInfoWord; }
    int GetSeatedCount() const { return m_players.seatedCount; }
    int GetLookOnCount() const { return m_players.lookOnCount; }
    int GetRoomFlags() const { return m_roomFlags; }
    int GetRoomOptions() const { return m_roomOptions; }
    int GetExtraOptions() const { return m_extraOptions; }
    int IsSilverRoom() const { return (m_roomFlags & ROOM_FLAG_SILVER) ? 1 : 0; }
    int IsNoEscapeRoom() const { return (m_roomFlags & ROOM_FLAG_NO_ESCAPE) ? 1 : 0; }
    int IsRoomOptionBit1() const { return (m_roomOptions & ROOM_OPT_BIT1) ? 1 : 0; }
    int IsPlayerListHidden() const { return (m_roomOptions & ROOM_OPT_HIDE_PLAYERS) ? 1 : 0; }
    int IsRoomOptionBit6() const { return (m_roomOptions & ROOM_OPT_BIT6) ? 1 : 0; }
    int IsRoomOptionBit7() const { return (m_roomOptions & ROOM_OPT_BIT7) ? 1 : 0; }
    virtual int IsExtraOptionBit17() { return (m_extraOptions >> 17) & 1; }
    virtual int IsExtraOptionBit18() { return (m_extraOptions >> 18) & 1; }
    const HallRoomRecord& GetRoomRecord() const { return m_room; }
    const HallTableRecord& GetTableRecord() const { return m_table; }
    const MatchBlock& GetMatchBlock() const { return m_matchBlock; }

    // ---- The player table ----

    PlayerTable& GetPlayerTable() { return m_players; }
    const PlayerTable& GetPlayerTable() const { return m_players; }
    int GetMatchPhase() const { return m_players.matchPhase; }
    void SetMatchPhase(int phase) { m_players.matchPhase = phase; }
    int IsMatchBeforeStart() const { return m_players.matchPhase < MATCH_PHASE_STARTED; }
    int IsMatchStarted() const { return m_players.matchPhase >= MATCH_PHASE_STARTED; }
    int IsMatchFinished() const { return m_players.matchPhase >= MATCH_PHASE_FINISHED; }
    // The match screen's values: filled from the server's match news, the seconds counted
    // down by the scene.
    MatchScreenValues& GetMatchScreen() { return m_matchScreen; }
    // The login of match mode (after the enter record, and again after a sign-up or
    // withdrawal): 1 on success; a refusal shows its text for 2000 ms and closes the main
    // window. 1 offline.
    virtual int EnterMatch();
    // Set when the user confirmed leaving a running match; the main window's close rules take
    // it (answering it and clearing it) and then close without asking again.
    void SetQuitConfirmed(int on) { m_quitConfirmed = on; }
    int TakeQuitConfirmed() { return std::exchange(m_quitConfirmed, 0); }
    // Each game's number of chairs.
    virtual int GetPlayerCount() = 0;

    // The user's record, seats first, then the watching users; null when absent.
    PlayerRecord* FindPlayer(int32_t userId);
    const PlayerRecord* FindPlayer(int32_t userId) const;
    TablePlayerRecord* FindTablePlayer(int32_t userId);
    // The seat's record, null for a chair outside 0..7.
    PlayerRecord* GetSeat(int chair);
    const PlayerRecord* GetSeat(int chair) const;
    // In match mode the chair's match grade when it has one, else -1.
    int GetMatchGrade(int chair) const;
    int GetChairUserID(int chair) const;
    int IsChairTaken(int chair) const;
    // The chair field of the user's record, -1 when absent.
    int GetUserChair(int32_t userId) const;
    std::string GetChairUserName(int chair) const;
    // "name[nickname]", or the name alone when the nickname is empty.
    std::string GetChairDisplayName(int chair) const;
    std::string GetUserName(int32_t userId) const;
    std::string GetUserDisplayName(int32_t userId) const;
    int GetPlayerState(int32_t userId) const;
    // 1 for a watching user who is not also seated.
    int IsLookOnUser(int32_t userId) const;
    int IsSeatedUser(int32_t userId) const;
    // Flag bit 12; a look-on entry of the same user decides over his seat.
    int IsPrivilegedUser(int32_t userId) const;
    int IsMemberUser(int32_t userId) const;
    std::string GetLevelName(int32_t levelId) const;
    // The match items of the enter record (at most 31) and their kind.
    void SetMatchItems(int32_t kind);
    void AddMatchItem(const MatchItem& item);
    int32_t GetMatchKind() const { return m_matchKind; }
    const std::vector<MatchItem>& GetMatchItems() const { return m_matchItems; }
    // The match value that the login reply carried.
    int32_t GetMatchValue() const { return m_matchValue; }
    const std::vector<uint8_t>& GetMatchWaitingData() const { return m_matchWaitingData; }
    // The last game result applied (the bytes given, at most 704).
    const std::vector<uint8_t>& GetLastGameResult() const { return m_lastResult; }

    // ---- Updates from the hall and the server ----
    // Each takes the body and its length; a body shorter than its fixed part is refused (0).

    // The hall's enter record: 1 when the own record was found with the command line's chair
    // and look-on flag. A record short of what it announces is refused, nothing taken.
    int LoadEnterRecord(const uint8_t* body, size_t length);
    // The match-mode enter record (2548 bytes): 1 when taken.
    int LoadMatchEnterRecord(const uint8_t* body, size_t length);
    // Table state: the head and its seat records (at most 8) become the seats.
    virtual int OnTableState(const uint8_t* body, size_t length);
    void UpdateTableInfo(int32_t roomId, int32_t tableNo, int32_t tableState, int32_t seatedCount);
    void TablePlayerToRecord(PlayerRecord& record, const TablePlayerRecord& player, int chair,
                             int tableNo);
    virtual void PlayerRecordToBrief(PlayerBrief& brief, const PlayerRecord& record);
    virtual void BriefToPlayerRecord(PlayerRecord& record, const PlayerBrief& brief);
    // A player from the 128-byte form of replay files.
    virtual int LoadPlayerRecord(PlayerRecord& record, const uint8_t* source, size_t length);
    virtual int LoadSeatsFromTable(const uint8_t* body, size_t length);
    virtual int UpdateSeatsFromTable(const uint8_t* body, size_t length);
    virtual int LoadSeatsFromList(const uint8_t* body, size_t length);
    // The login reply of match mode.
    virtual int OnMatchWaiting(const uint8_t* body, size_t length);
    virtual void OnMatchState11();
    virtual void OnMatchState12();
    virtual void OnMatchState13();
    virtual int OnRoomValues(const uint8_t* body, size_t length);
    // The game result (its first 432 bytes are read).
    virtual int ApplyGameResult(const uint8_t* body, size_t length);
    virtual int OnPlayerValues(const uint8_t* body, size_t length);
    virtual int OnSeatValue1(const uint8_t* body, size_t length);
    virtual int OnSeatValue2(const uint8_t* body, size_t length);
    virtual int OnSilverScoreChanged(const uint8_t* body, size_t length);
    virtual int OnSilverScoreChanged2(const uint8_t* body, size_t length);
    virtual void OnSilverScoreChangedHook(const uint8_t* /*body*/, size_t /*length*/) {}
    virtual int SetSeatNames(const uint8_t* body, size_t length);
    // A player's character changed: 1 when stored for a player, 0 for a watching user or when
    // ignored.
    virtual int OnPlayerStatus(const uint8_t* body, size_t length);
    // 1 when the member flag changed.
    virtual int SetMemberFlag(const uint8_t* body, size_t length);

    // ---- The hall channel (hall_protocol.cpp) ----
    // Records go to the hall window of the command line with SendMessageTimeout (5000 ms) and
    // only while it is a window; encrypted kinds travel padded to whole blocks.

    // Joins the bus (not in offline mode). Windows made before stay private to the process, so
    // start-up calls it before it makes any window the hall must reach (the wait dialog, the
    // main window).
    int JoinHallBus();
    // Tells the communication thread the main window, then the hall that the game runs.
    void NotifyHallStarted(plat::HWND mainWindow);
    // The game's report as it ends: kind 5 after a drop during a game, else kind 2; nothing
    // with the restart flag set or offline.
    void ReportToHall(plat::HWND mainWindow);
    // 1 when the hall took the request to open the page (the address cut at 255 characters).
    int AskHallOpenUrl(const std::string& url, int flag);
    // The hall's sign for the own user; empty when the hall is gone or gives none in 6000 ms.
    std::string GetSignFromHall();
    // The URL, and with sign "?" or "&" and "uid=%d&sign=%s".
    virtual std::string AppendUserSign(const std::string& url, int withSign);
    // 1 when the list holds the current hall item and the item: asks the hall to switch and
    // closes the main window once the hall took the record.
    int SwitchToMatchItem(int32_t itemId);
    // Posts to the top-level "GameHallFrame" window; 0 when there is none.
    int PostToHallFrame(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    void FreeSignRequests();
    // The one check every record from the hall passes: its wParam is the hall window of the
    // command line (the bus already refuses a wParam that its sender does not own).
    bool IsFromHall(plat::WPARAM wParam) const;
    // An encrypted record from the hall, checked and decrypted: 1 with the plain bytes.
    int ReadHallRecord(plat::WPARAM wParam, const plat::COPYDATASTRUCT& cds,
                       std::vector<uint8_t>& plain) const;
    // The sign reply (kind 14) as the wait dialog receives it: 1 when it reached a waiting
    // request; a reply from anyone but the hall, short, or late is dropped (0).
    int TakeSignReply(plat::WPARAM wParam, const plat::COPYDATASTRUCT& cds);
    // The wait dialog's window, which the hall answers sign requests to.
    void SetWaitDialogWindow(plat::HWND window) { m_waitDialogWindow = window; }
    plat::HWND GetWaitDialogWindow() const { return m_waitDialogWindow; }

    // ---- The communication thread and the wait text (game_app_comm.cpp) ----

    // Starts the communication thread and waits until its wait dialog exists; 1 when it runs.
    virtual int StartCommThread();
    // The thread object StartCommThread starts (tests give one of their own).
    virtual std::unique_ptr<CGameCommThread> NewCommThread();
    // Asks the thread to end and waits until it has (a log line when that takes more than
    // 1000 ms); it is never stopped from outside. Nothing when none runs.
    virtual void StopCommThread();
    CGameCommThread* GetCommThread() const { return m_commThread.get(); }
    // The wait dialog shows the text until it is hidden (show 0 hides it), or for the seconds.
    void ShowWaitText(const std::string& text, int show);
    void ShowWaitTextFor(const std::string& text, int seconds);
    // Shows the text for 5 s (this thread sleeps meanwhile), hides it and closes the main window.
    virtual void ShowTextAndQuit(const std::string& text);

    // ---- Application services (game_app_services.cpp) ----

    // Opens an http or https page in the browser on a worker thread, with "正在打开..." in the
    // wait dialog meanwhile; any other address is not opened and the wait text is hidden.
    void OpenUrl(const std::string& url, int withSign);
    // The activity page of a hall button (0-6) with its size: the configured address, for the
    // charge page (2) its signature, the user sign and the game's parameters. Empty for other
    // kinds.
    virtual void MakeSignedUrl(std::string& url, int kind, int& width, int& height);
    std::string GetAdvertUrl() const;
    std::string GetPayUrl() const;
    std::string GetWebHost() const;
    std::string GetServerName() const;
    std::string GetRoomName() const;
    // Texts of the match block; empty outside match mode.
    std::string GetGameName() const;
    std::string GetAwardUrl() const;
    std::string GetUserDataPath() const;
    virtual std::string GetPortraitDir();
    virtual std::string GetCharacterDir(int characterId);
    // 0 with room option bit 1 or after two force-quit requests in this game.
    virtual int CanRequestForceQuit();
    virtual CGameStateHolder* GetGameStateHolder() { return nullptr; }
    // The game's sounds: the card game plays its WAV resources; nothing in the base.
    virtual void PlayGameSound(int /*resourceId*/, uint32_t /*flags*/) {}
    // The game's sound setting as the table view reads it; 0 in the base.
    virtual int IsSoundMuted() { return 0; }

    // The scene of the main window, its table view ("MainGame") and side panel ("SubSystem").
    virtual EngineObject* GetGameFrame();
    virtual EngineObject* GetGameView();
    virtual EngineObject* GetSidePanel();
    // The view the game works on; none in the base.
    virtual EngineObject* GetActiveView() { return nullptr; }
    // The word the game's table view writes for its panels (1: the large layout of a view wider
    // than 1024 pixels); the game's application keeps it.
    virtual int GetViewValue() { return 0; }
    // The side panel's object of that name, null when there is none.
    EngineObject* FindSidePanelObject(const char* name);
    // The scene's three message boxes; a command is copied, null is none. Nothing without a
    // scene.
    virtual void ShowMessageBox(const std::string& text, const EventRecord* okCommand,
                                const EventRecord* cancelCommand, int seconds, int style,
                                const std::string& face);
    virtual void ShowMessageBox2(const std::string& text, int seconds, int style,
                                 const std::string& face);
    // An outside page that is not opened because its host is not set: the log line, and the
    // message box that tells the player the page is not available.
    void TellPageUnavailable(const char* logLine);
    virtual void ShowMessageBox3(const std::string& text, const std::string& url, int withSign,
                                 int seconds, int style, const std::string& face,
                                 const std::string& okPicture, const std::string& cancelPicture);

    // Chat lines and the side panel's refreshes.
    virtual void ShowChatLine(const std::string& text);
    virtual void RefreshAdvertBar();
    virtual void RefreshUserList();
    virtual void ResetLookPermits();
    // 0: the text is not a command of the game's.
    virtual int OnChatCommand(const std::string& /*text*/) { return 0; }

    // The score history: a value per chair (GetPlayerCount of them) a round; the new round
    // count.
    virtual int AddScoreRound(const int32_t* valuePerChair);
    virtual void ClearScoreHistory();
    int GetScoreRounds() const { return m_scoreRounds; }
    int32_t GetScoreCell(int chair, int slot) const { return m_scoreHistory[chair][slot]; }
    int32_t GetScoreTotal(int chair) const { return m_scoreTotals[chair]; }
    const int32_t (*GetScoreHistory() const)[kScoreHistoryRounds] { return m_scoreHistory; }

    // The match ranking list; the sort puts the own user first, then the kept entries, then
    // by place, and tells the side panel and the view (the view's answer, 0 for none).
    RankList& GetRankList() { return m_rankList; }
    virtual int SortRankList();

    // The item before or after the current hall item that admits the own score (kind 0) or
    // silver (kind 1); -1 while playing, at the ends or when it does not admit.
    int32_t FindMatchItem(bool previous);
    virtual void SwitchToPrevMatchItem();
    virtual void SwitchToNextMatchItem();

    // The server's limits on the silver carried: word 2 the silver, word 3 the room's limit.
    virtual void OnSilverTooLittle(const uint8_t* body, size_t length);
    virtual void OnSilverTooMuch(const uint8_t* body, size_t length);
    // The welfare replies: failures go to the chat, a claim's amount to a message box.
    virtual void OnWelfareConfig(int succeeded, const std::string& text, int kind,
                                 const uint8_t* replyArea);
    virtual void OnWelfareClaimed(int succeeded, const std::string& text, int a, int b,
                                  int32_t amount);

    // ---- The frame scene (game_app_scene.cpp) ----

    // The frame scene the main window's engine starts with (the game makes its own); the
    // engine's object module owns it.
    virtual CGameFrame* CreateGameFrame();
    // Entering once the scene is laid out: the login in match mode, else the enter request.
    virtual void EnterGame();
    // The enter request: 1 on success (the wait text hidden, the statistics timer started); a
    // refusal shows its text for 2000 ms and closes the main window. 1 offline.
    virtual int EnterTable();

    // ---- The notification dispatcher and the frame's operations it calls ----

    // The game's dispatcher of server notifications; the game supplies it.
    virtual CServerNotifyHandler* GetNotifyHandler() { return nullptr; }
    // The notice text of the last 211400 (at most 255 bytes).
    void SetNoticeText(const std::string& text) { m_noticeText = text; }
    const std::string& GetNoticeText() const { return m_noticeText; }
    // The frame window's closing-allowed flag: after the server sent the user back to the
    // hall, a player's quit reported by the hall no longer closes the window.
    virtual void ClearClosingAllowed();
    // The frame scene's operations that the notifications call (game_app_scene.cpp); nothing
    // without a scene. Bodies are the notification's, followed by a zero byte; a record passed
    // is the player table's own, except for SceneOnPlayerChanged, which gets a copy.
    virtual void SceneShowExitRequest(const uint8_t* body, size_t length);
    virtual void SceneOnPlayerEnter(PlayerRecord* record);
    virtual void SceneOnPlayerLeave(PlayerRecord* record);
    virtual void SceneOnPlayerChanged(PlayerRecord* record);
    virtual void SceneOnSeatsChanged();
    virtual void SceneOnStatusCmd20();
    virtual void SceneShowEliminationRound();
    virtual void SceneOnStatusCmd27(const uint8_t* body, size_t length);
    virtual void SceneOnStatusCmd29(const uint8_t* body, size_t length);
    virtual void SceneOnMatchBegin();
    virtual void SceneShowSystemCancel();
    virtual void SceneOnSignUpDone();
    virtual void SceneOnWithdrawDone();
    virtual void SceneShowSystemBoard(const std::string& text, COLORREF color, int fontSize);
    virtual void SceneShowAdvanceInfo(const uint8_t* body, size_t length);
    virtual void SceneShowPlayerDetailAt(const uint8_t* body, size_t length);
    // Sends the command to the object's event handler at once; 0 without the object.
    int SendToObject(EngineObject* object, int32_t code, intptr_t param1, intptr_t param2);

    // ---- The server conversation (game_app_server.cpp) ----

    // The game's request client; the game supplies it.
    virtual CGameServerClient* GetGameClient() { return nullptr; }
    // The game's extra object, whose value the enter body carries (none in this game).
    virtual void* GetExtraObject() { return nullptr; }
    // The room settings (244 bytes) and the table's game state (4084 bytes) that the server's
    // replies fill; null in the base, which keeps neither.
    virtual uint8_t* GetRoomSettings() { return nullptr; }
    virtual uint8_t* GetGameState() { return nullptr; }
    // Closes the connection to the game server.
    virtual void Disconnect();
    // The in-game check's reply replaces the room flags.
    void SetRoomFlags(int flags) { m_roomFlags = flags; }
    // The kind of the enter request's answer: 1 for a player answered with the game state and
    // seats, else 0.
    int GetEnterKind() const { return m_enterKind; }
    void SetEnterKind(int kind) { m_enterKind = kind; }
    // The hall-button activities the server switches on: the on flag, the ids in the order
    // they came and each one's page.
    int IsActivitiesOn() const { return m_activitiesOn; }
    void SetActivitiesOn(int on) { m_activitiesOn = on ? 1 : 0; }
    void AddActivity(const ActiveItem& item);
    const std::vector<int32_t>& GetActiveItems() const { return m_activeItems; }
    // The page of a hall button, null when the server did not send one.
    const ActiveItem* FindActivity(int32_t id) const;
    // 1 when the user is not a spectator, the room is a silver room and option bit 24 is set.
    virtual int HasSafeBox();

    // The table view's idle timer (the view stops it once a start was accepted).
    virtual void StopIdleTimer();
    // The login answers of match mode, each to the frame scene's match display of its role.
    // The not-signed-up and withdrawn answers carry the match's values (MatchValuesRecord).
    virtual void OnNoSignUp(const uint8_t* body, size_t length);
    virtual void OnMatchWashout(const uint8_t* body, size_t length);
    virtual void OnMatchEnd(const uint8_t* body, size_t length);
    virtual void OnMatchLate(const uint8_t* body, size_t length);
    virtual void OnMatchStarted(const uint8_t* body, size_t length);
    virtual void OnSystemCancel(const uint8_t* body, size_t length);
    virtual void OnSelfCancel(const uint8_t* body, size_t length);
    virtual void OnWaitSignUpCheck(const uint8_t* body, size_t length);
    virtual void OnSystemRejected(const uint8_t* body, size_t length);

protected:
    bool IsHallAlive() const;
    // Sends a record to the hall window while it is one; true when the hall took it in time.
    bool SendToHall(uintptr_t kind, plat::WPARAM wParam, const std::vector<uint8_t>& data);

    HallSignRequests m_signRequests;
    plat::HWND m_waitDialogWindow = 0;
    plat::DWORD m_commThreadId = 0;  // the communication thread, once it runs

    // What the frame scene does with the table's changes. userId 0 refreshes whatever detail
    // board is shown; another id only that user's.
    virtual void SceneRefreshPlayerDetail(int32_t userId);
    virtual void SceneOnMatchWaiting();
    // 11, 12 or 13.
    virtual void SceneOnMatchState(int state);
    // The scene's status commands 21, 62 and 104 with the notification's body.
    virtual void SceneOnStatusCmd(int command, const uint8_t* body, size_t length);

    // The user list and the shown detail board after a change.
    void RefreshPlayers(int32_t userId = 0);
    // The seat on a chair 0..7 that holds this user, or null.
    PlayerRecord* SeatOfUser(int chair, int32_t userId);
    int SetChairToZeroIfNone();
    // The silver or score change of 211930 and 211931 (the chair at chairAt): false when the
    // body is short or the chair does not hold that user.
    bool ApplySilverScoreChange(const uint8_t* body, size_t length, size_t chairAt);

    std::string m_gameCode;
    int m_defaultPort = kDefaultServerPort;
    int m_versionMajor = 0;
    int m_versionMinor = 0;

    HallCommandLine m_commandLine;
    int m_tableNo = -1;
    int m_chairNo = -1;
    int m_roomFlags = 0;
    int m_roomOptions = 0;
    int m_extraOptions = 0;
    int m_tableInfoWord = 0;

    int m_smallScreen = 0;
    int m_offline = 0;
    int m_matchMode = 0;
    int m_replayMode = 0;
    int m_playing = 0;
    int m_quitConfirmed = 0;
    MatchScreenValues m_matchScreen;
    void TakeMatchValues(const uint8_t* body, size_t length);
    int m_restartOnExit = 0;
    int m_droppedWhilePlaying = 0;
    int m_wantedVersionMajor = 0;
    int m_wantedVersionMinor = 0;

    std::vector<std::string> m_hallButtons;
    COLORREF m_colors[COMM_COLOR_COUNT] = {};

    HallRoomRecord m_room{};
    HallTableRecord m_table{};
    MatchBlock m_matchBlock{};
    PlayerTable m_players{};
    int32_t m_matchKind = 0;
    std::vector<MatchItem> m_matchItems;
    int32_t m_matchValue = 0;
    std::vector<uint8_t> m_matchWaitingData;
    std::vector<uint8_t> m_lastResult;

    int m_enterKind = 0;
    int m_activitiesOn = 0;
    std::vector<int32_t> m_activeItems;
    std::map<int32_t, ActiveItem> m_activities;

    std::unique_ptr<CGameCommThread> m_commThread;
    // Made by CreateMainWindow; destroyed with the application when its window still exists.
    std::unique_ptr<CGameFrameWnd> m_mainFrame;
    int32_t m_scoreHistory[kMaxSeats][kScoreHistoryRounds] = {};
    int32_t m_scoreTotals[kMaxSeats] = {};
    int m_scoreRounds = 0;
    RankList m_rankList;
    std::string m_noticeText;

private:
    void PostWaitText(const std::string* text, int seconds);
    void ShowSilverLimit(const uint8_t* body, size_t length, bool tooLittle);
    void WriteWelfareFailure(const std::string& text, const char* fallback);
};

// The application object of this process as a CGameApp, or null.
CGameApp* GetGameApp();
