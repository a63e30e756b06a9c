// TGA and BMP images: saving, loading back, and refusing bad files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/gfx.h"
#include "engine/formats/tga_bmp.h"
#include "engine/io/file.h"
#include "engine/io/stream_values.h"
#include "engine/platform/present.h"
#include "engine/tarq.h"
#include "tests/support/temp_dir.h"

namespace {

using file_image = std::vector<uint8_t>;

// Reads the whole file into a byte vector; a failed read is recorded as a non-fatal failure naming
// the path, so the test goes on.
file_image file_bytes(const std::string& path) {
  std::string s;
  EXPECT_TRUE(tovo_test::read_file(path, &s)) << path;
  return file_image(s.begin(), s.end());
}

// ASSERT_TRUE inside a void helper only returns from this helper on failure; the calling test
// keeps running and must not rely on the file being there.
void put_file(const std::string& path, const file_image& b) {
  ASSERT_TRUE(tovo_test::write_file(path, std::string(b.begin(), b.end())));
}

// Loads a TGA from bytes held in memory and closes the memory file straight after, whether or not
// the load worked, so the caller holds only the returned bitmap, which is null on failure.
tarq_bitmap* tga_from(const file_image& b) {
  tarq_file* f = tarq_fopen_memory(b.data(), (int32_t)b.size());
  tarq_bitmap* bmp = tarq_load_tga_from_file(f, nullptr);
  tarq_fclose(f);
  return bmp;
}

// The BMP counterpart of tga_from, with the same close-after-load order and a null result on
// failure.
tarq_bitmap* bmp_from(const file_image& b) {
  tarq_file* f = tarq_fopen_memory(b.data(), (int32_t)b.size());
  tarq_bitmap* bmp = tarq_load_bmp_from_file(f);
  tarq_fclose(f);
  return bmp;
}

// A TGA header for the given type, depth, size, descriptor and colour map.
file_image tga_header(int type, int depth, int w, int h, int descriptor = 0, int map_len = 0, int map_bits = 0) {
  // Fills the 18-byte TGA header: byte 1 marks a colour map, 2 is the image type, 5-6 the map
  // length, 7 the map entry size, 12-15 width and height, 16 the depth, 17 the descriptor.
  // Multi-byte fields are little-endian, so a width of 300 becomes bytes 44 and 1.
  file_image b(18, 0);
  b[1] = map_len ? 1 : 0;
  b[2] = (uint8_t)type;
  b[5] = (uint8_t)map_len;
  b[6] = (uint8_t)(map_len >> 8);
  b[7] = (uint8_t)map_bits;
  b[12] = (uint8_t)w;
  b[13] = (uint8_t)(w >> 8);
  b[14] = (uint8_t)h;
  b[15] = (uint8_t)(h >> 8);
  b[16] = (uint8_t)depth;
  b[17] = (uint8_t)descriptor;
  return b;
}

// Writes v little-endian at offset at, so put32(b, 10, 54) leaves bytes 54, 0, 0, 0.
void put32(file_image& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

// Builds a 54-byte BMP header: pixel data offset 54 at byte 10, an info header size of 40 at 14,
// width at 18, height at 22, one plane at 26, and the bit count at 28. The file-size field is left
// at zero, and the good cases below still load with it.
file_image bmp_header(int32_t w, int32_t h, int bits = 24) {
  file_image b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, (uint32_t)w);
  put32(b, 22, (uint32_t)h);
  b[26] = 1;
  b[28] = (uint8_t)bits;
  return b;
}

// Installs a palette whose entry i is (i, i+1, i+2) as the video palette for each test and puts
// the previous one back afterwards. TearDown expects tarq_items_created back at its starting
// value, which the tests meet by destroying every bitmap they make.
struct Images : ::testing::Test {
  tovo_test::temp_dir dir;
  tarq_palette palette{};
  // Member initialisers run before SetUp, so this captures the palette from before the swap.
  tarq_palette* saved_palette = tarq_video.tarq_video_palette;
  int32_t objects = tarq_loop.tarq_items_created;
  void SetUp() override {
    for (int i = 0; i < 256; i++) {
      palette.rgb[i][0] = (uint8_t)i;
      palette.rgb[i][1] = (uint8_t)(i + 1);
      palette.rgb[i][2] = (uint8_t)(i + 2);
    }
    tarq_swap_video_palette(&palette);
  }
  void TearDown() override {
    tarq_swap_video_palette(saved_palette);
    EXPECT_EQ(tarq_loop.tarq_items_created, objects);
  }
};

TEST_F(Images, Tga8BitSavesWithTheVideoPaletteAndLoadsBack) {
  tarq_bitmap* b = tarq_create_bitmap(2, 2, 8);
  b->rows[0][0] = 1;
  b->rows[0][1] = 2;
  b->rows[1][0] = 3;
  b->rows[1][1] = 4;
  std::string path = dir.file("a.tga");
  ASSERT_EQ(tarq_save_tga(path.c_str(), b), 0);
  file_image f = file_bytes(path);
  // 18 header bytes, 256 palette entries of 3 bytes (768), then the 2x2 pixels at one byte each.
  ASSERT_EQ(f.size(), 18u + 768 + 4);
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[16], 8);
  // Entry 5 of the fixture palette is (5, 6, 7), and it is stored in blue, green, red order, so 7
  // comes first and 5 two bytes later.
  EXPECT_EQ(f[18 + 3 * 5], 7);  // entry 5: blue, green, red
  EXPECT_EQ(f[18 + 3 * 5 + 2], 5);
  // Rows are stored bottom-up, so the file starts with rows[1], whose first pixel is 3.
  EXPECT_EQ(f[18 + 768], 3);  // the bottom-left pixel first

