// CGameApp: construction, the hall's command line, flags, paths and the player table's lookups.
// The updates from the hall and the server live in player_table_updates.cpp.
#include "framework/game_app.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/game_comm_thread.h"
#include "framework/game_frame_wnd.h"
#include "net/ozt_log.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// Holds the application's start-up state and answers questions about the players at the table. The
// constructor reads the game's and the skin's settings; ParseCommandLine then takes over the
// fields passed by the hall, or offers to start the hall when there are too few. The lookups by
// chair or user id all read the shared table m_players, with 0 as the id of an empty place and
// neutral answers such as null, 0, -1 or an empty text for anyone not found.
constexpr int kMinCommandLineFields = 9;
constexpr int kMaxCommandLineFields = 30;
constexpr size_t kMaxServerAddress = 31;
constexpr size_t kMaxTitle = 127;
constexpr int kSmallScreenWidth = 800;

struct ColorDefault {
    const char* key;
    COLORREF colour;
};
// The constructor uses one index for this table and for m_colors, so the rows must stay in the
// order of the COMM_COLOR values.
const ColorDefault kColorDefaults[COMM_COLOR_COUNT] = {
    {"AdvHeader", RGB(8, 88, 53)},      {"AdvText", RGB(0, 0, 0)},
    {"AdvBk", RGB(225, 241, 229)},      {"AdvGrid", RGB(216, 230, 217)},
    {"PlayerViewHeader", RGB(0, 0, 0)}, {"PlayerViewText", RGB(0, 0, 0)},
    {"TitleText", RGB(0, 0, 0)},
};

using plat::FieldText;

}  // namespace

CGameApp::CGameApp(const char* gameCode, int defaultPort, int versionMajor, int versionMinor)
    : m_gameCode(gameCode ? gameCode : ""),
      m_defaultPort(defaultPort),
      m_versionMajor(versionMajor),
      m_versionMinor(versionMinor) {
    m_smallScreen = plat::GetSystemMetrics(plat::SM_CXSCREEN) <= kSmallScreenWidth ? 1 : 0;
    const std::string gameIni = GetGameIniPath();
    m_matchMode = plat::GetPrivateProfileInt("Test", "IsMatch", 0, gameIni.c_str());
    const std::string skinIni = GetSkinIniPath();
    for (int i = 0; i < COMM_COLOR_COUNT; ++i) {
        // Without a skin file, or without the key in it, the text is empty and ParseRgb answers
        // the default from the table.
        const std::string text =
            skinIni.empty()
                ? std::string()
                : plat::GetPrivateProfileString("CommColors", kColorDefaults[i].key, "", skinIni);
        m_colors[i] = ParseRgb(text, kColorDefaults[i].colour);
    }
}

CGameApp::~CGameApp() {
    FreeSignRequests();
    if (IsRestartOnExit()) RestartSelf();
    StopCommThread();
    if (m_mainFrame) {
        // The base class's pointer refers to the same window, so it is cleared before the frame is
        // destroyed and does not dangle.
        if (m_pMainWnd == m_mainFrame.get()) m_pMainWnd = nullptr;
        m_mainFrame.reset();
    }
}

CGameApp* GetGameApp() {
    // Null when there is no application object or when it is of another type.
    return dynamic_cast<CGameApp*>(plat::AfxGetApp());
}

// ---- Start-up ----

int CGameApp::ParseCommandLine() {
    // Offline there is no hall to pass fields, so m_commandLine and the members copied from it
    // below keep their values.
    if (m_offline) return 1;
    std::string line = plat::GetCommandLine();
    if (!line.empty() && line.front() == '"')
        line = line.size() >= 2 ? line.substr(1, line.size() - 2) : "";
    char* fields[kMaxCommandLineFields] = {};
    // The fields point into line, which therefore must stay unchanged until all of them are read.
    // Whatever follows the thirtieth field is dropped.
    const int count = SplitFields(line.data(), fields, kMaxCommandLineFields, nullptr);
    // Fields 0 to 8 are required. Even an empty line yields one empty field, so a direct start
    // without arguments ends up here as well.
    if (count < kMinCommandLineFields) {
        const int answer =
            plat::MessageBox(0, "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(vavav2.0)",
                             m_gameCode.c_str(), plat::MB_ICONINFORMATION | plat::MB_YESNO);
        if (answer == plat::IDYES) LaunchHall();
        return 0;
    }
    // Fields 9 to 14 may be missing; both helpers then answer 0 or an empty text instead of
    // reading a null pointer.
    auto number = [&](int i) { return i < count ? int32_t(std::atoi(fields[i])) : 0; };
    auto text = [&](int i, size_t max) {
        return i < count ? plat::GbkCut(fields[i], max) : std::string();
    };
    HallCommandLine& c = m_commandLine;
    c.gameId = number(0);
    c.serverAddress = text(1, kMaxServerAddress);
    c.hallItemId = number(2);
    // Read as unsigned because a window handle may use all 32 bits, which atoi cannot represent.
    // The index needs no check, as at least 9 fields are present here.
    c.hallWindow = uint32_t(std::strtoul(fields[3], nullptr, 10));
    c.hallValue = number(4);
    c.userId = number(5);
    c.tableNo = number(6);
    c.chair = number(7);
    c.lookOn = number(8);
    c.relaunched = number(9);
    c.title = text(10, kMaxTitle);
    c.port = number(11);
    // Covers both a missing port field and an explicit 0.
    if (c.port == 0) c.port = m_defaultPort;
    c.roomFlags = number(12);
    c.roomOptions = number(13);
    c.extraOptions = number(14);
    // The hall's chair is one of the table's, or none (the seat list brings it later).
    if (c.chair < -1 || c.chair >= GetPlayerCount()) {
        OztLog("command line: chair %d is none of the %d chairs", int(c.chair), GetPlayerCount());
        c.chair = -1;
    }
    m_tableNo = c.tableNo;
    m_chairNo = c.chair;
    m_roomFlags = c.roomFlags;
    m_roomOptions = c.roomOptions;
    m_extraOptions = c.extraOptions;
    return 1;
}

