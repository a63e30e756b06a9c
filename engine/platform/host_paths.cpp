// The application, program, desktop and working folders, and the small file
// services over them. Every path is built with bounded formatting; one that
// does not fit is refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/config.h"
#include "engine/io/file.h"
#include "engine/io/regular_file.h"
#include "engine/platform/host.h"
#include "engine/tarq.h"

// Builds full paths by joining a folder with a name, where the folder is a configured setting, the
// application folder under HOME, the executable's folder, the desktop or the working folder. It
// also provides small folder and file helpers. Each prefix function ends in join_path, which
// refuses results that do not fit. The appdata and configured-desktop prefixes may create their
// folder before joining.
constexpr const char* TARQ_APPDATA_FOLDER = ".halvorn";

// out = folder + '/' + name, the '/' only when the folder does not end in one.
// `out` may be the buffer that holds the name.
static int join_path(const char* folder, const char* name, char* out) {
  size_t len = strlen(folder);
  const char* sep = (len > 0 && folder[len - 1] != '/') ? "/" : "";
  // Joining into a local buffer first lets `out` be the name's own buffer; writing straight into
  // `out` would overwrite the name while snprintf still reads it.
  char joined[TARQ_PATH_MAX];
  int n = snprintf(joined, sizeof(joined), "%s%s%s", folder, sep, name);
  if (n < 0 || n >= TARQ_PATH_MAX) {
    out[0] = 0;
    return 1;
  }
  memcpy(out, joined, static_cast<size_t>(n) + 1);
  return 0;
}

// An empty setting, or one starting with a space, counts as unset.
static bool setting_is_set(const char* path) { return path[0] != 0 && path[0] != ' '; }

static const char* home_folder() {
  const char* home = getenv("HOME");
  return (home && home[0]) ? home : nullptr;
}

int tarq_mkdir(const char* path) { return mkdir(path, 0755); }

int tarq_make_folders(const char* path) {
  if (!path || !path[0]) return 1;
  // The folder walk runs only for ENOENT, a missing parent. An existing folder (EEXIST) goes
  // straight to the stat check, which accepts it. For "a/b/c" the walk makes "a", then "a/b", then
  // "a/b/c"; any mkdir failure is ignored and only the final stat decides.
  if (mkdir(path, 0755) != 0 && errno == ENOENT) {
    char folder[TARQ_PATH_MAX];
    if (snprintf(folder, sizeof folder, "%s", path) >= (int)sizeof folder) return 1;
    // Starting one byte in keeps a leading '/' from cutting an absolute path to the empty string.
    for (char* p = folder + 1; *p; p++) {
      if (*p != '/') continue;
      *p = 0;
      mkdir(folder, 0755);
      *p = '/';
    }
    mkdir(folder, 0755);
  }
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : 1;
}

void tarq_make_parent_folder(const char* path) {
  char folder[TARQ_PATH_MAX];
  if (snprintf(folder, sizeof folder, "%s", path) >= (int)sizeof folder) return;
  char* slash = strrchr(folder, '/');
  // A slash at index 0 means the parent is the root, so nothing is made.
  if (!slash || slash == folder) return;
  *slash = 0;
  if (!tarq_directory_exists(folder)) tarq_mkdir(folder);
}

int tarq_remove(const char* path) { return remove(path); }

int tarq_file_exists(const char* path) {
  // A path that fails to open on the host is then tried on the virtual disk.
  if (tarq_path_opens(path)) return 1;  // a folder or a FIFO too, unopened
  tarq_file* f = tarq_fopen_vdisk(path, "rb");
  if (!f) return 0;
  tarq_fclose(f);
  return 1;
}

int tarq_prefix_with_appdata_path(const char* name, char* out) {
  if (setting_is_set(cconfig.home_path)) {
    tarq_make_folders(cconfig.home_path);
    return join_path(cconfig.home_path, name, out);
  }
  const char* home = home_folder();
  // With an empty folder, join_path adds no separator, so `out` is just the name.
  if (!home) return join_path("", name, out);

  char folder[TARQ_PATH_MAX];
  const char* title = tarq_state.app_title;
  int n = title[0] ? snprintf(folder, sizeof(folder), "%s/%s/%s/", home, TARQ_APPDATA_FOLDER, title)
                   : snprintf(folder, sizeof(folder), "%s/%s/", home, TARQ_APPDATA_FOLDER);
  if (n < 0 || n >= static_cast<int>(sizeof(folder))) {
    out[0] = 0;
    return 1;
  }
  tarq_make_folders(folder);  // a HOME that does not exist yet is made too
  return join_path(folder, name, out);
}

int tarq_prefix_with_program_path(const char* name, char* out) {
  char exe[512];
  // readlink does not null-terminate. A result filling the whole buffer may be truncated, so it
  // falls back to "./".
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe));
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof(exe))) {
    tarq_debug("** ERROR: tarq_prefix_with_program_path failed.\n");
    return join_path("./", name, out);
  }
  exe[n] = 0;
  char* slash = strrchr(exe, '/');
  // The kept slash leaves the folder ending in '/', so join_path adds none.
  if (slash) slash[1] = 0;
  else snprintf(exe, sizeof(exe), "./");
  return join_path(exe, name, out);
}

int tarq_prefix_with_desktop_path(const char* name, char* out) {
  if (setting_is_set(cconfig.desktop_path)) {
    tarq_mkdir(cconfig.desktop_path);
    return join_path(cconfig.desktop_path, name, out);
  }
  const char* home = home_folder();
  if (!home) return join_path("", name, out);
  char folder[TARQ_PATH_MAX];
  int n = snprintf(folder, sizeof(folder), "%s/Desktop/", home);
  if (n < 0 || n >= static_cast<int>(sizeof(folder))) {
    out[0] = 0;
    return 1;
  }
  return join_path(folder, name, out);
}

int tarq_prefix_with_current_path(const char* name, char* out) {
  char cwd[TARQ_PATH_MAX];
  if (!getcwd(cwd, sizeof(cwd))) return join_path("", name, out);
  return join_path(cwd, name, out);
}
