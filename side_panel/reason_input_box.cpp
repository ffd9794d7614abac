// The reason box: room for the explanation and the edit, the edit at the bottom of the text
// area, and the typed text handed over with OK.
#include "side_panel/reason_input_box.h"

#include <algorithm>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine_ui/rich_edit.h"

// Shows an explanation with an edit under it and hands the typed text over with OK. MeasureText
// reserves the height for both, DrawText creates the edit, and OnOk reads it. Until DrawText has
// run with a canvas there is no edit: SetMaxLength then does nothing and OnOk sends an empty
// string.
int CReasonInputBox::Show(const char* text, const EventRecord* ok, const EventRecord* cancel,
                          int lines) {
    if (lines > 0) m_lines = lines;
    return Create(text, ok, cancel, 0, MSGBOX_TWO_BUTTONS | MSGBOX_CANCEL_AT_END, "", "", "");
}

void CReasonInputBox::SetMaxLength(int bytes) {
    if (m_edit) m_edit->SetMaxLength(bytes);
}

int CReasonInputBox::MeasureText() {
    const int fs = GetFontSize();
    const int width = fs * GetCharsPerLine();
    // Font size 12 and 3 lines give 36 for the edit, at least 48 for the explanation and 6 spare,
    // so 90 or more.
    SetTextSize(width, fs * m_lines + std::max(fs * 4, WrappedHeight(m_text, width)) + 6);
    return 1;
}

void CReasonInputBox::DrawText() {
    CanvasEntity* canvas = GetTextCanvas();
    if (!canvas) return;
    canvas->DrawTextAt(0, 0, m_text.c_str());
    canvas->Invalidate();
    const int fs = GetFontSize(), w = m_textWidth, h = fs * m_lines;
    m_edit = new RichEdit;
    AddObject(m_edit);
    m_edit->Create(w + 6, h + 6, RTV_CARET);
    m_edit->Resize(w, h);
    m_edit->SetBackColor(0xEAF2F2);
    m_edit->SetFontSize(fs);
    m_edit->SetTextColor(0x000000);
    const double bottom = canvas->GetBottom();
    // MoveTo takes the centre, so half the edit's height above the canvas bottom makes their lower
    // edges meet.
    m_edit->MoveTo(canvas->GetX(), bottom - h / 2.0);
    m_edit->SetZ(canvas->GetZ() + 0.01);
    m_edit->Show();
    AddChild(m_edit, LINK_PART);
    if (auto* border = dynamic_cast<CanvasEntity*>(m_edit->GetBody())) {
        border->SetPen(0x5A5151, 1.0);
        border->DrawBorder(0x5A5151, 1);
    }
    m_edit->TakeFocus();
}

void CReasonInputBox::OnOk() {
    if (m_answered) return;
    // A copy, so that m_ok never keeps a pointer to a block the receiver frees.
    EventRecord ok = m_ok;
    char* text = m_edit ? m_edit->GetPlainText() : nullptr;
    if (!text) {
        text = new char[1];
        text[0] = '\0';
    }
    ok.param1 = reinterpret_cast<intptr_t>(text);
    if (!ok.code) {
        delete[] text;  // nobody to hand it to
        ok.param1 = 0;
    }
    Answer(ok);
}
