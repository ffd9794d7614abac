// A GBK text cut to a buffer with dots where it had to be cut, never splitting a two-byte
// character: the user list shows names in columns of 10 and 12 bytes this way.
//     char name[11];                       // size + 1
//     TruncateWithDots(nickname, name, 10);
#pragma once
#include <string>

// Copies `source` into `destination`, which holds size + 1 bytes: a text of at most `size`
// bytes whole, a longer one cut to size - 1 bytes ending in "." or "..". The terminator is
// always written; a text longer than `size` with `size` below 5 has no room for a cut and
// gives "".
void TruncateWithDots(const char* source, char* destination, int size);
std::string TruncateWithDots(const std::string& source, int size);
