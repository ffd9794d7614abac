// Shapes and text helpers that several drawing kinds share: the four suits, stars, glossy
// bodies and outlined words.
#pragma once
#include <string>
#include <vector>

#include "assets/generator/raster.h"

// The suit (0 diamonds, 1 clubs, 2 hearts, 3 spades) centred at (cx, cy), `half` pixels from
// the centre to its top; turned upside down when `turned`.
Sdf SuitShape(int suit, float cx, float cy, float half, bool turned = false);
bool IsRedSuit(int suit);
Colour SuitColour(int suit);
// A five-pointed star.
Sdf StarShape(float cx, float cy, float outer, float inner, float turnDegrees = -90);

// A rounded body with a vertical gradient, a glossy upper half and a darker rim.
void DrawGlossyBody(Raster& r, float x0, float y0, float x1, float y1, float radius, Colour base,
                    float gloss = 0.28f);

// Text styles.
TextStyle Hei(int size, bool bold = true);
TextStyle Song(int size);
// Centred words with a vertical two-colour fill and a dark outline, fitted into `maxWidth`.
void DrawWord(Raster& r, plat::GlyphSource& glyphs, const std::string& utf8, float cx, float cy,
              int size, Colour top, Colour bottom, Colour outline, float maxWidth,
              float outlineWidth = 2.0f);

// Texts drawn here are UTF-8, whatever character set the compiler gives plain literals.
inline const char* U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Splits on `sep`, keeping empty parts.
std::vector<std::string> Split(const std::string& s, char sep);
// The characters of a UTF-8 text, or its blank-separated words when it holds blanks.
std::vector<std::string> Tokens(const std::string& utf8);
