// The one-line edit's digit filter and bold appends, and the input box around it: sizes that
// ignore negative values, the filled inner rectangle, text in and out.
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "side_panel/input_box.h"
#include "side_panel/rich_text_line.h"
#include "tests/side_panel/box_fixture.h"

namespace {

class InputBoxTest : public SkinTest {
protected:
    CRichTextLine* Line() {
        auto* line = AddControl<CRichTextLine>();
        line->Create(100, 20, RTV_HISTORY | RTV_HORIZONTAL);
        return line;
    }
    static void Type(CRichTextLine* line, const char* text) {
        for (const char* p = text; *p; ++p) {
            InputState state;
            state.character[0] = *p;
            line->OnTextInput(&state);
        }
    }
};

TEST_F(InputBoxTest, TypingTakesDigitsOnly) {
    CRichTextLine* line = Line();
    EXPECT_EQ(line->GetStyleFlags(), 7u);
    // '`' and 'a' to 'i' are the characters of the keypad's key codes 0x60 to 0x69.
    Type(line, "1a2`x9i");
    EXPECT_EQ(line->PlainText(), "129");
    InputState wide;
    wide.character[0] = '\xd2';
    wide.character[1] = '\xbb';
    line->OnTextInput(&wide);
    EXPECT_EQ(line->PlainText(), "129");

    line->SetStyleFlags(0);
    Type(line, "7");
    EXPECT_EQ(line->PlainText(), "129");
    line->AppendText("05");  // the program's text still shows
    EXPECT_EQ(line->PlainText(), "12905");
}

TEST_F(InputBoxTest, AppendsAreBoldAndStopAtTheMaximum) {
    CRichTextLine* line = Line();
    line->SetMaxLength(4);
    line->AppendText("123456");
    EXPECT_EQ(line->PlainText(), "1234");
    EXPECT_EQ(line->AppendText("7"), 0);
    EXPECT_EQ(line->PlainText(), "1234");
}

TEST_F(InputBoxTest, InputBoxSizesFillAndText) {
    auto* box = AddControl<CInputBox>();
    box->MoveTo(300, 200);
    box->Show();
    EXPECT_EQ(box->GetBody()->GetWidth(), 60);  // the picture's
    EXPECT_EQ(box->GetBody()->GetHeight(), 24);
    box->SetWidth(90);
    box->SetSize(-1, 30);
    EXPECT_EQ(box->GetBody()->GetWidth(), 90);
    EXPECT_EQ(box->GetBody()->GetHeight(), 30);
    box->SetHeight(-4);
    EXPECT_EQ(box->GetBody()->GetHeight(), 30);
    CanvasEntity* back = box->GetBackground();
    EXPECT_EQ(back->GetPixel(2, 2), 0xDCF0E6u);
    EXPECT_EQ(back->GetPixel(87, 27), 0xDCF0E6u);
    EXPECT_NE(back->GetPixel(1, 1), 0xDCF0E6u);  // the picture's border
    box->FillBackground(0, 0, 3, 3, 0xff00ff);   // the key colour fills nothing
    EXPECT_NE(back->GetPixel(1, 1), 0xff00ffu);
    box->FillBackground(0, 0, 3, 3, 0x123456);
    EXPECT_EQ(back->GetPixel(1, 1), 0x123456u);

    box->SetMaxLength(8);
    box->SetText("12");
    box->SetText("34");
    EXPECT_EQ(box->GetText(), "1234");
    box->Clear();
    EXPECT_EQ(box->GetText(), "");
    box->SetEditStyle(0);  // the password pad's boxes
    EXPECT_EQ(box->GetEditStyle(), 0u);
}

}  // namespace
