// The rich text markup: the scanner, the style tags, the object tags and the links they make.
#include <cstdlib>
#include <cstring>

#include "engine/font_renderer.h"
#include "engine_ui/inline_object.h"
#include "engine_ui/link_object.h"
#include "engine_ui/rich_text.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A character that is no hex digit counts as 0, so a malformed colour still gives a colour and no
// error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace

namespace rich_markup {
// The value after the key: up to the first ';' or the end of the body.
std::string ValueAfter(const std::string& body, size_t keyAt, size_t keyLength) {
    const size_t from = keyAt + keyLength;
    const size_t end = body.find(';', from);
    return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Split at every ','; an empty item between commas counts, an empty one at the end does not.
std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    size_t from = 0;
    // "a,,b," gives "a", "" and "b": after the last comma from equals the size and the loop ends
    // without another item.
    while (from < value.size()) {
        const size_t comma = value.find(',', from);
        if (comma == std::string::npos) {
            items.push_back(value.substr(from));
            break;
        }
        items.push_back(value.substr(from, comma - from));
        from = comma + 1;
    }
    return items;
}

// Reads rrggbb and returns red in the low byte. "FF8000" gives 255 + 128 * 256 = 0x0080FF. Digits
// missing at the end of the body count as 0.
uint32_t HexColor(const std::string& body, size_t from) {
    int digits[6] = {};
    for (size_t i = 0; i < 6 && from + i < body.size(); ++i) digits[i] = HexDigit(body[from + i]);
    const uint32_t rr = uint32_t(digits[0] * 16 + digits[1]);
    const uint32_t gg = uint32_t(digits[2] * 16 + digits[3]);
    const uint32_t bb = uint32_t(digits[4] * 16 + digits[5]);
    return rr + gg * 256 + bb * 65536;
}

// The words are matched in capitals only; other text that does not start with a number gives 0.
int NumberItem(const std::string& item) {
    if (item == "TRUE") return 1;
    if (item == "FALSE") return 0;
    return std::atoi(item.c_str());
}

// The colour of "#" + letter, or -1 for a letter that names none.
long LetterColor(char c) {
    switch (c) {
        case 'B':
        case 'b':
            // Red is in the low byte, as in HexColor, so this is blue and 0x00FFFF is yellow.
            // Black is 0, which is why "no colour" has to be -1.
            return 0xFF0000;
        case 'G':
        case 'g':
            return 0x00FF00;
        case 'K':
        case 'k':
            return 0x000000;
        case 'R':
        case 'r':
            return 0x0000FF;
        case 'W':
        case 'w':
            return 0xFFFFFF;
        case 'Y':
        case 'y':
            return 0x00FFFF;
        default:
            return -1;
    }
}

}  // namespace rich_markup

using namespace rich_markup;

// Makes text that AppendMarkup shows with its angle brackets: "a<b" becomes "a#<b". A '#' before a
// letter goes through unchanged, so "#R" still sets a colour.
std::string EscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A byte above 0x80 leads a two-byte character. Both bytes are copied together, so the
        // second is not examined on its own.
        if (uint8_t(c) > 0x80) {  // a trail byte is never markup
            // A lead byte at the end would take the caller's next byte (a '<') as its trail.
            if (i + 1 == text.size()) break;
            out += c;
            out += text[++i];
            continue;
        }
        if (c == '#' && i + 1 == text.size()) {  // a last '#' would escape the caller's next '<'
            out += "##";
            break;
        }
        if (c == '#') {
            // In range, because a '#' at the very end was dealt with above.
            const char n = text[i + 1];
            if (n == '#' || n == '/' || n == '<' || n == '>') {  // an escape stays one
                out += c;
                out += n;
                ++i;
                continue;
            }
        }
        if (c == '<' || c == '>') out += '#';
        if (c == '\0') break;
        out += c;
    }
    return out;
}

