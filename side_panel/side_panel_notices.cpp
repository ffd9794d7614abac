// The side panel's notice writers: every line the game writes into the chat box besides what
// the user types. Names and texts that players chose go in through FormatChatLine, escaped; the
// server's own texts stay markup.
#include <algorithm>
#include <cstring>

#include "engine_ui/rich_text.h"
#include "framework/chat_line.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "rules/game_state_holder.h"
#include "side_panel/advert_bar.h"
#include "side_panel/chat_box.h"
#include "side_panel/side_panel.h"
#include "side_panel/user_list_bar.h"
#include "side_panel/user_list_block.h"

namespace {

// Turns notification records and app state into lines of the chat box. A writer that takes a
// SideRecord first reads the words it needs and returns without writing when one is absent, then
// picks a format and appends the result. FormatText puts its text arguments in as markup, while
// FormatChatLine escapes them unless they are wrapped in Markup, so the choice between the two
// decides whether tags inside a text take effect. Seat lines share HidesSeats to choose between a
// wording with the table number and one without it, and changes of seat also refresh or reset the
// advert bar's score history.
constexpr int kRed = 255;
constexpr int kOlive = 2906200;
constexpr int kSteelBlue = 10715996;
constexpr char kMemberIcon[] = "<m=kq蓝钻>";
constexpr char kPrivilegedStyle[] = "<c=255,e=b,s=240>";
constexpr char kSystemNotice[] = " <z=kq系统通知> ";

// The table's number as players count them, from 1; the server's number is taken wide.
int32_t ShownTableNo(int32_t tableNo) {
    // The sum is made in 64 bits because 2147483647 + 1 would overflow an int32_t before the clamp
    // could act. Table 0 is shown as 1.
    return ClampToInt32(int64_t(tableNo) + 1);
}

}  // namespace

// Without an app this answers false, so a caller that goes on to read names or table numbers has
// to check the app itself.
bool CSidePanel::HidesSeats() const {
    CGameApp* app = GetGameApp();
    return app && app->IsPlayerListHidden() && !app->IsLookOn();
}

// Without an advert bar it returns before touching the app, so the stored history then stays as it
// was. With one, the app's history is cleared first, because the refresh is meant to show the
// emptied state.
void CSidePanel::ResetScoreHistory() {
    auto* bar = dynamic_cast<CAdvertBar*>(Bar("AdvertBar"));
    if (!bar) return;
    if (CGameApp* app = GetGameApp()) app->ClearScoreHistory();
    bar->RefreshScoreHistory();
}

// Server and room names go through FormatText, so tags in them take effect. The table number comes
// from the app, not from a record: a stored 4 is shown as 5.
void CSidePanel::WriteWelcome() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    if (HidesSeats()) {
        AppendChat(FormatText(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s\r\n", kSteelBlue,
                              app->GetServerName().c_str(), app->GetRoomName().c_str()));
    } else {
        AppendChat(FormatText(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n",
                              kSteelBlue, app->GetServerName().c_str(), app->GetRoomName().c_str(),
                              ShownTableNo(app->GetTableNo())));
    }
}

// Dereferences the app unchecked, so callers must have tested it, as WritePlayerEnter and
// WritePlayerLeave do. The formats must match the arguments: hiddenFormat takes the colour and the
// name, tableFormat takes the colour, the name and the table number.
void CSidePanel::WriteSeatLine(const PlayerRecord& record, const char* hiddenFormat,
                               const char* tableFormat) {
    CGameApp* app = GetGameApp();
    const std::string name = app->GetUserDisplayName(record.userId);
    if (HidesSeats()) {
        AppendChat(FormatChatLine(hiddenFormat, kRed, name));
    } else {
        AppendChat(FormatChatLine(tableFormat, kRed, name, ShownTableNo(record.tableNo)));
    }
}

// The history is only refreshed here, not cleared, so scores already stored survive another
// player's arrival.
void CSidePanel::WritePlayerEnter(PlayerRecord* record) {
    if (!record || !GetGameApp()) return;
    WriteSeatLine(*record, " <c=%d>%s进入 \r\n", " <c=%d>%s进入第%d桌 \r\n");
    if (auto* bar = dynamic_cast<CAdvertBar*>(Bar("AdvertBar"))) bar->RefreshScoreHistory();
}

