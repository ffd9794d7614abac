// The game's notifications.
#include "game/qsjp_notify_handler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/event_record.h"
#include "framework/command_codes.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/notify_codes.h"
#include "game/qsjp_app.h"
#include "game/qsjp_game_client.h"
#include "game/qsjp_table_view.h"
#include "net/ozt_log.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/ini.h"
#include "rules/game_state_holder.h"
#include "services/qr_code_panel.h"
#include "services/ranking_panel.h"

namespace {

// Phrase numbers run from 0 to 11; DispatchCode drops a voice notification outside that range
// before it reaches the view.
constexpr int kVoicePhrases = 12;
constexpr size_t kNoticeTextSize = 1024;
// Byte offsets in the broadcast body. The notice text starts right after word 5 (bytes 20 to 23),
// and the broadcast text follows one full text field later: 24 + 1024 = 1048.
constexpr size_t kNoticeAt = 24, kBroadcastAt = 1048;
constexpr size_t kRankTextAt = 160, kRankTextSize = 256;
constexpr size_t kSeatNameSize = 16;
constexpr size_t kSilverShortLength = 16;   // needed silver in word 3
// The last word read is word 6 at byte 24, so 24 + 4 = 28 bytes are needed.
constexpr size_t kReturnToHallLength = 28;  // chair 4 ... silver change 24
constexpr size_t kRoundInfoLength = 912;
constexpr int32_t kPanelBit = 0x100;
constexpr int32_t CMD_TAKE_SILVER_FOR_START = 80000197;
constexpr const char* kSorryFace = "pnf抱歉";

std::string ReadSetting(const char* section, const std::string& key, const std::string& file) {
    return plat::GetPrivateProfileString(section, key, "", file);
}

// A missing key reads as 0. Versions from the server are accepted when above 0, so a version that
// was never stored cannot match one.
int ReadSettingInt(const char* section, const char* key, const std::string& file) {
    return plat::GetPrivateProfileInt(section, key, 0, file.c_str());
}

void WriteSetting(const char* section, const std::string& key, const std::string& value,
                  const std::string& file) {
    plat::WritePrivateProfileString(section, key.c_str(), value.c_str(), file.c_str());
}

}  // namespace

// Takes a text field out of a notification and drops its line breaks. An ini value is a single
// line, so a CR or LF inside the text would cut the value short and leave the rest behind as stray
// lines in the file.
std::string SettingText(const uint8_t* body, size_t length, size_t offset, size_t size) {
    std::string text = NotifyText(body, length, offset, size);
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
        text.end());
    return text;
}

// Null when there is no table view or it is of another type, so callers test the result before
// each use.
CQsjpTableView* CQsjpNotifyHandler::QsjpView() {
    return dynamic_cast<CQsjpTableView*>(CardView());
}

CQsjpApp* CQsjpNotifyHandler::QsjpApp() {
    return dynamic_cast<CQsjpApp*>(App());
}

std::string CQsjpNotifyHandler::NotifyMsgPath() {
    CQsjpApp* app = QsjpApp();
    return app ? app->GetNotifyMsgPath() : std::string();
}

std::string CQsjpNotifyHandler::GameIniPath() {
    CGameApp* app = App();
    return app ? app->GetGameIniPath() : std::string();
}

bool CQsjpNotifyHandler::IsOwnUser(const uint8_t* body, size_t length) {
    return NotifyWord(body, length, 0) == App()->GetUserID();
}

// The own level as kept in the seat's player record, where OnLastWeekRank puts it; 0 when the own
// chair has no record. The handlers enable the rank buttons when it is above 1.
int32_t CQsjpNotifyHandler::OwnRankValue() {
    const PlayerRecord* own = App()->GetSeat(App()->GetChairNo());
    return own ? own->levelId : 0;
}

void CQsjpNotifyHandler::OnNotify(int32_t code, const uint8_t* data, size_t length) {
    CCardNotifyHandler::OnNotify(code, data, length);
}

