// The NeuQuant colour quantiser (see NeuQuant.h).
#include "runner/graphics/NeuQuant.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kCycles = 100;
// The radius carries 6 fraction bits so that small reductions are not lost: 2048 less 2048 / 30 =
// 68 is 1980, which reads as radius 30.
constexpr int32_t kRadiusBiasShift = 6;
constexpr int32_t kInitialBiasedRadius = 32 << kRadiusBiasShift;  // 2048
constexpr int32_t kRadiusDecrease = 30;
constexpr int32_t kInitialAlpha = 1 << 10;                        // 1024
constexpr double kGamma = 1024.0;
constexpr double kBeta = 1.0 / 1024.0;
// The product is 1: in each contest an entry's bias grows by its frequency, and the nearest
// entry's bias drops by 1.
constexpr double kBetaGamma = kBeta * kGamma;
constexpr int32_t kMaxNetPos = NeuQuant::kNetSize - 1;

inline void Channels(uint32_t p, double* c0, double* c1, double* c2)
{
    *c0 = double((p >> 16) & 0xFF);
    *c1 = double((p >> 8) & 0xFF);
    *c2 = double(p & 0xFF);
}

}  // namespace

// Lays entries 3-255 out as a grey ramp from 0 to about 254 with equal frequencies and no bias. It
// discards all earlier learning, so one object can serve many images.
void NeuQuant::Setup()
{
    for (int32_t c = 0; c < 3; ++c) {
        m_net[0][c] = 0;
        m_net[1][c] = 255;
        m_net[2][c] = 0;
    }
    for (int32_t i = kReserved; i < kNetSize; ++i) {
        const double v = double(i - kReserved) * 255.0 / double(kNetSize - kReserved);
        m_net[i][0] = m_net[i][1] = m_net[i][2] = v;
    }
    for (int32_t i = 0; i < kNetSize; ++i) {
        m_freq[i] = 1.0 / kNetSize;
        m_bias[i] = 0;
    }
}

// The best biased entry of 3-255; frequencies and biases move towards the nearest one.
int32_t NeuQuant::Contest(double c0, double c1, double c2)
{
    // Distance is the sum of the channel differences. The nearest entry pays with its bias, but
    // the entry returned for training is the one with the least distance minus bias. Entries that
    // seldom win gain bias, at first about 0.004 a contest, until they are chosen too, which keeps
    // the palette from crowding round a few common colours.
    double bestd = 1e30, bestBiasd = 1e30;
    int32_t bestPos = -1, bestBiasPos = -1;
    for (int32_t i = kReserved; i < kNetSize; ++i) {
        const double* n = m_net[i];
        const double dist = std::fabs(n[0] - c0) + std::fabs(n[1] - c1) + std::fabs(n[2] - c2);
        if (dist < bestd) {
            bestd = dist;
            bestPos = i;
        }
        const double biasDist = dist - m_bias[i];
        if (biasDist < bestBiasd) {
            bestBiasd = biasDist;
            bestBiasPos = i;
        }
        m_freq[i] -= kBeta * m_freq[i];
        m_bias[i] += kBetaGamma * m_freq[i];
    }
    m_freq[bestPos] += kBeta;
    m_bias[bestPos] -= kBetaGamma;
    return bestBiasPos;
}

// Moves the entry the fraction a of the way to the sample: 100 towards 200 with a 0.25 gives 125.
// With a from 0 to 1 the channels stay within 0-255.
void NeuQuant::AlterSingle(double a, int32_t i, double c0, double c1, double c2)
{
    double* n = m_net[i];
    n[0] -= a * (n[0] - c0);
    n[1] -= a * (n[1] - c1);
    n[2] -= a * (n[2] - c2);
}

