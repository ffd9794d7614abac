// CQsjpTableSilver: the table view's silver services, a part the view owns: the automatic
// take-out from the safe box (with its key pad), the daily subsidy and the charge tip, the share
// link, the exchange activity page and the reward animations of the sign-in, the tasks and the
// tickets.
//
// The outside hosts are settings of the game's settings file, [SERVICES] HelpDeskHost,
// ShareHost, GameSiteHost and ExchangeHost, without defaults: a service whose host is missing
// opens nothing and says so in the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CAutoTakeKeyPadDlg;
class CPrizeExchangeDlg;
class CQsjpTableView;
class EntityBase;
class PictureNumber;

// The share page's address on the share host: the game's page on the game site host as url and
// site, the share text as desc, the picture address as pics, each parameter percent-encoded
// so that server texts cannot add parameters or break the address. Empty without either host.
std::string MakeShareLink(const std::string& shareHost, const std::string& gameSiteHost,
                          const std::string& shareText, const std::string& pictureUrl);

class CQsjpTableSilver {
public:
    explicit CQsjpTableSilver(CQsjpTableView& view);
    ~CQsjpTableSilver();

    // The reward pictures of the sign-in and the task (once they exist, 1), and the tickets.
    void CreateRewardPictures();
    bool HasRewardPictures() const { return m_signInSilver != nullptr; }
    void CreateTickets(double z);
    // [FIXDEPOSIT] read again; the take-out when on and short; the subsidy check 10 ms later.
    void CheckAutoFix();
    // The automatic take-out: amount <= 0 takes what is missing up to AutoFix. The challenge
    // is asked for first; the key pad shows it, a user without a password gets the silver at
    // once, any other failure shows the reply.
    void AutoTakeSilver(int amount);
    // The withdrawal of the amount, with the key pad's checksum when withPassword is set; a
    // failure goes to the chat (with the help desk's page when the reply speaks of "密码").
    void TakeSilver(int withPassword, int amount);
    // The daily subsidy: its settings fetched at most every few hours, then claimed when due.
    void CheckWelfare();
    // 1 when the own silver and the safe box together are below WelfareLine and today's
    // subsidies are not used up; the charge tip once a day when they are.
    int IsWelfareDue();
    void OpenShareLink();
    // An exchange activity announced with a count above 0: its id, the exchange button shown;
    // the page opened, or closed when it is open. Below 1 the activity is gone (-1).
    void OnExchangeActivity(int count);
    void SetExchangeActivity(int id) { m_exchangeActivityId = id; }
    void OpenExchangeActivity();
    // The reward rises of the sign-in (silver +16, experience +20) and a task (silver +20,
    // experience +24), the tickets' animations (user +0, count +4); a record too short for its
    // fields shows nothing.
    void ShowSignInReward(const uint8_t* body, size_t length);
    // The task reward's record also carries the task (kind +28, progress +32): the task panel
    // is drawn again with it.
    void ShowTaskReward(const uint8_t* body, size_t length);
    void ShowTicketsGained(const uint8_t* body, size_t length);
    // The tickets at the exchange button's left, at the view's top.
    void PlaceTickets(double right, double y);

    // The automatic take-out's settings, which the automatic deposit panel edits in place.
    int32_t* AutoTakeAmountSetting() { return &m_autoTakeAmount; }
    int32_t* AutoTakeOnSetting() { return &m_autoTakeOn; }
    CAutoTakeKeyPadDlg* TakeKeyPad() const { return m_takeKeyPad; }
    CPrizeExchangeDlg* ExchangeDialog() const { return m_exchangeDialog.get(); }
    int IsAutoTakeOn() const { return m_autoTakeOn; }
    int AutoTakeAmount() const { return m_autoTakeAmount; }
    int WelfareLine() const { return m_welfareLine; }
    int ExchangeActivityId() const { return m_exchangeActivityId; }
    // The sign-in's silver (0) and experience (1) with their numbers, the task's numbers, the
    // three ticket animations and the ticket number.
    EntityBase* SignInReward(int i) const {
        return i == 0 ? m_signInSilver : i == 1 ? m_signInExp : nullptr;
    }
    PictureNumber* SignInNumber(int i) const {
        return i == 0 || i == 1 ? m_signInNumbers[i] : nullptr;
    }
    PictureNumber* TaskNumber(int i) const { return i == 0 || i == 1 ? m_taskNumbers[i] : nullptr; }
    EntityBase* TicketPicture(int i) const { return i >= 0 && i < 3 ? m_tickets[i] : nullptr; }
    PictureNumber* TicketNumber() const { return m_ticketNumber; }

private:
    std::string ServiceHost(const char* key);
    std::string WelfareConfigPath();
    // "%d_%04d%02d%02d" of the own user and today.
    std::string WelfareDayKey();
    int32_t OwnSilver();
    void ShowServiceBox(const std::string& text, int seconds, int style, const char* face,
                        int32_t okCommand);
    // The reward rise: the silver picture and number, then the experience's, up from under the
    // table's middle, each fading out as the next one rises.
    void PlayRewardRise(EntityBase* silver, EntityBase* experience, PictureNumber* const numbers[2],
                        int32_t silverValue, int32_t experienceValue);

    CQsjpTableView& m_view;
    int32_t m_autoTakeAmount = 0;
    int32_t m_autoTakeOn = 0;
    CAutoTakeKeyPadDlg* m_takeKeyPad = nullptr;
    int m_welfareActId = 0;
    int m_welfareLine = 0;
    int m_dailyLimit = 0;
    int m_exchangeActivityId = -1;
    std::unique_ptr<CPrizeExchangeDlg> m_exchangeDialog;
    EntityBase* m_signInSilver = nullptr;
    EntityBase* m_signInExp = nullptr;
    PictureNumber* m_signInNumbers[2] = {};
    EntityBase* m_taskSilver = nullptr;
    EntityBase* m_taskExp = nullptr;
    PictureNumber* m_taskNumbers[2] = {};
    EntityBase* m_tickets[3] = {};
    PictureNumber* m_ticketNumber = nullptr;
};
