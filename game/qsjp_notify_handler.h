// CQsjpNotifyHandler: the game's notification dispatcher, the one CQsjpApp holds. On the card
// layer it handles the round, result and state records, the ranks, sign-in, task and ticket
// results, the notices (NotifyMsg.ini) and the view's own messages; codes it does not list go
// to the card layer. Texts written to settings files are read within their fields and lose
// CR and LF, so a body cannot add keys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/card_notify_handler.h"

class CQsjpApp;
class CQsjpTableView;

class CQsjpNotifyHandler : public CCardNotifyHandler {
public:
    void OnNotify(int32_t code, const uint8_t* data, size_t length) override;
    void OnReturnToHall(const uint8_t* body, size_t length) override;
    void OnPanelNotify(const uint8_t* body, size_t length) override;
    void OnTableInfoItem(const uint8_t* body, size_t length) override;

    virtual void OnRoundInfo(const uint8_t* body, size_t length);
    virtual void OnLastWeekRank(const uint8_t* body, size_t length);
    virtual void OnNotify400001(const uint8_t* body, size_t length);
    virtual void OnRankList(const uint8_t* body, size_t length);
    virtual void OnSignInResult(const uint8_t* body, size_t length);
    virtual void OnNotify400002(const uint8_t* body, size_t length);
    virtual void OnNotify400003(const uint8_t* body, size_t length);
    virtual void OnTaskRewardResult(const uint8_t* body, size_t length);
    virtual void OnNotify400005(const uint8_t* body, size_t length);
    virtual void OnNotify401008(const uint8_t* body, size_t length);
    virtual void OnNotify400006(const uint8_t* body, size_t length);
    virtual void OnTicketsGained(const uint8_t* body, size_t length);
    virtual void OnSilverShortAtStart(const uint8_t* body, size_t length);
    virtual void OnNotifyMessage(const uint8_t* body, size_t length);
    virtual void OnBroadcastMessage(const uint8_t* body, size_t length);
    virtual void OnEngineNotify41(const uint8_t* body, size_t length);
    void OnGameStateUpdate(const uint8_t* body, size_t length);
    void OnNotify211080(const uint8_t* body, size_t length);

protected:
    CQsjpTableView* QsjpView();
    CQsjpApp* QsjpApp();
    // The settings file of the notices; the game's settings file for [LastWeekRank].
    virtual std::string NotifyMsgPath();
    virtual std::string GameIniPath();

    bool DispatchCode(int32_t code, const uint8_t* body, size_t length) override;

private:
    bool IsOwnUser(const uint8_t* body, size_t length);
    int32_t OwnRankValue();
    void SetSeatInfo(int chair, int32_t value, const uint8_t* body, size_t length, size_t nameAt);
};

// The text at offset, within size bytes and the body, without CR and LF.
std::string SettingText(const uint8_t* body, size_t length, size_t offset, size_t size);
