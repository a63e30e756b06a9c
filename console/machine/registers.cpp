// Register writes and reads, and the register reset.
#include "console/machine/registers.h"

#include "console/draw/extpal_glitch.h"
#include "console/draw/gfx_state.h"
#include "console/machine/address_space.h"
#include "console/machine/cart.h"
#include "console/machine/machine_prng.h"
#include "console/machine/mem_bulk.h"
#include "console/machine/memory_map.h"
#include "console/machine/pstate.h"
#include "console/print/print.h"

namespace {

// Short unsigned aliases of the register addresses, so they compare directly with the unsigned
// address and can serve as case labels. The range tests below depend on these addresses being in
// ascending order.
constexpr uint32_t DRAW_PAL = TOVO_REG_DRAW_PAL, SCREEN_PAL = TOVO_REG_SCREEN_PAL, CLIP = TOVO_REG_CLIP,
                   PRINT_HOME_X = TOVO_REG_PRINT_HOME_X, PEN = TOVO_REG_PEN, CURSOR_X = TOVO_REG_CURSOR_X,
                   CURSOR_Y = TOVO_REG_CURSOR_Y, CAMERA_X = TOVO_REG_CAMERA_X, CAMERA_Y = TOVO_REG_CAMERA_Y,
                   SCREEN_MODE = TOVO_REG_SCREEN_MODE, FILL_PATTERN = TOVO_REG_FILL_PATTERN,
                   DRAWING_FLAG = TOVO_REG_DRAWING_FLAG, LINE_FLAG = TOVO_REG_LINE_FLAG, KEPT_BYTE = TOVO_REG_KEPT_BYTE,
                   LINE_END_X = TOVO_REG_LINE_END_X, LINE_END_Y = TOVO_REG_LINE_END_Y, SOUND = TOVO_REG_SOUND,
                   PRNG_HIGH = TOVO_REG_PRNG_HIGH, PRNG_LOW = TOVO_REG_PRNG_LOW, BUTTONS = TOVO_REG_BUTTONS,
                   BUTTONS_LIVE_END = TOVO_REG_BUTTONS + TOVO_LIVE_BUTTON_PLAYERS,
                   BUTTONS_END = TOVO_REG_BUTTONS + TOVO_BUTTON_PLAYERS, SPRITE_SOURCE = TOVO_REG_SPRITE_SOURCE,
                   DRAW_TARGET = TOVO_REG_DRAW_TARGET, MAP_BASE = TOVO_REG_MAP_BASE, MAP_WIDTH = TOVO_REG_MAP_WIDTH,
                   MASKS = TOVO_REG_MASKS, SECONDARY_PAL = TOVO_REG_SECONDARY_PAL, REGISTERS_END = TOVO_REGISTERS_END;
// The eight players' button bytes must end exactly where the sprite source register starts, so the
// button range never swallows it.
static_assert(BUTTONS_END == SPRITE_SOURCE);

// Bits 0-5 of a button byte map to held states. read_buttons takes bits 6-7 from the RAM image
// (mask 0xc0), and write_buttons drops them.
constexpr int LIVE_BUTTONS = 6;  // buttons 0-5 live; bits 6-7 are RAM only

// A signed 16-bit field kept in an int, written a byte at a time: the high
// byte is sign-extended into bits 8 and up.
void write_word_byte(int32_t& field, uint32_t byte_index, uint32_t v) {
  // Expects v within 0-255. Writing the low byte keeps bits 8 and up, sign included. Example:
  // field 0x0012 with 0xff written to byte 1 becomes 0xffffff12, which is -238.
  uint32_t old = static_cast<uint32_t>(field);
  if (byte_index == 0) {
    field = static_cast<int32_t>((old & ~0xffu) | v);
  } else {
    // The int8_t cast sign-extends the new high byte, so 0x80-0xff make the field negative.
    uint32_t high = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
    field = static_cast<int32_t>((old & 0xffu) | high << 8);
  }
}

// Example: byte_of(0x12345678, 1) is 0x56.
uint32_t byte_of(uint32_t word, uint32_t byte_index) { return word >> (8 * byte_index) & 0xff; }
// Example: with_byte(0x12345678, 2, 0xab) gives 0x12ab5678.
uint32_t with_byte(uint32_t word, uint32_t byte_index, uint32_t v) {
  uint32_t shift = 8 * byte_index;
  return (word & ~(0xffu << shift)) | v << shift;
}

// a - BUTTONS picks the player row in held. Each of the 8 player bytes reads its held row, and a
// button counts as pressed when its held value is nonzero.
uint32_t read_buttons(const tovo_machine_state* machine, uint32_t a) {
  const int32_t* held = machine->held[a - BUTTONS];
  uint32_t bits = machine->ram[a] & 0xc0u;
  for (int b = 0; b < LIVE_BUTTONS; b++) bits |= (held[b] != 0 ? 1u : 0u) << b;
  return bits;
}

void write_buttons(tovo_machine_state* machine, uint32_t a, uint32_t v) {
  // Bytes for players 4-7 change no held state.
  if (a >= BUTTONS_LIVE_END) return;
  int32_t* held = machine->held[a - BUTTONS];
  for (int b = 0; b < LIVE_BUTTONS; b++) held[b] = static_cast<int32_t>(v >> b & 1);
}

}  // namespace

