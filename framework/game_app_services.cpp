// CGameApp's services to the rest of the client: web pages and signed activity addresses,
// the room's and match's texts, the user's paths, the scene's objects and the side panel's
// commands, the silver-limit and welfare prompts, the score history, the ranking list and
// the match-item switching.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <thread>

#include "engine/engine_object.h"
#include "engine/quarzlite_wnd.h"
#include "framework/command_codes.h"
#include "framework/game_app.h"
#include "framework/url_open_job.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

// Serves the rest of the client from the application's room, match, player and ranking state.
// Addresses are built and signed here, and OpenUrl hands them to a detached thread. Commands for
// the side panel and the view go through SendToObject, which delivers an event directly to an
// object found by name. The silver and welfare handlers turn server replies into message boxes or
// chat lines. Score rounds and the ranking list are kept in members that are changed in place
// without locking here.
constexpr size_t kOpeningUrlShown = 32;
constexpr int kOpeningSeconds = 15;
constexpr size_t kMaxJobUrl = 1023;
constexpr size_t kMaxChatLine = 255;
constexpr int kBoxSeconds = 10;
// Ten times the kept-row bonus, so the user's own row sorts ahead of the kept rows: own place 500
// gives -9999500, a kept place 1 gives -999999.
constexpr int32_t kOwnRankBonus = 10000000;
constexpr int32_t kKeptRankBonus = 1000000;
constexpr int kChargePage = 2;

std::string Trimmed(std::string text) {
    return TrimSpaces(text);
}

}  // namespace

// ---- Web pages ----

void CGameApp::OpenUrl(const std::string& url, int withSign) {
    WaitCursor cursor;
    // Anything that is not a web address starts no thread; it only takes down the wait text.
    if (!plat::IsWebAddress(url)) {
        ShowWaitText(std::string(), 0);
        return;
    }
    // The text shows the address as passed in, before the user's sign is added.
    ShowWaitTextFor("正在打开" + plat::GbkCut(url, kOpeningUrlShown) + "...", kOpeningSeconds);
    // The job carries its own copy of all the thread needs, since the detached thread can outlive
    // this call. The pointer is not deleted here; it belongs to the thread once started.
    auto* job = new UrlOpenJob;
    job->window = GetMainWindowHandle();
    job->url = plat::GbkCut(AppendUserSign(url, withSign), kMaxJobUrl);
    std::thread(OpenUrlThread, job).detach();
}

void CGameApp::MakeSignedUrl(std::string& url, int kind, int& width, int& height) {
    url.clear();
    // The outputs are reset before the range check, so a kind outside 0 to 6 returns an empty
    // address and a size of 0 by 0.
    width = height = 0;
    if (kind < 0 || kind > 6) return;
    if (const ActiveItem* item = FindActivity(kind)) {
        width = item->width;
        height = item->height;
        url = item->text;
    }
    if (kind == kChargePage) {
        const std::string constant = GetSigningConstantFor("charge page");
        // Without the constant the address comes back empty, but width and height may already be
        // set. Callers should test the address, not the size.
        if (constant.empty()) {
            url.clear();
            return;
        }
        // The clock is read once because the same second goes into both the digest and the
        // unix_time parameter; two readings could differ and the two would not match.
        const int64_t now = plat::GetUnixTime();
        // Names and values are joined without separators, so order and spelling are part of the
        // digest. Hall 3, game 12, code ab, user 77 and time 1000 give
        // hall_id3game_id12game_codeabuser_id77unix_time1000, followed by the constant.
        const std::string source = FormatText(
            "hall_id%dgame_id%dgame_code%suser_id%dunix_time%" PRId64 "%s", m_room.hallId,
            GetGameID(), m_gameCode.c_str(), GetUserID(), now, constant.c_str());
        url += "&v_sign=" + Md5Hex(source) + FormatText("&unix_time=%" PRId64, now);
    }
    url = AppendUserSign(url, 1);
    url += FormatText("&game_id=%d&game_code=%s&hall_id=%d", GetGameID(), m_gameCode.c_str(),
                      m_room.hallId);
}

