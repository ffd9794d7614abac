// The font renderer: glyph blending, the two-pass line layout and the inline tags.
#include "engine/font_renderer.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_util.h"
#include "engine/variant.h"
#include "platform/text.h"

namespace {

// Sizes used by the measuring runs, which never draw.
constexpr int kMeasureWidth = 9999999;
constexpr int kMeasureHeight = 999999;
// The longest tag text between '<' and '>'.
constexpr size_t kMaxTag = 255;
// Spacing and margins given by tags stay within this many pixels either way, so that pen and
// line positions cannot overflow whatever numbers a text carries.
constexpr int kMaxTagMetric = 4096;

int TagMetric(const std::string& value) {
    return std::clamp(TextToInt(value), -kMaxTagMetric, kMaxTagMetric);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string TrimBlanks(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

// Zeroing the whole field first and limiting the copy to 31 bytes leaves a terminating zero, which
// the strcmp in SelectFont relies on. A null face gives an empty name.
void CopyFaceName(char (&field)[32], const char* face) {
    std::memset(field, 0, sizeof(field));
    if (!face) return;
    const std::string_view name(face, strnlen(face, sizeof(field)));
    const size_t length = plat::GbkCutLength(name, sizeof(field) - 1);
    std::memcpy(field, name.data(), length);
}

// Must run before text can be drawn, since it creates the glyph source and the kMaxSize by
// kMaxSize coverage buffer. If the source cannot be created the failure is logged and layout still
// works: DrawGlyph moves the pen without drawing.
void FontRenderer::Init() {
    m_style = FontStyle{};
    Release();
    m_bitmap.assign(static_cast<size_t>(kMaxSize) * kMaxSize, 0);
    m_source = plat::CreateGlyphSource();
    if (!m_source) {
        DailyLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowLastError("字体创建");
    }
    m_style.color = 0xff7d327d;
    m_drawColor = m_style.color;
    m_style.pitch = 0;
    m_style.rowSpace = 0;
    m_scripts.clear();
    m_scriptCursor = -1;
    m_lineStyle = FontStyle{};
}

void FontRenderer::Release() {
    m_source.reset();
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
    m_hasFont = false;
}

void FontRenderer::SelectFont(int size, int weight, const char* face, int italic, int underline) {
    // The name is copied to a local because ApplyTag passes m_style.face itself, which is
    // overwritten further down.
    char name[32];
    CopyFaceName(name, face);
    if (m_hasFont && size == m_style.size && weight == m_style.weight && italic == m_style.italic &&
        underline == m_style.underline && std::strcmp(name, m_style.face) == 0)
        return;
    // Cleared first so that a failed selection is not taken for the current font; the next call
    // with the same values then tries again.
    m_hasFont = false;
    // A glyph cell is 0 to kMaxSize pixels: a negative size from a tag has no cell and would
    // carry the pen backwards past any line.
    size = std::clamp(size, 0, kMaxSize);
    m_style.size = size;
    m_style.advance = size;
    m_style.weight = weight;
    m_style.italic = italic;
    m_style.underline = underline;
    std::memcpy(m_style.face, name, sizeof(name));
    if (m_source)
        m_hasFont = m_source->SelectFont(
            plat::FontRequest{size, weight, italic != 0, underline != 0, std::string(name)});
    // Width of a single-byte character, half the size rounded up: size 15 gives 8, while a
    // double-byte character takes the full 15.
    m_half = (size + 1) / 2;
}

// Goes through SelectFont rather than plain assignment so that the glyph source switches along
// with the stored style. Spacing, margins, wrapping and alpha are then taken from the given style.
void FontRenderer::SetStyle(const FontStyle* style) {
    const FontStyle in = *style;
    SelectFont(in.size, in.weight, in.face, in.italic, in.underline);
    SetColor(in.color);
    // The font fields stay as SelectFont stored them: the size capped, the advance equal to it
    // and the face within its field.
    const FontStyle font = m_style;
    m_style = in;
    std::memcpy(m_style.face, font.face, sizeof(m_style.face));
    m_style.size = font.size;
    m_style.advance = font.advance;
}

void FontRenderer::SetColor(uint32_t color) {
    m_style.color = color;
    m_drawColor = color;
}

void FontRenderer::DrawText(uint32_t* pixels, int width, int height, int x, int y,
                            const char* text) {
    if (!pixels || width <= 0 || height <= 0) return;
    Run(pixels, width, height, x, y, text, false);
}

// The bottom is preset because Run writes it only when it uses up the text. Both results are
// positions, not sizes: they include the starting x and y, and the widest value also the right
// margin.
void FontRenderer::MeasureText(int x, int y, const char* text, int* widest, int* bottom) {
    m_widest = 0;
    m_finalBottom = y + 1;
    Run(nullptr, kMeasureWidth, kMeasureHeight, x, y, text, true);
    if (widest) *widest = m_widest;
    if (bottom) *bottom = m_finalBottom;
}

// Starting at y 0 makes the final bottom equal to the height. Lines break at the given width as
// they do in drawing, provided the style wraps.
int FontRenderer::MeasureHeight(int width, const char* text) {
    m_finalBottom = 1;
    Run(nullptr, width, kMeasureHeight, 0, 0, text, true);
    return m_finalBottom;
}

// Lays out text in two passes per line when drawing. The first moves the pen and finds the tallest
// character, then NewLine rewinds and the second draws; glyphs stand on the line's bottom, which
// is unknown until the whole line is measured. With sizes 12 and 20 on a line at top 0, the
// smaller glyph fills rows 8 to 19. Measuring needs a single pass.
void FontRenderer::Run(uint32_t* pixels, int width, int height, int x, int y, const char* text,
                       bool measureOnly) {
    if (!text || m_style.size >= kMaxSize) return;
    m_target = reinterpret_cast<uint8_t*>(pixels);
    m_width = width;
    m_height = height;
    m_penX = x;
    // The margin can only push the first line right: with margin 10, x 0 becomes 10 but x 20
    // stays. Later lines start at the margin whatever x was.
    if (m_style.leftMargin > 0 && x < m_style.leftMargin) m_penX = m_style.leftMargin;
    m_lineStartX = m_penX;
    m_lineTop = y;
    m_lineHeight = 1;
    m_lineBottom = y + 1;
    m_index = 0;
    m_lineStart = 0;
    m_widest = 0;
    // Closing tags such as /size return to this copy, and Stop restores the style from it.
    m_snapshot = m_style;
    m_lineStyle = m_style;
    m_drawColor = m_style.color;
    m_drawPass = false;
    m_measureOnly = measureOnly;
    m_lineHasChar = false;
    m_stopped = false;

    const size_t length = std::strlen(text);
    while (!m_stopped) {
        if (m_index >= length) {
            m_finalBottom = m_lineBottom;
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[m_index]);
        // The index moves past the break before NewLine. In the measuring pass the rewind discards
        // that step; in the drawing pass it becomes the start of the next line.
        if (c == '\n') {
            ++m_index;
            NewLine();
            continue;
        }
        if (c == '<') {
            // Text in angle brackets that is unclosed, too long or not recognised falls through
            // and is laid out as ordinary characters.
            size_t close = m_index + 1;
            while (close < length && close - m_index - 1 <= kMaxTag && text[close] != '>') ++close;
            if (close < length && text[close] == '>' &&
                ApplyTagText(text + m_index + 1, static_cast<int>(close - m_index - 1))) {
                m_index = close + 1;
                // The break tag puts the pen on the right limit, which ends the line here. A tag
                // that closes the text must also start the drawing pass, or the line measured
                // before it would never be drawn.
                if (m_penX >= m_width - m_style.rightMargin ||
                    (!m_measureOnly && !m_drawPass && m_index >= length))
                    NewLine();
                continue;
            }
        }
        // A lead byte at the very end has no trail byte: it counts as a single-byte character.
        const int bytes = c >= 129 && m_index + 1 < length ? 2 : 1;
        const int advance = bytes == 2 ? m_style.advance : m_half;
        // Pitch goes between characters, so the first on a line gets none. At size 16 and pitch 2,
        // a single-byte character followed by a double-byte one ends at 8 + 4 + 16 = 28.
        const int spacing = m_lineHasChar ? (bytes == 2 ? 2 * m_style.pitch : m_style.pitch) : 0;
        // An exact fit is allowed: with width 100, no right margin and an advance of 16, pen 84
        // still fits and 85 does not.
        if (m_width - m_style.rightMargin < m_penX + spacing + advance) {
            // Nothing fits on a line that holds no character yet: stop rather than open new
            // lines for ever.
            const bool rewinds = !m_measureOnly && !m_drawPass;
            // The height check asks whether a further line would end below the target: top 16,
            // line height 16 and size 16 need 48 rows, so a height of 40 stops the text. It
            // applies to wrapping only; rows past the target are clipped in DrawGlyph.
            if (!m_style.wrap || !m_lineHasChar ||
                (m_drawPass &&
                 m_height < m_style.rowSpace + m_lineTop + m_style.size + m_lineHeight)) {
                // The characters measured so far on this line are drawn before the text stops.
                if (rewinds && m_lineHasChar) {
                    NewLine();
                    continue;
                }
                Stop();
                break;
            }
            NewLine();
            if (!rewinds && m_width < m_penX + advance) {
                Stop();
                break;
            }
            continue;
        }
        m_penX += spacing;
        DrawGlyph(text + m_index, bytes);
        m_lineHasChar = true;
        m_widest = std::max(m_widest, m_penX + m_style.rightMargin);
        m_index += bytes;
        // The last character ends the measuring pass, and this call rewinds so that the final line
        // is drawn too.
        if (m_index >= length && !m_measureOnly && !m_drawPass) NewLine();
    }
    m_target = nullptr;
}

void FontRenderer::Stop() {
    const FontStyle snapshot = m_snapshot;
    SetStyle(&snapshot);
    m_stopped = true;
}

// Has two meanings when drawing: after the measuring pass it rewinds the same line for the drawing
// pass, and after the drawing pass it opens the next line. When measuring only, it opens the next
// line directly.
void FontRenderer::NewLine() {
    if (!m_measureOnly && !m_drawPass) {
        m_drawPass = true;
        RewindLine();
        return;
    }
    // Uses the finished line's height, so it must come before the height is reset: top 0, height
    // 20 and row space 4 put the next line at 24.
    m_lineTop += m_style.rowSpace + m_lineHeight;
    m_penX = m_style.leftMargin;
    m_lineStartX = m_penX;
    m_lineHeight = m_measureOnly ? 1 : m_style.size;
    m_lineBottom = m_lineTop + m_lineHeight;
    m_lineStart = m_index;
    m_drawPass = false;
    m_lineHasChar = false;
    // Saved for RewindLine, because tags met in the measuring pass change the style and are
    // applied again when the line is drawn.
    m_lineStyle = m_style;
}

// Line height and bottom are deliberately kept: they are what the measuring pass found and what
// the drawing pass places glyphs by.
void FontRenderer::RewindLine() {
    m_index = m_lineStart;
    m_penX = m_lineStartX;
    m_lineHasChar = false;
    const FontStyle style = m_lineStyle;
    SetStyle(&style);
}

void FontRenderer::DrawGlyph(const char* ch, int bytes) {
    const int size = m_style.size;
    const int advance = bytes == 2 ? m_style.advance : m_half;
    // The height only grows within a line, so the tallest character decides the bottom.
    if (m_lineHeight < size) {
        m_lineHeight = size;
        m_lineBottom = m_lineTop + m_lineHeight;
    }
    // The measuring pass skips all of this and just moves the pen. A space has nothing to draw
    // unless it is underlined.
    if (m_drawPass && m_target && m_source && m_hasFont && size > 0 &&
        !(ch[0] == ' ' && !m_style.underline)) {
        const plat::GlyphBitmap bitmap{m_bitmap.data(), kMaxSize, kMaxSize, kMaxSize};
        m_source->TextOut(plat::GbkCharToUnicode(std::string_view(ch, bytes)), advance, bitmap);
        const uint32_t c = m_drawColor;
        const int red = c & 0xff, green = (c >> 8) & 0xff, blue = (c >> 16) & 0xff;
        const int alpha = m_style.alpha;
        for (int i = 0; i < size; ++i) {
            // Aligns the glyph to the line's bottom. Rows and columns are clipped one by one
            // because the pen or line may lie partly outside the target.
            const int row = m_lineBottom - size + i;
            if (row < 0 || row >= m_height) continue;
            for (int j = 0; j < advance; ++j) {
                const int column = m_penX + j;
                if (column < 0 || column >= m_width) continue;
                int l = m_bitmap[static_cast<size_t>(i) * kMaxSize + j];
                if (l == 0) continue;
                // Scales coverage by the style's alpha: alpha 128 on full coverage 255 gives 127.
                // Alpha 255 is left out so that it loses nothing to the division by 256.
                if (alpha != 255) l = alpha * l / 256;
                uint8_t* p = m_target + (static_cast<size_t>(row) * m_width + column) * 4;
                // Pixels are stored blue, green, red, alpha, while the colour holds red in its low
                // byte. Blue 200 at coverage 128 over 100 gives (25600 + 12700) / 256 = 149.
                if (p[3] != 0) {
                    p[0] = static_cast<uint8_t>((blue * l + p[0] * (255 - l)) / 256);
                    p[1] = static_cast<uint8_t>((green * l + p[1] * (255 - l)) / 256);
                    p[2] = static_cast<uint8_t>((red * l + p[2] * (255 - l)) / 256);
                    p[3] = static_cast<uint8_t>(std::max<int>(p[3], l));
                } else {
                    // A fully transparent pixel has no visible colour to mix with, so it takes the
                    // plain text colour and the coverage becomes its alpha.
                    p[0] = static_cast<uint8_t>(blue);
                    p[1] = static_cast<uint8_t>(green);
                    p[2] = static_cast<uint8_t>(red);
                    p[3] = static_cast<uint8_t>(l);
                }
            }
        }
        // Glyphs may reach past their cell (italic overhang): clear every row they could touch.
        std::fill(m_bitmap.begin(), m_bitmap.begin() + static_cast<size_t>(size) * kMaxSize, 0);
    }
    m_penX += advance;
}

// Reads key=value pairs separated by semicolons, as in "size=20;bold", and stops at the first one
// ApplyTag refuses. Pairs before it stay in force and the result is still true, so Run hides the
// tag; if none applied, Run shows it as text.
bool FontRenderer::ApplyTagText(const char* tag, int length) {
    if (!tag || length <= 0 || static_cast<size_t>(length) > kMaxTag) return false;
    const std::string text = plat::GbkToLowerAscii(std::string_view(tag, length));
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    size_t tokenEnd = start;
    while (tokenEnd < text.size() && text[tokenEnd] != ':' && text[tokenEnd] != '>') ++tokenEnd;
    const std::string token = TrimBlanks(text.substr(start, tokenEnd - start));
    if (token == "script") {
        m_scripts.push_back(text);
        m_scriptCursor = 0;
        return true;
    }
    // A tag that starts with two slashes is a comment: it is swallowed without any effect.
    if (token.compare(0, 2, "//") == 0) return true;

    bool applied = false;
    size_t pos = 0;
    const size_t end = text.size();
    while (pos < end) {
        while (pos < end && (IsBlank(text[pos]) || text[pos] == ';')) ++pos;
        if (pos >= end) break;
        const size_t keyStart = pos;
        while (pos < end && text[pos] != '=' && text[pos] != '>' && text[pos] != ';') ++pos;
        const std::string key = TrimBlanks(text.substr(keyStart, pos - keyStart));
        if (pos >= end) {
            // A key with nothing after it is applied with an empty value, then again with the
            // (empty) value read after it.
            if (!ApplyTag(key, "")) break;
            applied = true;
        }
        while (pos < end && (IsBlank(text[pos]) || text[pos] == '=')) ++pos;
        const size_t valueStart = pos;
        while (pos < end && text[pos] != '>' && text[pos] != ';') ++pos;
        if (!ApplyTag(key, text.substr(valueStart, pos - valueStart))) break;
        applied = true;
    }
    return applied;
}

bool FontRenderer::ApplyTag(const std::string& key, const std::string& value) {
    FontStyle& s = m_style;
    const FontStyle& snap = m_snapshot;
    if (key == "color" || key == "c") {
        // Keeps the colour being replaced, so /color returns to the one before the latest colour
        // tag rather than to the one at the start of the run.
        m_snapshot.color = s.color;
        SetColor(static_cast<uint32_t>(TextToInt(value)));
    } else if (key == "rgb") {
        const size_t first = value.find(',');
        if (first == std::string::npos) return false;
        const size_t second = value.find(',', first + 1);
        // Exactly two commas are required; anything else refuses the tag.
        if (second == std::string::npos || value.find(',', second + 1) != std::string::npos)
            return false;
        const uint32_t r = TextToInt(value.substr(0, first)) & 0xff;
        const uint32_t g = TextToInt(value.substr(first + 1, second - first - 1)) & 0xff;
        const uint32_t b = TextToInt(value.substr(second + 1)) & 0xff;
        m_snapshot.color = s.color;
        // Red goes in the low byte, as DrawGlyph expects: "255,128,0" gives 255 + 32768 = 33023.
        SetColor(r + 256 * g + 65536 * b);
    } else if (key == "/color") {
        SetColor(snap.color);
    } else if (key == "size") {
        // Size, face and weight tags switch italic and underline off, so those tags have to follow
        // them; the italic and underline tags keep each other's setting.
        SelectFont(TextToInt(value), s.weight, s.face, 0, 0);
    } else if (key == "/size") {
        SelectFont(snap.size, s.weight, s.face, 0, 0);
    } else if (key == "fontname") {
        // Takes the text between the first and last quote; with no quotes, or a lone one, the
        // whole value is the name.
        const size_t open = value.find('"'), close = value.rfind('"');
        const std::string face = open != std::string::npos && close != open
                                     ? value.substr(open + 1, close - open - 1)
                                     : value;
        SelectFont(s.size, s.weight, face.c_str(), 0, 0);
    } else if (key == "/fontname") {
        const FontStyle before = snap;
        SelectFont(s.size, s.weight, before.face, 0, 0);
    } else if (key == "bold") {
        // A bare bold tag means weight 700; a value gives the weight itself.
        SelectFont(s.size, value.empty() ? 700 : TextToInt(value), s.face, 0, 0);
    } else if (key == "/bold") {
        SelectFont(s.size, snap.weight, s.face, 0, 0);
    } else if (key == "underline") {
        SelectFont(s.size, s.weight, s.face, s.italic, 1);
    } else if (key == "/underline") {
        SelectFont(s.size, s.weight, s.face, s.italic, 0);
    } else if (key == "italic") {
        SelectFont(s.size, s.weight, s.face, 1, s.underline);
    } else if (key == "/italic") {
        SelectFont(s.size, s.weight, s.face, 0, s.underline);
    } else if (key == "rowspace") {
        s.rowSpace = TagMetric(value);
    } else if (key == "/rowspace") {
        s.rowSpace = snap.rowSpace;
    } else if (key == "pitch") {
        s.pitch = TagMetric(value);
    } else if (key == "/pitch") {
        s.pitch = snap.pitch;
    } else if (key == "rightmargin") {
        s.rightMargin = TagMetric(value);
    } else if (key == "/rightmargin") {
        s.rightMargin = snap.rightMargin;
    } else if (key == "leftmargin") {
        s.leftMargin = TagMetric(value);
        // The pen is not moved now; when drawing, the rewind starts the line from this raised
        // position, so a margin tag also shifts characters before it on the same line.
        m_lineStartX = std::max(m_lineStartX, s.leftMargin);
    } else if (key == "/leftmargin") {
        s.leftMargin = snap.leftMargin;
    } else if (key == "break") {
        // No line is opened here: Run compares the pen with this same limit once the tag is
        // applied and calls NewLine.
        m_penX = m_width - s.rightMargin;
    } else {
        return false;
    }
    return true;
}
