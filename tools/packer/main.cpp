// pnrpack: packs a folder into a .pnr resource pack, or converts one picture into .pps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_util.h"
#include "platform/text.h"
#include "tools/packer/pack_builder.h"

namespace {

// Reads the command line and hands the work to the pack builder, in one of two modes. Convert
// turns a single picture into one output file; otherwise a folder is collected into entries,
// checked against the strip layouts and written as a pack. Layouts from --strip and --strips end
// up in the same table, keyed by file name. Usage returns the exit code 2 so that a caller can
// print the help and leave in one statement; failures while working give 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: pnrpack [--pps] [--quiet] [--strip FILE=FRAMES[:DELAY]]...\n"
                 "               [--strips LIST] FOLDER OUT.pnr\n"
                 "       pnrpack --convert [--frames N] [--delay MS] IN.png|IN.gif OUT.pps\n");
    return 2;
}

// Accepts 1 to 65535 and leaves out alone otherwise, so "0", "-3", "" and "12a" all fail. No errno
// test is needed: on overflow strtol returns the largest or smallest long, which the range
// refuses. The upper limit fits the 16-bit frame count of a picture record.
bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < 1 || v > 65535) return false;
    out = int(v);
    return true;
}

// The path arrives in UTF-8 and is converted for the file call, while the message shows it as the
// user typed it.
bool WriteOut(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (WriteWholeFile(plat::Utf8ToGbk(path), bytes.data(), bytes.size())) return true;
    std::fprintf(stderr, "pnrpack: cannot write %s\n", path.c_str());
    return false;
}

// Gets the arguments after --convert. Options and file names may be mixed; of the names, the first
// is the input and the second the output.
int Convert(int argc, char** argv) {
    StripLayout strip;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        // An option counts as one only when a value follows it. Anything else, unknown options
        // included, lands in files, and the count below decides.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            if (!ParseInt(argv[++i], strip.frames)) return Usage();
        } else if (!std::strcmp(argv[i], "--delay") && i + 1 < argc) {
            if (!ParseInt(argv[++i], strip.delay)) return Usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) return Usage();
    std::string data;
    if (!ReadWholeFile(plat::Utf8ToGbk(files[0]), data)) {
        std::fprintf(stderr, "pnrpack: cannot read %s\n", files[0].c_str());
        return 1;
    }
    std::vector<uint8_t> pps, bytes(data.begin(), data.end());
    std::string error;
    // The extension of the input name selects the decoder, so a wrongly named picture is not
    // recognised by its content.
    if (!PictureToPps(bytes, GetFileExtension(files[0]), strip, pps, error)) {
        std::fprintf(stderr, "pnrpack: %s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    if (!WriteOut(files[1], pps)) return 1;
    std::printf("%s -> %s (%zu bytes, %d frame%s)\n", files[0].c_str(), files[1].c_str(),
                pps.size(), strip.frames, strip.frames == 1 ? "" : "s");
    return 0;
}

// "FILE=FRAMES[:DELAY[:CAPS]]" into the options; false when it is not of that shape.
bool AddStrip(const std::string& layout, PackOptions& options) {
    // The first '=' ends the file name, so a name containing one cannot be given a layout.
    const size_t eq = layout.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    StripLayout s;
    std::string count = layout.substr(eq + 1), delay;
    // Peels the parts off from the left: "a.png=8:120:30" first gives count "8" and delay
    // "120:30", then caps 30 and delay "120". The caps are parsed before the resize cuts them off.
    if (const size_t colon = count.find(':'); colon != std::string::npos) {
        delay = count.substr(colon + 1);
        count.resize(colon);
        if (const size_t second = delay.find(':'); second != std::string::npos) {
            if (!ParseInt(delay.c_str() + second + 1, s.caps) || s.caps < 0) return false;
            delay.resize(second);
        }
        // A colon promises a delay, so "a.png=8:" is refused instead of falling back to the
        // default.
        if (!ParseInt(delay.c_str(), s.delay)) return false;
    }
    if (!ParseInt(count.c_str(), s.frames)) return false;
    // Reached only when every part is valid. A second layout for the same file replaces the first,
    // so the order of --strip and --strips on the command line matters.
    options.strips[layout.substr(0, eq)] = s;
    return true;
}

// A file of strip layouts, one "FILE=FRAMES[:DELAY[:CAPS]]" a line (the art generator writes
// it).
bool AddStripList(const std::string& path, PackOptions& options) {
    std::string text;
    if (!ReadWholeFile(plat::Utf8ToGbk(path), text)) {
        std::fprintf(stderr, "pnrpack: cannot read %s\n", path.c_str());
        return false;
    }
    size_t start = 0;
    // A last line without a line end is still read: end becomes the text size, and start then
    // moves past it and stops the loop.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lists with Windows line ends would otherwise leave a '\r' behind the last number, and
        // ParseInt would refuse it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!AddStrip(line, options)) {
            std::fprintf(stderr, "pnrpack: %s: bad strip line %s\n", path.c_str(), line.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The convert mode is recognised in first place only; further back the word would count as a
    // folder or output name.
    if (argc > 1 && !std::strcmp(argv[1], "--convert")) return Convert(argc - 2, argv + 2);
    PackOptions options;
    bool quiet = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pps")) {
            options.toPps = true;
        } else if (!std::strcmp(argv[i], "--quiet")) {
            quiet = true;
        } else if (!std::strcmp(argv[i], "--strip") && i + 1 < argc) {
            if (!AddStrip(argv[++i], options)) return Usage();
        } else if (!std::strcmp(argv[i], "--strips") && i + 1 < argc) {
            // A bad list returns 1 without the usage text, since AddStripList has already named
            // the file and the line.
            if (!AddStripList(argv[++i], options)) return 1;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() != 2) return Usage();
    std::vector<PackSource> entries;
    std::string error;
    if (!CollectFolder(args[0], options, entries, error)) {
        std::fprintf(stderr, "pnrpack: %s\n", error.c_str());
        return 1;
    }
    // A layout that matches no file is most likely a mistyped name, so it stops the run before
    // anything is written. The comparison uses the file name in the folder, extension included,
    // not the resource name.
    for (const auto& [name, layout] : options.strips) {
        bool found = false;
        for (const PackSource& e : entries) found = found || e.origin == name;
        if (!found) {
            std::fprintf(stderr, "pnrpack: --strip names %s, which is not in the folder\n",
                         name.c_str());
            return 1;
        }
    }
    const std::vector<uint8_t> pack = WritePack(entries);
    if (!WriteOut(args[1], pack)) return 1;
    // --quiet drops the line for each entry but keeps the summary. Resource names are held in GBK
    // and go back to UTF-8 for printing.
    for (const PackSource& e : entries)
        if (!quiet)
            std::printf("%-32s %8zu bytes  %s%s\n", plat::GbkToUtf8(e.resourceName).c_str(),
                        e.bytes.size(), e.origin.c_str(), e.converted ? " (as .pps)" : "");
    std::printf("pnrpack: %zu entries, %zu bytes -> %s\n", entries.size(), pack.size(),
                args[1].c_str());
    return 0;
}
