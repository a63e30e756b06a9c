// Colour resolution and the palettes.
#include "console/draw/gfx_colour.h"

#include "console/draw/extpal_glitch.h"
#include "console/draw/gfx_pixel.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"

namespace {

// Flag bit kept in draw palette entries above their 4-bit colour.
constexpr int32_t TRANSPARENT = 16;

uint32_t through_draw_palette(uint32_t c) {
  const uint32_t* pal = reinterpret_cast<const uint32_t*>(pstate().draw_pal);
  // Each nibble of c is mapped separately: the high nibble of the result comes from the entry for
  // the high nibble, and the low nibble from the entry for the low one. The masks drop the
  // transparency bit, so it never reaches the result.
  return (pal[c >> 4 & 15] << 4 & 0xf0) | (pal[c & 15] & 15);
}

void set_screen_entry(int32_t k, int32_t v) {
  pstate().screen_pal[k] = v & 0xff;
  // Setting bit 0x80 in a screen palette entry starts the glitch.
  if (v & 0x80) activate_extpal_glitch();
}

}  // namespace

bool tovo_colour_pattern(int32_t value) {
  const int32_t integer = value >> 16;
  // A pattern needs drawing_flag 1 and bit 0x1000 of the integer part. The fraction becomes the 16
  // pattern bits, and integer bits 0x100 and 0x200 become flags 0x10000 and 0x20000 above them.
  if (pstate().drawing_flag != 1 || !(integer & 0x1000)) return false;
  pstate().fill_pattern = (value & 0xffff) | (integer & 0x100 ? 0x10000 : 0) | (integer & 0x200 ? 0x20000 : 0);
  return true;
}

uint32_t tovo_resolve_colour(uint32_t c) {
  c &= 0xff;
  if (static_cast<uint32_t>(pstate().fill_pattern) & TOVO_PATTERN_SECONDARY) {
    // In secondary mode only the low nibble counts. It goes through the draw palette, then the
    // secondary palette.
    return static_cast<uint32_t>(pstate().secondary_pal[pstate().draw_pal[c & 15] & 15]) & 0xff;
  }
  return through_draw_palette(c);
}

uint32_t tovo_colour_arg(int32_t value) {
  const uint32_t c = static_cast<uint32_t>(value >> 16) & 0xff;
  // The pen keeps the unmapped colour, so tovo_colour_pen can resolve it again under the palettes
  // in force later.
  pstate().pen = static_cast<int32_t>(c);
  // A value that carries its own pattern always takes the plain draw-palette path, never the
  // secondary one.
  if (tovo_colour_pattern(value)) return through_draw_palette(c);
  return tovo_resolve_colour(c);
}

uint32_t tovo_colour_pen() { return tovo_resolve_colour(static_cast<uint32_t>(pstate().pen)); }

// p 0 selects the draw palette, 1 the screen palette and 2 the secondary palette. Any other p
// changes nothing and returns 0. A draw entry keeps its transparency bit, and its old value is
// returned without it.
int32_t tovo_pal_set(int32_t k, int32_t v, int32_t p) {
  k &= 15;
  int32_t old;
  switch (p) {
    case 0:
      old = pstate().draw_pal[k] & ~TRANSPARENT;
      pstate().draw_pal[k] = (pstate().draw_pal[k] & TRANSPARENT) | (v & 15);
      return old;
    case 1:
      old = pstate().screen_pal[k];
      set_screen_entry(k, v);
      return old;
    case 2:
      old = pstate().secondary_pal[k];
      pstate().secondary_pal[k] = v & 0xff;
      return old;
    default: return 0;
  }
}

void tovo_pal_reset(int32_t p) {
  for (int i = 0; i < 16; i++) {
    // p -1 resets all three palettes. The draw palette resets to identity, with only colour 0
    // transparent.
    if (p == 0 || p == -1) pstate().draw_pal[i] = i == 0 ? TRANSPARENT : i;
    if (p == 1 || p == -1) pstate().screen_pal[i] = i;
    if (p == 2 || p == -1) pstate().secondary_pal[i] = TOVO_SECONDARY_PAL_DEFAULTS[i];
  }
}

int32_t tovo_palt_bits() {
  int32_t bits = 0;
  for (int i = 0; i < 16; i++) {
    // Colour 0 maps to the highest bit, 0x8000, and colour 15 to bit 0, so the reset palette reads
    // 0x8000.
    if (pstate().draw_pal[i] & TRANSPARENT) bits |= 1 << (15 - i);
  }
  return bits;
}

void tovo_palt_set_bits(int32_t bits) {
  for (int i = 0; i < 16; i++) {
    pstate().draw_pal[i] = (pstate().draw_pal[i] & ~TRANSPARENT) | (bits >> (15 - i) & 1 ? TRANSPARENT : 0);
  }
}

bool tovo_palt_set(int32_t c, bool transparent) {
  int32_t& entry = pstate().draw_pal[c & 15];
  const bool was = (entry & TRANSPARENT) != 0;
  // Keeps the colour nibble, and returns whether the entry was transparent before.
  entry = (entry & 15) | (transparent ? TRANSPARENT : 0);
  return was;
}
