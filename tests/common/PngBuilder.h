// Hand-made PNG files for decoder tests: any colour type, bit depth, palette and transparency
// chunk, built chunk by chunk (zlib for the image data and the chunk CRCs), so a test states the
// exact samples a file holds and can forge headers that no writer would make.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct CPngBuilder {
  uint32_t width = 1, height = 1;
  uint8_t depth = 8, colourType = 6, interlace = 0;
  std::vector<uint8_t> palette;  // PLTE body (3 bytes per entry)
  std::vector<uint8_t> trns;     // tRNS body
  std::vector<uint8_t> rows;     // the raw scanlines, each with its filter byte first

  static void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
  }
  static void Chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    Be32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    Be32(out, uint32_t(crc));
  }
  // Row bytes of one scanline (without its filter byte).
  size_t RowBytes() const {
    static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    return (size_t(width) * channels[colourType] * depth + 7) / 8;
  }
  // Appends one scanline with filter 0.
  void Row(const std::vector<uint8_t>& bytes) {
    rows.push_back(0);
    rows.insert(rows.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, interlace});
    Chunk(out, "IHDR", ihdr);
    if (!palette.empty()) Chunk(out, "PLTE", palette);
    if (!trns.empty()) Chunk(out, "tRNS", trns);
    uLongf n = compressBound(uLong(rows.size()));
    std::vector<uint8_t> z(n);
    compress(z.data(), &n, rows.data(), uLong(rows.size()));
    z.resize(n);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
  }
};

// A width x height grey image of zero samples (8 bits), deflated a row at a time: even a
// 16384 x 16384 file (a few hundred KB, 1 GiB once decoded to RGBA) is never held raw.
inline std::vector<uint8_t> PngBlankGrey(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  CPngBuilder::Be32(ihdr, width);
  CPngBuilder::Be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
  CPngBuilder::Chunk(out, "IHDR", ihdr);
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  std::vector<uint8_t> row(size_t(width) + 1, 0), idat, piece(1 << 16);
  for (uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : uInt(row.size());
    int r;
    do {
      z.next_out = piece.data();
      z.avail_out = uInt(piece.size());
      r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.insert(idat.end(), piece.data(), piece.data() + (piece.size() - z.avail_out));
    } while (z.avail_out == 0 || (last && r != Z_STREAM_END));
  }
  deflateEnd(&z);
  CPngBuilder::Chunk(out, "IDAT", idat);
  CPngBuilder::Chunk(out, "IEND", {});
  return out;
}
