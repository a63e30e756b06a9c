// Presenting a page in the window: enlarge, convert through the palette,
// then either write the window surface or go through the renderer.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/config.h"
#include "engine/data/text.h"
#include "engine/platform/video.h"
#include "engine/tarq.h"

// Both pages are cached across frames by keep_page and freed by tarq_destroy_present_pages.
static tarq_bitmap* bmp32 = nullptr;
static tarq_bitmap* fattened_back_page = nullptr;

// Read fresh on each call, so changes to cconfig take effect on the next present or mouse mapping.
tarq_view_settings tarq_current_view_settings() {
  tarq_view_settings s;
  s.software_blit = cconfig.software_blit;
  s.framebuffer = cconfig.framebuffer;
  s.pixel_perfect = cconfig.pixel_perfect;
  s.preblit_scale = cconfig.preblit_scale;
  s.keep_aspect = cconfig.keep_aspect;
  s.draw_rect = {cconfig.draw_rect_x, cconfig.draw_rect_y, cconfig.draw_rect_w, cconfig.draw_rect_h};
  return s;
}

// The window's size: the live window's when there is one, else the screen record's.
static void window_size(int32_t* w, int32_t* h) {
  int ww = 0, wh = 0;
  if (tarq_window.sdl_window) SDL_GetWindowSize(tarq_window.sdl_window, &ww, &wh);
  else if (tarq_video.tarq_screen) {
    ww = tarq_video.tarq_screen->width;
    wh = tarq_video.tarq_screen->height;
  }
  *w = ww;
  *h = wh;
}

int32_t tarq_get_pixel_perfect() {
  int32_t ww, wh;
  window_size(&ww, &wh);
  const int32_t pw = tarq_window.tarq_back_page ? tarq_window.tarq_back_page->width : 0;
  const int32_t ph = tarq_window.tarq_back_page ? tarq_window.tarq_back_page->height : 0;
  // The last argument is true only for screen mode 0.
  return tarq_pixel_perfect_for(tarq_current_view_settings(), pw, ph, ww, wh, tarq_window.tarq_screen_mode == 0);
}

int32_t tarq_get_preblit_scale() {
  // Without a back page, no enlarging is done.
  if (!tarq_window.tarq_back_page) return 1;
  const int32_t sw = tarq_video.tarq_screen ? tarq_video.tarq_screen->width : 0,
                sh = tarq_video.tarq_screen ? tarq_video.tarq_screen->height : 0;
  return tarq_preblit_scale_for(tarq_current_view_settings(), tarq_get_pixel_perfect(),
                                tarq_window.tarq_back_page->width, tarq_window.tarq_back_page->height, sw, sh);
}

static tarq_rect_i rect_for_page(int32_t page_w, int32_t page_h) {
  int32_t ww, wh;
  window_size(&ww, &wh);
  return tarq_present_rect_for(tarq_current_view_settings(), tarq_get_pixel_perfect(), page_w, page_h, ww, wh);
}

tarq_rect_i tarq_get_present_rect() {
  if (!tarq_window.tarq_back_page) return {0, 0, 0, 0};
  return rect_for_page(tarq_window.tarq_back_page->width, tarq_window.tarq_back_page->height);
}

// Reallocates only when size or depth differ. On a failed create the cache and the result are both
// null, and the next call tries again.
static tarq_bitmap* keep_page(tarq_bitmap*& page, int32_t w, int32_t h, int32_t depth) {
  if (page && (page->width != w || page->height != h || page->depth != depth)) page = tarq_destroy_bitmap(page);
  if (!page) page = tarq_create_bitmap(w, h, depth);
  return page;
}

void tarq_destroy_present_pages() {
  bmp32 = tarq_destroy_bitmap(bmp32);
  fattened_back_page = tarq_destroy_bitmap(fattened_back_page);
}

// Builds opaque ARGB entries; for example rgb (0x12,0x34,0x56) gives 0xFF123456. With no palette
// every entry is opaque black.
static void palette_to_argb(uint32_t* table) {
  for (int i = 0; i < 256; i++) {
    const uint8_t* e = tarq_video.tarq_video_palette ? tarq_video.tarq_video_palette->rgb[i] : nullptr;
    table[i] =
        e ? 0xFF000000u | static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2] : 0xFF000000u;
  }
}

