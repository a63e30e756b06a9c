/*
 * Starts an Xvfb process that chooses its own display number and keeps its screen in a file, then
 * reads that file back as a window dump to inspect pixels. start spawns the server with a pipe on
 * descriptor 9 and waits for it to write "N\n" there; only then is display() set to ":N". On
 * failure, error() holds the reason and the server's log, and the process is ended. stop sends
 * SIGTERM and waits up to ten seconds.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "tests/support/process.h"

namespace tovo_test {

// No bounds check: callers keep at + 4 within bytes.
uint32_t screen_dump::be32(size_t at) const {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool screen_dump::load(const std::string& path) {
  // Every header offset read below lies within the first 100 bytes.
  if (!read_file(path, &bytes) || bytes.size() < 100) return false;
  width = be32(16);
  height = be32(20);
  lsb_first = be32(28) == 0;
  bpp = be32(44);
  line = be32(48);
  // Pixels start after the header, whose length is the field at offset 0, plus 12 bytes for each
  // colour-map entry counted at offset 76.
  data = be32(0) + be32(76) * 12;
  // The 64-bit sum cannot wrap, so a huge line or height fails the check instead of passing it.
  return bpp == 32 && uint64_t(data) + uint64_t(line) * height <= bytes.size();
}

uint32_t screen_dump::rgb(uint32_t x, uint32_t y) const {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + data + size_t(y) * line + size_t(x) * 4;
  // With lsb_first, the bytes 0x10 0x20 0x30 0x00 give 0x302010. Otherwise the last three bytes
  // are read in reverse, so 0x00 0x30 0x20 0x10 gives the same value.
  const uint32_t v = lsb_first ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                               : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16;
  return v & 0xFFFFFF;
}

int screen_dump::count(uint32_t colour) const {
  int n = 0;
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) n += rgb(x, y) == colour;
  return n;
}

namespace {

// The descriptor on which the server writes its display number.
constexpr int DISPLAY_FD = 9;

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Stopping first means a second start never leaves the earlier server running.
bool xvfb_server::start(const temp_dir& fb, const std::string& screen_size, int deadline_ms) {
  stop();
  error_.clear();
  display_.clear();
  screen_ = fb.file("Xvfb_screen0");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = std::string("no pipe for Xvfb's display number: ") + strerror(errno);
    return false;
  }
  // The write end goes to the server as DISPLAY_FD: moved above it first,
  // so that dup2 makes a new descriptor (one without close-on-exec).
  const int to_server = fcntl(fds[1], F_DUPFD_CLOEXEC, DISPLAY_FD + 1);
  close(fds[1]);
  const int from_server = fds[0];
  if (to_server < 0) {
    close(from_server);
    error_ = std::string("no descriptor for Xvfb's display number: ") + strerror(errno);
    return false;
  }
  const std::string log = fb.file("xvfb_log.txt");
  // With -nolisten tcp, clients reach the server only through local connections.
  std::vector<std::string> args = {
      "Xvfb",      "-displayfd", std::to_string(DISPLAY_FD), "-screen", "0", screen_size, "-fbdir", fb.path,
      "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Both stdout and stderr go to the log, truncated on each start.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_adddup2(&actions, to_server, DISPLAY_FD);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end, so the read end reaches end-of-file as soon as the server
  // exits.
  close(to_server);
  if (spawned != 0) {
    pid_ = -1;
    close(from_server);
    error_ = std::string("Xvfb could not be started: ") + strerror(spawned);
    return false;
  }
  // The server writes its display number and a line end once it accepts
  // connections; the pipe ends early if the server does.
  std::string number;
  const int64_t deadline = now_ms() + deadline_ms;
  bool ended = false, timed_out = false;
  while (number.find('\n') == std::string::npos && !ended && !timed_out) {
    const int64_t left = deadline - now_ms();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p = {from_server, POLLIN, 0};
    // Waits at most one second at a time, and never past the deadline.
    const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
    // A real poll error ends the loop with neither flag set, so it is reported as an early end.
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[32];
    const ssize_t got = read(from_server, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ended = true;
    else number.append(buffer, static_cast<size_t>(got));
  }
  close(from_server);
  const size_t end = number.find('\n');
  // The text must be digits followed straight by a newline: "99\n" gives ":99", while "\n" or
  // "9x\n" fail.
  if (end != std::string::npos && end > 0 && number.find_first_not_of("0123456789") == end) {
    display_ = ":" + number.substr(0, end);
    return true;
  }
  std::string printed;
  read_file(log, &printed);
  // The seconds are rounded down, so a deadline of 1500 ms is reported as 1 s.
  error_ = timed_out ? "Xvfb was not ready within " + std::to_string(deadline_ms / 1000) + " s"
                     : "Xvfb ended before it was ready (it wrote \"" + number + "\" as its display)";
  error_ += "; it printed:\n" + printed;
  stop();
  return false;
}

void xvfb_server::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // A negative result from wait_for is reported here as the server having been killed.
  if (wait_for(pid_, 10000) < 0) error_ += "\nXvfb did not end on SIGTERM and was killed";
  pid_ = -1;
}

}  // namespace tovo_test
