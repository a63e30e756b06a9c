// Making a cart the working cart.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "console/machine/address_space.h"
#include "console/machine/cart.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/run/code_tabs.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/data/gfx.h"
#include "engine/log.h"
#include "player/cart/cart_image.h"
#include "player/cart/cart_text.h"
#include "player/cart/cstore.h"
#include "player/cart/disk.h"
#include "player/cart/disk_state.h"
#include "player/shell_init.h"
#include "player/shell_state.h"

namespace {

void log_line(const char* format, const char* text) {
  char line[TARQ_PATH_MAX + 128];
  snprintf(line, sizeof line, format, text);
  tarq_debug(line);
}

// Copies the ROM bytes that the patch's change mask marks into the cart.
void apply_patch(tovo_cart* cart, tovo_cart* patch) {
  for (int32_t a = 0; a < TOVO_ROM_SIZE; a++)
    if (patch->change_mask[a >> 3] & (1 << (a & 7))) tovo_poke(nullptr, cart, a, tovo_peek(nullptr, patch, a));
}

// Adds the later patch's marked bytes, and its marks, to the patch.
void merge_patch(tovo_cart* patch, tovo_cart* later) {
  apply_patch(patch, later);
  for (size_t i = 0; i < sizeof patch->change_mask; i++) patch->change_mask[i] |= later->change_mask[i];
}

bool modified_after(const char* path, const char* other) {
  struct stat a, b;
  if (stat(path, &a) != 0 || stat(other, &b) != 0) return false;
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Earlier versions of the player named a cart's own file after the cart as
// each run began, its patch applied: the first run stored under the cart's
// hash, every later run under the hash of the patched cart, while a load
// read only the first. A file of that second name that is newer than the
// cart's own holds the latest bytes: they are applied as well and moved into
// the cart's own file, which is the newer one from then on, so that the old
// file is never read again.
void apply_earlier_players_patch(tovo_cart* cart, tovo_cart* patch, const char* own) {
  char hash[TOVO_HASH_SIZE], later_path[TARQ_PATH_MAX];
  hash_cart(cart, hash);
  if (strcmp(hash, disk_state.cstore_hash) == 0) return;
  char suffix[TOVO_HASH_SIZE + 8];
  snprintf(suffix, sizeof suffix, "%s.kx", hash);
  if (tovo_prefix_with_cstore_path(suffix, "__", later_path) != 0 || !modified_after(later_path, own)) return;
  tovo_cart* later = tarq_load_tovo_cart(later_path);
  if (!later) return;
  log_line("  found a later patch of an earlier player: %s\n", later_path);
  apply_patch(cart, later);
  merge_patch(patch, later);
  tarq_destroy_tovo_cart(later);
  if (tarq_save_tovo_cart(patch, own) != 0) tarq_debug("  could not move it into the cart's own patch\n");
}

void apply_sandboxed_patch(tovo_cart* cart) {
  char own[TARQ_PATH_MAX];
  snprintf(own, sizeof own, "%s", disk_state.gscf_buffer);
  log_line("prepare_loaded_cart: looking for sandboxed cart patch: %s\n", own);
  // The patch's reasons are no answer to the load that is being prepared.
  int32_t text_reason = disk_state.text_cart_reason;
  tovo_cart* patch = tarq_load_tovo_cart(own);
  if (!patch) {
    disk_state.text_cart_reason = text_reason;
    tarq_debug("  not found\n");
    return;
  }
  tarq_debug("  found\n");
  apply_patch(cart, patch);
  apply_earlier_players_patch(cart, patch, own);
  disk_state.text_cart_reason = text_reason;
  tarq_destroy_tovo_cart(patch);
}

}  // namespace

void tovo_agree_shared_half(tovo_cart* cart) {
  bool map_used = false;
  for (int32_t a = TOVO_SHARED_START; a < TOVO_MAP_START && !map_used; a++) map_used = cart->map->pixels[a] != 0;
  // A poke of the shared half writes both the sheet's pixels and the map cell.
  for (int32_t a = TOVO_SHARED_START; a < TOVO_MAP_START; a++)
    tovo_poke(nullptr, cart, a, map_used ? cart->map->pixels[a] : tovo_peek(nullptr, cart, a));
}

void prepare_loaded_cart(tovo_cart* cart, const char* path) {
  if (!cart) return;
  if (pitem(0) != cart) tarq_destroy_tovo_cart(pitem(0));
  pitem(0) = cart;
  pitems() = 1;
  if (!cart->legacy_done) apply_legacy_changes(cart);
  tovo_agree_shared_half(cart);

  disk_state.edit_flag = 0;
  hash_cart(cart, disk_state.load_hash);
  split_code_to_tabs(cart);
  merge_code_from_tabs(cart);
  hash_cart(cart, disk_state.saved_hash);

  // The cart's own sandboxed file keeps the name of the cart as read, for
  // as long as it is the working cart: hashes taken after its patch (each
  // run, each save) would name another file on every change.
  snprintf(disk_state.cstore_hash, sizeof disk_state.cstore_hash, "%s", disk_state.saved_hash);
  get_sandboxed_cstore_filename(disk_state.cstore_hash);
  snprintf(disk_state.cart_filename, sizeof disk_state.cart_filename, "%s",
           path && path[0] ? path : disk_state.gscf_buffer);
  apply_sandboxed_patch(cart);

  reset_editor_for_new_cart();
  if (!tovo_cart_is_running()) run_state().param[0] = 0;
}

void hash_new_working_cart() {
  if (pitem(0)) hash_cart(pitem(0), disk_state.saved_hash);
  snprintf(disk_state.cstore_hash, sizeof disk_state.cstore_hash, "%s", disk_state.saved_hash);
}
