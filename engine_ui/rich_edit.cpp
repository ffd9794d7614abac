// The rich edit box: typing, editing keys, the length limit, hint, history and submission.
#include "engine_ui/rich_edit.h"

#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "platform/display.h"

namespace {

// Turns character and key events into edits of the inherited run list, and turns that list back
// into plain bytes for submission. Typed text passes through AppendText, which keeps the byte
// limit, while hints and recalled history lines go straight to RichText::AppendText and are not
// limited. Submit copies the text into a heap block, adds it to the history if that flag is set,
// and sends it to the object chosen by SetEnterAction. While m_hintShown is set the runs are the
// hint, so the input paths clear them before they edit.
constexpr const char* kObjectText = "[控件]";

}  // namespace

int RichEdit::Create(int width, int height, uint32_t flags) {
    m_singleLine = (flags & RTV_HORIZONTAL) ? 1 : 0;
    // The base refuses a size below 1 and a second call, and then no font or event is set up here.
    if (!RichText::Create(width, height,
                          flags | RTV_IMMEDIATE | RTV_CARET | RTV_SELECTABLE | RTV_AUTOSCROLL, 512))
        return 0;
    // Replaces the size the base took from the settings: a box 20 high gets a font of 18.
    // SetFontSize raises results below 1 to 1.
    SetFontSize(height - 2);
    SetFocusable(true);
    ListenEvent(EVT_CHAR);
    RequestRedraw();
    return 1;
}

void RichEdit::SetEnterAction(int targetId, int code, bool hideAfter) {
    m_enterTarget = targetId;
    m_enterCode = code;
    m_hideAfterEnter = hideAfter ? 1 : 0;
}

std::string RichEdit::PlainText() {
    std::string text;
    for (const TextRun* r = Head(); r; r = r->next) {
        if (r->flags & RUN_DOUBLE) {
            text += char(r->code & 0xFF);
            text += char(r->code >> 8);
        } else if (r->flags & RUN_SINGLE) {
            text += char(r->code & 0xFF);
        } else {
            text += kObjectText;
        }
    }
    return text;
}

