// The request client's catalogue: each operation fills its body from the application's state,
// sends it and maps the reply's result to a return value, a text or a call into the
// application. Reply data is read with its length checked: a reply that lacks a word the
// answer needs gives the busy or the common failure text instead.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/request_codes.h"
#include "framework/server_notify_handler.h"
#include "net/ozt_log.h"
#include "platform/clock.h"
#include "platform/record_io.h"

namespace {

// Turns the application's current state into request bodies and the server's answers back into
// application calls, buffers and texts. Most operations start from MakeBase or a Fill method, go
// through SendBody to SendRequest, and then switch on the result. Those sent with wait 0 report
// just that the request went out, while those with wait 1 interpret the reply before they return.
// A failed send usually passes on the text SendRequest chose, and a few operations replace it. The
// sizes below bound the copies into buffers owned by the application or the caller.
constexpr size_t kRoomSettingsSize = 244;
constexpr size_t kGameStateSize = 4084;
// An array parameter such as out[32] is really a pointer, so sizeof would not give the buffer's
// size. These constants stand in for it and have to agree with the array bounds in the
// declarations.
constexpr size_t kSafeBoxQuerySize = 32;
constexpr size_t kSafeBoxChallengeSize = 24;
constexpr size_t kWelfareConfigSize = 124;
constexpr uint32_t kMaxReportedMs = 60000;
constexpr int32_t kWithdraw = 2;
constexpr int32_t kDeposit = 1;

constexpr const char* kBusyText = "服务器繁忙，请稍候再试。";
constexpr const char* kFailedText = "请求处理失败。";
constexpr const char* kStoreForbiddenText = "系统禁止在【%s】里存放银子。";
constexpr const char* kOverRoomMaxText = "高于房间最高银子限制【%d两】。";
constexpr const char* kReadyNoTransferText = "已经准备的游戏不能划帐。";
constexpr const char* kPlayingNoTransferText = "正在玩的游戏不能划帐。";

// Copies at most capacity bytes of the reply into a buffer of the application, when there is one.
void CopyInto(uint8_t* target, size_t capacity, const uint8_t* data, size_t length) {
    if (target == nullptr || data == nullptr) return;
    // The smaller size wins: a reply of 5000 bytes fills a 4084-byte state and drops the rest, and
    // one of 100 bytes changes the first 100 and leaves the other 3984 as they were.
    std::memcpy(target, data, std::min(length, capacity));
}

// a - b, held at the ends of the range instead of overflowing.
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t d;
    if (!__builtin_sub_overflow(a, b, &d)) return d;
    // The difference can pass the top end only when b is negative, and the bottom end only when b
    // is positive: INT64_MAX - (-1) gives INT64_MAX and INT64_MIN - 1 gives INT64_MIN.
    return b < 0 ? INT64_MAX : INT64_MIN;
}

// False means the reply is too short to hold the word. Callers leave their variable uninitialised,
// so they may use it only after true.
bool FirstWord(const std::vector<uint8_t>& reply, int32_t* value) {
    return ReadReplyWord(reply.data(), reply.size(), 0, value);
}

}  // namespace

// ---- helpers ----

RequestBase CGameServerClient::MakeBase() {
    RequestBase base{};
    if (CGameApp* app = GetApp()) {
        // Read afresh for each request, so a change of table or chair shows in the next body
        // without any cached copy to update.
        base.userId = app->GetUserID();
        base.roomId = app->GetRoomID();
        base.tableNo = app->GetTableRecord().tableNo;
        base.chair = app->GetChairNo();
    }
    return base;
}

// For requests that need no more than user, room, table and chair. With wait 0, result keeps the
// value the caller gave it.
int CGameServerClient::SendBase(std::string& text, int32_t code, int wait, int32_t& result,
                                std::vector<uint8_t>* reply) {
    BaseBody body{};
    body.base = MakeBase();
    return SendBody(text, code, body, BaseBody::kSize, wait, result, reply);
}

// Two users can be involved: userId is the one who left, and ownUserId is the one sending the
// report. Own user 7 reporting user 9 gives otherUser 1, and reporting 7 itself gives 0. The room,
// table and chair are the sender's.
PlayerLeftBody CGameServerClient::MakeLeftBody(int32_t userId, int32_t value) {
    CGameApp* app = GetApp();
    const RequestBase base = MakeBase();
    PlayerLeftBody body{};
    body.userId = userId;
    body.roomId = base.roomId;
    body.tableNo = base.tableNo;
    body.value = value;
    // The condition groups as app && (userId != own id), so without an application the flag is 0
    // and GetUserID is not called.
    body.otherUser = app && userId != app->GetUserID() ? 1 : 0;
    body.tableNo2 = base.tableNo;
    body.ownChair = base.chair;
    body.ownUserId = base.userId;
    plat::SetFieldText(body.machineId, GetMachineId());
    return body;
}

// Without an own record the field is set to an empty text and 0 is returned. The callers in this
// file ignore the return value, so their request still goes out, with a blank name.
int CGameServerClient::OwnUserName(char* field, size_t size) {
    CGameApp* app = GetApp();
    const PlayerRecord* own = app ? app->FindPlayer(app->GetUserID()) : nullptr;
    plat::SetFieldText(field, size, own ? plat::FieldText(own->name) : std::string());
    return own ? 1 : 0;
}

// ---- version, configuration, entering ----

