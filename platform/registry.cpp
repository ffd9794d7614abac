// The registry on a settings file: open keys are handles to their full paths; a key exists
// once its section does.
#include "platform/registry.h"

#include <map>
#include <mutex>

#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/process.h"

namespace plat {

namespace {

constexpr const char* kDefaultValueName = "@";
// The line that makes a key's section while the key holds no value.
constexpr const char* kKeyMarker = "@key";

std::mutex g_lock;
std::map<HKEY, std::string> g_openKeys;
HKEY g_nextKey = 0x1000;
std::string g_appKey;

// The full path of an open key or a root; empty for anything else.
std::string PathOf(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_openKeys.find(key);
    return it == g_openKeys.end() ? std::string() : it->second;
}

const char* ValueName(const char* name) {
    return name && *name ? name : kDefaultValueName;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// The subkey's parts (empty ones dropped) after the parent's path.
LONG JoinPath(HKEY parent, const char* subKey, std::string& path) {
    path = PathOf(parent);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    const std::string sub = subKey ? subKey : "";
    if (HasLineBreak(sub) || sub.find(']') != std::string::npos) return ERROR_INVALID_PARAMETER;
    for (size_t at = 0; at <= sub.size();) {
        size_t end = sub.find('\\', at);
        if (end == std::string::npos) end = sub.size();
        if (end > at) path += "\\" + sub.substr(at, end - at);
        at = end + 1;
    }
    return ERROR_SUCCESS;
}

bool KeyExists(const std::string& path) {
    char names[16] = {};  // the list is cut to size - 2: room for one name
    return GetPrivateProfileString(path.c_str(), nullptr, "", names, sizeof names,
                                   RegistryFilePath().c_str()) > 0;
}

bool MakeKey(const std::string& path) {
    return KeyExists(path) ||
           WritePrivateProfileString(path.c_str(), kKeyMarker, "1", RegistryFilePath().c_str());
}

HKEY NewHandle(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_lock);
    const HKEY key = g_nextKey++;
    g_openKeys[key] = path;
    return key;
}

}  // namespace

std::string RegistryFilePath() {
    return GetSystemDirectory() + "/registry.ini";
}

LONG RegCreateKeyEx(HKEY parent, const char* subKey, HKEY* out) {
    if (!out) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (const LONG error = JoinPath(parent, subKey, path); error != ERROR_SUCCESS) return error;
    CreateDirectoryTree(GetSystemDirectory());
    // Every level below the root, as the registry makes the parents of a new key.
    for (size_t at = path.find('\\'); at != std::string::npos;) {
        const size_t next = path.find('\\', at + 1);
        if (!MakeKey(path.substr(0, next))) return ERROR_ACCESS_DENIED;
        at = next;
    }
    *out = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY parent, const char* subKey, HKEY* out) {
    if (!out) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (const LONG error = JoinPath(parent, subKey, path); error != ERROR_SUCCESS) return error;
    if (!KeyExists(path)) return ERROR_FILE_NOT_FOUND;
    *out = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, const std::string& value) {
    const std::string path = PathOf(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    if (HasLineBreak(value) || (name && HasLineBreak(name))) return ERROR_INVALID_PARAMETER;
    CreateDirectoryTree(GetSystemDirectory());
    // The settings file drops one pair of enclosing quotes on reading: it gets one to drop, so
    // a value that begins and ends with a quote (a quoted command) comes back whole.
    const std::string stored = "\"" + value + "\"";
    return WritePrivateProfileString(path.c_str(), ValueName(name), stored.c_str(),
                                     RegistryFilePath().c_str())
               ? ERROR_SUCCESS
               : ERROR_ACCESS_DENIED;
}

LONG RegQueryValueEx(HKEY key, const char* name, std::string* value) {
    const std::string path = PathOf(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    // A value that is absent reads as this marker, which no written value can be.
    const std::string missing("\n");
    std::string text = GetPrivateProfileString(path, ValueName(name), missing, RegistryFilePath());
    if (text == missing) return ERROR_FILE_NOT_FOUND;
    if (value) *value = std::move(text);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_openKeys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

bool SetRegistryKey(const std::string& key) {
    if (key.empty()) return false;
    HKEY opened = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, ("Software\\" + key).c_str(), &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    std::lock_guard<std::mutex> hold(g_lock);
    g_appKey = key;
    return true;
}

std::string GetRegistryKey() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_appKey;
}

}  // namespace plat
