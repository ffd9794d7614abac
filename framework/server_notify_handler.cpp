// The notification dispatcher's table and the base's handlers.
#include "framework/server_notify_handler.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/engine_object.h"
#include "engine_ui/rich_text.h"
#include "framework/chat_line.h"
#include "framework/command_codes.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/hall_protocol.h"
#include "framework/notify_codes.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

using plat::ByteCursor;

// The start words begin at byte 28 and the end words at byte 60 of the open-hours body, so exactly
// eight 4-byte words fit between them (28 + 8 * 4 = 60). A larger limit would read end times as
// start times.
constexpr int kMaxPeriods = 8;
constexpr size_t kPlayersEntriesAt = 20;
// One entry of OnPlayersUpdate: the user id at +0, score at +8, silver at +12, level id at +16 and
// a 32-byte level name at +20, which ends exactly at 52.
constexpr size_t kPlayersEntrySize = 52;
// OnTableInfo uses this only to find where the seat entries stop and the tail for OnTableInfoItem
// begins.
constexpr size_t kSeatEntriesAt = 64;
constexpr size_t kNoticeTextMax = 255;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The 32-bit word at a byte offset of the body (0 when the body is shorter).
int32_t WordAtByte(const uint8_t* body, size_t length, size_t offset) {
    // A word that does not fit leaves this 0 in place, so a caller cannot tell a missing word from
    // a real zero. The handlers that look up a player by id therefore treat id 0 as nobody.
    int32_t value = 0;
    ByteCursor(body, length).ReadI32At(offset, value);
    return value;
}

// How many entries of that size from offset the body holds, at most limit and at most count.
int EntriesHeld(size_t length, size_t offset, int32_t count, size_t size, int limit) {
    // Both tests must come before the arithmetic: a negative count would turn into a huge size_t,
    // and length - offset would wrap round when the body ends before the entries.
    if (count <= 0 || length < offset) return 0;
    // The division drops an incomplete last entry. With length 150, offset 20 and size 52 there
    // are 130 bytes left, so 2 entries are held even if the body claims 5.
    const size_t held = (length - offset) / size;
    return int(std::min<size_t>({size_t(count), held, size_t(limit)}));
}

}  // namespace

// The extra byte is not part of the length the callers pass on. It also keeps data() pointing at a
// real zero byte when the body is empty, in which case the memcpy is skipped.
std::vector<uint8_t> CopyWithZero(const uint8_t* body, size_t length) {
    std::vector<uint8_t> copy(length + 1, 0);
    if (length) std::memcpy(copy.data(), body, length);
    return copy;
}

std::string NotifyText(const uint8_t* body, size_t length, size_t offset, size_t size) {
    if (!body || offset >= length) return std::string();
    // The size is limited before it is added, because the default size_t(-1) plus an offset would
    // wrap. With offset 8, length 20 and size 32 the end is 20; the early return above keeps
    // length - offset above zero.
    const size_t end = offset + std::min(size, length - offset);
    const auto* start = body + offset;
    // Without a zero in the range, find returns its end and the text takes all the bytes up to
    // there.
    const auto* stop = std::find(start, body + end, uint8_t(0));
    return std::string(reinterpret_cast<const char*>(start), size_t(stop - start));
}

// OnNotify tests this for null once, before it dispatches. The handlers and helpers below use the
// result untested, so calling one of them directly needs an existing application.
CGameApp* CServerNotifyHandler::App() {
    return GetGameApp();
}

