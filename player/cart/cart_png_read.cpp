// Reading picture carts.
#include <cstdio>
#include <cstring>

#include "console/machine/cart.h"
#include "console/print/console_print.h"
#include "engine/config.h"
#include "engine/data/gfx.h"
#include "engine/formats/png.h"
#include "engine/formats/sha1.h"
#include "engine/io/file.h"
#include "engine/platform/present.h"
#include "engine/tracked_mem.h"
#include "player/browser/splore.h"
#include "player/cart/cart_image.h"
#include "player/cart/cart_png.h"
#include "player/cart/cart_text.h"
#include "player/cart/disk_state.h"
#include "player/message.h"

namespace {

// Rebuilds byte i from pixel i's two low bits per channel: blue gives bits 0-1, green 2-3, red 4-5
// and alpha 6-7. For example, pixel 0xfdfefcff gives 3 | 0 | 2<<4 | 1<<6 = 0x63. The pixels are
// read as TOVO_CART_PAYLOAD_SIZE consecutive 32-bit values, which is 160x205, so the caller must
// have checked the picture's size and depth.
void recover_payload(const tarq_bitmap* picture, uint8_t* payload) {
  const uint32_t* px = reinterpret_cast<const uint32_t*>(picture->pixels);
  for (int32_t i = 0; i < TOVO_CART_PAYLOAD_SIZE; i++) {
    uint32_t p = px[i];
    payload[i] = static_cast<uint8_t>((p & 3) | ((p >> 8) & 3) << 2 | ((p >> 16) & 3) << 4 | ((p >> 24) & 3) << 6);
  }
}

// The stored digest matches the image.
bool digest_matches(const uint8_t* payload) {
  // Trailer byte 0 is the version and bytes 1-5 are the marks, so the 20 digest bytes start 6
  // bytes past the image.
  const uint8_t* stored = payload + TOVO_CART_IMAGE_SIZE + 6;
  char digest[TARQ_SHA1_TEXT_SIZE];
  char expected[TARQ_SHA1_TEXT_SIZE];
  tarq_sha1(payload, TOVO_CART_IMAGE_SIZE, digest);
  // Each stored byte becomes two lower-case hex characters, so 40 characters are compared with the
  // text digest. Each snprintf's NUL is overwritten by the next pair.
  for (int32_t i = 0; i < 20; i++) snprintf(expected + i * 2, 3, "%02x", stored[i]);
  return memcmp(digest, expected, 40) == 0;
}

// Twenty zero bytes mean the cart carries no digest, and the loader then skips the digest check.
bool digest_is_zero(const uint8_t* payload) {
  const uint8_t* stored = payload + TOVO_CART_IMAGE_SIZE + 6;
  for (int32_t i = 0; i < 20; i++)
    if (stored[i] != 0) return false;
  return true;
}

// A picture of the cart's size that holds no cart: its trailer has neither
// the marks every cart's has nor a digest that is zero or the digest of its
// image. Such a picture would otherwise be read as a cart of whatever
// version its pixels give (most often a "future" one) and then as a damaged
// one. (A trailer of zeros is a cart's whose digest was left out.)
bool holds_no_cart(const uint8_t* payload) {
  const uint8_t* marks = payload + TOVO_CART_IMAGE_SIZE + 1;
  // Refused only when all three tests fail. A cart with the right marks but a wrong digest passes
  // here and is reported as corrupt further on.
  return memcmp(marks, TOVO_CART_TRAILER_MARKS, sizeof TOVO_CART_TRAILER_MARKS) != 0 && !digest_is_zero(payload) &&
         !digest_matches(payload);
}

tovo_cart* cart_from_picture(const tarq_bitmap* picture) {
  // Zeroed, so the trailer bytes are defined before they are read back.
  uint8_t* payload = static_cast<uint8_t*>(tarq_calloc(TOVO_CART_PAYLOAD_SIZE));
  tovo_cart* cart = payload ? tarq_create_tovo_cart() : nullptr;
  if (!cart) {
    tarq_free(payload);
    return nullptr;
  }
  recover_payload(picture, payload);
  if (holds_no_cart(payload)) {
    disk_state.png_cart_reason = TOVO_PNG_CART_NO_CART;
    tarq_destroy_tovo_cart(cart);
    tarq_free(payload);
    return nullptr;
  }
  // Trailer byte 0 is the version. A value above TOVO_CART_VERSION is refused unless accept_future
  // is set.
  cart->version = payload[TOVO_CART_IMAGE_SIZE];
  if (cart->version > TOVO_CART_VERSION) {
    if (!cconfig.accept_future) {
      char line[64];
      snprintf(line, sizeof line, "future version: %d", cart->version);
      tovo_print_col(line, TOVO_CONSOLE_COLOUR);
      disk_state.png_cart_reason = TOVO_PNG_CART_FUTURE;
      tarq_destroy_tovo_cart(cart);
      tarq_free(payload);
      return nullptr;
    }
    show_message("loading future cart version", 1500);
  }
  // The image is decoded before the digest check, so a damaged cart is built and then destroyed,
  // not returned.
  load_tovo_cart_32k(cart, payload);
  if (!digest_is_zero(payload) && !digest_matches(payload)) {
    tovo_print_col("cartridge data is corrupted", TOVO_CONSOLE_COLOUR);
    disk_state.png_cart_reason = TOVO_PNG_CART_CORRUPT;
    tarq_destroy_tovo_cart(cart);
    cart = nullptr;
  }
  tarq_free(payload);
  return cart;
}

}  // namespace