void CSidePanel::WritePlayerLeave(PlayerRecord* record) {
    if (!record || !GetGameApp()) return;
    WriteSeatLine(*record, " <c=%d>%s离开 \r\n", " <c=%d>%s离开第%d桌 \r\n");
    // Wipes the caller's record, so this must come after WriteSeatLine, which reads the user id
    // and table number from it, and the caller can't use those fields afterwards. PlayerRecord has
    // to stay plain data: a member such as a string would be corrupted by the memset.
    std::memset(static_cast<void*>(record), 0, sizeof(PlayerRecord));
    ResetScoreHistory();
}

// A privileged user's arrival as a spectator writes nothing at all.
void CSidePanel::WriteLookonEnter(PlayerRecord* record) {
    CGameApp* app = GetGameApp();
    if (!record || !app || app->IsPrivilegedUser(record->userId)) return;
    AppendChat(
        FormatChatLine(" <c=%d>%s进入旁观 \r\n", kOlive, app->GetUserDisplayName(record->userId)));
}

void CSidePanel::WriteLookonLeave(PlayerRecord* record) {
    CGameApp* app = GetGameApp();
    if (!record || !app) return;
    // Being privileged suppresses only the line. The look permit below is removed for every
    // spectator who leaves, so this test must not become an early return.
    if (!app->IsPrivilegedUser(record->userId))
        AppendChat(FormatChatLine(" <c=%d>%s退出旁观 \r\n", kOlive,
                                  app->GetUserDisplayName(record->userId)));
    auto* bar = dynamic_cast<CUserListBar*>(Bar("UserListBar"));
    // The block is tested separately because the bar can exist without one.
    if (bar && bar->GetBlock()) bar->GetBlock()->RemoveLookPermit(*record);
}

void CSidePanel::WriteRandomSeated() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    // When seats are hidden the line says only that seating succeeded and the game starts, so the
    // table number isn't given away.
    if (HidesSeats()) {
        AppendChat(" <c=255>随机分桌成功，游戏开始\r\n");
    } else {
        AppendChat(
            FormatText(" <c=255>您已经被随机分配到第%d桌\r\n", ShownTableNo(app->GetTableNo())));
    }
    ResetScoreHistory();
}

// The number is read from the app, so the app must already hold the new table when this runs.
void CSidePanel::WriteTableChanged() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    AppendChat(FormatText(" <c=255>您已经被换到第%d桌\r\n", ShownTableNo(app->GetTableNo())));
    ResetScoreHistory();
}

// The words at 0, 8, 12 and 16 are required, so a record under 20 bytes writes nothing. The kind
// selects the wording, and amount is the sum moved while silver is the balance afterwards.
void CSidePanel::WriteSafeBoxNotice(const SideRecord& record) {
    CGameApp* app = GetGameApp();
    int32_t userId, kind, amount, silver;
    if (!app || !record.Word(0, userId) || !record.Word(8, kind) || !record.Word(12, amount) ||
        !record.Word(16, silver))
        return;
    const std::string name = app->GetUserName(userId);
    const std::string head = kSystemNotice;
    switch (kind) {
        case 1:
            AppendChat(
                FormatChatLine(" <z=kq系统通知> <c=255>%s<>从保险箱中取出<c=255>%d<>两银子, "
                               "现有<c=255>%d<>两银子 \r\n",
                               name, amount, silver));
            break;
        case 2:
            AppendChat(
                FormatChatLine(" <z=kq系统通知> <c=255>%s<>存入<c=255>%d<>两银子到保险箱, "
                               "现有<c=255>%d<>两银子 \r\n",
                               name, amount, silver));
            break;
        case 3:
            // This wording has no balance, so silver is left out here although the record must
            // still contain it.
            AppendChat(FormatChatLine(
                " <z=kq系统通知> <c=255>%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n", name, "游戏",
                amount));
            break;
        case 4:
            // The user's own reward is addressed directly and needs no name; somebody else's names
            // the player, escaped by FormatChatLine.
            if (userId == app->GetUserID()) {
                AppendChat(
                    FormatChatLine(" <z=kq系统通知> 您领取了<c=255>%d<>两银子奖励到游戏, "
                                   "现有<c=255>%d<>两银子 \r\n",
                                   amount, silver));
            } else {
                AppendChat(
                    FormatChatLine(" <z=kq系统通知> <c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, "
                                   "现有<c=255>%d<>两银子 \r\n",
                                   name, amount, silver));
            }
            break;
        default:
            // An unknown kind leaves the method, so the base silver line below is skipped as well.
            return;
    }
    int32_t base = 0;
    // The word at 20 is optional: a 20-byte record ends here with its main line already written.
    // The base line appears only for a positive value that differs from the holder's score, so 500
    // against a held 500 writes nothing and 500 against 200 does. Without a holder it is written.
    if (!record.Word(20, base) || base <= 0) return;
    CGameStateHolder* holder = app->GetGameStateHolder();
    if (holder && base == holder->GetBaseScore()) return;
    AppendChat(FormatText(" <z=kq系统通知> 当前基础银为<c=255>%d<>两 \r\n", base));
}

