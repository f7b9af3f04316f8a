#include "runner/graphics/ImageFormats.h"
#include "runner/file/FileResolve.h"

#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "host/gpu/GpuPng.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/platform/GameFolders.h"
#include "runner/platform/JobManager.h"

namespace {

uint32_t ReadLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}


int ClampInt(uint32_t v) { return v > 0x7FFFFFFFu ? 0x7FFFFFFF : int(v); }

// ---- GIF ----

struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Gives the next n bytes, or nothing (0) when fewer are left.
int GifRead(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  if (n < 0 || size_t(n) > s->size - s->pos) return 0;
  std::memcpy(out, s->data + s->pos, size_t(n));
  s->pos += size_t(n);
  return n;
}

GifFileType* GifOpen(GifSource* src) {
  int err = 0;
  return DGifOpen(src, GifRead, &err);
}

void GifClose(GifFileType* gif) {
  int err = 0;
  DGifCloseFile(gif, &err);
}

// Rows of an interlaced frame arrive in four passes: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
int InterlacedRow(int line, int height) {
  static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
    if (line < rows) return start[pass] + line * step[pass];
    line -= rows;
  }
  return -1;
}

// Only texels of the rectangle [x0, x1) x [y0, y1) can change: every texel further out has no opaque
// neighbour.
void Bleed(uint8_t* px, int w, int h, int x0, int y0, int x1, int y1) {
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
      uint8_t* p = px + (size_t(y) * w + x) * 4;
      if (p[3] != 0) continue;
      int sum[3] = {0, 0, 0}, n = 0;
      for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
        for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
          const uint8_t* q = px + (size_t(yy) * w + xx) * 4;
          if (q[3] == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += q[c];
          ++n;
        }
      if (n)
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(sum[c] / n);
    }
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void JpegOutput(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  Graphics_DebugPrintf("ReadJPEG :: %s\n", text);
}

// Warnings print once, as libjpeg's own handler does, except two that mean the scans do not hold
// the image: scan data ending at a marker before the image does (libjpeg would make every block
// after it from nothing, so a few hundred bytes could stand for a 16384 x 10000 image and seconds
// of decoding), and a progression that refines what no scan began. Both end the decode, as a file
// cut in its scan data does.
void JpegEmit(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages; the default trace level shows none
  const int code = cinfo->err->msg_code;
  if (code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION) JpegErrorExit(cinfo);
  if (cinfo->err->num_warnings++ == 0) cinfo->err->output_message(cinfo);
}

// The memory source hands libjpeg the whole buffer at once; asking for more, or skipping past the
// end, means the file is truncated and ends the decode.
void JpegInit(j_decompress_ptr) {}
void JpegTerm(j_decompress_ptr) {}
boolean JpegFill(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EOF);
  return FALSE;
}
void JpegSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  if (size_t(count) > cinfo->src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
  cinfo->src->next_input_byte += count;
  cinfo->src->bytes_in_buffer -= size_t(count);
}

// A hostile progressive file can ask for thousands of scans, each a pass over the whole image.
constexpr int kJpegMaxScans = 500;
// Every block of a Huffman-coded scan takes at least one bit, and one block of a component sampled
// a quarter as often as another covers 32 x 32 texels: 8192 texels per byte at the most. (An
// arithmetic-coded scan can take less; its decoder reads zeros past a marker without a warning, so
// this bound is what stops an image made from nothing there.) The slack covers headers and tables.
constexpr uint64_t kJpegMaxTexelsPerByte = 8192;
constexpr uint64_t kJpegTexelSlack = 64 * 1024;
void JpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number <= kJpegMaxScans) return;
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, "more than %d scans", kJpegMaxScans);
  std::longjmp(err->jump, 1);
}

// Everything the decode owns, so that the jump back frees it whatever step failed.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegError err;
  jpeg_source_mgr src;
  jpeg_progress_mgr progress;
  std::vector<uint8_t> line;
  uint8_t* pixels = nullptr;
  int width = -1, height = -1;
  // The decode refuses a larger image after the header; a size query takes any.
  ImageLimits limits{INT32_MAX, INT64_MAX};
};

