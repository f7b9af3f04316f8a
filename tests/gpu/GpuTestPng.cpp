/*
 * Writes and reads 8-bit RGBA PNG files through libpng, with pixels held as tightly packed rows,
 * top first; both functions report failure by returning false, after closing whatever they opened.
 */
#include "gpu/GpuTestPng.h"

#include <png.h>

#include <cstdio>

bool TestPng_Write(const std::string& path, uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info skips setjmp, so png_jmpbuf never sees a null png. Any libpng error below jumps
  // back here with a non-zero value and takes this cleanup path.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // rgba must hold w * h * 4 bytes; the size_t cast keeps the row offset from wrapping in 32 bits.
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * w * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(f);
  return true;
}

bool TestPng_Read(const std::string& path, uint32_t* w, uint32_t* h, std::vector<uint8_t>* rgba) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  // No conversions are requested, so only this layout gives the 4 bytes per pixel assumed below;
  // on refusal *w and *h are already set.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  // Sized before decoding because rows land in place: at width 64, row 2 starts at byte 512.
  rgba->assign(size_t(*w) * *h * 4, 0);
  for (uint32_t y = 0; y < *h; ++y) png_read_row(png, rgba->data() + size_t(y) * *w * 4, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}
