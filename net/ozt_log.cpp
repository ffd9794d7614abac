// Each entry opens, appends and closes the day's file, so a new day needs no roll-over and the
// file can be read or removed between entries.
#include "net/ozt_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace {

constexpr size_t kMaxPrefix = 259;
constexpr size_t kMaxMessage = 3999;

std::recursive_mutex g_lock;
std::string g_prefix = "OZTLog";
uint32_t g_flags = OZTLOG_DEFAULT_FLAGS;

// Lone line feeds become CR LF, as the file always had them.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

void OztLogInit(const char* prefix, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (prefix) g_prefix = plat::GbkCut(prefix, kMaxPrefix);
    if (flags != 0) g_flags = flags;
}

void OztLogDone() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_prefix = "OZTLog";
    g_flags = OZTLOG_DEFAULT_FLAGS;
}

void OztLog(const char* format, ...) {
    if (!format) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    std::string message(kMaxMessage + 1, '\0');
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(message.data(), message.size(), format, args);
    va_end(args);
    if (n < 0) return;
    message.resize(size_t(n) < kMaxMessage ? size_t(n) : kMaxMessage);
    OztLogWrite(message.c_str());
}

void OztLogWrite(const char* text) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!(g_flags & OZTLOG_FILE)) return;
    // The file name and the stamp come from the same reading of the clock, so an entry written
    // at midnight lands in the file of the day its stamp shows.
    plat::SYSTEMTIME t = plat::GetLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d  %02d:%02d:%02d  ", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond);
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    std::string entry = stamp + plat::GbkCut(text ? text : "", kMaxMessage);
    if (g_flags & OZTLOG_NEWLINE) entry += '\n';
    entry = WithCrLf(entry);
    FILE* f = plat::OpenFile(plat::ProgramDir() + g_prefix + date + ".log", "ab");
    if (!f) return;  // the log never reports errors to its callers
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
}
