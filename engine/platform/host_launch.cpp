// The desktop opener, started with posix_spawnp and an argument vector, never
// through a shell, so nothing in a path or URL is ever run as a command (the
// download command is started the same way, in fetch.cpp). One opener runs at
// a time, and only a few start in a minute.
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "engine/log_format.h"
#include "engine/platform/host.h"
#include "engine/tracked_mem.h"

extern char** environ;

// Starts argv[0] found on PATH; gives the child's id, or -1 with the error in *err.
static pid_t spawn_command(char* const argv[], int* err) {
  pid_t pid = -1;
  *err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
  return *err == 0 ? pid : -1;
}

namespace {

// The opener runs in the background, one at a time, and is reaped once it
// has ended; the times of the last starts keep a cart that calls it in a
// loop from flooding the desktop with windows.
struct opener_record {
  pid_t running = 0;
  int64_t started_ms[TARQ_OPENERS_PER_MINUTE] = {};  // oldest first
  int32_t starts = 0;                                // entries in use
};
opener_record opener;

// Whether one more start lies within the limit for the last minute.
bool start_allowed(int64_t now) {
  int32_t keep = 0;
  for (int32_t i = 0; i < opener.starts; i++)
    if (now - opener.started_ms[i] < 60000) opener.started_ms[keep++] = opener.started_ms[i];
  opener.starts = keep;
  return opener.starts < TARQ_OPENERS_PER_MINUTE;
}

void count_start(int64_t now) {
  if (opener.starts < TARQ_OPENERS_PER_MINUTE) opener.started_ms[opener.starts++] = now;
}

}  // namespace

int tarq_opener_running() {
  if (opener.running <= 0) return 0;
  int status = 0;
  pid_t r;
  while ((r = waitpid(opener.running, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == 0) return 1;
  opener.running = 0;  // ended and reaped (or no longer ours to wait for)
  return 0;
}

void tarq_forget_openers() {
  if (opener.running > 0) {
    int status = 0;
    while (waitpid(opener.running, &status, 0) < 0 && errno == EINTR) {
    }
  }
  opener = opener_record{};
}

static bool starts_with_scheme(const char* text, const char* scheme) {
  size_t n = strlen(scheme);
  return strncmp(text, scheme, n) == 0 && text[n] == ':';
}

// A web address for the opener: letters, digits and - . / : = ? & _ are kept,
// every other byte becomes '%' and two lower-case hex digits. False when the
// result does not fit.
static bool escape_web_target(const char* target, char* out, size_t size) {
  size_t o = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(target); *p; p++) {
    bool keep = isalnum(*p) || strchr("-./:=?&_", *p);
    size_t need = keep ? 1 : 3;
    if (o + need >= size) return false;
    if (keep) out[o] = static_cast<char>(*p);
    else snprintf(out + o, 4, "%%%02x", *p);
    o += need;
  }
  out[o] = 0;
  return true;
}

int tarq_launch_html(const char* target) {
  if (!target) return TARQ_LAUNCH_REFUSED;
  if (tarq_opener_running()) {
    tarq_debug("launch: the opener still runs; not opened\n");
    return TARQ_LAUNCH_BUSY;
  }
  int64_t now = tarq_monotonic_ms();
  if (!start_allowed(now)) {
    tarq_debug("launch: too many openers this minute; not opened\n");
    return TARQ_LAUNCH_BUSY;
  }
  char arg[TARQ_PATH_MAX];
  bool fits;
  if (starts_with_scheme(target, "http")) {
    fits = escape_web_target(target, arg, sizeof(arg));
  } else {
    // A target that begins with '-' would read as an option of the opener.
    const char* prefix = target[0] == '-' ? "./" : "";
    int n = snprintf(arg, sizeof(arg), "%s%s", prefix, target);
    fits = n >= 0 && n < static_cast<int>(sizeof(arg));
  }
  if (!fits) {
    tarq_debug("launch: target too long; not opened\n");
    return TARQ_LAUNCH_REFUSED;
  }
  tarq_logf("launch: [xdg-open \"%s\"] ", arg);
  char program[] = "xdg-open";
  char* argv[] = {program, arg, nullptr};
  int err = 0;
  pid_t pid = spawn_command(argv, &err);
  tarq_logf("result: %d\n", err);
  if (pid <= 0) return TARQ_LAUNCH_REFUSED;
  opener.running = pid;
  count_start(now);
  return TARQ_LAUNCH_STARTED;
}
