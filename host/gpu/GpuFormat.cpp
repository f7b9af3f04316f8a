/*
 * Sizes texel data: a format listed here has bytes per texel or per 4 x 4 block, never both.
 */
#include "host/gpu/GpuDevice.h"

uint32_t Gpu_FormatBytesPerTexel(EGpuFormat f) {
  switch (f) {
    case EGpuFormat::RGBA8:
    case EGpuFormat::BGRA8:
    case EGpuFormat::RGBA8UInt:
    case EGpuFormat::R32F:
    case EGpuFormat::D24S8:
      return 4;
    case EGpuFormat::R8:
      return 1;
    case EGpuFormat::RG8:
    case EGpuFormat::BGRA4:
    case EGpuFormat::R16F:
      return 2;
    case EGpuFormat::RG32F:
    case EGpuFormat::RGBA16F:
      return 8;
    case EGpuFormat::RGB32F:
      return 12;
    case EGpuFormat::RGBA32F:
      return 16;
    // Block-compressed formats land here too, so test for 0 before dividing a row pitch.
    default:
      return 0;
  }
}

// Partial blocks count whole: a 5 x 5 BC1 level takes 2 x 2 blocks, 32 bytes.
uint32_t Gpu_FormatBlockBytes(EGpuFormat f) {
  switch (f) {
    case EGpuFormat::BC1:
      return 8;
    case EGpuFormat::BC2:
    case EGpuFormat::BC3:
    case EGpuFormat::BC7:
      return 16;
    default:
      return 0;
  }
}

// An unlisted format also gives false.
bool Gpu_FormatIsCompressed(EGpuFormat f) { return Gpu_FormatBlockBytes(f) != 0; }
