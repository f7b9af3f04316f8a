// The pictures of the 14 built-in particle shapes, drawn as 64 x 64 alpha masks (the runner draws
// them white, tinted by each particle's colour): 0 pixel, 1 disk, 2 square, 3 line, 4 star,
// 5 circle, 6 ring, 7 sphere, 8 flare, 9 spark, 10 explosion, 11 cloud, 12 smoke, 13 snow.
// Every mask is a pure function of the shape number, so the block is the same on every build.
#pragma once
#include <cstdint>

namespace kztools {

constexpr int kParticleShapeSize = 64;
constexpr int kParticleShapeCount = 14;

// Fills alpha[64 * 64] (rows top to bottom) with shape n's mask. False for n outside 0-13.
bool ParticleShape_Draw(int n, uint8_t* alpha);

}  // namespace kztools