// Routes a code to its handler. True means the code belongs to this class, even if the handler
// then ignored the body as too short, meant for another user or without a view to show it. Codes
// not listed go on to the base class, so a new case here takes its code away from the base.
bool CQsjpNotifyHandler::DispatchCode(int32_t code, const uint8_t* body, size_t length) {
    switch (code) {
        case NTF_ROUND_INFO:
            OnRoundInfo(body, length);
            return true;
        case NTF_211080:
            OnNotify211080(body, length);
            return true;
        case NTF_SILVER_SHORT:
            OnSilverShortAtStart(body, length);
            return true;
        case NTF_GAME_STATE:
            OnGameStateUpdate(body, length);
            return true;
        case NTF_TABLE_NOTICE:
            if (CQsjpTableView* view = QsjpView())
                if (CQrCodePanel* qr = view->FindQrCodePanel()) qr->SetUp(body, length);
            return true;
        case NTF_225805:
            // The body goes on as raw bytes with its length, without passing through NotifyText.
            if (CQsjpApp* app = QsjpApp())
                app->SetNoticeText(reinterpret_cast<const char*>(body), length);
            return true;
        case NTF_400001:
            OnNotify400001(body, length);
            return true;
        case NTF_400002:
            OnNotify400002(body, length);
            return true;
        case NTF_400003:
            OnNotify400003(body, length);
            return true;
        case NTF_400005:
            OnNotify400005(body, length);
            return true;
        case NTF_400006:
            OnNotify400006(body, length);
            return true;
        case NTF_TICKETS_GAINED:
            OnTicketsGained(body, length);
            return true;
        case NTF_NOTIFY_MESSAGE:
            OnNotifyMessage(body, length);
            return true;
        case NTF_BROADCAST_MESSAGE:
            OnBroadcastMessage(body, length);
            return true;
        case NTF_LAST_WEEK_RANK:
            OnLastWeekRank(body, length);
            return true;
        case NTF_RANK_LIST:
            OnRankList(body, length);
            return true;
        case NTF_SIGN_IN_RESULT:
            OnSignInResult(body, length);
            return true;
        case NTF_TASK_REWARD_RESULT:
            OnTaskRewardResult(body, length);
            return true;
        case NTF_401008:
            OnNotify401008(body, length);
            return true;
        case NTF_VIEW_19840340:
            if (CQsjpTableView* view = QsjpView()) view->ScheduleDealFinish();
            return true;
        case NTF_VIEW_19840341:
            OnEngineNotify41(body, length);
            return true;
        case NTF_VIEW_19840343: {
            const int32_t chair = NotifyWord(body, length, 0);
            const int32_t phrase = NotifyWord(body, length, 1);
            if (!IsTableChair(chair) || phrase < 0 || phrase >= kVoicePhrases) return true;
            if (CQsjpTableView* view = QsjpView()) view->OnVoicePhrase(chair, phrase);
            return true;
        }
        default:
            return CCardNotifyHandler::DispatchCode(code, body, length);
    }
}

// Starts a round: the app is marked as playing and the holder gets the start record before the
// view is told, so the view finds both up to date when it reacts.
void CQsjpNotifyHandler::OnRoundInfo(const uint8_t* body, size_t length) {
    App()->SetPlaying();
    if (auto* holder = dynamic_cast<CQsjpGameStateHolder*>(Holder()))
        holder->SetStartRecord(body, length);
    if (CCardTableView* view = CardView()) view->OnRoundInfo(body, length);
}

void CQsjpNotifyHandler::OnTableInfoItem(const uint8_t* body, size_t length) {
    // The item is a start record: a shorter one is not a game in progress.
    if (!body || length < kRoundInfoLength) return;
    // From here a table joined in mid-game takes the same path as a round that has just started.
    OnRoundInfo(body, length);
}

// Ends a round in the reverse sense of OnRoundInfo: the playing mark is cleared, the result is
// stored and applied to the app, and the view's game-end step comes last, when the new figures are
// in place.
void CQsjpNotifyHandler::OnNotify211080(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    app->ClearPlaying();
    if (auto* holder = dynamic_cast<CQsjpGameStateHolder*>(Holder()))
        holder->SetResultRecord(body, length);
    app->ApplyGameResult(body, length);
    if (CQsjpTableView* view = QsjpView()) view->OnGameEnd();
}

