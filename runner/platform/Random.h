// The runner's one pseudo-random generator: WELL512 (the 512-bit member of the WELL family, 32-bit
// form with tempering mask 0xDA442D24), seeded through a linear congruential sequence. Every random
// draw of the game goes through it (the random built-ins, particles, data-structure shuffles), and
// input playback and rollback save and restore its whole state so replays draw the same numbers.
// The C library's own generator is seeded separately and is not this one.
//
// Main-thread only; there is no lock.
#pragma once
#include <cstdint>

// The generator's whole state, in the order the save record keeps it: the 16 state words, the
// index, the last seed given.
struct RandomState {
    uint32_t state[16];
    uint32_t index;
    uint32_t seed;
};

// Fills the state from the seed (every word ends up below 65536), index 0, remembers the seed;
// returns the seed.
uint32_t Random_SetSeed(uint32_t seed);
// The seed last given to Random_SetSeed (0 at process start).
uint32_t Random_GetSeed();
// The next 32-bit output.
uint32_t Random_Next();
// The next output modulo |n| (unsigned remainder), a number from 0 to |n| - 1. Callers never pass 0;
// for 0 the draw is still made (so the sequence stays in step) and 0 is returned.
uint32_t Random_Int(int32_t n);
// The next output x 2^-32 x x: a number in [0, x) for positive x.
double Random_Real(double x);
// A 63-bit draw: two outputs, the first the low word, the second the high word, bit 63 cleared.
uint64_t Random_Draw63();
// Random_Draw63 modulo |m| with the sign of m: [0, m - 1] for positive m, [m + 1, 0] for negative
// m (|INT64_MIN| taken as 2^63). m = 0 still draws and gives 0.
int64_t Random_Int64(int64_t m);
// Random_Draw63 modulo span, a number in [0, span - 1]; span 0 stands for 2^64 (the draw itself).
uint64_t Random_Below(uint64_t span);
// Copies the whole state out / back in.
void Random_GetState(RandomState* out);
void Random_SetState(const RandomState* in);
