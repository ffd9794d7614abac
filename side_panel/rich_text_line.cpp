// The digit filter and the bold appends of the one-line edit.
#include "side_panel/rich_text_line.h"

#include <string>

#include "engine/input_state.h"

int CRichTextLine::AppendText(const char* text) {
    if (!text) return 0;
    if (!(m_style & RTL_BOLD_APPEND)) return RichEdit::AppendText(text);
    return RichEdit::AppendText(("<e=b>" + std::string(text) + "<>").c_str());
}

void CRichTextLine::OnTextInput(const InputState* state) {
    if (!(m_style & RTL_TYPING) || !state) return;
    // Characters, not key codes: the keypad's digits arrive as '0' to '9' too.
    const char c = state->character[0];
    if (c < '0' || c > '9' || state->character[1]) return;
    RichEdit::OnTextInput(state);
}

void CRichTextLine::OnKeyInput(const InputState* state) {
    if (m_style & RTL_TYPING) RichEdit::OnKeyInput(state);
}

void CRichTextLine::SetFocus() {
    TakeFocus();
}
