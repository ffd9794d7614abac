// The table view's silver services, share link, exchange activity and reward animations.
#include "game/qsjp_table_silver.h"

#include <cinttypes>
#include <cstdlib>
#include <string>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/request_codes.h"
#include "game/qsjp_app.h"
#include "game/qsjp_table_view.h"
#include "net/ozt_log.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/record_io.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "rules/game_state_holder.h"
#include "services/auto_take_key_pad_dlg.h"
#include "services/resource_web_dlg.h"
#include "services/safe_box_dlg.h"
#include "services/safe_box_frame.h"
#include "services/take_deposit_dlg.h"

namespace {

// Runs the table view's silver side: topping up from the safe box, claiming the daily subsidy,
// opening the share and exchange pages, and playing the reward animations. Every request starts
// from the view, which supplies the app, the own seat and the action queue, and several steps go
// back through the view instead of calling the sibling method directly. The top-up compares the
// own silver with the stored target, asks for a challenge, and then either shows the key pad or
// withdraws at once. The subsidy check must load its line and daily limit before it tests whether
// a claim is due, because that test reads both from members. Day counters and cached settings live
// in ini files, so they outlast this object.
constexpr const char* kFixDepositSection = "FIXDEPOSIT";
constexpr const char* kServicesSection = "SERVICES";
constexpr const char* kWelfareSection = "Welfare";
constexpr const char* kChargeTipSection = "ChargeTip";
constexpr double kTakeKeyPadZ = 89980;
// Waited after the challenge query and again after the withdrawal, so that safe box requests do
// not follow each other immediately.
constexpr uint32_t kRequestPauseMs = 100;
constexpr uint32_t kWelfareCheckDelayMs = 10;
// The subsidy settings are fetched again once this many hours (as "%04d%02d%02d%02d"
// numbers) have passed.
constexpr int64_t kWelfareReadHours = 2;

constexpr const char* kSharePath = "/cgi-bin/qzshare/cgi_qzshare_onekey";
constexpr const char* kGamePagePath = "/game/qsjp.html";
constexpr const char* kShareSummary =
    "青石争先牌是流行于青石地区的一种扑克游戏，使用一副牌去掉大王、小王、三个2和一个A，"
    "三个人玩，每人16张牌，谁先出完算谁赢。 ";
constexpr const char* kShareTitle = "我在砾川游玩青石争先牌，快来跟我一起玩吧！";
constexpr const char* kPasswordHelpPath = "/self/restsecurepwdbyappeal.aspx";

// The reward rise: pixels per step and the fade per step, both every 30 ms.
constexpr double kRewardSpeed = 2;
// From alpha 0 to 1 takes 1 / 0.04 = 25 steps, which at 30 ms each is 750 ms.
constexpr double kRewardFadeStep = 0.04;
constexpr uint32_t kRewardPeriod = 30;
// At 2 pixels per step the first 30 pixels take 15 steps, fewer than the 25 of the fade-in; the
// further 60 take 30 steps, so a part is fully faded before it stops moving.
constexpr int kRewardRise = 30;
constexpr int kRewardFurther = 60;

// The record's words, or false when it is too short for any of them.
template <size_t N>
bool ReadWords(const uint8_t* body, size_t length, const size_t (&offsets)[N], int32_t (&out)[N]) {
    // The offsets are byte positions in the record, and out[i] receives the word at offsets[i], so
    // callers may list them in any order. A failure part way leaves the earlier words already
    // written; out is meaningful as a whole only when the result is true.
    if (!body) return false;
    const plat::ByteCursor cursor(body, length);
    for (size_t i = 0; i < N; ++i)
        if (!cursor.ReadI32At(offsets[i], out[i])) return false;
    return true;
}

}  // namespace

