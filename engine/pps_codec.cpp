// .pps encoder and decoder with the run-length and zlib packings of its frames.
#include "engine/pps_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/engine_util.h"
#include "platform/record_io.h"

namespace {

// Packs a picture's frames into one .pps block and rebuilds a picture from such a block. Unless
// the type is raw, encoding separates colour from alpha and packs the two parts as the type byte
// says; a later frame is stored as its XOR with the frame before when that packs shorter. The
// block runs header, auxiliary bytes, one record with two parts per frame, then an optional 4-byte
// trailer. Decoding walks the frames twice, first to check sizes and then to unpack, in order,
// because a delta needs its finished predecessor.
constexpr size_t kMaxRleCount = 16383;

// ---- run-length codes over elements of E bytes (1: bytes, 3: colour triples) ----

template <size_t E>
uint32_t ElementValue(const uint8_t* d, size_t i) {
    // The value serves to compare elements. A triple fills the low 24 bits, which leaves bit 24
    // free for the run mark set in RleEncode.
    if constexpr (E == 1) {
        return d[i];
    } else {
        return uint32_t(d[3 * i]) | uint32_t(d[3 * i + 1]) << 8 | uint32_t(d[3 * i + 2]) << 16;
    }
}

// Works in two passes over the marks: groups are collected and sized first, then written. The
// bytes 5 5 7 8 get the marks 6 6 0 0, so they form a run of two and a literal of two and come out
// as 8 5 9 7 8.
template <size_t E>
std::vector<uint8_t> RleEncode(const uint8_t* d, size_t count) {
    // An element equal to a neighbour belongs to a run and is marked with its value; the others
    // are marked 0 and gathered into literals.
    std::vector<uint32_t> marks(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = ElementValue<E>(d, i);
        const bool same = (i > 0 && ElementValue<E>(d, i - 1) == v) ||
                          (i + 1 < count && ElementValue<E>(d, i + 1) == v);
        // A run mark must never be 0, or a run of zero bytes would pass for a literal. Adding 1
        // ensures this for bytes and bit 24 does for triples, where black becomes 0x1000000.
        marks[i] = same ? (E == 1 ? v + 1 : v | 1u << 24) : 0;
    }
    struct Group {
        size_t start, length;
    };
    std::vector<Group> groups;
    size_t outSize = 0;
    for (size_t i = 0; i < count;) {
        // A count has 6 bits in the first code byte and 8 in the second, so it ends at 63 + 255 *
        // 64 = 16383. A longer run is split, and its last piece stays a run even at length 1,
        // since its mark is not 0.
        size_t len = 1;
        while (i + len < count && marks[i + len] == marks[i] && len < kMaxRleCount) ++len;
        groups.push_back({i, len});
        const size_t head = len < 64 ? 1 : 2;
        // A run costs its code bytes and one element, a literal its code bytes and all its
        // elements. The sum is the exact output size, so the reserve below covers every append.
        outSize += head + (marks[i] ? E : len * E);
        i += len;
    }
    std::vector<uint8_t> out;
    out.reserve(outSize);
    for (const Group& g : groups) {
        const bool run = marks[g.start] != 0;
        // Bit 0 marks a literal and bit 1 a second count byte. A run of 200 is written as 34 3:
        // 200 & 63 is 8, 8 << 2 | 2 is 34, and 200 >> 6 is 3.
        const uint8_t mode = (run ? 0 : 1) | (g.length < 64 ? 0 : 2);
        out.push_back(uint8_t((g.length & 63) << 2 | mode));
        if (g.length >= 64) out.push_back(uint8_t(g.length >> 6));
        plat::AppendBytes(out, d + g.start * E, run ? E : g.length * E);
    }
    return out;
}

// Returns true only when the codes use up the input and fill the output exactly. On false the
// output may already be partly written. Empty input decodes successfully into an output of length
// 0.
template <size_t E>
bool RleDecode(const uint8_t* d, size_t length, uint8_t* out, size_t outLength) {
    if (!d && length) return false;
    size_t pos = 0, written = 0;
    while (pos < length) {
        const uint8_t c = d[pos++];
        const uint8_t mode = c & 3;
        size_t count = c >> 2;
        if (mode >= 2) {
            if (pos >= length) return false;
            count |= size_t(d[pos++]) << 6;
        }
        const size_t bytes = count * E;
        // As written never passes outLength, the subtraction cannot wrap. Checking before the copy
        // keeps an overlong count from writing past the output.
        if (bytes > outLength - written) return false;
        if (mode == 0 || mode == 2) {
            // A run needs one whole element in the input whatever its count. A count of 0 still
            // consumes that element and writes nothing.
            if (length - pos < E) return false;
            for (size_t k = 0; k < count; ++k) std::memcpy(out + written + k * E, d + pos, E);
            pos += E;
        } else {
            if (length - pos < bytes) return false;
            if (bytes) std::memcpy(out + written, d + pos, bytes);
            pos += bytes;
        }
        written += bytes;
    }
    return written == outLength;
}

// ---- frames ----

struct FrameKind {
    bool bytes;   // paletted (PICF_PALETTE or PICF_BLOCK32)
    bool alpha;   // PICF_ALPHA
    size_t n;     // pixels
    size_t size;  // decoded bytes
};

// Derives the frame layout that encoder and decoder must agree on. A 10 x 4 picture has 40 pixels
// and takes 40 bytes paletted, 80 paletted with alpha and 160 as 32-bit; for 32-bit pixels the
// alpha flag does not change the size.
FrameKind KindOf(uint32_t flags, uint16_t width, uint16_t height) {
    FrameKind k;
    k.bytes = (flags & (PICF_PALETTE | PICF_BLOCK32)) != 0;
    k.alpha = (flags & PICF_ALPHA) != 0;
    k.n = size_t(width) * height;
    k.size = k.bytes ? (k.alpha ? 2 * k.n : k.n) : 4 * k.n;
    return k;
}

// The two packed parts of one frame and the flags for its record. With PPS_RAW the whole frame,
// alpha bytes included, sits in colour and alpha stays empty.
struct PackedFrame {
    uint16_t flags = 0;
    std::vector<uint8_t> colour;
    std::vector<uint8_t> alpha;
    size_t Length() const { return colour.size() + alpha.size(); }
};

// 32-bit pixels into colour triples and an alpha plane; paletted pixels with alpha into an index
// plane and an alpha plane.
void SplitPixels(const uint8_t* frame, const FrameKind& k, std::vector<uint8_t>& colour,
                 std::vector<uint8_t>& alpha) {
    // The alpha plane is filled for 32-bit pixels even when the picture has no PICF_ALPHA; the
    // caller then leaves it out of packing.
    alpha.resize(k.n);
    if (k.bytes) {
        colour.resize(k.n);
        for (size_t i = 0; i < k.n; ++i) {
            colour[i] = frame[2 * i];
            alpha[i] = frame[2 * i + 1];
        }
    } else {
        colour.resize(3 * k.n);
        for (size_t i = 0; i < k.n; ++i) {
            std::memcpy(&colour[3 * i], frame + 4 * i, 3);
            alpha[i] = frame[4 * i + 3];
        }
    }
}

// The reverse; a 32-bit frame without an alpha plane gets alpha 255.
void JoinPixels(const uint8_t* colour, const uint8_t* alpha, const FrameKind& k, uint8_t* out) {
    // The paletted branch reads alpha without a null check. PpsDecodeFrame gets here with paletted
    // pixels only after it has required an alpha plane.
    if (k.bytes) {
        for (size_t i = 0; i < k.n; ++i) {
            out[2 * i] = colour[i];
            out[2 * i + 1] = alpha[i];
        }
    } else {
        for (size_t i = 0; i < k.n; ++i) {
            std::memcpy(out + 4 * i, colour + 3 * i, 3);
            out[4 * i + 3] = alpha ? alpha[i] : 255;
        }
    }
}

std::vector<uint8_t> RleOf(const std::vector<uint8_t>& plane, bool bytes) {
    return bytes ? RleEncode<1>(plane.data(), plane.size())
                 : RleEncode<3>(plane.data(), plane.size() / 3);
}

// The shorter of RLE and zlib; zlib only when strictly shorter.
std::vector<uint8_t> PackBest(const std::vector<uint8_t>& plane, bool bytes, uint16_t& flags) {
    std::vector<uint8_t> rle = RleOf(plane, bytes);
    std::vector<uint8_t> z = ZlibPack(plane.data(), plane.size());
    // The choice goes into the frame's flags because the type byte alone does not tell the reader
    // which packing won. On a tie RLE is kept.
    if (z.size() < rle.size()) {
        flags |= PPSF_ZLIB;
        return z;
    }
    flags |= PPSF_RLE;
    return rle;
}

// The zlib flag is tested first and anything else is read as RLE, with PPSF_BYTES choosing the
// element size. PPSF_RLE itself is not consulted.
bool UnpackBest(const uint8_t* d, size_t length, uint16_t flags, uint8_t* out, size_t outLength) {
    if (flags & PPSF_ZLIB) return ZlibUnpack(d, length, out, outLength);
    if (flags & PPSF_BYTES) return RleDecode<1>(d, length, out, outLength);
    return RleDecode<3>(d, length, out, outLength);
}

// Packs colour by type and then alpha, if there is a plane. PPS_BEST weighs the two packings for
// colour only, so its flags say nothing about the alpha part.
void PackPlanes(const std::vector<uint8_t>& colour, const std::vector<uint8_t>* alpha, bool bytes,
                uint8_t type, PackedFrame& p) {
    switch (type) {
        case PPS_RLE:
        case PPS_RLE_ZALPHA:
            p.colour = RleOf(colour, bytes);
            break;
        case PPS_ZLIB:
            p.colour = ZlibPack(colour.data(), colour.size());
            break;
        case PPS_BEST:
            p.colour = PackBest(colour, bytes, p.flags);
            break;
        // An unknown type leaves both parts empty, which matches the decoder leaving such pixels
        // zero.
        default:
            return;
    }
    if (!alpha) return;
    // Alpha is run-length coded for PPS_RLE alone; the other packed types use zlib. The decoder
    // makes the same test, so the two must change together.
    p.alpha = type == PPS_RLE ? RleEncode<1>(alpha->data(), alpha->size())
                              : ZlibPack(alpha->data(), alpha->size());
}

// One 32-bit frame (k.size bytes at `frame`), packed as the type says.
PackedFrame PpsEncodeFrame32(const uint8_t* frame, const FrameKind& k, uint8_t type) {
    PackedFrame p;
    if (k.alpha) p.flags |= PPSF_ALPHA_PLANE;
    if (type == PPS_RAW) {
        p.colour.assign(frame, frame + k.size);
        return p;
    }
    std::vector<uint8_t> colour, alpha;
    SplitPixels(frame, k, colour, alpha);
    // Without PICF_ALPHA the alpha bytes are dropped here, and the decoder sets them again from
    // the colour key.
    PackPlanes(colour, k.alpha ? &alpha : nullptr, false, type, p);
    return p;
}

// One paletted frame: indices, or index and alpha per pixel.
PackedFrame PpsEncodeFrame8(const uint8_t* frame, const FrameKind& k, uint8_t type) {
    PackedFrame p;
    // The decoder rejects a frame whose PPSF_BYTES flag disagrees with the picture's flags, so it
    // is set for raw frames too.
    p.flags = PPSF_BYTES;
    if (k.alpha) p.flags |= PPSF_ALPHA_PLANE;
    if (type == PPS_RAW) {
        p.colour.assign(frame, frame + k.size);
        return p;
    }
    if (!k.alpha) {
        std::vector<uint8_t> plane(frame, frame + k.size);
        PackPlanes(plane, nullptr, true, type, p);
        return p;
    }
    std::vector<uint8_t> index, alpha;
    SplitPixels(frame, k, index, alpha);
    PackPlanes(index, &alpha, true, type, p);
    return p;
}

PackedFrame EncodeFrame(const uint8_t* frame, const FrameKind& k, uint8_t type) {
    return k.bytes ? PpsEncodeFrame8(frame, k, type) : PpsEncodeFrame32(frame, k, type);
}

// Alpha of 32-bit pixels stored without an alpha plane: 0 where the colour is the key (a
// COLORREF, red in its low byte) of a keyed picture, else 255.
void RestoreKeyAlpha(uint8_t* pixels, size_t n, bool keyed, uint32_t colorKey) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = pixels + 4 * i;
        // Pixels are stored blue, green, red, alpha, so the bytes are swapped into COLORREF order.
        // Bytes 0x10 0x20 0x30 give 0x102030, with red 0x30 lowest.
        const uint32_t colour = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
        p[3] = keyed && colour == colorKey ? 0 : 255;
    }
}