// Dispatches on address ranges in ascending order, so the first three tests assume a is at least
// DRAW_PAL. Palette, clip and other plain fields store the whole v unmasked.
void tovo_register_write(tovo_machine_state* m, uint32_t a, uint32_t v) {
  int32_t value = static_cast<int32_t>(v);
  if (a < SCREEN_PAL) {
    m->draw_pal[a - DRAW_PAL] = value;
  } else if (a < CLIP) {
    m->screen_pal[a - SCREEN_PAL] = value;
    // Setting bit 7 of any screen palette entry calls activate_extpal_glitch, even if the entry
    // already had it.
    if (v & TOVO_SCREEN_PAL_EXTENDED) activate_extpal_glitch();
  } else if (a < PRINT_HOME_X) {
    m->clip[a - CLIP] = value;
    // Clipping is recomputed after each single byte change, so it runs between writes of x0, y0,
    // x1 and y1.
    update_gfx_clipping();
  } else if (a >= FILL_PATTERN && a < DRAWING_FLAG) {
    // Each of the three bytes replaces its own 8 bits. For example, FILL_PATTERN + 1 sets bits
    // 8-15.
    m->fill_pattern = static_cast<int32_t>(with_byte(static_cast<uint32_t>(m->fill_pattern), a - FILL_PATTERN, v));
  } else if (a >= SOUND && a < PRNG_HIGH) {
    tovo_sound_word_store(m->sound_regs[a - SOUND], value);
  } else if (a >= PRNG_HIGH && a < BUTTONS) {
    // PRNG_HIGH and PRNG_LOW are 4-aligned, so a & 3 is the byte within the word. For example,
    // 0x5f4a is byte 2 of the low word.
    int which = a < PRNG_LOW ? 0 : 1;
    set_rand_seed(which, with_byte(get_rand_seed(which), a & 3, v));
  } else if (a >= BUTTONS && a < BUTTONS_END) {
    write_buttons(m, a, v);
  } else if (a >= SECONDARY_PAL && a < SECONDARY_PAL + 16) {
    m->secondary_pal[a - SECONDARY_PAL] = value;
  } else {
    switch (a) {
      case PRINT_HOME_X: m->print_home_x = value; break;
      case PEN: m->pen = value; break;
      case CURSOR_X: m->cursor_x = value; break;
      case CURSOR_Y: m->cursor_y = value; break;
      case CAMERA_X:
      case CAMERA_X + 1: write_word_byte(m->camera_x, a - CAMERA_X, v); break;
      case CAMERA_Y:
      case CAMERA_Y + 1: write_word_byte(m->camera_y, a - CAMERA_Y, v); break;
      case SCREEN_MODE: m->screen_mode = value; break;
      case DRAWING_FLAG: m->drawing_flag = value; break;
      case LINE_FLAG: m->line_flag = value; break;
      case LINE_END_X:
      case LINE_END_X + 1: write_word_byte(m->line_end_x, a - LINE_END_X, v); break;
      case LINE_END_Y:
      case LINE_END_Y + 1: write_word_byte(m->line_end_y, a - LINE_END_Y, v); break;
      // Neither register has a live field. Their values are read back from the RAM image, and a
      // write only calls set_draw_display with the current display.
      case SPRITE_SOURCE:
      case DRAW_TARGET: set_draw_display(m->display); break;
      case MASKS:
        m->mask_byte = value;
        // Example: 0x5f gives write mask 15 and read mask 5.
        m->write_mask = static_cast<int32_t>(v & 15);
        m->read_mask = static_cast<int32_t>(v >> 4);
        break;
      default: break;  // RAM only
    }
  }
}