// ---- Texts and paths ----

std::string CGameApp::GetAdvertUrl() const {
    // A non-blank WWW3 entry wins; an entry of spaces counts as absent after trimming and the
    // built address is used.
    const std::string url =
        Trimmed(plat::GetPrivateProfileString("ADVERT", "WWW3", "", GetGameIniPath()));
    if (!url.empty()) return url;
    return FormatText("http://%s/advert/window/%d/pn.htm", GetWebHost().c_str(), GetGameID());
}

// There is no built address to fall back on here, so a missing entry gives an empty string.
std::string CGameApp::GetPayUrl() const {
    return Trimmed(plat::GetPrivateProfileString("ADVERT", "Pay", "", GetGameIniPath()));
}

std::string CGameApp::GetWebHost() const {
    return plat::FieldText(m_room.webHost1);
}

std::string CGameApp::GetServerName() const {
    return plat::FieldText(m_room.serverName);
}

std::string CGameApp::GetRoomName() const {
    return plat::FieldText(m_room.roomName);
}

std::string CGameApp::GetGameName() const {
    return m_matchMode ? plat::FieldText(m_matchBlock.title) : std::string();
}

std::string CGameApp::GetAwardUrl() const {
    return m_matchMode ? plat::FieldText(m_matchBlock.awardUrl) : std::string();
}

// No separator is put after the root, so GetHallRootDir has to end in a backslash. The two
// directory methods below rely on the same.
std::string CGameApp::GetUserDataPath() const {
    return FormatText("%susers\\%d.dat", GetHallRootDir().c_str(), GetUserID());
}

std::string CGameApp::GetPortraitDir() {
    return GetHallRootDir() + "Share\\Image\\portrait\\";
}

std::string CGameApp::GetCharacterDir(int characterId) {
    return FormatText("%sShare\\Image\\Character\\%d\\", GetHallRootDir().c_str(), characterId);
}

int CGameApp::CanRequestForceQuit() {
    if (IsRoomOptionBit1()) return 0;
    const CGameStateHolder* holder = GetGameStateHolder();
    // The comparison binds before the conditional: a count of 0 or 1, or no holder, gives 1, while
    // a count of 2 gives 0.
    return holder && holder->GetForceQuitCount() > 1 ? 0 : 1;
}

// ---- The scene and the side panel ----

EngineObject* CGameApp::GetGameFrame() {
    auto* window = dynamic_cast<CQuarzliteWnd*>(m_pMainWnd);
    return window ? dynamic_cast<EngineObject*>(window->GetScene()) : nullptr;
}

EngineObject* CGameApp::GetGameView() {
    EngineObject* frame = GetGameFrame();
    return frame ? dynamic_cast<EngineObject*>(frame->FindObject("MainGame")) : nullptr;
}

EngineObject* CGameApp::GetSidePanel() {
    EngineObject* frame = GetGameFrame();
    return frame ? dynamic_cast<EngineObject*>(frame->FindObject("SubSystem")) : nullptr;
}

// Gives null when the frame, the panel or the named object is absent. SendToObject accepts null,
// so callers can pass the result straight on.
EngineObject* CGameApp::FindSidePanelObject(const char* name) {
    EngineObject* panel = GetSidePanel();
    return panel ? dynamic_cast<EngineObject*>(panel->FindObject(name)) : nullptr;
}

// The event lives on the stack and is handled before the return, so pointers in the parameters
// need to last only for the call. A result of 0 can also mean there was no object.
int CGameApp::SendToObject(EngineObject* object, int32_t code, intptr_t param1, intptr_t param2) {
    if (!object) return 0;
    EventRecord event;
    MakeEventRecord(&event, object->GetId(), code, param1, param2);
    return object->OnEvent(&event);
}