char* RichEdit::GetPlainText() {
    const std::string text = PlainText();
    char* block = new char[text.size() + 1];
    // The terminator is copied too, so an empty box yields a one-byte block and not null.
    std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

// Has to count exactly the bytes PlainText would produce, because the limit is measured with it:
// two double-byte characters and a line feed make 5.
int RichEdit::GetTextLength() {
    int length = 0;
    for (const TextRun* r = Head(); r; r = r->next)
        length += (r->flags & RUN_DOUBLE)   ? 2
                  : (r->flags & RUN_SINGLE) ? 1
                                            : int(std::strlen(kObjectText));
    return length;
}

int RichEdit::AppendText(const char* text) {
    if (!text || !*text) return 0;
    // The text replaces the selection: it goes first, and the maximum counts without it.
    DeleteSelection();
    // A box that is already full takes nothing, but the selection has gone by then.
    if (m_maxLength > 0 && GetTextLength() >= m_maxLength) {
        OnLimitReached();
        return 0;
    }
    // What goes past the maximum is the text just typed or pasted, wherever the caret stands:
    // it is cut from its own end, and the user's text after the caret stays.
    TextRun* before = CaretRun() ? FindPrevRun(CaretRun()) : LastRun();
    // New runs go in between these two, which is how the trimming below tells them from the user's
    // text. Null means the end of the list.
    TextRun* after = CaretRun();
    const int result = RichText::AppendText(text);
    if (m_maxLength > 0 && GetTextLength() > m_maxLength) {
        // With a limit of 9 and 8 bytes present, a double-byte character makes 10 and is removed
        // whole, leaving 8.
        while (GetTextLength() > m_maxLength) {
            TextRun* last = after ? FindPrevRun(after) : LastRun();
            if (!last || last == before) break;
            DeleteRuns(last, last->next);
        }
        // The caret returns to the run that followed the insertion, or to the end if there was
        // none.
        m_caretRun = after;
        if (CaretShown()) UpdateCaret(after);
        RequestRedraw();
    }
    return result;
}

void RichEdit::OnTextInput(const InputState* state) {
    if (!state) return;
    // Both bytes travel in one string, so a double-byte character is inserted as a single run.
    const char text[3] = {state->character[0], state->character[1], 0};
    if (!text[0]) return;
    if (m_hintShown) {
        Clear();
        m_hintShown = 0;
    }
    AppendText(text);
    SubmitIfChanging();
}

void RichEdit::SubmitIfChanging() {
    if (GetFlags() & RTV_SUBMIT_ON_CHANGE) Submit();
}

void RichEdit::OnKeyInput(const InputState* state) {
    if (!state) return;
    // Even a key that edits nothing, such as an arrow, removes the hint.
    if (m_hintShown) {
        Clear();
        m_hintShown = 0;
    }
    if (!OnChar(state->lastKeyDown, state->keyFlags))
        RichText::OnKeyDown(state->lastKeyDown, state->keyFlags);
}

bool RichEdit::OnChar(int key, int) {
    // The test for entries also protects ShowHistoryEntry, which divides by their number.
    const bool history = m_singleLine && (GetFlags() & RTV_HISTORY) && !m_history.empty();
    switch (key) {
        case plat::VK_BACK:
            DeleteBackward();
            SubmitIfChanging();
            return true;
        case plat::VK_TAB:
            FocusNext();
            return true;
        case plat::VK_RETURN:
            OnEnter();
            return true;
        case plat::VK_ESCAPE:
            ReleaseFocus();
            return true;
        case plat::VK_LEFT:
            CaretLeft();
            return true;
        case plat::VK_UP:
            if (history)
                ShowHistoryEntry(-1);
            else
                CaretUp();
            return true;
        case plat::VK_RIGHT:
            CaretRight();
            return true;
        case plat::VK_DOWN:
            if (history)
                ShowHistoryEntry(+1);
            else
                CaretDown();
            return true;
        case plat::VK_DELETE:
            DeleteForward();
            SubmitIfChanging();
            return true;
        case 'V':
            // GetKeyState is negative while the key is down; a V without Ctrl is left to
            // RichText::OnKeyDown.
            if (plat::GetKeyState(plat::VK_CONTROL) >= 0) return false;
            Paste();
            return true;
        default:
            return false;
    }
}

void RichEdit::ShowHistoryEntry(int step) {
    const int count = int(m_history.size());
    Clear();
    // Wraps at both ends: with 3 entries, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going
    // on from 2 gives 0.
    m_historyIndex = ((m_historyIndex + count + step) % count + count) % count;
    RichText::AppendText(m_history[size_t(m_historyIndex)].c_str());
    SelectAll();  // typing replaces it
}

void RichEdit::OnEnter() {
    // Without a target or a code there is nothing to submit to, so Enter adds a line break even in
    // a single-line box, subject to the length limit.
    if (!m_singleLine || !m_enterTarget || !m_enterCode) {
        AppendText("\r\n");
        return;
    }
    Submit();
    if (m_hideAfterEnter) {
        Hide();
        Invalidate();
    }
}

void RichEdit::AddHistory(const char* text) {
    m_history.emplace_back(text ? text : "");
    m_historyIndex = int(m_history.size()) - 1;
}

void RichEdit::Submit() {
    char* text = GetPlainText();
    // The history takes its own copy before the block is handed over, since the receiver may free
    // it.
    if (GetFlags() & RTV_HISTORY) AddHistory(text);
    EventRecord e;
    MakeEventRecord(&e, m_enterTarget, m_enterCode, reinterpret_cast<intptr_t>(text),
                    reinterpret_cast<intptr_t>(this));
    // The receiver owns the text; with nobody to receive it, it is freed here.
    if (!m_enterTarget || !m_enterCode || !GetObjectById(m_enterTarget)) {
        delete[] text;
        return;
    }
    SendEvent(&e);
}

void RichEdit::Paste() {
    PasteClipboard();
    SubmitIfChanging();
}

void RichEdit::FocusNext() {
    if (m_next) m_next->TakeFocus();
}

void RichEdit::ReleaseFocus() {
    SetFocus(0);
}

void RichEdit::SetCopyDisabled(bool on) {
    const uint32_t flags = on ? GetFlags() | RTV_MASKED : GetFlags() & ~RTV_MASKED;
    // Set directly because SetViewFlags would also redo event bindings, scroll bars and the extra
    // object.
    m_flags = flags;
    RequestRedraw();
}

void RichEdit::TakeFocus() {
    BringToFront();
    SetFocus(GetId());
    UpdateCaret(CaretRun());
    if (m_hintShown) {
        Clear();
        m_hintShown = 0;
    }
}

void RichEdit::DisableInput() {
    m_flags &= ~RTV_SELECTABLE;
    UnbindEvent(EVT_CHAR);
    UnbindEvent(EVT_KEYDOWN);
}

void RichEdit::EnableInput() {
    m_flags |= RTV_SELECTABLE;
    // Unbinding first means a repeated call starts from no binding.
    UnbindEvent(EVT_CHAR);
    UnbindEvent(EVT_KEYDOWN);
    ListenEvent(EVT_CHAR);
    ListenEvent(EVT_KEYDOWN);
}

void RichEdit::ShowHint(const char* text, uint32_t color) {
    Clear();
    const uint32_t pen = GetTextCanvas() ? GetTextCanvas()->GetPenColor() : Style().color;
    // Each run stores the style's colour when it is made, so the hint keeps this one after the
    // style is put back below.
    Style().color = color;
    RichText::AppendText(text);
    m_hintShown = 1;
    Style().color = pen;
}

void RichEdit::OnMouseDown(int x, int y) {
    RichText::OnMouseDown(x, y);
    if (m_hintShown) Clear();
}

int RichEdit::OnEvent(EventRecord* event) {
    // The pointer is used only for the two input codes; other events pass on with param2 unread
    // here.
    const auto* state = reinterpret_cast<const InputState*>(event->param2);
    switch (event->code) {
        case EVT_KEYDOWN:
            OnKeyInput(state);
            return 1;
        case EVT_CHAR:
            OnTextInput(state);
            return 1;
        default:
            return RichText::OnEvent(event);
    }
}
