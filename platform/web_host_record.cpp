// The web host records, field by field, and the header fields a navigation carries.
#include "platform/web_host_record.h"

#include <algorithm>
#include <string_view>

#include "platform/bus_wire.h"
#include "platform/record_io.h"

namespace plat {

// Turns a WebHostRecord into bytes and back, and splits a request's header text and flags into
// name and value pairs. The bytes are an 8-byte head with kind and view, then the fields of that
// kind. Writer and reader walk the same Fields template, so their field order cannot drift apart.
// Both refuse an unknown kind, a field over its limit or a total over kWebHostMaxRecord. A sender
// with many links calls FitDocumentLinks before writing, since the writer refuses an oversized
// record rather than shortening it.
static_assert(kWebHostMaxRecord <= bus_wire::kMaxData, "a web host record must fit the bus");

namespace {

struct Head {
    static constexpr size_t kSize = 8;
    uint32_t kind;
    uint32_t view;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.kind), v(r.view);
    }
};

bool KnownKind(uint32_t kind) {
    // Kinds form two ranges of numbers, so a new kind must lie inside one of them to be written or
    // read at all.
    return (kind >= uint32_t(WebHostKind::Create) && kind <= uint32_t(WebHostKind::Destroy)) ||
           (kind >= uint32_t(WebHostKind::BeforeNavigate) && kind <= uint32_t(WebHostKind::Gone));
}

class Out {
public:
    void U32(uint32_t v) { AppendLe32(m_bytes, v); }
    void I32(int32_t v) { AppendLe32(m_bytes, uint32_t(v)); }
    template <class S>
    void Bytes(const S& s, size_t limit) {
        // The failure sticks: after one overlong field no later field adds its bytes, and the
        // writer throws the whole buffer away.
        if (s.size() > limit) m_ok = false;
        if (!m_ok) return;
        U32(uint32_t(s.size()));
        AppendBytes(m_bytes, s.data(), s.size());
    }
    bool ok() const { return m_ok; }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_ok = true;
};

class In {
public:
    In(const uint8_t* data, size_t size) : m_cursor(data, size) {}
    bool U32(uint32_t& v) { return m_cursor.U32(v); }
    bool I32(int32_t& v) { return m_cursor.I32(v); }
    template <class S>
    bool Bytes(S& s, size_t limit) {
        uint32_t n = 0;
        // The claimed length is held against the limit and the bytes left before anything is
        // copied, so a huge length neither allocates nor reads past the end.
        if (!m_cursor.U32(n) || n > limit || !m_cursor.Has(n)) return false;
        const uint8_t* p = m_cursor.Here();
        s.assign(p, p + n);
        return m_cursor.Skip(n);
    }
    ByteCursor& cursor() { return m_cursor; }

private:
    ByteCursor m_cursor;
};

// One list of the fields of each kind, walked by both the writer and the reader.
template <class IO, class Rec>
bool Fields(IO& io, Rec& r) {
    auto request = [&] {
        // The order of this chain is the byte layout, and the first field that fails stops the
        // rest.
        return io.Bytes(r.request.url, kWebHostMaxUrl) && io.U32(r.request.flags) &&
               io.Bytes(r.request.targetFrame, kWebHostMaxFrame) &&
               io.Bytes(r.request.headers, kWebHostMaxHeaders) &&
               io.Bytes(r.request.postData, kWebHostMaxPost);
    };
    switch (r.kind) {
        case WebHostKind::Create:
            return io.U32(r.parentWindow);
        case WebHostKind::Navigate:
        case WebHostKind::BeforeNavigate:
            return request();
        case WebHostKind::Refresh:
            return io.I32(r.level);
        case WebHostKind::Place:
            return io.U32(r.parentWindow) && io.I32(r.rect.left) && io.I32(r.rect.top) &&
                   io.I32(r.rect.right) && io.I32(r.rect.bottom);
        case WebHostKind::ClickLinks:
            return io.Bytes(r.text, kWebHostMaxText);
        case WebHostKind::BodyStyle:
            return io.Bytes(r.style.scroll, kWebHostMaxText) &&
                   io.Bytes(r.style.overflow, kWebHostMaxText) &&
                   io.Bytes(r.style.border, kWebHostMaxText);
        case WebHostKind::DocumentComplete: {
            if (!io.Bytes(r.request.url, kWebHostMaxUrl)) return false;
            uint32_t count = uint32_t(r.links.size());
            // Writing sends the vector's size; reading overwrites count with the received number,
            // which must pass the limit before it sizes the vector below.
            if (!io.U32(count) || count > kWebHostMaxLinks) return false;
            // The writer's record is const, so this must be dropped at compile time there. The
            // reader needs the empty links in place for the loop to fill.
            if constexpr (std::is_same_v<IO, In>) r.links.resize(count);
            for (auto& link : r.links)
                if (!io.Bytes(link.text, kWebHostMaxText) || !io.Bytes(link.href, kWebHostMaxUrl))
                    return false;
            uint32_t cut = r.linksCut ? 1 : 0;
            if (!io.U32(cut) || cut > 1) return false;
            if constexpr (std::is_same_v<IO, In>) r.linksCut = cut == 1;
            return true;
        }
        case WebHostKind::NavigateError:
            return io.Bytes(r.request.url, kWebHostMaxUrl) &&
                   io.Bytes(r.request.targetFrame, kWebHostMaxFrame) && io.I32(r.status);
        case WebHostKind::Show:
        case WebHostKind::Hide:
        case WebHostKind::Destroy:
        case WebHostKind::Gone:
            return true;
    }
    // A kind within KnownKind's ranges but without a case above ends here and is refused in both
    // directions.
    return false;
}

