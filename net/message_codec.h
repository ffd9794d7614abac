// A request record as a request body, and a request body as a packed message cut into a chunk
// list (and back): what the socket sends and what it delivers.
#pragma once
#include "net/byte_buffer.h"
#include "net/ozt_transform.h"
#include "net/wire_format.h"

// [RequestHead 24][dataLength 4][data] into out (emptied first). 0 for a negative length, or a
// positive one without data.
int WriteRequestBody(const RequestRecord& record, CByteBuffer& out);

// Reads a request body from n bytes into *out with a data block of its own (FreeRequestData
// releases it). 0, and *out untouched, when the head is cut short, dataLength is negative or more
// than the bytes that follow; bytes after the data are ignored.
int ReadRequestBody(const uint8_t* bytes, int n, RequestRecord* out);

// Body, transform (compress then cipher layer) and chunk list of at most maxChunk-byte pieces.
// Returns the number of pieces, 0 when the transform fails.
int PackMessage(const RequestRecord& record, COztTransform& transform, int maxChunk,
                CByteBuffer& chunkList);

// Joins the chunk list (pieces of at most maxChunk bytes), undoes the layers as their headers
// say and reads the request body. 1 or 0; the chunk list is consumed.
int UnpackMessage(CByteBuffer& chunkList, COztTransform& transform, int maxChunk,
                  RequestRecord* out);