int CGameServerClient::CheckVersion(std::string& text, int& wantedMajor, int& wantedMinor) {
    CGameApp* app = GetApp();
    int32_t result = 0, major = 0, minor = 0;
    std::vector<uint8_t> reply;
    // The result code is not looked at: the data alone says which version the server speaks.
    if (!app || !SendRequest(text, REQ_CHECK_VERSION, nullptr, 0, result, &reply, 1) ||
        !ReadVersionReply(reply.data(), reply.size(), &major, &minor)) {
        // This replaces the text SendRequest may have set, so a time-out, a lost connection and an
        // unreadable reply look the same to the user.
        text = kBusyText;
        return 0;
    }
    const int ownMajor = app->GetVersionMajor(), ownMinor = app->GetVersionMinor();
    if (major == ownMajor && minor == ownMinor) return 1;
    // The major number decides first, and the minor counts only when the majors agree. Own 2.5
    // against 3.1 sets wantedMajor to 3 and leaves wantedMinor alone; against 2.7 it sets
    // wantedMinor to 7. Against 2.3 or 1.9 the server is the older side, so the text asks the user
    // to wait and neither output changes.
    if (ownMajor < major) {
        text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
        wantedMajor = major;
    } else if (major < ownMajor) {
        text = "服务正在更新中，请稍候再试。";
    } else if (ownMinor < minor) {
        text = "您的游戏程序需要更新。";
        wantedMinor = minor;
    } else {
        text = "服务正在更新中，请稍候再试。";
    }
    return 0;
}

int CGameServerClient::RequestActiveConfig(std::string& text) {
    CGameApp* app = GetApp();
    int32_t result = 0;
    std::vector<uint8_t> reply;
    ActiveConfigReply config;
    // The order of the tests matters: the null check guards GetHallButtons, and the reply is
    // parsed after a successful exchange. The result code is not looked at, so a readable
    // configuration is what counts as success.
    if (!app || !SendRequest(text, REQ_ACTIVE_CONFIG, nullptr, 0, result, &reply, 1) ||
        !ReadActiveConfig(reply.data(), reply.size(), int(app->GetHallButtons().size()), &config)) {
        text = kBusyText;
        return 0;
    }
    app->SetActivitiesOn(config.enabled != 0 ? 1 : 0);
    OztLog("ACTIVECONFIG count=[%d]", config.count);
    for (const ActiveItem& item : config.items) app->AddActivity(item);
    return 1;
}

// The entry is cleared after the record is found, so on 0 the caller's entry is still as it was.
int CGameServerClient::FillEnterPlayer(SeatEntry& entry) {
    CGameApp* app = GetApp();
    const PlayerRecord* own = app ? app->FindPlayer(app->GetUserID()) : nullptr;
    if (!own) return 0;
    entry = SeatEntry{};
    app->PlayerRecordToBrief(entry.brief, *own);
    return 1;
}

// The own record is required because the user's flags come from it, and it is looked up before the
// body is cleared. The last step fills the seat entry, even though EnterGame may cut it off again
// for rooms that do not take it.
int CGameServerClient::FillEnterBody(EnterGameBody& body) {
    CGameApp* app = GetApp();
    const PlayerRecord* own = app ? app->FindPlayer(app->GetUserID()) : nullptr;
    if (!own) return 0;
    body = EnterGameBody{};
    body.userId = app->GetUserID();
    body.userFlags = own->userFlags;
    body.gameId = app->GetGameID();
    body.roomId = app->GetRoomID();
    body.tableNo = app->GetTableRecord().tableNo;
    body.chair = app->GetChairNo();
    plat::SetFieldText(body.machineId, GetMachineId());
    body.lookOn = app->IsLookOn();
    body.extraValue = int32_t(reinterpret_cast<intptr_t>(app->GetExtraObject()));
    body.roomWord = app->GetRoomRecord().roomWord;
    return FillEnterPlayer(body.player);
}

// Differs from the enter body in carrying the table state and the login room word and in having no
// seat entry. On 0 the body is left untouched.
int CGameServerClient::FillLoginBody(LoginBody& body) {
    CGameApp* app = GetApp();
    const PlayerRecord* own = app ? app->FindPlayer(app->GetUserID()) : nullptr;
    if (!own) return 0;
    body = LoginBody{};
    body.userId = app->GetUserID();
    body.userFlags = own->userFlags;
    body.gameId = app->GetGameID();
    body.tableState = app->GetPlayerTable().stateHead.tableState;
    body.roomId = app->GetRoomID();
    body.tableNo = app->GetTableRecord().tableNo;
    body.chair = app->GetChairNo();
    plat::SetFieldText(body.machineId, GetMachineId());
    body.lookOn = app->IsLookOn();
    body.loginRoomWord = app->GetRoomRecord().loginRoomWord;
    body.roomWord = app->GetRoomRecord().roomWord;
    return 1;
}

