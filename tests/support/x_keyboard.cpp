/*
 * Loads the X library and its test extension at run time, looks up the six functions it needs,
 * then opens one display connection. Key presses, releases and pointer moves each go out as a fake
 * event followed by XSync, so the server has handled the event before the call returns. open must
 * succeed first; until it does, key and pointer_to do nothing.
 */
#include "tests/support/x_keyboard.h"

#include <dlfcn.h>

#include "tests/support/process.h"

namespace tovo_test {

namespace {

// Returns null when the library has no such name; open checks every result.
template <typename F>
F symbol(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

bool x_keyboard::open(const std::string& display) {
  x11_ = dlopen("libX11.so.6", RTLD_NOW);
  xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
  // A partial load keeps its handle, and the destructor releases it.
  if (!x11_ || !xtst_) return false;
  open_display_ = symbol<void* (*)(const char*)>(x11_, "XOpenDisplay");
  close_display_ = symbol<int (*)(void*)>(x11_, "XCloseDisplay");
  keysym_to_keycode_ = symbol<unsigned char (*)(void*, unsigned long)>(x11_, "XKeysymToKeycode");
  sync_ = symbol<int (*)(void*, int)>(x11_, "XSync");
  fake_key_ = symbol<int (*)(void*, unsigned int, int, unsigned long)>(xtst_, "XTestFakeKeyEvent");
  fake_motion_ = symbol<int (*)(void*, int, int, int, unsigned long)>(xtst_, "XTestFakeMotionEvent");
  if (!open_display_ || !close_display_ || !keysym_to_keycode_ || !sync_ || !fake_key_ || !fake_motion_) return false;
  display_ = open_display_(display.c_str());
  return display_ != nullptr;
}

void x_keyboard::close() {
  if (display_) close_display_(display_);
  display_ = nullptr;
}

// The connection is closed while the libraries are still loaded, since close_display_ lives in the
// X library.
x_keyboard::~x_keyboard() {
  close();
  if (xtst_) dlclose(xtst_);
  if (x11_) dlclose(x11_);
}

void x_keyboard::key(unsigned long keysym, bool down) {
  if (!display_) return;
  // The keysym maps to a keycode under the server's current keyboard mapping; delay 0 sends the
  // event at once.
  fake_key_(display_, keysym_to_keycode_(display_, keysym), down ? 1 : 0, 0);
  // A discard flag of 0 keeps queued events; XSync waits until the server has handled every
  // request sent.
  sync_(display_, 0);
}

void x_keyboard::down(unsigned long keysym) { key(keysym, true); }
void x_keyboard::up(unsigned long keysym) { key(keysym, false); }

// Takes about 400 ms in all: 200 ms held, then 200 ms after release.
void x_keyboard::tap(unsigned long keysym) {
  down(keysym);
  sleep_ms(200);
  up(keysym);
  sleep_ms(200);
}

void x_keyboard::pointer_to(int x, int y) {
  if (!display_) return;
  fake_motion_(display_, 0, x, y, 0);
  sync_(display_, 0);
}

}  // namespace tovo_test
