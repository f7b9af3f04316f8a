#include "host/gpu/GpuPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// libpng reports errors by longjmp back into the function that set the jump point. Everything a
// reader or writer must read or free after such a jump lives in one of these heap objects made
// before the jump point, so no local variable of that function is read after the jump.
struct PngErrorState {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  if (state) state->message = text ? text : "libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// ---- writing ----

struct WriteJob : PngErrorState {
  GpuPngWriteSink sink = nullptr;
  void* user = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool rowMissing = false;  // the row source gave no row: the write ends as a failure
};

void WriteBytes(png_structp png, png_bytep bytes, png_size_t count) {
  auto* job = static_cast<WriteJob*>(png_get_io_ptr(png));
  if (!job->sink(job->user, bytes, count)) png_error(png, "write failed");
}

void FlushNothing(png_structp) {}

// ---- reading ----

enum class ReadMode { kHeader, kDecode };

struct ReadJob : PngErrorState {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  uint32_t width = 0, height = 0;
  std::vector<png_bytep> rows;
  uint8_t* out = nullptr;  // where the texels go
  std::string why;  // a refusal of ours (limits, size), as opposed to a libpng error
};

// The memory source: a read past the end of the data is an error, never a short read.
void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* job = static_cast<ReadJob*>(png_get_io_ptr(png));
  if (count > job->size - job->pos) png_error(png, "PNG data ends too early");
  std::memcpy(out, job->data + job->pos, count);
  job->pos += count;
}

// Deflate packs at most about 1032 bytes into one; the slack covers the zlib and chunk framing of
// small images.
constexpr uint64_t kMaxDeflateRatio = 1040;
constexpr uint64_t kDeflateSlack = 64 * 1024;

// The sizes the header promises, checked before a byte of texels is allocated.
bool CheckLimits(ReadJob* job, const GpuPngLimits& limits) {
  const uint64_t w = job->width, h = job->height;
  if (w == 0 || h == 0) return job->why = "PNG image is empty", false;
  if (w > limits.maxSide || h > limits.maxSide) return job->why = "PNG image size out of range", false;
  if (w * h * 4 > limits.maxBytes) return job->why = "PNG image too large", false;
  const uint64_t channels = png_get_channels(job->png, job->info);
  const uint64_t depth = png_get_bit_depth(job->png, job->info);
  const uint64_t raw = h * (1 + (w * channels * depth + 7) / 8);
  if (raw > uint64_t(job->size) * kMaxDeflateRatio + kDeflateSlack)
    return job->why = "PNG data too short for its image size", false;
  return true;
}

// Reads the header (kHeader) or the whole image into `out` (kDecode; `expectW` x `expectH` texels
// when `out` is given, else into `vec`). No automatic object with a destructor is made after the
// jump point: a libpng error jumps back over this function's frame.
bool RunRead(ReadJob* job, ReadMode mode, const GpuPngLimits* limits, uint8_t* out, uint32_t expectW,
             uint32_t expectH, std::vector<uint8_t>* vec, std::string* error) {
  if (!GpuPng_HasSignature(job->data, job->size)) return Fail(error, "not a PNG image");
  job->pos = 8;
  job->out = out;
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning);
  if (job->png) job->info = png_create_info_struct(job->png);
  if (!job->png || !job->info) {
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    return Fail(error, "out of memory");
  }
  if (setjmp(png_jmpbuf(job->png)) != 0) {
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    return Fail(error, job->message.empty() ? "damaged PNG image" : job->message);
  }
  png_set_read_fn(job->png, job, ReadBytes);
  png_set_sig_bytes(job->png, 8);
  // The limits below are ours; libpng's default would refuse a wide image the size reader must see.
  png_set_user_limits(job->png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(job->png, job->info);
  job->width = png_get_image_width(job->png, job->info);
  job->height = png_get_image_height(job->png, job->info);
  bool ok = true;
  if (mode == ReadMode::kDecode) {
    if (!CheckLimits(job, *limits)) {
      ok = false;
    } else if (job->out && (job->width != expectW || job->height != expectH)) {
      job->why = "PNG image size differs from the expected size";
      ok = false;
    }
  }
  if (ok && mode == ReadMode::kDecode) {
    const int type = png_get_color_type(job->png, job->info);
    const int depth = png_get_bit_depth(job->png, job->info);
    const bool trns = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    if (trns) png_set_tRNS_to_alpha(job->png);
    if (depth == 16) png_set_strip_16(job->png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job->png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    const size_t pitch = size_t(job->width) * 4;
    if (png_get_rowbytes(job->png, job->info) != pitch) {
      job->why = "PNG rows do not convert to RGBA";
      ok = false;
    } else {
      if (!job->out) {
        try {
          vec->assign(pitch * job->height, 0);
        } catch (const std::bad_alloc&) {
          vec->clear();
          job->why = "out of memory";
          ok = false;
        }
        job->out = ok ? vec->data() : nullptr;
      }
      if (ok) {
        job->rows.resize(job->height);
        for (uint32_t y = 0; y < job->height; ++y) job->rows[y] = job->out + pitch * y;
        png_read_image(job->png, job->rows.data());
      }
    }
  }
  png_destroy_read_struct(&job->png, &job->info, nullptr);
  if (!ok) return Fail(error, job->why);
  return true;
}

}  // namespace