// The furthest word read is at 40, so the record needs at least 44 bytes, whichever destination it
// names.
void CSidePanel::WriteChargeResult(const SideRecord& record) {
    CGameApp* app = GetGameApp();
    int32_t userId, destination, currency, gameId, total, amount, flags;
    if (!app || !record.Word(0, userId) || !record.Word(4, destination) ||
        !record.Word(8, currency) || !record.Word(12, gameId) || !record.Word(24, total) ||
        !record.Word(32, amount) || !record.Word(40, flags))
        return;
    // Currency indexes both tables below, which have three entries each. A value such as 3 or -1
    // would read outside them, so it gets the general success line instead. A new currency needs
    // an entry in both tables and a wider range here.
    if (currency < 0 || currency > 2) {
        AppendChat(" <z=kq系统通知> 充值成功 \r\n");
        return;
    }
    // Bit 0 wins over bit 1, so flags 3 gives the same prefix as flags 1; with neither bit set the
    // prefix is empty.
    const char* prefix = (flags & 1) ? "充值成功 " : (flags & 2) ? "充值活动奖励成功 " : "";
    static const char* const kAmounts[] = {"银子<c=255>%d<>两", "积分<c=255>%d<>",
                                           "通宝<c=255>%d<>"};
    static const char* const kGains[] = {
        "%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n",
        "%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n",
        "%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n",
    };
    // The formats take prefix, amount and total in that order. With currency 0, flags 1, amount
    // 100 and total 500 the text reads 充值成功 得到了100两银子, 现有500两银子. Only destination 2 uses it;
    // destinations 0 and 1 use currencyAmount, which has no balance.
    const std::string gain = FormatText(kGains[currency], prefix, amount, total);
    const std::string currencyAmount = FormatText(kAmounts[currency], amount);
    std::string line;
    switch (destination) {
        case 0:
            line = FormatText(" <z=kq系统通知> 您%s得到了%s, 请到保险箱领取 \r\n", prefix,
                              currencyAmount.c_str());
            break;
        case 1:
            line = FormatText(" <z=kq系统通知> 您%s得到了%s, 请到后备箱领取 \r\n", prefix,
                              currencyAmount.c_str());
            break;
        case 2:
            // The game is compared before the user, so the user id only matters for a charge to
            // the game being played.
            if (gameId != app->GetGameID()) {
                line = FormatText(" <z=kq系统通知> 您在其他游戏%s", gain.c_str());
            } else if (userId == app->GetUserID()) {
                line = FormatText(" <z=kq系统通知> 您%s", gain.c_str());
            } else {
                // The gain already contains colour tags, so it is wrapped in Markup to pass
                // unescaped, while the player's name beside it is escaped.
                line = FormatChatLine(" <z=kq系统通知> 玩家【%s】%s", app->GetUserName(userId),
                                      Markup{gain});
            }
            break;
        default:
            break;  // an empty line
    }
    AppendChat(line);
}

