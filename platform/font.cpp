// Glyph sources: FreeType with fontconfig for the real fonts, and the fake block glyphs of tests.
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace plat {

namespace {

std::atomic<bool> g_fakeGlyphs{false};

// The faces the program asks for, drawn by Debian's CJK fonts: a Ming (serif) face for the
// plain face, a Hei (sans) face for the bold-looking one and the finer sans for the round one.
// The renderer gives every single-byte character a half-width cell, as the faces it was made
// for do, so the sans faces are their monospaced forms: proportional Latin letters would be
// cut at the cell's edge.
struct FaceEntry {
    const char* face;
    const char* family;
};
const FaceEntry kFaceTable[] = {
    {"宋体", "AR PL UMing CN"},         {"新宋体", "AR PL UMing CN"},
    {"黑体", "WenQuanYi Zen Hei Mono"}, {"幼圆", "WenQuanYi Micro Hei Mono"},
    {"楷体_GB2312", "AR PL UKai CN"},
};
// Drawn when the chosen font has no glyph for a character.
const char kFallbackFamily[] = "WenQuanYi Zen Hei Mono";

void PutCoverage(const GlyphBitmap& bitmap, int x, int y, uint8_t value) {
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) return;
    uint8_t& p = bitmap.bits[static_cast<size_t>(y) * bitmap.stride + x];
    p = std::max(p, value);
}

class FreeTypeGlyphSource : public GlyphSource {
public:
    ~FreeTypeGlyphSource() override {
        for (auto& entry : m_faces) FT_Done_Face(entry.second);
        if (m_library) FT_Done_FreeType(m_library);
    }

    bool Start() { return FT_Init_FreeType(&m_library) == 0 && FcInit(); }

    bool SelectFont(const FontRequest& request) override {
        if (request.size <= 0) return false;
        // Text in one style asks for the same font run after run.
        if (m_face && SameFont(request, m_request)) return true;
        Match match;
        if (!Find(FamilyOf(request.face), request, &match)) return false;
        m_request = request;
        m_face = match.face;
        m_emboldenFace =
            match.embolden || (request.weight >= 600 && match.weight < FC_WEIGHT_DEMIBOLD);
        m_slantFace = match.slanted || (request.italic && match.slant == FC_SLANT_ROMAN);
        Match fallback;
        m_fallback =
            Find(kFallbackFamily, FontRequest{request.size, FW_NORMAL, false, false, {}}, &fallback)
                ? fallback.face
                : nullptr;
        m_emboldenFallback = request.weight >= 600;
        m_slantFallback = request.italic;
        return true;
    }

    int TextOut(char32_t ch, int cellWidth, const GlyphBitmap& bitmap) override {
        if (!m_face) return 0;
        FT_Face face = m_face;
        bool embolden = m_emboldenFace, slant = m_slantFace;
        if (FT_Get_Char_Index(face, ch) == 0 && m_fallback &&
            FT_Get_Char_Index(m_fallback, ch) != 0) {
            face = m_fallback;
            embolden = m_emboldenFallback;
            slant = m_slantFallback;
        }
        const int size = m_request.size;
        const Glyph* glyph = GlyphOf(face, size, embolden, slant, ch);
        if (!glyph) return 0;
        const int baseline = glyph->baseline;
        for (int row = 0; row < glyph->rows; ++row)
            for (int col = 0; col < glyph->width; ++col)
                if (const uint8_t value = glyph->coverage[size_t(row) * glyph->width + col])
                    PutCoverage(bitmap, glyph->left + col, baseline - glyph->top + row, value);
        if (m_request.underline) {
            const int thickness = std::max(1, size / 16);
            const int top = std::min(baseline + std::max(1, size / 16), size - thickness);
            for (int y = top; y < top + thickness; ++y)
                for (int x = 0; x < cellWidth; ++x) PutCoverage(bitmap, x, y, 255);
        }
        return glyph->advance;
    }

private:
    struct Match {
        FT_Face face = nullptr;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        // The settings' synthetic styles for a face that has no bold or italic of its own.
        bool embolden = false;
        bool slanted = false;
    };

    static bool SameFont(const FontRequest& a, const FontRequest& b) {
        return a.size == b.size && a.weight == b.weight && a.italic == b.italic &&
               a.underline == b.underline && a.face == b.face;
    }

    // The family of a face, resolved once per source: the lookup reads the settings file.
    const std::string& FamilyOf(const std::string& face) {
        auto known = m_families.find(face);
        if (known == m_families.end())
            known = m_families.emplace(face, FontFamilyForFace(face)).first;
        return known->second;
    }

    // A character drawn once in one face, size and synthetic style: its coverage, where it
    // stands against the pen and the baseline, and its advance.
    struct Glyph {
        int advance = 0;
        int baseline = 0;  // the row of the cell the baseline lies on
        int left = 0;      // the coverage's first column right of the pen
        int top = 0;       // its first row above the baseline
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> coverage;  // width x rows
    };
    struct GlyphKey {
        FT_Face face;
        int size;
        bool embolden, slant;
        char32_t ch;
        bool operator<(const GlyphKey& o) const {
            return std::tie(face, size, embolden, slant, ch) <
                   std::tie(o.face, o.size, o.embolden, o.slant, o.ch);
        }
    };
    // Rendered glyphs kept: text redraws the same few hundred characters over and over. The
    // store starts again when it is full.
    static constexpr size_t kMaxGlyphs = 4096;

    // The glyph, rendered by FreeType the first time it is asked for; null when the face cannot
    // take the size.
    const Glyph* GlyphOf(FT_Face face, int size, bool embolden, bool slant, char32_t ch) {
        const GlyphKey key{face, size, embolden, slant, ch};
        auto known = m_glyphs.find(key);
        if (known != m_glyphs.end()) return &known->second;
        if (FT_Set_Pixel_Sizes(face, 0, size) != 0) return nullptr;
        Glyph glyph;
        // The baseline splits the cell as the font's ascender and descender split its height.
        const double ascender = face->ascender, descender = -face->descender;
        glyph.baseline =
            ascender + descender > 0
                ? static_cast<int>(std::lround(size * ascender / (ascender + descender)))
                : size * 7 / 8;
        glyph.baseline = std::clamp(glyph.baseline, size / 2, std::max(size - 1, 1));
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (embolden) FT_Outline_Embolden(&slot->outline, std::max(size * 64 / 24, 32));
                if (slant) {
                    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
                    FT_Outline_Transform(&slot->outline, &shear);
                }
            }
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) Keep(slot, &glyph);
        }
        if (m_glyphs.size() >= kMaxGlyphs) m_glyphs.clear();
        return &m_glyphs.emplace(key, std::move(glyph)).first->second;
    }

    // The rendered coverage of the slot, for the pixel modes the renderer draws (others none).
    static void Keep(FT_GlyphSlot slot, Glyph* glyph) {
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_MONO && b.pixel_mode != FT_PIXEL_MODE_GRAY) return;
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        glyph->width = static_cast<int>(b.width);
        glyph->rows = static_cast<int>(b.rows);
        glyph->coverage.resize(size_t(b.width) * b.rows);
        for (unsigned row = 0; row < b.rows; ++row) {
            const unsigned char* line = b.buffer + static_cast<ptrdiff_t>(row) * b.pitch;
            for (unsigned col = 0; col < b.width; ++col)
                glyph->coverage[size_t(row) * b.width + col] =
                    b.pixel_mode == FT_PIXEL_MODE_MONO
                        ? ((line[col / 8] & (0x80 >> (col % 8))) ? 255 : 0)
                        : line[col];
        }
    }

    // The file fontconfig picks for the family with the weight and slant asked for.
    bool Find(const std::string& family, const FontRequest& request, Match* out) {
        const std::string key =
            family + '\n' + std::to_string(request.weight) + '\n' + std::to_string(request.italic);
        auto known = m_matches.find(key);
        if (known != m_matches.end()) {
            *out = known->second;
            return out->face != nullptr;
        }
        Match match;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
        FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (found) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(found, FC_INDEX, 0, &index);
                FcPatternGetInteger(found, FC_WEIGHT, 0, &match.weight);
                FcPatternGetInteger(found, FC_SLANT, 0, &match.slant);
                FcBool embolden = FcFalse;
                if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
                    match.embolden = embolden;
                FcMatrix* matrix = nullptr;
                match.slanted = request.italic &&
                                FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                                matrix && matrix->xy != 0;
                match.face = Open(reinterpret_cast<const char*>(file), index);
            }
            FcPatternDestroy(found);
        }
        m_matches[key] = match;
        *out = match;
        return match.face != nullptr;
    }

    FT_Face Open(const std::string& file, int index) {
        const std::string key = file + '\n' + std::to_string(index);
        auto known = m_faces.find(key);
        if (known != m_faces.end()) return known->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, file.c_str(), index, &face) != 0) return nullptr;
        m_faces[key] = face;
        return face;
    }

    FT_Library m_library = nullptr;
    std::map<std::string, FT_Face> m_faces;
    std::map<std::string, Match> m_matches;
    std::map<std::string, std::string> m_families;
    std::map<GlyphKey, Glyph> m_glyphs;
    FontRequest m_request;
    FT_Face m_face = nullptr;
    FT_Face m_fallback = nullptr;
    bool m_emboldenFace = false, m_slantFace = false;
    bool m_emboldenFallback = false, m_slantFallback = false;
};

}  // namespace

