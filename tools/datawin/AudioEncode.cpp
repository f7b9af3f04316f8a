/*
 * Builds PCM WAV images byte by byte in little-endian order, and measures WAV and Ogg Vorbis
 * images from their headers without decoding a sample. Tone_MakeWav computes the sample bytes and
 * passes them to Wav_Make, which puts the header in front. The two length functions step from one
 * chunk or page to the next and give -1 when a declared size runs past the image.
 */
#include "tools/datawin/AudioEncode.h"

#include <cmath>
#include <cstring>

namespace kztools {

namespace {
void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
}  // namespace

std::vector<uint8_t> Wav_Make(uint32_t rate, uint32_t channels, uint32_t bits, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> o;
  // Bytes per frame: 2 channels of 16 bits give 4, so the byte rate at 48000 Hz is 192000.
  const uint32_t block = channels * (bits / 8);
  o.insert(o.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this word: 4 for WAVE, 24 for the fmt chunk, 8 for the data header, then
  // the samples and their pad byte.
  Put32(o, uint32_t(36 + samples.size() + (samples.size() & 1)));
  o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(o, 16);
  Put16(o, 1);
  Put16(o, channels);
  Put32(o, rate);
  Put32(o, rate * block);
  Put16(o, block);
  Put16(o, bits);
  o.insert(o.end(), {'d', 'a', 't', 'a'});
  Put32(o, uint32_t(samples.size()));
  o.insert(o.end(), samples.begin(), samples.end());
  if (samples.size() & 1) o.push_back(0);
  return o;
}

std::vector<uint8_t> Tone_MakeWav(const STone& t) {
  const uint64_t frames = uint64_t(std::llround(t.seconds * double(t.rate)));
  std::vector<uint8_t> samples;
  samples.reserve(size_t(frames * t.channels * (t.bits / 8)));
  for (uint64_t n = 0; n < frames; ++n) {
    const double v = t.amplitude * std::sin(2.0 * M_PI * t.hz * double(n) / double(t.rate));
    for (uint32_t c = 0; c < t.channels; ++c) {
      if (t.bits == 8) {
        // 8-bit WAV samples are unsigned with silence at 128, so amplitude 1 spans 1 to 255; a
        // larger amplitude would wrap in the cast.
        samples.push_back(uint8_t(128 + std::lrint(v * 127.0)));
      } else {
        const int16_t s = int16_t(std::lrint(v * 32767.0));
        Put16(samples, uint16_t(s));
      }
    }
  }
  return Wav_Make(t.rate, t.channels, t.bits, samples);
}

double Wav_LengthSeconds(const std::vector<uint8_t>& w) {
  if (w.size() < 12 || std::memcmp(w.data(), "RIFF", 4) || std::memcmp(w.data() + 8, "WAVE", 4)) return -1.0;
  size_t p = 12;
  uint32_t rate = 0, block = 0;
  while (p + 8 <= w.size()) {
    const uint32_t size = Get32(&w[p + 4]);
    const size_t body = p + 8;
    // The loop condition keeps body within the image, so this subtraction cannot wrap, whereas
    // body + size could where size_t is 32 bits.
    if (size > w.size() - body) return -1.0;
    if (!std::memcmp(&w[p], "fmt ", 4) && size >= 16) {
      rate = Get32(&w[body + 4]);
      block = Get16(&w[body + 12]);
    } else if (!std::memcmp(&w[p], "data", 4)) {
      // A data chunk met before fmt finds both values still zero and gives -1. The integer
      // division drops a trailing partial frame.
      return rate && block ? double(size / block) / double(rate) : -1.0;
    }
    p = body + size + (size & 1);
  }
  return -1.0;
}

// Pages: "OggS", version, type, granule (8), serial, sequence, checksum, segment count, segment
// table, body. The first page's first packet is the identification header ("\x01vorbis", version,
// channels, rate).
double Ogg_LengthSeconds(const std::vector<uint8_t>& o) {
  uint32_t rate = 0;
  int64_t granule = -1;
  size_t p = 0;
  while (p + 27 <= o.size()) {
    if (std::memcmp(&o[p], "OggS", 4)) return -1.0;
    const size_t segments = o[p + 26];
    if (p + 27 + segments > o.size()) return -1.0;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += o[p + 27 + s];
    const size_t start = p + 27 + segments;
    if (body > o.size() - start) return -1.0;
    if (p == 0) {
      if (body < 16 || std::memcmp(&o[start], "\x01vorbis", 7)) return -1.0;
      rate = Get32(&o[start + 12]);
    }
    uint64_t g = 0;
    for (int b = 7; b >= 0; --b) g = g << 8 | o[p + 6 + size_t(b)];
    // A granule of all ones marks a page on which no packet ends, so the last real position is
    // kept.
    if (g != ~uint64_t(0)) granule = int64_t(g);
    p = start + body;
  }
  // The loop also stops when fewer than 27 bytes remain, so p short of the end means a cut-off
  // page header.
  if (p != o.size() || rate == 0 || granule < 0) return -1.0;
  return double(granule) / double(rate);
}

}  // namespace kztools
