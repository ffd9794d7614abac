// Feeds arbitrary bytes to the bus's readers as they come from another process: a request head,
// a reply and a window file. What is taken must write back to what was read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/bus_wire.h"

using namespace plat::bus_wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= kRequestSize) {
        Request r;
        uint32_t dataLen = 0;
        if (DecodeRequestHead(data, &r, &dataLen)) {
            if (dataLen > kMaxData) abort();
            if (dataLen <= 4096) {
                r.data.assign(dataLen, '\0');
                if (EncodeRequest(r).compare(0, kRequestSize, reinterpret_cast<const char*>(data),
                                             kRequestSize) != 0)
                    abort();
            }
        }
    }
    if (size >= kReplySize) {
        uint32_t status = 0;
        uint64_t answer = 0;
        if (DecodeReply(data, &status, &answer) &&
            EncodeReply(status, answer) !=
                std::string(reinterpret_cast<const char*>(data), kReplySize))
            abort();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto w = ParseWindowFile(text)) {
        auto again = ParseWindowFile(FormatWindowFile(*w));
        if (!again || !(again->owner == w->owner) || again->style != w->style ||
            again->className != w->className || again->title != w->title)
            abort();
    }
    return 0;
}
