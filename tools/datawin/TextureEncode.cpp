/*
 * Encodes RGBA pixels as texture files: a QOI variant, plain or packed with bzip2, raw texels,
 * GIF, JPEG, and DDS holding BC1, BC3 or BC7 blocks. On the DDS path Dds_Encode runs the levels:
 * Level cuts an image into 4x4 blocks and hands each to the block encoder of the format, Mip_Halve
 * makes the next smaller image, and Dds_Wrap puts the header before the collected blocks. The
 * encoders share no state between calls. Pixel input must hold width * height * 4 bytes, because
 * the loops index it by those sizes. A failure that is detected comes back as an empty vector.
 */
#include "tools/datawin/TextureEncode.h"

#include <bzlib.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace kztools {

namespace {

void Le16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(v >> s));
}

struct Texel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Texel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The result stays below 64, so used as an opcode byte it has its top two bits clear and cannot
// collide with the run and difference opcodes.
int Hash(const Texel& t) { return (t.r ^ t.g ^ t.b ^ t.a) & 63; }

// Takes runs of 1 to 8224. Up to 32 fit one byte; longer ones store run - 33 in 13 bits, high bits
// first: 300 gives 267 = 0x10B, written as 0x61 0x0B.
void EmitRun(std::vector<uint8_t>& out, uint32_t run) {
  if (run <= 32) {
    out.push_back(uint8_t(0x40 | (run - 1)));
  } else {
    const uint32_t n = run - 33;
    out.push_back(uint8_t(0x60 | (n >> 8)));
    out.push_back(uint8_t(n));
  }
}

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

// ---- block compression ----

uint16_t To565(int r, int g, int b) { return uint16_t((r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 | (b * 31 + 127) / 255); }
// Refills the lost low bits from the top ones so that the full range is reached: 31 becomes 248 |
// 7 = 255, and 0 stays 0.
std::array<int, 3> From565(uint16_t c) {
  const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

int Dist(const std::array<int, 3>& p, const uint8_t* t) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d += (p[size_t(c)] - t[c]) * (p[size_t(c)] - t[c]);
  return d;
}

// The colour part of BC1 and BC3. Four-colour mode unless `transparency` asks for the three-colour
// mode, where index 3 is transparent black for texels whose alpha is below 128.
void ColourBlock(const uint8_t* t, uint8_t out[8], bool transparency) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    // Transparent texels are left out of the bounds, since their colour is not kept and would only
    // stretch the palette.
    if (transparency && t[i * 4 + 3] < 128) continue;
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], int(t[i * 4 + c]));
      hi[c] = std::max(hi[c], int(t[i * 4 + c]));
    }
  }
  if (lo[0] > hi[0]) lo[0] = lo[1] = lo[2] = hi[0] = hi[1] = hi[2] = 0;  // every texel transparent
  uint16_t c0 = To565(hi[0], hi[1], hi[2]), c1 = To565(lo[0], lo[1], lo[2]);
  // The order of the endpoints is what tells a decoder the mode: c0 > c1 means four colours, c0 <=
  // c1 three colours plus transparent black. This must happen before the palette is built, as it
  // decides which end is index 0.
  if (transparency ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  const auto e0 = From565(c0), e1 = From565(c1);
  std::array<std::array<int, 3>, 4> pal;
  pal[0] = e0;
  pal[1] = e1;
  // Equal endpoints land in the three-colour branch even without transparency. Entries 0 to 2 are
  // then the same colour and the strict comparison below keeps index 0, which reads the same in
  // both modes.
  const bool four = c0 > c1;
  for (int c = 0; c < 3; ++c) {
    if (four) {
      pal[2][size_t(c)] = (2 * e0[size_t(c)] + e1[size_t(c)]) / 3;
      pal[3][size_t(c)] = (e0[size_t(c)] + 2 * e1[size_t(c)]) / 3;
    } else {
      pal[2][size_t(c)] = (e0[size_t(c)] + e1[size_t(c)]) / 2;
      pal[3][size_t(c)] = 0;
    }
  }
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0;
    if (!four && transparency && t[i * 4 + 3] < 128) {
      best = 3;
    } else {
      int bestD = INT_MAX;
      // In three-colour mode entry 3 is not offered to opaque texels: a black one would match it
      // exactly and turn transparent.
      for (int k = 0; k < (four ? 4 : 3); ++k) {
        const int d = Dist(pal[size_t(k)], t + i * 4);
        if (d < bestD) bestD = d, best = k;
      }
    }
    // Two bits per texel, with the first texel in the lowest bits.
    indices |= uint32_t(best) << (2 * i);
  }
  out[0] = uint8_t(c0);
  out[1] = uint8_t(c0 >> 8);
  out[2] = uint8_t(c1);
  out[3] = uint8_t(c1 >> 8);
  for (int k = 0; k < 4; ++k) out[4 + k] = uint8_t(indices >> (8 * k));
}

