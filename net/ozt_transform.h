// The per-message transform: a request body goes into a compress layer, that into a cipher layer,
// and a received message is undone in reverse. Each layer is a 16-byte LayerHeader {flags,
// plainLength, 0, 0}, the 4-byte payload length and the payload; a layer that is off still writes
// its header, with flags 0 and the inner bytes unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/byte_buffer.h"
#include "net/ozt_cipher.h"
#include "net/ozt_compressor.h"

struct LayerHeader {
    static constexpr size_t kSize = 16;
    int32_t flags = 0;  // XF_AES or XF_ZLIB when the layer is on, 0 when off
    int32_t plainLength = 0;
    int32_t reserved[2] = {};

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.flags), v(r.plainLength), v(r.reserved);
    }
};
static_assert(sizeof(LayerHeader) == 16);
constexpr int kLayerSize = 20;  // LayerHeader and payloadLength

class COztTransform {
public:
    COztTransform(const uint8_t* key, int keyBits, int32_t cipherFlags, int32_t compressFlags);
    virtual ~COztTransform();

    // XF_ENCODE: compress layer, then cipher layer. XF_DECODE: cipher layer, then compress layer.
    // Any other direction, or a layer that fails, answers 0; the buffer then holds a
    // half-transformed message that the caller discards.
    virtual int Apply(CByteBuffer& buffer, int direction);
    virtual int Set(const uint8_t* key, int keyBits, int32_t cipherFlags, int32_t compressFlags);
    // Adds (XF_ENCODE) or removes (XF_DECODE) one layer. Removing takes the flag word stored in
    // the layer, not this transform's, and checks every stored length against the bytes present.
    virtual int CompressLayer(CByteBuffer& buffer, int direction);
    virtual int CipherLayer(CByteBuffer& buffer, int direction);
    // Transforms a file in blocks of blockSize bytes. Encoding writes each transformed block as a
    // record [4-byte length][bytes]; decoding reads those records back and writes the restored
    // blocks. 1 on success; 0 when a file does not open, a record does not decode or a write fails.
    virtual int TransformFile(const std::string& sourcePath, const std::string& targetPath,
                              int blockSize, int direction);

private:
    int Crypt(const CByteBuffer& buffer, int flags, std::vector<uint8_t>& out);
    static void WriteLayer(CByteBuffer& buffer, int32_t flags, int32_t plainLength,
                           const uint8_t* payload, int payloadLength);

    const uint8_t* m_key = nullptr;  // not owned
    int m_keyBits = 0;
    int32_t m_cipherFlags = 0;
    int32_t m_compressFlags = 0;
    COztCompressor m_compressor;
    COztCipher m_cipher;
};
