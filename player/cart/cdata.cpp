// Cart data files.
#include "player/cart/cdata.h"

#include <cstdio>
#include <cstring>

#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "engine/io/file.h"
#include "engine/platform/host.h"
#include "engine/tracked_mem.h"
#include "player/cart/disk_state.h"
#include "player/shell_state.h"

namespace {

// Passed to tovo_read_stream as the byte limit for the file; a file as save_cdata writes it is 520
// bytes.
constexpr int32_t READ_MAX = 1024;
// 64 words of 8 hex digits each; parsing stops after this many digits, so anything later in the
// file is ignored.
constexpr int32_t DIGITS_MAX = 512;

int32_t hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool id_char_ok(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; }

// Packs hex digits, most significant first, into 32-bit words and skips every other character, so
// newlines and spacing do not matter. For example, "0000000a" on the first line gives cart_data[0]
// = 10. Each eighth digit closes a word at index (digits - 1) / 8.
void parse_words(const uint8_t* data, int32_t size) {
  int32_t digits = 0;
  uint32_t word = 0;
  for (int32_t i = 0; i < size && digits < DIGITS_MAX; i++) {
    int32_t v = hex_digit(static_cast<char>(data[i]));
    if (v < 0) continue;
    word = word << 4 | static_cast<uint32_t>(v);
    digits++;
    if (digits % 8 == 0 || digits == DIGITS_MAX) {
      pstate().cart_data[(digits - 1) / 8] = static_cast<int32_t>(word);
      word = 0;
    }
  }
  // A short last word keeps its digits in the low bits. For example, after 11 digits whose last
  // three are "abc", cart_data[1] = 0xabc.
  if (digits % 8) pstate().cart_data[digits / 8] = static_cast<int32_t>(word);
}

}  // namespace

bool tovo_cart_data_id_ok(const char* id) {
  size_t n = strlen(id);
  if (n == 0 || n > TOVO_CART_DATA_ID_MAX) return false;
  for (const char* p = id; *p; p++)
    if (!id_char_ok(*p)) return false;
  return true;
}

// The cdata_path setting is used as given and joined to the id with nothing between them. A folder
// "x/" and id "game" give "x/game.kxd.txt". Returns 1 when the appdata folder is not found or the
// name is truncated.
int tovo_cdata_filename(const char* id, char* out) {
  char folder[TARQ_PATH_MAX];
  if (shell.cdata_path[0]) snprintf(folder, sizeof folder, "%s", shell.cdata_path);
  else if (tarq_prefix_with_appdata_path("cdata/", folder) != 0) return 1;
  int n = snprintf(out, TARQ_PATH_MAX, "%s%s.kxd.txt", folder, id);
  return n < 0 || n >= TARQ_PATH_MAX;
}

const char* tovo_cdata_error = "";

int load_cdata(const char* id) {
  if (!id) return TOVO_CDATA_NO_ID;
  if (!tovo_cart_is_running()) return TOVO_CDATA_NO_FILE;
  if (disk_state.cdata_id[0]) {
    tovo_cdata_error = "cartdata() can only be called once";
    return TOVO_CDATA_ERROR;
  }
  size_t n = strlen(id);
  // Repeats the length test of tovo_cart_data_id_ok so that a bad length and a bad character get
  // different messages.
  if (n == 0 || n > TOVO_CART_DATA_ID_MAX) {
    tovo_cdata_error = "cart data id too long";
    return TOVO_CDATA_ERROR;
  }
  if (!tovo_cart_data_id_ok(id)) {
    tovo_cdata_error = "cart data id: bad char";
    return TOVO_CDATA_ERROR;
  }
  // The id is kept before the file is looked for. A missing file still uses up the one call, and
  // save_cdata later creates the file under this id.
  snprintf(disk_state.cdata_id, sizeof disk_state.cdata_id, "%s", id);
  // Zeroed first, so a missing, empty or short file leaves zeros in the words it does not supply.
  memset(pstate().cart_data, 0, sizeof pstate().cart_data);
  char path[TARQ_PATH_MAX];
  if (tovo_cdata_filename(id, path) != 0) return TOVO_CDATA_NO_FILE;
  tarq_file* f = tarq_fopen(path, "rb");
  if (!f) return TOVO_CDATA_NO_FILE;
  int32_t size = 0;
  uint8_t* data = tovo_read_stream(f, READ_MAX, &size);
  tarq_fclose(f);
  if (data) parse_words(data, size);
  tarq_free(data);
  return TOVO_CDATA_READ;
}

// Produces 8 lines of 8 words as "%08x" plus a newline each: 8 * (64 + 1) = 520 bytes, which is
// TOVO_CDATA_FILE_SIZE. The buffer has one more byte for the nul that snprintf writes.
int save_cdata() {
  // With no cart or no valid id there is nothing to write, and this counts as success.
  if (!tovo_cart_is_running() || !tovo_cart_data_id_ok(disk_state.cdata_id)) {
    pstate().cart_data_dirty = 0;
    return 0;
  }
  char path[TARQ_PATH_MAX], temp[TARQ_PATH_MAX];
  char text[TOVO_CDATA_FILE_SIZE + 1];
  int32_t pos = 0;
  for (int32_t line = 0; line < 8; line++) {
    for (int32_t w = 0; w < 8; w++)
      pos += snprintf(text + pos, sizeof text - static_cast<size_t>(pos), "%08x",
                      static_cast<uint32_t>(pstate().cart_data[line * 8 + w]));
    // Overwrites the nul left by the last snprintf; the text is written by length, not as a
    // string.
    text[pos++] = '\n';
  }
  if (tovo_cdata_filename(disk_state.cdata_id, path) != 0) return 1;
  tarq_file* f = tovo_open_temp_for(path, temp);
  if (!f) return 1;
  bool ok = tarq_fwrite(text, 1, TOVO_CDATA_FILE_SIZE, f) == TOVO_CDATA_FILE_SIZE;
  // The write result goes to tovo_commit_temp with the temp file, and the dirty flag is cleared
  // only when it reports success.
  if (tovo_commit_temp(f, temp, path, ok) != 0) return 1;
  pstate().cart_data_dirty = 0;
  return 0;
}

// Saves before clearing the id, because save_cdata needs the id to name the file. Its result is
// not checked.
void close_cdata() {
  save_cdata();
  disk_state.cdata_id[0] = 0;
}