// The writer's side of Fields: U32 and I32 take values; Bytes notes an overlong field.
struct WriteIO {
    Out out;
    bool U32(uint32_t v) { return out.U32(v), true; }
    bool I32(int32_t v) { return out.I32(v), true; }
    template <class S>
    bool Bytes(const S& s, size_t limit) {
        out.Bytes(s, limit);
        return out.ok();
    }
};

}  // namespace

std::optional<std::vector<uint8_t>> WriteWebHostRecord(const WebHostRecord& record) {
    if (!KnownKind(uint32_t(record.kind))) return std::nullopt;
    WriteIO io;
    // Room for the head comes first, because the fields are appended behind it.
    io.out.bytes().resize(Head::kSize);
    WriteRecord(Head{uint32_t(record.kind), record.view}, io.out.bytes().data(), Head::kSize);
    // Fields that each keep their own limit can still add up to too much, hence the check of the
    // total.
    if (!Fields(io, record) || io.out.bytes().size() > kWebHostMaxRecord) return std::nullopt;
    return std::move(io.out.bytes());
}

// Keeps the longest run of leading links that fits and stops at the first that does not, even if a
// later one would. An index into the kept links therefore still means the same link in the full
// list. With a 20-byte address the size starts at 40; a link with 5 bytes of text and 30 of href
// adds 43, giving 83. An overlong address is not shortened, so the writer still refuses it.
void FitDocumentLinks(WebHostRecord& record) {
    // The head, the address, the count and the flag; then each link's two lengths and bytes.
    size_t size = Head::kSize + 4 + record.request.url.size() + 4 + 4;
    size_t keep = 0;
    for (const WebLink& link : record.links) {
        const size_t bytes = 8 + link.text.size() + link.href.size();
        if (keep == kWebHostMaxLinks || link.text.size() > kWebHostMaxText ||
            link.href.size() > kWebHostMaxUrl || size + bytes > kWebHostMaxRecord)
            break;
        size += bytes;
        ++keep;
    }
    if (keep == record.links.size()) return;
    record.links.resize(keep);
    record.linksCut = true;
}

// The kind passed beside the data must equal the one in the head, and bytes left over after the
// last field refuse the record.
std::optional<WebHostRecord> ReadWebHostRecord(uintptr_t kind, const uint8_t* data, size_t size) {
    if (size > kWebHostMaxRecord) return std::nullopt;
    In in(data, size);
    Head head{};
    if (!in.cursor().Record(head) || head.kind != kind || !KnownKind(head.kind))
        return std::nullopt;
    WebHostRecord record;
    record.kind = WebHostKind(head.kind);
    record.view = head.view;
    if (!Fields(in, record) || in.cursor().Remaining() != 0) return std::nullopt;
    return record;
}

namespace {

// The characters HTTP allows in a field name. Space and colon are not among them.
bool IsTokenChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Lines without a colon, with an empty or malformed name, or with an unfit value are skipped and
// the others kept in order, repeated names included. "Accept: a\r\nX Y: b\n" gives only Accept
// with "a", as the second name holds a space.
WebHeaderFields WebRequestHeaderFields(const WebRequest& request) {
    WebHeaderFields fields;
    std::string_view rest = request.headers;
    while (!rest.empty()) {
        // Without a newline find returns npos, which min turns into the rest's length, so an
        // unterminated last line still counts. For "A: 1\nB: 2" end is 4 and 5 characters go; then
        // end is 4 again and the clamp below removes just the 4 left.
        const size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        const std::string_view name = line.substr(0, colon), value = Trim(line.substr(colon + 1));
        if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return IsTokenChar(c); }))
            continue;
        // Control characters other than tab, and bytes from 0x7f up, drop the line. An empty value
        // passes.
        if (!std::all_of(value.begin(), value.end(),
                         [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); }))
            continue;
        fields.emplace_back(std::string(name), std::string(value));
    }
    std::string cache;
    if (request.flags & navNoReadFromCache) cache = "no-cache";
    // Both flags together give one field, "no-cache, no-store". It is added after the request's
    // own fields and does not replace a Cache-Control among them.
    if (request.flags & navNoWriteToCache) cache += cache.empty() ? "no-store" : ", no-store";
    if (!cache.empty()) fields.emplace_back("Cache-Control", cache);
    if (request.flags & navNoReadFromCache) fields.emplace_back("Pragma", "no-cache");
    return fields;
}

}  // namespace plat