std::string MakeShareLink(const std::string& shareHost, const std::string& gameSiteHost,
                          const std::string& shareText, const std::string& pictureUrl) {
    // The empty result is the signal OpenShareLink tests to report the page as unavailable.
    if (shareHost.empty() || gameSiteHost.empty()) return {};
    // Encoded once as a whole, because the same address is used as the value of both url and site.
    const std::string page = PercentEncode("http://" + gameSiteHost + kGamePagePath);
    return "http://" + shareHost + kSharePath + "?url=" + page +
           "&showcount=1&desc=" + PercentEncode(shareText) +
           "&summary=" + PercentEncode(kShareSummary) + "&title=" + PercentEncode(kShareTitle) +
           "&site=" + page + "&pics=" + PercentEncode(pictureUrl);
}

// Only a reference is kept, so the view must outlive this object.
CQsjpTableSilver::CQsjpTableSilver(CQsjpTableView& view) : m_view(view) {}

// Defined here and not in the header, where CPrizeExchangeDlg is only declared: unique_ptr needs
// the complete type to delete the dialog. The raw entity pointers are not deleted here.
CQsjpTableSilver::~CQsjpTableSilver() = default;

// Makes a separate set for the sign-in and for the task, so one reward can play without disturbing
// the other. There is no check for an earlier call; HasRewardPictures lets the caller ask first.
void CQsjpTableSilver::CreateRewardPictures() {
    m_signInSilver = m_view.MakeRewardPicture("加银子");
    m_signInExp = m_view.MakeRewardPicture("加经验");
    for (PictureNumber*& n : m_signInNumbers) n = m_view.MakeRewardNumber();
    m_taskSilver = m_view.MakeRewardPicture("加银子");
    m_taskExp = m_view.MakeRewardPicture("加经验");
    for (PictureNumber*& n : m_taskNumbers) n = m_view.MakeRewardNumber();
}

void CQsjpTableSilver::CreateTickets(double z) {
    // The first ticket stands for the whole set: a later call keeps the existing pictures, even
    // when it passes another z.
    if (m_tickets[0]) return;
    const char* names[3] = {"aniGetTickets01", "aniGetTickets02", "aniGetTickets03"};
    for (int i = 0; i < 3; ++i) m_tickets[i] = m_view.MakeRewardPicture(names[i], z);
    m_ticketNumber = m_view.MakeRewardNumber("digit_ticket", z + 1);
}

// The three pictures share one position because they are shown in turn. With right = 1000 they go
// to x = 863 and the number to x = 860.
void CQsjpTableSilver::PlaceTickets(double right, double y) {
    for (EntityBase* ticket : m_tickets) CQsjpTableView::Place(ticket, right - 137, y);
    CQsjpTableView::Place(m_ticketNumber, right - 140, y);
}

// ---- Settings and small pieces ----

std::string CQsjpTableSilver::ServiceHost(const char* key) {
    CGameApp* app = m_view.GetApp();
    if (!app) return {};
    std::string host =
        plat::GetPrivateProfileString(kServicesSection, key, "", app->GetGameIniPath());
    // Trimmed so that a value of blanks counts as not set in the callers' empty() tests.
    return TrimSpaces(host);
}

std::string CQsjpTableSilver::WelfareConfigPath() {
    CQsjpApp* app = m_view.GetQsjpApp();
    return app ? app->GetWelfareConfigPath() : std::string();
}

// The key counts per user and per day: user 1234 on the fifth of March gives 1234_, the year, then
// 0305. A new day makes a new key that reads as 0, so no counter has to be reset.
std::string CQsjpTableSilver::WelfareDayKey() {
    CGameApp* app = m_view.GetApp();
    const plat::SYSTEMTIME now = plat::GetLocalTime();
    return FormatText("%d_%04d%02d%02d", app ? app->GetUserID() : 0, now.wYear, now.wMonth,
                      now.wDay);
}

// Without an app or a seat record the result is 0, which callers cannot tell from a player with no
// silver.
int32_t CQsjpTableSilver::OwnSilver() {
    CGameApp* app = m_view.GetApp();
    const PlayerRecord* own = app ? app->GetSeat(m_view.OwnChair()) : nullptr;
    return own ? own->silver : 0;
}

