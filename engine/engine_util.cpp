// The engine's logs, paths, files, folder trees, text helpers and zlib blocks, on the platform
// layer's files, clock and message box.
#include "engine/engine_util.h"

#include <zlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace {

constexpr size_t kMaxLogText = 1023;

std::mutex g_logLock;

std::string FormatBounded(const char* format, va_list args) {
    std::string text(kMaxLogText + 1, '\0');
    int n = std::vsnprintf(text.data(), text.size(), format, args);
    if (n < 0) return std::string();
    text.resize(size_t(n) < kMaxLogText ? size_t(n) : kMaxLogText);
    return plat::GbkCut(text, kMaxLogText);
}

// "yyyy/mm/dd<gap>hh:mm:ss<gap2>text\r\n"
std::string LogLine(const plat::SYSTEMTIME& t, const char* timeGap, const std::string& text) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d     %02d:%02d:%02d%s", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, timeGap);
    return stamp + text + "\r\n";
}

void WriteLog(const std::string& fileName, const char* mode, const std::string& line) {
    std::lock_guard<std::mutex> hold(g_logLock);
    FILE* f = plat::OpenFile(plat::ProgramDir() + fileName, mode);
    if (!f) return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

void WriteRunLog(const char* mode, const std::string& text) {
    WriteLog("GameRun.log", mode, LogLine(plat::GetLocalTime(), "     ", text));
}

// Where the last component starts: after the last separator, never a trail byte.
size_t NameStart(std::string_view path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (plat::IsGbkLeadByte(uint8_t(path[i])))
            ++i;
        else if (path[i] == '\\' || path[i] == '/')
            start = i + 1;
    }
    return start < path.size() ? start : path.size();
}

// A '.' (0x2E) is never the trail byte of a character, so the last one is the real one.
size_t ExtensionStart(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name.size() : dot;
}

}  // namespace

void StartRunLog() {
    // Emptied per run, but not under another instance of the same program folder still writing it.
    {
        std::lock_guard<std::mutex> hold(g_logLock);
        plat::StartSharedLogFile(plat::ProgramDir() + "GameRun.log");
    }
    WriteRunLog("ab", "GameCore Start");
}

void RunLog(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(format, args);
    va_end(args);
    WriteRunLog("ab", text);
}

void DailyLog(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatBounded(format, args);
    va_end(args);
    // The file name and the line's stamp come from the same reading of the clock.
    plat::SYSTEMTIME t = plat::GetLocalTime();
    char name[32];
    std::snprintf(name, sizeof name, "Game%d%02d%02d.log", t.wYear, t.wMonth, t.wDay);
    WriteLog(name, "ab", LogLine(t, "      ", text));
}

void ShowLastError(const char* what) {
    const int error = errno;
    char buffer[256];
    const char* system = strerror_r(error, buffer, sizeof buffer);
    std::string text = std::string(what ? what : "") + " 由于以下错误而失败: " + system;
    plat::MessageBox(0, text.c_str(), "错误", plat::MB_OK | plat::MB_ICONERROR);
}

const std::string& GetModuleDir() {
    return plat::ProgramDir();
}

std::string ModulePath(std::string_view name) {
    return GetModuleDir() + std::string(name);
}

std::string GetFileExtension(std::string_view path) {
    std::string_view name = path.substr(NameStart(path));
    return plat::GbkToLowerAscii(name.substr(ExtensionStart(name)));
}

std::string GetFileTitle(std::string_view path) {
    std::string_view name = path.substr(NameStart(path));
    return std::string(name.substr(0, ExtensionStart(name)));
}

std::string GetFileName(std::string_view path) {
    return GetFileTitle(path) + GetFileExtension(path);
}

int FileExists(std::string_view path) {
    return !path.empty() && plat::FileExists(path) ? 1 : 0;
}

int ModuleFileExists(std::string_view name) {
    return FileExists(ModulePath(name));
}

void LowerAscii(std::string& text) {
    text = plat::GbkToLowerAscii(text);
}

void LowerAscii(char* text) {
    if (text) plat::GbkToLowerAsciiInPlace(text);
}

