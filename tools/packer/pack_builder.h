// Building resource packs: the files of a folder under the resource names the resource module
// gives them (title plus type suffix, GBK), optionally with PNG and GIF pictures converted to
// .pps, and a picture holding a row of equal frames cut into an animation.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/picture_record.h"

struct PackSource {
    std::string resourceName;  // GBK, as hashed into the key
    uint32_t extensionHash = 0;
    std::vector<uint8_t> bytes;
    std::string origin;      // the file it came from (UTF-8), for the report
    bool converted = false;  // turned into .pps
};

// A picture holding `frames` equal frames side by side, each shown `delay` ms.
struct StripLayout {
    int frames = 1;
    int delay = 100;
    // Above 0: the ends of that many pixels keep their shape when the picture is stretched
    // (the picture's extra values, from the middle of each frame).
    int caps = 0;
};

struct PackOptions {
    bool toPps = false;                         // PNG and GIF pictures become .pps
    std::map<std::string, StripLayout> strips;  // by file name (UTF-8), converted to .pps
};

// The pack bytes: header with both counts, the directory, then every entry in order.
std::vector<uint8_t> WritePack(const std::vector<PackSource>& entries);

// A decoded picture of one frame cut into `frames` frames of equal width, stacked, each with
// `delay` ms; false when the width does not divide.
bool CutStrip(const PictureRecord& picture, int frames, int delay, PictureRecord* out);

// A PNG or GIF file (by its extension, with the dot) as a .pps block of the best packing,
// cut into a strip when `strip` has more than one frame.
bool PictureToPps(const std::vector<uint8_t>& file, std::string_view extension,
                  const StripLayout& strip, std::vector<uint8_t>& out, std::string& error);

// The files of a native folder (not its subfolders), sorted by name, as pack entries. False with
// a message on a name that GBK cannot hold, two files of one resource name, an unreadable file
// or a picture that cannot be converted.
bool CollectFolder(const std::string& nativeFolder, const PackOptions& options,
                   std::vector<PackSource>& out, std::string& error);
