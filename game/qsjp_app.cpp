// The game's application: settings, start-up and shut-down, the seat ranks, the game results
// and the small services of the table view and the panels.
#include "game/qsjp_app.h"

#include <algorithm>
#include <cstdio>

#include "framework/common_utils.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_view.h"
#include "game/main_frame.h"
#include "game/qsjp_game_frame.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "rules/table_records.h"
#include "services/replay_board.h"
#include "services/resource_web_dlg.h"
#include "side_panel/scene_box_maker.h"
#include "side_panel/splitter_maker.h"

namespace {

// Runs the game's application from settings load to settings save and keeps the table's records
// current in between. Start-up installs the services, reads the settings and opens the main
// window; in offline mode it also fills in a local player and a sample table. During play a game
// result updates the seat or match records, then the score rounds, and only then the views that
// show them. Settings changed through SetGameSettings stay in memory until ExitInstance writes
// them.
constexpr const char* kGameSetSection = "GAMESET";
constexpr size_t kNoticeBarTextSize = 100;
constexpr int kSampleRounds = 100;

// Wraps as a 32-bit word instead of overflowing.
int32_t AddWrapped(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}

struct OfflinePlayer {
    int32_t userId;
    const char* name;
    int32_t silver;
};
// The index is the chair, and entry 0 is the local player whose user id also goes into the
// command-line fields.
const OfflinePlayer kOfflinePlayers[3] = {
    {10001, "自己", 12000},
    {10002, "下家", 8800},
    {10003, "上家", 25600},
};

}  // namespace

CQsjpApp::CQsjpApp()
    : CCardGameApp(kQsjpGameCode, kQsjpServerPort, kQsjpVersionMajor, kQsjpVersionMinor) {}

CQsjpApp::~CQsjpApp() = default;

// ---- Start-up and shut-down ----

bool CQsjpApp::InitInstance() {
    // The scene's message boxes, splitter and replay boards are the side panel's and the
    // services' own; they are known before the first window exists.
    InstallSceneBoxes();
    InstallSceneSplitter();
    InstallReplayBoards();
    RegisterReplayType();
    // Loaded before the steps that can fail, so an ExitInstance after a failed start writes back
    // the values read here.
    LoadGameSettings();
    CheckReplayCommandLine();
    if (IsOfflineMode()) FillOfflineFields();
    if (!CGameApp::InitInstance()) return false;
    if (!CreateMainWindow()) return false;
    if (!IsOfflineMode()) return true;
    FillOfflineTable();
    // Posted rather than sent, so it is handled from the message loop, after the table has been
    // filled and start-up has returned.
    plat::PostMessage(GetMainWindowHandle(), WM_POST_INIT, 0, 0);
    return true;
}

CGameFrame* CQsjpApp::CreateGameFrame() {
    return new CQsjpGameFrame;
}

int CQsjpApp::CreateMainWindow() {
    return CreateMainWindowWith(CMainFrame::CreateObject());
}

int CQsjpApp::ExitInstance() {
    SaveGameSettings();
    return CGameApp::ExitInstance();
}

void CQsjpApp::FillOfflineFields() {
    HallCommandLine& c = m_commandLine;
    c.gameId = 1;
    c.serverAddress = "127.0.0.1";
    c.userId = kOfflinePlayers[0].userId;
    c.tableNo = 0;
    c.chair = 0;
    c.lookOn = 0;
    c.title = "存盘回放";
    c.port = m_defaultPort;
    // The application's own table and chair numbers repeat the command line's and must agree with
    // them.
    m_tableNo = 0;
    m_chairNo = 0;
    m_room.roomId = 1;
    m_table.tableNo = 0;
}

