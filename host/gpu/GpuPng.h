// Writing RGBA frames as PNG files (8 bits per channel, first row on top): the runner's last-frame
// switch and tests that keep what they drew.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// False (with the reason in error, when given) when the file cannot be written or the size is
// empty or does not match the data.
bool GpuPng_WriteRGBA(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba, size_t size,
                      std::string* error = nullptr);

// Decodes a PNG file held in memory into 8-bit RGBA texels (first row on top). The image is
// outside data: a damaged or truncated file, or one wider or taller than maxSide, gives false with
// the reason in error (when given), never a partial image.
bool GpuPng_ReadRGBA(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
                     std::string* error = nullptr, uint32_t maxSide = 16384);