void NeuQuant::AlterNeighbours(double a, int32_t radius, int32_t i, double c0, double c1, double c2)
{
    // Both bounds are exclusive, so radius - 1 entries change on each side and the reserved
    // entries 0-2 are never reached.
    const int32_t lo = i - radius > kReserved - 1 ? i - radius : kReserved - 1;
    const int32_t hi = i + radius < kNetSize ? i + radius : kNetSize;
    // The radius must not be 0, as r2 is a divisor. The pull fades with the square of q, which
    // starts at 0 for the adjacent entries: at radius 32 they get the full a, and the pair at q 16
    // gets 0.75 a.
    const double r2 = double(radius) * double(radius);
    int32_t j = i + 1, k = i - 1, q = 0;
    while (j < hi || k > lo) {
        const double f = a * (r2 - double(q) * double(q)) / r2;
        ++q;
        if (j < hi) AlterSingle(f, j++, c0, c1, c2);
        if (k > lo) AlterSingle(f, k--, c0, c1, c2);
    }
}

void NeuQuant::Learn(const uint32_t* pixels, int32_t count, int32_t sampleFactor)
{
    // Runs even for null or empty input, so the map and index are then built from the starting
    // ramp.
    Setup();
    if (sampleFactor < 1) sampleFactor = 1;
    if (pixels && count > 0) {
        const int32_t alphaDecrease = 30 + (sampleFactor - 1) / 3;
        const int32_t samples = count / sampleFactor;
        // With fewer than kCycles samples the published algorithm divides by zero: one step per
        // sample instead.
        int32_t delta = samples / kCycles;
        if (delta < 1) delta = 1;
        int32_t alpha = kInitialAlpha;
        int32_t biasedRadius = kInitialBiasedRadius;
        int32_t radius = biasedRadius >> kRadiusBiasShift;
        // Radius 1 would give AlterNeighbours an empty range, so it counts as 0 and the call is
        // skipped.
        if (radius <= 1) radius = 0;
        int32_t step;
        // A prime that does not divide count shares no factor with it, so the walk reaches every
        // pixel before repeating one. For a count of 998, which is 2 x 499, the step is 491.
        if (count % 499 != 0) step = 499;
        else if (count % 491 != 0) step = 491;
        else if (count % 487 != 0) step = 487;
        else step = 503;
        int64_t pos = 0;
        for (int32_t i = 0; i < samples;) {
            double c0, c1, c2;
            Channels(pixels[pos], &c0, &c1, &c2);
            // Stored before the reserved check below, so the first sample always matches a
            // reserved entry and trains nothing.
            if (i == 0) {
                m_net[2][0] = c0;
                m_net[2][1] = c1;
                m_net[2][2] = c2;
            }
            // Exact comparison works because samples are whole numbers and training never alters
            // these entries. A pixel equal to one of them leaves the network, its frequencies and
            // its biases alone.
            int32_t winner = -1;
            for (int32_t r = 0; r < kReserved; ++r)
                if (m_net[r][0] == c0 && m_net[r][1] == c1 && m_net[r][2] == c2) {
                    winner = r;
                    break;
                }
            if (winner < 0) winner = Contest(c0, c1, c2);
            if (winner >= kReserved) {
                const double a = double(alpha) / double(kInitialAlpha);
                AlterSingle(a, winner, c0, c1, c2);
                if (radius > 0) AlterNeighbours(a, radius, winner, c0, c1, c2);
            }
            // An image smaller than the step needs several subtractions: with count 100, position
            // 499 wraps to 99.
            pos += step;
            while (pos >= count) pos -= count;
            ++i;
            if (i % delta == 0) {
                // Whole-number division stops the decay once alpha is below alphaDecrease, so the
                // rate never reaches 0. The first reduction at factor 1 is 1024 / 30 = 34, leaving
                // 990.
                alpha -= alpha / alphaDecrease;
                biasedRadius -= biasedRadius / kRadiusDecrease;
                radius = biasedRadius >> kRadiusBiasShift;
                if (radius <= 1) radius = 0;
            }
        }
    }
    for (int32_t i = 0; i < kNetSize; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            // Rounds to nearest; the 0-255 range matters because BuildIndex uses channel 1 as an
            // array index.
            int32_t v = int32_t(m_net[i][c] + 0.5);
            m_map[i][c] = v < 0 ? 0 : v > 255 ? 255 : v;
        }
        m_map[i][3] = i;
    }
    BuildIndex();
}