// 128 bits written from bit 0 upwards.
struct BitWriter {
  uint8_t* out;
  int pos = 0;
  // Writes the low bits of v, lowest first. It can only set bits, so the buffer has to be zeroed
  // beforehand.
  void Put(uint32_t v, int bits) {
    for (int i = 0; i < bits; ++i, ++pos)
      if (v >> i & 1) out[pos / 8] |= uint8_t(1 << (pos % 8));
  }
};

// Interpolation weights in 64ths. They are symmetric, weight[15 - k] = 64 - weight[k], and the end
// swap in Bc7_EncodeBlock depends on that.
const int kBc7Weights[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// Encodes one image block by block, left to right and top to bottom. Sizes are rounded up to whole
// blocks, and w and h must be at least 1 for the edge clamp to work.
std::vector<uint8_t> Level(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, uint32_t format) {
  const size_t blockBytes = format == 1 ? 8 : 16;
  std::vector<uint8_t> out;
  for (uint32_t by = 0; by < (h + 3) / 4; ++by)
    for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
      uint8_t block[64];
      for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
          // Blocks that reach past the image repeat its last column and row: at width 5 the second
          // block reads column 4 four times.
          const uint32_t sx = std::min(bx * 4 + x, w - 1), sy = std::min(by * 4 + y, h - 1);
          std::memcpy(block + (y * 4 + x) * 4, &rgba[(size_t(sy) * w + sx) * 4], 4);
        }
      uint8_t enc[16] = {};
      if (format == 1) Bc1_EncodeBlock(block, enc);
      else if (format == 5) Bc3_EncodeBlock(block, enc);
      else Bc7_EncodeBlock(block, enc);
      out.insert(out.end(), enc, enc + blockBytes);
    }
  return out;
}

}  // namespace