namespace {
// The lottery's counters as the two state records and the draw record store them.
struct LotteryCounts {
    // The two state records hold these six words in different orders: remaining is at 4 in one and
    // at 12 in the other, maximum at 16 and at 4. The writers therefore fill the fields one by
    // one, and copying the record over the struct would mix them up.
    int32_t notifyId, remaining, played, perDraw, maximum, used;
};
// The fallback for a state record without a text of its own. It formats numbers only, so there is
// nothing to escape.
std::string CountsLine(int32_t self, const LotteryCounts& c) {
    return FormatText("myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                      self, c.notifyId, c.remaining, c.played, c.perDraw, c.maximum, c.used);
}
}  // namespace

void CSidePanel::WriteLotteryState(const SideRecord& record) {
    CGameApp* app = GetGameApp();
    LotteryCounts c{};
    if (!app || !record.Word(0, c.notifyId) || !record.Word(4, c.remaining) ||
        !record.Word(8, c.played) || !record.Word(12, c.perDraw) || !record.Word(16, c.maximum) ||
        !record.Word(20, c.used))
        return;
    // A text from offset 40 replaces the counts line entirely. All six counters must still be
    // present, even when the text is what gets shown.
    const std::string text = record.Text(40);
    AppendChat(text.empty() ? CountsLine(app->GetUserID(), c) : text);
}

void CSidePanel::WriteLotteryState2(const SideRecord& record) {
    CGameApp* app = GetGameApp();
    LotteryCounts c{};
    if (!app || !record.Word(0, c.notifyId) || !record.Word(4, c.maximum) ||
        !record.Word(8, c.perDraw) || !record.Word(12, c.remaining) || !record.Word(16, c.played) ||
        !record.Word(20, c.used))
        return;
    // The text starts at 24 here, directly after the last counter, and not at 40 as in
    // WriteLotteryState.
    const std::string text = record.Text(24);
    AppendChat(text.empty() ? CountsLine(app->GetUserID(), c) : text);
}

void CSidePanel::WriteLotteryDraw(const SideRecord& record) {
    int32_t result, count, remaining, used, played, perDraw, maximum;
    if (!GetGameApp() || !record.Word(4, result) || !record.Word(8, count) ||
        !record.Word(12, remaining) || !record.Word(16, used) || !record.Word(20, played) ||
        !record.Word(24, perDraw) || !record.Word(28, maximum))
        return;
    // The prize field ends at 48, where the code begins, so a prize that fills all 16 bytes
    // without a zero doesn't run into the code.
    const std::string prize = record.Text(32, 16), code = record.Text(48);
    // Here the prize field is shown alone as a notice, without counters. Result 0 with count 3 is
    // still a draw: it shows the code when there is one, otherwise the prize followed by 3.
    if (result < 0 || (result == 0 && count == 0)) {
        AppendChat(FormatText(" <z=kq系统通知> %s\r\n", prize.c_str()));
    } else if (!code.empty()) {
        AppendChat(
            FormatText("抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                       prize.c_str(), code.c_str(), remaining, played, perDraw, maximum, used));
    } else {
        AppendChat(FormatText("抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                              prize.c_str(), count, remaining, played, perDraw, maximum, used));
    }
}

void CSidePanel::WriteLotteryBroadcast(const SideRecord& record) {
    int32_t kind = 0;
    // Only kind 1 is written. Its word lies right behind the 16-byte sender field, which is why
    // the sender is read with a size limit.
    if (!GetGameApp() || !record.Word(16, kind) || kind != 1) return;
    AppendChat(FormatChatLine(" <z=kq系统通知> 收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n",
                              record.Text(0, 16), record.Text(52)));
}

void CSidePanel::WriteServerText(const SideRecord& record) {
    if (!GetGameApp()) return;
    // The text is an argument and never the format itself, so a percent sign in it stays an
    // ordinary character.
    AppendChat(FormatText(" <z=kq系统通知> %s\r\n", record.Text(0).c_str()));
}

void CSidePanel::WriteTaskRewardFailed(const SideRecord& record) {
    int32_t status = 0;
    // Status 0 is the one that writes the line. The word follows the 32-byte text, so a record
    // under 36 bytes writes nothing.
    if (!GetGameApp() || !record.Word(32, status) || status != 0) return;
    AppendChat(
        FormatText(" <z=kq系统通知> 任务领奖失败：<c=255>%s<>\r\n", record.Text(0, 32).c_str()));
}

// Byte 0 must be 1. User ids start at 4 and points at 36, four bytes per chair, so chair 2 has its
// id at 12 and its points at 44. That leaves room for eight ids: chair 8 would read its id from
// the first points word.
void CSidePanel::WriteAmuletNotice(const SideRecord& record) {
    CGameApp* app = GetGameApp();
    if (!app || !record.data || record.length < 1 || record.data[0] != 1) return;
    const int color2 = GetIntSetting(CFG_APP_TEXT_COLOR_2);
    const int players = std::min(app->GetPlayerCount(), kMaxSeats);
    for (int chair = 0; chair < players; ++chair) {
        int32_t userId, points;
        // A record that ends early stops the loop, but lines already written for lower chairs
        // remain.
        if (!record.Word(4 + 4 * size_t(chair), userId) ||
            !record.Word(36 + 4 * size_t(chair), points))
            return;
        // One chair that isn't a member or got no points is skipped without ending the loop.
        if (!app->IsMemberUser(userId) || points <= 0) continue;
        AppendChat(FormatChatLine(
            " <m=kq蓝钻><c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", color2,
            app->GetUserName(userId), color2, kRed, points));
    }
}

void CSidePanel::WriteChatLine(const SideRecord& record) {
    CGameApp* app = GetGameApp();
    int32_t sender = 0;
    // The text starts at 48, so a shorter record is dropped, while one of exactly 48 bytes writes
    // a line with an empty message.
    if (!app || !record.Word(0, sender) || record.length < 48) return;
    // The prefix holds only an icon and a colour, never player text, which is what allows it to be
    // passed as Markup below.
    const std::string prefix =
        FormatText("%s<c=%d>", app->IsMemberUser(sender) ? " <m=kq蓝钻>" : " ",
                   GetIntSetting(CFG_APP_TEXT_COLOR_2));
    // The privileged style replaces the configured text colour instead of adding to it.
    const std::string style = app->IsPrivilegedUser(sender)
                                  ? std::string(kPrivilegedStyle)
                                  : FormatText("<c=%d>", GetIntSetting(CFG_APP_TEXT_COLOR_3));
    AppendToView(FormatChatLine("%s%s说: %s%s\n", Markup{prefix}, app->GetUserName(sender),
                                Markup{style}, record.Text(48)));
}

void CSidePanel::WritePanelNotify(const SideRecord& record) {
    CGameApp* app = GetGameApp();
    int32_t userId, kind;
    // The chat box is checked up front because both kinds below append straight to its view.
    if (!app || !Bar("ChatBox") || !record.Word(0, userId) || !record.Word(8, kind)) return;
    const std::string text = record.Text(36);
    // Kind 2 is appended unescaped, so its tags take effect; kind 8 is a spoken line whose text is
    // escaped.
    if (kind == 2) {
        AppendToView(text);
        return;
    }
    if (kind != 8) return;
    const std::string name = app->GetUserName(userId);
    if (name.empty()) return;
    const char* prefix = app->IsMemberUser(userId) ? " <m=kq蓝钻>" : " ";
    // An ordinary user gets no style, so the message keeps the colour set before the name, whereas
    // WriteChatLine switches to another colour setting.
    const char* style = app->IsPrivilegedUser(userId) ? kPrivilegedStyle : "";
    // The user's own line says 我说 in place of the name and takes its own colour setting. Neither
    // line gets a break added here, unlike in WriteChatLine.
    if (userId == app->GetUserID()) {
        AppendToView(FormatChatLine("%s<c=%d>我说: %s%s", Markup{prefix},
                                    GetIntSetting(CFG_APP_TEXT_COLOR_1), Markup{style}, text));
    } else {
        AppendToView(FormatChatLine("%s<c=%d>%s说: %s%s", Markup{prefix},
                                    GetIntSetting(CFG_APP_TEXT_COLOR_2), name, Markup{style},
                                    text));
    }
}
