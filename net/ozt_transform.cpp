// COztTransform: adding and removing the compress and cipher layers in a byte buffer, and the
// block-wise transform of a file.
#include "net/ozt_transform.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "net/wire_format.h"
#include "platform/fs.h"

COztTransform::COztTransform(const uint8_t* key, int keyBits, int32_t cipherFlags,
                             int32_t compressFlags) {
    Set(key, keyBits, cipherFlags, compressFlags);
}

COztTransform::~COztTransform() = default;

int COztTransform::Set(const uint8_t* key, int keyBits, int32_t cipherFlags,
                       int32_t compressFlags) {
    m_key = key;
    m_keyBits = keyBits;
    m_cipherFlags = cipherFlags;
    m_compressFlags = compressFlags;
    return 1;
}

int COztTransform::Apply(CByteBuffer& buffer, int direction) {
    if (direction == XF_ENCODE)
        return CompressLayer(buffer, XF_ENCODE) && CipherLayer(buffer, XF_ENCODE) ? 1 : 0;
    if (direction == XF_DECODE)
        return CipherLayer(buffer, XF_DECODE) && CompressLayer(buffer, XF_DECODE) ? 1 : 0;
    return 0;
}

namespace {

// The head in front of each layer's payload.
struct LayerHead {
    static constexpr size_t kSize = kLayerSize;
    LayerHeader header;
    int32_t payloadLength = 0;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.header), v(r.payloadLength);
    }
};

}  // namespace

void COztTransform::WriteLayer(CByteBuffer& buffer, int32_t flags, int32_t plainLength,
                               const uint8_t* payload, int payloadLength) {
    LayerHead layer;
    layer.header.flags = flags;
    layer.header.plainLength = plainLength;
    layer.payloadLength = payloadLength;
    uint8_t head[kLayerSize];
    plat::WriteRecord(layer, head, sizeof head);
    if (payload == nullptr) {
        // The layer is off: the buffer's bytes are the payload, unchanged.
        buffer.Prepend(head, kLayerSize);
        return;
    }
    buffer.Reset();
    buffer.Append(head, kLayerSize);
    buffer.Append(payload, payloadLength);
}

namespace {

// Takes a layer's 20 header bytes off the front. False when there are fewer, or when the layer
// is on and its payload length is not exactly the bytes that follow.
bool TakeLayerHeader(CByteBuffer& buffer, int32_t* flags, int32_t* plainLength) {
    LayerHead layer;
    if (!plat::ReadRecord(layer, buffer.GetData(), size_t(buffer.GetLength()))) return false;
    buffer.Consume(kLayerSize);
    // Direction bits never belong in a stored flag word; a peer's must not pick the direction.
    *flags = layer.header.flags & ~XF_DIRECTIONS;
    *plainLength = layer.header.plainLength;
    return *flags == 0 || layer.payloadLength == buffer.GetLength();
}

void Replace(CByteBuffer& buffer, const uint8_t* bytes, int n) {
    buffer.Reset();
    buffer.Append(bytes, n);
}

}  // namespace

int COztTransform::CompressLayer(CByteBuffer& buffer, int direction) {
    if (direction == XF_ENCODE) {
        const int n = buffer.GetLength();
        const int32_t flags = m_compressFlags & ~XF_DIRECTIONS;
        std::vector<uint8_t> zipped;
        // A compression that fails or gives nothing sends the layer switched off.
        if (flags != 0 && m_compressor.Zip(buffer.GetData(), n, zipped, flags | XF_ENCODE) &&
            zipped.size() <= size_t(INT32_MAX - kLayerSize)) {
            WriteLayer(buffer, flags, n, zipped.data(), int(zipped.size()));
        } else {
            WriteLayer(buffer, 0, n, nullptr, n);
        }
        return 1;
    }
    if (direction != XF_DECODE) return 0;
    int32_t flags, plainLength;
    if (!TakeLayerHeader(buffer, &flags, &plainLength)) return 0;
    if (flags == 0) return 1;
    // The stored plainLength is not compared with what inflates: a peer may state it loosely.
    std::vector<uint8_t> plain;
    if (!m_compressor.Zip(buffer.GetData(), buffer.GetLength(), plain, flags | XF_DECODE)) return 0;
    if (plain.size() > size_t(INT32_MAX)) return 0;
    Replace(buffer, plain.data(), int(plain.size()));
    return 1;
}