// Reads the header (and with decode, the whole image). The jump point sits in this function;
// nothing with a destructor is made after it.
bool RunJpeg(JpegJob* job, const uint8_t* data, size_t size, bool decode) {
  job->cinfo.err = jpeg_std_error(&job->err.mgr);
  job->err.mgr.error_exit = JpegErrorExit;
  job->err.mgr.output_message = JpegOutput;
  job->err.mgr.emit_message = JpegEmit;
  if (setjmp(job->err.jump)) {
    Graphics_DebugPrintf("ReadJPEG :: %s\n", job->err.message);
    jpeg_destroy_decompress(&job->cinfo);
    std::free(job->pixels);
    job->pixels = nullptr;
    return false;
  }
  jpeg_create_decompress(&job->cinfo);
  job->cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
  job->progress.progress_monitor = JpegProgress;
  job->cinfo.progress = &job->progress;
  job->src.init_source = JpegInit;
  job->src.fill_input_buffer = JpegFill;
  job->src.skip_input_data = JpegSkip;
  job->src.resync_to_restart = jpeg_resync_to_restart;
  job->src.term_source = JpegTerm;
  job->src.next_input_byte = data;
  job->src.bytes_in_buffer = size;
  job->cinfo.src = &job->src;
  int r;
  while ((r = jpeg_read_header(&job->cinfo, TRUE)) == JPEG_HEADER_TABLES_ONLY) {
  }
  if (r != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  jpeg_calc_output_dimensions(&job->cinfo);
  if (!job->limits.Allows(job->cinfo.output_width, job->cinfo.output_height)) {
    std::snprintf(job->err.message, sizeof job->err.message, "image size %u x %u out of range",
                  unsigned(job->cinfo.output_width), unsigned(job->cinfo.output_height));
    std::longjmp(job->err.jump, 1);
  }
  job->width = int(job->cinfo.output_width);
  job->height = int(job->cinfo.output_height);
  if (!decode) {
    jpeg_destroy_decompress(&job->cinfo);
    return true;
  }
  if (uint64_t(job->width) * uint64_t(job->height) > uint64_t(size) * kJpegMaxTexelsPerByte + kJpegTexelSlack) {
    std::snprintf(job->err.message, sizeof job->err.message, "data too short for an image of %d x %d",
                  job->width, job->height);
    std::longjmp(job->err.jump, 1);
  }
  jpeg_start_decompress(&job->cinfo);
  const int comps = job->cinfo.output_components;
  const size_t w = job->cinfo.output_width;
  job->line.resize(w * size_t(comps));
  job->pixels = static_cast<uint8_t*>(std::calloc(w * job->cinfo.output_height, 4));
  if (!job->pixels) {
    std::snprintf(job->err.message, sizeof job->err.message, "out of memory");
    std::longjmp(job->err.jump, 1);
  }
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW row = job->line.data();
    const size_t y = job->cinfo.output_scanline;
    if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) break;
    uint8_t* out = job->pixels + y * w * 4;
    const uint8_t* in = job->line.data();
    for (size_t x = 0; x < w; ++x, out += 4) {
      if (comps == 1) {
        out[0] = out[1] = out[2] = in[x];
        out[3] = 255;
      } else if (comps == 3) {
        out[0] = in[x * 3];
        out[1] = in[x * 3 + 1];
        out[2] = in[x * 3 + 2];
        out[3] = 255;
      } else if (comps == 4) {
        std::memcpy(out, in + x * 4, 4);
      }
    }
  }
  jpeg_finish_decompress(&job->cinfo);
  jpeg_destroy_decompress(&job->cinfo);
  return true;
}

// ---- jobs ----

struct FormatJob {
  const uint8_t* data;
  size_t size;
  uint8_t flag;  // the caller's; the decoding does not use it
  ImageDecodeCallback callback;
  void* value;
  ImageLimits limits;
};

