/*
 * Wraps libpng's simplified png_image API: PNG bytes in memory become 8-bit RGBA pixels, or just a
 * size and the box of visible pixels, and RGBA pixels become a PNG. Both readers work in two
 * steps: the header gives the size, which is checked before a pixel buffer is allocated, and then
 * the pixels are decoded. Failure comes back as false, with a message from the readers. No state
 * is kept between calls.
 */
#include "tools/datawin/Png.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace kztools {

bool Png_Inspect(const std::vector<uint8_t>& file, SPngInfo& info, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    error = std::string("not a readable PNG file: ") + image.message;
    return false;
  }
  // A small file can claim a huge size, so the limit is tested before allocating: 16384x16384
  // already needs 16384 * 16384 * 4 bytes, 1 GiB. The header step leaves libpng state allocated,
  // which must be freed on this exit.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    error = "PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " is not supported";
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("PNG decoding failed: ") + image.message;
    png_image_free(&image);
    return false;
  }
  info = SPngInfo{};
  info.width = image.width;
  info.height = image.height;
  // Start values that lose to the first visible pixel. Pixels at (2,3) and (5,1) give left 2, top
  // 1, right 5, bottom 3; with none, r stays -1 and the box in info stays zero.
  int32_t l = INT32_MAX, t = INT32_MAX, r = -1, b = -1;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      if (pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3] != 0) {
        l = std::min<int32_t>(l, x);
        r = std::max<int32_t>(r, x);
        t = std::min<int32_t>(t, y);
        b = std::max<int32_t>(b, y);
      }
  if (r >= 0) {
    info.anyOpaque = true;
    info.left = l;
    info.top = t;
    info.right = r;
    info.bottom = b;
  }
  return true;
}

bool Png_DecodeRGBA(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                    std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    error = std::string("not a readable PNG file: ") + image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    error = "PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " is not supported";
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // A failed decode leaves rgba resized; width and height are set on success only.
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    error = std::string("PNG decoding failed: ") + image.message;
    png_image_free(&image);
    return false;
  }
  width = image.width;
  height = image.height;
  return true;
}

bool Png_EncodeRGBA(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  if (rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  // One pass into a buffer of the largest size the image can take (a first pass only to learn the
  // size would compress every image twice).
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);  // left uninitialised: written before read
  // size goes in as the buffer's capacity and comes back as the number of bytes written.
  if (!buffer || !png_image_write_to_memory(&image, buffer.get(), &size, 0, rgba.data(), 0, nullptr)) return false;
  out.assign(buffer.get(), buffer.get() + size);
  return true;
}

}  // namespace kztools