int COztTransform::Crypt(const CByteBuffer& buffer, int flags, std::vector<uint8_t>& out) {
    // Asks for the output length first (0 means failure), then runs the cipher into a block of
    // that length.
    int length = 0;
    if (!m_cipher.Crypt(m_key, m_keyBits, buffer.GetData(), buffer.GetLength(), nullptr, &length,
                        flags) ||
        length <= 0)
        return 0;
    out.resize(size_t(length));
    return m_cipher.Crypt(m_key, m_keyBits, buffer.GetData(), buffer.GetLength(), out.data(),
                          &length, flags);
}

int COztTransform::CipherLayer(CByteBuffer& buffer, int direction) {
    if (direction == XF_ENCODE) {
        const int n = buffer.GetLength();
        const int32_t flags = m_cipherFlags & ~XF_DIRECTIONS;
        if (flags == 0) {
            WriteLayer(buffer, 0, n, nullptr, n);
            return 1;
        }
        // Asked for encryption: without a usable key the message is not sent at all, never in
        // the clear.
        std::vector<uint8_t> sealed;
        if (!Crypt(buffer, flags | XF_ENCODE, sealed)) return 0;
        WriteLayer(buffer, flags, n, sealed.data(), int(sealed.size()));
        return 1;
    }
    if (direction != XF_DECODE) return 0;
    int32_t flags, plainLength;
    if (!TakeLayerHeader(buffer, &flags, &plainLength)) return 0;
    if (flags == 0) return 1;
    const int n = buffer.GetLength();
    if (plainLength < 0 || plainLength > n) return 0;
    std::vector<uint8_t> plain;
    if (!Crypt(buffer, flags | XF_DECODE, plain)) return 0;
    Replace(buffer, plain.data(), plainLength);
    return 1;
}

int COztTransform::TransformFile(const std::string& sourcePath, const std::string& targetPath,
                                 int blockSize, int direction) {
    if (blockSize <= 0 || (direction != XF_ENCODE && direction != XF_DECODE)) return 0;
    auto close = [](FILE* f) {
        if (f) std::fclose(f);
    };
    std::unique_ptr<FILE, decltype(close)> in(plat::OpenFile(sourcePath, "rb"), close);
    if (!in) return 0;
    std::unique_ptr<FILE, decltype(close)> out(plat::OpenFile(targetPath, "wb"), close);
    if (!out) return 0;

    // A transformed block is its source, two layer heads, a cipher block and what deflate may
    // add; a record longer than that was not written by this function.
    const int64_t largestRecord = int64_t{blockSize} + blockSize / 8 + 1024;
    std::vector<uint8_t> block;
    CByteBuffer buffer;
    for (;;) {
        size_t n;
        if (direction == XF_ENCODE) {
            block.resize(size_t(blockSize));
            n = std::fread(block.data(), 1, block.size(), in.get());
            if (n == 0) break;
        } else {
            uint8_t length[4];
            n = std::fread(length, 1, 4, in.get());
            if (n == 0) break;
            if (n != 4) return 0;
            const int32_t recordLength = ReadLe32(length);
            if (recordLength <= 0 || recordLength > largestRecord) return 0;
            block.resize(size_t(recordLength));
            n = std::fread(block.data(), 1, block.size(), in.get());
            if (n != block.size()) return 0;
        }
        buffer.Reset();
        buffer.Append(block.data(), int(n));
        if (!Apply(buffer, direction)) return 0;
        if (direction == XF_ENCODE) {
            uint8_t length[4];
            WriteLe32(length, buffer.GetLength());
            if (std::fwrite(length, 1, 4, out.get()) != 4) return 0;
        }
        const size_t size = size_t(buffer.GetLength());
        if (size > 0 && std::fwrite(buffer.GetData(), 1, size, out.get()) != size) return 0;
    }
    if (std::ferror(in.get())) return 0;
    return std::fclose(out.release()) == 0 ? 1 : 0;
}