uint32_t tovo_register_read(const tovo_machine_state* m, uint32_t a) {
  // Live fields may hold values wider than a byte, so reads return only bits 0-7.
  auto low = [](int32_t field) { return static_cast<uint32_t>(field) & 0xff; };
  if (a < SCREEN_PAL) return low(m->draw_pal[a - DRAW_PAL]);
  if (a < CLIP) return low(m->screen_pal[a - SCREEN_PAL]);
  if (a < PRINT_HOME_X) return low(m->clip[a - CLIP]);
  if (a >= FILL_PATTERN && a < DRAWING_FLAG) return byte_of(static_cast<uint32_t>(m->fill_pattern), a - FILL_PATTERN);
  if (a >= SOUND && a < PRNG_HIGH) return low(tovo_sound_word_load(m->sound_regs[a - SOUND]));
  if (a >= PRNG_HIGH && a < BUTTONS) return byte_of(get_rand_seed(a < PRNG_LOW ? 0 : 1), a & 3);
  if (a >= BUTTONS && a < BUTTONS_END) return read_buttons(m, a);
  if (a >= SECONDARY_PAL && a < SECONDARY_PAL + 16) return low(m->secondary_pal[a - SECONDARY_PAL]);
  switch (a) {
    case PRINT_HOME_X: return low(m->print_home_x);
    case PEN: return low(m->pen);
    case CURSOR_X: return low(m->cursor_x);
    case CURSOR_Y: return low(m->cursor_y);
    case CAMERA_X:
    // Example: camera_x of -238 (0xffffff12) reads 0x12 at byte 0 and 0xff at byte 1.
    case CAMERA_X + 1: return byte_of(static_cast<uint32_t>(m->camera_x), a - CAMERA_X);
    case CAMERA_Y:
    case CAMERA_Y + 1: return byte_of(static_cast<uint32_t>(m->camera_y), a - CAMERA_Y);
    case SCREEN_MODE: return low(m->screen_mode);
    case LINE_FLAG: return low(m->line_flag);
    case LINE_END_X:
    case LINE_END_X + 1: return byte_of(static_cast<uint32_t>(m->line_end_x), a - LINE_END_X);
    case LINE_END_Y:
    case LINE_END_Y + 1: return byte_of(static_cast<uint32_t>(m->line_end_y), a - LINE_END_Y);
    case MASKS: return low(m->mask_byte);
    default: return m->ram[a];  // RAM only, and the drawing flag, sprite source and draw target
  }
}

void tovo_reset_registers(tovo_machine_state* m, tovo_cart* cart) {
  // The clear below wipes cursor_y, both PRNG words and the kept byte, so they are saved first and
  // put back afterwards.
  int32_t cursor_y = m->cursor_y;
  uint32_t prng_high = get_rand_seed(0), prng_low = get_rand_seed(1);
  int32_t kept = tovo_peek(m, cart, KEPT_BYTE);

  // Zeroes every register byte up to the GPIO area, including the button and PRNG bytes.
  tovo_memset(m, cart, DRAW_PAL, 0, static_cast<int32_t>(REGISTERS_END - DRAW_PAL));
  // The sprite source goes back to the sheet, while drawing targets the screen page.
  tovo_poke(m, cart, SPRITE_SOURCE, 0);
  tovo_poke(m, cart, DRAW_TARGET, TOVO_DEFAULT_DRAW_TARGET);
  tovo_poke(m, cart, MAP_BASE, TOVO_DEFAULT_MAP_BASE);
  tovo_poke(m, cart, MAP_WIDTH, TOVO_DEFAULT_MAP_WIDTH);

  m->cursor_y = cursor_y;
  set_rand_seed(0, prng_high);
  set_rand_seed(1, prng_low);
  tovo_poke(m, cart, KEPT_BYTE, kept);

  // Defaults straight into the live fields; the RAM image keeps 0 there.
  for (int i = 0; i < 16; i++) {
    // Colour 0 starts transparent, and every other colour maps to itself.
    m->draw_pal[i] = i == 0 ? TOVO_DRAW_PAL_TRANSPARENT : i;
    m->screen_pal[i] = i;
    m->secondary_pal[i] = TOVO_SECONDARY_PAL_DEFAULTS[i];
  }
  m->clip[0] = m->clip[1] = 0;
  // x1 and y1 are exclusive, so 128 covers the whole 128x128 page.
  m->clip[2] = m->clip[3] = 128;
  update_gfx_clipping();
  m->pen = TOVO_DEFAULT_PEN;
  m->cursor_x = 0;
  m->print_home_x = 0;
  m->camera_x = m->camera_y = 0;
  m->line_end_x = m->line_end_y = 0;
  m->screen_mode = 0;
  m->mask_byte = TOVO_DEFAULT_MASKS;
  // 0xff splits into 15 for both the write and the read mask, as a write to MASKS would.
  m->write_mask = m->read_mask = 15;
  m->fill_pattern = 0;

  // Runs last, once all the registers hold their reset values.
  reset_print_context();
}