void CServerNotifyHandler::OnNotify(int32_t code, const uint8_t* data, size_t length) {
    CGameApp* app = App();
    if (!app) return;
    // This has to come before the length check, so that a null pointer with a nonzero length is
    // judged as an empty body and no handler reads past kEmpty.
    if (!data) length = 0;
    if (!CheckNotifyLength(code, length, app->GetPlayerCount())) return;
    // A body of no bytes still reads as an empty text.
    static const uint8_t kEmpty[1] = {0};
    const uint8_t* body = data ? data : kEmpty;
    // The handlers are virtual, so a derived class changes the reaction to a code by overriding
    // its handler and needs no entry here. A derived OnNotify has to pass on the codes it does not
    // take itself, or these cases are not reached.
    switch (code) {
        case NTF_SERVER_TEXT:
            return OnServerText(body, length);
        case NTF_CALL_PLAYER:
            return OnPlayerCall(body, length);
        case NTF_CHAT_TEXT:
            return OnChatText(body, length);
        case NTF_EXIT_REQUEST:
            return OnExitRequest(body, length);
        case NTF_EXIT_ANSWER:
            return OnExitRequestAnswered(body, length);
        case NTF_MESSAGE_BOX:
            return OnServerMessageBox(body, length);
        case NTF_RETURN_TO_HALL:
            return OnReturnToHall(body, length);
        case NTF_PLAYER_LEAVE:
            return OnPlayerLeave(body, length);
        case NTF_PLAYER_ENTER:
            return OnPlayerEnter(body, length);
        case NTF_PLAYER_CHANGED:
            return OnPlayerChanged(body, length);
        case NTF_HALL_FORWARD:
            return OnForwardToHall(body, length);
        case NTF_TABLE_INFO:
            return OnTableInfo(body, length);
        case NTF_PLAYERS_UPDATE:
            return OnPlayersUpdate(body, length);
        case NTF_SILVER_SHORT:
            return OnSilverShort(body, length);
        case NTF_SEAT_EMPTY:
            return OnSeatEmpty(body, length);
        case NTF_SCORE_SHORT:
            return OnScoreShort(body, length);
        case NTF_SCORE_OVER:
            return OnScoreOverLimit(body, length);
        case NTF_PLAYER_ROUNDS_OVER:
            return OnPlayerRoundsOver(body, length);
        case NTF_TABLE_ROUNDS_OVER:
            return OnTableRoundsOver(body, length);
        case NTF_OUTSIDE_OPEN_HOURS:
            return OnOutsideOpenHours(body, length);
        case NTF_END_TEXT:
            return OnEndText(body, length);
        case NTF_211150:
            return OnNotify211150(body, length);
        case NTF_SCORES_UPDATE:
            return OnScoresUpdate(body, length);
        // The numbers in the handler names of the match states are not those of the codes: 211190
        // goes to OnMatchStatus27, 211191 to OnMatchStatus29 and 211242, further down, to
        // OnMatchStatus28.
        case NTF_211190:
            return OnMatchStatus27(body, length);
        case NTF_211191:
            return OnMatchStatus29(body, length);
        case NTF_MATCH_BEGIN:
            return OnMatchBegin(body, length);
        case NTF_211200:
            return OnPanelNotify(body, length);
        case NTF_MATCH_CANCELLED:
            return OnMatchCancelled(body, length);
        case NTF_211202:
            return OnNotify211202(body, length);
        case NTF_SIGN_UP_OK:
            return OnSignUpDone(body, length);
        case NTF_WITHDRAW_OK:
            return OnWithdrawDone(body, length);
        case NTF_SIGN_UP_FAILED:
            return OnSignUpFailed(body, length);
        case NTF_WITHDRAW_FAILED:
            return OnWithdrawFailed(body, length);
        case NTF_OUT_COUNT_FULL:
            return OnOutCountFull(body, length);
        case NTF_ADVANCE_INFO:
            return OnAdvanceInfo(body, length);
        case NTF_GAME_TIMEOUT:
            return OnGameTimeout();
        case NTF_211241:
            return OnPlayerDetailAt(body, length);
        case NTF_211242:
            return OnMatchStatus28(body, length);
        case NTF_MATCH_TEXT:
            return OnMatchText(body, length);
        case NTF_NOTICE_TEXT:
            return OnNoticeText(body, length);
        case NTF_LEAVE_WITH_RESULTS:
            return OnLeaveWithResults(body, length);
        case NTF_211430:
            return OnNotify211430(body, length);
        case NTF_211440:
            return OnNotify211440(body, length);
        case NTF_211510:
            return OnNotify211510(body, length);
        case NTF_211600:
            return OnNotify211600(body, length);
        case NTF_211601:
            return OnNotify211601(body, length);
        case NTF_211700:
            return OnNotify211700(body, length);
        case NTF_IDLE_ROUNDS:
            return OnIdleRounds(body, length);
        case NTF_211900:
            return OnNotify211900(body, length);
        case NTF_211910:
            return OnNotify211910(body, length);
        case NTF_TABLE_NOTICE:
            return OnTableNotice(body, length);
        case NTF_211930:
            return OnNotify211930(body, length);
        case NTF_211931:
            return OnNotify211931(body, length);
        case NTF_214100:
            return OnNotify214100(body, length);
        case NTF_214101:
            return OnNotify214101(body, length);
        case NTF_214102:
            return OnNotify214102(body, length);
        case NTF_214103:
            return OnNotify214103(body, length);
        case NTF_214110:
            return OnNotify214110(body, length);
        default:
            return;
    }
}

