// The white-list file, its key and the host test.
#include "services/url_white_list.h"

#include <algorithm>
#include <cstring>

#include "net/aes.h"
#include "net/net_helpers.h"
#include "net/ozt_log.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

// Keeps a list of host names encrypted with a fixed-size key and decides whether an address leads
// to one of them. Loading goes from the file's bytes and the key in keys.ini through ReadWhiteList
// to a plain list; MakeWhiteListRecord is the reverse for one record. The test reduces an address
// to its host and compares that with the list in up to three forms. IsUrlOnWhiteList joins the two
// halves and settles what it can before the list is loaded. No state is kept between calls.
constexpr size_t kKeyBytes = 16;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           plat::GbkCompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool Holds(const std::vector<std::string>& list, const std::string& host) {
    return std::find(list.begin(), list.end(), host) != list.end();
}

}  // namespace

std::vector<std::string> ReadWhiteList(std::string_view fileBytes, const uint8_t key[16]) {
    std::vector<std::string> list;
    CAes aes;
    if (!aes.SetKey(key, 128)) return list;
    uint8_t plain[kWhiteListRecordSize];
    // Counts whole records only: 150 bytes give the records at 0 and 64, and the last 22 bytes are
    // left alone.
    for (size_t at = 0; at + kWhiteListRecordSize <= fileBytes.size(); at += kWhiteListRecordSize) {
        const auto* cipher = reinterpret_cast<const uint8_t*>(fileBytes.data() + at);
        for (size_t block = 0; block < kWhiteListRecordSize; block += 16)
            aes.DecryptBlock(cipher + block, plain + block);
        // The search stops at the record's end, so a wrong key or damaged data cannot make the
        // name run past the buffer.
        const void* end = std::memchr(plain, 0, sizeof plain);
        if (!end) continue;  // not a record of the format
        list.emplace_back(reinterpret_cast<const char*>(plain),
                          static_cast<const uint8_t*>(end) - plain);
    }
    // The buffer still holds the last decrypted record, so it is wiped before returning.
    std::fill(std::begin(plain), std::end(plain), uint8_t(0));
    return list;
}

std::string MakeWhiteListRecord(const std::string& host, const uint8_t key[16]) {
    uint8_t record[kWhiteListRecordSize] = {};
    // At most 63 bytes are copied into the zeroed record, so byte 63 stays zero and ReadWhiteList
    // finds a terminator even for a longer host.
    std::memcpy(record, host.data(), std::min(host.size(), kWhiteListRecordSize - 1));
    CAes aes;
    if (!aes.SetKey(key, 128)) return std::string();
    for (size_t block = 0; block < kWhiteListRecordSize; block += 16)
        aes.EncryptBlock(record + block, record + block);
    return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

bool GetWhiteListKey(uint8_t key[16]) {
    std::string text =
        plat::GetPrivateProfileString("Web", "WhiteListKey", "", plat::ProgramDir() + "keys.ini");
    // The result is kept in a variable because the key's text is wiped before the return.
    const bool ok = HexToBytes(text, key, kKeyBytes) == 1;
    std::fill(text.begin(), text.end(), '\0');
    return ok;
}

int LoadWhiteListFile(const std::string& path, std::vector<std::string>& list) {
    // Cleared first, so that a failed load leaves an empty list and not the previous one.
    list.clear();
    std::string bytes;
    if (path.empty() || !plat::ReadFileBytes(path, bytes)) return 0;
    uint8_t key[kKeyBytes];
    if (!GetWhiteListKey(key)) {
        OztLog("white list not read: no [Web] WhiteListKey in keys.ini");
        return 0;
    }
    list = ReadWhiteList(bytes, key);
    std::fill(std::begin(key), std::end(key), uint8_t(0));
    return int(list.size());
}

std::string UrlHostForWhiteList(const std::string& url) {
    std::string_view s = url;
    if (StartsWithNoCase(s, "http://")) s.remove_prefix(7);
    s = s.substr(0, std::min(s.find_first_of("/?#\\"), s.size()));
    if (const size_t at = s.rfind('@'); at != std::string_view::npos) s.remove_prefix(at + 1);
    return std::string(s);
}

bool IsJavascriptUrl(std::string_view url) {
    return StartsWithNoCase(url, "javascript:");
}

bool IsHostOnWhiteList(const std::string& url, const std::vector<std::string>& list) {
    if (IsJavascriptUrl(url)) return true;
    const std::string host = plat::GbkToLowerAscii(UrlHostForWhiteList(url));
    // A '%' is no part of a host name: a browser may decode "%2f" into a separator, so the host
    // it goes to is not the one compared here.
    if (host.empty() || list.empty() || host.find('%') != std::string::npos) return false;
    // For "a.b.example.com" the three lookups are the whole name, "b.example.com" and
    // "example.com". A name with one dot stops after the second, since its last two labels are the
    // whole name.
    if (Holds(list, host)) return true;
    const size_t first = host.find('.');
    if (first == std::string::npos) return false;
    if (Holds(list, host.substr(first + 1))) return true;
    const size_t last = host.rfind('.');
    if (last == first) return false;
    // Two different dots are known here, so this search finds one.
    const size_t secondLast = host.rfind('.', last - 1);
    return Holds(list, host.substr(secondLast + 1));
}

bool IsUrlOnWhiteList(const std::string& url,
                      const std::function<int(std::vector<std::string>&)>& loadList) {
    if (IsJavascriptUrl(url)) return true;  // before the list is read
    // An address without a host can never pass, so the loader is not run for it.
    if (UrlHostForWhiteList(url).empty()) return false;
    std::vector<std::string> list;
    if (loadList(list) == 0) return false;
    return IsHostOnWhiteList(url, list);
}

bool IsUrlOnWhiteList(const std::string& url, const std::string& listFile) {
    return IsUrlOnWhiteList(url, [&listFile](std::vector<std::string>& list) {
        return LoadWhiteListFile(listFile, list);
    });
}
