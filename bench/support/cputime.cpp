// cputime COMMAND [ARG...]: runs the command (its standard streams are
// inherited) and prints on file descriptor 3 the CPU time (user + system)
// its process took, in microseconds. The shell's `time` keyword reports
// whole milliseconds, too coarse for programs that run 20 ms; wait4 gives
// the kernel's figure.
// Exits with the command's own status (127 when it could not be started).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cputime COMMAND [ARG...]\n");
    return 2;
  }
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::fprintf(stderr, "cputime: cannot start %s\n", argv[1]);
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 127;
  long long us =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  dprintf(3, "%lld\n", us);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
