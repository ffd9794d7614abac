// The art manifest: one text file per resource pack listing every resource the pack holds, one
// row per resource. Rows are read here; the generator draws, synthesises or speaks each one.
//
// A row is one line of seven fields separated by '|', blanks around a field ignored:
//   name | kind | size | frames | delay | colours | text
// name     the resource name (the file's title; UTF-8, becomes GBK in the pack), unique per pack
// kind     what makes it: a drawing kind (face, back, button, digits, ...) or a sound kind
//          (sox, female, male, midi)
// size     WIDTHxHEIGHT of one frame, e.g. 71x96 (empty for sounds)
// frames   frames side by side in the picture (empty: 1)
// delay    milliseconds each frame is shown (empty: 100)
// colours  comma-separated #rrggbb values the kind uses (empty: the kind's own)
// text     caption, glyph characters, spoken text or sox arguments
// '#' at the start of a line makes it a comment; blank lines are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ManifestRow {
    std::string name;
    std::string kind;
    int width = 0;
    int height = 0;
    int frames = 1;
    int delay = 100;
    std::vector<uint32_t> colours;  // 0xRRGGBB
    std::string text;
    int line = 0;  // where the row stands in its file, for messages

    bool IsSound() const;
    // The file the row makes: name plus ".png", ".wav" or ".mid".
    std::string FileName() const;
    // The i-th colour, or `fallback` when the row gives fewer.
    uint32_t Colour(size_t i, uint32_t fallback) const;
};

struct ArtManifest {
    std::vector<ManifestRow> rows;
    const ManifestRow* Find(std::string_view name) const;
};

// The kinds a row may name.
const std::vector<std::string_view>& ArtKinds();

// Parses manifest text. False with "line N: ..." in `error` on a row of the wrong shape, an
// unknown kind, a picture without a size, a name used twice, or a name that cannot be a file.
bool ParseArtManifest(std::string_view text, ArtManifest& out, std::string& error);
bool ReadArtManifest(const std::string& path, ArtManifest& out, std::string& error);
