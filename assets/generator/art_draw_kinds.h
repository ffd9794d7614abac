// The drawing kinds besides cards, buttons and digits: backs, boxes, panels, plates, badges,
// words and their animations, icons, faces and characters.
#pragma once
#include <string>

#include "assets/generator/art_manifest.h"
#include "assets/generator/raster.h"

bool DrawOtherKind(plat::GlyphSource& glyphs, const ManifestRow& row, Raster& out,
                   std::string& error);