int MakeDirectoryTree(std::string_view path, int create) {
    // One separator, '\', with doubled ones collapsed; trail bytes of characters are copied as
    // they are and never count as separators.
    std::string p;
    std::vector<size_t> seps;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (plat::IsGbkLeadByte(uint8_t(c))) {
            p += c;
            if (i + 1 < path.size()) p += path[++i];
        } else if (c == '\\' || c == '/') {
            if (!seps.empty() && seps.back() + 1 == p.size()) continue;
            seps.push_back(p.size());
            p += '\\';
        } else {
            p += c;
        }
    }
    size_t parts = 1;
    for (size_t s : seps)
        if (s + 1 != p.size()) ++parts;
    if (parts < 2) return 1;

    std::vector<std::string> prefixes;
    for (size_t k = 1; k < seps.size(); ++k) prefixes.push_back(p.substr(0, seps[k]));
    prefixes.push_back(p);
    for (const std::string& prefix : prefixes) {
        if (plat::FileExists(prefix)) continue;
        if (!create) return 0;
        if (!plat::CreateDirectory(prefix)) {
            std::string text = "Build   Directory" + prefix + "   Fail!";
            plat::MessageBox(0, text.c_str(), nullptr, plat::MB_OK);
            return 0;
        }
    }
    return 1;
}

bool ReadWholeFile(std::string_view path, std::string& data) {
    data.clear();
    if (path.empty()) return false;
    if (plat::ReadFileBytes(path, data)) return true;
    DailyLog("文件%s 打开失败!", std::string(path).c_str());
    return false;
}

int WriteWholeFile(std::string_view path, const void* data, size_t length) {
    if (path.empty() || (length > 0 && !data)) return 0;
    std::string_view bytes(static_cast<const char*>(data), data ? length : 0);
    return plat::WriteFileAtomic(path, bytes) ? 1 : 0;
}

std::string StripQuotes(std::string_view text) {
    // '"' is never the trail byte of a character, so plain searches are safe in GBK.
    size_t first = text.find('"');
    size_t last = text.rfind('"');
    if (first == std::string_view::npos || first == last) return std::string(text);
    return std::string(text.substr(first + 1, last - first - 1));
}

std::string FormatDuration(uint32_t ms) {
    char text[32];
    if (ms <= 3600000u) {
        std::snprintf(text, sizeof text, "%02u:%02u", ms / 60000u, ms / 1000u % 60u);
    } else {
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", ms / 3600000u, ms / 60000u % 60u,
                      ms / 1000u % 60u);
    }
    return text;
}

std::unique_ptr<uint8_t[]> ZlibCompressBlock(uint32_t& length, const void* data,
                                             uint32_t dataLength) {
    length = 0;
    if (!data && dataLength > 0) return nullptr;
    static const uint8_t kEmpty = 0;
    const auto* src = data ? static_cast<const Bytef*>(data) : &kEmpty;
    // compressBound is always large enough, so one call does what growing the buffer by the
    // input size on each "buffer too small" did, and no failure can pass as success.
    uLongf bound = compressBound(dataLength);
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[bound]);
    if (!work) return nullptr;
    if (compress(work.get(), &bound, src, dataLength) != Z_OK) return nullptr;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bound]);
    if (!block) return nullptr;
    std::memcpy(block.get(), work.get(), bound);
    length = uint32_t(bound);
    return block;
}

size_t ZlibCompressBound(uint32_t dataLength) {
    return compressBound(dataLength);
}

std::unique_ptr<uint8_t[]> ZlibUncompressBlock(uint32_t& length, const void* data,
                                               uint32_t dataLength) {
    const uint32_t expected = length;
    length = 0;
    if (!data) return nullptr;
    // The expected size comes from files. Deflate packs at most 1032 bytes into one, so a size
    // beyond that is a damaged header, refused before it costs a huge allocation; a size that
    // cannot be had is a failure, not a crash.
    if (uint64_t(expected) > uint64_t(dataLength) * 1032u + 1032u) return nullptr;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[expected > 0 ? expected : 1]());
    if (!block) return nullptr;
    uLongf actual = expected;
    if (uncompress(block.get(), &actual, static_cast<const Bytef*>(data), dataLength) != Z_OK)
        return nullptr;
    length = uint32_t(actual);
    return block;
}
