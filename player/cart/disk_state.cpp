// The cart-storage state, and the small file helpers of cart storage.
#include "player/cart/disk_state.h"

#include <cstdio>

#include "engine/io/file.h"
#include "engine/io/path.h"
#include "engine/io/replace.h"
#include "engine/platform/host.h"
#include "engine/tracked_mem.h"

tovo_disk_state disk_state;

// The buffer starts at 4096 bytes and doubles until it reaches max. One byte more than the
// capacity is always allocated for the closing NUL. With max 262145, the capacity runs 4096, 8192
// … 131072, then 262144, then 262145.
uint8_t* tovo_read_stream(tarq_file* f, int32_t max, int32_t* size) {
  *size = 0;
  int32_t capacity = 4096;
  uint8_t* data = static_cast<uint8_t*>(tarq_malloc(static_cast<size_t>(capacity) + 1));
  // A null stream returns the fresh block with *size left at 0.
  if (!data || !f) return data;
  for (;;) {
    if (*size == capacity) {
      if (capacity >= max) break;
      int32_t grown = capacity > max / 2 ? max : capacity * 2;
      uint8_t* bigger = static_cast<uint8_t*>(tarq_realloc(data, static_cast<size_t>(grown) + 1));
      if (!bigger) break;
      data = bigger;
      capacity = grown;
    }
    // Reads never go past max. With max 100, one read of up to 100 bytes fills the block, and the
    // next pass has want 0 and stops.
    int32_t want = (capacity < max ? capacity : max) - *size;
    if (want <= 0) break;
    size_t got = tarq_fread(data + *size, 1, static_cast<size_t>(want), f);
    // A zero-byte read, at end of stream or on an error, ends the loop and keeps what was read so
    // far.
    if (got == 0) break;
    *size += static_cast<int32_t>(got);
  }
  // The extra allocated byte leaves room for this NUL even when *size equals capacity.
  data[*size] = 0;
  return data;
}

tarq_file* tovo_open_temp_for(const char* path, char* temp) { return tarq_open_replacement(path, temp); }

int tovo_commit_temp(tarq_file* f, const char* temp, const char* path, bool ok) {
  return tarq_commit_replacement(f, temp, path, ok);
}

bool tovo_name_has(const char* name, const char* part) { return tarq_strcasestr(name, part) != nullptr; }
