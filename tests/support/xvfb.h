#pragma once
// Test helpers for a virtual X server whose screen is kept in a file
// (Xvfb's -fbdir), and for reading that screen back.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace tovo_test {

// The screen as an X window dump: a big-endian header, a colour map, then
// rows of 32-bit pixels.
struct screen_dump {
  std::string bytes;
  uint32_t width = 0, height = 0, bpp = 0, line = 0, lsb_first = 0, data = 0;

  bool load(const std::string& path);
  uint32_t rgb(uint32_t x, uint32_t y) const;
  // How many pixels have this colour.
  int count(uint32_t colour) const;

 private:
  uint32_t be32(size_t at) const;
};

// An X server of a test's own (Xvfb, an 800x600 screen kept in a file in
// the folder given to start). The server picks a free display itself and
// reports it only once it accepts connections (-displayfd), so two tests
// never share a display and no client connects too early. stop(), or the
// end of the object, ends the server.
class xvfb_server {
 public:
  xvfb_server() = default;
  xvfb_server(const xvfb_server&) = delete;
  xvfb_server& operator=(const xvfb_server&) = delete;
  ~xvfb_server() { stop(); }

  // Starts the server and waits up to deadline_ms for it to be ready. On
  // failure error() says why, with what the server printed.
  bool start(const temp_dir& fb, const std::string& screen_size = "800x600x24", int deadline_ms = 60000);
  void stop();

  const std::string& display() const { return display_; }  // ":N"
  const std::string& screen() const { return screen_; }    // the screen file
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_, screen_, error_;
};

}  // namespace tovo_test
