// MurmurHash3, x86 32-bit variant, as published (text map keys hash with seed 0).
#pragma once
#include <cstdint>

uint32_t MurmurHash3_x86_32(const void* bytes, int n, uint32_t seed);