bool GpuPng_WriteRowsToSink(GpuPngWriteSink sink, void* user, uint32_t width, uint32_t height, GpuPngRowSource row,
                            void* rowUser, std::string* error) {
  if (!sink) return Fail(error, "no output");
  if (width == 0 || height == 0 || !row) return Fail(error, "empty or mismatched image");
  auto job = std::make_unique<WriteJob>();
  job->sink = sink;
  job->user = user;
  job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job.get(), OnPngError, OnPngWarning);
  if (job->png) job->info = png_create_info_struct(job->png);
  if (!job->png || !job->info) {
    png_destroy_write_struct(&job->png, &job->info);
    return Fail(error, "out of memory");
  }
  if (setjmp(png_jmpbuf(job->png)) != 0) {
    png_destroy_write_struct(&job->png, &job->info);
    return Fail(error, job->message.empty() ? "libpng error" : job->message);
  }
  png_set_write_fn(job->png, job.get(), WriteBytes, FlushNothing);
  png_set_IHDR(job->png, job->info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // One filter for every row: libpng's default tries all five on each row and keeps the best, which
  // doubles the time of a frame for files a few per cent smaller (screen captures, the last frame).
  png_set_filter(job->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(job->png, job->info);
  for (uint32_t y = 0; y < height && !job->rowMissing; ++y) {
    const uint8_t* bytes = row(rowUser, y);
    if (!bytes) job->rowMissing = true;
    else png_write_row(job->png, bytes);
  }
  if (!job->rowMissing) png_write_end(job->png, nullptr);
  png_destroy_write_struct(&job->png, &job->info);
  if (job->rowMissing) return Fail(error, "a row could not be made");
  return true;
}

bool GpuPng_WriteRGBAToSink(GpuPngWriteSink sink, void* user, uint32_t width, uint32_t height, const uint8_t* rgba,
                            size_t size, std::string* error) {
  if (!sink) return Fail(error, "no output");
  if (width == 0 || height == 0 || !rgba || size != size_t(width) * height * 4)
    return Fail(error, "empty or mismatched image");
  struct Block {
    const uint8_t* rgba;
    size_t pitch;
  } block{rgba, size_t(width) * 4};
  return GpuPng_WriteRowsToSink(
      sink, user, width, height,
      [](void* b, uint32_t y) { return static_cast<Block*>(b)->rgba + size_t(y) * static_cast<Block*>(b)->pitch; },
      &block, error);
}

bool GpuPng_WriteRGBA(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba, size_t size,
                      std::string* error) {
  if (!path || !*path) return Fail(error, "no file name");
  if (width == 0 || height == 0 || !rgba || size != size_t(width) * height * 4)
    return Fail(error, "empty or mismatched image");
  FILE* file = std::fopen(path, "wb");
  if (!file) return Fail(error, std::string("cannot open ") + path);
  auto put = [](void* f, const uint8_t* bytes, size_t n) { return std::fwrite(bytes, 1, n, static_cast<FILE*>(f)) == n; };
  std::string why;
  bool ok = GpuPng_WriteRGBAToSink(put, file, width, height, rgba, size, &why);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    why = "write failed";
  }
  if (!ok) {
    std::remove(path);
    return Fail(error, why);
  }
  return true;
}

bool GpuPng_HasSignature(const uint8_t* data, size_t size) {
  return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool GpuPng_ReadSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::string* error) {
  if (!width || !height) return Fail(error, "no output");
  auto job = std::make_unique<ReadJob>();
  job->data = data;
  job->size = size;
  if (!RunRead(job.get(), ReadMode::kHeader, nullptr, nullptr, 0, 0, nullptr, error)) return false;
  *width = job->width;
  *height = job->height;
  return true;
}

bool GpuPng_ReadRGBA(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
                     std::string* error, const GpuPngLimits& limits) {
  if (!width || !height || !rgba) return Fail(error, "no output");
  auto job = std::make_unique<ReadJob>();
  job->data = data;
  job->size = size;
  std::vector<uint8_t> texels;
  if (!RunRead(job.get(), ReadMode::kDecode, &limits, nullptr, 0, 0, &texels, error)) return false;
  *width = job->width;
  *height = job->height;
  rgba->swap(texels);
  return true;
}

bool GpuPng_DecodeInto(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint8_t* rgba,
                       std::string* error, const GpuPngLimits& limits) {
  if (!rgba) return Fail(error, "no output");
  auto job = std::make_unique<ReadJob>();
  job->data = data;
  job->size = size;
  return RunRead(job.get(), ReadMode::kDecode, &limits, rgba, width, height, nullptr, error);
}
