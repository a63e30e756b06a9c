// Opening outside data for reading: regular files only, without blocking.
#include "engine/io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

int32_t set_status(int32_t* status, int32_t value) {
  if (status) *status = value;
  return value;
}

}  // namespace

FILE* tarq_open_regular_file(const char* path, const char* mode, int64_t max_size, int32_t* status) {
  // Every early return below reports missing unless a later check sets another code.
  set_status(status, TARQ_OPEN_MISSING);
  if (!path || !mode || mode[0] != 'r') return nullptr;
  // fdopen later gets the same mode, so the descriptor's access has to match it.
  int access = strchr(mode, '+') ? O_RDWR : O_RDONLY;
  // O_NONBLOCK: opening a FIFO does not wait for a writer.
  int fd = open(path, access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  int32_t result = TARQ_OPEN_OK;
  // The checks run on the opened descriptor, so the file that was checked is the one that is read.
  if (fstat(fd, &st) != 0) result = TARQ_OPEN_MISSING;
  else if (!S_ISREG(st.st_mode)) result = TARQ_OPEN_NOT_REGULAR;
  else if (st.st_size > max_size) result = TARQ_OPEN_TOO_LARGE;
  else {
    int flags = fcntl(fd, F_GETFL);
    // Once the file is known to be regular, blocking mode comes back so stdio reads behave as
    // usual; if that fails, the file counts as missing.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) result = TARQ_OPEN_MISSING;
  }
  FILE* f = result == TARQ_OPEN_OK ? fdopen(fd, mode) : nullptr;
  // The descriptor is closed here both when a check failed and when fdopen did not take it.
  if (!f) {
    close(fd);
    if (result == TARQ_OPEN_OK) result = TARQ_OPEN_MISSING;
  }
  set_status(status, result);
  return f;
}

const char* tarq_open_status_text(int32_t status) {
  switch (status) {
    case TARQ_OPEN_OK: return "it opens";
    case TARQ_OPEN_NOT_REGULAR: return "it is not a regular file (a folder, a pipe or a device)";
    case TARQ_OPEN_TOO_LARGE: return "it is larger than its format allows";
    default: return "it cannot be opened";
  }
}

// Nothing here checks the file's type or size: anything that opens counts.
bool tarq_path_opens(const char* path) {
  if (!path) return false;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  close(fd);
  return true;
}