void RunGifJob(void* p) {
  auto* job = static_cast<FormatJob*>(p);
  int w = -1, h = -1;
  uint8_t* px = ReadGIF(job->data, job->size, &w, &h, true, job->limits);
  job->callback(px, px ? w : -1, px ? h : -1, job->value);
  delete job;
}

void RunJpegJob(void* p) {
  auto* job = static_cast<FormatJob*>(p);
  int w = -1, h = -1;
  uint8_t* px = ReadJPEG(job->data, job->size, &w, &h, job->limits);
  job->callback(px, px ? w : -1, px ? h : -1, job->value);
  delete job;
}

bool QueueFormatJob(JobCallback body, const uint8_t* data, size_t size, ImageDecodeCallback callback, void* value,
                    int32_t token, uint8_t flag, const ImageLimits& limits) {
  if (!data || !size || !callback) return false;
  auto* job = new FormatJob{data, size, flag, callback, value, limits};
  if (JobManager_Global().AddJob(body, job, token, nullptr, 0, false) < 0) {
    delete job;
    return false;
  }
  return true;
}

}  // namespace

// ---- DDS ----

bool DDS_ReadHeader(const uint8_t* data, size_t size, int* width, int* height, int* mipCount, uint32_t* format,
                    uint32_t* extraA, uint32_t* extraB) {
  if (!data || size < kDDSHeaderSize || ReadLe32(data + 4) != 124) return false;
  *height = ClampInt(ReadLe32(data + 12));
  *width = ClampInt(ReadLe32(data + 16));
  *mipCount = ClampInt(ReadLe32(data + 28));
  if (ReadLe32(data + 76) != 32 || ReadLe32(data + 80) != 4) return false;
  const uint32_t code = ReadLe32(data + 84);
  if (code == FourCC('D', 'X', 'T', '5')) {
    *format = 5;
    return true;
  }
  if (code == 0xFFFFFFFFu) {
    *format = kDDSFormatExtra;
    if (extraA) *extraA = ReadLe32(data + 32);
    if (extraB) *extraB = ReadLe32(data + 36);
    return true;
  }
  if (code == FourCC('D', 'X', '1', '0')) {
    if (size < kDDSHeaderSize + kDDSExtendedSize) return false;
    switch (ReadLe32(data + 128)) {
      case 98: case 99: *format = 16; break;
      case 71: case 72: *format = 1; break;
      case 74: case 75: *format = 3; break;
      case 77: case 78: *format = 5; break;
      default: break;  // accepted; the caller's format stands
    }
    return true;
  }
  return false;
}

size_t DDS_DataOffset(const uint8_t* data, size_t size) {
  if (!data || size < kDDSHeaderSize) return 0;
  if (ReadLe32(data + 84) == FourCC('D', 'X', '1', '0')) return size >= kDDSHeaderSize + kDDSExtendedSize ? kDDSHeaderSize + kDDSExtendedSize : 0;
  return kDDSHeaderSize;
}

uint64_t DDS_ChainBytes(int width, int height, int levels, uint32_t blockBytes) {
  uint64_t total = 0;
  uint64_t w = uint64_t(std::max(width, 1)), h = uint64_t(std::max(height, 1));
  for (int l = 0; l < levels; ++l) {
    total += ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    w = std::max<uint64_t>(1, w / 2);
    h = std::max<uint64_t>(1, h / 2);
  }
  return total;
}

uint8_t* DDS_CopyData(const uint8_t* data, size_t size, size_t* outSize) {
  *outSize = 0;
  const size_t offset = DDS_DataOffset(data, size);
  if (offset == 0 || size <= offset) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(size - offset));
  if (!block) return nullptr;
  std::memcpy(block, data + offset, size - offset);
  *outSize = size - offset;
  return block;
}

// ---- GIF ----

bool ReadGIFSize(const uint8_t* data, size_t size, int* width, int* height) {
  if (!data || !size) return false;
  GifSource src{data, size, 0};
  GifFileType* gif = GifOpen(&src);
  if (!gif) return false;
  *width = gif->SWidth;
  *height = gif->SHeight;
  GifClose(gif);
  return true;
}