  tarq_bitmap* back = tarq_load_tga(path.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->depth, 8);
  EXPECT_EQ(back->rows[0][0], 1);
  EXPECT_EQ(back->rows[1][1], 4);
  // The loaded colour map goes back to red, green, blue order in get_tga_palette.
  EXPECT_EQ(get_tga_palette()->rgb[5][0], 5);
  EXPECT_EQ(get_tga_palette()->rgb[5][2], 7);
  tarq_destroy_bitmap(back);
  tarq_destroy_bitmap(b);
}

TEST_F(Images, Tga32BitRoundTrip) {
  tarq_bitmap* b = tarq_create_bitmap(3, 2, 32);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) tarq_row32(b, y)[x] = 0x80102030u + (uint32_t)(y * 16 + x);
  std::string path = dir.file("b.tga");
  ASSERT_EQ(tarq_save_tga(path.c_str(), b), 0);
  file_image f = file_bytes(path);
  ASSERT_EQ(f.size(), 18u + 4 * 3 * 2);
  EXPECT_EQ(f[1], 0);
  EXPECT_EQ(f[2], 2);
  // The first stored pixel is (0, 1) = 0x80102040. Its low byte 0x40 comes first, and its fourth
  // byte 0x80 shows that alpha is written.
  EXPECT_EQ(f[18], 0x30 + 16);  // bottom row, blue byte first
  EXPECT_EQ(f[21], 0x80);
  tarq_bitmap* back = tarq_load_image(path.c_str());  // not a BMP: read as TGA
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->depth, 32);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(tarq_row32(back, y)[x], tarq_row32(b, y)[x]);
  tarq_destroy_bitmap(back);
  tarq_destroy_bitmap(b);
}

