// Small services of the engine that the whole program uses: the run log and the daily error
// log, the system-error box, program-folder paths, path parts, whole files, a folder-tree
// builder, text helpers, the duration text and zlib blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Logs in the program folder; each call opens, writes and closes the file. Texts are cut to
// 1023 bytes on a character boundary.
// "GameRun.log" from empty, with the line "GameCore Start".
void StartRunLog();
// One line appended to "GameRun.log".
void RunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line appended to "Game<yyyymmdd>.log", the engine's error log.
void DailyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows "<what> 由于以下错误而失败: <system text>" for the last system error (errno) in a box
// with the caption "错误" and the error icon.
void ShowLastError(const char* what);

// The program folder with its trailing separator, found once and kept.
const std::string& GetModuleDir();
// The program folder followed by name.
std::string ModulePath(std::string_view name);
// Parts of the last component of a path ('\' or '/' separate; the trail byte of a two-byte
// character never does). The extension keeps its dot and is lower-cased (ASCII letters).
std::string GetFileExtension(std::string_view path);
std::string GetFileTitle(std::string_view path);  // without folder and extension
std::string GetFileName(std::string_view path);   // title and lower-cased extension
int FileExists(std::string_view path);
int ModuleFileExists(std::string_view name);
// A-Z to a-z in place; both bytes of a two-byte character stay as they are.
void LowerAscii(std::string& text);
void LowerAscii(char* text);
// 1 when every folder of the path exists afterwards, else 0. With create 0 nothing is made; a
// folder that cannot be made is reported in a box. The first part (the drive, or what stands
// before the first separator) is never tested; the last part is taken as a folder.
int MakeDirectoryTree(std::string_view path, int create);

// The whole file into data: false (and a daily-log line "文件<path> 打开失败!") when the
// file does not open; false for an empty path. data.c_str() gives the bytes with a zero after.
bool ReadWholeFile(std::string_view path, std::string& data);
// Replaces the file with the bytes: 1 when written, else 0. The old content stays whole when
// the write fails.
int WriteWholeFile(std::string_view path, const void* data, size_t length);

// The text between the first and the last double quote; the text itself without two of them.
std::string StripQuotes(std::string_view text);
// "mm:ss" up to one hour (3600000 ms reads "60:00"), "hh:mm:ss" above.
std::string FormatDuration(uint32_t milliseconds);

// zlib blocks of exactly their size, with the size in length. Every failure answers null with
// length 0. Uncompress takes the expected size in length and allocates that much (zeroed);
// length comes back as the actual size; an expected size beyond what the data can inflate to
// (1032 bytes per byte) is refused as damaged.
std::unique_ptr<uint8_t[]> ZlibCompressBlock(uint32_t& length, const void* data,
                                             uint32_t dataLength);
std::unique_ptr<uint8_t[]> ZlibUncompressBlock(uint32_t& length, const void* data,
                                               uint32_t dataLength);
// The most bytes ZlibCompressBlock can make of dataLength bytes.
size_t ZlibCompressBound(uint32_t dataLength);