// A body that could be filled proves that the application exists, which is why app is used below
// without another null test.
int CGameServerClient::EnterGame(std::string& text) {
    CGameApp* app = GetApp();
    EnterGameBody body;
    if (!FillEnterBody(body)) {
        text = "对象不存在。";
        return 0;
    }
    // Rooms without option bit 6 take the body without the player's brief.
    const size_t length = app->IsRoomOptionBit6() ? EnterGameBody::kSize : EnterGameBody::kHeadSize;
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_ENTER_GAME, body, length, 1, result, &reply)) return 0;
    switch (result) {
        // In the three accepted cases the reply is stored before the match state handler is
        // called, so the handler finds the new settings or game state in place. Keep that order
        // when adding a case.
        case ERR_ENTER_OK_1:
            app->SetEnterKind(0);
            OnEnterReply200(reply.data(), reply.size());
            app->OnMatchState11();
            return 1;
        case ERR_ENTER_OK_2:
            app->SetEnterKind(app->IsLookOn() ? 0 : 1);
            // Of the accepted answers this one can still fail, when a seat list is expected but
            // cannot be read. The result itself was a success code, so the text has to be fetched
            // under ERR_ENTER_FAILED.
            if (!OnEnterReply210(reply.data(), reply.size())) {
                GetResultText(text, ERR_ENTER_FAILED);
                return 0;
            }
            app->OnMatchState12();
            return 1;
        case ERR_ENTER_OK_3:
            app->SetEnterKind(0);
            OnEnterReply220(reply.data(), reply.size());
            app->OnMatchState13();
            return 1;
        case ERR_WAIT_RESULT:
            text = "进入游戏失败，请等待本局结果提交。";
            return 0;
        // SendRequest has already looked the code up in the common texts, so a listed one such as
        // ERR_AUTH_FAILED returns with its message. An unlisted one leaves the text the caller
        // passed in.
        default:
            return 0;
    }
}

// A short reply changes just the leading bytes of the settings. The return is 1 even without an
// application, and EnterGame does not test it.
int CGameServerClient::OnEnterReply200(const uint8_t* data, size_t length) {
    CGameApp* app = GetApp();
    if (app) CopyInto(app->GetRoomSettings(), kRoomSettingsSize, data, length);
    return 1;
}

int CGameServerClient::OnEnterReply210(const uint8_t* data, size_t length) {
    CGameApp* app = GetApp();
    if (!app) return 0;
    size_t skip = 0;
    // For a seated player whose player list is hidden, the reply begins with a seat list and the
    // game state follows it. In the other cases the state starts at byte 0 and skip stays 0.
    if (app->IsPlayerListHidden() && !app->IsLookOn()) {
        // The seat list must lie within the data and hold at most eight entries.
        if (!ReadSeatListSize(data, length, &skip)) return 0;
        app->UpdateSeatsFromTable(data, skip);
    }
    // With a seat list of 300 bytes in a reply of 2000, the copy starts at byte 300 and takes 1700
    // bytes. The subtraction relies on ReadSeatListSize accepting only a list that lies within the
    // data.
    CopyInto(app->GetGameState(), kGameStateSize, data ? data + skip : nullptr, length - skip);
    return 1;
}

// The whole reply is game state here, with no seat list in front, whatever the player list
// setting.
int CGameServerClient::OnEnterReply220(const uint8_t* data, size_t length) {
    CGameApp* app = GetApp();
    if (app) CopyInto(app->GetGameState(), kGameStateSize, data, length);
    return 1;
}

int CGameServerClient::Login(std::string& text) {
    CGameApp* app = GetApp();
    LoginBody body;
    if (!FillLoginBody(body)) {
        text = "对象不存在。";
        return 0;
    }
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_LOGIN, body, LoginBody::kSize, 1, result, &reply)) {
        // A text sent by the server is kept. For a time-out, a lost connection or a failed send,
        // the message is replaced by one about the login.
        if (result != ERR_SERVER_TEXT) text = "服务器未回应登入请求!";
        return 0;
    }
    const uint8_t* data = reply.data();
    const size_t n = reply.size();
    // These two answers stand outside the table below: the first is kept as a case of its own, and
    // the second needs the reply turned into a text before the application can show it.
    if (result == ERR_MATCH_WAITING) {
        app->OnMatchWaiting(data, n);
        return 1;
    }
    if (result == ERR_SHOW_TEXT_AND_QUIT) {
        app->ShowTextAndQuit(ReadServerText(data, n));
        return 1;
    }
    // The match answers, each handed to its handler with the reply's bytes.
    using MatchAnswer = void (CGameApp::*)(const uint8_t*, size_t);
    // Each row pairs a result with a handler that takes the raw reply. A further answer of the
    // same shape needs only a new row, and the results must differ, because the loop returns at
    // the first match.
    static constexpr struct {
        int32_t result;
        MatchAnswer handler;
    } kMatchAnswers[] = {
        {ERR_NO_SIGN_UP, &CGameApp::OnNoSignUp},
        {ERR_MATCH_WASHOUT, &CGameApp::OnMatchWashout},
        {ERR_MATCH_STARTED, &CGameApp::OnMatchStarted},
        {ERR_MATCH_END, &CGameApp::OnMatchEnd},
        {ERR_SYSTEM_CANCEL, &CGameApp::OnSystemCancel},
        {ERR_SELF_CANCEL, &CGameApp::OnSelfCancel},
        {ERR_WAIT_SIGN_UP_CHECK, &CGameApp::OnWaitSignUpCheck},
        {ERR_SYSTEM_REJECTED, &CGameApp::OnSystemRejected},
        {ERR_MATCH_LATE, &CGameApp::OnMatchLate},
    };
    for (const auto& answer : kMatchAnswers)
        if (answer.result == result) {
            (app->*answer.handler)(data, n);
            return 1;
        }
    // A result without a row counts as a failed login, with the text that SendRequest left.
    return 0;
}

// ---- table ----

