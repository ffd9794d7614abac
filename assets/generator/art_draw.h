// The drawing kinds of the generator: each turns one manifest row into a strip of equal frames
// side by side. Cards, buttons and digits have their own entry points because tests and other
// tools draw them directly; every kind is reached through DrawRow.
#pragma once
#include <string>

#include "assets/generator/art_manifest.h"
#include "assets/generator/raster.h"

// One card face: id % 54 gives the card (rank id % 13 from 2 up to A, suit id / 13 in the order
// diamonds, clubs, hearts, spades; 52 the small and 53 the big joker).
Raster DrawCardFace(plat::GlyphSource& glyphs, int id, int width, int height);
// Four frames of a button: normal, hover, pressed, disabled, with a centred caption.
Raster DrawButtonStrip(plat::GlyphSource& glyphs, const ManifestRow& row);
// Frames of digits "0" to "9", then "+" and "-" (as many as the row has frames).
Raster DrawDigitStrip(plat::GlyphSource& glyphs, const ManifestRow& row);

// The row's whole strip (width x frames by height); false with a message for a row its kind
// cannot draw.
bool DrawRow(plat::GlyphSource& glyphs, const ManifestRow& row, Raster& out, std::string& error);