void CQsjpTableSilver::ShowServiceBox(const std::string& text, int seconds, int style,
                                      const char* face, int32_t okCommand) {
    CGameApp* app = m_view.GetApp();
    if (!app) return;
    EventRecord ok;
    MakeEventRecord(&ok, m_view.GetId(), okCommand, 0, 0);
    // With okCommand 0 no event is attached to the box; otherwise the event carries that command
    // and is addressed to the view.
    app->ShowMessageBox(text, okCommand ? &ok : nullptr, nullptr, seconds, style, face);
}

// ---- Automatic take-out ----

void CQsjpTableSilver::CheckAutoFix() {
    if (m_view.IsSpectator()) return;
    if (CGameApp* app = m_view.GetApp()) {
        const std::string file = app->GetUserDataPath();
        char value[32] = {};
        plat::GetPrivateProfileString(kFixDepositSection, "AutoFix", "", value, sizeof value,
                                      file.c_str());
        // A missing or non-numeric entry becomes 0, so without settings the automatic take-out is
        // off.
        m_autoTakeAmount = std::atoi(value);
        plat::GetPrivateProfileString(kFixDepositSection, "bAutoFix", "", value, sizeof value,
                                      file.c_str());
        m_autoTakeOn = std::atoi(value);
        // The -1 tells AutoTakeSilver to work out the missing amount itself.
        if (m_autoTakeOn && OwnSilver() < m_autoTakeAmount) m_view.AutoTakeSilver(-1);
    }
    // Queued as a delayed command, so the subsidy check does not run inside this method. It is
    // queued whether or not a take-out was started.
    const EventRecord welfare{m_view.GetId(), CMD_WELFARE_CHECK, 0, 0};
    m_view.ActionDelay(kWelfareCheckDelayMs, &welfare);
}

void CQsjpTableSilver::AutoTakeSilver(int amount) {
    if (amount <= 0) {
        const int32_t own = OwnSilver();
        // Checked again here because a caller may ask without knowing whether silver is short.
        if (own >= m_autoTakeAmount) return;
        // With a target of 5000 and 3200 in hand, 1800 is taken. The subtraction is done in 64
        // bits and clamped so that extreme values cannot overflow.
        amount = ClampToInt32(int64_t(m_autoTakeAmount) - own);
    }
    std::string text;
    int32_t challenge = 0, result = 0;
    // A nonzero result means a challenge was obtained and a password is needed; otherwise result
    // holds the reason and text the message to show.
    const int asked = QuerySafeBoxChallenge(text, &challenge, &result);
    plat::Sleep(kRequestPauseMs);
    if (asked) {
        // The pad is built on first need and reused afterwards. The view owns it through
        // LINK_OWNED, and m_takeKeyPad only points to it.
        if (!m_takeKeyPad) {
            m_takeKeyPad = new CAutoTakeKeyPadDlg;
            m_view.AddObject(m_takeKeyPad);
            m_view.AddChild(m_takeKeyPad, LINK_OWNED);
            m_takeKeyPad->Create(challenge);
            m_takeKeyPad->SetDraggable(true);
            m_takeKeyPad->SetZ(kTakeKeyPadZ);
        }
        // A pad already on screen keeps its amount and whatever has been typed; the new request is
        // dropped.
        if (m_takeKeyPad->IsVisible()) return;
        m_takeKeyPad->SetAmount(amount);
        // Set on every showing, since a reused pad still holds the challenge of its previous use.
        m_takeKeyPad->SetChallenge(challenge);
        m_takeKeyPad->ClearPassword();
        const plat::POINT centre = m_view.ViewCentre();
        m_takeKeyPad->MoveTo(centre.x, centre.y);
        m_takeKeyPad->Show();
        m_takeKeyPad->Invalidate();
        return;
    }
    // Only a user without a protection password takes out without the pad: any other failure
    // answered with 0 would count as a wrong password.
    if (result == ERR_NO_PROTECT_PASSWORD)
        m_view.TakeSilver(0, amount);
    else
        ShowServiceBox(text, 10, 48, "pnf打牌", 0);
}

