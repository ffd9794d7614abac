// qsjp-artgen: makes the files of one resource pack from its manifest: pictures drawn here and
// written as PNG strips, sounds made with sox, voices spoken by espeak-ng, the MIDI music.
// It also writes the list of strips (file=frames:delay[:caps]) that pnrpack cuts into
// animations; a picture row whose text holds "caps=N" keeps ends of N pixels when stretched.
//
//   qsjp-artgen MANIFEST OUTDIR [--strips FILE] [--jobs N]
//
// OUTDIR is emptied of its files first, so a row taken out of the manifest leaves nothing.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/generator/art_draw.h"
#include "assets/generator/art_manifest.h"
#include "assets/generator/png_strip.h"
#include "assets/generator/sound_tools.h"
#include "platform/font.h"
#include "platform/text.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "qsjp-artgen: %s\n", message.c_str());
    return 1;
}

// Makes the folder and its parents as needed, then removes the files in it.
bool EmptyFolder(const std::string& dir) {
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        mkdir(dir.substr(0, at).c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (const dirent* e = readdir(d)) {
        const std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
    closedir(d);
    return true;
}

// N of a word "caps=N" in the row's text, else 0.
int CapsOf(const std::string& text) {
    const size_t at = text.find("caps=");
    if (at == std::string::npos || (at > 0 && text[at - 1] != ' ' && text[at - 1] != ';')) return 0;
    return std::max(0, std::atoi(text.c_str() + at + 5));
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string stripsPath;
    int jobs = 8;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--strips") && i + 1 < argc)
            stripsPath = argv[++i];
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qsjp-artgen MANIFEST OUTDIR [--strips FILE] [--jobs N]\n");
        return 2;
    }
    ArtManifest manifest;
    std::string error;
    if (!ReadArtManifest(args[0], manifest, error)) return Fail(error);
    const std::string out = args[1];
    if (!EmptyFolder(out)) return Fail("cannot use the folder " + out);

    std::unique_ptr<plat::GlyphSource> glyphs = plat::CreateFreeTypeGlyphSource();
    if (!glyphs) return Fail("no fonts: FreeType did not start");
    std::string strips;
    std::vector<std::vector<ToolRun>> tools;
    for (const ManifestRow& row : manifest.rows) {
        const std::string path = out + "/" + row.FileName();
        if (row.kind == "sox") {
            tools.push_back({RunSox(row.text, path)});
        } else if (row.kind == "female" || row.kind == "male") {
            tools.push_back(RunEspeak(row.text, row.kind == "female", path));
        } else if (row.kind == "text") {
            // The text in GBK with its blank-separated words joined by '|' (the manifest's own
            // separator cannot stand in a field).
            std::string words, word;
            for (char c : row.text + " ") {
                if (c != ' ') {
                    word += c;
                    continue;
                }
                if (word.empty()) continue;
                words += (words.empty() ? "" : "|") + word;
                word.clear();
            }
            const std::string gbk = plat::Utf8ToGbk(words);
            if (!WriteBytes(path, {gbk.begin(), gbk.end()})) return Fail("cannot write " + path);
        } else if (row.kind == "midi") {
            const int program = int(row.Colour(0, 0x000049) & 0x7f);  // flute by default
            if (!WriteBytes(path, WriteMidiTune(row.text, program, row.delay)))
                return Fail("cannot write " + path);
        } else {
            Raster strip;
            if (!DrawRow(*glyphs, row, strip, error)) return Fail(row.name + ": " + error);
            if (!WritePngStrip(path, strip)) return Fail("cannot write " + path);
            const int caps = CapsOf(row.text);
            if (row.frames > 1 || caps > 0)
                strips += row.FileName() + "=" + std::to_string(row.frames) + ":" +
                          std::to_string(row.delay) + (caps > 0 ? ":" + std::to_string(caps) : "") +
                          "\n";
        }
    }
    if (!RunTools(tools, jobs, error)) return Fail(error);
    if (!stripsPath.empty() && !WriteBytes(stripsPath, {strips.begin(), strips.end()}))
        return Fail("cannot write " + stripsPath);
    std::printf("qsjp-artgen: %zu resources -> %s\n", manifest.rows.size(), out.c_str());
    return 0;
}