int CGameServerClient::CheckInGame(std::string& text) {
    int32_t result = 0;
    std::vector<uint8_t> reply;
    // No answer is not "not playing": the caller asks as for a running game.
    if (!SendBase(text, REQ_IN_GAME_CHECK, 1, result, &reply)) return -1;
    int32_t flags;
    // The flags are taken over whatever the result says, and a reply without the word leaves the
    // application's flags as they are.
    if (CGameApp* app = GetApp(); app && FirstWord(reply, &flags)) app->SetRoomFlags(flags);
    return result == ERR_IN_GAME ? 1 : 0;
}

int CGameServerClient::RequestGameState(std::string& text) {
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBase(text, REQ_GAME_STATE_QUERY, 1, result, &reply)) return 0;
    // A success code with no data is refused: the copy would change nothing, and the old game
    // state would pass for a fresh one.
    if (result != ERR_SUCCESS || reply.empty()) return 0;
    if (CGameApp* app = GetApp())
        CopyInto(app->GetGameState(), kGameStateSize, reply.data(), reply.size());
    return 1;
}

// Shared by the two start requests that wait for an answer. Success also stops the idle timer, so
// callers need not do it.
int CGameServerClient::StartGameWaited(std::string& text, int32_t code) {
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBase(text, code, 1, result, &reply)) return 0;
    CGameApp* app = GetApp();
    if (!app) return 0;
    if (result == ERR_SUCCESS) {
        app->StopIdleTimer();
        return 1;
    }
    // The two silver refusals go to the application with the reply's bytes, and the method still
    // returns 0. The caller should not take 0 to mean that the user has been told nothing.
    if (result == ERR_READY_REPLY_1) app->OnSilverTooLittle(reply.data(), reply.size());
    if (result == ERR_READY_REPLY_2) app->OnSilverTooMuch(reply.data(), reply.size());
    return 0;
}

int CGameServerClient::MatchStartGame(std::string& text) {
    return StartGameWaited(text, REQ_MATCH_START_GAME);
}

// Sends nothing for an onlooker or in a room lacking option bit 1 or bit 7; both bits are
// required. In those cases 0 comes back with the text unchanged, unlike a refusal by the server.
int CGameServerClient::AutoStartGame(std::string& text) {
    CGameApp* app = GetApp();
    if (!app || app->IsLookOn() || !app->IsRoomOptionBit1() || !app->IsRoomOptionBit7()) return 0;
    return StartGameWaited(text, REQ_AUTO_START_GAME);
}

// Does not wait, so 1 says the request was sent and not that the game started. The text is cleared
// here because SendRequest leaves it alone after an unwaited send.
int CGameServerClient::StartGame(std::string& text) {
    text.clear();
    int32_t result = 0;
    return SendBase(text, REQ_START_GAME, 0, result, nullptr);
}

int CGameServerClient::RequestNextRound(std::string& text) {
    int32_t result = 0;
    return SendBase(text, REQ_NEXT_ROUND, 0, result, nullptr);
}

// Uses the same body as LeaveTable but expects no reply, so a refusal by the server cannot be seen
// from the return value.
int CGameServerClient::ReportPlayerLeft(std::string& text, int32_t userId, int32_t value) {
    const PlayerLeftBody body = MakeLeftBody(userId, value);
    int32_t result = 0;
    return SendBody(text, REQ_PLAYER_LEFT, body, PlayerLeftBody::kSize, 0, result, nullptr);
}

// Here 1 means that one of the three refusals below arrived and text holds the reason to show. Any
// other result gives 0, and so does a request that got no usable answer.
int CGameServerClient::LeaveTable(std::string& text, int32_t userId, int32_t value) {
    text.clear();
    const PlayerLeftBody body = MakeLeftBody(userId, value);
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_LEAVE_TABLE, body, PlayerLeftBody::kSize, 1, result, &reply)) return 0;
    int32_t seconds;
    switch (result) {
        case ERR_LEAVE_REFUSED:
            text =
                "生命不息，战斗不止，请继续游戏。\r\n("
                "如果游戏中有玩家长时间不活动，请您等待2分钟后再"
                "退出)";
            return 1;
        case ERR_LEAVE_WAIT:
            // Leaving stays refused; without the seconds to wait the common text stands in.
            text =
                FirstWord(reply, &seconds)
                    ? FormatText("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。",
                                 seconds)
                    : std::string(kFailedText);
            return 1;
        case ERR_WAIT_RESULT:
            text = "离开游戏失败，请等待本局结果提交。";
            return 1;
        default:
            return 0;
    }
}

// No reply vector is passed because the result alone decides. Onlookers are turned away before
// anything is sent.
int CGameServerClient::ChangeTable(std::string& text) {
    CGameApp* app = GetApp();
    if (!app || app->IsLookOn()) return 0;
    int32_t result = 0;
    if (!SendBase(text, REQ_CHANGE_TABLE, 1, result, nullptr)) return 0;
    if (result == ERR_SUCCESS) return 1;
    if (result == ERR_CHANGE_TABLE_TOO_OFTEN) {
        text = " <z=kq系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
        // The line goes straight into the chat and stays in text as well, so a caller that also
        // shows the text would present it twice.
        app->ShowChatLine(text);
    }
    return 0;
}

// ---- chat, calls and small reports ----

int CGameServerClient::SendChatWith(std::string& text, int32_t code, const std::string& chat) {
    // Both chat requests share this body and differ in the request code. Nothing is awaited, so a
    // message the server rejects still returns 1.
    ChatTextBody body{};
    body.base = MakeBase();
    plat::SetFieldText(body.machineId, GetMachineId());
    plat::SetFieldText(body.text, chat);  // at most 61 bytes, cut on a character boundary
    int32_t result = 0;
    return SendBody(text, code, body, ChatTextBody::kSize, 0, result, nullptr);
}

