// The key under which every picture, sound and text of the resources is found: three 32-bit
// hashes of the name's bytes. Two names are the same resource exactly when all three agree; the
// bytes are hashed as they are (no case folding), so stored packs keep finding their entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct ResourceKey {
    uint32_t rs = 0;
    uint32_t js = 0;
    uint32_t h31 = 0;

    static constexpr size_t kSize = 12;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.rs), v(r.js), v(r.h31);
    }
};

// Each hash reads the name up to its terminating zero byte; a null name hashes like "".
uint32_t RsHash(const char* name);
uint32_t JsHash(const char* name);
uint32_t Hash31(const char* name);

ResourceKey MakeResourceKey(const char* name);
inline ResourceKey MakeResourceKey(const std::string& name) {
    return MakeResourceKey(name.c_str());
}

// The order of every resource map: lexicographic on (rs, js, h31), unsigned words.
bool CompareResourceKey(const ResourceKey& a, const ResourceKey& b);

// File extensions are classified by this hash of the extension text (dot included).
inline uint32_t ExtensionHash(const char* extension) {
    return RsHash(extension);
}

inline bool operator==(const ResourceKey& a, const ResourceKey& b) {
    return a.rs == b.rs && a.js == b.js && a.h31 == b.h31;
}

// Comparator for std::map / std::set keyed by ResourceKey.
struct ResourceKeyLess {
    bool operator()(const ResourceKey& a, const ResourceKey& b) const {
        return CompareResourceKey(a, b);
    }
};