namespace {
// One LZW code of at least 3 bits stands for at most 4096 indices (about 2730 texels per byte);
// the texels outside the first frame cost no data at all. A screen the data could not fill even at
// that rate (a 15-byte file declaring 14000 x 4000 empty texels) is refused, with room for the
// small frame on a larger screen that real files have.
constexpr uint64_t kGifMaxTexelsPerByte = 4096;
constexpr uint64_t kGifTexelSlack = 1024 * 1024;
}  // namespace

// Reads records up to the first frame and converts that frame line by line: only the frame's own
// rectangle is read, clipped to the screen, and no raster of the whole file is kept.
uint8_t* ReadGIF(const uint8_t* data, size_t size, int* width, int* height, bool bleed, const ImageLimits& limits) {
  if (!data || !size) return nullptr;
  GifSource src{data, size, 0};
  GifFileType* gif = GifOpen(&src);
  if (!gif) return nullptr;
  const int sw = gif->SWidth, sh = gif->SHeight;
  if (!limits.Allows(sw, sh)) {
    Graphics_DebugPrintf("ReadGIF :: screen size %d x %d out of range\n", sw, sh);
    GifClose(gif);
    return nullptr;
  }
  if (uint64_t(sw) * uint64_t(sh) > uint64_t(size) * kGifMaxTexelsPerByte + kGifTexelSlack) {
    Graphics_DebugPrintf("ReadGIF :: data too short for a screen of %d x %d\n", sw, sh);
    GifClose(gif);
    return nullptr;
  }
  auto* px = static_cast<uint8_t*>(std::calloc(size_t(sw) * size_t(sh), 4));
  if (!px) {
    GifClose(gif);
    return nullptr;
  }
  int transparent = -1;
  bool ok = false, frame = false;
  int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;  // the frame's rectangle
  std::vector<GifByteType> line;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) {
      ok = true;  // a file without frames: the all-zero screen
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
      bool first = true, bad = false;
      while (ext) {
        if (first && code == GRAPHICS_EXT_FUNC_CODE && ext[0] == 4 && (ext[1] & 1)) transparent = ext[4];
        first = false;
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          bad = true;
          break;
        }
      }
      if (bad) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) break;
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Width > kImageMaxSide || d.Height > kImageMaxSide) break;
    const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : d.ColorMap;
    line.assign(size_t(d.Width), 0);
    bool lines = true;
    for (int i = 0; i < d.Height; ++i) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
        lines = false;
        break;
      }
      const int y = d.Top + (d.Interlace ? InterlacedRow(i, d.Height) : i);
      if (!map || y < 0 || y >= sh) continue;
      for (int x = 0; x < d.Width; ++x) {
        const int sx = d.Left + x;
        if (sx < 0 || sx >= sw) continue;
        const int index = line[size_t(x)];
        uint8_t* p = px + (size_t(y) * sw + sx) * 4;
        if (index >= map->ColorCount) continue;  // past the map: transparent black
        const GifColorType& c = map->Colors[index];
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = index == transparent ? 0 : 255;
      }
    }
    ok = lines;
    frame = true;
    fx0 = d.Left, fy0 = d.Top, fx1 = d.Left + d.Width, fy1 = d.Top + d.Height;
    break;
  }
  GifClose(gif);
  if (!ok) {
    Graphics_DebugPrintf("ReadGIF :: a GIF error occured\n");
    std::free(px);
    return nullptr;
  }
  if (bleed && frame) Bleed(px, sw, sh, fx0 - 1, fy0 - 1, fx1 + 1, fy1 + 1);
  *width = sw;
  *height = sh;
  return px;
}

// ---- JPEG ----

uint8_t* ReadJPEG(const uint8_t* data, size_t size, int* width, int* height, const ImageLimits& limits) {
  if (!data || !size) return nullptr;
  auto job = std::make_unique<JpegJob>();
  job->limits = limits;
  if (!RunJpeg(job.get(), data, size, true)) return nullptr;
  *width = job->width;
  *height = job->height;
  return job->pixels;
}