void CGameApp::InitHallButtons() {
    m_hallButtons = {"btn_签到2", "btn_低保2", "btn_充值2", "btn_兑换2",
                     "btn_任务2", "btn_抽奖2", "btn_排行2"};
}

void CGameApp::LaunchHall() {
    plat::STARTUPINFO startup{plat::STARTF_USESHOWWINDOW, uint16_t(plat::SW_SHOWNORMAL)};
    plat::CreateProcess(GetHallExePath().c_str(), "", &startup);
}

// ---- Flags ----

void CGameApp::SetReplayMode(int flag) {
    m_replayMode = flag ? 1 : 0;
    // A replay always runs offline. Switching the replay off again leaves m_offline set.
    if (m_replayMode) m_offline = 1;
}

int CGameApp::GetReplayValue() {
    return m_replayMode ? 0 : m_players.stateHead.ReplayValue();
}

void CGameApp::SetWantedVersion(int major, int minor) {
    m_wantedVersionMajor = major;
    m_wantedVersionMinor = minor;
}

void CGameApp::SetRelaunchFields(int lookOn, int relaunched) {
    m_commandLine.lookOn = lookOn;
    m_commandLine.relaunched = relaunched;
}

// ---- Paths ----

std::string CGameApp::GetAppDir() const {
    return plat::ProgramDir();
}

std::string CGameApp::GetTempDir() const {
    const std::string dir = GetAppDir() + "temp\\";
    // Created on first use. The path is returned whether or not the creation succeeded, so writers
    // still have to handle a failure.
    if (!plat::IsDirectory(dir)) plat::CreateDirectory(dir);
    return dir;
}

std::string CGameApp::GetGameIniPath() const {
    return GetAppDir() + m_gameCode + ".ini";
}

std::string CGameApp::GetSkinIniPath() const {
    const std::string named = plat::GetPrivateProfileString("SKIN", "Path", "", GetGameIniPath());
    // The skin named in the game's settings wins only if it is an existing file; a stale name or a
    // folder falls back to the stock skin. When that is missing too, the empty answer makes the
    // constructor use the default colours.
    if (!named.empty() && plat::FileExists(named) && !plat::IsDirectory(named)) return named;
    const std::string stock = GetAppDir() + "skins\\skin.ini";
    if (plat::FileExists(stock)) return stock;
    return {};
}

std::string CGameApp::GetHallIniPath() const {
    return GetHallRootDir() + "ZedeVuvi.ini";
}

// ---- The player table ----

const PlayerRecord* CGameApp::GetSeat(int chair) const {
    // The limit is the table's capacity kMaxSeats, not the game's player count, so a chair the
    // game does not use still gives a record, not null.
    return chair >= 0 && chair < kMaxSeats ? &m_players.seats[chair] : nullptr;
}

PlayerRecord* CGameApp::GetSeat(int chair) {
    return chair >= 0 && chair < kMaxSeats ? &m_players.seats[chair] : nullptr;
}

const PlayerRecord* CGameApp::FindPlayer(int32_t userId) const {
    // Empty places carry the id 0, so a search for 0 would otherwise find the first free seat and
    // report it as a player.
    if (userId == 0) return nullptr;
    // Seats come before onlookers: a user found in both lists is answered with the seat's record.
    for (const PlayerRecord& p : m_players.seats)
        if (p.userId == userId) return &p;
    for (const PlayerRecord& p : m_players.lookOns)
        if (p.userId == userId) return &p;
    return nullptr;
}

