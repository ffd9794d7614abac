// The network library's daily log: one file per day in the program folder, named by a prefix
// and the date, one time-stamped entry per call. Any thread may write; entries never interleave.
#pragma once
#include <cstdint>

constexpr uint32_t OZTLOG_NEWLINE = 0x8;   // end every entry with a line break
constexpr uint32_t OZTLOG_FILE = 0x80000;  // write entries to the file
constexpr uint32_t OZTLOG_DEFAULT_FLAGS = 0x80008;

// A non-null prefix (cut to 259 bytes) replaces "OZTLog"; non-zero flags replace 0x80008.
void OztLogInit(const char* prefix, uint32_t flags);
// One printf-style entry; the message is cut to 3999 bytes on a character boundary.
void OztLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One entry with the text as it is (cut like OztLog), stamped with the current local time.
void OztLogWrite(const char* text);
// Ends the log and restores the defaults.
void OztLogDone();