bool ReadJPEGSize(const uint8_t* data, size_t size, int* width, int* height) {
  if (!data || !size) return false;
  auto job = std::make_unique<JpegJob>();
  if (!RunJpeg(job.get(), data, size, false)) return false;
  *width = job->width;
  *height = job->height;
  return true;
}

bool ReadGIFAsync(const uint8_t* data, size_t size, ImageDecodeCallback callback, void* value, int32_t taskToken,
                  uint8_t flag, const ImageLimits& limits) {
  return QueueFormatJob(RunGifJob, data, size, callback, value, taskToken, flag, limits);
}

bool ReadJPEGAsync(const uint8_t* data, size_t size, ImageDecodeCallback callback, void* value, int32_t taskToken,
                   uint8_t flag, const ImageLimits& limits) {
  return QueueFormatJob(RunJpegJob, data, size, callback, value, taskToken, flag, limits);
}

// ---- PNG writing ----

namespace {

// The rows of a picture that is transparent black around one block of texels.
struct PlacedRows {
  const uint8_t* block;
  int blockWidth, blockHeight, left, top, width;
  std::vector<uint8_t> row;  // width x 4 bytes, zero outside the block's columns (made when needed)
};

const uint8_t* PlacedRow(void* user, uint32_t y) {
  auto* p = static_cast<PlacedRows*>(user);
  const int64_t inBlock = int64_t(y) - p->top;
  if (p->left == 0 && p->blockWidth == p->width && inBlock >= 0 && inBlock < p->blockHeight)
    return p->block + size_t(inBlock) * size_t(p->blockWidth) * 4;
  // Made at the first row, once the PNG writer has taken the picture's size.
  if (p->row.empty()) {
    try {
      p->row.assign(size_t(p->width) * 4, 0);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  const size_t at = size_t(p->left) * 4, count = size_t(p->blockWidth) * 4;
  if (inBlock >= 0 && inBlock < p->blockHeight)
    std::memcpy(p->row.data() + at, p->block + size_t(inBlock) * count, count);
  else
    std::memset(p->row.data() + at, 0, count);
  return p->row.data();
}

}  // namespace

bool write_png_file(const char* name, const uint8_t* pixels, int width, int height) {
  return write_png_file_placed(name, pixels, width, height, 0, 0, width, height);
}

bool write_png_file_placed(const char* name, const uint8_t* block, int blockWidth, int blockHeight, int left, int top,
                           int width, int height) {
  if (!block || width <= 0 || height <= 0 || blockWidth <= 0 || blockHeight <= 0 || left < 0 || top < 0 ||
      int64_t(left) + blockWidth > width || int64_t(top) + blockHeight > height)
    return false;
  PlacedRows rows{block, blockWidth, blockHeight, left, top, width, {}};
  // Through the file-name resolver: the save area, or a whitelisted place; "" when refused.
  const std::string path = File_ResolveForWrite(name);
  if (path.empty()) {
    Graphics_DebugPrintf("[write_png_file] File %s could not be opened for writing\n", name ? name : "");
    return false;
  }
  File_CreateDirectoryForPath(path.c_str());
  FILE* file = File_OpenUtf8(path.c_str(), "wb");
  if (!file) {
    Graphics_DebugPrintf("[write_png_file] File %s could not be opened for writing\n", path.c_str());
    return false;
  }
  auto put = [](void* f, const uint8_t* bytes, size_t n) { return std::fwrite(bytes, 1, n, static_cast<FILE*>(f)) == n; };
  std::string why;
  bool ok = GpuPng_WriteRowsToSink(put, file, uint32_t(width), uint32_t(height), PlacedRow, &rows, &why);
  if (!ok) {
    if (why == "out of memory")
      Graphics_DebugPrintf("[write_png_file] png_create_write_struct failed\n");
    else
      Graphics_DebugPrintf("[write_png_file] Error during writing bytes (%s)\n", why.c_str());
  }
  if (std::fclose(file) != 0 && ok) {
    Graphics_DebugPrintf("[write_png_file] Error during end of write\n");
    ok = false;
  }
  return ok;
}