// Replaces the game state. The table is reset before the new state is copied in, and the view's
// last step runs after the player list has been refreshed.
void CQsjpNotifyHandler::OnGameStateUpdate(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (CCardTableView* view = CardView()) view->InitTable();
    // The copy is bounded by the smaller of body and record: a longer body is cut at the record's
    // size, and a shorter one leaves the rest of the old state as it was.
    if (uint8_t* state = app->GetGameState())
        std::memcpy(state, body, std::min(length, sizeof(GameStateRecord)));
    // In a match the side panel is sent a list update of its own; otherwise the app refreshes the
    // ordinary user list.
    if (app->IsMatchMode())
        app->SendToObject(app->GetSidePanel(), CMD_MATCH_LIST_UPDATE, 0, 0);
    else
        app->RefreshUserList();
    if (CCardTableView* view = CardView()) view->OnMatchState12();
}

// Tells the table that a player has left and the game is over. The base class handling runs first
// and for any length; a body too short for the chair and the figures skips just the message.
void CQsjpNotifyHandler::OnReturnToHall(const uint8_t* body, size_t length) {
    CServerNotifyHandler::OnReturnToHall(body, length);
    if (length < kReturnToHallLength) {
        OztLog("notification %d: %zu bytes, no game text", int(NTF_RETURN_TO_HALL), length);
        return;
    }
    const int32_t chair = NotifyWord(body, length, 1);
    if (!IsTableChair(chair)) return;
    CGameApp* app = App();
    if (CQsjpApp* qsjp = QsjpApp()) qsjp->SetReturnedToHall(1);
    if (plat::HWND main = app->GetMainWindowHandle()) plat::SetForegroundWindow(main);
    const std::string name = app->GetChairDisplayName(chair);
    // A nonzero word 2 means a forced exit, and the text then names the penalty. Words 5 and 6
    // hold score and silver as signed changes, so they are negated to read as amounts taken: -500
    // is shown as 500. Negating in 64 bits and then clamping keeps the lowest 32-bit value from
    // overflowing; it is shown as 2147483647.
    const std::string text =
        NotifyWord(body, length, 2)
            ? FormatText("%s 已经强行退出，游戏结束。(扣除%d两,%d分)", name.c_str(),
                         ClampToInt32(-int64_t(NotifyWord(body, length, 6))),
                         ClampToInt32(-int64_t(NotifyWord(body, length, 5))))
            : FormatText("%s 已经离开，游戏结束。", name.c_str());
    app->ShowMessageBox2(text, 10, 48, kSorryFace);
}

// After the base class handling, the view is told if word 0 is not a look-on user and bit 0x100 is
// set in word 2. Other bits alone do not reach the view.
void CQsjpNotifyHandler::OnPanelNotify(const uint8_t* body, size_t length) {
    CServerNotifyHandler::OnPanelNotify(body, length);
    if (App()->IsLookOnUser(NotifyWord(body, length, 0))) return;
    if (!(NotifyWord(body, length, 2) & kPanelBit)) return;
    if (CQsjpTableView* view = QsjpView()) view->OnPanelNotify(body, length);
}

// Offers to fetch the missing silver when a start was refused. A body without word 3 is dropped
// whole, before the start button or the box is shown.
void CQsjpNotifyHandler::OnSilverShortAtStart(const uint8_t* body, size_t length) {
    if (length < kSilverShortLength) {
        OztLog("notification %d dropped: %zu bytes", int(NTF_SILVER_SHORT), length);
        return;
    }
    CGameApp* app = App();
    CCardTableView* view = CardView();
    // The start button is brought back first, so the player can try again whatever the answer to
    // the box is.
    if (view) view->ShowStartButton();
    const PlayerRecord* own = app->GetSeat(app->GetChairNo());
    // Word 3 is the silver needed: with 5000 needed and 1200 owned, 3800 is missing. Without an
    // own seat record the owned silver counts as 0. The difference is taken in 64 bits and clamped
    // to fit the text and the event.
    const int32_t missing =
        ClampToInt32(int64_t(NotifyWord(body, length, 3)) - (own ? own->silver : 0));
    const std::string text =
        FormatText("您的银子不够了（还差%d两），无法开始游戏！是否从保险箱中取银？", missing);
    EventRecord ok, cancel;
    const int32_t target = view ? view->GetId() : 0;
    // OK carries the missing amount as the event's parameter, so the receiver need not work it out
    // again. Both answers are addressed to the table view, or to id 0 if there is none.
    MakeEventRecord(&ok, target, CMD_TAKE_SILVER_FOR_START, missing, 0);
    MakeEventRecord(&cancel, target, CMD_CHARGE_BUTTON, 0, 0);
    app->ShowMessageBox(text, &ok, &cancel, 15, 53, kSorryFace);
}

