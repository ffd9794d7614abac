// Files and folders. Program paths are GBK and may use '\' as the separator; this module is the
// one place where they become Linux paths: '\' turns into '/' (never the trail byte of a GBK
// character), GBK becomes UTF-8 on disk, and an open that misses is retried case-insensitively,
// one path component at a time, as on the file system the program was written for.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The program folder as a program path (GBK) with a trailing '/': the executable's folder, or
// QSJP_PROGRAM_DIR when set. Found once and kept.
const std::string& ProgramDir();
// The program file's name without its folder (GBK), as the running executable is called.
std::string ProgramFileName();
// Forgets the folder found so that the next call looks again (tests change QSJP_PROGRAM_DIR).
void ResetProgramDir();

// A program path (GBK, '\' or '/') as a native path (UTF-8, '/').
std::string ToNativePath(std::string_view gbkPath);
// A native path as a program path (GBK, '/').
std::string FromNativePath(std::string_view nativePath);
// The native path of an existing file or folder, found case-insensitively when the exact name
// misses; the exact native path when nothing matches.
std::string ResolveNativePath(std::string_view gbkPath);

// fopen with the mapping above. Every level is looked up case-insensitively: an existing file is
// opened whatever the case of its name; a new one is created under the name given, in the folder
// found. A 't' in the mode is dropped.
FILE* OpenFile(std::string_view gbkPath, const char* mode);

bool FileExists(std::string_view gbkPath);  // a file or a folder
bool IsDirectory(std::string_view gbkPath);
bool CreateDirectory(std::string_view gbkPath);      // one level; true if it exists afterwards
bool CreateDirectoryTree(std::string_view gbkPath);  // every level
bool DeleteFile(std::string_view gbkPath);
bool MoveFile(std::string_view from, std::string_view to);  // replaces the target
int64_t FileSize(std::string_view gbkPath);                 // -1 when missing

struct DirEntry {
    std::string name;  // GBK
    bool isDirectory = false;
    int64_t size = 0;
};
// Entries of a folder (no "." and ".."), sorted by name; a pattern of "*" and "?" (matched
// case-insensitively) filters them; an empty pattern takes all.
std::vector<DirEntry> ListDirectory(std::string_view gbkFolder, std::string_view pattern = {});

// Whole files. ReadFileBytes answers false when the file does not open.
bool ReadFileBytes(std::string_view gbkPath, std::string& out);
// A whole file that must be a regular file of at most maxSize bytes: a FIFO, a device or a
// folder is refused without being read or waited on, and a larger file before any of it is.
enum class FileRead { kOk, kCannotOpen, kNotRegular, kTooLarge };
FileRead ReadRegularFile(std::string_view gbkPath, size_t maxSize, std::string& out);
// Writes through a temporary file in the same folder, flushed and renamed over the target, so
// the target is either the old or the new content, never half of it.
bool WriteFileAtomic(std::string_view gbkPath, std::string_view data);
// Tests only: called with the temporary file's native path after it is flushed and just before
// the rename, so that a test can stop the process there. An empty function removes the hook.
void SetBeforeRenameHookForTests(std::function<void(const std::string& tempPath)> hook);

// A log that starts empty with each run, while several processes may share the program folder:
// it is emptied only when no other process of this machine holds it open through this call, and
// stays held (a shared lock) by the caller until the next call or the process's end. Answers
// whether it was emptied; false too when it cannot be opened.
bool StartSharedLogFile(std::string_view gbkPath);

}  // namespace plat
