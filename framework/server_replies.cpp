// Reply data readers.
#include "framework/server_replies.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "net/player_records.h"
#include "platform/record_io.h"

namespace {

// Decodes reply bodies taken at fixed byte offsets through a bounds-checked cursor. Fixed-layout
// readers pull their words first and fill the caller's outputs after the last check has passed, so
// a false answer from them leaves earlier values standing. The configuration reader goes further:
// it splits one text block at '|' and pairs piece i with id i, then hands each pair to the field
// parser. No state is kept between calls.
constexpr size_t kMaxActiveItems = 10;
constexpr size_t kActiveIdsOffset = 8;
// The ids fill bytes 8 to 47 (10 x 4), so the text starts at 48 and its 1056 bytes end exactly at
// 1104, the full reply size. A change to one of these values must keep that sum.
constexpr size_t kActiveTextOffset = 48;
constexpr size_t kActiveTextSize = 1056;
constexpr size_t kSeatCountOffset = 8;
constexpr size_t kSeatListHead = 60;
constexpr int32_t kMaxSeatEntries = 8;

// A decimal number as atoi reads it, kept within 32 bits.
int32_t ParseDecimal(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // The clamp comes before the cast, so 99999999999 gives INT32_MAX and not its low 32 bits.
    // Text without a leading number gives 0.
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// "WxH!text": the part after the first '!' is the text; the part before it, when not empty,
// is split at its first 'x' into width and height. A field without '!' gives nothing.
ActiveItem ParseActiveField(int32_t id, const std::string& field) {
    ActiveItem item;
    item.id = id;
    const size_t bang = field.find('!');
    if (bang == std::string::npos) return item;
    // Later '!' characters stay in the text, since the split is at the first one.
    item.text = field.substr(bang + 1);
    const std::string size = field.substr(0, bang);
    if (size.empty()) return item;
    const size_t x = size.find('x');
    // Without an 'x' the whole part is the width and the height stays 0: "800x600!a" gives 800 and
    // 600, "800!a" gives 800 and 0.
    item.width = ParseDecimal(size.substr(0, x));
    if (x != std::string::npos) item.height = ParseDecimal(size.substr(x + 1));
    return item;
}

}  // namespace

bool ReadVersionReply(const uint8_t* data, size_t length, int32_t* major, int32_t* minor) {
    plat::ByteCursor in(data, length);
    int32_t a, b;
    if (!in.I32(a) || !in.I32(b)) return false;
    *major = a;
    *minor = b;
    return true;
}

bool ReadActiveConfig(const uint8_t* data, size_t length, int buttonCount, ActiveConfigReply* out) {
    plat::ByteCursor in(data, length);
    if (!in.Has(ActiveConfigReply::kSize)) return false;
    ActiveConfigReply reply;
    std::string text;
    if (!in.ReadI32At(0, reply.enabled) || !in.ReadI32At(4, reply.count) ||
        !in.ReadTextAt(kActiveTextOffset, kActiveTextSize, text))
        return false;
    // Empty pieces are kept, so "a||b" gives three fields and the positions still match the ids.
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
        const size_t bar = text.find('|', at);
        fields.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    // The sign is tested before the cast, as a negative count would turn into a huge size_t. The
    // reply keeps the count as sent; the loop runs 10 times at most.
    const size_t count = reply.count < 0 ? 0 : std::min(size_t(reply.count), kMaxActiveItems);
    for (size_t i = 0; i < count; ++i) {
        int32_t id;
        if (!in.ReadI32At(kActiveIdsOffset + 4 * i, id)) return false;
        // A skipped id still uses up its field, because i indexes both lists.
        if (id < 0 || id >= buttonCount) continue;
        // An id with no field left is kept as an item with size 0 x 0 and no text.
        reply.items.push_back(ParseActiveField(id, i < fields.size() ? fields[i] : std::string()));
    }
    *out = std::move(reply);
    return true;
}

bool ReadSeatListSize(const uint8_t* data, size_t length, size_t* size) {
    plat::ByteCursor in(data, length);
    int32_t count;
    if (!in.ReadI32At(kSeatCountOffset, count) || count < 0 || count > kMaxSeatEntries)
        return false;
    // The bound on count keeps this small: 2 entries give 60 + 2 x 136 = 332 bytes, 8 give 1148.
    const size_t bytes = kSeatListHead + size_t(count) * SeatEntry::kSize;
    if (!in.HasAt(0, bytes)) return false;
    *size = bytes;
    return true;
}

std::string ReadServerText(const uint8_t* data, size_t length) {
    if (data == nullptr) return {};
    return plat::FieldText(reinterpret_cast<const char*>(data), length);
}

bool ReadReplyWord(const uint8_t* data, size_t length, size_t index, int32_t* value) {
    plat::ByteCursor in(data, length);
    return in.ReadI32At(4 * index, *value);
}

bool ReadReplyWords64(const uint8_t* data, size_t length, int64_t* first, int64_t* second) {
    plat::ByteCursor in(data, length);
    // The words are read unsigned, low half first. A signed low word would spread its sign bit
    // over the high half: 0xFFFFFFFF with a high word of 0 must give 4294967295, not -1.
    uint32_t w[4];
    for (size_t i = 0; i < 4; ++i)
        if (!in.ReadU32At(4 * i, w[i])) return false;
    *first = int64_t(uint64_t(w[0]) | uint64_t(w[1]) << 32);
    *second = int64_t(uint64_t(w[2]) | uint64_t(w[3]) << 32);
    return true;
}
