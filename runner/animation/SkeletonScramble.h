// The byte scramble of skeleton texts in the data file, shared by the runner and the data-file
// writer: each byte is offset by a running 8-bit key that starts at the seed and becomes
// key * (key + 1) after each byte; every text restarts at the seed.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kSkeletonScrambleSeed = 0x5B;

inline void Skeleton_Unscramble(uint8_t* p, size_t n) {
    uint8_t key = kSkeletonScrambleSeed;
    for (size_t i = 0; i < n; ++i) {
        p[i] = uint8_t(p[i] - key);
        key = uint8_t(unsigned(key) * (unsigned(key) + 1u));
    }
}

inline void Skeleton_Scramble(uint8_t* p, size_t n) {
    uint8_t key = kSkeletonScrambleSeed;
    for (size_t i = 0; i < n; ++i) {
        p[i] = uint8_t(p[i] + key);
        key = uint8_t(unsigned(key) * (unsigned(key) + 1u));
    }
}