void CQsjpTableSilver::TakeSilver(int withPassword, int amount) {
    if (amount < 1) return;
    CGameApp* app = m_view.GetApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return;
    // The checksum comes from the pad, so the pad must still hold the typed password when this
    // runs. Without a pad or without withPassword, 0 is sent.
    const int32_t password = withPassword && m_takeKeyPad ? m_takeKeyPad->GetChecksum() : 0;
    std::string text;
    int taken;
    {
        // The block limits the wait text's lifetime to the request, so it is gone before the pause
        // and the failure messages.
        SafeBoxWaitText wait("正在取银子，请您稍等......");
        taken = client->SafeBoxWithdraw(text, amount, password);
    }
    plat::Sleep(kRequestPauseMs);
    if (taken) return;
    // Outside a game a failure switches the automatic take-out off in memory only. The user's file
    // is not changed, so the next CheckAutoFix reads the stored setting again.
    if (!app->IsPlaying()) m_autoTakeOn = 0;
    m_view.WriteChat(
        FormatText(" <z=kq系统通知> <size=12>自动取银失败：<c=255>%s<>\r\n", text.c_str()));
    // Only a failure whose text mentions the password gets the help page; for others the chat line
    // above is all.
    if (text.find("密码") == std::string::npos) return;
    const std::string host = ServiceHost("HelpDeskHost");
    if (host.empty()) {
        OztLog("password help page left out: [SERVICES] HelpDeskHost is not set");
        return;
    }
    const std::string page = "http://" + host + kPasswordHelpPath;
    m_view.WriteChat("您可以前往:<url_text=" + page + "," + page + ">进行修改。\r\n");
}

// ---- Daily subsidy ----