// Unpacks one frame into k.size bytes at `out` (zeroed by the caller). False when a part does
// not decode to exactly the size its frame needs.
bool PpsDecodeFrame(const uint8_t* colour, const uint8_t* alpha, const uint8_t* previous,
                    uint8_t* out, const FrameKind& k, const PpsFrameRecord& fr, uint8_t type,
                    bool keyed, uint32_t colorKey) {
    const bool hasPlane = (fr.flags & PPSF_ALPHA_PLANE) != 0;
    if (type == PPS_RAW) {
        // A raw frame holds its alpha inside the pixels, so a separate alpha part is an error. The
        // size test also bounds the copy below.
        if (fr.colorLength != k.size || fr.alphaLength != 0) return false;
        std::memcpy(out, colour, k.size);
    } else if (type >= PPS_RLE && type <= PPS_BEST) {
        // A paletted frame with alpha must carry its alpha plane, one without must not.
        if (k.bytes && hasPlane != k.alpha) return false;
        // Stray alpha bytes without the plane flag are refused rather than ignored.
        if (!hasPlane && fr.alphaLength != 0) return false;
        const size_t colourSize = k.bytes ? k.n : 3 * k.n;
        const bool direct = k.bytes && !k.alpha;  // indices go straight into the output
        std::vector<uint8_t> colourPlane(direct ? 0 : colourSize);
        uint8_t* colourOut = direct ? out : colourPlane.data();
        bool ok;
        if (type == PPS_BEST) {
            // Only the flags that select the unpacking are passed on; delta and alpha plane are
            // handled in this function.
            const uint16_t how = uint16_t(fr.flags & (PPSF_ZLIB | PPSF_BYTES));
            ok = UnpackBest(colour, fr.colorLength, how, colourOut, colourSize);
        } else if (type == PPS_ZLIB) {
            ok = ZlibUnpack(colour, fr.colorLength, colourOut, colourSize);
        } else {
            ok = k.bytes ? RleDecode<1>(colour, fr.colorLength, colourOut, colourSize)
                         : RleDecode<3>(colour, fr.colorLength, colourOut, colourSize);
        }
        if (!ok) return false;
        std::vector<uint8_t> alphaPlane;
        if (hasPlane) {
            alphaPlane.resize(k.n);
            ok = type == PPS_RLE ? RleDecode<1>(alpha, fr.alphaLength, alphaPlane.data(), k.n)
                                 : ZlibUnpack(alpha, fr.alphaLength, alphaPlane.data(), k.n);
            if (!ok) return false;
        }
        if (!direct) JoinPixels(colourPlane.data(), hasPlane ? alphaPlane.data() : nullptr, k, out);
    }
    // Other types carry no frame data: their pixels stay zero.
    if (previous && (fr.flags & PPSF_DELTA)) {
        // The XOR runs over joined pixels, as in the encoder, so alpha bytes are undone along with
        // colour. It has to precede the key test below, which needs final colours and overwrites
        // whatever alpha the XOR left.
        for (size_t i = 0; i < k.size; ++i) out[i] ^= previous[i];
    }
    // A 32-bit frame packed without its alpha plane has only the picture's key for
    // transparency: its pixels of the key colour are transparent again, the rest opaque.
    if (type >= PPS_RLE && type <= PPS_BEST && !k.bytes && !hasPlane)
        RestoreKeyAlpha(out, k.n, keyed, colorKey);
    return true;
}

}  // namespace

