// The registry keys the program writes, kept in one settings file of the user's: "registry.ini"
// in the system folder (plat::GetSystemDirectory). A key's full path is a section
// ("HKEY_CLASSES_ROOT\.kqrep"), a value name is a key in it and the default value is "@".
// Names match case-insensitively, as the registry's do; values are texts, kept byte for byte
// (enclosing quotes and blanks included); the file is rewritten atomically on each change.
//
//   plat::HKEY key;
//   if (plat::RegCreateKeyEx(plat::HKEY_CLASSES_ROOT, ".kqrep", &key) == plat::ERROR_SUCCESS) {
//       plat::RegSetValueEx(key, nullptr, "KqReplay");
//       plat::RegCloseKey(key);
//   }
#pragma once
#include <cstdint>
#include <string>

namespace plat {

using HKEY = intptr_t;
using LONG = int32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = HKEY(0x80000000u);
inline constexpr HKEY HKEY_CURRENT_USER = HKEY(0x80000001u);
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;

// The file the keys live in.
std::string RegistryFilePath();
// Opens the key under an open key or a root, made with its missing parents; out gets its
// handle. A subkey with a line break or ']' cannot name a section: ERROR_INVALID_PARAMETER.
LONG RegCreateKeyEx(HKEY parent, const char* subKey, HKEY* out);
// Opens a key that was made before; ERROR_FILE_NOT_FOUND otherwise.
LONG RegOpenKeyEx(HKEY parent, const char* subKey, HKEY* out);
// A text value; a null or empty name is the key's default value. A line break in the name or
// the text is refused (ERROR_INVALID_PARAMETER); ERROR_ACCESS_DENIED when the file cannot be
// written.
LONG RegSetValueEx(HKEY key, const char* name, const std::string& value);
LONG RegQueryValueEx(HKEY key, const char* name, std::string* value);
LONG RegCloseKey(HKEY key);

// The application's key, "HKEY_CURRENT_USER\Software\<key>" (the application's SetRegistryKey).
// An empty key is refused.
bool SetRegistryKey(const std::string& key);
std::string GetRegistryKey();

}  // namespace plat
