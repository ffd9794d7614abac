// The one-line edit of the input and combo boxes. Style bit 0 lets the user type, digits only
// ('0' to '9'; amounts and passwords); bit 1 shows text the program appends in bold. The
// password pad clears bit 0 so that only its keys fill the box.
#pragma once
#include <cstdint>

#include "engine_ui/rich_edit.h"

enum : uint32_t {
    RTL_TYPING = 0x1,       // typed digits reach the edit
    RTL_BOLD_APPEND = 0x2,  // appended text is bold
};

class CRichTextLine : public RichEdit {
public:
    CRichTextLine() = default;

    int AppendText(const char* text) override;
    void OnTextInput(const InputState* state) override;
    void OnKeyInput(const InputState* state) override;
    using RichEdit::SetFocus;
    // Takes the input focus, places the caret and removes the hint.
    virtual void SetFocus();

    void SetStyleFlags(uint32_t flags) { m_style = flags; }
    uint32_t GetStyleFlags() const { return m_style; }

private:
    uint32_t m_style = 7;
};