void CGameApp::ShowChatLine(const std::string& text) {
    SendToObject(GetSidePanel(), CMD_CHAT_APPEND, intptr_t(text.c_str()), 0);
}

void CGameApp::RefreshAdvertBar() {
    SendToObject(FindSidePanelObject("AdvertBar"), CMD_ADVERT_REFRESH, 0, 0);
}

void CGameApp::RefreshUserList() {
    SendToObject(FindSidePanelObject("UserListBar"), CMD_USERLIST_RELOAD, 0, 0);
}

void CGameApp::ResetLookPermits() {
    SendToObject(FindSidePanelObject("UserListBar"), CMD_USERLIST_RESET_LOOK_PERMITS, 0, 0);
}

// ---- Silver limits and welfare ----

void CGameApp::ShowSilverLimit(const uint8_t* body, size_t length, bool tooLittle) {
    plat::ByteCursor in(body, length);
    int32_t carried = 0, limit = 0;
    // A body too short for either amount ends here, before any prompt is shown.
    if (!in.ReadI32At(8, carried) || !in.ReadI32At(12, limit)) return;
    if (!HasSafeBox()) {
        if (tooLittle)
            ShowMessageBox2("对不起，您的银子不够啦！", kBoxSeconds, 48, "pnf没钱");
        else
            ShowMessageBox2("客官，您的银子也太多了，快去存起来吧！", kBoxSeconds, 48, "pnf财神");
        return;
    }
    EngineObject* inputBar = FindSidePanelObject("InputBar");
    // Widening comes before the subtraction. With limit 1000 and 300 carried, too little gives
    // 700.
    if (!inputBar) return;
    // The difference as the server's words give it, without overflow.
    const int64_t missing = tooLittle ? int64_t(limit) - carried : int64_t(carried) - limit;
    const std::string text =
        tooLittle ? FormatText("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%" PRId64
                               "两,是否从保险箱划银？",
                               limit, carried, missing)
                  : FormatText("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%" PRId64
                               "两,是否将银子存入保险箱？",
                               limit, carried, missing);
    EventRecord ok;
    // Both directions send the same command with the limit itself, not the difference. The input
    // bar is the receiver, which is why the question is not asked without it.
    MakeEventRecord(&ok, inputBar->GetId(), CMD_QUICK_SILVER, limit, 0);
    ShowMessageBox(text, &ok, nullptr, kBoxSeconds, 53, "pnf财神");
}

void CGameApp::OnSilverTooLittle(const uint8_t* body, size_t length) {
    ShowSilverLimit(body, length, true);
}

void CGameApp::OnSilverTooMuch(const uint8_t* body, size_t length) {
    ShowSilverLimit(body, length, false);
}

void CGameApp::WriteWelfareFailure(const std::string& text, const char* fallback) {
    const std::string head = " <z=kq系统通知> <c=255>", tail = "\r\n";
    // Head and tail are taken off the limit first, so cutting a long text cannot lose the closing
    // line break.
    const size_t room = kMaxChatLine - head.size() - tail.size();
    ShowChatLine(head + plat::GbkCut(text.empty() ? fallback : text, room) + tail);
}

// Success is silent; only a failure reaches the chat.
void CGameApp::OnWelfareConfig(int succeeded, const std::string& text, int /*kind*/,
                               const uint8_t* /*replyArea*/) {
    if (!succeeded) WriteWelfareFailure(text, "获取低保活动配置失败!");
}

void CGameApp::OnWelfareClaimed(int succeeded, const std::string& text, int /*a*/, int /*b*/,
                                int32_t amount) {
    if (!succeeded) {
        WriteWelfareFailure(text, "领取银子失败!");
        return;
    }
    ShowMessageBox(FormatText("已赠送银子%d两到%s中!", amount, "游戏"), nullptr, nullptr,
                   kBoxSeconds, 52, "pnf财神");
}

// ---- Score history and ranking ----

