// The chat box's text view: the engine's rich text view with the chat's own markup on top of it.
// Its style tags also know "s=" (a size in twips) and the self-links "e=l" and "url=l", whose link
// text runs up to the next "<>"; its object tags add emoticons, '#' and a four-byte face name that
// show the animated picture "pnf" + name; it opens local folders itself, draws its background
// pictures in three parts so their ends keep their shape, and keeps its scroll bar 5 pixels
// further right.
//
//     auto* view = new CChatTextView;
//     objects->AddObject(view, nullptr);
//     view->Create(100, 50, 1039, 512);
//     view->ResetStyle();
//     view->AppendText(("<c=255>" + EscapeMarkup(name) + "<>: " + EscapeMarkup(line)).c_str());
//
// Text from other players enters markup only through EscapeMarkup.
#pragma once
#include <string>

#include "engine_ui/rich_text.h"

// The chat's plain style on any view: colour 0, size 12, weight 400, upright, not underlined,
// "宋体".
void ResetChatStyle(RichText& view);

class CChatTextView : public RichText {
public:
    // The chat's plain style: colour 0, size 12, weight 400, upright, not underlined, "宋体".
    virtual void ResetStyle();

    void Resize(int width, int height) override;
    // (view, x, y, target width, target height) into the background canvas: as it is when the
    // picture is at least as wide as the target, else its left half, a 2-pixel strip from its
    // centre stretched over the middle, and its right half flush with the right end.
    int DrawPicture(const PictureView* view, int x, int y, int width, int height) override;
    bool ParseStyleTag(std::string body) override;
    bool ParseObjectTag(std::string body) override;
    void OpenUrl(const char* url) override;
    void OnKillFocus() override;

protected:
    // The browser's way: the application's URL opener, which opens http and https only.
    virtual void OpenInBrowser(const std::string& text);
    // Opens a local path when it is a folder inside the program's temp folder or the hall's
    // replays folder; false when it is refused or the opener could not start.
    virtual bool OpenLocalFolder(const std::string& path);
};

// Whether the text names a local path: absolute on this system ('/'), or shaped "X:\...".
bool IsLocalPathText(const std::string& text);