std::vector<uint8_t> RleEncode8(const uint8_t* data, size_t count) {
    return RleEncode<1>(data, count);
}
std::vector<uint8_t> RleEncode24(const uint8_t* data, size_t elements) {
    return RleEncode<3>(data, elements);
}
bool RleDecode8(const uint8_t* data, size_t length, uint8_t* out, size_t outLength) {
    return RleDecode<1>(data, length, out, outLength);
}
bool RleDecode24(const uint8_t* data, size_t length, uint8_t* out, size_t outLength) {
    // Triples can never fill such a length exactly, so it is refused before anything is written.
    if (outLength % 3) return false;
    return RleDecode<3>(data, length, out, outLength);
}

std::vector<uint8_t> ZlibPack(const uint8_t* data, size_t length) {
    // compress() gives the same stream for any output buffer large enough, so one sized by
    // compressBound replaces growing a buffer until it fits.
    uLongf outLength = compressBound(uLong(length));
    std::vector<uint8_t> out(outLength);
    // Failure is reported as an empty vector. Success is never empty, since even zero input bytes
    // give a stream with header and checksum.
    if (compress(out.data(), &outLength, data, uLong(length)) != Z_OK) return {};
    out.resize(outLength);
    return out;
}

// Succeeds only if the stream expands to exactly outLength bytes: a longer one makes uncompress
// fail, a shorter one fails the last comparison. An empty part is always an error.
bool ZlibUnpack(const uint8_t* data, size_t length, uint8_t* out, size_t outLength) {
    if (!data || !length) return false;
    uLongf got = uLongf(outLength);
    if (uncompress(out, &got, data, uLong(length)) != Z_OK) return false;
    return got == outLength;
}