std::unique_ptr<GlyphSource> CreateFreeTypeGlyphSource() {
    auto source = std::make_unique<FreeTypeGlyphSource>();
    if (!source->Start()) return nullptr;
    return source;
}

std::unique_ptr<GlyphSource> CreateGlyphSource() {
    if (g_fakeGlyphs) return std::make_unique<FakeGlyphSource>();
    return CreateFreeTypeGlyphSource();
}

void UseFakeGlyphs(bool on) {
    g_fakeGlyphs = on;
}

std::string FontFamilyForFace(std::string_view gbkFace) {
    const std::string face(gbkFace);
    std::string family;
    if (!face.empty()) {
        const std::string ini = ProgramDir() + "qsjp.ini";
        family = GbkToUtf8(GetPrivateProfileString("Fonts", face, "", ini));
    }
    if (family.empty()) {
        for (const FaceEntry& entry : kFaceTable)
            if (face == entry.face) return entry.family;
        family = GbkToUtf8(face);
    }
    return family;
}

bool FakeGlyphSource::SelectFont(const FontRequest& request) {
    if (request.size <= 0) return false;
    m_font = request;
    m_selected.push_back(request);
    return true;
}

int FakeGlyphSource::TextOut(char32_t ch, int cellWidth, const GlyphBitmap& bitmap) {
    m_drawn.push_back(ch);
    const int size = m_font.size;
    if (ch != U' ') {
        const int right = std::max(cellWidth - 1, 1);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < right; ++x)
                PutCoverage(bitmap, x, y, static_cast<uint8_t>(m_level));
    }
    if (m_font.underline)
        for (int x = 0; x < cellWidth; ++x) PutCoverage(bitmap, x, size - 1, 255);
    return cellWidth;
}

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
#define QSJP_FONT_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QSJP_FONT_LSAN 1
#endif
#endif
#ifdef QSJP_FONT_LSAN
// Fontconfig keeps blocks of its parsed configuration for the life of the process; the leak
// checker of the sanitizer builds is told so, whatever program links the fonts.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