std::vector<uint8_t> Qoi_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {'f', 'i', 'o', 'q'};
  // Each size is stored in 16 bits, so neither may exceed 65535.
  Le16(out, width);
  Le16(out, height);
  Le32(out, 0);
  // The table starts as transparent black, so an image that opens with such a texel hits slot 0 at
  // once and emits the byte 0.
  Texel index[64] = {};
  // The texel before the first one counts as opaque black; an image that opens with it starts with
  // a run.
  Texel cur{0, 0, 0, 255};
  uint32_t run = 0;
  const size_t count = size_t(width) * height;
  for (size_t i = 0; i < count; ++i) {
    const Texel px{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
    if (px == cur) {
      // 8224 is the longest run EmitRun can store: 8224 - 33 = 8191 fills its 13 bits.
      if (++run == 8224) {
        EmitRun(out, run);
        run = 0;
      }
      continue;
    }
    // A pending run repeats the previous texel, so it must be written before the opcode that
    // changes that texel.
    if (run) {
      EmitRun(out, run);
      run = 0;
    }
    const int h = Hash(px);
    if (index[h] == px) {
      out.push_back(uint8_t(h));
      cur = px;
      continue;
    }
    // The differences wrap modulo 256: going from 255 to 1 is +2, and alpha from 255 to 0 is +1.
    // This lets large jumps across the ends use the short forms.
    const int dr = int8_t(px.r - cur.r), dg = int8_t(px.g - cur.g), db = int8_t(px.b - cur.b), da = int8_t(px.a - cur.a);
    // The forms are tried from shortest to longest. Differences are stored as plain two's
    // complement without a bias: dr 1, dg -1, db 0 gives 0x80 | 0x10 | 0x0C = 0x9C.
    if (da == 0 && In(dr, -2, 1) && In(dg, -2, 1) && In(db, -2, 1)) {
      out.push_back(uint8_t(0x80 | (dr & 3) << 4 | (dg & 3) << 2 | (db & 3)));
    } else if (da == 0 && In(dr, -16, 15) && In(dg, -8, 7) && In(db, -8, 7)) {
      out.push_back(uint8_t(0xC0 | (dr & 31)));
      out.push_back(uint8_t((dg & 15) << 4 | (db & 15)));
    } else if (In(dr, -16, 15) && In(dg, -16, 15) && In(db, -16, 15) && In(da, -16, 15)) {
      // Four 5-bit differences make 20 bits; the top 4 share the opcode byte and the other 16
      // follow, high byte first.
      const uint32_t bits = uint32_t(dr & 31) << 15 | uint32_t(dg & 31) << 10 | uint32_t(db & 31) << 5 | uint32_t(da & 31);
      out.push_back(uint8_t(0xE0 | bits >> 16));
      out.push_back(uint8_t(bits >> 8));
      out.push_back(uint8_t(bits));
    } else {
      // The last resort stores only the changed channels, whole. If just alpha goes from 255 to
      // 128, the output is 0xF1 0x80.
      const uint8_t flags = uint8_t((px.r != cur.r) << 3 | (px.g != cur.g) << 2 | (px.b != cur.b) << 1 | (px.a != cur.a));
      out.push_back(uint8_t(0xF0 | flags));
      if (flags & 8) out.push_back(px.r);
      if (flags & 4) out.push_back(px.g);
      if (flags & 2) out.push_back(px.b);
      if (flags & 1) out.push_back(px.a);
    }
    // Only texels written as a difference or as whole channels enter the table; a table hit
    // already matches its slot and a run adds nothing. A decoder has to keep its table in the same
    // way.
    index[h] = px;
    cur = px;
  }
  if (run) EmitRun(out, run);
  return out;
}

std::vector<uint8_t> Qoi_EncodeBz2(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  std::vector<uint8_t> inner = Qoi_Encode(rgba, width, height);
  std::vector<uint8_t> out = {'2', 'z', 'o', 'q'};
  Le16(out, width);
  Le16(out, height);
  // The size of the unpacked stream, including its own 12-byte header.
  Le32(out, uint32_t(inner.size()));
  // Room for bzip2's worst case, where data that does not compress grows slightly. The call
  // replaces packedSize with the length really used, which bounds the copy below.
  unsigned packedSize = unsigned(inner.size() + inner.size() / 100 + 600);
  std::vector<uint8_t> packed(packedSize);
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &packedSize,
                               reinterpret_cast<char*>(inner.data()), unsigned(inner.size()), 9, 0, 0) != BZ_OK)
    return {};
  out.insert(out.end(), packed.begin(), packed.begin() + packedSize);
  return out;
}

// Kind 1 packs each texel into 16 bits, 4 per channel, with blue lowest and alpha highest: r 255,
// g 128, b 0, a 255 becomes 0xFF80. Other kinds copy the bytes unchanged.
std::vector<uint8_t> Raw_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t kind) {
  std::vector<uint8_t> out = {'R', 'A', 'W', ' '};
  Le32(out, width);
  Le32(out, height);
  Le32(out, kind);
  const size_t count = size_t(width) * height;
  if (kind != 1) {
    out.insert(out.end(), rgba.begin(), rgba.begin() + long(count * 4));
    return out;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* t = &rgba[i * 4];
    Le16(out, uint32_t(t[2] >> 4) | uint32_t(t[1] >> 4) << 4 | uint32_t(t[0] >> 4) << 8 | uint32_t(t[3] >> 4) << 12);
  }
  return out;
}