int CGameServerClient::SendChatTextAlt(std::string& text, const std::string& chat) {
    return SendChatWith(text, REQ_CHAT_TEXT_ALT, chat);
}

int CGameServerClient::SendChatText(std::string& text, const std::string& chat) {
    return SendChatWith(text, REQ_CHAT_TEXT, chat);
}

// The called player's id travels in word16 and that player's chair in word20. Without an
// application the chair is -1 instead of 0, since 0 could be read as a chair number.
int CGameServerClient::CallPlayer(std::string& text, int32_t userId) {
    CGameApp* app = GetApp();
    BaseWordsBody body{};
    body.base = MakeBase();
    body.word16 = userId;
    body.word20 = app ? app->GetUserChair(userId) : -1;
    int32_t result = 0;
    return SendBody(text, REQ_CALL_PLAYER, body, BaseWordsBody::kSize, 0, result, nullptr);
}

int CGameServerClient::Request201180(std::string& text, int32_t value) {
    Body201180 body{};
    body.base = MakeBase();
    body.value = value;
    int32_t result = 0;
    return SendBody(text, REQ_201180, body, Body201180::kSize, 0, result, nullptr);
}

// Sent with wait 0, so the report does not enter the counters it has just reset.
int CGameServerClient::ReportNetStats(std::string& text) {
    NetStatsBody body{};
    body.userId = MakeBase().userId;
    // The test avoids a division by zero and leaves both figures 0 when nothing was measured.
    // Replies of 100, 200 and 60100 ms give 60400 / 3 = 20133 as the average, and the largest is
    // cut to 60000.
    if (m_statCount > 0) {
        body.averageMs = int32_t(std::min(m_statTotalMs / m_statCount, kMaxReportedMs));
        body.largestMs = int32_t(std::min(m_statLargestMs, kMaxReportedMs));
    }
    // The counters restart before the send, whether or not it succeeds, so each report covers the
    // time since the previous attempt.
    m_statTotalMs = m_statCount = m_statLargestMs = 0;
    int32_t result = 0;
    return SendBody(text, REQ_NET_STATS, body, NetStatsBody::kSize, 0, result, nullptr);
}

// Returns 0 without touching the text when there is no application, because nearly all the fields
// come from it.
int CGameServerClient::RequestMatchReady(std::string& text) {
    CGameApp* app = GetApp();
    if (!app) return 0;
    MatchReadyBody body{};
    body.userId = app->GetUserID();
    body.tableState = app->GetPlayerTable().stateHead.tableState;
    body.roomId = app->GetRoomID();
    body.roomWord = app->GetRoomRecord().roomWord;
    int32_t result = 0;
    return SendBody(text, REQ_MATCH_READY, body, MatchReadyBody::kSize, 0, result, nullptr);
}

int CGameServerClient::ReportNotifyFailure(std::string& text, int32_t code, const void* data,
                                           int32_t length) {
    (void)data;  // only the failed notification's code and length are reported
    // The body is built in a separate step so that its contents can be had without sending
    // anything.
    const NotifyFailedBody body = MakeNotifyFailedBody(code, length);
    int32_t result = 0;
    return SendBody(text, REQ_NOTIFY_FAILED, body, NotifyFailedBody::kSize, 0, result, nullptr);
}

NotifyFailedBody CGameServerClient::MakeNotifyFailedBody(int32_t code, int32_t length) {
    CGameApp* app = GetApp();
    NotifyFailedBody body{};
    const RequestBase base = MakeBase();
    body.userId = base.userId;
    body.roomId = base.roomId;
    body.tableNo = base.tableNo;
    body.tableNo2 = base.tableNo;
    body.lookOn = app ? app->IsLookOn() : 0;
    body.code = code;
    body.length = length;
    // The cast keeps the 32 bits of the counter. Past 2147483647 ticks the field reads as
    // negative, so compare two such values by unsigned difference and not by size.
    body.tick = int32_t(plat::GetTickCount());
    body.last = GetLastNotification();
    return body;
}

LastNotification CGameServerClient::GetLastNotification() {
    CGameApp* app = GetApp();
    CServerNotifyHandler* handler = app ? app->GetNotifyHandler() : nullptr;
    return handler ? handler->GetLastNotify() : LastNotification{};
}

// The body names both the asking user and the one asked about. The details are not returned here:
// with wait 0, 1 says no more than that the question was sent.
int CGameServerClient::RequestPlayerDetail(std::string& text, int32_t userId) {
    PlayerDetailBody body{};
    const RequestBase base = MakeBase();
    body.roomId = base.roomId;
    body.ownUserId = base.userId;
    body.userId = userId;
    int32_t result = 0;
    return SendBody(text, REQ_PLAYER_DETAIL, body, PlayerDetailBody::kSize, 0, result, nullptr);
}

// Signing up and withdrawing send the same three ids, so the request code is all that tells the
// server which is meant.
int CGameServerClient::SendMatchEntry(std::string& text, int32_t code) {
    CGameApp* app = GetApp();
    const RequestBase base = MakeBase();
    MatchSignUpBody body{};
    body.userId = base.userId;
    body.gameId = app ? app->GetGameID() : 0;
    body.roomId = base.roomId;
    int32_t result = 0;
    return SendBody(text, code, body, MatchSignUpBody::kSize, 0, result, nullptr);
}