// Sorts the map by channel 1 and indexes the runs of each channel-1 value.
void NeuQuant::BuildIndex()
{
    // Black stays at position 0, but white and the background can move, so their positions must be
    // found through Map.
    int32_t previous = 0, start = 0;
    for (int32_t i = 0; i < kNetSize; ++i) {
        int32_t smallPos = i;
        int32_t smallVal = m_map[i][1];
        for (int32_t j = i + 1; j < kNetSize; ++j)
            if (m_map[j][1] < smallVal) {
                smallPos = j;
                smallVal = m_map[j][1];
            }
        if (smallPos != i)
            for (int32_t c = 0; c < 4; ++c) {
                const int32_t t = m_map[i][c];
                m_map[i][c] = m_map[smallPos][c];
                m_map[smallPos][c] = t;
            }
        // A finished run is indexed at its middle, and absent values point to the start of the
        // next run. With four entries of green 0 followed by green 5, index 0 holds 2 and indices
        // 1 to 4 hold 4.
        if (smallVal != previous) {
            m_greenIndex[previous] = (start + i) >> 1;
            for (int32_t j = previous + 1; j < smallVal; ++j) m_greenIndex[j] = i;
            previous = smallVal;
            start = i;
        }
    }
    m_greenIndex[previous] = (start + kMaxNetPos) >> 1;
    // Values above the greatest green start Map at the last entry.
    for (int32_t j = previous + 1; j < 256; ++j) m_greenIndex[j] = kMaxNetPos;
}

// Reads the same sorted map as Map, so the positions Map returns index this palette directly.
// Channels are reversed from blue first to red first.
void NeuQuant::Palette(uint8_t rgb[kNetSize * 3]) const
{
    for (int32_t i = 0; i < kNetSize; ++i) {
        rgb[i * 3 + 0] = uint8_t(m_map[i][2]);
        rgb[i * 3 + 1] = uint8_t(m_map[i][1]);
        rgb[i * 3 + 2] = uint8_t(m_map[i][0]);
    }
}

int32_t NeuQuant::Map(uint32_t pixel) const
{
    const int32_t c0 = int32_t((pixel >> 16) & 0xFF);
    const int32_t c1 = int32_t((pixel >> 8) & 0xFF);
    const int32_t c2 = int32_t(pixel & 0xFF);
    // 1000 is above the largest possible distance, 3 x 255 = 765, so the first entry examined is
    // always taken.
    int32_t bestd = 1000, best = 0;
    int32_t i = m_greenIndex[c1];
    int32_t j = i - 1;
    // Searches outwards from the green index, one entry up and one down per turn. The map is
    // sorted by green, so once the green difference alone reaches bestd, nothing further that way
    // can be nearer and that side ends. Both sides share bestd, so a good match on one shortens
    // the other.
    while (i < kNetSize || j >= 0) {
        if (i < kNetSize) {
            const int32_t* p = m_map[i];
            int32_t dist = p[1] - c1;
            if (dist >= bestd) {
                i = kNetSize;
            } else {
                ++i;
                // Negative when c1 is above every green in the map, as the scan then starts at an
                // entry below it.
                if (dist < 0) dist = -dist;
                dist += std::abs(p[0] - c0);
                if (dist < bestd) {
                    dist += std::abs(p[2] - c2);
                    if (dist < bestd) {
                        bestd = dist;
                        // i has already moved on, hence the 1 taken off.
                        best = i - 1;
                    }
                }
            }
        }
        if (j >= 0) {
            const int32_t* p = m_map[j];
            int32_t dist = c1 - p[1];
            if (dist >= bestd) {
                j = -1;
            } else {
                --j;
                if (dist < 0) dist = -dist;
                dist += std::abs(p[0] - c0);
                if (dist < bestd) {
                    dist += std::abs(p[2] - c2);
                    if (dist < bestd) {
                        bestd = dist;
                        best = j + 1;
                    }
                }
            }
        }
    }
    return best;
}