void CQsjpApp::FillOfflineTable() {
    for (int chair = 0; chair < 3; ++chair) {
        PlayerRecord& p = m_players.seats[chair];
        p = PlayerRecord{};
        p.userId = kOfflinePlayers[chair].userId;
        plat::SetFieldText(p.name, kOfflinePlayers[chair].name);
        p.silver = kOfflinePlayers[chair].silver;
        p.chair = chair;
        p.tableNo = 0;
    }
    m_players.seatedCount = 3;
    // Each sample round has one winner who takes what the other two lose.
    for (int round = 0; round < kSampleRounds; ++round) {
        // The winner moves round the three chairs and the stake runs through 10, 20, 30 and 40.
        // Round 0 gives 20, -10, -10 and round 5 gives -20, -20, 40, so each round sums to zero.
        // Chairs past the third stay 0.
        const int winner = round % 3;
        const int32_t stake = 10 * (1 + round % 4);
        int32_t values[kMaxSeats] = {};
        for (int chair = 0; chair < 3; ++chair)
            values[chair] = chair == winner ? 2 * stake : -stake;
        AddScoreRound(values);
    }
    RefreshAdvertBar();
}

// ---- Settings ----

void CQsjpApp::LoadGameSettings() {
    const std::string file = GetGameIniPath();
    auto read = [&](const char* key) {
        // A missing key or file reads as 0, so each setting is off until it has been saved
        // otherwise.
        return plat::GetPrivateProfileInt(kGameSetSection, key, 0, file.c_str());
    };
    m_soundEffect = read("SoundEffect");
    m_music = read("Music");
    m_rejectLookCard = read("RejectKanPaiAsk");
    m_rejectPassSound = read("RejectPassSound");
    m_unlikeTip = read("UnLikeTip");
}

void CQsjpApp::SaveGameSettings() {
    const std::string file = GetGameIniPath();
    auto write = [&](const char* key, int value) {
        plat::WritePrivateProfileString(kGameSetSection, key, std::to_string(value).c_str(),
                                        file.c_str());
    };
    // Keys must match those in LoadGameSettings letter for letter apart from case, or a saved
    // value would not be found at the next start.
    write("SoundEffect", m_soundEffect);
    write("Music", m_music);
    write("RejectKanPaiAsk", m_rejectLookCard);
    write("RejectPassSound", m_rejectPassSound);
    write("UnLikeTip", m_unlikeTip);
}

// The order differs from the settings panel's rows, which begin with music and put the pass sound
// before the look-card switch. All five are plain ints, so the compiler does not notice swapped
// arguments.
void CQsjpApp::SetGameSettings(int soundEffect, int music, int rejectLookCard, int rejectPassSound,
                               int unlikeTip) {
    m_soundEffect = soundEffect;
    m_music = music;
    m_rejectLookCard = rejectLookCard;
    m_rejectPassSound = rejectPassSound;
    m_unlikeTip = unlikeTip;
}

void CQsjpApp::OpenWebDialog(const std::string& url) {
    // One web dialog exists at a time: an open window is closed before its object is destroyed,
    // and a new one is made for each address.
    if (m_webDialog) {
        if (m_webDialog->m_hWnd) m_webDialog->Close();
        m_webDialog.reset();
    }
    m_webDialog = std::make_unique<CQrChargeDlg>();
    // On failure the object stays without a window; the next call replaces it.
    if (!m_webDialog->Create()) return;
    ShowAndRedraw(m_webDialog->m_hWnd);
    CResourceWebDlg::PostUrl(m_webDialog->m_hWnd, url);
}

std::string CQsjpApp::GetWelfareConfigPath() const {
    return GetAppDir() + "WelfareConfig.ini";
}

std::string CQsjpApp::GetNotifyMsgPath() const {
    return GetAppDir() + "NotifyMsg.ini";
}

// Only these exact amounts have a rate: 2500 gives 10, but 3000 gives 0.
int CQsjpApp::BaseRateFor(int32_t roomAmount) {
    switch (roomAmount) {
        case 500:
        case 2500:
            return 10;
        case 12000:
            return 20;
        case 100000:
            return 50;
        default:
            return 0;
    }
}

int CQsjpApp::GetBaseRate() {
    return BaseRateFor(m_holder.GetBaseDeposit());
}

void CQsjpApp::SetNoticeText(const char* text, size_t length) {
    if (!text) return;
    // The text may lack a terminating zero, so the given length bounds the read. The cut then
    // keeps at most 99 bytes, or 98 when the 99th would start a two-byte character. A null text
    // leaves the old notice.
    const std::string whole(text, strnlen(text, length));
    m_noticeBarText = plat::GbkCut(whole, kNoticeBarTextSize - 1);
}

// ---- The table ----