// Alpha is ignored. The squared RGB distance is taken to each of 32 entries: i 0-15 are indices
// 0-15, and i 16-31 are 128-143 (16+112=128). The strict < keeps the lower index on a tie.
int32_t nearest_console_colour(uint32_t argb) {
  const tarq_palette* pal = tarq_video.tarq_video_palette;
  if (!pal) return 0;
  int32_t r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
  int32_t best = 0;
  int32_t best_distance = INT32_MAX;
  for (int32_t i = 0; i < 32; i++) {
    int32_t index = i < 16 ? i : i + 112;
    const uint8_t* e = pal->rgb[index];
    // The largest possible distance is 3*255*255 = 195075, well within int32.
    int32_t d = (e[0] - r) * (e[0] - r) + (e[1] - g) * (e[1] - g) + (e[2] - b) * (e[2] - b);
    if (d < best_distance) {
      best_distance = d;
      best = index;
    }
  }
  return best;
}

tovo_cart* load_tovo_cart_png_from_file(tarq_file* f) {
  // Reset first, so a successful load leaves OK rather than an earlier call's reason.
  disk_state.png_cart_reason = TOVO_PNG_CART_OK;
  if (!f) {
    disk_state.png_cart_reason = TOVO_PNG_CART_NO_FILE;
    return nullptr;
  }
  tarq_bitmap* picture = tarq_load_png_from_file(f);
  // A picture that loads but is not 32-bit is reported the same way as a file that is not a PNG.
  if (!picture || picture->depth != 32) {
    tarq_destroy_bitmap(picture);
    disk_state.png_cart_reason = TOVO_PNG_CART_NOT_PNG;
    return nullptr;
  }
  tovo_cart* cart = nullptr;
  if (picture->width != TOVO_CART_PNG_WIDTH || picture->height != TOVO_CART_PNG_HEIGHT)
    disk_state.png_cart_reason = TOVO_PNG_CART_WRONG_SIZE;
  else cart = cart_from_picture(picture);
  tarq_destroy_bitmap(picture);
  return cart;
}

tarq_bitmap* create_label_from_picture(const tarq_bitmap* picture) {
  if (!picture || picture->depth != 32 || picture->width != TOVO_CART_PNG_WIDTH ||
      picture->height != TOVO_CART_PNG_HEIGHT)
    return nullptr;
  return label_from_picture_area(picture, 16, 24);
}

// There is no bounds check: the 128x128 area at (x0, y0) must lie inside the picture. At (16, 24)
// on 160x205 it ends at 144 and 152.
tarq_bitmap* label_from_picture_area(const tarq_bitmap* picture, int32_t x0, int32_t y0) {
  tarq_bitmap* label = tarq_create_bitmap(128, 128, 8);
  if (!label) return nullptr;
  for (int32_t y = 0; y < 128; y++)
    for (int32_t x = 0; x < 128; x++)
      label->rows[y][x] = static_cast<uint8_t>(nearest_console_colour(tarq_row32(picture, y0 + y)[x0 + x]));
  return label;
}

tovo_cart* load_tovo_cart_png(const char* path) {
  tarq_file* f = tarq_fopen(path, "rb");
  tovo_cart* cart = load_tovo_cart_png_from_file(f);
  tarq_fclose(f);
  if (cart) {
    // Replaces whatever label came with the decoded cart by one read from the same file.
    tarq_destroy_bitmap(cart->label);
    cart->label = create_label_from_file(path);
  }
  return cart;
}