// Takes in the own user's rank, level and sign-in values. It is ignored for other users and while
// looking on, since the figures would otherwise land on the wrong player's seat record.
void CQsjpNotifyHandler::OnLastWeekRank(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (!IsOwnUser(body, length) || app->IsLookOn()) return;
    // Takes a byte offset, not a word index: word(48) reads word 12.
    auto word = [&](size_t offset) { return NotifyWord(body, length, offset / 4); };
    CQsjpTableView* view = QsjpView();
    if (view) {
        view->SetRankValues(word(48), word(52));
        view->SetSignInValues(word(36), word(40), word(44));
    }
    // Stored ahead of the early return below, because OnRankList and others read the level back
    // through OwnRankValue to decide on the rank buttons.
    if (PlayerRecord* own = app->GetSeat(app->GetChairNo())) own->levelId = word(24);
    // The sign-in panel opens by itself for a player with a level above 0 whose second sign-in
    // value is still 0.
    if (view && word(24) > 0 && word(40) == 0) view->ShowSignInPanel();
    // Keyed by user id, so several accounts playing from the same ini file keep separate texts.
    WriteSetting("LastWeekRank", std::to_string(app->GetUserID()),
                 SettingText(body, length, kRankTextAt, kRankTextSize), GameIniPath());
    // A nonzero word here means the rank list has to be fetched. The board value is then left to
    // OnRankList, and the week rank value is not set on this path.
    if (word(32)) {
        if (auto* client = dynamic_cast<CQsjpGameClient*>(app->GetGameClient()))
            client->RequestRankList();
        return;
    }
    if (view) {
        view->ShowOwnBoardValue(word(20));
        view->SetWeekRankValue(word(28));
    }
}

// Stores a seat's value and name in the app. Callers do this before RefreshBoard, so the board is
// redrawn from the new data. The name field is 16 bytes from nameAt, and the copy is limited to
// the size of the target text.
void CQsjpNotifyHandler::SetSeatInfo(int chair, int32_t value, const uint8_t* body, size_t length,
                                     size_t nameAt) {
    SeatPlayerInfo info;
    info.seat = chair;
    info.value = value;
    const std::string name = NotifyText(body, length, nameAt, kSeatNameSize);
    std::memcpy(info.text, name.data(), std::min(name.size(), sizeof info.text));
    if (CQsjpApp* app = QsjpApp()) app->SetSeatPlayerInfo(info);
}

// Updates one seat: chair in word 3, board value in word 5, level in word 6, name at byte 64. The
// seat data is stored even without a view; the own chair also gets its rank display updated.
void CQsjpNotifyHandler::OnRankList(const uint8_t* body, size_t length) {
    const int32_t chair = NotifyWord(body, length, 3);
    if (!IsTableChair(chair)) return;
    const int32_t value = NotifyWord(body, length, 5), second = NotifyWord(body, length, 6);
    SetSeatInfo(chair, second, body, length, 64);
    CQsjpTableView* view = QsjpView();
    if (!view) return;
    if (chair == App()->GetChairNo()) {
        view->ShowOwnBoardValue(value);
        view->EnableRankButtons(OwnRankValue() > 1);
        if (value > 0) view->ShowRankMark(1);
        // The second value is the own level (the rank word of the player record), not a task.
        view->SetOwnRankValue(second);
    }
    view->RefreshBoard(chair);
}

// Updates chairs 0 to 2 at once. Their values are words 0 to 2, and the 16-byte names follow at
// bytes 12, 28 and 44. Chairs nobody sits on are skipped and keep what was stored for them.
void CQsjpNotifyHandler::OnNotify400001(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    CQsjpTableView* view = QsjpView();
    for (int chair = 0; chair < 3; ++chair) {
        if (!app->IsChairTaken(chair)) continue;
        SetSeatInfo(chair, NotifyWord(body, length, size_t(chair)), body, length,
                    12 + kSeatNameSize * size_t(chair));
        if (view) view->RefreshBoard(chair);
    }
    if (!view) return;
    view->EnableRankButtons(OwnRankValue() > 1);
    const int own = app->GetChairNo();
    // The chair number doubles as the word index, so it must be checked first: a negative one
    // would turn into a huge index in the cast.
    if (own >= 0 && own < 3) view->SetOwnRankValue(NotifyWord(body, length, size_t(own)));
}

