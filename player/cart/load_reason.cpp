// Why a cart file could not be loaded.
#include "player/cart/load_reason.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "console/machine/cart.h"
#include "console/print/console_print.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/io/path.h"
#include "engine/io/regular_file.h"
#include "engine/log_format.h"
#include "player/cart/disk.h"
#include "player/cart/disk_state.h"

namespace {

// The reason the readers gave for the file the load diagnosed (the readers
// are not run again: what they print would repeat).
const char* reason_of(const tovo_load_diagnosis& d) {
  if (d.text_cart_reason == TOVO_TEXT_CART_FUTURE || d.png_cart_reason == TOVO_PNG_CART_FUTURE)
    return "it was made for a newer version of the console (-accept_future 1 loads it)";
  if (d.text_cart_reason == TOVO_TEXT_CART_TOO_LONG) return "its code is over the size limit";
  if (d.text_cart_reason == TOVO_TEXT_CART_NO_CODE)
    return "its text stands before any section (a text cart's code follows a line __lua__)";
  if (d.png_cart_reason == TOVO_PNG_CART_WRONG_SIZE) return "it is a picture of the wrong size (not 160x205)";
  if (d.png_cart_reason == TOVO_PNG_CART_CORRUPT) return "it is a damaged picture cart";
  if (d.png_cart_reason == TOVO_PNG_CART_NO_CART) return "it is a picture that holds no cart";
  return "it is not a cart (a text cart, picture cart, .rom or .lua file)";
}

}  // namespace

const char* tovo_cart_load_reason(const char* path) {
  struct stat st;
  const tovo_load_diagnosis& d = disk_state.diagnosis;
  if (!path || !path[0]) return "no cart was named";
  if (stat(path, &st) != 0) return d.path[0] ? reason_of(d) : "there is no such file";
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  int32_t status = TARQ_OPEN_MISSING;
  FILE* f = tarq_open_regular_file(path, "rb", TARQ_OPEN_ANY_SIZE, &status);
  if (status == TARQ_OPEN_NOT_REGULAR) return "it is not a regular file (a pipe or a device)";
  if (!f) return "the file cannot be read";
  fclose(f);
  if (st.st_size == 0) return "the file is empty";
  return reason_of(d);
}

void tovo_report_load_failure(const char* name, const char* path) {
  const char* reason = tovo_cart_load_reason(path);
  tarq_logf("could not load %s: %s\n", name, reason);
  fprintf(stderr, "could not load %s: %s\n", name, reason);
}

void tovo_show_load_failure(const char* name, const char* path) {
  char line[TARQ_PATH_MAX + 32];
  snprintf(line, sizeof line, "could not load %s", name);
  // Console lines printed while no cart runs reach standard error too once a
  // cart has run in the window; this one would come there without its reason.
  const int32_t echo = run_state().echo_reports;
  run_state().echo_reports = 0;
  tovo_print_col(line, TOVO_CONSOLE_COLOUR);
  run_state().echo_reports = echo;
  tovo_report_load_failure(name, path);
}
