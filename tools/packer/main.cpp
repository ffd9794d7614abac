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

int Usage() {
    std::fprintf(stderr,
                 "usage: pnrpack [--pps] [--strip FILE=FRAMES[:DELAY]]... FOLDER OUT.pnr\n"
                 "       pnrpack --convert [--frames N] [--delay MS] IN.png|IN.gif OUT.pps\n");
    return 2;
}

bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < 1 || v > 65535) return false;
    out = int(v);
    return true;
}

bool WriteOut(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (WriteWholeFile(plat::Utf8ToGbk(path), bytes.data(), bytes.size())) return true;
    std::fprintf(stderr, "pnrpack: cannot write %s\n", path.c_str());
    return false;
}

int Convert(int argc, char** argv) {
    StripSpec strip;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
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
    if (!PictureToPps(bytes, GetFileExtension(files[0]), strip, pps, error)) {
        std::fprintf(stderr, "pnrpack: %s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    if (!WriteOut(files[1], pps)) return 1;
    std::printf("%s -> %s (%zu bytes, %d frame%s)\n", files[0].c_str(), files[1].c_str(),
                pps.size(), strip.frames, strip.frames == 1 ? "" : "s");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--convert")) return Convert(argc - 2, argv + 2);
    PackOptions options;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pps")) {
            options.toPps = true;
        } else if (!std::strcmp(argv[i], "--strip") && i + 1 < argc) {
            const std::string layout = argv[++i];
            const size_t eq = layout.find('=');
            if (eq == std::string::npos || eq == 0) return Usage();
            StripSpec s;
            std::string count = layout.substr(eq + 1), delay;
            if (const size_t colon = count.find(':'); colon != std::string::npos) {
                delay = count.substr(colon + 1);
                count.resize(colon);
                if (!ParseInt(delay.c_str(), s.delay)) return Usage();
            }
            if (!ParseInt(count.c_str(), s.frames)) return Usage();
            options.strips[layout.substr(0, eq)] = s;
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
    for (const PackSource& e : entries)
        std::printf("%-32s %8zu bytes  %s%s\n", plat::GbkToUtf8(e.resourceName).c_str(),
                    e.bytes.size(), e.origin.c_str(), e.converted ? " (as .pps)" : "");
    std::printf("pnrpack: %zu entries, %zu bytes -> %s\n", entries.size(), pack.size(),
                args[1].c_str());
    return 0;
}