std::vector<uint8_t> Gif_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, std::string* error) {
  // The map: index 0 is transparent when any texel is, then the colours in order of appearance.
  std::map<uint32_t, int> index;
  std::vector<GifColorType> colours;
  bool transparent = false;
  // This needs a pass of its own: index 0 must be reserved before the first colour gets its
  // number.
  for (size_t i = 0; i < size_t(width) * height; ++i) transparent |= rgba[i * 4 + 3] < 128;
  if (transparent) colours.push_back({0, 0, 0});
  std::vector<GifPixelType> raster(size_t(width) * height);
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint8_t* t = &rgba[i * 4];
    if (t[3] < 128) {
      raster[i] = 0;
      continue;
    }
    // Alpha is not part of the key, so texels that differ only in an alpha of 128 or more share
    // one entry.
    const uint32_t key = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16;
    auto it = index.find(key);
    if (it == index.end()) {
      // The limit counts the reserved entry too: a page with transparency can hold 255 colours.
      // Returning here leaks nothing, as the GIF is not open yet.
      if (colours.size() == 256) {
        if (error) *error = "more than 256 colours for a GIF page";
        return {};
      }
      it = index.emplace(key, int(colours.size())).first;
      colours.push_back({t[0], t[1], t[2]});
    }
    raster[i] = GifPixelType(it->second);
  }
  // A GIF colour map has a power of two entries, so the list is padded with black: 5 colours give
  // a map of 8.
  int n = 2;
  while (n < int(colours.size())) n *= 2;
  colours.resize(size_t(n), GifColorType{0, 0, 0});
  std::vector<uint8_t> out;
  int err = 0;
  // giflib hands its output to this callback, and UserData is the vector passed to EGifOpen.
  // Returning less than count would signal a write error.
  auto put = [](GifFileType* gif, const GifByteType* bytes, int count) {
    auto* o = static_cast<std::vector<uint8_t>*>(gif->UserData);
    o->insert(o->end(), bytes, bytes + count);
    return count;
  };
  GifFileType* gif = EGifOpen(&out, put, &err);
  if (!gif) return {};
  ColorMapObject* map = GifMakeMapObject(n, colours.data());
  // Transparency needs the 89a version, which must be chosen before the screen descriptor because
  // the file signature is written with it.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map);
  if (transparent) {
    // The first byte switches transparency on and the last names the transparent index, 0. The
    // extension applies to the image that follows, so it goes before the image descriptor.
    const GifByteType gce[4] = {1, 0, 0, 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  }
  EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr);
  for (uint32_t y = 0; y < height; ++y) EGifPutLine(gif, raster.data() + size_t(y) * width, int(width));
  EGifCloseFile(gif, &err);
  // giflib works on its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

std::vector<uint8_t> Jpeg_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // With mem null, libjpeg allocates the buffer and enlarges it as needed. Pointer and size are
  // final only after jpeg_finish_compress, and the buffer is freed by us, not by
  // jpeg_destroy_compress.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // or the defaults would replace it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = &rgba[size_t(c.next_scanline) * width * 4];
    // Alpha is dropped, not blended: the colour of a transparent texel is stored as it is.
    for (uint32_t x = 0; x < width; ++x) std::memcpy(&row[x * 3], src + x * 4, 3);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

void Bc1_EncodeBlock(const uint8_t texels[64], uint8_t out[8]) {
  bool transparency = false;
  // A single texel with alpha below 128 moves the whole block to three-colour mode, which leaves
  // its opaque texels one colour fewer.
  for (int i = 0; i < 16; ++i) transparency |= texels[i * 4 + 3] < 128;
  ColourBlock(texels, out, transparency);
}