// The single-seat form of OnNotify400001: chair in word 1, value in word 2, name right behind them
// at byte 12. The own rank display changes when the chair is the own one.
void CQsjpNotifyHandler::OnNotify400002(const uint8_t* body, size_t length) {
    const int32_t chair = NotifyWord(body, length, 1);
    if (!IsTableChair(chair) || !App()->IsChairTaken(chair)) return;
    const int32_t value = NotifyWord(body, length, 2);
    SetSeatInfo(chair, value, body, length, 12);
    CQsjpTableView* view = QsjpView();
    if (!view) return;
    view->RefreshBoard(chair);
    if (chair != App()->GetChairNo()) return;
    view->EnableRankButtons(OwnRankValue() > 1);
    view->SetOwnRankValue(value);
}

void CQsjpNotifyHandler::OnNotify400003(const uint8_t* body, size_t length) {
    if (CQsjpTableView* view = QsjpView())
        view->SetRankValues(NotifyWord(body, length, 0), NotifyWord(body, length, 1));
}

void CQsjpNotifyHandler::OnNotify400005(const uint8_t* body, size_t length) {
    // This value is for onlookers; a seated player's board value comes from OnLastWeekRank or
    // OnRankList.
    if (!App()->IsLookOn()) return;
    if (CQsjpTableView* view = QsjpView()) view->ShowOwnBoardValue(NotifyWord(body, length, 4));
}

void CQsjpNotifyHandler::OnNotify401008(const uint8_t* body, size_t length) {
    if (CQsjpTableView* view = QsjpView())
        if (CRankingPanel* panel = view->GetRankingPanel()) panel->Fill(body, length);
}

// Further data is requested when the count is above 0, but the view gets the count either way, so
// it also learns of a zero.
void CQsjpNotifyHandler::OnNotify400006(const uint8_t* body, size_t length) {
    const int32_t count = NotifyWord(body, length, 0);
    if (count > 0)
        if (auto* client = dynamic_cast<CQsjpGameClient*>(App()->GetGameClient()))
            client->Request400008();
    if (CQsjpTableView* view = QsjpView()) view->OnExchangeActivity(count);
}

void CQsjpNotifyHandler::OnSignInResult(const uint8_t* body, size_t length) {
    if (!IsOwnUser(body, length)) return;
    CGameApp* app = App();
    CQsjpTableView* view = QsjpView();
    // Word 9 is an error flag, nonzero on failure, the opposite sense of the success word in
    // OnTaskRewardResult. On failure the sign-in is still marked as done in the view, and no
    // reward is shown or added.
    if (NotifyWord(body, length, 9)) {
        app->ShowMessageBox("签到系统异常！", nullptr, nullptr, 10, 52, kSorryFace);
        if (view) view->MarkSignInDone();
        return;
    }
    const int32_t silver = NotifyWord(body, length, 4), experience = NotifyWord(body, length, 5);
    if (view) {
        view->SetSignInValues(NotifyWord(body, length, 6), NotifyWord(body, length, 7),
                              NotifyWord(body, length, 8));
        view->ShowSignInReward(body, length);
        view->GiveOwnExperience(experience);
    }
    app->ShowChatLine(
        FormatText(" <z=kq系统通知> 恭喜您签到成功，获得<c=255> %d <>两银子和<c=255> "
                   "%d <>点经验 \r\n",
                   silver, experience));
}

void CQsjpNotifyHandler::OnTaskRewardResult(const uint8_t* body, size_t length) {
    if (!IsOwnUser(body, length)) return;
    CGameApp* app = App();
    // Word 4 is a success flag: zero means the reward was refused, and neither the view nor the
    // experience is touched.
    if (!NotifyWord(body, length, 4)) {
        app->ShowMessageBox("领取任务奖励失败！", nullptr, nullptr, 10, 52, kSorryFace);
        return;
    }
    const int32_t silver = NotifyWord(body, length, 5), experience = NotifyWord(body, length, 6);
    if (CQsjpTableView* view = QsjpView()) {
        view->ShowTaskReward(body, length);
        view->GiveOwnExperience(experience);
    }
    app->ShowChatLine(
        FormatText(" <z=kq系统通知> 恭喜您领取任务奖励成功，获得<c=255> %d "
                   "<>两银子和<c=255> %d <>点经验 \r\n",
                   silver, experience));
}

