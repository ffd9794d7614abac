// A text box that takes digits only: text holding any other byte is dropped whole, whether it
// is typed, pasted or appended.
#pragma once
#include "engine_ui/rich_edit.h"

class CDigitInputBox : public RichEdit {
public:
    int AppendText(const char* text) override;
};
