#include "host/gpu/GpuPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct PngErrorState {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  if (state) state->message = text ? text : "libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

// libpng reports errors by longjmp; everything that must be freed afterwards is made before the
// setjmp point, so the jump leaks nothing.
bool GpuPng_WriteRGBA(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba, size_t size,
                      std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!path || !*path) return fail("no file name");
  if (width == 0 || height == 0 || !rgba || size != size_t(width) * height * 4) return fail("empty or mismatched image");
  FILE* file = std::fopen(path, "wb");
  if (!file) return fail(std::string("cannot open ") + path);
  PngErrorState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba + size_t(y) * width * 4);
  bool ok = false;
  if (png && info) {
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, file);
      png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      png_write_image(png, rows.data());
      png_write_end(png, nullptr);
      ok = true;
    }
  } else {
    state.message = "out of memory";
  }
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    state.message = "write failed";
  }
  if (!ok) {
    std::remove(path);
    return fail(state.message);
  }
  return true;
}

// The simplified libpng reader checks the signature, every chunk's length and CRC, and converts
// any colour type and bit depth to RGBA8. The size is checked before the texels are allocated, so
// a forged header cannot ask for gigabytes.
bool GpuPng_ReadRGBA(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
                     std::string* error, uint32_t maxSide) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!data || size < 8 || !width || !height || !rgba) return fail("not a PNG image");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return fail(image.message[0] ? image.message : "not a PNG image");
  if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide) {
    png_image_free(&image);
    return fail("PNG image size out of range");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> texels(size_t(PNG_IMAGE_SIZE(image)));
  if (!png_image_finish_read(&image, nullptr, texels.data(), 0, nullptr)) {
    std::string why = image.message[0] ? image.message : "damaged PNG image";
    png_image_free(&image);
    return fail(why);
  }
  *width = image.width;
  *height = image.height;
  rgba->swap(texels);
  return true;
}