int CGameServerClient::SignUpMatch(std::string& text) {
    return SendMatchEntry(text, REQ_MATCH_SIGN_UP);
}

int CGameServerClient::WithdrawMatch(std::string& text) {
    return SendMatchEntry(text, REQ_MATCH_WITHDRAW);
}

int CGameServerClient::RequestExit(std::string& text, const std::string& reason) {
    ExitRequestBody body{};
    body.base = MakeBase();
    // The reason is fitted to the body's fixed field, so a long one is shortened before it is
    // sent.
    plat::SetFieldText(body.reason, reason);
    int32_t result = 0;
    return SendBody(text, REQ_EXIT_REQUEST, body, ExitRequestBody::kSize, 0, result, nullptr);
}

// The player being answered goes in word16 and the decision in word20. The decision is passed on
// as given and is not reduced to 0 or 1.
int CGameServerClient::AnswerExitRequest(std::string& text, int32_t userId, int32_t agree) {
    BaseWordsBody body{};
    body.base = MakeBase();
    body.word16 = userId;
    body.word20 = agree;
    int32_t result = 0;
    return SendBody(text, REQ_EXIT_ANSWER, body, BaseWordsBody::kSize, 0, result, nullptr);
}

// The two values go out as they are under REQ_SET_LOOK_CARD; their order is fixed by the body,
// valueA in word16 and valueB in word20.
int CGameServerClient::SendGameValue(std::string& text, int32_t valueA, int32_t valueB) {
    BaseWordsBody body{};
    body.base = MakeBase();
    body.word16 = valueA;
    body.word20 = valueB;
    int32_t result = 0;
    return SendBody(text, REQ_SET_LOOK_CARD, body, BaseWordsBody::kSize, 0, result, nullptr);
}

int CGameServerClient::SendActivity(std::string& text, int32_t code) {
    ActivityBody body{};
    body.base = MakeBase();
    OwnUserName(body.userName, sizeof body.userName);
    plat::SetFieldText(body.machineId, GetMachineId());
    int32_t result = 0;
    // The outcome of the send is dropped on purpose, so the caller gets 1 even when disconnected.
    // In that case the text still receives the reason.
    SendBody(text, code, body, ActivityBody::kSize, 0, result, nullptr);
    return 1;  // the server answers with activity notifications, if at all
}

int CGameServerClient::RequestActivity214102(std::string& text) {
    return SendActivity(text, REQ_214102);
}

int CGameServerClient::RequestActivity214104(std::string& text) {
    return SendActivity(text, REQ_214104);
}

// Unlike the other two activity requests, this one returns the outcome of the send, and its body
// carries a value in place of the machine id.
int CGameServerClient::RequestActivity214110(std::string& text, int32_t value) {
    Activity214110Body body{};
    body.base = MakeBase();
    OwnUserName(body.userName, sizeof body.userName);
    body.value = value;
    int32_t result = 0;
    return SendBody(text, REQ_214110, body, Activity214110Body::kSize, 0, result, nullptr);
}

// ---- silver ----

int CGameServerClient::ClaimSilverReward(std::string& text, int32_t amount) {
    CGameApp* app = GetApp();
    // A negative amount is stopped before any body is built, while 0 is let through for the server
    // to judge.
    if (!app || amount < 0) return 0;
    SilverRewardBody body{};
    const RequestBase base = MakeBase();
    body.userId = base.userId;
    body.gameId = app->GetGameID();
    body.roomId = base.roomId;
    body.tableNo = base.tableNo;
    body.chair = base.chair;
    body.amount = amount;
    plat::SetFieldText(body.machineId, GetMachineId());
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_SILVER_REWARD, body, SilverRewardBody::kSize, 1, result, &reply))
        return 0;
    int32_t limit;
    switch (result) {
        case ERR_SUCCESS:
            return 1;
        case ERR_SEND_FAILED:
            text = kFailedText;
            break;
        case ERR_OVER_ROOM_MAX:
            // If the reply lacks the limit, the general failure text is used, so an unset number
            // is never shown.
            text = FirstWord(reply, &limit) ? FormatText(kOverRoomMaxText, limit) : kFailedText;
            break;
        case ERR_STORE_FORBIDDEN:
            text = FormatText(kStoreForbiddenText, app->GetGameTitle().c_str());
            break;
        default:
            // The account table knows more codes than the common one already tried by SendRequest.
            // A code missing from both leaves the text as it was on entry.
            GetAccountResultText(text, result);
            break;
    }
    return 0;
}

int CGameServerClient::SafeBoxQuery(std::string& text, uint8_t out[32]) {
    CGameApp* app = GetApp();
    if (!app || app->IsLookOn()) return 0;
    SafeBoxQueryBody body{};
    body.userId = app->GetUserID();
    body.gameId = app->GetGameID();
    plat::SetFieldText(body.machineId, GetMachineId());
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_SAFEBOX_QUERY, body, SafeBoxQueryBody::kSize, 1, result, &reply))
        return 0;
    // Both conditions protect the fixed copy of 32 bytes: a reply of 31 is a failure, and one of
    // 40 gives its first 32. out is written on success alone.
    if (result == ERR_SUCCESS && reply.size() >= kSafeBoxQuerySize) {
        std::memcpy(out, reply.data(), kSafeBoxQuerySize);
        return 1;
    }
    // A success code with too little data is looked up as ERR_FAILED, since the user should not be
    // shown a text for success. That code is not in the safe box table, so the general failure
    // text results.
    GetSafeBoxResultText(text, result == ERR_SUCCESS ? ERR_FAILED : result);
    return 0;
}