void RichText::AppendMarkup(const char* text) {
    if (!text) return;
    // The style on entry is what "<>" goes back to, and it is restored at the end, so tags do not
    // colour text appended later.
    const TextStyle base = m_style;
    // The runs are gathered in a pending list first and handed over together by FlushRuns.
    // AppendLink relies on this list to find the first run of its text.
    m_pendFirst = m_pendLast = nullptr;
    m_pendCount = 0;
    const char* p = text;
    while (*p) {
        const char c = *p;
        if (c == '#') {
            const char n = p[1];
            if (n == '#' || n == '/' || n == '<' || n == '>') {
                // Adds the character after the '#' and skips both, so "#<" shows '<' and opens no
                // tag.
                AddCharRun(p + 1);
                p += 2;
                continue;
            }
            // The third byte is read only when the second is a digit, so the scan does not pass
            // the terminator.
            if (IsDigit(n) && IsDigit(p[2])) {
                p += AddCharRun(p);  // '#' as text; the digits follow as text
                continue;
            }
            if (IsLetter(n)) {
                // Set before the parse and read after it: the scan goes on from whatever the parse
                // leaves here.
                m_scanNext = p + 2;
                p = ParseStyleTag(std::string(p, 2)) ? m_scanNext : p + AddCharRun(p);
                continue;
            }
            // The length test keeps the five-byte copy from running past the end of the text.
            if (strnlen(p, 5) == 5 && ParseObjectTag(std::string(p, 5))) {
                p += 5;
                continue;
            }
            p += AddCharRun(p);
            continue;
        }
        if (c == '<') {
            const char* close = std::strchr(p + 1, '>');
            // Without a closing '>' the '<' is plain text, and so is one whose body neither parser
            // takes; the body then follows as ordinary characters.
            if (!close) {
                p += AddCharRun(p);
                continue;
            }
            if (close == p + 1) {
                m_style = base;
                p += 2;
                continue;
            }
            const std::string body(p + 1, size_t(close - p - 1));
            m_scanNext = close + 1;
            // The object keys are tried only when no style or link key took the body.
            if (ParseStyleTag(body) || ParseObjectTag(body)) {
                p = m_scanNext;
                continue;
            }
            p += AddCharRun(p);
            continue;
        }
        // Dropped, so "\r\n" gives a single line feed.
        if (c == '\r') {
            ++p;
            continue;
        }
        p += AddCharRun(p);
    }
    // It points into the caller's text and must not be kept beyond this call.
    m_scanNext = nullptr;
    FlushRuns();
    m_style = base;
}

// Keys are searched for anywhere in the body, so one tag can carry several: "c=255;size=12" sets
// both. The result says whether a key was taken; if not, the caller tries the object tags. A body
// with "notify" is swallowed without effect.
bool RichText::ParseStyleTag(std::string body) {
    if (body.find("notify") != std::string::npos) return true;
    bool took = ParseColorAndFlags(body);
    if (size_t at = body.find("size="); at != std::string::npos) {
        SetFontSize(std::atoi(body.c_str() + at + 5));
        took = true;
    }
    if (size_t at = body.find("face="); at != std::string::npos) {
        CopyFaceName(m_style.font.faceName, ValueAfter(body, at, 5).c_str());
        took = true;
    }
    return ParseLinkKeys(body, true, took);
}

// Flags are only added here; "<>" is what takes them off again. When a tag has several colour keys
// the last test wins: "c=", then "color=", then '#' and a letter.
bool RichText::ParseColorAndFlags(const std::string& body) {
    bool took = false;
    if (body.find("e=b") != std::string::npos) m_style.runFlags |= RUN_BOLD, took = true;
    if (body.find("e=u") != std::string::npos) m_style.runFlags |= RUN_UNDERLINE, took = true;
    if (body.find("e=i") != std::string::npos) m_style.runFlags |= RUN_ITALIC, took = true;
    if (size_t at = body.find("c="); at != std::string::npos) {
        // A decimal number with red in the low byte: 255 is red, 16711680 is blue.
        m_style.color = uint32_t(std::atol(body.c_str() + at + 2));
        took = true;
    }
    if (size_t at = body.find("color="); at != std::string::npos) {
        m_style.color = HexColor(body, at + 6);
        took = true;
    }
    if (size_t at = body.find('#'); at != std::string::npos && at + 1 < body.size()) {
        const long color = LetterColor(body[at + 1]);
        if (color >= 0) {
            m_style.color = uint32_t(color);
            took = true;
        }
    }
    return took;
}

bool RichText::ParseLinkKeys(const std::string& body, bool withUrl, bool took) {
    if (size_t at = body.find("url="); withUrl && at != std::string::npos) {
        const std::string value = ValueAfter(body, at, 4);
        // With this key the address is also the text that is shown.
        AppendLink(value, value, "");
        took = true;
    }
    if (size_t at = body.find("url_text="); at != std::string::npos) {
        const std::vector<std::string> items = SplitList(ValueAfter(body, at, 9));
        // Target and text are required, the hover text is optional. With fewer items the key does
        // not count as taken.
        if (items.size() >= 2) {
            AppendLink(items[0], items[1], items.size() > 2 ? items[2] : "");
            took = true;
        }
    }
    if (size_t at = body.find("url_load="); at != std::string::npos && (m_flags & RTV_URLLOAD)) {
        const std::vector<std::string> items = SplitList(ValueAfter(body, at, 9));
        if (items.size() >= 2) {
            const int number = items.size() > 2 ? NumberItem(items[2]) : 0;
            // The handler's answer replaces took, so it decides whether the tag is used up. The
            // fourth item is passed as a pointer into a local list and is valid during the call
            // only.
            return OnUrlLoad(items[1], items[0], number, items.size() > 3 ? &items[3] : nullptr);
        }
    }
    return took;
}