uint8_t* CQsjpApp::GetGameState() {
    // The record's layout is the wire's (its size and offsets are asserted with it).
    return reinterpret_cast<uint8_t*>(&m_holder.GetStateRecord());
}

int CQsjpApp::GetTurnSeconds() {
    const int32_t chair = m_holder.GetCurrentChair();
    GameStateRecord& state = m_holder.GetStateRecord();
    // While no chair is on turn, the time for the first operation applies instead of a seat's own.
    if (chair < 0 || chair >= GAME_CHAIRS) return state.start.firstOperateTime;
    return state.seats[chair].operateTime;
}

int CQsjpApp::GetLevelRank() {
    return m_holder.GetStateRecord().play.levelRank;
}

void CQsjpApp::ArrangeTable() {
    // Nothing happens when there is no view or it is of another type.
    if (auto* view = dynamic_cast<CGameView*>(GetGameView())) view->OnArrangeTable();
}

void CQsjpApp::SetSeatPlayerInfo(const SeatPlayerInfo& info) {
    if (info.seat < 0 || info.seat > 2) return;
    // With a hidden player list, a seated player takes in only their own seat's information; a
    // spectator takes in all three seats'.
    if (IsPlayerListHidden() && !IsLookOn() && info.seat != GetChairNo()) return;
    PlayerRecord& seat = m_players.seats[info.seat];
    seat.levelId = info.value;
    plat::SetFieldText(seat.levelName, plat::FieldText(info.text));
    RefreshUserList();
}

// Returns 0 with nothing changed when the body cannot be read as a result record. Otherwise it
// applies the changes once per call, so the same result passed twice would be counted twice.
int CQsjpApp::ApplyGameResult(const uint8_t* body, size_t length) {
    constexpr size_t kKeptSize = 704;
    GameResultRecord r;
    if (!plat::ReadRecord(r, body, length)) return 0;
    // The raw body is kept too, cut to 704 bytes when longer.
    m_lastResult.assign(body, body + std::min(length, kKeptSize));
    const bool silverRoom = IsSilverRoom() != 0;
    // This game's silver change is the deposit change and the fee word together.
    int32_t silverChange[kMaxSeats], roundValues[kMaxSeats];
    for (int c = 0; c < kMaxSeats; ++c) {
        silverChange[c] = AddWrapped(r.depositDelta[c], r.fee[c]);
        // A silver room scores the round by silver, others by points. A deposit change of 100 with
        // a fee of -5 gives 95 in a silver room.
        roundValues[c] = silverRoom ? silverChange[c] : r.scoreDelta[c];
    }
    if (IsMatchMode()) {
        // The count comes from the message, so it is clamped to the arrays' size before it is used
        // as a bound.
        const int count = std::clamp(r.chairCount, 0, kMaxSeats);
        for (int c = 0; c < count; ++c) {
            TablePlayerRecord& entry = m_players.tablePlayers[c];
            entry.score = AddWrapped(entry.score, r.scoreDelta[c]);
            entry.silver = AddWrapped(entry.silver, silverChange[c]);
        }
    } else {
        for (int c = 0; c < GetPlayerCount(); ++c) {
            // Empty chairs and those marked absent keep their records; a mask of 4 skips chair 2.
            if (!IsChairTaken(c) || (r.absentMask & (1 << c))) continue;
            PlayerRecord& p = m_players.seats[c];
            p.levelId = r.levelAfter[c];
            plat::SetFieldText(p.levelName, plat::FieldText(r.levelTitle[c]));
            p.score = AddWrapped(p.score, r.scoreDelta[c]);
            p.silver = AddWrapped(p.silver, silverChange[c]);
            IncrementCount(p.rounds);
            // The sign of the round value picks the counter, so in a silver room a fee can turn a
            // small gain into a loss.
            IncrementCount(roundValues[c] > 0 ? p.wins : roundValues[c] < 0 ? p.losses : p.draws);
        }
    }
    AddScoreRound(roundValues);
    RefreshAdvertBar();
    RefreshUserList();
    ResetLookPermits();
    // The detail is refreshed last, from updated records, and only when there is a frame to show
    // it.
    if (GetGameFrame()) SceneRefreshPlayerDetail(0);
    return 1;
}
