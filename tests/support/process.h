#pragma once
// Test helpers for running programs: start one with extra environment, wait
// for it with a time limit, find one on PATH.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tovo_test {

// Starts args[0] (looked up on PATH when it has no slash) with args and the
// environment, where each given "NAME=value" replaces the variable of that
// name and a bare "NAME" (unset(NAME)) removes it; stdout and stderr go to
// stdout.txt and stderr.txt in dir. The child starts with every signal at
// its default action and none blocked, however the test program was started
// (a job in the background of a script has ctrl-c's SIGINT ignored).
// Returns the child's pid (or -1).
pid_t start_process(const std::vector<std::string>& args, const std::vector<std::string>& env, const temp_dir& dir);

// The entry of start_process's environment that removes the variable.
inline std::string unset(const std::string& name) { return name; }

// Waits up to ms for the child: its exit status (as a shell gives it: 128 +
// the signal's number when a signal ended it), or -1 after killing it.
int wait_for(pid_t pid, int ms);
// The status wait_for gives for a child that the signal ended.
constexpr int ended_by_signal(int sig) { return 128 + sig; }

// How a program run to its end went: its exit status as wait_for gives it
// (-1 when it could not start or was killed), and what it wrote to standard
// output and standard error.
struct run_result {
  int status = -1;
  std::string out, err;
};

// Starts the program as start_process does, waits up to ms for it and reads
// what it wrote.
run_result run_to_end(const std::vector<std::string>& args, const std::vector<std::string>& env, const temp_dir& dir,
                      int ms = 60000);

// Whether an executable of this name is in one of PATH's folders.
bool on_path(const std::string& program);

void sleep_ms(int ms);

// Waits up to ms for the file (a program's output, a log) to hold text at
// or after byte `from`, reading it every 100 ms; true when it did.
bool wait_for_file_text(const std::string& path, const std::string& text, int ms, size_t from = 0);

// The environment variable's value, or the fallback when it is not set.
std::string env_or(const char* name, const char* fallback);

// The processes (zombies too) whose parent is `parent` and whose command
// name is `name`, from /proc.
std::vector<pid_t> children_named(pid_t parent, const std::string& name);

// This process's peak resident memory: reset_peak_resident() makes the peak
// the present size; peak_resident_kb() gives it in KiB since then (-1 when
// /proc cannot tell).
bool reset_peak_resident();
long peak_resident_kb();
long resident_kb();

}  // namespace tovo_test