// The first key found decides, in the order "z=", "m=", "url_btn=". False makes AppendMarkup show
// the tag as text.
bool RichText::ParseObjectTag(std::string body) {
    if (size_t at = body.find("z="); at != std::string::npos) {
        const std::vector<std::string> items = SplitList(ValueAfter(body, at, 2));
        if (items.empty()) return false;
        AppendInlinePicture(items, false);
        return true;
    }
    if (size_t at = body.find("m="); at != std::string::npos) {
        const std::vector<std::string> items = SplitList(ValueAfter(body, at, 2));
        if (items.empty()) return false;
        AppendInlinePicture(items, true);
        return true;
    }
    if (size_t at = body.find("url_btn="); at != std::string::npos) {
        const std::vector<std::string> items = SplitList(ValueAfter(body, at, 8));
        if (!(m_flags & RTV_LINKS) || items.size() < 2) return false;
        AppendButton(items);
        return true;
    }
    return false;
}

void RichText::AppendInlinePicture(const std::vector<std::string>& items, bool animation) {
    const int frame = !animation && items.size() > 1 ? std::atoi(items[1].c_str()) : 0;
    PictureView view;
    GetRes(&view, items[0].c_str(), frame);
    if (!view.record) return;  // a missing picture leaves nothing of the tag
    // A size counts only with exactly four items: "name,2,32,16" is frame 2 at 32 by 16, while
    // "name,2,32" passes 0 by 0. For an animation the second item keeps its place but is not used.
    const bool sized = items.size() == 4;
    const int w = sized ? std::atoi(items[2].c_str()) : 0;
    const int h = sized ? std::atoi(items[3].c_str()) : 0;
    auto* object = new InlineObject;
    GetObjectModule()->AddObject(object, nullptr);
    if (animation)
        object->CreateAnimation(items[0].c_str(), w, h);
    else
        object->CreatePicture(&view, w, h);
    object->SetText("[图片]");
    AppendRun(MakeObjectRun(object));
}

void RichText::AppendButton(const std::vector<std::string>& items) {
    PictureView view;
    GetRes(&view, items[1].c_str(), 0);
    // Tested before the button is made, so a missing picture leaves no object behind.
    if (!view.record) return;
    const bool sized = items.size() == 4;
    const int w = sized ? std::atoi(items[2].c_str()) : 0;
    const int h = sized ? std::atoi(items[3].c_str()) : 0;
    auto* button = new InlineObject;
    GetObjectModule()->AddObject(button, nullptr);
    button->CreateButton(items[1].c_str(), GetId(), w, h);
    button->SetData(items[0].c_str());
    button->SetText(items[0].c_str());
    TextRun* run = MakeObjectRun(button);
    if (run) run->flags |= RUN_BUTTON;
    AppendRun(run);
}

// Without link support the text is still added, in the current style and with no object. Otherwise
// the runs get the link look, and the style is put back afterwards.
void RichText::AppendLink(const std::string& target, const std::string& text,
                          const std::string& hover) {
    const bool live = (m_flags & RTV_LINKS) && GetObjectModule();
    const uint32_t color = m_style.color, flags = m_style.runFlags;
    LinkObject* link = nullptr;
    if (live) {
        m_style.color = 0xFF0000;
        m_style.runFlags |= RUN_LINK | RUN_UNDERLINE;
        link = new LinkObject;
        GetObjectModule()->AddObject(link, nullptr);
        link->Create(target.c_str(), hover.c_str(), GetId());
    }
    // The tail before the text is added. The link's first run is the one after it, or the head of
    // the pending list if that was empty.
    TextRun* before = m_pendLast;
    for (const char* p = text.c_str(); *p;) p += AddCharRun(p);
    if (live) {
        TextRun* first = before ? before->next : m_pendFirst;
        if (first) {
            // The first run carries the link object and the two flags mark its extent; a link of
            // one character has both on the same run.
            first->flags |= RUN_LINK_START;
            MapObject(first, link->GetId());
            m_pendLast->flags |= RUN_LINK_END;
        } else {
            RemoveObject(link, true);  // a link without text has nothing to hold it
        }
    }
    m_style.color = color;
    m_style.runFlags = flags;
}
