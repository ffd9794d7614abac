// The three name hashes of ResourceKey. The signed reading of bytes above 0x7F in RsHash and
// JsHash is what decides the keys of stored GBK names, so it must not change.
#include "engine/resource_key.h"

namespace {

int32_t SignedByte(char c) {
    return int32_t(static_cast<signed char>(c));
}

}  // namespace

uint32_t RsHash(const char* name) {
    uint32_t a = 63689, h = 0;
    const uint32_t b = 378551;
    if (name)
        for (const char* p = name; *p; ++p) {
            h = h * a + uint32_t(SignedByte(*p));
            a *= b;
        }
    return h & 0x7FFFFFFFu;
}

uint32_t JsHash(const char* name) {
    uint32_t h = 1315423911u;
    if (name)
        for (const char* p = name; *p; ++p) h ^= (h << 5) + (h >> 2) + uint32_t(SignedByte(*p));
    return h & 0x7FFFFFFFu;
}

uint32_t Hash31(const char* name) {
    uint32_t h = 0;
    if (name)
        for (const char* p = name; *p; ++p) h = h * 31 + uint32_t(static_cast<unsigned char>(*p));
    return h;
}

ResourceKey MakeResourceKey(const char* name) {
    return ResourceKey{RsHash(name), JsHash(name), Hash31(name)};
}

bool CompareResourceKey(const ResourceKey& a, const ResourceKey& b) {
    if (a.rs != b.rs) return a.rs < b.rs;
    if (a.js != b.js) return a.js < b.js;
    return a.h31 < b.h31;
}
