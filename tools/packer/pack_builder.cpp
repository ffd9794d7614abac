// Pack building: folder walk with GBK resource names, .pps conversion, and the pack layout.
#include "tools/packer/pack_builder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/engine_util.h"
#include "engine/pack_file.h"
#include "engine/picture_decoder.h"
#include "engine/pps_codec.h"
#include "engine/resource_key.h"
#include "platform/record_io.h"
#include "platform/text.h"

// Collects a folder's files as named entries and lays them out as one block: header, directory,
// then the data in entry order. CollectFolder does the reading, naming and optional conversion,
// and WritePack only arranges what it is given. A converted picture passes through PictureToPps,
// which decodes it, cuts a strip into frames through CutStrip if asked, and encodes the result.
// Picture records own their buffers by hand here, so every path has to free them or pass them on
// exactly once.
std::vector<uint8_t> WritePack(const std::vector<PackSource>& entries) {
    const uint32_t n = uint32_t(entries.size());
    // The header and the whole directory are reserved first, zeroed, so that the data offsets are
    // final as soon as they are taken.
    std::vector<uint8_t> out(kPackHeaderSize + size_t(n) * kPackDirEntrySize, 0);
    // Both fields get the number of entries, lowest byte first: 300 is stored as 2C 01 00 00.
    for (int b = 0; b < 4; ++b) {
        out[kPackEntryCountOffset + b] = uint8_t(n >> (8 * b));
        out[kPackDirLengthOffset + b] = uint8_t(n >> (8 * b));
    }
    for (uint32_t i = 0; i < n; ++i) {
        PackDirEntry e;
        e.key = MakeResourceKey(entries[i].resourceName);
        // Offsets count from the start of the pack and must be taken before the entry's bytes are
        // appended. If the data starts at D, entries of 10 and 20 bytes get the offsets D and D +
        // 10.
        e.offset = uint32_t(out.size());
        e.length = uint32_t(entries[i].bytes.size());
        e.extensionHash = entries[i].extensionHash;
        // The address is worked out anew for each entry because appending data may move the
        // vector's storage.
        WritePackDirEntry(e, &out[kPackHeaderSize + size_t(i) * kPackDirEntrySize]);
        plat::AppendBytes(out, entries[i].bytes.data(), entries[i].bytes.size());
    }
    return out;
}

// Turns frames lying side by side into frames stacked one below the other. The input is left as it
// is, and out is written only on success; it then owns the new buffers, which the caller must
// free.
bool CutStrip(const PictureRecord& picture, int frames, int delay, PictureRecord* out) {
    // The test for frames below 1 stands before the division, so a zero never reaches the modulo.
    if (!out || frames < 1 || picture.frameCount != 1 || !picture.pixels ||
        picture.width % frames != 0)
        return false;
    const int bpp = PictureBytesPerPixel(picture);
    const size_t fw = picture.width / frames, h = picture.height;
    PictureRecord r;
    CopyPictureRecord(&picture, &r, false);
    r.width = uint16_t(fw);
    r.frameCount = uint16_t(frames);
    // Cutting only rearranges pixels, so the total size stays the same.
    r.byteSize = picture.byteSize;
    r.pixels = NewPictureBytes(r.byteSize);
    // Rows are copied one frame width at a time. With a 400 by 50 strip in 4 frames, row 3 of
    // frame 2 is read from x = 200 in source row 3 and written to row 2 * 50 + 3 = 103.
    const size_t rowBytes = fw * bpp;
    for (int k = 0; k < frames; ++k)
        for (size_t y = 0; y < h; ++y)
            std::memcpy(r.pixels + (size_t(k) * h + y) * rowBytes,
                        picture.pixels + (y * picture.width + k * fw) * bpp, rowBytes);
    // The copied delays belong to a single frame, so they are replaced by one entry for each new
    // frame, all equal.
    if (frames > 1) {
        delete[] r.delays;
        r.delays = NewPictureDelays(frames);
        std::fill(r.delays, r.delays + frames, delay);
        r.flags |= PICF_DELAYS;
    }
    *out = r;
    return true;
}

