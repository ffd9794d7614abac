// The hall's white list of hosts that embedded pages may go to, and the host test over it.
//
// The list file has no header: record n is bytes 64n..64n+63, one host name AES-128 encrypted in
// ECB mode (four blocks), the plain record a NUL-terminated name padded with zero bytes; a
// trailing part shorter than a record is ignored. The key is the hall's: keys.ini [Web]
// WhiteListKey (32 hex digits) in the program folder, read at each load and never logged.
//
// The host test takes an address, drops "http://" (any case), ends the host at the first '/',
// '?', '#' or '\' and drops user information up to the last '@', so that the host compared is
// the one a browser goes to. "javascript:" addresses pass without the list; otherwise the
// lower-cased host passes when the list holds it whole, without its first label, or as its
// last two labels, and never when it holds a '%' (a browser may decode it into a separator).
// Other schemes keep "scheme:" as their host and so pass only when listed so.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kWhiteListRecordSize = 64;

// The decrypted host names of the file's bytes (records without a terminating NUL are dropped).
std::vector<std::string> ReadWhiteList(std::string_view fileBytes, const uint8_t key[16]);
// One record of the format for a host (at most 63 bytes kept), the hall's side of the file.
std::string MakeWhiteListRecord(const std::string& host, const uint8_t key[16]);

// The white-list key of keys.ini in the program folder; false when it is missing or malformed.
bool GetWhiteListKey(uint8_t key[16]);
// Reads and decrypts the file into the list: the number of entries, 0 when the file cannot be
// opened or there is no key.
int LoadWhiteListFile(const std::string& path, std::vector<std::string>& list);

// The host part of an address as the test compares it (before lower-casing).
std::string UrlHostForWhiteList(const std::string& url);
bool IsJavascriptUrl(std::string_view url);
// The test with a list already read.
bool IsHostOnWhiteList(const std::string& url, const std::vector<std::string>& list);
// The test with the list read afresh by the loader (only when the address needs it).
bool IsUrlOnWhiteList(const std::string& url,
                      const std::function<int(std::vector<std::string>&)>& loadList);
// The same with the list file.
bool IsUrlOnWhiteList(const std::string& url, const std::string& listFile);
