/*
 * Helpers for tests that run other programs and inspect the running process, built on POSIX
 * spawn/wait and Linux /proc. start_process builds the child's argv and environment, sending
 * output to files in a temp_dir. wait_for reaps the child or kills it after a deadline, and
 * run_to_end chains the two and reads back the output files. The remaining helpers poll files,
 * search PATH, list children by name and read this process's memory figures from /proc/self.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// The process's own environment, which start_process merges into the child's.
extern char** environ;

namespace tovo_test {

namespace {

// A cross build's tests run under the target's user-mode emulator
// (TOVO_TEST_EMULATOR, the command with its arguments separated by spaces),
// which cannot start a program of the target by itself: those it starts
// through the emulator again. Host programs (a shell, Xvfb) start as they are.
std::vector<std::string> emulator_command() {
  std::vector<std::string> words;
#ifdef TOVO_TEST_EMULATOR
  std::string command = TOVO_TEST_EMULATOR;
  for (size_t at = 0; at < command.size();) {
    size_t end = command.find(' ', at);
    if (end == std::string::npos) end = command.size();
    // Runs of spaces yield no empty words: "emu  -L x" gives {"emu", "-L", "x"}.
    if (end > at) words.push_back(command.substr(at, end - at));
    at = end + 1;
  }
#endif
  return words;
}

// The ELF machine field of a program file, or -1 for one that is no ELF file.
int elf_machine(const char* path) {
  unsigned char head[20];
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  size_t got = fread(head, 1, sizeof head, f);
  fclose(f);
  // A file shorter than 20 bytes or without the ELF magic counts as no ELF file.
  if (got < sizeof head || memcmp(head, "\177ELF", 4) != 0) return -1;
  return head[18] | head[19] << 8;  // e_machine, little endian on every host here
}

// Whether the program is built for the machine this one is built for.
bool is_target_program(const std::string& program) {
  // A name with no slash is searched on PATH and is taken to be a host program, so it never gets
  // the emulator.
  return program.find('/') != std::string::npos && elf_machine(program.c_str()) == elf_machine("/proc/self/exe");
}

}  // namespace

pid_t start_process(const std::vector<std::string>& args, const std::vector<std::string>& env, const temp_dir& dir) {
  if (args.empty()) return -1;
  std::vector<std::string> argv_s = args;
  std::vector<std::string> emulator = emulator_command();
  // The emulator words go first, so argv_s[0] becomes the emulator and the program becomes one of
  // its arguments.
  if (!emulator.empty() && is_target_program(args[0])) argv_s.insert(argv_s.begin(), emulator.begin(), emulator.end());
  std::vector<char*> argv;
  // The pointers point into argv_s, so argv_s must outlive the spawn call below.
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The given variables, then those of this process that none of them
  // names ("NAME=value" replaces, a bare "NAME" removes).
  std::vector<std::string> env_s;
  // Bare names add nothing here; they only keep the inherited variable out below.
  for (const std::string& v : env)
    if (v.find('=') != std::string::npos) env_s.push_back(v);
  for (char** e = environ; *e; e++) {
    std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    bool named = false;
    // With env {"HOME=/x", "TERM"}, the inherited HOME and TERM are both skipped, and only HOME=/x
    // takes their place.
    for (const std::string& v : env) named = named || v.substr(0, v.find('=')) == name;
    if (!named) env_s.push_back(var);
  }
  std::vector<char*> envp;
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen in the child before it starts, and they truncate output left by any earlier
  // run in the same dir.
  posix_spawn_file_actions_addopen(&actions, 1, dir.file("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t every, none;
  sigfillset(&every);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &every);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without these flags the attribute sets above are ignored, and the child inherits ignored or
  // blocked signals.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // posix_spawnp searches PATH only for a file with no slash; any error returned leaves pid at -1.
  if (posix_spawnp(&pid, argv_s[0].c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int wait_for(pid_t pid, int ms) {
  // Polls every 10 ms, so the limit is checked in 10 ms steps; with ms <= 0 the child is killed at
  // once.
  for (int waited = 0; waited < ms; waited += 10) {
    int status = 0;
    // A signal becomes 128 + its number, so SIGKILL (9) gives 137.
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : ended_by_signal(WTERMSIG(status));
    sleep_ms(10);
  }
  kill(pid, SIGKILL);
  // Reaping after the kill leaves no zombie behind.
  waitpid(pid, nullptr, 0);
  return -1;
}

run_result run_to_end(const std::vector<std::string>& args, const std::vector<std::string>& env, const temp_dir& dir,
                      int ms) {
  run_result r;
  pid_t pid = start_process(args, env, dir);
  // The status stays -1 and out and err stay empty when the program could not start.
  if (pid < 0) return r;
  r.status = wait_for(pid, ms);
  read_file(dir.file("stdout.txt"), &r.out);
  read_file(dir.file("stderr.txt"), &r.err);
  return r;
}

bool on_path(const std::string& program) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  // The <= test lets an empty last entry be visited; empty entries are skipped, not read as the
  // current folder.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool wait_for_file_text(const std::string& path, const std::string& text, int ms, size_t from) {
  constexpr int POLL_MS = 100;
  std::string content;
  // The file is read before the first sleep, so ms = 0 still checks once.
  for (int waited = 0;; waited += POLL_MS) {
    if (read_file(path, &content) && content.find(text, from) != std::string::npos) return true;
    if (waited >= ms) return false;
    sleep_ms(POLL_MS);
  }
}

std::string env_or(const char* name, const char* fallback) {
  const char* v = getenv(name);
  return v ? v : fallback;
}

namespace {

// A "Name:   value kB" line of /proc/self/status, or -1.
long status_kb(const char* name) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  size_t n = strlen(name);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, name, n) == 0 && line[n] == ':') kb = strtol(line + n + 1, nullptr, 10);
  fclose(f);
  return kb;
}

}  // namespace

std::vector<pid_t> children_named(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    long pid = strtol(e->d_name, &end, 10);
    // Skips entries that are not wholly a number, such as "self".
    if (pid <= 0 || *end) continue;
    FILE* f = fopen(("/proc/" + std::string(e->d_name) + "/stat").c_str(), "r");
    if (!f) continue;
    char buffer[512];
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    char* open = strchr(buffer, '(');
    // The last ')' ends the name, even when the name itself holds one.
    char* close = strrchr(buffer, ')');
    if (!open || !close || close < open) continue;
    std::string comm(open + 1, close);
    char state = 0;
    long ppid = 0;
    // After the name come the state and then the parent pid.
    if (sscanf(close + 1, " %c %ld", &state, &ppid) != 2) continue;
    if (ppid == parent && comm == name) found.push_back((pid_t)pid);
  }
  closedir(proc);
  return found;
}

bool reset_peak_resident() {
  FILE* f = fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  // On Linux, writing "5" to clear_refs resets the VmHWM peak to the present resident size.
  bool ok = fputs("5", f) >= 0;
  return fclose(f) == 0 && ok;
}

long peak_resident_kb() { return status_kb("VmHWM"); }

long resident_kb() { return status_kb("VmRSS"); }

}  // namespace tovo_test