// OnNotify does not call this, so the record changes only when a caller asks for it. The body is
// neither read nor kept.
void CServerNotifyHandler::RecordLastNotify(int32_t code, const uint8_t* /*data*/, size_t length) {
    m_last.code = code;
    m_last.parameter = 0;
    // Limited first, because a length above INT32_MAX would not fit the signed field.
    m_last.length = int32_t(std::min<size_t>(length, INT32_MAX));
    m_last.tick = int32_t(plat::GetTickCount());
}

// ---- Helpers ----

void CServerNotifyHandler::SendBody(int32_t command, const uint8_t* body, size_t length,
                                    std::initializer_list<EngineObject*> targets) {
    CGameApp* app = App();
    // One copy serves all the targets in turn, so a change made by the first is seen by the next.
    // It is freed on return: a receiver that needs the bytes later must copy them during the
    // command. The length sent does not count the added zero.
    std::vector<uint8_t> copy = CopyWithZero(body, length);
    for (EngineObject* target : targets)
        app->SendToObject(target, command, intptr_t(copy.data()), intptr_t(length));
}

void CServerNotifyHandler::ShowBox(const std::string& text, int seconds, int style,
                                   const std::string& face) {
    CGameApp* app = App();
    // Without a main window the text is dropped, not kept for later.
    if (app->GetMainWindowHandle()) app->ShowMessageBox2(text, seconds, style, face);
}

// The format must hold exactly one %s and no other conversion, since the user's name is the only
// argument passed.
void CServerNotifyHandler::ShowUserBox(const char* format, const uint8_t* body, size_t length) {
    ShowBox(FormatText(format, App()->GetUserName(WordAtByte(body, length, 0)).c_str()), 5, 1);
}

void CServerNotifyHandler::ShowSystemBoardText(const uint8_t* body, size_t length, size_t offset,
                                               const char* fallback) {
    // The text is empty when the body ends at or before the offset or when the first byte there is
    // zero; the fallback stands in for both.
    std::string text = NotifyText(body, length, offset);
    App()->SceneShowSystemBoard(text.empty() ? fallback : text, kWhite, 16);
}

// Also true when no game is being played. During a game it is true only with ROOM_OPT_BIT12 set;
// otherwise OnPlayerEnter and OnPlayerLeave return before they touch the seats.
bool CServerNotifyHandler::TakenWhilePlaying() {
    CGameApp* app = App();
    return !app->IsPlaying() || (app->GetRoomOptions() & ROOM_OPT_BIT12);
}

// ---- Texts, chat and boxes ----

void CServerNotifyHandler::OnPlayerCall(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    const int32_t caller = WordAtByte(body, length, 0), called = WordAtByte(body, length, 16);
    // The names are the players' own: escaped, so neither opens a tag in everyone's chat.
    app->ShowChatLine(FormatChatLine(" %s呼叫 <c=%d>%s\n", app->GetUserDisplayName(caller), 32768,
                                     app->GetUserDisplayName(called)));
    // Everyone at the table gets the chat line, but the sound plays only for the player who was
    // called.
    if (called == app->GetUserID())
        if (EngineObject* scene = app->GetGameFrame())
            scene->PlaySoundEffect("SndAhoo", 1, nullptr);
}

void CServerNotifyHandler::OnNoticeText(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    const std::string text = NotifyText(body, length, 32, kNoticeTextMax);
    // Stored before the panel is looked up, so the application has the text even when there is no
    // side panel to show it.
    app->SetNoticeText(text);
    EngineObject* panel = app->GetSidePanel();
    if (!panel) return;
    // The side panel frees the copy.
    auto* copy = new char[text.size() + 1];
    // The added 1 takes the closing zero along. The command carries no length (its last argument
    // is 0), so the panel depends on that zero, and it must free the array with delete[].
    std::memcpy(copy, text.c_str(), text.size() + 1);
    app->SendToObject(panel, CMD_NOTICE_TEXT, intptr_t(copy), 0);
}

