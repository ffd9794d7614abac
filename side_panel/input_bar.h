// The side panel's input bar "InputBar": the one-line chat input with its quick-phrase and send
// buttons, the side buttons the panel gives it (up to 20, in a row along its top) and the
// quick-phrase menu. Enter and the send button reach the side panel ("SubSystem") as
// CMD_SEND_CHAT_TEXT and CMD_SEND_INPUT; a phrase chosen from the menu as
// CMD_QUICK_PHRASE_CHOSEN with the phrase.
//
// The bar's other half is the quick silver transfer: a menu of six amounts (Fix0..Fix5 of
// [FIXDEPOSIT] in the user's data file) that sets the silver carried into the game to the
// chosen amount, moving the difference into the safe box or, with the protection-password
// keypad, out of it; and the safe box and quick-amount settings dialogs it opens.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/attachable_object.h"

class CanvasEntity;
class CNumKeyPadDlg;
class CPopMenu;
class CSafeBoxDlg;
class CSetDepositDlg;
class PictureButton;
class PopupMenu;
class RichEdit;

enum : int32_t {
    CMD_QUICK_SILVER_SAFEBOX = 80000079,
    CMD_QUICK_SILVER_SETTINGS = 80000080,
    CMD_QUICK_SILVER_AMOUNT = 80000081,  // param1: the amount's index 0..5
    CMD_QUICK_SILVER_MENU_LEAVE = 80010000,
};

class CInputBar : public AttachableObject {
public:
    static constexpr int kSideButtons = 20;

    virtual void Layout();
    // 1 when the button took a free slot, 0 when all 20 are taken.
    virtual int AddButton(EntityBase* button);
    virtual void AppendInput(const char* text);
    virtual void ClearInput();
    virtual void SubmitInput();
    virtual void AddQuickPhrase(const char* text);
    virtual void ToggleQuickPhraseMenu();
    virtual void CreateQuickSilverMenu(int width, int itemHeight);
    // Shown, the menu stands on the bar's top, or higher when the silver button's tip would
    // cover its last item.
    virtual void ShowQuickSilverMenu(int show);
    // The tip shown above the silver button.
    void SetQuickSilverTip(EntityBase* tip) { m_silverTip = tip; }
    virtual void OpenSafeBox();
    virtual void OpenQuickAmountSettings();
    virtual void ShowKeypad(int show, int32_t challenge, int32_t target);
    // Takes the difference out of the safe box when the game holds less than the amount (0:
    // the selected quick amount), with the keypad's checksum.
    virtual void TakeSilver(int32_t amount, int32_t password);
    // The keypad's checksum of its last confirm, 0 without a keypad.
    virtual int32_t GetKeypadValue();
    virtual void LoadQuickAmounts();
    virtual void RefreshQuickAmounts();
    virtual void SetSilverTo(int32_t amount);

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    RichEdit* GetInputBox() const { return m_input; }
    PictureButton* GetQuickPhraseButton() const { return m_phraseButton; }
    PictureButton* GetSendButton() const { return m_sendButton; }
    PopupMenu* GetQuickPhraseMenu() const { return m_phraseMenu; }
    CanvasEntity* GetInputBackground() const { return m_inputBack; }
    EntityBase* GetSideButton(int slot) const { return m_buttons[size_t(slot)]; }
    CPopMenu* GetQuickSilverMenu() const { return m_silverMenu; }
    CSafeBoxDlg* GetSafeBoxDlg() const { return m_safeBox; }
    CSetDepositDlg* GetSetDepositDlg() const { return m_setDeposit; }
    CNumKeyPadDlg* GetKeypad() const { return m_keypad; }
    int32_t GetQuickAmount(int index) const { return m_amounts[size_t(index)]; }
    int32_t GetTargetAmount() const { return m_targetAmount; }

protected:
    // The silver of the own seat in the player table.
    virtual int32_t GetOwnSilver();
    // The quick silver's message box: no commands, 10 s, flags 48.
    virtual void ShowSilverBox(const std::string& text);

private:
    PictureButton* MakeButton(const char* picture, int code);
    // The bar's dialogs that are showing go back to the middle of the view.
    void RecentreDialogs();
    // The keypad made on first use (draggable, z 89980).
    CNumKeyPadDlg* Keypad(int32_t challenge);

    std::deque<std::string> m_phrases;  // the menu's items point at these
    std::array<EntityBase*, kSideButtons> m_buttons{};
    CanvasEntity* m_body = nullptr;
    CanvasEntity* m_inputBack = nullptr;
    RichEdit* m_input = nullptr;
    PictureButton* m_phraseButton = nullptr;
    PictureButton* m_sendButton = nullptr;
    PopupMenu* m_phraseMenu = nullptr;

    CSafeBoxDlg* m_safeBox = nullptr;
    CSetDepositDlg* m_setDeposit = nullptr;
    CNumKeyPadDlg* m_keypad = nullptr;
    CPopMenu* m_silverMenu = nullptr;
    EntityBase* m_silverTip = nullptr;
    int m_selected = 0;
    std::array<int32_t, 6> m_amounts{100, 200, 500, 1000, 10000, 30000};
    int32_t m_targetAmount = 0;
};