// Returns an empty vector for a null picture. Frames are packed into their own buffer first
// because the header, which comes first in the block, needs their total size.
std::vector<uint8_t> PpsEncode(const PictureRecord* picture, const uint8_t* block32, uint8_t type) {
    if (!picture) return {};
    const PictureRecord& pic = *picture;
    const FrameKind k = KindOf(pic.flags, pic.width, pic.height);

    std::vector<uint8_t> frames;  // frame records and parts
    std::vector<uint8_t> cur(k.size), prev;
    uint64_t decodedTotal = 0;
    size_t source = 0;
    for (int i = 0; i < pic.frameCount; ++i) {
        // The frame's bytes; a block shorter than its frames reads as zeros past its end.
        std::fill(cur.begin(), cur.end(), 0);
        if (pic.pixels && source < pic.byteSize) {
            std::memcpy(cur.data(), pic.pixels + source, std::min(k.size, pic.byteSize - source));
        }
        PackedFrame best = EncodeFrame(cur.data(), k, type);
        if (i > 0) {
            std::vector<uint8_t> x(k.size);
            // Unchanged bytes become 0, so a frame that differs little from the one before turns
            // into long runs that pack well.
            for (size_t b = 0; b < k.size; ++b) x[b] = cur[b] ^ prev[b];
            PackedFrame delta = EncodeFrame(x.data(), k, type);
            // The delta must be strictly shorter. Raw frames have equal lengths either way and are
            // therefore never stored as deltas.
            if (delta.Length() < best.Length()) {
                delta.flags |= PPSF_DELTA;
                best = std::move(delta);
            }
        }
        int32_t delay = 0;
        if (pic.frameCount > 1 && pic.delays) delay = pic.delays[i];
        const PpsFrameRecord fr = {
            best.flags,      0, delay, uint32_t(best.colour.size()), uint32_t(best.alpha.size()),
            uint32_t(k.size)};
        plat::AppendRecord(frames, fr);
        plat::AppendBytes(frames, best.colour.data(), best.colour.size());
        plat::AppendBytes(frames, best.alpha.data(), best.alpha.size());
        // Deltas are always taken against the frame written just before, which is what the
        // reader XORs with.
        prev = cur;
        decodedTotal += k.size;
        // The offset stops at the last frame that begins inside the block, and later frames read
        // that one again. With 150 bytes and frames of 100, frame 0 starts at 0, frame 1 at 100
        // with 50 zero bytes at its end, and frame 2 at 100 again.
        if (decodedTotal < pic.byteSize) source += k.size;
    }

    const size_t aux = PictureAuxBytes(pic);
    const bool extra = (pic.flags & PICF_EXTRA) != 0;
    const size_t total = kPpsHeaderSize + aux + frames.size() + (extra ? 4 : 0);
    std::vector<uint8_t> out;
    out.reserve(total);
    const PpsHeader h = {
        {'p', 'p', 's'},  type, pic.flags,    pic.frameCount,         pic.width,
        pic.height,       0,    pic.colorKey, uint32_t(decodedTotal), uint32_t(total),
        pic.paletteCount, 0};
    plat::AppendRecord(out, h);
    if (aux) {
        const uint8_t* src = (pic.flags & PICF_BLOCK32) ? block32 : pic.palette;
        if (src) {
            plat::AppendBytes(out, src, aux);
        } else {
            // The reader derives the auxiliary size from the header, so a missing source is
            // replaced by zeros to keep the frames at the expected offset.
            out.insert(out.end(), aux, 0);
        }
    }
    plat::AppendBytes(out, frames.data(), frames.size());
    // The casts to uint16_t stop sign extension: extraA 1 and extraB -1 give 0x0001FFFF, where a
    // plain -1 would overwrite the upper half.
    if (extra) plat::AppendLe32(out, uint32_t(uint16_t(pic.extraA)) << 16 | uint16_t(pic.extraB));
    return out;
}

