// Descriptions of the video system for the log, the choice of video driver
// before SDL starts, and whether the driver it took shows anything.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/config.h"
#include "engine/log.h"
#include "engine/log_format.h"
#include "engine/platform/window.h"

// Writes one renderer's name, flags, texture formats and maximum texture size to the log; both the
// live renderer and each built-in render driver go through it.
static void log_renderer_info(const SDL_RendererInfo& info) {
  tarq_logf("  Renderer %s:\n", info.name ? info.name : "?");
  tarq_logf("    Flags: 0x%8.8X", static_cast<unsigned>(info.flags));
  // sep starts as " (" and becomes " | " after each named flag, so with both flags set the line
  // ends " (PresentVSync | Accelerated)".
  const char* sep = " (";
  if (info.flags & SDL_RENDERER_PRESENTVSYNC) {
    tarq_logf("%sPresentVSync", sep);
    sep = " | ";
  }
  if (info.flags & SDL_RENDERER_ACCELERATED) {
    tarq_logf("%sAccelerated", sep);
    sep = " | ";
  }
  // sep[1] is '|' only once a flag was named, so the closing parenthesis is written just then;
  // with neither flag sep[1] is '(' and only the newline follows.
  tarq_debug(sep[1] == '|' ? ")\n" : "\n");
  tarq_logf("    Texture formats (%u): ", static_cast<unsigned>(info.num_texture_formats));
  // The cap of 16 is the size of SDL_RendererInfo's texture_formats array, so a larger count never
  // reads past it.
  for (Uint32 i = 0; i < info.num_texture_formats && i < 16; i++) {
    const char* name = SDL_GetPixelFormatName(info.texture_formats[i]);
    if (!name || strcmp(name, "SDL_PIXELFORMAT_UNKNOWN") == 0) name = "Unknwon";
    tarq_logf("%s%s", i ? ", " : "", name);
  }
  tarq_debug("\n");
  // The size line is left out when both limits are 0.
  if (info.max_texture_width || info.max_texture_height)
    tarq_logf("    Max Texture Size: %dx%d\n", info.max_texture_width, info.max_texture_height);
}

void tarq_log_renderer(SDL_Renderer* r) {
  SDL_RendererInfo info;
  // Nothing is logged when r is null or SDL cannot describe the renderer.
  if (r && SDL_GetRendererInfo(r, &info) == 0) log_renderer_info(info);
}

// Logs the drivers this SDL build has, the one in use, every render driver, then each display with
// its modes; the display part stops early when SDL reports no displays.
void log_system_info() {
  const int drivers = SDL_GetNumVideoDrivers();
  if (drivers <= 0) {
    tarq_debug("No built-in video drivers\n");
  } else {
    tarq_debug("Built-in video drivers:");
    for (int i = 0; i < drivers; i++) tarq_logf(" %d %s", i, SDL_GetVideoDriver(i));
    tarq_debug("\n");
  }
  const char* current = SDL_GetCurrentVideoDriver();
  tarq_logf("Current video driver: %s\n", current ? current : "(none)");
  const int renderers = SDL_GetNumRenderDrivers();
  if (renderers <= 0) {
    tarq_debug("No built-in render drivers\n");
  } else {
    tarq_debug("Built-in render drivers:\n");
    for (int i = 0; i < renderers; i++) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) == 0) log_renderer_info(info);
    }
  }
  const int displays = SDL_GetNumVideoDisplays();
  if (displays <= 0) {
    tarq_debug("No displays found\n");
    return;
  }
  tarq_debug("Displays:\n");
  for (int d = 0; d < displays; d++) {
    const char* name = SDL_GetDisplayName(d);
    tarq_logf("[%s]\n ", name ? name : "");
    // The mode count is asked again on each pass; a negative count from a failed query runs no
    // pass.
    for (int m = 0; m < SDL_GetNumDisplayModes(d); m++) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(d, m, &mode) != 0) continue;
      tarq_logf("  display_mode %d: %d x %d (%d) %s\n", m, mode.w, mode.h, mode.refresh_rate,
                SDL_GetPixelFormatName(mode.format));
    }
  }
}

// Returns 1 only for an exact, case-sensitive match with one of SDL's driver names; a null name
// gives 0.
int32_t tarq_video_driver_offered(const char* name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
    const char* d = SDL_GetVideoDriver(i);
    if (d && name && strcmp(d, name) == 0) return 1;
  }
  return 0;
}

void tarq_choose_video_driver(int32_t rpi_offered) {
  if (cconfig.pixel_perfect != 0 || !rpi_offered) return;
  tarq_debug("forcing driver to rpi for pixel_perfect:0\n");
  // The last argument 0 keeps an SDL_VIDEODRIVER that is already set; the variable counts only if
  // set before SDL's video starts.
  setenv("SDL_VIDEODRIVER", "rpi", 0);
}

int32_t tarq_display_missing() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  const char* asked = getenv("SDL_VIDEODRIVER");
  // A driver asked for by name was chosen on purpose, so it is never reported as a missing
  // display.
  if (asked && asked[0]) return 0;
  // The drivers that draw into memory only: SDL takes one when no other
  // driver finds a display.
  static const char* const BLIND_DRIVERS[] = {"offscreen", "dummy", "evdev"};
  const char* driver = SDL_GetCurrentVideoDriver();
  // No current driver at all also counts as no display.
  if (!driver) return 1;
  for (const char* blind : BLIND_DRIVERS)
    if (strcmp(driver, blind) == 0) return 1;
  return 0;
}
