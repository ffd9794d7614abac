// Reading the art manifest: fields split on '|', numbers and colours checked, names unique.
#include "assets/generator/art_manifest.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Strips blanks from both ends without copying, so the result points into the caller's text and
// must not outlive it. Dropping '\r' lets files with CRLF line ends parse like those with LF. Text
// of blanks alone comes back empty.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts only a whole decimal number within lo..hi. from_chars stops at the first character it
// cannot use, so end must reach the end of s: "12a", "+5" and empty text all fail. `out` is
// written only on success, which leaves a row's default in place otherwise.
bool ParseNumber(std::string_view s, int lo, int hi, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first 'x', so "71x96" gives 71 and 96, while "71x96x2" fails because "96x2" is not
// wholly a number. Blanks around the 'x' fail too.
bool ParseSize(std::string_view s, int& w, int& h) {
    const size_t x = s.find('x');
    return x != std::string_view::npos && ParseNumber(s.substr(0, x), 1, 4096, w) &&
           ParseNumber(s.substr(x + 1), 1, 4096, h);
}

bool ParseColours(std::string_view s, std::vector<uint32_t>& out) {
    while (!s.empty()) {
        const size_t comma = s.find(',');
        std::string_view one = Trim(s.substr(0, comma));
        // Without a further comma the rest becomes empty and ends the loop. A comma at the very
        // end is therefore accepted, but an empty entry before another colour is refused by the
        // length check below.
        s = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
        if (one.size() != 7 || one[0] != '#') return false;
        uint32_t v = 0;
        // Six hex digits after the '#' must all be used; "#d0161c" gives 0xd0161c.
        const auto [end, ec] = std::from_chars(one.data() + 1, one.data() + 7, v, 16);
        if (ec != std::errc() || end != one.data() + 7) return false;
        out.push_back(v);
    }
    return true;
}

// A name becomes a file name and a resource name: no path separators, no dots (the packer
// takes the text after the last dot as the type), nothing that is not printable.
bool IsGoodName(std::string_view name) {
    // Length is counted in bytes, so a Chinese character in UTF-8 takes three of the 120.
    if (name.empty() || name.size() > 120) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
        // characters, where char is signed.
        return c == '/' || c == '\\' || c == '.' || c == '|' || (unsigned char)c < 0x20;
    });
}

}  // namespace

// Decides both the file type and which checks the parser applies. A new sound kind has to be added
// here as well as in ArtKinds, or its rows would need a size and be named ".png".
bool ManifestRow::IsSound() const {
    return kind == "sox" || kind == "female" || kind == "male" || kind == "midi";
}

std::string ManifestRow::FileName() const {
    // midi has to be tested before IsSound, which is true for it as well and would give ".wav".
    if (kind == "midi") return name + ".mid";
    if (kind == "text") return name + ".txt";
    return name + (IsSound() ? ".wav" : ".png");
}

uint32_t ManifestRow::Colour(size_t i, uint32_t fallback) const {
    return i < colours.size() ? colours[i] : fallback;
}

// The pointer goes into `rows`, so adding rows can leave it dangling.
const ManifestRow* ArtManifest::Find(std::string_view name) const {
    for (const ManifestRow& r : rows)
        if (r.name == name) return &r;
    return nullptr;
}

const std::vector<std::string_view>& ArtKinds() {
    static const std::vector<std::string_view> kinds = {
        // pictures
        "face", "back", "button", "check", "digits", "glyph", "word", "pop", "blink", "dots",
        "panel", "board", "choice", "badge", "bar", "pattern", "weave", "logo", "coin", "star",
        "bubble", "emoticon", "character", "icon", "burst", "plane", "glow", "dot", "leveltable",
        "suits", "template", "arrow", "field", "scroll", "tile", "band", "sheet",
        // sounds
        "sox", "female", "male", "midi",
        // texts
        "text"};
    return kinds;
}

// Takes one line at a time, cuts it into fields, fills a row and checks it before appending. It
// stops at the first bad row; rows before that stay in `out`. Names are compared only within this
// call, not with rows `out` already held.
bool ParseArtManifest(std::string_view text, ArtManifest& out, std::string& error) {
    std::set<std::string> names;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view line = Trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Counted before comments and blank lines are skipped, so messages give the line an editor
        // shows.
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::vector<std::string_view> f;
        // Runs once more than there are bars, so six bars give seven fields and a bar at the end
        // gives an empty last one. The text field therefore cannot hold a '|' itself.
        for (std::string_view rest = line;;) {
            const size_t bar = rest.find('|');
            f.push_back(Trim(rest.substr(0, bar)));
            if (bar == std::string_view::npos) break;
            rest = rest.substr(bar + 1);
        }
        if (f.size() != 7) return fail("a row has 7 fields separated by '|'");
        ManifestRow r;
        r.line = lineNo;
        r.name = std::string(f[0]);
        r.kind = std::string(f[1]);
        r.text = std::string(f[6]);
        if (!IsGoodName(r.name)) return fail("the name '" + r.name + "' cannot be a file name");
        const auto& kinds = ArtKinds();
        if (std::find(kinds.begin(), kinds.end(), r.kind) == kinds.end())
            return fail("unknown kind '" + r.kind + "'");
        if (!f[2].empty() && !ParseSize(f[2], r.width, r.height))
            return fail("size '" + std::string(f[2]) + "' is not WIDTHxHEIGHT");
        if (!r.IsSound() && r.kind != "text" && r.width == 0) return fail("a picture needs a size");
        if (!f[3].empty() && !ParseNumber(f[3], 1, 256, r.frames))
            return fail("frames must be 1..256");
        if (!f[4].empty() && !ParseNumber(f[4], 1, 65535, r.delay))
            return fail("delay must be 1..65535 ms");
        if (!ParseColours(f[5], r.colours)) return fail("colours are #rrggbb separated by ','");
        // Frames lie side by side, so the limit is on their total width: 4096 wide allows 4
        // frames, not 5. Rows without a size have width 0 and pass.
        if (int64_t(r.width) * r.frames > 16384) return fail("the strip is wider than 16384");
        if (r.IsSound() && r.kind != "midi" && r.text.empty()) return fail("a sound needs text");
        if (!names.insert(r.name).second) return fail("the name '" + r.name + "' is used twice");
        out.rows.push_back(std::move(r));
    }
    return true;
}

bool ReadArtManifest(const std::string& path, ArtManifest& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    // An empty file leaves ss in a failed state, but str() still gives empty text, which parses as
    // a manifest without rows.
    ss << in.rdbuf();
    if (!ParseArtManifest(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
