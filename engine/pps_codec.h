// The engine's own lossless picture format: one PictureRecord with every frame, its palette, flags
// and delays in one block. Frames are packed one by one (raw, byte or triple RLE, zlib, or the
// shorter of RLE and zlib), optionally as the XOR with the previous frame. The reader checks every
// length, run and inflate result against the block and the frame size and refuses what does not
// fit, so a damaged file never yields pixels read from outside its bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/picture_record.h"

// Encoding types (header byte 3).
enum : uint8_t {
    PPS_RAW = 1,
    PPS_RLE = 3,
    PPS_RLE_ZALPHA = 4,
    PPS_ZLIB = 5,
    PPS_BEST = 6,
};

// Frame flags of PpsFrameRecord::flags.
enum : uint16_t {
    PPSF_BYTES = 0x01,        // paletted frame
    PPSF_ALPHA_PLANE = 0x04,  // per-pixel alpha; held in the alpha part unless the type is raw
    PPSF_RLE = 0x10,          // best packing chose RLE for the colour part
    PPSF_ZLIB = 0x20,         // best packing chose zlib for the colour part
    PPSF_DELTA = 0x40,        // packed as the XOR with the previous frame
};

// The file header, little-endian on disk (read and written field by field).
struct PpsHeader {
    uint8_t magic[3];  // 'p' 'p' 's'
    uint8_t type;
    uint32_t flags;
    uint16_t frameCount;
    uint16_t width;
    uint16_t height;
    uint16_t reserved1;
    uint32_t colorKey;
    uint32_t decodedTotal;  // all frames' decoded bytes
    uint32_t totalSize;     // the whole block, header included
    uint16_t paletteCount;
    uint16_t reserved2;

    static constexpr size_t kSize = 32;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.magic), v(r.type), v(r.flags), v(r.frameCount), v(r.width), v(r.height);
        v(r.reserved1), v(r.colorKey), v(r.decodedTotal), v(r.totalSize), v(r.paletteCount);
        v(r.reserved2);
    }
};
static_assert(sizeof(PpsHeader) == PpsHeader::kSize);

struct PpsFrameRecord {
    uint16_t flags;
    uint16_t reserved;
    int32_t delay;
    uint32_t colorLength;
    uint32_t alphaLength;
    uint32_t decodedSize;

    static constexpr size_t kSize = 20;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.flags), v(r.reserved), v(r.delay), v(r.colorLength), v(r.alphaLength);
        v(r.decodedSize);
    }
};
static_assert(sizeof(PpsFrameRecord) == PpsFrameRecord::kSize);

constexpr size_t kPpsHeaderSize = sizeof(PpsHeader);
constexpr size_t kPpsFrameRecordSize = sizeof(PpsFrameRecord);
// Pictures whose pixels would need more than this are refused by the reader: no real picture
// comes near it, and a forged header must not make the reader reserve gigabytes.
constexpr uint32_t kPpsMaxDecodedBytes = 256u << 20;

// Encodes the whole record with the given type. block32 (32 bytes, null for zeros) is stored only
// for PICF_BLOCK32 pictures. Answers the block, empty for a null picture.
std::vector<uint8_t> PpsEncode(const PictureRecord* picture, const uint8_t* block32, uint8_t type);

// Decodes a block of `length` bytes into `out` (which the caller passes zeroed; serial, frames per
// row, last-use time and spare are kept). Answers the decoded pixel bytes, or 0 when the block is
// not a sound picture; then `out` is left as it was.
uint32_t PpsDecode(const uint8_t* block, size_t length, PictureRecord* out);

// Writes the first totalSize bytes of a block that begins with the magic (all `length` bytes
// must hold them) to the file, replacing it; 1 on success, else 0 and nothing written.
int SavePpsFile(const uint8_t* block, size_t length, std::string_view path);

// Building blocks of the codec.
std::vector<uint8_t> RleEncode8(const uint8_t* data, size_t count);
std::vector<uint8_t> RleEncode24(const uint8_t* data, size_t elements);  // 3 bytes per element
// Decode exactly `outLength` bytes (elements * 3 for triples) from `length` input bytes; false
// when the input is short, overruns the output, ends early or leaves bytes unread.
bool RleDecode8(const uint8_t* data, size_t length, uint8_t* out, size_t outLength);
bool RleDecode24(const uint8_t* data, size_t length, uint8_t* out, size_t outLength);
std::vector<uint8_t> ZlibPack(const uint8_t* data, size_t length);
// Inflates to exactly outLength bytes; false on any zlib error or another length.
bool ZlibUnpack(const uint8_t* data, size_t length, uint8_t* out, size_t outLength);
