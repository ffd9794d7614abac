// Feeds arbitrary bytes as a joined message's chunk list to the joining and the layer decoder,
// with and without a key, and as a request body to the body reader.
#include <cstddef>
#include <cstdint>

#include "net/chunk_list.h"
#include "net/message_codec.h"

namespace {

const uint8_t kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int n = int(size);
    for (const uint8_t* key : {kKey, static_cast<const uint8_t*>(nullptr)}) {
        COztTransform transform(key, key ? 128 : 0, XF_AES, XF_ZLIB);
        CByteBuffer list;
        list.Append(data, n);
        RequestRecord r;
        if (UnpackMessage(list, transform, 4000, &r)) FreeRequestData(&r);

        // The same bytes as an already joined message.
        CByteBuffer message;
        message.Append(data, n);
        if (transform.Apply(message, XF_DECODE) &&
            ReadRequestBody(message.GetData(), message.GetLength(), &r))
            FreeRequestData(&r);
    }
    RequestRecord r;
    if (ReadRequestBody(data, n, &r)) FreeRequestData(&r);
    return 0;
}