void Bc3_EncodeBlock(const uint8_t texels[64], uint8_t out[16]) {
  int lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min(lo, int(texels[i * 4 + 3]));
    hi = std::max(hi, int(texels[i * 4 + 3]));
  }
  // Storing the larger alpha first selects the mode with six steps in between. For 255 and 0 the
  // palette is 255, 0, 218, 182, 145, 109, 72, 36.
  out[0] = uint8_t(hi);
  out[1] = uint8_t(lo);
  uint64_t bits = 0;
  // With equal ends all indices stay 0, which reads back as the first stored alpha.
  if (hi > lo) {
    int pal[8] = {hi, lo};
    for (int k = 1; k <= 6; ++k) pal[k + 1] = ((7 - k) * hi + k * lo) / 7;
    for (int i = 0; i < 16; ++i) {
      int best = 0, bestD = INT_MAX;
      for (int k = 0; k < 8; ++k) {
        const int d = std::abs(pal[k] - texels[i * 4 + 3]);
        if (d < bestD) bestD = d, best = k;
      }
      bits |= uint64_t(best) << (3 * i);
    }
  }
  for (int k = 0; k < 6; ++k) out[2 + k] = uint8_t(bits >> (8 * k));
  ColourBlock(texels, out + 8, false);
  // The colour part of BC3 is always read in four-colour mode: equal endpoints give index 0 only.
}

// Mode 6: one subset, RGBA endpoints of 7 bits plus a p-bit each, 4-bit indices.
void Bc7_EncodeBlock(const uint8_t texels[64], uint8_t out[16]) {
  int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 4; ++c) {
      lo[c] = std::min(lo[c], int(texels[i * 4 + c]));
      hi[c] = std::max(hi[c], int(texels[i * 4 + c]));
    }
  int q[2][4], p[2], e[2][4];
  const int* ends[2] = {lo, hi};
  for (int k = 0; k < 2; ++k) {
    int bestErr = INT_MAX;
    for (int pb = 0; pb < 2; ++pb) {
      int err = 0, v[4];
      for (int c = 0; c < 4; ++c) {
        // An endpoint value is v * 2 + pb, and one p-bit serves all four channels, so both are
        // tried and the smaller summed error wins. For 255, pb 0 reaches only 254 after the clamp
        // while pb 1 gives 127 * 2 + 1 = 255.
        v[c] = std::clamp((ends[k][c] - pb + 1) / 2, 0, 127);
        err += std::abs(v[c] * 2 + pb - ends[k][c]);
      }
      if (err < bestErr) {
        bestErr = err;
        p[k] = pb;
        for (int c = 0; c < 4; ++c) q[k][c] = v[c], e[k][c] = v[c] * 2 + pb;
      }
    }
  }
  int idx[16];
  for (int i = 0; i < 16; ++i) {
    int best = 0, bestD = INT_MAX;
    for (int k = 0; k < 16; ++k) {
      int d = 0;
      for (int c = 0; c < 4; ++c) {
        const int v = ((64 - kBc7Weights[k]) * e[0][c] + kBc7Weights[k] * e[1][c] + 32) >> 6;
        d += (v - texels[i * 4 + c]) * (v - texels[i * 4 + c]);
      }
      if (d < bestD) bestD = d, best = k;
    }
    idx[i] = best;
  }
  if (idx[0] & 8) {  // the first index has no top bit: swap the ends
    for (int c = 0; c < 4; ++c) std::swap(q[0][c], q[1][c]);
    std::swap(p[0], p[1]);
    // Swapping the ends mirrors the weights, so 15 - v selects the same colour as before and
    // brings the first index below 8.
    for (int& v : idx) v = 15 - v;
  }
  std::memset(out, 0, 16);
  BitWriter w{out};
  // Mode 6 is marked by six zero bits and then a one. With 56 endpoint bits, 2 p-bits and 3 + 15 *
  // 4 index bits the block comes to exactly 128.
  w.Put(1u << 6, 7);
  for (int c = 0; c < 4; ++c) {
    w.Put(uint32_t(q[0][c]), 7);
    w.Put(uint32_t(q[1][c]), 7);
  }
  w.Put(uint32_t(p[0]), 1);
  w.Put(uint32_t(p[1]), 1);
  w.Put(uint32_t(idx[0]), 3);
  for (int i = 1; i < 16; ++i) w.Put(uint32_t(idx[i]), 4);
}

