// A set of slot indices that finds its lowest member in a few word reads: one bit per slot, and
// above it summary levels in which a bit says that the word below it is not zero. Handle tables
// that reuse the lowest free slot keep their free slots here instead of scanning for a null one.
//
// Storage comes from the memory manager and is given back only by Release (no destructor: the
// process-wide tables holding a set outlive static destruction).
#pragma once
#include <cstdint>
#include <cstring>

#include "runner/platform/MemoryManager.h"

class FreeSlotSet {
public:
    // Makes room for indices below n; the new indices are not members.
    void Reserve(int32_t n)
    {
        if (n <= m_capacity) return;
        int64_t bits = n;
        for (int32_t l = 0; l < kLevels; ++l) {
            const int32_t words = int32_t((bits + 63) / 64);
            if (words > m_words[l]) {
                m_bits[l] = static_cast<uint64_t*>(KZ_REALLOC(m_bits[l], uint64_t(words) * sizeof(uint64_t)));
                std::memset(m_bits[l] + m_words[l], 0, size_t(words - m_words[l]) * sizeof(uint64_t));
                m_words[l] = words;
            }
            bits = words;
        }
        m_capacity = n;
    }

    // index must be below the reserved size.
    void Insert(int32_t index)
    {
        uint32_t i = uint32_t(index);
        for (int32_t l = 0; l < kLevels; ++l) {
            uint64_t& word = m_bits[l][i >> 6];
            const bool wasEmpty = word == 0;
            word |= uint64_t(1) << (i & 63);
            if (!wasEmpty) return; // the levels above already know this word
            i >>= 6;
        }
    }

    void Erase(int32_t index)
    {
        uint32_t i = uint32_t(index);
        for (int32_t l = 0; l < kLevels; ++l) {
            uint64_t& word = m_bits[l][i >> 6];
            word &= ~(uint64_t(1) << (i & 63));
            if (word != 0) return; // the word stays a member of the level above
            i >>= 6;
        }
    }

    // The lowest member, -1 when the set is empty.
    int32_t Lowest() const
    {
        if (m_capacity == 0) return -1;
        uint32_t i = 0;
        for (int32_t l = kLevels - 1; l >= 0; --l) {
            const uint64_t word = m_bits[l][i];
            if (word == 0) return -1; // only the top word can be zero on the way down
            i = i * 64 + uint32_t(__builtin_ctzll(word));
        }
        return int32_t(i);
    }

    void Release()
    {
        for (int32_t l = 0; l < kLevels; ++l) {
            KZ_FREE(m_bits[l]);
            m_bits[l] = nullptr;
            m_words[l] = 0;
        }
        m_capacity = 0;
    }

private:
    // 64^6 bits cover every non-negative int32; the top level is a single word.
    static constexpr int32_t kLevels = 6;
    uint64_t* m_bits[kLevels] = {};
    int32_t m_words[kLevels] = {};
    int32_t m_capacity = 0;
};
