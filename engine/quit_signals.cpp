// The signals that ask the program to end (ctrl-c's SIGINT, SIGTERM, and
// SIGHUP when the terminal goes): each ends the main loop, so that the
// program shuts down as it does for every other quit, and the process then
// ends by that signal.
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "engine/tarq.h"

namespace {

constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int QUIT_SIGNAL_COUNT = sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0];

// The first quit signal that came, 0 none. Only the handler writes it.
volatile sig_atomic_t caught_signal = 0;

// What each signal did before the engine caught it, restored afterwards.
struct caught_disposition {
  bool caught = false;
  struct sigaction before = {};
};
caught_disposition dispositions[QUIT_SIGNAL_COUNT];

// Notes the signal for the main loop. A second one, while the program is
// still shutting down from the first, ends it at once: a shutdown that
// hangs can always be cut short.
void on_quit_signal(int sig) {
  if (caught_signal != 0) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  caught_signal = sig;
}

}  // namespace

void tarq_catch_quit_signals() {
  // SDL would turn these signals into a quit event of its own, and only
  // while its video or events run; the engine serves them itself, in every
  // mode, headless too.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  caught_signal = 0;
  for (int i = 0; i < QUIT_SIGNAL_COUNT; i++) {
    caught_disposition& d = dispositions[i];
    d.caught = false;
    if (sigaction(QUIT_SIGNALS[i], nullptr, &d.before) != 0) continue;
    // A signal the program was started to ignore (nohup's SIGHUP, ctrl-c
    // for a job in the background of a script) stays ignored.
    if (d.before.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes go on; the loop sees the signal at its next frame
    d.caught = sigaction(QUIT_SIGNALS[i], &action, nullptr) == 0;
  }
}

void tarq_release_quit_signals() {
  for (int i = 0; i < QUIT_SIGNAL_COUNT; i++) {
    if (dispositions[i].caught) sigaction(QUIT_SIGNALS[i], &dispositions[i].before, nullptr);
    dispositions[i].caught = false;
  }
}

int32_t tarq_quit_signal() { return caught_signal; }

void tarq_end_by_signal(int32_t sig) {
  fflush(nullptr);
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // only when the signal could not end the process
}