// Unlike the notice text, this body is only lent to the panel: SendBody frees its copy on return,
// so the panel must not free it.
void CServerNotifyHandler::OnChatText(const uint8_t* body, size_t length) {
    SendBody(CMD_CHAT_TEXT, body, length, {App()->GetSidePanel()});
}

// The scene is given a pointer into a local copy, so it has to take what it needs before the call
// returns. The same holds for the other handlers that pass copy.data() to the scene.
void CServerNotifyHandler::OnExitRequest(const uint8_t* body, size_t length) {
    std::vector<uint8_t> copy = CopyWithZero(body, length);
    App()->SceneShowExitRequest(copy.data(), length);
}

void CServerNotifyHandler::OnExitRequestAnswered(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    const int32_t answering = WordAtByte(body, length, 0), asking = WordAtByte(body, length, 16);
    // Zero means refused and any other value agreed.
    const int32_t agree = WordAtByte(body, length, 20);
    // The names are the players' own: escaped, as in every line that carries one.
    app->ShowChatLine(FormatChatLine(" <c=%d>%s%s%s的退出请求 \r\n", 2906200,
                                     app->GetUserName(answering), agree ? "答应" : "拒绝",
                                     app->GetUserName(asking)));
    // Only a refusal resets the force-quit tick to 0; an agreement leaves it as it is.
    if (!agree)
        if (CGameStateHolder* holder = app->GetGameStateHolder()) holder->SetForceQuitTick(0);
}

void CServerNotifyHandler::OnServerMessageBox(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // A modal platform box, unlike the timed boxes of ShowBox: this notification is not finished
    // until the user closes it. The temporary string lives until the call returns, so its c_str()
    // stays valid all that time.
    plat::MessageBox(intptr_t(app->GetMainWindowHandle()), NotifyText(body, length, 0).c_str(), "",
                     plat::MB_OK);
}

void CServerNotifyHandler::OnReturnToHall(const uint8_t* /*body*/, size_t /*length*/) {
    CGameApp* app = App();
    app->ClearClosingAllowed();
    // An empty text with 0 takes the wait text down, so none stays on the screen once the
    // connection is gone.
    app->ShowWaitText(std::string(), 0);
    app->Disconnect();
}

void CServerNotifyHandler::OnForwardToHall(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // Posted, so this does not wait for the hall. Body word 0 travels as a value, not as a
    // pointer, so nothing has to outlive the call; the main window's handle goes along as the
    // first parameter.
    plat::PostMessage(app->GetHallWindow(), WM_HALL_FORWARD, app->GetMainWindowHandle(),
                      plat::LPARAM(WordAtByte(body, length, 0)));
}

void CServerNotifyHandler::OnSilverShort(const uint8_t* body, size_t length) {
    ShowUserBox("%s的银子不够了，这一桌游戏结束。", body, length);
}

void CServerNotifyHandler::OnSeatEmpty(const uint8_t* /*body*/, size_t /*length*/) {
    ShowBox("有玩家未入座，游戏结束。", 5, 1);
}

void CServerNotifyHandler::OnScoreShort(const uint8_t* body, size_t length) {
    ShowUserBox("%s的积分不够了，这一桌游戏结束。", body, length);
}

void CServerNotifyHandler::OnScoreOverLimit(const uint8_t* body, size_t length) {
    ShowUserBox("%s的积分超出限制，这一桌游戏结束。", body, length);
}

// The user id is word 0 and the round limit is at byte 12, while OnTableRoundsOver has its limit
// at byte 8.
void CServerNotifyHandler::OnPlayerRoundsOver(const uint8_t* body, size_t length) {
    ShowBox(FormatText("%s的总局数超出限制(%d局)，这一桌游戏结束。",
                       App()->GetUserName(WordAtByte(body, length, 0)).c_str(),
                       WordAtByte(body, length, 12)),
            30, 1);
}

void CServerNotifyHandler::OnTableRoundsOver(const uint8_t* body, size_t length) {
    ShowBox(FormatText("这一桌的局数超出限制(%d局)，游戏结束。", WordAtByte(body, length, 8)), 30,
            1);
}