// Works like SafeBoxQuery but needs 24 bytes and hands the result code out. A reply that is too
// short returns 0 while result still says ERR_SUCCESS, so test the return value first. If the
// early checks fail, result is not written at all.
int CGameServerClient::SafeBoxQuery2(std::string& text, uint8_t out[24], int32_t& result) {
    CGameApp* app = GetApp();
    if (!app || app->IsLookOn()) return 0;
    SafeBoxQueryBody body{};
    body.userId = app->GetUserID();
    body.gameId = app->GetGameID();
    plat::SetFieldText(body.machineId, GetMachineId());
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_SAFEBOX_QUERY_2, body, SafeBoxQueryBody::kSize, 1, result, &reply))
        return 0;
    if (result == ERR_SUCCESS && reply.size() >= kSafeBoxChallengeSize) {
        std::memcpy(out, reply.data(), kSafeBoxChallengeSize);
        return 1;
    }
    GetSafeBoxResultText(text, result == ERR_SUCCESS ? ERR_FAILED : result);
    return 0;
}

// Requires a safe box but, unlike the queries, does not test for an onlooker. amount and answer
// are sent unchecked; the server's result decides whether the transfer happened.
int CGameServerClient::SafeBoxWithdraw(std::string& text, int32_t amount, int32_t answer) {
    CGameApp* app = GetApp();
    if (!app || !app->HasSafeBox()) return 0;
    SafeBoxTransferBody body{};
    const RequestBase base = MakeBase();
    body.userId = base.userId;
    body.gameId = app->GetGameID();
    body.roomId = base.roomId;
    body.tableNo = base.tableNo;
    body.chair = base.chair;
    body.amount = amount;
    body.answer = answer;
    plat::SetFieldText(body.machineId, GetMachineId());
    const PlayerRecord* own = app->FindPlayer(app->GetUserID());
    // The silver known to the client goes along with the request, or 0 when the own record is
    // missing. The record is not changed here after a success.
    body.silver = own ? own->silver : 0;
    body.direction = kWithdraw;
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_SAFEBOX_WITHDRAW, body, SafeBoxTransferBody::kSize, 1, result, &reply))
        return 0;
    const char* title = app->GetGameTitle().c_str();
    int32_t used, limit;
    int64_t used64, limit64;
    switch (result) {
        case ERR_SUCCESS:
            // The one path that returns 1 also sets a text, so a filled text alone is not a sign
            // of failure.
            text = "银子已经成功划入您指定的游戏。";
            return 1;
        case ERR_BAD_PARAM:
            text = "保护密码计算结果错误。";
            break;
        case ERR_SAFEBOX_SHORT:
            text = "您的保险箱里的银子不够。";
            break;
        case ERR_PROTECT_LOCKED:
            text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。";
            break;
        case ERR_STORE_FORBIDDEN:
            text = FormatText(kStoreForbiddenText, title);
            break;
        case ERR_DAILY_LIMIT:
            // Two words are needed, what has been used today and the daily limit in that order. If
            // either is missing, no figure is shown.
            if (!ReadReplyWord(reply.data(), reply.size(), 0, &used) ||
                !ReadReplyWord(reply.data(), reply.size(), 1, &limit)) {
                GetSafeBoxResultText(text, ERR_FAILED);
            } else if (int64_t(limit) - used < 1) {
                text = FormatText(
                    "系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。",
                    title, limit);
            } else {
                text =
                    FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。",
                               title, limit, ClampToInt32(int64_t(limit) - used));
            }
            break;
        case ERR_MONTHLY_LIMIT:
            if (!ReadReplyWords64(reply.data(), reply.size(), &used64, &limit64)) {
                GetSafeBoxResultText(text, ERR_FAILED);
            } else if (SaturatingSub(limit64, used64) <= 0) {
                text = FormatText(
                    "系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。",
                    (long long)limit64);
            } else {
                text = FormatText(
                    "系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。",
                    (long long)limit64, (long long)SaturatingSub(limit64, used64));
            }
            break;
        case ERR_GAME_READY_NO_TRANSFER:
            text = kReadyNoTransferText;
            break;
        case ERR_GAME_PLAYING_NO_TRANSFER:
            text = kPlayingNoTransferText;
            break;
        case ERR_OVER_ROOM_MAX:
            if (FirstWord(reply, &limit))
                text = FormatText(kOverRoomMaxText, limit);
            else
                GetSafeBoxResultText(text, ERR_FAILED);
            break;
        default:
            GetSafeBoxResultText(text, result);
            break;
    }
    return 0;
}

