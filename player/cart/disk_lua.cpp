// Importing plain ".lua" files.
#include <cstring>

#include "console/machine/cart.h"
#include "engine/formats/glyph_utf8.h"
#include "engine/io/file.h"
#include "engine/tracked_mem.h"
#include "player/cart/disk.h"
#include "player/cart/disk_state.h"

namespace {

constexpr int32_t LUA_READ_MAX = 131071;
// Each unit of 256 or more becomes "_x" plus two hex characters per byte; for 4-byte units that is
// 10 characters.
constexpr int32_t WIDE_UNIT_MAX = 2 + 2 * 4;  // "_x" and four bytes in hex

struct encoding {
  int32_t unit;  // bytes per unit
  bool big_endian;
  int32_t skip;  // byte-order mark bytes
};

// The UTF-32 marks are tested before the UTF-16 ones because FF FE 00 00 also starts with the
// UTF-16 little-endian mark. FE FF followed by two zero bytes falls through to plain bytes. A
// UTF-8 mark is skipped, and the text is read a byte per unit.
encoding detect(const uint8_t* d, int32_t n) {
  if (n >= 4 && d[0] == 0xff && d[1] == 0xfe && d[2] == 0 && d[3] == 0) return {4, false, 4};
  if (n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0xfe && d[3] == 0xff) return {4, true, 4};
  if (n >= 2 && d[0] == 0xff && d[1] == 0xfe) return {2, false, 2};
  if (n >= 2 && d[0] == 0xfe && d[1] == 0xff && !(n >= 4 && d[2] == 0 && d[3] == 0)) return {2, true, 2};
  if (n >= 3 && d[0] == 0xef && d[1] == 0xbb && d[2] == 0xbf) return {1, false, 3};
  return {1, false, 0};
}

// The file's units as characters: units below 256 as themselves (carriage
// returns dropped), wider ones as "_x" and their bytes in hex, file order.
int32_t decode_units(const uint8_t* d, int32_t n, encoding e, char* out) {
  static const char HEX[] = "0123456789abcdef";
  int32_t len = 0;
  // Bytes at the end too few for a whole unit are dropped.
  for (int32_t i = e.skip; i + e.unit <= n; i += e.unit) {
    uint32_t v = 0;
    for (int32_t k = 0; k < e.unit; k++) {
      // Builds the unit's value in the encoding's byte order. UTF-16 little-endian bytes 41 00
      // give 0x0041, which is written as 'A'.
      int32_t at = e.big_endian ? k : e.unit - 1 - k;
      v = v << 8 | d[i + at];
    }
    if (v == '\r') continue;
    if (v < 256) {
      out[len++] = static_cast<char>(v);
      continue;
    }
    out[len++] = '_';
    out[len++] = 'x';
    // The hex follows the bytes as stored in the file, not the value's order. A little-endian unit
    // 0x263a stored as 3a 26 becomes "_x3a26".
    for (int32_t k = 0; k < e.unit; k++) {
      out[len++] = HEX[d[i + k] >> 4];
      out[len++] = HEX[d[i + k] & 15];
    }
  }
  out[len] = 0;
  return len;
}

}  // namespace

tovo_cart* load_tovo_cart_lua(const char* path) {
  tarq_file* f = tarq_fopen(path, "rb");
  if (!f) return nullptr;
  int32_t size = 0;
  uint8_t* data = tovo_read_stream(f, LUA_READ_MAX, &size);
  tarq_fclose(f);
  if (!data) return nullptr;
  encoding e = detect(data, size);
  // The widest result: every unit written as "_x" and its bytes.
  size_t room = static_cast<size_t>(size / e.unit + 1) * WIDE_UNIT_MAX + 2;
  char* text = static_cast<char*>(tarq_malloc(room));
  uint8_t* glyphs = static_cast<uint8_t*>(tarq_malloc(room + 16));
  // A cart is made only when both buffers were allocated; otherwise null is returned.
  tovo_cart* cart = text && glyphs ? tarq_create_tovo_cart() : nullptr;
  if (cart) {
    int32_t len = decode_units(data, size, e, text);
    // A newline is appended to the decoded text, and again to the glyph text at 623.
    text[len] = '\n';
    text[len + 1] = 0;
    convert_escaped_to_glyphs(text, glyphs);
    size_t n = strlen(reinterpret_cast<char*>(glyphs));
    glyphs[n] = '\n';
    glyphs[n + 1] = 0;
    // The code keeps at most TOVO_CODE_SIZE - 1 bytes, so on a long file the appended newline may
    // be cut off.
    size_t keep = n + 1 < TOVO_CODE_SIZE - 1 ? n + 1 : TOVO_CODE_SIZE - 1;
    memcpy(cart->code, glyphs, keep);
    cart->code[keep] = 0;
  }
  tarq_free(glyphs);
  tarq_free(text);
  tarq_free(data);
  return cart;
}
