// The template bytes of the template-less dialogs and the dialog-unit mapping.
#include "services/dialog_template.h"

#include "platform/record_io.h"
#include "platform/text.h"

namespace {

// The font's base units: 6 x 12 pixels per 4 x 8 dialog units, rounded.
constexpr int kBaseX = 6, kBaseY = 12;

// Adds half the divisor before dividing, with both doubled to stay in integers: 3 * 6 / 4 is 4.5,
// computed as (36 + 4) / 8 = 5. For values from 0 up, halves round up.
int MulDivRounded(int value, int multiplier, int divisor) {
    return (value * multiplier * 2 + divisor) / (divisor * 2);
}

// GBK text as UTF-16 code units, NUL-terminated.
void AppendUtf16(std::vector<uint8_t>& out, const std::string& gbk) {
    const std::string utf8 = plat::GbkToUtf8(gbk);
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t lead = uint8_t(utf8[i]);
        // The lead byte gives the sequence length, and the mask below drops its marker bits: for
        // E4 B8 AD the length is 3, the lead leaves 4, and the bytes join to 4E2D.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            cp = cp << 6 | (uint8_t(utf8[i + k]) & 0x3F);
        i += length;
        if (cp >= 0x10000) {
            // A code point beyond 16 bits becomes two units: in hex, 1F600 less 10000 is F600,
            // giving D83D and DE00.
            cp -= 0x10000;
            plat::AppendLe16(out, uint16_t(0xD800 | cp >> 10));
            plat::AppendLe16(out, uint16_t(0xDC00 | (cp & 0x3FF)));
        } else {
            plat::AppendLe16(out, uint16_t(cp));
        }
    }
    plat::AppendLe16(out, 0);
}

// A NUL-terminated UTF-16 text at `at` as GBK; false when it runs past the end.
bool ReadUtf16(const std::vector<uint8_t>& in, size_t& at, std::string& gbk) {
    std::string utf8;
    for (;;) {
        // Checked before each unit, so a text without its terminator fails instead of reading past
        // the end.
        if (at + 2 > in.size()) return false;
        uint32_t cp = plat::GetLe16(&in[at]);
        at += 2;
        if (cp == 0) break;
        if (cp >= 0xD800 && cp < 0xDC00 && at + 2 <= in.size()) {
            const uint32_t low = plat::GetLe16(&in[at]);
            if (low >= 0xDC00 && low < 0xE000) {
                // The reverse of the split in AppendUtf16: D83D and DE00 give 1F600 again.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (cp < 0x80) {
            utf8 += char(cp);
        } else if (cp < 0x800) {
            utf8 += char(0xC0 | cp >> 6), utf8 += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8 += char(0xE0 | cp >> 12), utf8 += char(0x80 | (cp >> 6 & 0x3F));
            utf8 += char(0x80 | (cp & 0x3F));
        } else {
            utf8 += char(0xF0 | cp >> 18), utf8 += char(0x80 | (cp >> 12 & 0x3F));
            utf8 += char(0x80 | (cp >> 6 & 0x3F)), utf8 += char(0x80 | (cp & 0x3F));
        }
    }
    gbk = plat::Utf8ToGbk(utf8);
    return true;
}

}  // namespace

// ParseDialogTemplate reads the parts back in this same order, so a change here needs one there.
std::vector<uint8_t> BuildDialogTemplate(const DialogTemplate& dialog) {
    std::vector<uint8_t> out = plat::RecordBytes(dialog.head);
    plat::AppendLe16(out, 0);  // no menu
    plat::AppendLe16(out, 0);  // the dialog class
    AppendUtf16(out, dialog.title);
    plat::AppendLe16(out, dialog.fontSize);
    AppendUtf16(out, dialog.face);
    return out;
}

bool ParseDialogTemplate(const std::vector<uint8_t>& bytes, DialogTemplate& out) {
    // Parsed into a local first, so out keeps its old value on failure.
    DialogTemplate read;
    if (!plat::ReadRecord(read.head, bytes.data(), bytes.size())) return false;
    size_t at = DialogTemplateHead::kSize;
    if (at + 4 > bytes.size() || plat::GetLe16(&bytes[at]) != 0 ||
        plat::GetLe16(&bytes[at + 2]) != 0)
        return false;  // menus and classes by name are not built here
    at += 4;
    if (!ReadUtf16(bytes, at, read.title)) return false;
    // The font size and face are read only when the style has DS_SETFONT; otherwise both keep the
    // defaults of DialogTemplate.
    if ((read.head.style & DS_SETFONT) != 0) {
        if (at + 2 > bytes.size()) return false;
        read.fontSize = plat::GetLe16(&bytes[at]);
        at += 2;
        if (!ReadUtf16(bytes, at, read.face)) return false;
    }
    out = read;
    return true;
}

// Width and height are converted on their own and then added, so equal sizes stay equal wherever
// they stand: x 3 and cx 3 give left 5 and right 10, although 6 units converted at once would be
// 9.
plat::RECT MapDialogUnits(int x, int y, int cx, int cy) {
    const int left = MulDivRounded(x, kBaseX, 4), top = MulDivRounded(y, kBaseY, 8);
    return plat::RECT{left, top, left + MulDivRounded(cx, kBaseX, 4),
                      top + MulDivRounded(cy, kBaseY, 8)};
}