// amount goes in as the sum to deposit and may come back changed: for ERR_GIFT_KEEP it becomes the
// sum the server would allow. result is handed out so that the caller can recognise that case.
int CGameServerClient::SafeBoxDeposit(std::string& text, int32_t& amount, int32_t& result) {
    CGameApp* app = GetApp();
    if (!app || !app->HasSafeBox()) return 0;
    SafeBoxTransferBody body{};
    const RequestBase base = MakeBase();
    body.userId = base.userId;
    body.gameId = app->GetGameID();
    body.roomId = base.roomId;
    body.tableNo = base.tableNo;
    body.chair = base.chair;
    body.amount = amount;
    plat::SetFieldText(body.machineId, GetMachineId());
    const PlayerRecord* own = app->FindPlayer(app->GetUserID());
    body.silver = own ? own->silver : 0;
    body.direction = kDeposit;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_SAFEBOX_DEPOSIT, body, SafeBoxTransferBody::kSize, 1, result, &reply))
        return 0;
    int32_t first, second;
    // The first word is read once for the cases that quote a number. Its absence is no error yet,
    // because the results in the first switch do not need it.
    const bool hasFirst = FirstWord(reply, &first);
    switch (result) {
        case ERR_SUCCESS:
            return 1;
        case ERR_SAFEBOX_SHORT:
            // The same code as in a withdrawal, but here it is the silver in the player's hands
            // that falls short, hence the different text.
            text = "您的划帐数额超过现在拥有的金额。";
            return 0;
        case ERR_STORE_FORBIDDEN:
            text = FormatText(kStoreForbiddenText, app->GetGameTitle().c_str());
            return 0;
        case ERR_GAME_READY_NO_TRANSFER:
            text = kReadyNoTransferText;
            return 0;
        case ERR_GAME_PLAYING_NO_TRANSFER:
            text = kPlayingNoTransferText;
            return 0;
        default:
            break;
    }
    // These four results quote the first word in their texts, so they end here when it is missing.
    // A new case below that uses first has to be added to this test.
    if (!hasFirst && (result == ERR_GIFT_MIN_ROUNDS || result == ERR_GIFT_MIN_MINUTES ||
                      result == ERR_GIFT_KEEP || result == ERR_UNDER_ROOM_MIN)) {
        GetSafeBoxResultText(text, ERR_FAILED);
        return 0;
    }
    switch (result) {
        case ERR_GIFT_MIN_ROUNDS:
            text = FormatText(
                "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。",
                first);
            break;
        case ERR_GIFT_MIN_MINUTES:
            text = FormatText(
                "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。",
                first);
            break;
        case ERR_GIFT_KEEP:
            if (!ReadReplyWord(reply.data(), reply.size(), 1, &second)) {
                GetSafeBoxResultText(text, ERR_FAILED);
                break;
            }
            // The first word less the part that must stay gives the sum that may go: 5000 with
            // 2000 to keep gives 3000. The subtraction runs in 64 bits and is then clamped to the
            // 32-bit amount.
            amount = ClampToInt32(int64_t(first) - second);
            text = FormatText(
                "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%"
                "d两)",
                amount, second);
            break;
        case ERR_UNDER_ROOM_MIN:
            text = FormatText("低于房间最低银子限制【%d两】。", first);
            break;
        default:
            GetSafeBoxResultText(text, result);
            break;
    }
    return 0;
}

// ---- welfare ----

int CGameServerClient::RequestWelfareConfig(std::string& text, int32_t value, uint8_t out[124]) {
    // Cleared before the request, so the buffer holds zeros after a failure, and after a short
    // reply the bytes beyond its data are zero too.
    std::memset(out, 0, kWelfareConfigSize);
    WelfareConfigBody body{};
    body.base = MakeBase();
    body.value = value;
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, REQ_WELFARE_CONFIG, body, WelfareConfigBody::kSize, 1, result, &reply))
        return 0;
    // An empty reply would leave the buffer all zeros and look like a valid configuration, so it
    // counts as a failure. A partial one is accepted.
    if (result != ERR_SUCCESS || reply.empty()) return 0;
    CopyInto(out, kWelfareConfigSize, reply.data(), reply.size());
    return 1;
}

// Both claim requests run through here, differing in code and body length. Onlookers and any kind
// other than 0 or 1 get 0 without a request, and the text is unchanged.
int CGameServerClient::ClaimWelfareWith(std::string& text, int32_t code, int32_t value,
                                        int32_t kind, int32_t& amount) {
    CGameApp* app = GetApp();
    if (!app || app->IsLookOn() || (kind != 0 && kind != 1)) return 0;
    WelfareClaimBody body{};
    body.base = MakeBase();
    OwnUserName(body.userName, sizeof body.userName);
    body.value = value;
    body.kind = kind;
    size_t length = WelfareClaimBody::kShortSize;
    // The second form adds the machine id and sends the full size. The first stops at kShortSize,
    // so the field is left out of the bytes.
    if (code == REQ_WELFARE_CLAIM_2) {
        plat::SetFieldText(body.machineId, GetMachineId());
        length = WelfareClaimBody::kSize;
    }
    int32_t result = 0;
    std::vector<uint8_t> reply;
    if (!SendBody(text, code, body, length, 1, result, &reply)) return 0;
    if (result != ERR_SUCCESS) return 0;
    int32_t claimed;
    // A success code without the claimed amount is reported as a failure, as there would be no
    // figure to hand back. amount is set just below, so on each failure it keeps the caller's
    // value.
    if (!FirstWord(reply, &claimed)) {
        text = kFailedText;
        return 0;
    }
    amount = claimed;
    return 1;
}

int CGameServerClient::ClaimWelfare(std::string& text, int32_t value, int32_t kind,
                                    int32_t& amount) {
    return ClaimWelfareWith(text, REQ_WELFARE_CLAIM, value, kind, amount);
}

int CGameServerClient::ClaimWelfare2(std::string& text, int32_t value, int32_t kind,
                                     int32_t& amount) {
    return ClaimWelfareWith(text, REQ_WELFARE_CLAIM_2, value, kind, amount);
}
