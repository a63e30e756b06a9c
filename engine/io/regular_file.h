#pragma once
// Opening outside data for reading. A reader that opened a FIFO by name would
// wait for a writer for good, and one that read a device such as /dev/zero
// would read without end: outside data is opened only as a regular file,
// without waiting on a FIFO, and no larger than the reader's format allows.
// A file that fails these checks is reported as its reader reports a bad
// file.
#include <cstdint>
#include <cstdio>

enum : int32_t {
  TARQ_OPEN_OK = 0,
  TARQ_OPEN_MISSING = 1,      // no such file, or it cannot be opened
  TARQ_OPEN_NOT_REGULAR = 2,  // a folder, a FIFO, a device or a socket
  TARQ_OPEN_TOO_LARGE = 3,    // more bytes than the reader's format allows
};

// For readers that read no more than their format allows by themselves.
constexpr int64_t TARQ_OPEN_ANY_SIZE = INT64_MAX;

// A stdio stream in `mode` ("r", "rb", "r+b") on the regular file at `path`
// of at most max_size bytes, or null; *status (when given) tells which.
FILE* tarq_open_regular_file(const char* path, const char* mode, int64_t max_size, int32_t* status);

// The status in a few words for messages: "it is not a regular file", ...
const char* tarq_open_status_text(int32_t status);

// Whether something at `path` opens for reading (a FIFO too, without waiting
// for a writer).
bool tarq_path_opens(const char* path);