// Returns the decoded byte count, or 0 on failure. The picture is built in a local record, so on
// failure *out keeps its old contents.
uint32_t PpsDecode(const uint8_t* block, size_t length, PictureRecord* out) {
    if (!block || !out || length < kPpsHeaderSize) return 0;
    plat::ByteCursor in(block, length);
    PpsHeader h;
    if (!in.Record(h) || std::memcmp(h.magic, "pps", 3) != 0) return 0;

    const FrameKind k = KindOf(h.flags, h.width, h.height);
    if (h.frameCount == 0 || k.n == 0) return 0;
    // The product is taken in 64 bits so that it cannot wrap and match by chance. Two 10 x 10
    // frames of 32-bit pixels must declare 800 bytes.
    if (uint64_t(k.size) * h.frameCount != h.decodedTotal) return 0;
    if (h.decodedTotal > kPpsMaxDecodedBytes) return 0;
    // The block may be followed by other bytes. The cursor is then limited to totalSize, so no
    // part can reach into them.
    if (h.totalSize < kPpsHeaderSize || h.totalSize > length) return 0;
    in = plat::ByteCursor(block, h.totalSize);
    in.Skip(kPpsHeaderSize);

    PictureRecord pic;
    pic.width = h.width;
    pic.height = h.height;
    pic.colorKey = h.colorKey;
    pic.frameCount = h.frameCount;
    pic.flags = h.flags;
    pic.paletteCount = h.paletteCount;
    if ((h.flags & PICF_BLOCK32) && !(h.flags & PICF_COLORKEY)) pic.colorKey = kNoPaletteKey;

    const size_t aux = PictureAuxBytes(pic);
    const uint8_t* auxBytes = in.Here();
    if (!in.Skip(aux)) return 0;

    // Walk the frame records once to check every part against the block before reserving the
    // pixels.
    const size_t framesStart = in.Position();
    for (int i = 0; i < h.frameCount; ++i) {
        PpsFrameRecord fr;
        if (!in.Record(fr)) return 0;
        if (fr.decodedSize != k.size) return 0;
        if (((fr.flags & PPSF_BYTES) != 0) != k.bytes) return 0;
        // Skipping both parts proves that they lie inside the block. The second walk relies on
        // this and does not test its reads again.
        if (!in.Skip(fr.colorLength) || !in.Skip(fr.alphaLength)) return 0;
    }
    // The trailer has to be read here, while the cursor stands just behind the last frame.
    uint32_t trailer = 0;
    if ((h.flags & PICF_EXTRA) && !in.U32(trailer)) return 0;

    pic.byteSize = h.decodedTotal;
    pic.pixels = NewPictureBytes(pic.byteSize);
    if (aux) {
        pic.palette = NewPictureBytes(aux);
        std::memcpy(pic.palette, auxBytes, aux);
    }
    if (h.flags & PICF_DELAYS) pic.delays = NewPictureDelays(h.frameCount);

    in = plat::ByteCursor(block, h.totalSize);
    in.Skip(framesStart);
    for (int i = 0; i < h.frameCount; ++i) {
        PpsFrameRecord fr;
        in.Record(fr);
        const uint8_t* colour = in.Here();
        in.Skip(fr.colorLength);
        const uint8_t* alpha = in.Here();
        in.Skip(fr.alphaLength);
        uint8_t* dst = pic.pixels + size_t(i) * k.size;
        // Frames lie back to back in one buffer, so the decoded predecessor is the k.size bytes
        // before dst. Frame 0 has none, and a delta flag on it has no effect.
        const uint8_t* previous = i > 0 ? dst - k.size : nullptr;
        if (!PpsDecodeFrame(colour, alpha, previous, dst, k, fr, h.type,
                            (h.flags & PICF_COLORKEY) != 0, h.colorKey)) {
            // A part can have a valid length and still not unpack, so this failure comes after the
            // buffers exist and they must be released.
            FreePictureRecord(&pic);
            return 0;
        }
        if (pic.delays) pic.delays[i] = fr.delay;
    }
    if (h.flags & PICF_EXTRA) {
        pic.extraA = int16_t(trailer >> 16);
        pic.extraB = int16_t(trailer & 0xFFFF);
    }

    // These fields are not stored in the block. They are carried over from the caller's record
    // because the assignment below replaces all of it.
    pic.serial = out->serial;
    pic.framesPerRow = out->framesPerRow;
    pic.lastUse = out->lastUse;
    pic.spare = out->spare;
    *out = pic;
    return h.decodedTotal;
}

// Checks the magic and the sizes but does not decode any frame. Returns 0 when a check fails,
// otherwise the result of WriteWholeFile.
int SavePpsFile(const uint8_t* block, size_t length, std::string_view path) {
    if (!block || length < kPpsHeaderSize || std::memcmp(block, "pps", 3) != 0) return 0;
    // The total length is read from byte 24 of the header. Just that many bytes are written, so
    // anything after the block in the buffer stays out of the file.
    const uint32_t total = plat::GetLe32(block + 24);
    if (total < kPpsHeaderSize || total > length) return 0;
    return WriteWholeFile(path, block, total);
}
