// The side panel's chat box "ChatBox": the chat lines in a CChatTextView over the box's skin
// pictures, and the emoticon picker that the input bar's face button "系统栏表情按钮" opens above
// it. Chat lines, notices and the downloaded notice text come in as markup:
//
//     box->AppendChatText(line);        // plain style first, then scrolled to the end
//     box->ShowNotifyText(notice);      // links on and sizes up to 3000 for this text only
#pragma once
#include <string>

#include "engine/attachable_object.h"

class CChatTextView;
class CFacePicker;
class RichText;

// The chat box's skin on a view of that size: "SystemChatBox1" across the top, then
// "SystemChatBox2" repeated down to the bottom, each through the view's DrawPicture, which the
// views wearing it take as (picture, x, y, width, height) on their back canvas. The activity
// bar's list wears it too.
void DrawChatSkin(RichText* view, int width, int height);

class CChatBox : public AttachableObject {
public:
    virtual void Layout();
    virtual void ToggleFacePicker();
    virtual void LoadFaces();
    virtual void PlaceFacePicker();
    virtual void ClearChat();
    virtual void AppendChatText(const char* text);
    virtual void ShowNotifyText(const char* text);

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    CChatTextView* GetTextView() const { return m_view; }
    CFacePicker* GetFacePicker() const { return m_picker; }

protected:
    // The text view the box shows its lines in; the game's box makes its own kind.
    virtual CChatTextView* MakeTextView();

private:
    CChatTextView* m_view = nullptr;
    CFacePicker* m_picker = nullptr;
};
