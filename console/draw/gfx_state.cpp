// cls, clip, camera, fillp, pset and pget over pstate(), and display
// selection and clipping.
#include "console/draw/gfx_state.h"

#include <algorithm>

#include "console/draw/gfx_pixel.h"
#include "console/machine/address_space.h"
#include "console/machine/cart.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "engine/data/gfx.h"
#include "engine/platform/window.h"

namespace {

tovo_clip_rect current_clip() { return {pstate().clip[0], pstate().clip[1], pstate().clip[2], pstate().clip[3]}; }

// Each edge is clamped on its own into 0..TOVO_SCREEN_SIDE. It is then pushed to the bitmaps by
// update_gfx_clipping; without that call the draw target would keep its old clip.
void store_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  pstate().clip[0] = std::clamp(x0, 0, TOVO_SCREEN_SIDE);
  pstate().clip[1] = std::clamp(y0, 0, TOVO_SCREEN_SIDE);
  pstate().clip[2] = std::clamp(x1, 0, TOVO_SCREEN_SIDE);
  pstate().clip[3] = std::clamp(y1, 0, TOVO_SCREEN_SIDE);
  update_gfx_clipping();
}

// Two bytes are read through tovo_peek, low byte first, as a signed 16-bit value: 0xfe then 0xff
// give -2.
int32_t signed_word(int32_t address) {
  const int32_t low = tovo_peek(&pstate(), pstate().cart, address);
  const int32_t high = tovo_peek(&pstate(), pstate().cart, address + 1);
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

void poke_word(int32_t address, int32_t v) {
  tovo_poke(&pstate(), pstate().cart, address, v & 0xff);
  tovo_poke(&pstate(), pstate().cart, address + 1, v >> 8 & 0xff);
}

}  // namespace

// The subtraction runs unsigned and wraps to a signed 16-bit result, so it cannot overflow. x = 5
// with camera_x = 20 gives -15, while x = 30000 with camera_x = -10000 gives 40000, which wraps to
// -25536.
int32_t tovo_target_x(int32_t x) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(pstate().camera_x)));
}

int32_t tovo_target_y(int32_t y) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(pstate().camera_y)));
}

void tovo_cls(int32_t colour) {
  pstate().cursor_x = pstate().cursor_y = pstate().print_home_x = 0;
  store_clip(0, 0, TOVO_SCREEN_SIDE, TOVO_SCREEN_SIDE);
  if (pstate().draw_target)
    tarq_rectfill(pstate().draw_target, 0, 0, TOVO_SCREEN_SIDE - 1, TOVO_SCREEN_SIDE - 1, colour & 0xff);
}

tovo_clip_rect tovo_clip_reset() {
  const tovo_clip_rect old = current_clip();
  store_clip(0, 0, TOVO_SCREEN_SIDE, TOVO_SCREEN_SIDE);
  return old;
}

// With intersect, each new edge is clamped into the old range: old x 10..50 with x = 0, w = 100
// gives 10..50. The old clip is returned for the caller to restore.
tovo_clip_rect tovo_clip_set(int32_t x, int32_t y, int32_t w, int32_t h, bool intersect) {
  const tovo_clip_rect old = current_clip();
  int32_t x0 = x, y0 = y, x1 = x + w, y1 = y + h;
  if (intersect) {
    x0 = std::max(std::min(x0, old.x1), old.x0);
    x1 = std::max(std::min(x1, old.x1), old.x0);
    y0 = std::max(std::min(y0, old.y1), old.y0);
    y1 = std::max(std::min(y1, old.y1), old.y0);
  }
  store_clip(x0, y0, x1, y1);
  return old;
}

void tovo_camera(int32_t x, int32_t y, int32_t* old_x, int32_t* old_y) {
  *old_x = signed_word(TOVO_REG_CAMERA_X);
  *old_y = signed_word(TOVO_REG_CAMERA_Y);
  poke_word(TOVO_REG_CAMERA_X, x);
  poke_word(TOVO_REG_CAMERA_Y, y);
}

// The script value holds the 4x4 pattern in its top 16 bits. Its bits 15, 14 and 13 become
// TOVO_PATTERN_TRANSPARENT, _SPRITES and _SECONDARY, so 0x5a5a8000 becomes 0x15a5a. With no value
// the word is 0. The old word goes back in the script layout: 0x15a5a returns 0x5a5a8000.
int32_t tovo_fillp(bool given, int32_t value) {
  const uint32_t old = static_cast<uint32_t>(pstate().fill_pattern);
  uint32_t word = 0;
  if (given) {
    const uint32_t v = static_cast<uint32_t>(value);
    word = (v >> 16) | (v & 0x8000 ? 0x10000u : 0) | (v & 0x4000 ? 0x20000u : 0) | (v & 0x2000 ? 0x40000u : 0);
  }
  pstate().fill_pattern = static_cast<int32_t>(word);
  return static_cast<int32_t>((old & 0xffff) << 16 | (old & 0x10000 ? 0x8000u : 0) | (old & 0x20000 ? 0x4000u : 0));
}

void tovo_pset(int32_t x, int32_t y, uint32_t colour) {
  if (pstate().draw_target) {
    tovo_putpixel(pstate().draw_target, x, y, colour, static_cast<uint32_t>(pstate().fill_pattern));
  }
}

int32_t tovo_pget(int32_t x, int32_t y) { return static_cast<int32_t>(tarq_getpixel(pstate().draw_target, x, y) & 15); }

// Display selection and clipping.
void set_draw_display(int display) {
  if (display < 0) display = 0;
  if (display > TOVO_DISPLAYS - 1) display = TOVO_DISPLAYS - 1;
  pstate().display = display;
  tarq_bitmap* screen = pstate().screens[display];
  tarq_bitmap* sheet = pstate().cart ? pstate().cart->gfx : nullptr;
  // The sprite view is the screen only when the source register says so. The draw target is the
  // sheet only when its register names the sheet; any other value picks the screen.
  if (pstate().cart)
    pstate().cart->gfx_view = pstate().ram[TOVO_REG_SPRITE_SOURCE] == TOVO_SOURCE_SCREEN ? screen : sheet;
  pstate().draw_target = pstate().ram[TOVO_REG_DRAW_TARGET] != TOVO_TARGET_SHEET ? screen : sheet;
  update_gfx_clipping();
}

// The sheet's clip is reset every time, so it keeps none once it stops being the target; the
// target then takes the stored rectangle.
void update_gfx_clipping() {
  if (pstate().cart && pstate().cart->gfx) tarq_reset_clip(pstate().cart->gfx);
  tarq_bitmap* target = pstate().draw_target;
  if (!target) return;
  tarq_reset_clip(target);
  tarq_set_clip(target, pstate().clip[0], pstate().clip[1], pstate().clip[2], pstate().clip[3]);
}

int get_number_of_displays() {
  if (!tarq_window.tarq_back_page) return 1;
  // The back page is counted in 128-pixel squares, so 256 x 256 gives 4; the result is kept
  // between 1 and TOVO_DISPLAYS.
  int n = (tarq_window.tarq_back_page->width / 128) * (tarq_window.tarq_back_page->height / 128);
  if (n < 1) return 1;
  return n > TOVO_DISPLAYS ? TOVO_DISPLAYS : n;
}
