// Writing text carts.
#include <cstdio>
#include <cstring>

#include "console/machine/cart.h"
#include "engine/data/gfx.h"
#include "engine/data/math.h"
#include "engine/formats/glyph_utf8.h"
#include "engine/io/file.h"
#include "engine/io/path.h"
#include "engine/tracked_mem.h"
#include "player/cart/cart_text.h"
#include "player/cart/disk_state.h"

// The reader recognises a header by finding "tovo cartridge" in the first line.
const char TOVO_CART_HEADER[] = "tovo cartridge // tovo.invalid";

namespace {

// The writer's row builders write into line without a bound check, so every row a section builds,
// newline included, must fit in LINE_SIZE.
constexpr int32_t LINE_SIZE = TOVO_CHANGE_MASK_SIZE * 2 + 2;  // the longest line and its newline

const char HEX[] = "0123456789abcdef";

// Once any write comes up short, ok stays false. Later writes are still attempted, and only the
// final result reports the failure.
struct writer {
  tarq_file* f;
  bool ok = true;
  char line[LINE_SIZE];
  int32_t n = 0;

  void put(const char* text, size_t length) {
    if (tarq_fwrite(text, 1, length, f) != length) ok = false;
  }
  void text(const char* s) { put(s, strlen(s)); }
  void digit(int32_t v) { line[n++] = HEX[v & 15]; }
  // High nibble first: 0x3c becomes "3c". Only the low byte is written, which is why callers clamp
  // first.
  void pair(int32_t v) {
    digit(v >> 4);
    digit(v);
  }
  void end_line() {
    line[n++] = '\n';
    put(line, static_cast<size_t>(n));
    n = 0;
  }
};

// Trailing default sfx are left out. The reader resets every sfx to zeros and
// tovo_default_sfx_speed, so a left-out one reads back the same.
bool sfx_is_default(const tovo_sfx& s, int32_t index) {
  // Every field counts, the flag bits 1-7 too, so that no setting is lost.
  if (s.flags != 0 || s.flag0 != 0 || s.speed != tovo_default_sfx_speed(index)) return false;
  if (s.loop_start != 0 || s.loop_end != 0) return false;
  for (const tovo_note& n : s.notes)
    if (n.pitch || n.waveform || n.volume || n.effect || n.custom) return false;
  return true;
}

bool pattern_is_default(const tovo_cart* cart, int32_t p) {
  if (cart->music_flags[p] != 0) return false;
  for (int32_t c = 0; c < TOVO_PATTERN_CHANNELS; c++)
    if (cart->music[p][c] != TOVO_MUSIC_CHANNEL_OFF + c) return false;
  return true;
}

bool row_is_empty(const tarq_bitmap* b, int32_t y) {
  for (int32_t x = 0; x < b->width; x++)
    if (b->rows[y][x]) return false;
  return true;
}

// The number of leading rows that holds every non-zero row.
int32_t used_rows(const tarq_bitmap* b, int32_t rows) {
  while (rows > 0 && row_is_empty(b, rows - 1)) rows--;
  // For example, with rows 0-5 in use and rows 6 onward zero, 6 is returned. Empty rows between
  // used ones are still written.
  return rows;
}

void write_code(writer& w, const tovo_cart* cart) {
  if (!cart->code[0]) return;
  char* escaped = convert_glyphs_to_escaped(reinterpret_cast<const uint8_t*>(cart->code), nullptr);
  if (!escaped) {
    w.ok = false;
    return;
  }
  w.text("__lua__\n");
  w.text(escaped);
  // The reader adds a newline after every code line and then drops the last one, so this final
  // newline reads back as nothing.
  w.text("\n");
  tarq_free(escaped);
}

void write_gfx(writer& w, const tovo_cart* cart) {
  // Left-out rows read back as zero, because the reader clears the sheet first.
  int32_t rows = used_rows(cart->gfx, 128);
  if (rows == 0) return;
  w.text("__gfx__\n");
  for (int32_t y = 0; y < rows; y++) {
    for (int32_t x = 0; x < 128; x++) w.digit(tarq_clamp(cart->gfx->rows[y][x], 0, 15));
    w.end_line();
  }
}

void write_label(writer& w, const tovo_cart* cart) {
  const tarq_bitmap* label = cart->label;
  // Written only for a 128x128 8-bit label with a non-zero pixel, and then all 128 rows are
  // written.
  if (!label || label->width != 128 || label->height != 128 || label->depth != 8 || used_rows(label, 128) == 0) return;
  w.text("__label__\n");
  for (int32_t y = 0; y < 128; y++) {
    for (int32_t x = 0; x < 128; x++) {
      int32_t v = label->rows[y][x];
      // Colours 128-143 become 'g'-'v' and others a hex digit of their low 4 bits. For example,
      // 130 becomes 'i', and the reader maps 'i' to 18 + 112 = 130.
      w.line[w.n++] = (v & 0x80) ? static_cast<char>('g' + (v & 15)) : HEX[v & 15];
    }
    w.end_line();
  }
  // A blank line after the section is ignored by the reader once all its rows are read.
  w.text("\n");
}

void write_gff(writer& w, const tovo_cart* cart) {
  bool any = false;
  for (int32_t v : cart->gff) any = any || (v & 0xff);
  if (!any) return;
  w.text("__gff__\n");
  for (int32_t row = 0; row < 2; row++) {
    for (int32_t i = 0; i < 128; i++) w.pair(cart->gff[row * 128 + i] & 0xff);
    w.end_line();
  }
}

void write_map(writer& w, const tovo_cart* cart) {
  int32_t rows = used_rows(cart->map, 32);
  if (rows == 0) return;
  w.text("__map__\n");
  for (int32_t y = 0; y < rows; y++) {
    for (int32_t x = 0; x < 128; x++) w.pair(cart->map->rows[y][x]);
    w.end_line();
  }
}

void write_sfx(writer& w, const tovo_cart* cart) {
  int32_t count = TOVO_SFX_COUNT;
  while (count > 0 && sfx_is_default(cart->sfx[count - 1], count - 1)) count--;
  if (count == 0) return;
  w.text("__sfx__\n");
  for (int32_t i = 0; i < count; i++) {
    const tovo_sfx& s = cart->sfx[i];
    // flag0 goes in bit 0 next to flags; the reader splits the pair back with v & 1 and v & 0xfe.
    w.pair(tarq_clamp(s.flags | (s.flag0 & 1), 0, 255));
    w.pair(tarq_clamp(s.speed, 0, 255));
    w.pair(tarq_clamp(s.loop_start, 0, 255));
    w.pair(tarq_clamp(s.loop_end, 0, 255));
    for (const tovo_note& n : s.notes) {
      w.pair(tarq_clamp(n.pitch, 0, 63));
      // A custom note adds 8 to its waveform digit: waveform 3 is written as 'b'. The reader marks
      // the note custom for a digit of 8 or more and keeps digit & 7.
      w.digit(tarq_clamp(n.waveform, 0, 7) + (n.custom ? 8 : 0));
      w.digit(tarq_clamp(n.volume, 0, 7));
      w.digit(tarq_clamp(n.effect, 0, 7));
    }
    w.end_line();
  }
}

void write_music(writer& w, const tovo_cart* cart) {
  int32_t count = TOVO_PATTERNS;
  while (count > 0 && pattern_is_default(cart, count - 1)) count--;
  if (count == 0) return;
  w.text("__music__\n");
  for (int32_t p = 0; p < count; p++) {
    w.pair(tarq_clamp(cart->music_flags[p], 0, 255));
    // The space matches the reader, which skips three characters after the flags pair.
    w.line[w.n++] = ' ';
    for (int32_t c = 0; c < TOVO_PATTERN_CHANNELS; c++) w.pair(tarq_clamp(cart->music[p][c], 0, 255));
    w.end_line();
  }
  w.text("\n");
}

void write_change_mask(writer& w, const tovo_cart* cart) {
  bool any = false;
  // The mask is written only when some byte differs from 0xff.
  for (uint8_t b : cart->change_mask) any = any || b != 0xff;
  if (!any) return;
  w.text("__change_mask__\n");
  for (uint8_t b : cart->change_mask) w.pair(b);
  w.end_line();
}

}  // namespace

int tarq_save_tovo_cart_to_file(tovo_cart* cart, tarq_file* f, int headerless) {
  writer w;
  w.f = f;
  if (!headerless) {
    w.text(TOVO_CART_HEADER);
    char version[32];
    // The leading newline ends the header line, and the version gets a line of its own.
    snprintf(version, sizeof version, "\nversion %d\n", TOVO_CART_VERSION);
    w.text(version);
  }
  write_code(w, cart);
  write_gfx(w, cart);
  write_label(w, cart);
  write_gff(w, cart);
  write_map(w, cart);
  write_sfx(w, cart);
  write_music(w, cart);
  write_change_mask(w, cart);
  // 0 only when every write in every section succeeded.
  return w.ok ? 0 : 1;
}

int tarq_save_tovo_cart(tovo_cart* cart, const char* path) {
  char temp[TARQ_PATH_MAX];
  tarq_file* f = tovo_open_temp_for(path, temp);
  if (!f) return 1;
  bool ok = tarq_save_tovo_cart_to_file(cart, f, 0) == 0;
  // The file is written to a temporary, and whether it replaces path is left to tovo_commit_temp
  // given ok, whose result is returned.
  return tovo_commit_temp(f, temp, path, ok);
}
