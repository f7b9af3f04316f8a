// GIF and JPEG files made in memory for decoder tests and fuzz seeds, through giflib's and
// libjpeg's encoders, so a test states the palette indices or samples a file holds.
#pragma once
#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

struct CGifBuilder {
  int screenW = 4, screenH = 4;
  std::vector<uint8_t> palette;       // the file's map, 3 bytes per entry, padded to a power of two
  std::vector<uint8_t> framePalette;  // the frame's own map (none when empty)
  int transparent = -1;          // a graphic-control block marks this index transparent
  int left = 0, top = 0, w = 4, h = 4;
  bool interlace = false;
  std::vector<uint8_t> raster;  // w x h indices, top row first

  static int Put(GifFileType* gif, const GifByteType* bytes, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + n);
    return n;
  }
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, Put, &err);
    if (!gif) return out;
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = MakeMap(palette);
    ColorMapObject* frameMap = MakeMap(framePalette);
    EGifPutScreenDesc(gif, screenW, screenH, 8, 0, map);
    if (transparent >= 0) {
      const GifByteType gce[4] = {1, 0, 0, GifByteType(transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    EGifPutImageDesc(gif, left, top, w, h, interlace, frameMap);
    std::vector<int> order;
    if (interlace) {
      for (int pass = 0, starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2}; pass < 4; ++pass)
        for (int y = starts[pass]; y < h; y += steps[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < h; ++y) order.push_back(y);
    }
    for (int y : order) EGifPutLine(gif, const_cast<GifPixelType*>(raster.data() + size_t(y) * w), w);
    EGifCloseFile(gif, &err);
    if (map) GifFreeMapObject(map);
    if (frameMap) GifFreeMapObject(frameMap);
    return out;
  }
  static ColorMapObject* MakeMap(const std::vector<uint8_t>& p) {
    if (p.empty()) return nullptr;
    int n = 2;
    while (n * 3 < int(p.size())) n *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(n));
    for (size_t i = 0; i * 3 + 2 < p.size(); ++i) colours[i] = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
    return GifMakeMapObject(n, colours.data());
  }
};

// A JPEG of `components` (1 grey, 3 RGB) samples per texel at the given quality.
inline std::vector<uint8_t> Jpeg_Encode(const std::vector<uint8_t>& samples, int w, int h, int components,
                                        int quality = 100) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(c.next_scanline) * w * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}
