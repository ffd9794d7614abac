// The engine's text input box: a rich text view in edit mode with a blinking caret, typed
// characters and editing keys, Ctrl+V paste, masking, a maximum length in bytes, a hint shown
// until the user types, a history of submitted lines, Tab to the next box and an Enter action
// that hands the plain text to another object. Object tags are refused: the box holds only
// characters and line feeds (and objects its callers append).
//
//     auto* box = new RichEdit;
//     objects->AddObject(box, nullptr);
//     box->Create(200, 20, RTV_HORIZONTAL | RTV_HISTORY);
//     box->SetEnterAction(chatId, CMD_CHAT_SEND, false);  // param1: new char[] text to free
//     box->SetMaxLength(120);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine_ui/rich_text.h"

struct InputState;

class RichEdit : public RichText {
public:
    RichEdit() = default;

    virtual int Create(int width, int height, uint32_t flags);
    virtual void SetEnterAction(int targetId, int code, bool hideAfter);
    // 1 for the editing keys, 0 for any other.
    virtual bool OnChar(int key, int data);
    virtual void OnEnter();
    virtual void Submit();
    virtual void AddHistory(const char* text);
    virtual void OnTextInput(const InputState* state);
    virtual void OnKeyInput(const InputState* state);
    virtual void Paste();
    virtual void FocusNext();
    virtual void ReleaseFocus();
    virtual void OnLimitReached() {}
    // A new[] block the caller frees: characters as they are, objects as "[控件]".
    virtual char* GetPlainText();
    virtual int GetTextLength();
    virtual void SetCopyDisabled(bool on);
    virtual void SetNextEdit(RichEdit* next) { m_next = next; }
    virtual void TakeFocus();
    virtual void DisableInput();
    virtual void EnableInput();
    virtual void ShowHint(const char* text, uint32_t color);

    int AppendText(const char* text) override;
    bool ParseObjectTag(std::string) override { return false; }
    void OnMouseDown(int x, int y) override;
    int OnEvent(EventRecord* event) override;

    void SetMaxLength(int bytes) { m_maxLength = bytes; }
    bool HintShown() const { return m_hintShown != 0; }
    const std::vector<std::string>& History() const { return m_history; }
    std::string PlainText();

private:
    void ShowHistoryEntry(int step);
    void SubmitIfChanging();

    int m_hintShown = 0;
    int m_hideAfterEnter = 0;
    RichEdit* m_next = nullptr;
    int m_singleLine = 1;
    int m_enterTarget = 0;
    int m_enterCode = 0;
    std::vector<std::string> m_history;
    int m_historyIndex = 0;
    int m_maxLength = -1;
};
