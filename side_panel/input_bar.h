// The side panel's input bar "InputBar": the one-line chat input with its quick-phrase and send
// buttons, the side buttons the panel gives it (up to 20, in a row along its top) and the
// quick-phrase menu. Enter and the send button reach the side panel ("SubSystem") as
// CMD_SEND_CHAT_TEXT and CMD_SEND_INPUT; a phrase chosen from the menu as
// CMD_QUICK_PHRASE_CHOSEN with the phrase.
#pragma once
#include <array>
#include <deque>
#include <string>

#include "engine/attachable_object.h"

class CanvasEntity;
class PictureButton;
class PopupMenu;
class RichEdit;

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

    int OnCreate() override;

    RichEdit* GetInputBox() const { return m_input; }
    PictureButton* GetQuickPhraseButton() const { return m_phraseButton; }
    PictureButton* GetSendButton() const { return m_sendButton; }
    PopupMenu* GetQuickPhraseMenu() const { return m_phraseMenu; }
    CanvasEntity* GetInputBackground() const { return m_inputBack; }
    EntityBase* GetSideButton(int slot) const { return m_buttons[size_t(slot)]; }

private:
    PictureButton* MakeButton(const char* picture, int code);

    std::deque<std::string> m_phrases;  // the menu's items point at these
    std::array<EntityBase*, kSideButtons> m_buttons{};
    CanvasEntity* m_body = nullptr;
    CanvasEntity* m_inputBack = nullptr;
    RichEdit* m_input = nullptr;
    PictureButton* m_phraseButton = nullptr;
    PictureButton* m_sendButton = nullptr;
    PopupMenu* m_phraseMenu = nullptr;
};