void CServerNotifyHandler::OnOutsideOpenHours(const uint8_t* body, size_t length) {
    std::string text = "已超出限定时间，不能继续游戏。";
    // With a count of zero or less, or a body too short to hold it, the box shows just the first
    // sentence.
    const int32_t count = WordAtByte(body, length, 8);
    if (count > 0) {
        text += "下列时间段开放：\r\n\r\n";
        // Each period needs its start and its end word in the body.
        const int periods = std::min(EntriesHeld(length, 28, count, 4, kMaxPeriods),
                                     EntriesHeld(length, 60, count, 4, kMaxPeriods));
        // The end words lie further back and so run out first. A body of 72 bytes with a count of
        // 5 has room for all 5 starts but only (72 - 60) / 4 = 3 ends, so 3 periods are listed.
        for (int i = 0; i < periods; ++i) {
            const int32_t start = WordAtByte(body, length, 28 + 4 * size_t(i));
            const int32_t end = WordAtByte(body, length, 60 + 4 * size_t(i));
            // A time is hour * 100 + minute: 930 gives hour 9 and minute 30, and 2205 gives hour
            // 22 and minute 05, where %02d keeps the leading zero.
            text += FormatText("%d点%02d分 ~ %d点%02d分\r\n", start / 100, start % 100, end / 100,
                               end % 100);
        }
    }
    ShowBox(text, 60, 1);
}

void CServerNotifyHandler::OnEndText(const uint8_t* body, size_t length) {
    ShowBox(NotifyText(body, length, 8), 60, 1);
}

void CServerNotifyHandler::OnLeaveWithResults(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // The connection is closed before the box appears. The body is still read after this, so
    // Disconnect must leave the packet's memory alone.
    if (CGameServerClient* client = app->GetGameClient()) client->Disconnect();
    const std::string text = NotifyText(body, length, 32);
    // Split at the first bar only: "A|B|C" gives "A" and "B|C". Without a bar the whole text
    // becomes the second part and the first stays empty.
    const size_t bar = text.find('|');
    const std::string first = bar == std::string::npos ? std::string() : text.substr(0, bar);
    const std::string second = bar == std::string::npos ? text : text.substr(bar + 1);
    // Calls the application directly because ShowBox has no room for two texts and two button
    // captions, so the test for the main window is repeated here.
    if (app->GetMainWindowHandle())
        app->ShowMessageBox3(first, second, 0, 60, 1, "", "查看成绩", "退出");
}

void CServerNotifyHandler::OnIdleRounds(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // The notice must name both this user and this user's present chair, so one meant for a seat
    // already left is ignored. Onlookers do not get it either.
    if (WordAtByte(body, length, 0) != app->GetUserID() ||
        WordAtByte(body, length, 4) != app->GetChairNo() || app->IsLookOn())
        return;
    ShowBox(
        FormatText("您已经连续%d局未参与本桌游戏了，请您换张桌子！", WordAtByte(body, length, 8)),
        5, 1);
}

void CServerNotifyHandler::OnOutCountFull(const uint8_t* body, size_t length) {
    App()->ShowChatLine(
        FormatText(" <z=kq系统通知><c=255,s=240> "
                   "出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n",
                   WordAtByte(body, length, 8)));
}

void CServerNotifyHandler::OnGameTimeout() {
    App()->ShowChatLine(" <z=kq系统通知>#r 游戏超时，本局结束!\r\n");
}

// ---- The player table ----

void CServerNotifyHandler::OnPlayersUpdate(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // The body's own count is cut to the whole entries it holds and to the seats plus onlookers a
    // table can have, so every read in the loop lies inside the body.
    const int count = EntriesHeld(length, kPlayersEntriesAt, WordAtByte(body, length, 0),
                                  kPlayersEntrySize, kMaxSeats + kMaxLookOns);
    ByteCursor in(body, length);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const size_t at = kPlayersEntriesAt + size_t(i) * kPlayersEntrySize;
        PlayerRecord* record = app->FindPlayer(WordAtByte(body, length, at));
        // Players not at this table are passed over. The test for id 0 keeps an entry with a zero
        // id from writing into an empty record.
        if (!record || record->userId == 0) continue;
        in.ReadI32At(at + 8, record->score);
        in.ReadI32At(at + 12, record->silver);
        in.ReadI32At(at + 16, record->levelId);
        plat::SetFieldText(record->levelName, NotifyText(body, length, at + 20, 32));
        changed = true;
    }
    // The list is redrawn once after the loop, and not at all when no entry matched a player.
    if (changed) app->RefreshUserList();
}

