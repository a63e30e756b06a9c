#pragma once
// A keyboard and pointer on an X server, through its test extension: keys
// go down and up as a person's would, each taken by the server before the
// call returns. The X library and the extension are found at run time, so
// the tests build without their development files.
#include <string>

namespace tovo_test {

class x_keyboard {
 public:
  x_keyboard() = default;
  x_keyboard(const x_keyboard&) = delete;
  x_keyboard& operator=(const x_keyboard&) = delete;
  ~x_keyboard();

  // Connects to the display (":N"); false when the libraries, the extension
  // or the server cannot be reached.
  bool open(const std::string& display);
  // Before the server goes: a lost connection would end the process.
  void close();

  // The key of an X keysym goes down or up; returns once the server has
  // taken it (and sent what it makes to the window).
  void down(unsigned long keysym);
  void up(unsigned long keysym);
  // Holds the key for a few host frames, then lets it go and waits.
  void tap(unsigned long keysym);
  void pointer_to(int x, int y);

 private:
  void key(unsigned long keysym, bool down);

  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_display_)(const char*) = nullptr;
  int (*close_display_)(void*) = nullptr;
  unsigned char (*keysym_to_keycode_)(void*, unsigned long) = nullptr;
  int (*sync_)(void*, int) = nullptr;
  int (*fake_key_)(void*, unsigned int, int, unsigned long) = nullptr;
  int (*fake_motion_)(void*, int, int, int, unsigned long) = nullptr;
};

}  // namespace tovo_test