bool PictureToPps(const std::vector<uint8_t>& file, std::string_view extension,
                  const StripLayout& strip, std::vector<uint8_t>& out, std::string& error) {
    PictureRecord pic;
    const std::string ext(extension);
    if (!DecodePicture(file.data(), file.size(), ExtensionHash(ext.c_str()), &pic)) {
        error = "cannot decode the picture";
        return false;
    }
    // The uncut record is freed before the result is looked at, so success and failure both
    // release it. After a good cut, pic takes over the buffers of cut, and only pic is freed at
    // the end.
    if (strip.frames > 1) {
        PictureRecord cut;
        const bool ok = CutStrip(pic, strip.frames, strip.delay, &cut);
        FreePictureRecord(&pic);
        if (!ok) {
            error = "the picture is not one frame whose width divides into " +
                    std::to_string(strip.frames) + " frames";
            return false;
        }
        pic = cut;
    }
    if (strip.caps > 0) {
        // The width is that of one frame, since any cut has already happened. Halves are rounded
        // up: caps 30 with a frame of 101 by 40 gives 30 - 51 = -21 and 30 - 20 = 10.
        pic.extraA = int16_t(strip.caps - (pic.width + 1) / 2);
        pic.extraB = int16_t(strip.caps - (pic.height + 1) / 2);
        pic.flags |= PICF_EXTRA;
    }
    out = PpsEncode(&pic, nullptr, PPS_BEST);
    FreePictureRecord(&pic);
    return true;
}

namespace {

bool ReadNativeFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. An empty
    // file is a success with no bytes.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

// Takes the regular files directly in the folder, without going into subfolders. Entries are added
// to out one by one, so after a failure it may hold the files handled before the bad one.
bool CollectFolder(const std::string& nativeFolder, const PackOptions& options,
                   std::vector<PackSource>& out, std::string& error) {
    DIR* dir = opendir(nativeFolder.c_str());
    if (!dir) {
        error = "cannot open the folder " + nativeFolder;
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string full = nativeFolder + "/" + name;
        // stat follows links, so a link to a regular file is packed too. A name that cannot be
        // examined is left out without an error.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting gives the same pack order for the same set of names.
    std::sort(names.begin(), names.end());

    std::set<std::string> seen;
    for (const std::string& name : names) {
        // The key hashes the GBK bytes of the name: a name GBK cannot hold has no key.
        const std::string gbk = plat::Utf8ToGbk(name);
        if (plat::GbkToUtf8(gbk) != name) {
            error = "the file name " + name + " cannot be written in GBK";
            return false;
        }
        PackSource s;
        s.origin = name;
        if (!ReadNativeFile(nativeFolder + "/" + name, s.bytes)) {
            error = "cannot read " + name;
            return false;
        }
        std::string extension = GetFileExtension(gbk);
        // Layouts are looked up by the name on disk, in UTF-8 and with its extension, before any
        // renaming.
        auto strip = options.strips.find(name);
        const bool picture = extension == ".png" || extension == ".gif";
        // A layout forces the conversion even without --pps. Under --pps alone, a picture without
        // one is converted with the default layout.
        if (strip != options.strips.end() || (options.toPps && picture)) {
            std::vector<uint8_t> pps;
            const StripLayout layout =
                strip != options.strips.end() ? strip->second : StripLayout{};
            if (!PictureToPps(s.bytes, extension, layout, pps, error)) {
                error = name + ": " + error;
                return false;
            }
            s.bytes = std::move(pps);
            s.converted = true;
            // The name classification and the extension hash below must describe the converted
            // bytes, not the source file.
            extension = ".pps";
        }
        s.resourceName = GetFileTitle(gbk);
        ClassifyResourceName(s.resourceName, extension);
        s.extensionHash = ExtensionHash(extension.c_str());
        // WritePack derives the key from the resource name alone, so two entries with the same
        // name would share a key.
        if (!seen.insert(s.resourceName).second) {
            error = "two files give the resource name " + plat::GbkToUtf8(s.resourceName) + " (" +
                    name + ")";
            return false;
        }
        out.push_back(std::move(s));
    }
    return true;
}