void CServerNotifyHandler::OnPlayerChanged(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    const int32_t userId = WordAtByte(body, length, 0);
    // Only the id is taken from the body. No record is updated here: the scene is given the values
    // the table already holds.
    const PlayerRecord* record = userId ? app->FindPlayer(userId) : nullptr;
    if (!record) return;
    // The scene clears the record it is given once its children saw it: it gets a copy.
    PlayerRecord copy = *record;
    app->SceneOnPlayerChanged(&copy);
}

void CServerNotifyHandler::OnPlayerEnter(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (!TakenWhilePlaying()) return;
    PlayerBrief brief{};
    // A body too short for the whole record or an id of zero or less changes nothing; nor does a
    // chair for which GetSeat returns no seat.
    if (!ByteCursor(body, length).ReadRecordAt(0, brief) || brief.userId <= 0) return;
    PlayerRecord* seat = app->GetSeat(brief.chair);
    if (!seat) return;
    PlayerTable& table = app->GetPlayerTable();
    // Only a newcomer to an empty seat raises the count; replacing an occupant leaves it alone.
    // The cap is the player count held within 0 to kMaxSeats: at a table for 4 with 4 seated, the
    // count stays 4.
    if (seat->userId == 0)
        table.seatedCount =
            std::min(table.seatedCount + 1, std::clamp(app->GetPlayerCount(), 0, kMaxSeats));
    *seat = PlayerRecord{};
    // The seat was emptied just before, so no field of the previous occupant survives. The scene
    // is told last, when the seat and the count are both up to date.
    app->BriefToPlayerRecord(*seat, brief);
    app->SceneOnPlayerEnter(seat);
}

void CServerNotifyHandler::OnPlayerLeave(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (!TakenWhilePlaying()) return;
    const int32_t userId = WordAtByte(body, length, 0), chair = WordAtByte(body, length, 4);
    const int32_t tableNo = WordAtByte(body, length, 28), agreed = WordAtByte(body, length, 32);
    PlayerRecord* record = userId ? app->FindPlayer(userId) : nullptr;
    // Table, chair and seated state must all agree with the record found by id, so a late
    // notification for a place the player has already left cannot empty another seat.
    if (!record || record->tableNo != tableNo || record->chair != chair || record->lookOn) return;
    // The record was found by user id and the seat by chair. They may be the same slot or two
    // different ones, which is why both are cleared before the end.
    PlayerRecord* seat = app->GetSeat(chair);
    if (!seat) return;
    // The boxes come before the clearing because the onlooker's text needs the name of the player
    // in that chair. A player leaving their own chair sees a box only if the others agreed.
    if (chair == app->GetChairNo()) {
        if (app->IsLookOn())
            ShowBox(FormatText("%s 已经离开，旁观结束。", app->GetChairDisplayName(chair).c_str()),
                    10, 48, "pnf抱歉");
        else if (agreed)
            ShowBox("其他玩家同意您退出游戏！", 10, 48, "pnf胜利");
    }
    PlayerTable& table = app->GetPlayerTable();
    if (seat->userId != 0) {
        // The scene must be told first, since the next line wipes the details of the player who is
        // leaving.
        app->SceneOnPlayerLeave(seat);
        *seat = PlayerRecord{};
        table.seatedCount = std::max(table.seatedCount - 1, 0);
    }
    *record = PlayerRecord{};
}

void CServerNotifyHandler::OnTableInfo(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    std::vector<uint8_t> copy = CopyWithZero(body, length);
    // The seats are loaded before the scene is told, so it redraws from the new table.
    app->LoadSeatsFromTable(copy.data(), length);
    app->SceneOnSeatsChanged();
    const int32_t count = WordAtByte(body, length, 8);
    // The count is clamped so that a negative or oversized value cannot move the end of the seat
    // entries before byte 64 or past the room for kMaxSeats entries.
    const size_t end = kSeatEntriesAt + size_t(std::clamp(count, 0, kMaxSeats)) * SeatEntry::kSize;
    const size_t at = std::min(end, length);
    // The tail points into the copy and so is also followed by the added zero. If the body stops
    // at or before the end of the seat entries, the handler is still called, with length 0.
    OnTableInfoItem(copy.data() + at, length - at);
}

void CServerNotifyHandler::OnNotify211150(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // When the application does not accept the body, neither the round is shown nor the playing
    // state set.
    if (!app->OnTableState(body, length)) return;
    app->SceneShowEliminationRound();
    app->SetPlaying();
}

