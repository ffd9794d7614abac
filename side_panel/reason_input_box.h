// The local player's reason for his own force-quit request: a message box with OK and Cancel,
// the explanation on top and an edit of a few lines under it. OK sends the OK record with the
// typed text in param1 (a new[] block the receiver frees).
//     box->Show(explanation, &send, &cancel, 3);
//     box->SetMaxLength(60);
#pragma once
#include "side_panel/sys_msg_box.h"

class RichEdit;

class CReasonInputBox : public CSysMsgBox {
public:
    CReasonInputBox() = default;

    using CSysMsgBox::Show;  // the entity's, beside the request's
    virtual int Show(const char* text, const EventRecord* ok, const EventRecord* cancel, int lines);
    // In bytes.
    virtual void SetMaxLength(int bytes);

    int MeasureText() override;
    void DrawText() override;
    void OnOk() override;

    RichEdit* GetEdit() const { return m_edit; }

private:
    RichEdit* m_edit = nullptr;
    int m_lines = 3;
};