PlayerRecord* CGameApp::FindPlayer(int32_t userId) {
    // Reuses the const search. Casting the const away is allowed because this object itself is not
    // const here.
    return const_cast<PlayerRecord*>(std::as_const(*this).FindPlayer(userId));
}

TablePlayerRecord* CGameApp::FindTablePlayer(int32_t userId) {
    if (userId == 0) return nullptr;
    for (TablePlayerRecord& p : m_players.tablePlayers)
        if (p.userId == userId) return &p;
    return nullptr;
}

int CGameApp::GetMatchGrade(int chair) const {
    // -1 stands for no grade: outside match mode, for a chair out of range, or when the record
    // holds none. The chair is used directly as the index into tablePlayers.
    if (!m_matchMode || chair < 0 || chair >= kMaxSeats) return -1;
    const TablePlayerRecord& p = m_players.tablePlayers[chair];
    return p.hasMatchGrade ? p.matchGrade : -1;
}

int CGameApp::GetChairUserID(int chair) const {
    const PlayerRecord* seat = GetSeat(chair);
    return seat ? seat->userId : 0;
}

int CGameApp::IsChairTaken(int chair) const {
    return GetChairUserID(chair) != 0 ? 1 : 0;
}

int CGameApp::GetUserChair(int32_t userId) const {
    const PlayerRecord* p = FindPlayer(userId);
    // FindPlayer also searches the onlookers, so for one of them this is the chair in his own
    // record. A chair number alone does not prove that the user is seated; IsSeatedUser does.
    return p ? p->chair : -1;
}

namespace {
std::string DisplayName(const PlayerRecord& p) {
    const std::string name = FieldText(p.name);
    const std::string nickname = FieldText(p.nickname);
    // A name "abc" with the nickname "xy" becomes "abc[xy]".
    return nickname.empty() ? name : name + "[" + nickname + "]";
}
}  // namespace

std::string CGameApp::GetChairUserName(int chair) const {
    const PlayerRecord* seat = GetSeat(chair);
    return seat ? FieldText(seat->name) : std::string();
}

std::string CGameApp::GetChairDisplayName(int chair) const {
    const PlayerRecord* seat = GetSeat(chair);
    return seat ? DisplayName(*seat) : std::string();
}

std::string CGameApp::GetUserName(int32_t userId) const {
    const PlayerRecord* p = FindPlayer(userId);
    return p ? FieldText(p->name) : std::string();
}

std::string CGameApp::GetUserDisplayName(int32_t userId) const {
    const PlayerRecord* p = FindPlayer(userId);
    return p ? DisplayName(*p) : std::string();
}

int CGameApp::GetPlayerState(int32_t userId) const {
    const PlayerRecord* p = FindPlayer(userId);
    // An unknown user gets 0, which a caller cannot tell from a record whose state is 0.
    return p ? p->runState : 0;
}

int CGameApp::IsSeatedUser(int32_t userId) const {
    if (userId == 0) return 0;
    for (const PlayerRecord& p : m_players.seats)
        if (p.userId == userId) return 1;
    return 0;
}

namespace {
const PlayerRecord* FindLookOn(const PlayerTable& table, int32_t userId) {
    if (userId == 0) return nullptr;
    for (const PlayerRecord& p : table.lookOns)
        if (p.userId == userId) return &p;
    return nullptr;
}
}  // namespace

int CGameApp::IsLookOnUser(int32_t userId) const {
    // Being seated takes precedence, so a user still listed among the onlookers after taking a
    // seat does not count as one.
    return !IsSeatedUser(userId) && FindLookOn(m_players, userId) ? 1 : 0;
}

int CGameApp::IsPrivilegedUser(int32_t userId) const {
    // The onlooker's record is asked first, the reverse of FindPlayer's order. For a user in both
    // lists its flags decide here, while IsMemberUser goes by the seat's record.
    const PlayerRecord* p = FindLookOn(m_players, userId);
    if (!p) p = FindPlayer(userId);
    return p && (p->userFlags & USER_FLAG_PRIVILEGED) ? 1 : 0;
}

int CGameApp::IsMemberUser(int32_t userId) const {
    const PlayerRecord* p = FindPlayer(userId);
    return p && (p->userFlags & USER_FLAG_MEMBER) ? 1 : 0;
}

std::string CGameApp::GetLevelName(int32_t levelId) const {
    // Uses find because operator[] would insert an empty name for an unknown level, and is not
    // available on a const map.
    auto it = m_players.levelNames.find(levelId);
    return it == m_players.levelNames.end() ? std::string() : it->second;
}

void CGameApp::SetMatchItems(int32_t kind) {
    m_matchKind = kind;
    // A new kind starts with an empty list, so this call has to come before the AddMatchItem calls
    // that fill it.
    m_matchItems.clear();
}

void CGameApp::AddMatchItem(const MatchItem& item) {
    m_matchItems.push_back(item);
}
