// Program paths to Linux paths, case-insensitive lookups, listings and atomic whole-file writes.
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/text.h"

namespace plat {
namespace {

// Made on first use: a global of another file may ask for the folder while this file's
// globals are not yet constructed, and a namespace-scope string would then be emptied again.
struct ProgramDirState {
    std::mutex lock;
    std::string dir;
    bool known = false;
};
ProgramDirState& ProgramDirs() {
    static ProgramDirState state;
    return state;
}

std::mutex g_hookLock;
std::function<void(const std::string&)> g_beforeRename;

bool NativeExists(const std::string& native) {
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool AsciiEqualNoCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        if (x != y) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// Splits a native path into its components; empty ones (from "//" or a trailing '/') drop out.
std::vector<std::string> Components(const std::string& native) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= native.size()) {
        size_t slash = native.find('/', start);
        if (slash == std::string::npos) slash = native.size();
        if (slash > start) parts.push_back(native.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The name in folder that equals want ignoring ASCII case, or want itself when none does.
// UTF-8 bytes of other characters are all >= 0x80, so folding ASCII alone is safe.
std::string FindNoCase(const std::string& folder, const std::string& want, bool* found) {
    *found = false;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return want;
    std::string match = want;
    while (dirent* e = ::readdir(dir)) {
        if (AsciiEqualNoCase(e->d_name, want)) {
            match = e->d_name;
            *found = true;
            break;
        }
    }
    ::closedir(dir);
    return match;
}

bool WildcardMatch(const char* pat, const char* name) {
    // Iterative '*' backtracking; '?' takes one byte as the file system the program was
    // written for did for ANSI names.
    const char* starPat = nullptr;
    const char* starName = nullptr;
    while (*name) {
        unsigned char p = static_cast<unsigned char>(*pat);
        unsigned char n = static_cast<unsigned char>(*name);
        if (p >= 'A' && p <= 'Z') p = p - 'A' + 'a';
        if (n >= 'A' && n <= 'Z') n = n - 'A' + 'a';
        if (*pat == '*') {
            starPat = pat++;
            starName = name;
        } else if (*pat == '?' || (*pat && p == n)) {
            ++pat;
            ++name;
        } else if (starPat) {
            pat = starPat + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pat == '*') ++pat;
    return *pat == '\0';
}

std::string FindProgramDir() {
    if (const char* env = std::getenv("QSJP_PROGRAM_DIR"); env && *env) {
        std::string dir = env;
        if (dir.back() != '/') dir += '/';
        return FromNativePath(dir);
    }
    std::string exe(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return "./";
    exe.resize(size_t(n));
    return FromNativePath(exe.substr(0, exe.find_last_of('/') + 1));
}

}  // namespace

const std::string& ProgramDir() {
    ProgramDirState& state = ProgramDirs();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.known) {
        state.dir = FindProgramDir();
        state.known = true;
    }
    return state.dir;
}

std::string ProgramFileName() {
    std::string exe(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return {};
    exe.resize(size_t(n));
    return FromNativePath(exe.substr(exe.find_last_of('/') + 1));
}

void ResetProgramDir() {
    ProgramDirState& state = ProgramDirs();
    std::lock_guard<std::mutex> hold(state.lock);
    state.known = false;
}

std::string ToNativePath(std::string_view gbkPath) {
    std::string mapped(gbkPath);
    for (size_t i = 0; i < mapped.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(mapped[i]))) {
            ++i;  // the trail byte may be 0x5C and is part of the character
        } else if (mapped[i] == '\\') {
            mapped[i] = '/';
        }
    }
    return GbkToUtf8(mapped);
}

std::string FromNativePath(std::string_view nativePath) {
    return Utf8ToGbk(nativePath);
}

std::string ResolveNativePath(std::string_view gbkPath) {
    const std::string native = ToNativePath(gbkPath);
    if (native.empty() || NativeExists(native)) return native;
    const bool absolute = native[0] == '/';
    const bool trailingSlash = native.back() == '/';
    std::string resolved = absolute ? "/" : "";
    bool lost = false;  // once a level is missing, the rest is kept as given
    for (const std::string& part : Components(native)) {
        std::string name = part;
        if (!lost && part != "." && part != "..") {
            std::string candidate = resolved + part;
            if (!NativeExists(candidate)) {
                bool found = false;
                name = FindNoCase(resolved, part, &found);
                if (!found) lost = true;
            }
        }
        resolved += name;
        resolved += '/';
    }
    if (!trailingSlash && resolved.size() > 1) resolved.pop_back();
    return resolved;
}

FILE* OpenFile(std::string_view gbkPath, const char* mode) {
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p != 't') m += *p;  // text mode does not exist here
    return std::fopen(ResolveNativePath(gbkPath).c_str(), m.c_str());
}

bool FileExists(std::string_view gbkPath) {
    return NativeExists(ResolveNativePath(gbkPath));
}

bool IsDirectory(std::string_view gbkPath) {
    struct stat st;
    return ::stat(ResolveNativePath(gbkPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(std::string_view gbkPath) {
    std::string native = ResolveNativePath(gbkPath);
    if (native.empty()) return false;
    ::mkdir(native.c_str(), 0755);
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryTree(std::string_view gbkPath) {
    std::string native = ResolveNativePath(gbkPath);
    if (native.empty()) return false;
    // Every prefix ending before a '/' is one level.
    for (size_t i = 1; i < native.size(); ++i) {
        if (native[i] == '/') ::mkdir(native.substr(0, i).c_str(), 0755);
    }
    ::mkdir(native.c_str(), 0755);
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view gbkPath) {
    return ::unlink(ResolveNativePath(gbkPath).c_str()) == 0;
}

bool MoveFile(std::string_view from, std::string_view to) {
    std::string src = ResolveNativePath(from);
    std::string dst = ResolveNativePath(to);
    if (::rename(src.c_str(), dst.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    std::string data;
    if (!ReadFileBytes(from, data) || !WriteFileAtomic(to, data)) return false;
    return ::unlink(src.c_str()) == 0;
}

int64_t FileSize(std::string_view gbkPath) {
    struct stat st;
    if (::stat(ResolveNativePath(gbkPath).c_str(), &st) != 0) return -1;
    return int64_t(st.st_size);
}

std::vector<DirEntry> ListDirectory(std::string_view gbkFolder, std::string_view pattern) {
    std::vector<DirEntry> entries;
    std::string folder = ResolveNativePath(gbkFolder);
    if (folder.empty()) folder = ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    const std::string pat(pattern);
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (!pat.empty() && !WildcardMatch(pat.c_str(), e->d_name)) continue;
        struct stat st;
        std::string full = folder + (folder.back() == '/' ? "" : "/") + e->d_name;
        if (::stat(full.c_str(), &st) != 0) continue;  // vanished or a dangling link
        DirEntry entry;
        entry.name = FromNativePath(e->d_name);
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.size = entry.isDirectory ? 0 : int64_t(st.st_size);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        int c = GbkCompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

bool ReadFileBytes(std::string_view gbkPath, std::string& out) {
    out.clear();
    FILE* f = OpenFile(gbkPath, "rb");
    if (!f) return false;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

FileRead ReadRegularFile(std::string_view gbkPath, size_t maxSize, std::string& out) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    int fd =
        ::open(ResolveNativePath(gbkPath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return FileRead::kCannotOpen;
    struct stat st;
    FileRead result = FileRead::kOk;
    if (::fstat(fd, &st) != 0)
        result = FileRead::kCannotOpen;
    else if (!S_ISREG(st.st_mode))
        result = FileRead::kNotRegular;
    else if (uint64_t(st.st_size) > maxSize)
        result = FileRead::kTooLarge;
    // Read to one byte past the limit, since the file may grow while it is read.
    char chunk[65536];
    while (result == FileRead::kOk) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = FileRead::kCannotOpen;
        if (n <= 0) break;
        if (out.size() + size_t(n) > maxSize)
            result = FileRead::kTooLarge;
        else
            out.append(chunk, size_t(n));
    }
    ::close(fd);
    if (result != FileRead::kOk) out.clear();
    return result;
}

bool WriteFileAtomic(std::string_view gbkPath, std::string_view data) {
    static std::atomic<unsigned> serial{0};
    const std::string target = ResolveNativePath(gbkPath);
    if (target.empty() || target.back() == '/') return false;
    const std::string temp =
        target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(serial.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> hold(g_hookLock);
            hook = g_beforeRename;
        }
        if (hook) hook(temp);
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

void SetBeforeRenameHookForTests(std::function<void(const std::string& tempPath)> hook) {
    std::lock_guard<std::mutex> hold(g_hookLock);
    g_beforeRename = std::move(hook);
}

bool StartSharedLogFile(std::string_view gbkPath) {
    // One descriptor per process holds the shared lock; another run's exclusive try fails while
    // any holder lives, so a second instance appends to the first one's log instead of cutting it.
    static std::mutex lock;
    static int held = -1;
    std::lock_guard<std::mutex> hold(lock);
    if (held >= 0) ::close(held);  // drops this process's own lock before it tries again
    held =
        ::open(ResolveNativePath(gbkPath).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (held < 0) return false;
    bool emptied = false;
    if (::flock(held, LOCK_EX | LOCK_NB) == 0) emptied = ::ftruncate(held, 0) == 0;
    // Converting to shared (or taking it) waits only while another run is emptying the file.
    ::flock(held, LOCK_SH);
    return emptied;
}

}  // namespace plat
