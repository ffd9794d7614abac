// Cutting a packed message into pieces of at most maxChunk bytes and joining them again. In a
// chunk list every piece is preceded by its 4-byte little-endian length.
#pragma once
#include "net/byte_buffer.h"

// Empties out, then moves all of in into pieces: all but the last exactly maxChunk long, an empty
// input giving none. Returns the number of pieces; 0 and nothing moved when maxChunk < 1.
int SplitChunks(CByteBuffer& in, CByteBuffer& out, int maxChunk);

// Empties out, then appends the pieces of the chunk list in to it while at least 5 bytes remain;
// fewer than 5 left over are dropped. Returns the number of pieces joined, 0 on failure: a piece
// length above maxPiece (logged as "packet length error! len = %ld"), a negative one, or one
// longer than the bytes that follow it. in is consumed either way.
int JoinChunks(CByteBuffer& in, CByteBuffer& out, int maxPiece);
