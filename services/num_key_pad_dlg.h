// The protection-password keypad: ten digit keys shuffled on every showing, a backspace and a
// confirm key, and a display that shows one "*" per digit. The password never leaves the
// keypad: confirm turns it and the server's challenge into one checksum, which the take-out
// request carries, and the digits are wiped when the keypad closes.
//
//     keypad->Create(challenge);          // once; z, dragging and centring are the caller's
//     keypad->SetChallenge(challenge);    // before each use
//     keypad->ClearPassword();
//     keypad->SetTarget(KEYPAD_TO_TAKE_DIALOG);
//     keypad->Show();                     // reshuffles the keys
//     ... later: keypad->GetChecksum()
//
// The shuffle draws from the keypad's own generator, seeded from the kernel's random bytes, so
// the layout cannot be foretold from the clock; tests inject the numbers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine_ui/dialog_frame.h"

class CInputBox;
class PictureButton;

enum : int32_t {
    KEYPAD_TO_TAKE_DIALOG = 0,  // 80000012 to "TakeDepositDlg"
    KEYPAD_TO_INPUT_BAR = 1,    // 80000021 to "InputBar"
};

enum : int32_t {
    CMD_KEYPAD_CONFIRM = 80000015,
    CMD_KEYPAD_CLOSE = 80000016,
    CMD_KEYPAD_DIGIT = 80000017,
    CMD_KEYPAD_BACKSPACE = 80000018,
    CMD_TAKE_DEPOSIT_WITHDRAW = 80000012,
    CMD_INPUT_BAR_KEYPAD_DONE = 80000021,
};

class CNumKeyPadDlg : public DialogFrame {
public:
    static constexpr int kMinDigits = 8;
    static constexpr int kMaxDigits = 16;
    static constexpr int kKeys = 12;
    // Each call answers the next pseudo-random number of the shuffle.
    using RandomSource = std::function<uint32_t()>;

    CNumKeyPadDlg();
    ~CNumKeyPadDlg() override;

    virtual int Create(int32_t challenge);
    virtual void CreateDisplay();
    virtual void CreateKeys();
    virtual void OnConfirm();
    virtual void Close();
    virtual void OnDigit(int index);
    virtual void OnBackspace();
    virtual void ClearPassword();
    virtual void Shuffle();

    void MoveTo(double x, double y) override;
    void Show() override;
    int OnEvent(EventRecord* event) override;
    void DrawTitle() override;

    void SetTarget(int32_t target) { m_target = target; }
    void SetChallenge(int32_t challenge) { m_challenge = challenge; }
    int32_t GetChecksum() const { return m_checksum; }
    void SetRandomSource(RandomSource source);

    // The password split from the left into groups of at most four digits (four groups at
    // most, missing ones 0), plus the challenge's two halves, in 32-bit signed arithmetic.
    static int32_t ComputeChecksum(const char* password, int32_t challenge);

    const int32_t* GetOrder() const { return m_order; }
    PictureButton* GetKey(int index) const {
        return index >= 0 && index < kKeys ? m_keys[index] : nullptr;
    }
    CInputBox* GetDisplay() const { return m_display; }
    PictureButton* GetCloseButton() const { return m_close; }
    const std::string& GetKeyCaption(int index) const { return m_captions[index]; }
    int GetPasswordLength() const;

protected:
    // The notice of a refused confirm; the application's message box.
    virtual void ShowNotice(const std::string& text);
    // Confirm steps 1-3: answers false (after the notice) when the length is refused.
    bool TakeChecksum();
    void SendToNamed(const char* name, int32_t code, intptr_t param1);

private:
    void RedrawDisplay();
    PictureButton* AddKey(int32_t code, intptr_t param1, double x, double y);
    void CaptionKey(int index, const char* text);

    int32_t m_target = KEYPAD_TO_TAKE_DIALOG;
    int32_t m_challenge = 0;
    int32_t m_checksum = 0;
    char m_password[20] = {};
    int32_t m_order[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CInputBox* m_display = nullptr;
    PictureButton* m_keys[kKeys] = {};
    PictureButton* m_close = nullptr;
    std::string m_captions[kKeys];
    RandomSource m_random;
};