TEST_F(Images, TgaTopLeftOriginAndImageId) {
  // Descriptor bit 0x20 selects a top-left origin; the id length set next makes the loader skip
  // the three id bytes before the pixels.
  file_image f = tga_header(2, 32, 1, 2, 0x20);
  f[0] = 3;  // image id
  f.insert(f.end(), {'i', 'd', '!'});
  f.insert(f.end(), {1, 0, 0, 0, 2, 0, 0, 0});
  tarq_bitmap* b = tga_from(f);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(tarq_row32(b, 0)[0], 1u);  // the first stored row is the top row
  EXPECT_EQ(tarq_row32(b, 1)[0], 2u);
  tarq_destroy_bitmap(b);
}

TEST_F(Images, TgaColourMapsOfOtherSizesAreSkipped) {
  // A 2-entry map of 32-bit entries is 8 bytes that are skipped, so the single pixel byte 9 is
  // still found.
  file_image f = tga_header(1, 8, 1, 1, 0, 2, 32);
  f.insert(f.end(), 8, 0xEE);
  f.push_back(9);
  tarq_bitmap* b = tga_from(f);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->rows[0][0], 9);
  tarq_destroy_bitmap(b);

  // A 300-entry 24-bit map: the first 256 entries are kept.
  f = tga_header(1, 8, 1, 1, 0, 300, 24);
  // Each entry is stored as (i, 0, 0), which is blue = i. All 900 map bytes are consumed, so the
  // pixel 7 after them is read correctly.
  for (int i = 0; i < 300; i++) f.insert(f.end(), {(uint8_t)i, 0, 0});
  f.push_back(7);
  b = tga_from(f);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->rows[0][0], 7);
  EXPECT_EQ(get_tga_palette()->rgb[255][2], 255);
  tarq_destroy_bitmap(b);
}

TEST_F(Images, BadTgaFilesFailAndKeepThePalette) {
  // A snapshot of the palette, to show that no failed load below changes it.
  tarq_palette before = *get_tga_palette();
  file_image good = tga_header(1, 8, 2, 2, 0, 1, 24);
  // One map entry (1, 2, 3), stored blue first so its red is 3, then four pixel bytes.
  good.insert(good.end(), {1, 2, 3, 0, 0, 0, 0});
  file_image truncated_pixels(good.begin(), good.end() - 1);
  file_image bad_type = good;
  bad_type[2] = 10;  // run-length coded
  file_image bad_depth = good;
  bad_depth[16] = 16;
  file_image zero_width = tga_header(2, 32, 0, 5);
  // 65535 x 65535 at 32 bits, far more than the bytes present.
  file_image huge = tga_header(2, 32, 65535, 65535);
  file_image id_past_end = tga_header(2, 32, 1, 1);
  // An id length of 200 runs past the end of an 18-byte file.
  id_past_end[0] = 200;
  const file_image cases[] = {
      {},         file_image(good.begin(), good.begin() + 10), truncated_pixels, bad_type, bad_depth, zero_width, huge,
      id_past_end};
  // The case's size is printed so that a failing case can be told apart.
  for (const file_image& c : cases) EXPECT_EQ(tga_from(c), nullptr) << c.size();
  EXPECT_EQ(memcmp(get_tga_palette(), &before, sizeof before), 0);

  tarq_bitmap* b = tga_from(good);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(get_tga_palette()->rgb[0][0], 3);
  tarq_destroy_bitmap(b);
}

// Savers return 1 when they refuse: TGA refuses a 16-bit bitmap and BMP an 8-bit one, and neither
// leaves a file behind.
TEST_F(Images, SaversRefuse) {
  tarq_bitmap* b16 = tarq_create_bitmap(2, 2, 16);
  tarq_bitmap* b8 = tarq_create_bitmap(2, 2, 8);
  std::string path = dir.file("x");
  EXPECT_EQ(tarq_save_tga(path.c_str(), nullptr), 1);
  EXPECT_EQ(tarq_save_tga(path.c_str(), b16), 1);
  EXPECT_EQ(tarq_save_bmp(path.c_str(), nullptr), 1);
  EXPECT_EQ(tarq_save_bmp(path.c_str(), b8), 1);
  EXPECT_FALSE(tovo_test::file_exists(path));
  std::string no_dir = dir.file("missing/x");
  // The parent directory does not exist, so the save fails to open its file and reports 1.
  EXPECT_EQ(tarq_save_tga(no_dir.c_str(), b8), 1);
  tarq_destroy_bitmap(b16);
  tarq_destroy_bitmap(b8);
}