void CServerNotifyHandler::OnScoresUpdate(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    ByteCursor in(body, length);
    RankList& list = app->GetRankList();
    RankListHead head{};
    // Without a complete head the previous ranking stays as it was.
    if (!in.ReadRecordAt(0, head)) return;
    const int count = EntriesHeld(length, RankListHead::kSize, head.entryCount, RankEntry::kSize,
                                  kMaxRankEntries);
    // The head gets the number of entries really held, so that it agrees with the size of the list
    // even when the body claimed more.
    head.entryCount = count;
    list.head = head;
    // The old list is replaced, not merged: a player absent from this body is no longer ranked.
    list.entries.assign(size_t(count), RankEntry{});
    // The players still in the match are the entries not out; the own entry gives the own
    // rank and status.
    int left = 0;
    for (int i = 0; i < count; ++i) {
        RankEntry& entry = list.entries[size_t(i)];
        in.ReadRecordAt(RankListHead::kSize + size_t(i) * RankEntry::kSize, entry);
        // An entry with id 0 stays in the list but counts neither as a player left nor as a match
        // for anyone.
        if (entry.userId == 0) continue;
        if (entry.out == 0) ++left;
        // If the own entry is not in the list, the own rank and status keep their earlier values.
        if (entry.userId == app->GetUserID()) {
            app->GetMatchScreen().ownRank = entry.place;
            app->GetMatchScreen().ownStatus = entry.status;
        }
        if (TablePlayerRecord* player = app->FindTablePlayer(entry.userId)) {
            player->score = entry.score;
            player->silver = entry.silver;
            player->rankPlace = entry.place;
        }
    }
    app->GetMatchScreen().playersLeft = left;
    // Sorted only after the loop, which relies on list position i matching entry i of the body.
    app->SortRankList();
}

// This handler and those down to OnNotify211700 pass the received body itself, not a copy, so no
// zero byte is promised after it and the application has to go by the length.
void CServerNotifyHandler::OnNotify211910(const uint8_t* body, size_t length) {
    App()->SetSeatNames(body, length);
}

void CServerNotifyHandler::OnNotify211510(const uint8_t* body, size_t length) {
    App()->OnPlayerValues(body, length);
}

void CServerNotifyHandler::OnNotify211600(const uint8_t* body, size_t length) {
    App()->OnSeatValue1(body, length);
}

void CServerNotifyHandler::OnNotify211601(const uint8_t* body, size_t length) {
    App()->OnSeatValue2(body, length);
}

void CServerNotifyHandler::OnNotify211930(const uint8_t* body, size_t length) {
    App()->OnSilverScoreChanged(body, length);
}

void CServerNotifyHandler::OnNotify211931(const uint8_t* body, size_t length) {
    App()->OnSilverScoreChanged2(body, length);
}

void CServerNotifyHandler::OnNotify211700(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (app->LoadSeatsFromList(body, length)) app->SceneOnStatusCmd20();
}

void CServerNotifyHandler::OnNotify211430(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // The application takes the change first, so the view and the panel find its state already
    // updated when the command arrives. A body it does not accept is not passed on.
    if (app->OnPlayerStatus(body, length))
        SendBody(CMD_NOTIFY_211430, body, length, {app->GetGameView(), app->GetSidePanel()});
}

void CServerNotifyHandler::OnNotify211440(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (app->SetMemberFlag(body, length))
        SendBody(CMD_NOTIFY_211440, body, length, {app->GetGameView(), app->GetSidePanel()});
}

// ---- The match ----

void CServerNotifyHandler::OnMatchStatus27(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    app->SetMatchPhase(MATCH_PHASE_FINISHED);
    // The panel is sent status 26 without any data, while the scene gets status 27 with the body.
    // The phase is set before both, so each already finds the match finished.
    app->SendToObject(app->GetSidePanel(), CMD_MATCH_STATUS_26, 0, 0);
    std::vector<uint8_t> copy = CopyWithZero(body, length);
    app->SceneOnStatusCmd27(copy.data(), length);
}

void CServerNotifyHandler::OnMatchStatus29(const uint8_t* body, size_t length) {
    std::vector<uint8_t> copy = CopyWithZero(body, length);
    App()->SceneOnStatusCmd29(copy.data(), length);
}