void CQsjpTableSilver::CheckWelfare() {
    if (m_view.IsSpectator()) return;
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    m_welfareActId = holder ? holder->GetStartRecord().welfareActId : 0;
    // An id of 0 or less, also used when there is no state holder, means there is no subsidy to
    // check.
    if (m_welfareActId <= 0) return;
    CGameApp* app = m_view.GetApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    const std::string file = WelfareConfigPath();
    if (!client || file.empty()) return;

    const plat::SYSTEMTIME now = plat::GetLocalTime();
    // Year, month, day and hour are packed into one decimal number, so a difference equals hours
    // only within one day. Read at 14, the settings still serve at 16 and are fetched again at 17.
    // Across midnight the day part jumps by 100: from 23 to 0 the difference is 77, which also
    // causes a fetch.
    const int64_t hourNow =
        int64_t(now.wYear) * 1000000 + now.wMonth * 10000 + now.wDay * 100 + now.wHour;
    const std::string readTime =
        plat::GetPrivateProfileString(kWelfareSection, "ReadTime", "0", file);
    m_welfareLine = plat::GetPrivateProfileInt(kWelfareSection, "WelfareLine", 0, file.c_str());
    m_dailyLimit = plat::GetPrivateProfileInt(kWelfareSection, "DailyLimit", 0, file.c_str());
    // Values of 0 or less count as missing and force a fetch however recent ReadTime is.
    if (hourNow - std::strtoll(readTime.c_str(), nullptr, 10) > kWelfareReadHours ||
        m_welfareLine <= 0 || m_dailyLimit <= 0) {
        std::string text;
        uint8_t reply[124] = {};
        // A failed fetch ends the whole check, even if older settings were read from the file;
        // nothing is stored, so the next check tries again.
        if (!client->RequestWelfareConfig(text, m_welfareActId, reply)) return;
        // The reply's first word is the line, the second the daily limit.
        int32_t settings[2] = {};
        ReadWords(reply, sizeof reply, {0, 4}, settings);
        m_welfareLine = settings[0];
        m_dailyLimit = settings[1];
        plat::WritePrivateProfileString(kWelfareSection, "WelfareLine",
                                        std::to_string(m_welfareLine).c_str(), file.c_str());
        plat::WritePrivateProfileString(kWelfareSection, "DailyLimit",
                                        std::to_string(m_dailyLimit).c_str(), file.c_str());
        plat::WritePrivateProfileString(
            kWelfareSection, "ReadTime",
            FormatText("%04d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour).c_str(),
            file.c_str());
    }
    // Must come after the line and limit are set, as the test reads both members. It can also show
    // the charge tip when today's subsidies are used up.
    if (!m_view.IsWelfareDue()) return;

    std::string text;
    int32_t amount = 0;
    // The day counter is raised only after a successful claim, so a refused one costs no attempt.
    if (!client->ClaimWelfare(text, m_welfareActId, 0, amount)) return;
    const std::string key = WelfareDayKey();
    // With a limit of 3 and 1 already used, 2 is written back and the box reports 3 - 1 - 1 = 1
    // left.
    const int used = plat::GetPrivateProfileInt(kWelfareSection, key.c_str(), 0, file.c_str());
    plat::WritePrivateProfileString(kWelfareSection, key.c_str(),
                                    std::to_string(int64_t(used) + 1).c_str(), file.c_str());
    ShowServiceBox(
        FormatText("您的银子少于 %d 两，系统赠送给您 %d 两，每天限送 %d 次，还剩 "
                   "%" PRId64 " 次",
                   m_welfareLine, amount, m_dailyLimit, int64_t(m_dailyLimit) - used - 1),
        15, 52, "pnf财神", 0);
    m_view.WriteChat(
        FormatText(" <z=kq系统通知> <c=255>%d<>两补助金已发放到您的游戏中\r\n", amount));
}

int CQsjpTableSilver::IsWelfareDue() {
    if (m_view.IsSpectator()) return 0;
    CGameStateHolder* holder = m_view.GetHolder();
    if (holder && holder->IsSeatMarked(m_view.OwnChair())) return 0;
    const int32_t own = OwnSilver();
    // The seat's silver is compared first, so the safe box is queried only for a player who is
    // short in hand. Before any settings are loaded the line is 0, and a player with no silver is
    // already not due.
    if (own >= m_welfareLine) return 0;
    CGameApp* app = m_view.GetApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return 0;
    std::string text;
    uint8_t reply[32] = {};
    int32_t boxed = 0;
    // If the balance cannot be learned the subsidy counts as not due, rather than treating the box
    // as empty.
    if (!client->SafeBoxQuery(text, reply) || !ReadSafeBoxBalance(reply, sizeof reply, &boxed))
        return 0;
    // Silver in the box counts too: with a line of 2000, 500 in hand and 1600 boxed make 2100, so
    // nothing is due. The sum is 64-bit to avoid overflow.
    if (int64_t(own) + boxed >= m_welfareLine) return 0;

    const std::string file = WelfareConfigPath(), key = WelfareDayKey();
    const int used = plat::GetPrivateProfileInt(kWelfareSection, key.c_str(), 0, file.c_str());
    if (int64_t(m_dailyLimit) - used > 0) return 1;
    // The tip uses the same day key as the claim counter but in its own section, so the two values
    // do not collide. Once the flag is written, the tip stays away for that user until the date
    // changes.
    if (plat::GetPrivateProfileInt(kChargeTipSection, key.c_str(), 0, file.c_str()) == 0) {
        ShowServiceBox("您的银子太少了，赠送次数已用完，支付宝扫一扫即可获得大量银子哦！", 15, 48,
                       "pnf打牌", CMD_CHARGE_BUTTON);
        plat::WritePrivateProfileString(kChargeTipSection, key.c_str(), "1", file.c_str());
    }
    return 0;
}

// ---- Share link and exchange activity ----

void CQsjpTableSilver::OpenShareLink() {
    std::string text, picture;
    // Without a holder the text and picture stay empty and the link is still built; only a missing
    // host prevents it.
    if (CQsjpGameStateHolder* holder = m_view.GetGameStateHolder()) {
        const GameStartRecord& start = holder->GetStartRecord();
        text = plat::FieldText(start.shareInfo);
        picture = plat::FieldText(start.shareUrl);
    }
    const std::string url =
        MakeShareLink(ServiceHost("ShareHost"), ServiceHost("GameSiteHost"), text, picture);
    if (url.empty()) {
        if (CGameApp* app = m_view.GetApp())
            app->TellPageUnavailable(
                "share page not opened: [SERVICES] ShareHost or GameSiteHost is not set");
        return;
    }
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code.
    if (plat::ShellExecute(0, "open", url.c_str(), nullptr, nullptr, plat::SW_SHOWNORMAL) <= 32)
        OztLog("share page not opened: the address was refused");
}

void CQsjpTableSilver::OnExchangeActivity(int count) {
    if (count <= 0) return;
    // The number passed in is itself kept as the activity id and later sent as activityId.
    m_exchangeActivityId = count;
    m_view.ShowButton(m_view.m_exchangeButton, true);
}

void CQsjpTableSilver::OpenExchangeActivity() {
    // Negative means no activity, which is also the initial state.
    if (m_exchangeActivityId < 0) {
        ShowServiceBox("兑换活动已失效！", 10, 52, "pnf抱歉", 0);
        return;
    }
    if (m_exchangeDialog) {
        // The button toggles the page: an open one is closed and nothing more happens.
        const plat::HWND window = m_exchangeDialog->m_hWnd;
        // Visibility must be read before Close. A dialog object can remain after its window was
        // hidden or destroyed; in that case it is discarded and a fresh page is opened below.
        const bool wasShown = window && plat::IsWindowVisible(window);
        m_exchangeDialog->Close();
        m_exchangeDialog.reset();
        if (wasShown) return;
    }
    const std::string host = ServiceHost("ExchangeHost");
    if (host.empty()) {
        if (CGameApp* app = m_view.GetApp())
            app->TellPageUnavailable(
                "exchange page not opened: [SERVICES] ExchangeHost is not set");
        return;
    }
    // Held locally until everything has succeeded, so a failed Create leaves m_exchangeDialog
    // empty.
    auto dialog = std::make_unique<CPrizeExchangeDlg>();
    if (!dialog->Create()) return;
    ShowAndRedraw(dialog->m_hWnd);
    // The tick count varies the address between openings, which keeps a cached copy of the page
    // from matching it.
    std::string url =
        FormatText("http://%s/Activity/Index?activityId=%d&_t=%lu", host.c_str(),
                   m_exchangeActivityId, static_cast<unsigned long>(plat::GetTickCount()));
    // The signature is appended after the other parameters are in place. Without an app the
    // address is posted unsigned.
    if (CGameApp* app = m_view.GetApp()) url = app->AppendUserSign(url, 1);
    CResourceWebDlg::PostUrl(dialog->m_hWnd, url);
    m_exchangeDialog = std::move(dialog);
}

// ---- Reward animations ----

void CQsjpTableSilver::PlayRewardRise(EntityBase* silver, EntityBase* experience,
                                      PictureNumber* const numbers[2], int32_t silverValue,
                                      int32_t experienceValue) {
    // All four parts are required; with one missing, nothing is changed or played.
    if (!silver || !experience || !numbers[0] || !numbers[1]) return;
    plat::RECT r;
    m_view.GetRect(&r);
    // With the view's bottom at 600 the parts start at y = 569, rise to 539, then fade out on the
    // way to 479.
    const int centre = (r.left + r.right) / 2, y = r.bottom - 31;
    numbers[0]->SetValue(silverValue);
    numbers[1]->SetValue(experienceValue);
    EntityBase* const rows[2][2] = {{silver, numbers[0]}, {experience, numbers[1]}};
    for (const auto& row : rows)
        for (int i = 0; i < 2; ++i) {
            EntityBase* part = row[i];
            // A reward may arrive while the previous one is still playing. Its actions are stopped
            // and each part is put back to hidden, transparent and at the start, or old and new
            // movements would mix.
            m_view.StopActions(part->GetId());
            part->Hide();
            part->SetAlpha(0);
            part->MoveTo(i == 0 ? centre - 20 : centre + 50, y);
            part->Invalidate();
        }
    // Each part fades in as it rises (at alpha 0 it would rise unseen), then fades out as it
    // rises further.
    auto rise = [&](EntityBase* part) {
        // The part was hidden during the reset, so it has to be shown before its fade can be seen.
        m_view.ActionShow(part, true, nullptr);
        m_view.ActionFadeTo(part, kRewardFadeStep, 1.0, kRewardPeriod, nullptr);
        // The current x is passed as the target, so the movement is purely vertical.
        m_view.ActionMoveTo(part, int(part->GetX()), y - kRewardRise, kRewardSpeed, 0, kRewardSpeed,
                            nullptr);
    };
    auto fade = [&](EntityBase* part) {
        m_view.ActionFadeTo(part, -kRewardFadeStep, 0.0, kRewardPeriod, nullptr);
        m_view.ActionMoveTo(part, int(part->GetX()), y - kRewardRise - kRewardFurther, kRewardSpeed,
                            0, kRewardSpeed, nullptr);
    };
    // Three groups play in turn: silver rises; then experience rises while silver fades out; then
    // experience fades out. The calls between NextGroup marks belong to one group, so moving one
    // across a mark changes the overlap.
    m_view.BeginGroup();
    for (EntityBase* part : rows[0]) rise(part);
    m_view.NextGroup();
    for (EntityBase* part : rows[1]) rise(part);
    for (EntityBase* part : rows[0]) fade(part);
    m_view.NextGroup();
    for (EntityBase* part : rows[1]) fade(part);
    m_view.EndGroup();
}

void CQsjpTableSilver::ShowSignInReward(const uint8_t* body, size_t length) {
    int32_t words[2] = {};
    if (!ReadWords(body, length, {16, 20}, words)) return;
    // Both values must be at least 1; a sign-in that brings only silver or only experience plays
    // nothing.
    if (words[0] < 1 || words[1] < 1) return;
    PlayRewardRise(m_signInSilver, m_signInExp, m_signInNumbers, words[0], words[1]);
}

void CQsjpTableSilver::ShowTaskReward(const uint8_t* body, size_t length) {
    int32_t words[4] = {};
    // The words land in the order of the offsets: kind, progress, silver, experience.
    if (!ReadWords(body, length, {28, 32, 20, 24}, words)) return;
    // The panel is updated before the animation and without testing the reward values, so a task's
    // progress is shown even when the reward is 0.
    m_view.m_panels.SetTask(words[0], words[1]);
    m_view.ShowTaskPanel();
    m_view.m_panels.HideTaskBubble();
    PlayRewardRise(m_taskSilver, m_taskExp, m_taskNumbers, words[2], words[3]);
}

void CQsjpTableSilver::ShowTicketsGained(const uint8_t* body, size_t length) {
    int32_t words[2] = {};
    if (!ReadWords(body, length, {0, 4}, words)) return;
    CGameApp* app = m_view.GetApp();
    // Only the own user's gain is shown; a record naming another user is ignored.
    if (!app || words[0] != app->GetUserID()) return;
    if (!m_ticketNumber) return;
    for (EntityBase* ticket : m_tickets)
        if (!ticket) return;
    // Everything left from an earlier run is stopped and hidden first. The cast gives the list a
    // single element type, which the loop needs.
    for (EntityBase* part :
         {m_tickets[0], m_tickets[1], m_tickets[2], static_cast<EntityBase*>(m_ticketNumber)}) {
        m_view.StopActions(part->GetId());
        m_view.ShowButton(part, false);
    }
    m_ticketNumber->SetValue(words[1]);
    m_view.BeginGroup();
    // Each ticket picture gets its own group, so the three play one after another. The number
    // appears with the first and is not hidden again here.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) m_view.NextGroup();
        m_view.ActionShow(m_tickets[i], true, nullptr);
        if (i == 0) m_view.ActionShow(m_ticketNumber, true, nullptr);
        m_view.ActionAnimate(m_tickets[i], 0, 1, 0, 0, nullptr);
    }
    m_view.EndGroup();
}
