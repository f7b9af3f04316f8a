// Sound data for test data files: RIFF WAVE images of generated tones, and the length of a WAV or
// Ogg Vorbis image.
#pragma once

#include <cstdint>
#include <vector>

namespace kztools {

struct STone {
  double hz = 440.0;
  double seconds = 1.0;
  uint32_t rate = 48000;
  uint32_t channels = 1;  // 1 or 2 (both channels carry the same samples)
  uint32_t bits = 16;     // 8 or 16
  double amplitude = 0.5;
};

// frames = round(seconds x rate); sample n = amplitude x sin(2 pi hz n / rate), stored as
// lrint(v x 32767) for 16 bits and 128 + lrint(v x 127) for 8 bits.
std::vector<uint8_t> Tone_MakeWav(const STone& tone);

// A PCM WAV image with the given interleaved sample bytes.
std::vector<uint8_t> Wav_Make(uint32_t rate, uint32_t channels, uint32_t bits, const std::vector<uint8_t>& samples);

// Length in seconds of a PCM WAV image, or -1 when it is not one.
double Wav_LengthSeconds(const std::vector<uint8_t>& image);

// Length in seconds of an Ogg Vorbis image: the last page's granule position over the rate of its
// identification header; -1 when the pages do not hold together or it is not Vorbis. (The writer
// stores the image as it is; the runtime decodes it.)
double Ogg_LengthSeconds(const std::vector<uint8_t>& image);

}  // namespace kztools