void CServerNotifyHandler::OnMatchBegin(const uint8_t* /*body*/, size_t /*length*/) {
    CGameApp* app = App();
    // Set before the scene is told, so that it sees the started phase.
    app->SetMatchPhase(MATCH_PHASE_STARTED);
    app->SceneOnMatchBegin();
}

void CServerNotifyHandler::OnMatchCancelled(const uint8_t* /*body*/, size_t /*length*/) {
    App()->SceneShowSystemCancel();
}

void CServerNotifyHandler::OnSignUpDone(const uint8_t* /*body*/, size_t /*length*/) {
    App()->SceneOnSignUpDone();
}

void CServerNotifyHandler::OnWithdrawDone(const uint8_t* /*body*/, size_t /*length*/) {
    App()->SceneOnWithdrawDone();
}

void CServerNotifyHandler::OnSignUpFailed(const uint8_t* body, size_t length) {
    ShowSystemBoardText(body, length, 16, "报名失败,请重试!");
}

void CServerNotifyHandler::OnWithdrawFailed(const uint8_t* body, size_t length) {
    ShowSystemBoardText(body, length, 16, "退赛失败,请重试!");
}

void CServerNotifyHandler::OnMatchText(const uint8_t* body, size_t length) {
    // Unlike the sign-up and withdrawal failures there is no fallback here: an empty text reaches
    // the board as it is.
    App()->SceneShowSystemBoard(NotifyText(body, length, 24), kWhite, 16);
}

void CServerNotifyHandler::OnAdvanceInfo(const uint8_t* body, size_t length) {
    std::vector<uint8_t> copy = CopyWithZero(body, length);
    App()->SceneShowAdvanceInfo(copy.data(), length);
}

void CServerNotifyHandler::OnPlayerDetailAt(const uint8_t* body, size_t length) {
    std::vector<uint8_t> copy = CopyWithZero(body, length);
    App()->SceneShowPlayerDetailAt(copy.data(), length);
}

void CServerNotifyHandler::OnMatchStatus28(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // The number itself is the command's first parameter, where SendBody would put a pointer, so
    // receivers of CMD_MATCH_STATUS_28 must not treat it as an address.
    const intptr_t count = WordAtByte(body, length, 8);
    app->SendToObject(app->GetGameView(), CMD_MATCH_STATUS_28, count, 0);
    app->SendToObject(app->GetSidePanel(), CMD_MATCH_STATUS_28, count, 0);
}

// ---- Commands with the body ----

void CServerNotifyHandler::OnServerText(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    SendBody(CMD_SERVER_TEXT, body, length, {app->GetGameView(), app->GetSidePanel()});
}

void CServerNotifyHandler::OnPanelNotify(const uint8_t* body, size_t length) {
    SendBody(CMD_PANEL_NOTIFY, body, length, {App()->GetSidePanel()});
}

void CServerNotifyHandler::OnNotify211900(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // The panel comes first here, the reverse of the other handlers that send to both, so it is
    // the view that sees any change made to the shared copy.
    SendBody(CMD_AMULET_NOTICE, body, length, {app->GetSidePanel(), app->GetGameView()});
}

void CServerNotifyHandler::OnTableNotice(const uint8_t* body, size_t length) {
    SendBody(CMD_TABLE_NOTICE, body, length, {App()->GetGameView()});
}

void CServerNotifyHandler::OnNotify214100(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // This and the three handlers after it pass the body on unread. Nothing about the lottery is
    // kept here, so the view and the panel must each work it out from the bytes.
    SendBody(CMD_LOTTERY_STATE, body, length, {app->GetGameView(), app->GetSidePanel()});
}

void CServerNotifyHandler::OnNotify214101(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    SendBody(CMD_LOTTERY_STATE_2, body, length, {app->GetGameView(), app->GetSidePanel()});
}

void CServerNotifyHandler::OnNotify214102(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    SendBody(CMD_LOTTERY_DRAW, body, length, {app->GetGameView(), app->GetSidePanel()});
}

void CServerNotifyHandler::OnNotify214103(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    SendBody(CMD_LOTTERY_BROADCAST, body, length, {app->GetGameView(), app->GetSidePanel()});
}

void CServerNotifyHandler::OnNotify214110(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    SendBody(CMD_TASK_REWARD_FAILED, body, length, {app->GetGameView(), app->GetSidePanel()});
}