std::vector<uint8_t> Mip_Halve(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, uint32_t* outW, uint32_t* outH) {
  // Odd sizes round down, so width 5 gives 2 and the last column is not sampled. A side of 1 stays
  // 1.
  const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
  std::vector<uint8_t> out(size_t(nw) * nh * 4);
  for (uint32_t y = 0; y < nh; ++y)
    for (uint32_t x = 0; x < nw; ++x)
      for (int c = 0; c < 4; ++c) {
        const uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        auto at = [&](uint32_t xx, uint32_t yy) { return int(rgba[(size_t(yy) * w + xx) * 4 + size_t(c)]); };
        int v;
        // When one side is 1, only the two texels along the other are averaged. For a 1 by 1 image
        // the clamp makes both the same texel, so it is copied.
        if (w == 1 || h == 1)
          v = (at(x0, y0) + (w == 1 ? at(x0, y1) : at(x1, y0))) / 2;
        else
          v = (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1)) / 4;
        out[(size_t(y) * nw + x) * 4 + size_t(c)] = uint8_t(v);
      }
  *outW = nw;
  *outH = nh;
  return out;
}

// Expects the blocks of all levels already joined, largest first, and takes the size of level 0.
// BC3 is named by the older DXT5 code; the other two formats need the DX10 extension, which
// follows the main header.
std::vector<uint8_t> Dds_Wrap(const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height, uint32_t format,
                              uint32_t levels) {
  if (format != 1 && format != 5 && format != 16) return {};
  const bool dx10 = format != 5;
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  Le32(out, 124);
  Le32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (levels > 1 ? 0x20000 : 0));
  Le32(out, height);
  Le32(out, width);
  const uint32_t blockBytes = format == 1 ? 8 : 16;
  // For BC1 at 5 by 5 this is 2 * 2 * 8 = 32 bytes.
  Le32(out, ((width + 3) / 4) * ((height + 3) / 4) * blockBytes);  // size of level 0
  Le32(out, 0);                                                     // depth
  Le32(out, levels);
  for (int i = 0; i < 11; ++i) Le32(out, 0);  // reserved
  Le32(out, 32);                              // pixel format size
  Le32(out, 4);                               // four-character code only
  if (dx10)
    out.insert(out.end(), {'D', 'X', '1', '0'});
  else
    out.insert(out.end(), {'D', 'X', 'T', '5'});
  for (int i = 0; i < 5; ++i) Le32(out, 0);                          // bit count and masks
  Le32(out, 0x1000 | (levels > 1 ? 0x400008 : 0));                   // caps
  for (int i = 0; i < 4; ++i) Le32(out, 0);                          // caps 2-4, reserved
  if (dx10) {
    Le32(out, format == 1 ? 71 : 98);  // DXGI format
    Le32(out, 3);                      // a 2-D texture
    Le32(out, 0);
    Le32(out, 1);  // array size
    Le32(out, 0);
  }
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

std::vector<uint8_t> Dds_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t format,
                                uint32_t levels) {
  if (format != 1 && format != 5 && format != 16) return {};
  // A level count of 0 is treated as 1.
  levels = std::max(levels, 1u);
  std::vector<uint8_t> blocks, level = rgba;
  uint32_t w = width, h = height;
  for (uint32_t l = 0; l < levels; ++l) {
    const std::vector<uint8_t> enc = Level(level, w, h, format);
    blocks.insert(blocks.end(), enc.begin(), enc.end());
    // Mip_Halve takes w and h by value, so they can also receive the new size. Once 1 by 1 is
    // reached, further levels repeat that size.
    if (l + 1 < levels) level = Mip_Halve(level, w, h, &w, &h);
  }
  return Dds_Wrap(blocks, width, height, format, levels);
}

}  // namespace kztools
