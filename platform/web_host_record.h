// The records between the client and its web host process (qsjp-web), carried over the bus as
// WM_COPYDATA: dwData holds the kind, the bytes hold a fixed head (kind again and the view id)
// and the kind's fields, each text or byte string with its length in front. Every length is
// checked against its field's limit when written and when read, so a record that does not fit
// its fields is refused whole rather than cut.
//
// Client to host: create, navigate, refresh, place, show, hide, click links by text, body
// style, destroy. Host to client: before-navigate (the send's answer is go or cancel),
// document complete (with the document's links), navigate error, gone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web.h"

namespace plat {

enum class WebHostKind : uint32_t {
    Create = 1,
    Navigate = 2,
    Refresh = 3,
    Place = 4,
    Show = 5,
    Hide = 6,
    ClickLinks = 7,
    BodyStyle = 8,
    Destroy = 9,
    // back from the host
    BeforeNavigate = 101,
    DocumentComplete = 102,
    NavigateError = 103,
    Gone = 104,
};

// The answers of a before-navigate send.
inline constexpr intptr_t kWebHostGo = 1;
inline constexpr intptr_t kWebHostCancel = 2;

// Field limits, in bytes.
inline constexpr size_t kWebHostMaxUrl = 2083;
inline constexpr size_t kWebHostMaxFrame = 256;
inline constexpr size_t kWebHostMaxHeaders = 8192;
inline constexpr size_t kWebHostMaxPost = 256 * 1024;
inline constexpr size_t kWebHostMaxText = 1024;  // link texts, body style values
inline constexpr size_t kWebHostMaxLinks = 4096;
// A whole record, head included: what the bus carries.
inline constexpr size_t kWebHostMaxRecord = size_t(4) << 20;

struct WebHostRecord {
    WebHostKind kind = WebHostKind::Create;
    uint32_t view = 0;
    WebRequest request;  // Navigate, BeforeNavigate; url also DocumentComplete, NavigateError
    int32_t level = 0;   // Refresh
    RECT rect{};         // Place: the screen rectangle
    uint32_t parentWindow = 0;   // Create, Place: the client's X11 window id
    std::string text;            // ClickLinks
    WebBodyStyle style;          // BodyStyle
    int32_t status = 0;          // NavigateError
    std::vector<WebLink> links;  // DocumentComplete
    bool linksCut = false;       // DocumentComplete: the document has more links than these
};

// The record's bytes; nothing when a field is longer than its limit or the whole record longer
// than kWebHostMaxRecord.
std::optional<std::vector<uint8_t>> WriteWebHostRecord(const WebHostRecord& record);
// Keeps of a document's links the first ones, in order, that fit the record (their count, their
// fields' limits and the record's), and sets linksCut when any is left out.
void FitDocumentLinks(WebHostRecord& record);
// The record from bytes that came with dwData `kind`; nothing for a short or overlong record,
// an unknown kind, a head that disagrees with dwData or bytes left over.
std::optional<WebHostRecord> ReadWebHostRecord(uintptr_t kind, const uint8_t* data, size_t size);

// The header fields the web host adds to a navigation: each "Name: value" line of the request's
// headers (lines end in CR LF or LF) whose name is an HTTP token and whose value is printable
// ASCII, spaces around it trimmed; a line of any other form is dropped whole, so that no text
// of a caller can start a field of its own. Then the cache flags: navNoReadFromCache asks for
// "no-cache" (with "Pragma: no-cache"), navNoWriteToCache for "no-store", in one Cache-Control.
using WebHeaderFields = std::vector<std::pair<std::string, std::string>>;
WebHeaderFields WebRequestHeaderFields(const WebRequest& request);

}  // namespace plat