void CQsjpNotifyHandler::OnTicketsGained(const uint8_t* body, size_t length) {
    if (!IsOwnUser(body, length)) return;
    App()->ShowChatLine(FormatText(" <z=kq系统通知> 恭喜您获得<c=255> %d <>张兑换券 \r\n",
                                   NotifyWord(body, length, 1)));
    if (CQsjpTableView* view = QsjpView()) view->ShowTicketsGained(body, length);
}

// Compares the server's notice and broadcast versions with the stored ones. If both match, the
// texts come from the local file without a request; if either differs, both are asked for again.
// OnBroadcastMessage stores texts and versions together, which is what makes this comparison work.
void CQsjpNotifyHandler::OnNotifyMessage(const uint8_t* body, size_t length) {
    const int32_t notice = NotifyWord(body, length, 0), broadcast = NotifyWord(body, length, 1);
    if (notice <= 0 || broadcast <= 0) return;
    const std::string file = NotifyMsgPath();
    const int storedNotice = ReadSettingInt("notify", "version", file);
    const int storedBroadcast = ReadSettingInt("broadcast", "version", file);
    if (storedNotice == notice && storedBroadcast == broadcast) {
        CQsjpTableView* view = QsjpView();
        if (!view) return;
        // Limits a stored text to 1023 bytes, the same limit OnBroadcastMessage applies to texts
        // fresh from the server.
        auto cut = [](std::string text) {
            if (text.size() >= kNoticeTextSize) text.resize(kNoticeTextSize - 1);
            return text;
        };
        view->SetNoticeTexts(cut(ReadSetting("notify", "msg", file)),
                             cut(ReadSetting("broadcast", "msg", file)));
        // The key holds the version this user has read, not a yes or no. With user 1001 and stored
        // version 7, "1001_read" = 7 means read; once version 8 is stored, the same entry counts
        // as unread without being cleared.
        const std::string readKey = std::to_string(App()->GetUserID()) + "_read";
        view->SetNoticeRead(ReadSettingInt("notify", readKey.c_str(), file) == storedNotice);
        return;
    }
    if (auto* client = dynamic_cast<CQsjpGameClient*>(App()->GetGameClient()))
        client->Request400010();
}

// Stores new texts for later sessions and shows them now. Both comparisons with the stored
// versions must come before the writes below, which overwrite those versions and would make every
// message look already known.
void CQsjpNotifyHandler::OnBroadcastMessage(const uint8_t* body, size_t length) {
    const int32_t notice = NotifyWord(body, length, 4), broadcast = NotifyWord(body, length, 5);
    if (notice <= 0 || broadcast <= 0) return;
    const std::string file = NotifyMsgPath();
    CQsjpTableView* view = QsjpView();
    if (notice != ReadSettingInt("notify", "version", file) && view) view->SetNoticeRead(0);
    if (broadcast != ReadSettingInt("broadcast", "version", file)) {
        const plat::SYSTEMTIME today = plat::GetLocalTime();
        // A new broadcast sets this user's entry for today to 0. The key is the user id, an
        // underscore and the date as eight digits, so users and days do not share an entry.
        WriteSetting("broadcast",
                     FormatText("%d_%04d%02d%02d", App()->GetUserID(), int(today.wYear),
                                int(today.wMonth), int(today.wDay)),
                     "0", file);
    }
    const std::string noticeText = SettingText(body, length, kNoticeAt, kNoticeTextSize - 1);
    const std::string broadcastText = SettingText(body, length, kBroadcastAt, kNoticeTextSize - 1);
    WriteSetting("notify", "version", std::to_string(notice), file);
    WriteSetting("broadcast", "version", std::to_string(broadcast), file);
    WriteSetting("notify", "msg", noticeText, file);
    WriteSetting("broadcast", "msg", broadcastText, file);
    // The view gets the very strings that were stored, line breaks removed, so a later start from
    // the file shows the same texts.
    if (view) view->SetNoticeTexts(noticeText, broadcastText);
}

void CQsjpNotifyHandler::OnEngineNotify41(const uint8_t* body, size_t length) {
    // Word 3 must be a chair at the table before the view gets the body.
    if (!IsTableChair(NotifyWord(body, length, 3))) return;
    if (CQsjpTableView* view = QsjpView()) view->OnBombScored(body, length);
}