// Nearest-neighbour fill of the clipped rectangle of a window surface, the
// rest of the surface cleared to black. A surface in the page's own format
// is written in place: the columns' source pixels are worked out once, a
// page row is sampled once and the window rows that repeat it are copies,
// and only the margins around the rectangle are cleared.
static void fill_surface(SDL_Surface* surface, const tarq_bitmap* page, const tarq_rect_i& r) {
  const int32_t x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  // The sum is taken in 64 bits so a rectangle far off to the right cannot overflow before the
  // clip.
  const int32_t x1 = std::min<int64_t>(static_cast<int64_t>(r.x) + r.w, surface->w);
  const int32_t y1 = std::min<int64_t>(static_cast<int64_t>(r.y) + r.h, surface->h);
  // Direct means the surface stores 32-bit pixels with the same masks as the page's ARGB rows, so
  // page pixels can be written unconverted.
  const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
  const bool empty = r.w <= 0 || r.h <= 0 || x0 >= x1 || y0 >= y1;
  // When not direct, rows are blitted over the rectangle only, so the whole surface is cleared
  // first; an empty rectangle just leaves black.
  if (empty || !direct) SDL_FillRect(surface, nullptr, 0);
  if (empty) return;
  if (direct) {
    // Top, bottom, left and right strips around the clipped rectangle.
    const SDL_Rect margins[4] = {{0, 0, surface->w, y0},
                                 {0, y1, surface->w, surface->h - y1},
                                 {0, y0, x0, y1 - y0},
                                 {x1, y0, surface->w - x1, y1 - y0}};
    for (const SDL_Rect& m : margins)
      if (m.w > 0 && m.h > 0) SDL_FillRect(surface, &m, 0);
  }
  // Horizontal step in 16.16 fixed point. Example: page width 320 drawn 960 wide gives xstep
  // 21845, so each page column spans about three window columns. The min below keeps rounding
  // inside the page.
  const int64_t xstep = static_cast<int64_t>(page->width) * 65536 / r.w;
  const int32_t n = x1 - x0;
  // Static so its storage is reused from frame to frame rather than reallocated.
  static std::vector<int32_t> columns;
  columns.resize(static_cast<size_t>(n));
  // Starts at x0 - r.x so a rectangle beginning left of the surface skips its clipped columns.
  int64_t pos = static_cast<int64_t>(x0 - r.x) * xstep;
  for (int32_t i = 0; i < n; i++, pos += xstep)
    columns[static_cast<size_t>(i)] = static_cast<int32_t>(std::min<int64_t>(pos >> 16, page->width - 1));
  // Other surface formats go through one converted row at a time.
  SDL_Surface* row = direct ? nullptr : SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!direct && !row) return;
  const uint32_t* previous = nullptr;
  int32_t previous_sy = -1;
  for (int32_t y = y0; y < y1; y++) {
    // Example: page height 200 drawn 600 tall; window rows 0, 1 and 2 all give sy 0, so the second
    // and third are copied from the first.
    const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y - r.y) * page->height / r.h);
    uint32_t* d = direct ? reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                       static_cast<int64_t>(y) * surface->pitch) +
                               x0
                         : static_cast<uint32_t*>(row->pixels);
    // Only direct rows are copied, because otherwise d is the single row buffer and already holds
    // the previous row.
    if (direct && sy == previous_sy) {
      memcpy(d, previous, sizeof(uint32_t) * static_cast<size_t>(n));
    } else {
      const uint32_t* s = tarq_row32(page, sy);
      for (int32_t i = 0; i < n; i++) d[i] = s[columns[static_cast<size_t>(i)]];
    }
    previous = d;
    previous_sy = sy;
    if (!direct) {
      SDL_Rect to{x0, y, n, 1};
      // The blit converts the ARGB row into the surface's own format.
      SDL_BlitSurface(row, nullptr, surface, &to);
    }
  }
  if (row) SDL_FreeSurface(row);
}

static void present_software(tarq_bitmap* page) {
  // The counter is drawn into the page being shown. When a 32-bit page is shown without enlarging,
  // that is the caller's own bitmap.
  if (cconfig.show_fps) {
    char fps[16];
    snprintf(fps, sizeof(fps), "%03d", static_cast<int>(tarq_get_fps()));
    tarq_draw_text_phat(page, fps, tarq_fonts.tarq_font1, 1, 1, TARQ_TEXT_ONE_COLOUR, 0xFF000000, 0xFFFFFF);
  }
  SDL_Surface* surface = SDL_GetWindowSurface(tarq_window.sdl_window);
  if (!surface) return;
  const tarq_rect_i r = rect_for_page(page->width, page->height);
  // The surface pixels may only be touched while locked; on failure this frame is not shown.
  if (SDL_LockSurface(surface) != 0) return;
  if (surface->pixels) fill_surface(surface, page, r);
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(tarq_window.sdl_window);
}

