// Writing RGBA frames as PNG files (8 bits per channel, first row on top): the runner's last-frame
// switch and tests that keep what they drew.
#pragma once
#include <cstdint>
#include <string>

// False (with the reason in error, when given) when the file cannot be written or the size is
// empty or does not match the data.
bool GpuPng_WriteRGBA(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba, size_t size,
                      std::string* error = nullptr);
