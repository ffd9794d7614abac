// Settings files read and written line by line, keeping every line the caller did not touch
// (comments, blank lines, odd lines) exactly as it was.
#include "platform/ini.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fs.h"
#include "platform/text.h"

namespace plat {
namespace {

// One lock for every settings file: a write reads, changes and replaces the whole file, and two
// threads doing that at once would lose one of the changes.
std::mutex g_iniLock;

enum class Kind { kOther, kSection, kKey };

struct Line {
    std::string raw;
    Kind kind = Kind::kOther;
    std::string name;   // section name or key, trimmed
    std::string value;  // key's value, trimmed
};

struct IniFile {
    std::vector<Line> lines;
    std::string eol = "\r\n";
};

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

Line ParseLine(std::string raw) {
    Line line;
    std::string_view t = Trim(raw);
    if (!t.empty() && t[0] == '[') {
        std::string_view inner = t.substr(1);
        size_t close = inner.find(']');
        if (close != std::string_view::npos) inner = inner.substr(0, close);
        line.kind = Kind::kSection;
        line.name = std::string(Trim(inner));
    } else if (!t.empty() && t[0] != ';') {
        size_t eq = t.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Kind::kKey;
            line.name = std::string(Trim(t.substr(0, eq)));
            line.value = std::string(Trim(t.substr(eq + 1)));
        }
    }
    line.raw = std::move(raw);
    return line;
}

bool Load(const char* file, IniFile& ini) {
    std::string data;
    if (!ReadFileBytes(file, data)) return false;
    size_t crlf = data.find("\r\n"), lf = data.find('\n');
    if (lf != std::string::npos && (crlf == std::string::npos || crlf > lf)) ini.eol = "\n";
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        size_t stop = end;
        if (stop > start && data[stop - 1] == '\r') --stop;
        ini.lines.push_back(ParseLine(data.substr(start, stop - start)));
        start = end + 1;
    }
    return true;
}

bool Save(const char* file, const IniFile& ini) {
    std::string data;
    for (const Line& line : ini.lines) {
        data += line.raw;
        data += ini.eol;
    }
    return WriteFileAtomic(file, data);
}

bool SameName(const std::string& a, const char* b) {
    return GbkCompareNoCase(a, b) == 0;
}

// Index of the first section named so, or -1.
long FindSection(const IniFile& ini, const char* section) {
    for (size_t i = 0; i < ini.lines.size(); ++i)
        if (ini.lines[i].kind == Kind::kSection && SameName(ini.lines[i].name, section))
            return long(i);
    return -1;
}

// One past the last line of the section starting at index begin.
size_t SectionEnd(const IniFile& ini, size_t begin) {
    size_t i = begin + 1;
    while (i < ini.lines.size() && ini.lines[i].kind != Kind::kSection) ++i;
    return i;
}

long FindKey(const IniFile& ini, long sectionIndex, const char* key) {
    if (sectionIndex < 0) return -1;
    size_t end = SectionEnd(ini, size_t(sectionIndex));
    for (size_t i = size_t(sectionIndex) + 1; i < end; ++i)
        if (ini.lines[i].kind == Kind::kKey && SameName(ini.lines[i].name, key)) return long(i);
    return -1;
}

// A value in matching single or double quotes loses them, as the profile calls did.
std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

std::optional<std::string> Lookup(const char* section, const char* key, const char* file) {
    IniFile ini;
    if (!Load(file, ini)) return std::nullopt;
    long k = FindKey(ini, FindSection(ini, section), key);
    if (k < 0) return std::nullopt;
    return Unquote(ini.lines[size_t(k)].value);
}

uint32_t CopyOut(const std::string& value, char* out, uint32_t size) {
    if (!out || size == 0) return 0;
    // Cut on a character boundary so that a half character never reaches the screen.
    size_t n = GbkCutLength(value, size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return uint32_t(n);
}

// Names each followed by a zero, the list by a second zero; cut to size - 2 when too long.
uint32_t CopyList(const std::vector<std::string>& names, char* out, uint32_t size) {
    if (!out || size == 0) return 0;
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& n : names) {
        list += n;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(out, list.data(), list.size());
        out[list.size()] = '\0';
        if (list.empty()) out[1] = '\0';
        return uint32_t(list.size());
    }
    std::memcpy(out, list.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, uint32_t size, const char* file) {
    if (!file) return CopyOut(std::string(), out, size);
    std::lock_guard<std::mutex> hold(g_iniLock);
    if (!section || !key) {
        IniFile ini;
        Load(file, ini);
        std::vector<std::string> names;
        if (!section) {
            for (const Line& l : ini.lines)
                if (l.kind == Kind::kSection) names.push_back(l.name);
        } else if (long s = FindSection(ini, section); s >= 0) {
            size_t end = SectionEnd(ini, size_t(s));
            for (size_t i = size_t(s) + 1; i < end; ++i)
                if (ini.lines[i].kind == Kind::kKey) names.push_back(ini.lines[i].name);
        }
        return CopyList(names, out, size);
    }
    if (std::optional<std::string> v = Lookup(section, key, file)) return CopyOut(*v, out, size);
    // The default loses its trailing blanks, as it did on Windows.
    std::string_view def = defaultValue ? defaultValue : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
    return CopyOut(std::string(def), out, size);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file) {
    std::lock_guard<std::mutex> hold(g_iniLock);
    if (std::optional<std::string> v = Lookup(section.c_str(), key.c_str(), file.c_str()))
        return *v;
    return defaultValue;
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
    if (!section || !key || !file) return defaultValue;
    std::optional<std::string> v;
    {
        std::lock_guard<std::mutex> hold(g_iniLock);
        v = Lookup(section, key, file);
    }
    if (!v || v->empty()) return defaultValue;
    const std::string& s = *v;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Wraps on overflow like the 32-bit parse callers were written against, never undefined.
    uint32_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10u + uint32_t(s[i++] - '0');
    if (negative) n = 0u - n;
    return int(n);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!file) return false;
    if (!section) return !key && !value;  // the all-null call only flushed a cache
    std::lock_guard<std::mutex> hold(g_iniLock);
    IniFile ini;
    // A missing file is an empty one; a file that is there but cannot be read is left alone
    // rather than replaced by the one key being written.
    if (!Load(file, ini) && FileExists(file)) return false;
    long s = FindSection(ini, section);
    if (!key) {
        if (s < 0) return true;
        ini.lines.erase(ini.lines.begin() + s,
                        ini.lines.begin() + long(SectionEnd(ini, size_t(s))));
        return Save(file, ini);
    }
    long k = FindKey(ini, s, key);
    if (!value) {
        if (k < 0) return true;
        ini.lines.erase(ini.lines.begin() + k);
        return Save(file, ini);
    }
    // A line break in a value would start a new line of the file and change other keys.
    std::string v = value;
    v = v.substr(0, v.find_first_of("\r\n"));
    Line line = ParseLine(std::string(key) + "=" + v);
    if (k >= 0) {
        ini.lines[size_t(k)] = std::move(line);
    } else if (s >= 0) {
        // After the section's last non-blank line, so blank lines keep separating sections.
        size_t at = SectionEnd(ini, size_t(s));
        while (at > size_t(s) + 1 && Trim(ini.lines[at - 1].raw).empty()) --at;
        ini.lines.insert(ini.lines.begin() + long(at), std::move(line));
    } else {
        ini.lines.push_back(ParseLine("[" + std::string(section) + "]"));
        ini.lines.push_back(std::move(line));
    }
    return Save(file, ini);
}

}  // namespace plat