TEST_F(Images, BmpSavesUnpaddedRowsAndLoadsBack) {
  tarq_bitmap* b = tarq_create_bitmap(3, 1, 32);
  tarq_row32(b, 0)[0] = 0xFF112233u;
  tarq_row32(b, 0)[1] = 0x00445566u;
  tarq_row32(b, 0)[2] = 0xAA778899u;
  std::string path = dir.file("a.bmp");
  ASSERT_EQ(tarq_save_bmp(path.c_str(), b), 0);
  file_image f = file_bytes(path);
  // 54 header bytes plus 3 pixels of 3 bytes; the 9-byte row is not padded to a multiple of four.
  ASSERT_EQ(f.size(), 63u);
  EXPECT_EQ(f[2], 63);
  EXPECT_EQ(f[34], 48);
  // Pixels are written blue first, so 0x33 is at 54 and the red 0x11 at 56.
  EXPECT_EQ(f[54], 0x33);
  EXPECT_EQ(f[56], 0x11);
  tarq_bitmap* back = tarq_load_image(path.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->depth, 32);
  // Alpha is not kept through BMP, so the top byte comes back 0.
  EXPECT_EQ(tarq_row32(back, 0)[0], 0x00112233u);
  EXPECT_EQ(tarq_row32(back, 0)[1], 0x00445566u);
  EXPECT_EQ(tarq_row32(back, 0)[2], 0x00778899u);
  tarq_destroy_bitmap(back);

  // Bottom row first; pixels outside the clip rectangle are written black.
  tarq_destroy_bitmap(b);
  b = tarq_create_bitmap(2, 2, 32);
  // Pixel i goes to (i % 2, i / 2) as grey i+1: (0,0)=1, (1,0)=2, (0,1)=3, (1,1)=4.
  for (int i = 0; i < 4; i++) tarq_row32(b, i / 2)[i % 2] = 0x010101u * (uint32_t)(i + 1);
  tarq_set_clip(b, 0, 0, 1, 2);
  ASSERT_EQ(tarq_save_bmp(path.c_str(), b), 0);
  f = file_bytes(path);
  // Two rows of two pixels at 3 bytes each after the 54-byte header.
  ASSERT_EQ(f.size(), 54u + 12);
  EXPECT_EQ(f[54], 3);  // (0, 1)
  EXPECT_EQ(f[57], 0);  // (1, 1), clipped
  EXPECT_EQ(f[60], 1);  // (0, 0)
  tarq_destroy_bitmap(b);
}

TEST_F(Images, BmpReadsPaddedRowsTopDownFilesAndFollowsTheDataOffset) {
  file_image f = bmp_header(1, 2);
  // One 3-byte pixel per row, padded to 4 bytes; the first stored row is the bottom one, rows[1].
  f.insert(f.end(), {1, 2, 3, 0, 4, 5, 6, 0});  // rows padded to four file_image
  tarq_bitmap* b = bmp_from(f);
  ASSERT_NE(b, nullptr);
  // Bytes 1, 2, 3 are read as blue, green, red, giving 0x030201.
  EXPECT_EQ(tarq_row32(b, 1)[0], 0x030201u);
  EXPECT_EQ(tarq_row32(b, 0)[0], 0x060504u);
  tarq_destroy_bitmap(b);

  // A negative height makes the first stored row the top row, and offset 58 makes the loader skip
  // the four 9 bytes after the header.
  f = bmp_header(1, -2);
  put32(f, 10, 58);
  f.insert(f.end(), {9, 9, 9, 9, 1, 2, 3, 4, 5, 6});
  b = bmp_from(f);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(tarq_row32(b, 0)[0], 0x030201u);
  EXPECT_EQ(tarq_row32(b, 1)[0], 0x060504u);
  tarq_destroy_bitmap(b);
}

