// Backups of cart files.
#include "player/cart/backup.h"

#include <cstdio>
#include <cstring>

#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/run/code_tabs.h"
#include "engine/io/file.h"
#include "engine/platform/host.h"
#include "engine/tracked_mem.h"
#include "player/cart/cart_png.h"
#include "player/cart/cart_text.h"
#include "player/cart/disk_state.h"

namespace {

constexpr size_t CHUNK = 65536;

// The file copied whole through a temporary file beside the backup: 0, or 1
// when any of it could not be read or written (no backup is left then).
int copy_raw(const char* from, const char* to) {
  tarq_file* in = tarq_fopen(from, "rb");
  if (!in) return 1;
  uint8_t* chunk = static_cast<uint8_t*>(tarq_malloc(CHUNK));
  char temp[TARQ_PATH_MAX];
  tarq_file* out = chunk ? tovo_open_temp_for(to, temp) : nullptr;
  int result = 1;
  if (out) {
    bool ok = true;
    size_t got;
    while (ok && (got = tarq_fread(chunk, 1, CHUNK, in)) > 0) ok = tarq_fwrite(chunk, 1, got, out) == got;
    ok = ok && tarq_feof(in);  // the end of the file, not a read error
    result = tovo_commit_temp(out, temp, to, ok);
  }
  tarq_free(chunk);
  tarq_fclose(in);
  return result;
}

}  // namespace

int tovo_backup_filename(const char* name, char* out) {
  char base[TARQ_PATH_MAX], ext[TARQ_PATH_MAX];
  if (name[0]) {
    tarq_split_filename(name, nullptr, base, ext);
  } else {
    snprintf(base, sizeof base, "untitled");
    snprintf(ext, sizeof ext, ".kx");
  }
  tarq_datetime t;
  tarq_get_datetime(&t, 1);
  char file[TARQ_PATH_MAX];
  int n = snprintf(file, sizeof file, "backup/%4d%02d%02d_%02d%02d%02d_%s%s", t.year, t.month, t.day, t.hour, t.minute,
                   t.second, base, ext);
  if (n < 0 || n >= TARQ_PATH_MAX) return 1;
  return tarq_prefix_with_appdata_path(file, out) != 0;
}

int save_backup(const char* name, int raw) {
  char path[TARQ_PATH_MAX];
  if (tovo_backup_filename(name, path) != 0) return 1;
  char folder[TARQ_PATH_MAX];
  if (tarq_prefix_with_appdata_path("backup/", folder) == 0) tarq_mkdir(folder);
  if (raw) return copy_raw(name, path);
  tovo_cart* cart = pitem(0);
  if (!cart) return 1;
  merge_code_from_tabs(cart);
  return tarq_strcasestr(name, ".png") ? save_tovo_cart_png(cart, path) : tarq_save_tovo_cart(cart, path);
}
