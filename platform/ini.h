// Settings files with the behaviour of the Windows profile calls: sections and keys match
// case-insensitively, a missing value gives the default, results are cut to the caller's size,
// a write creates the file or the section, a null key deletes a section and a null value a key.
// Writes replace the file atomically (temporary file, flush, rename).
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Copies the value (or the default) into out, cut to size - 1 bytes plus a terminator, and
// answers the bytes copied (the cut never splits a two-byte character). A null section lists the
// section names, a null key the keys of the section, each terminated by a zero and the list by a
// second zero (cut to size - 2, as Windows).
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, uint32_t size, const char* file);
// The value as a string (no size limit); the default when absent.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file);
// The value's leading decimal number (with sign), the default when the key is absent or its value
// empty, 0 when the value has no digits.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// Writes key=value; a null value deletes the key; a null key deletes the section.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

}  // namespace plat