int CGameApp::AddScoreRound(const int32_t* valuePerChair) {
    // The clamp keeps the writes inside the per-seat arrays. The caller's array needs a value for
    // each of these chairs.
    const int chairs = std::clamp(GetPlayerCount(), 0, kMaxSeats);
    // The history is a ring: once kScoreHistoryRounds rounds are stored, the next overwrites slot
    // 0. Totals are not reduced then, so they cover all rounds since the last clearing.
    const int slot = m_scoreRounds % kScoreHistoryRounds;
    for (int chair = 0; chair < chairs; ++chair) {
        m_scoreHistory[chair][slot] = valuePerChair[chair];
        // Adding as unsigned makes an overflow wrap, where signed addition would be undefined.
        m_scoreTotals[chair] =
            int32_t(uint32_t(m_scoreTotals[chair]) + uint32_t(valuePerChair[chair]));
    }
    return ++m_scoreRounds;
}

void CGameApp::ClearScoreHistory() {
    std::fill(&m_scoreHistory[0][0], &m_scoreHistory[0][0] + kMaxSeats * kScoreHistoryRounds, 0);
    std::fill(m_scoreTotals, m_scoreTotals + kMaxSeats, 0);
    m_scoreRounds = 0;
}

int CGameApp::SortRankList() {
    std::vector<RankEntry>& entries = m_rankList.entries;
    if (entries.empty()) return 0;
    const RankListHead& head = m_rankList.head;
    // Keys are fixed before anything moves, because the kept rows are chosen by their present
    // position. Sorting again would therefore keep the first rows of the already sorted list.
    std::vector<int64_t> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keys[i] = entries[i].place;
        if (entries[i].userId == GetUserID()) keys[i] -= kOwnRankBonus;
        if (head.keepFirst && int64_t(i) < head.keepFirstCount) keys[i] -= kKeptRankBonus;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (keys[j] < keys[i]) {
                // Key and entry move together, or later comparisons would use another row's key.
                // Keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3.
                std::swap(keys[i], keys[j]);
                std::swap(entries[i], entries[j]);
            }
    // Both receivers are told only after the order is final. The result is the view's answer; an
    // empty list returns earlier and tells neither.
    SendToObject(GetSidePanel(), CMD_MATCH_LIST_UPDATE, 0, 0);
    return SendToObject(GetGameView(), CMD_MATCH_LIST_UPDATE, 0, 0);
}

// ---- Match items ----

int32_t CGameApp::FindMatchItem(bool previous) {
    if (IsPlaying()) return -1;
    const PlayerRecord* own = FindPlayer(GetUserID());
    if (!own) return -1;
    const auto current =
        std::find_if(m_matchItems.begin(), m_matchItems.end(),
                     [&](const MatchItem& item) { return item.itemId == GetHallItemID(); });
    if (current == m_matchItems.end()) return -1;
    // Refusing at either end of the list keeps the step to the neighbour below within bounds.
    if (previous ? current == m_matchItems.begin() : current + 1 == m_matchItems.end()) return -1;
    const MatchItem& candidate = previous ? *(current - 1) : *(current + 1);
    // The lower bound is excluded and the upper included: for 100 to 200, a score of 100 is
    // refused while 101 and 200 pass. Ranges that meet at 200 thus never both admit it. Match
    // kinds other than 0 and 1 admit nobody.
    const bool admits =
        m_matchKind == 0 ? candidate.scoreLow < own->score && own->score <= candidate.scoreHigh
        : m_matchKind == 1
            ? candidate.silverLow < own->silver && own->silver <= candidate.silverHigh
            : false;
    return admits ? candidate.itemId : -1;
}

// Only the direct neighbour is tried; if it does not admit the player, no item further along is
// looked at.
void CGameApp::SwitchToPrevMatchItem() {
    const int32_t id = FindMatchItem(true);
    if (id != -1) SwitchToMatchItem(id);
}

void CGameApp::SwitchToNextMatchItem() {
    const int32_t id = FindMatchItem(false);
    if (id != -1) SwitchToMatchItem(id);
}