static void present_renderer(tarq_bitmap* page) {
  // The streaming texture is made again only when the page size changes; a failed create leaves
  // size 0, so the next frame retries.
  if (!tarq_window.sdl_texture || tarq_window.sdl_texture_w != page->width ||
      tarq_window.sdl_texture_h != page->height) {
    if (tarq_window.sdl_texture) SDL_DestroyTexture(tarq_window.sdl_texture);
    tarq_window.sdl_texture = SDL_CreateTexture(tarq_window.sdl_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, page->width, page->height);
    tarq_window.sdl_texture_w = tarq_window.sdl_texture ? page->width : 0;
    tarq_window.sdl_texture_h = tarq_window.sdl_texture ? page->height : 0;
  }
  if (!tarq_window.sdl_texture) return;
  // Uploads the page as rows 4*width bytes apart.
  SDL_UpdateTexture(tarq_window.sdl_texture, nullptr, page->pixels, 4 * page->width);
  SDL_SetRenderDrawColor(tarq_window.sdl_renderer, 0, 0, 0, 255);
  SDL_RenderClear(tarq_window.sdl_renderer);
  const tarq_rect_i r = rect_for_page(page->width, page->height);
  const bool nearest = tarq_get_pixel_perfect();
  // Both the hint and the texture's own scale mode are set, so the filter follows pixel-perfect
  // from frame to frame.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, nearest ? "nearest" : "linear");
  SDL_SetTextureScaleMode(tarq_window.sdl_texture, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (r.w > 0 && r.h > 0) {
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(tarq_window.sdl_renderer, tarq_window.sdl_texture, nullptr, &dst);
  }
  // The counter is drawn only when the picture is at least the 128x8 corner it is stretched into.
  if (cconfig.show_fps && r.w >= 128 && r.h >= 8 && tarq_window.fps_bmp && tarq_window.fps_texture) {
    char fps[16];
    snprintf(fps, sizeof(fps), "%03d fps", static_cast<int>(tarq_get_fps()));
    tarq_clear_bitmap(tarq_window.fps_bmp);
    tarq_draw_text(tarq_window.fps_bmp, fps, tarq_fonts.tarq_font2, 1, 1);
    SDL_UpdateTexture(tarq_window.fps_texture, nullptr, tarq_window.fps_bmp->pixels, 4 * tarq_window.fps_bmp->width);
    const SDL_Rect corner{0, 0, 128, 8};
    SDL_RenderCopy(tarq_window.sdl_renderer, tarq_window.fps_texture, nullptr, &corner);
  }
  SDL_RenderPresent(tarq_window.sdl_renderer);
}

void tarq_present_bitmap(tarq_bitmap* page, int32_t preblit) {
  if (!page || !page->rows || !tarq_window.sdl_window) return;
  if (page->depth != 8 && page->depth != 32) return;
  // Enlarging is applied only when asked for and when the scale is 2 or more.
  const int32_t scale = preblit ? tarq_get_preblit_scale() : 1;
  // Skips enlarging when the scaled size would not fit in int32.
  if (scale >= 2 && static_cast<int64_t>(page->width) * scale <= INT32_MAX &&
      static_cast<int64_t>(page->height) * scale <= INT32_MAX) {
    tarq_bitmap* big = keep_page(fattened_back_page, page->width * scale, page->height * scale, page->depth);
    if (!big) return;
    // Enlarging works on the page's own depth, so for 8-bit pages the palette conversion below
    // runs over the enlarged page.
    tarq_stretch_blit(page, big, 0, 0, big->width, big->height, 0);
    page = big;
  }
  if (page->depth == 8) {
    tarq_bitmap* out = keep_page(bmp32, page->width, page->height, 32);
    if (!out) return;
    uint32_t table[256];
    palette_to_argb(table);
    for (int32_t y = 0; y < page->height; y++) {
      const uint8_t* s = page->rows[y];
      uint32_t* d = tarq_row32(out, y);
      for (int32_t x = 0; x < page->width; x++) d[x] = table[s[x]];
    }
    page = out;
  }
  // Renderer-less windows and software_blit both write the window surface directly.
  if (cconfig.software_blit || !tarq_window.sdl_renderer) present_software(page);
  else present_renderer(page);
}