TEST_F(Images, BadBmpFilesFail) {
  file_image good = bmp_header(2, 2);
  good.insert(good.end(), 12, 0x40);
  // Returns a copy of good with one 32-bit field overwritten, so each case differs in a single
  // field.
  auto with = [&](size_t at, uint32_t v) {
    file_image b = good;
    put32(b, at, v);
    return b;
  };
  file_image not_bm = good;
  not_bm[1] = 'X';
  file_image bits32 = good;
  bits32[28] = 32;
  file_image huge = with(18, 0x7FFFFFFF);  // a size whose byte count passes 64 bits
  put32(huge, 22, 0x7FFFFFFF);
  const file_image cases[] = {{},
                              file_image(good.begin(), good.begin() + 53),
                              file_image(good.begin(), good.end() - 1),
                              not_bm,
                              bits32,
                              with(30, 1),            // compressed
                              with(46, 2),            // a colour table
                              with(18, 0),            // zero width
                              with(18, 0x80000000u),  // negative width
                              with(22, 0),            // zero height
                              with(22, 0x80000000u),
                              with(10, 20),     // data inside the header
                              with(10, 1000),   // data past the end
                              with(18, 40000),  // more rows than the file holds
                              huge};
  for (const file_image& c : cases) EXPECT_EQ(bmp_from(c), nullptr) << c.size();
  // The untouched file still loads, so each failure above comes from the changed field.
  tarq_bitmap* b = bmp_from(good);
  ASSERT_NE(b, nullptr);
  tarq_destroy_bitmap(b);
}

TEST_F(Images, LoadersLogAndFindVirtualDiskFiles) {
  std::string log_path = dir.file("log.txt");
  FILE* log = fopen(log_path.c_str(), "w+");
  ASSERT_NE(log, nullptr);
  // The engine's log is swapped in here and put back before fclose, so the engine is never left
  // holding the closed FILE.
  FILE* old_log = tarq_state.log_file;
  tarq_state.log_file = log;
  std::string missing = dir.file("none.tga");
  // The missing file is logged as not found twice, once by the BMP loader and once by the TGA
  // loader.
  EXPECT_EQ(tarq_load_image(missing.c_str()), nullptr);
  // Image type 3 is refused by the TGA loader and logged as a failure.
  file_image bad = tga_header(3, 8, 1, 1);
  put_file(dir.file("bad.tga"), bad);
  EXPECT_EQ(tarq_load_tga(dir.file("bad.tga").c_str()), nullptr);
  tarq_state.log_file = old_log;
  fclose(log);
  file_image text = file_bytes(log_path);
  std::string s(text.begin(), text.end());
  EXPECT_NE(s.find("tarq_load_bmp " + missing + " not found\n"), std::string::npos) << s;
  EXPECT_NE(s.find("tarq_load_tga " + missing + " not found\n"), std::string::npos) << s;
  EXPECT_NE(s.find("bad.tga [3 0]failed\n"), std::string::npos) << s;

  file_image tga = tga_header(2, 32, 1, 1);
  tga.insert(tga.end(), {1, 2, 3, 4});
  // The file is written to the virtual disk under a bare name, and tarq_load_image finds it there;
  // pixel bytes 1, 2, 3, 4 read little-endian give 0x04030201.
  tarq_file* v = tarq_fopen_vdisk("h22_image.tga", "wb");
  ASSERT_NE(v, nullptr);
  tarq_fwrite(tga.data(), 1, tga.size(), v);
  tarq_fclose(v);
  tarq_bitmap* b = tarq_load_image("h22_image.tga");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(tarq_row32(b, 0)[0], 0x04030201u);
  tarq_destroy_bitmap(b);
}

}  // namespace
