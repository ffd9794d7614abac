// The automatic take-out settings "plAutoSetdeposit": a check box that switches the automatic
// take-out on (its label toggles it too) and a digits-only box with the silver the user wants to
// have in the game. Both live as AutoFix and bAutoFix in [FIXDEPOSIT] of the user's data file and
// in the table view, which binds its two members to the panel; saving while the switch is on,
// no game runs and the user holds less silver starts the view's automatic take-out at once.
//
//     auto* panel = new CAutoDepositPanel;
//     view->AddObject(panel);                 // builds it and loads the settings
//     panel->BindViewValues(&m_autoTakeAmount, &m_autoTakeOn);
#pragma once
#include <cstdint>

#include "engine/attachable_object.h"

class CanvasEntity;
class CDigitInputBox;
class CheckButton;
class PictureButton;

enum : int32_t {
    CMD_AUTO_DEPOSIT_SAVE = 19840378,
    CMD_AUTO_DEPOSIT_HIDE = 19840379,
    CMD_AUTO_DEPOSIT_TOGGLE = 80000161,
    CMD_AUTO_TAKE_SILVER = 80000197,  // to the table view, param1: the amount to take
};

class CAutoDepositPanel : public AttachableObject {
public:
    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    // The view's amount and switch, written on loading and saving; null keeps the panel's own.
    void BindViewValues(int32_t* amount, int32_t* on);
    void LoadSettings();
    void SaveSettings();

    int32_t GetAmount() const { return *m_amount; }
    int32_t IsOn() const { return *m_on; }
    CheckButton* GetCheck() const { return m_check; }
    CDigitInputBox* GetDigitBox() const { return m_digits; }
    CanvasEntity* GetLabelArea() const { return m_label; }

private:
    PictureButton* AddButton(const char* picture, int32_t code, double x, double y);
    // Whether the automatic take-out may run now: no game, the own seat not marked, a player.
    bool MayTakeNow() const;

    CanvasEntity* m_body = nullptr;
    CheckButton* m_check = nullptr;
    CanvasEntity* m_label = nullptr;
    CDigitInputBox* m_digits = nullptr;
    int32_t m_ownAmount = 0;
    int32_t m_ownOn = 0;
    int32_t* m_amount = &m_ownAmount;
    int32_t* m_on = &m_ownOn;
};
