// save("@clip"): the working cart as a picture cart in the application
// folder, that file as a "[cart]" code, and the code on the host clipboard.
#include "player/clipboard/clip_cart.h"

#include <cstdio>

#include "console/machine/cart.h"
#include "console/run/code_tabs.h"
#include "engine/io/file.h"
#include "engine/io/path.h"
#include "engine/io/regular_file.h"
#include "engine/io/replace.h"
#include "engine/platform/host.h"
#include "player/cart/cart_png.h"

namespace {

// The cap on how many input bytes are turned into hex: 1 MiB.
constexpr long CART_FILE_LIMIT = 1 << 20;
const char CLIP_HEX_DIGITS[] = "0123456789abcdef";

}  // namespace

// The steps run in order: build both paths, merge the code tabs into the cart, write the picture
// cart, hex it, then load the clipboard. Any failure returns 1 at once.
int32_t save_cart_to_clipboard(tovo_cart* cart) {
  char png[TARQ_PATH_MAX];
  char hex[TARQ_PATH_MAX];
  if (!cart || tarq_prefix_with_appdata_path("_clip.kx.png", png) != 0 ||
      tarq_prefix_with_appdata_path("_clip.kx.png.hex", hex) != 0)
    return 1;
  merge_code_from_tabs(cart);
  if (save_tovo_cart_png(cart, png) != 0) return 1;
  if (convert_binary_file_to_hex(png, hex) != 0) return 1;
  return tarq_load_clipboard_from_file(hex) != 0 ? 1 : 0;
}

// Returns 0 when written, 1 when the input cannot be opened, 2 when the temporary file cannot be
// opened, and 3 when the commit fails. Each byte becomes two lowercase hex digits, high nibble
// first, so byte 0xA7 is written as "a7".
int32_t convert_binary_file_to_hex(const char* in_path, const char* out_path) {
  FILE* in = tarq_open_regular_file(in_path, "rb", TARQ_OPEN_ANY_SIZE, nullptr);  // at most CART_FILE_LIMIT is read
  if (!in) return 1;
  char temp[TARQ_PATH_MAX];
  tarq_file* replacement = tarq_open_replacement(out_path, temp);
  if (!replacement) {
    fclose(in);
    return 2;
  }
  FILE* out = replacement->fp;
  fputs("[cart]", out);
  int c;
  for (long n = 0; n < CART_FILE_LIMIT && (c = fgetc(in)) != EOF; n++) {
    fputc(CLIP_HEX_DIGITS[(c >> 4) & 15], out);
    fputc(CLIP_HEX_DIGITS[c & 15], out);
  }
  fputs("[/cart]", out);
  // Only a read error on the input counts against ok. tarq_commit_replacement then either renames
  // the temporary file into place or removes it.
  bool ok = !ferror(in);
  fclose(in);
  return tarq_commit_replacement(replacement, temp, out_path, ok) == 0 ? 0 : 3;
}
