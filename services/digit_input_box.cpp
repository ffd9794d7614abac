// The digits-only text box.
#include "services/digit_input_box.h"

// The scan finishes before anything is appended, so "12a" adds nothing; null answers 0.
int CDigitInputBox::AppendText(const char* text) {
    if (!text) return 0;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9') return 0;
    return RichEdit::AppendText(text);
}
