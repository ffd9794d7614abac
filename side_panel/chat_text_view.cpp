// The chat view's scanner, its extra style and object tags, its link opener and its drawing.
#include "side_panel/chat_text_view.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/font_renderer.h"
#include "engine_ui/inline_object.h"
#include "engine_ui/scroll_bar.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "side_panel/stretched_ends.h"

using namespace rich_markup;

namespace {

// A decimal value after a key, saturated into [INT_MIN, INT_MAX] instead of overflowing.
long long DecimalAt(const std::string& body, size_t from) {
    errno = 0;
    // Reading stops at the first character that is no digit, so "240,c=5" gives 240, and text
    // without a number gives 0. "99999999999" comes back as 2147483647.
    const long long value = std::strtoll(body.c_str() + from, nullptr, 10);
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

}  // namespace

bool IsLocalPathText(const std::string& text) {
    if (!text.empty() && text[0] == '/') return true;
    // "C:\" passes; "C:" is too short and "C:/x" has the wrong slash.
    return text.size() > 2 && text[1] == ':' && text[2] == '\\';
}

void ResetChatStyle(RichText& view) {
    view.SetTextColor(0);
    view.SetFontSize(12);
    TextStyle& style = view.Style();
    style.font.weight = 400;
    style.font.italic = 0;
    style.font.underline = 0;
    // Bold, italic and underline are kept both in the font and in these flags. ParseStyleTag
    // enlarges text while RUN_BOLD is set, so a leftover bit would change the size of later lines.
    style.runFlags &= ~uint32_t(RUN_BOLD | RUN_ITALIC | RUN_UNDERLINE);
    CopyFaceName(style.font.faceName, "宋体");
}

void CChatTextView::ResetStyle() {
    ResetChatStyle(*this);
}

void CChatTextView::Resize(int width, int height) {
    RichText::Resize(width, height);
    if (m_vBar && m_vBarShown && (m_flags & RTV_SCROLLBAR)) {
        // The shift is relative: it counts on the base Resize having put the bar back in its own
        // place, or repeated calls would push it further each time.
        m_vBar->MoveBy(5, 0);
        m_vBar->Invalidate();
    }
}

int CChatTextView::DrawPicture(const PictureView* view, int x, int y, int width, int height) {
    return DrawStretchedEnds(m_backCanvas, view, x, y, width, height);
}

// Keys are searched for anywhere in the body, so their order in the tag does not matter; the order
// of the steps here does. With both "s=" and "size=" the latter wins.
bool CChatTextView::ParseStyleTag(std::string body) {
    if (body.find("notify") != std::string::npos) return true;
    bool took = ParseColorAndFlags(body);
    // Sizes: twips in 64 bits, then the cap, so no value can overflow into a small size.
    if (size_t at = body.find("s="); at != std::string::npos) {
        // There are 1440 twips to an inch, taken as 96 pixels: "s=240" gives 240 * 96 / 1440 = 16.
        SetFontSize(
            int(std::clamp<long long>(DecimalAt(body, at + 2) * 96 / 1440, INT_MIN, INT_MAX)));
        took = true;
    }
    if (size_t at = body.find("size="); at != std::string::npos) {
        SetFontSize(int(DecimalAt(body, at + 5)));
        took = true;
    }
    // Bold text is set one size larger, 16 becoming 17. This follows both size keys, which would
    // otherwise overwrite it.
    if (took && (m_style.runFlags & RUN_BOLD))
        SetFontSize(int(std::min<long long>(INT_MAX, (long long)GetFontSize() + 1)));
    if (size_t at = body.find("face="); at != std::string::npos) {
        // The face field holds 31 bytes; a longer name is cut there on a character boundary.
        CopyFaceName(m_style.font.faceName, ValueAfter(body, at, 5).c_str());
        took = true;
    }
    const size_t urlAt = body.find("url=");
    const bool selfLink = body.find("e=l") != std::string::npos ||
                          (urlAt != std::string::npos && ValueAfter(body, urlAt, 4) == "l");
    if (selfLink) {
        // The following text serves as both target and label: "abc<>" makes a link "abc" to "abc".
        // With links off, or with no "<>" ahead, the tag is still taken and the text stays in
        // place to be read as ordinary text.
        if ((m_flags & RTV_LINKS) && m_scanNext) {
            if (const char* end = std::strstr(m_scanNext, "<>")) {
                const std::string text(m_scanNext, size_t(end - m_scanNext));
                AppendLink(text, text, "");
                m_scanNext = end;  // the "<>" then ends the link's style
            }
        }
        took = true;
    }
    return ParseLinkKeys(body, !selfLink, took);
}

bool CChatTextView::ParseObjectTag(std::string body) {
    if (body.find('#') == std::string::npos) return RichText::ParseObjectTag(body);
    if (body.size() < 5) return false;
    // The name is bytes 1 to 4 of the body: "#0001" shows the picture "pnf0001".
    const std::string code = body.substr(1, 4);
    const std::string name = "pnf" + code;
    PictureView view;
    GetRes(&view, name.c_str(), 0);
    // Tested before the object is made, so an unknown face is refused with nothing to undo.
    if (!view.record || !GetObjectModule()) return false;
    auto* face = new InlineObject;
    GetObjectModule()->AddObject(face, nullptr);
    face->CreateAnimation(name.c_str(), 0, 0);
    // The same "#" and name that the picker sends as a face's code.
    face->SetData(("#" + code).c_str());
    face->SetText(("#" + code).c_str());
    AppendRun(MakeObjectRun(face));
    return true;
}

// Null counts as empty text. The result of OpenLocalFolder is not looked at, so a refused local
// path ends here and is not handed to the browser.
void CChatTextView::OpenUrl(const char* url) {
    const std::string text = url ? url : "";
    if (text.size() > 2 && IsLocalPathText(text)) {
        // A local path opens only as one of the program's own folders; nothing else runs.
        OpenLocalFolder(text);
        return;
    }
    OpenInBrowser(text);
}

bool CChatTextView::OpenLocalFolder(const std::string& path) {
    // Paths that climb with ".." are refused before they are resolved, and a file fails the
    // directory test, so it is not launched.
    if (path.find("..") != std::string::npos || !plat::IsDirectory(path)) return false;
    const std::string temp = plat::ProgramDir() + "temp\\";
    const std::string hall = GetHallRootDir();
    const std::string replays = hall.empty() ? std::string() : hall + "replays\\";
    const std::string native = plat::ResolveNativePath(path);
    // Both sides are compared as resolved paths, the root with a closing slash. For the root
    // "/app/temp/", "/app/temp/a" is inside and "/app/temp2" is not; the added "/" lets the root
    // itself match. An empty root, as when there is no hall folder, contains nothing.
    auto inside = [&native](const std::string& root) {
        if (root.empty()) return false;
        std::string base = plat::ResolveNativePath(root);
        if (!base.empty() && base.back() != '/') base += '/';
        return native + "/" == base || native.compare(0, base.size(), base) == 0;
    };
    if (!inside(temp) && !inside(replays)) return false;
    if (!replays.empty()) plat::AllowShellFolder(replays);
    // ShellExecute reports success with a value above 32.
    return plat::ShellExecute(0, "open", path.c_str(), nullptr, nullptr, 1) > 32;
}

void CChatTextView::OpenInBrowser(const std::string& text) {
    // Without an application the click does nothing.
    if (CGameApp* app = GetGameApp()) app->OpenUrl(text, 1);
}

void CChatTextView::OnKillFocus() {
    RichText::OnKillFocus();
    // A selection in the chat does not outlast the view's focus.
    ClearSelection();
}
