// The WELL512 generator against golden sequences, seeding, and state save and restore.
//
// The golden values were computed from the generator's original published formulation (the
// matrix-macro form of its authors' reference code, with z0..z2 and newV0/newV1), which is written
// differently from the runner's step; ReferenceWell512 below is that formulation, so each draw is
// also checked against a second, independent implementation.
#include "runner/platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The reference formulation: z0 = V[i-1], z1 = MAT0NEG(-16, V0) ^ MAT0NEG(-15, VM1),
// z2 = MAT0POS(11, VM2), newV1 = z1 ^ z2,
// newV0 = MAT0NEG(-2, z0) ^ MAT0NEG(-18, z1) ^ MAT3NEG(-28, z2) ^ MAT4NEG(-5, 0xda442d24, newV1).
struct ReferenceWell512 {
    uint32_t v[16];
    uint32_t i = 0;

    explicit ReferenceWell512(uint32_t seed)
    {
        uint64_t s = seed;
        for (uint32_t& w : v) {
            s = ((s * 214013u + 2531011u) & 0xFFFFFFFFu) >> 16;
            w = uint32_t(s);
        }
    }
    static uint32_t Mat0Neg(int t, uint32_t x) { return x ^ (x << -t); }
    static uint32_t Mat0Pos(int t, uint32_t x) { return x ^ (x >> t); }
    static uint32_t Mat3Neg(int t, uint32_t x) { return x << -t; }
    static uint32_t Mat4Neg(int t, uint32_t b, uint32_t x) { return x ^ ((x << -t) & b); }
    uint32_t Next()
    {
        uint32_t z0 = v[(i + 15) & 15];
        uint32_t z1 = Mat0Neg(-16, v[i]) ^ Mat0Neg(-15, v[(i + 13) & 15]);
        uint32_t z2 = Mat0Pos(11, v[(i + 9) & 15]);
        v[i] = z1 ^ z2;
        uint32_t newV1 = v[i];
        v[(i + 15) & 15] = Mat0Neg(-2, z0) ^ Mat0Neg(-18, z1) ^ Mat3Neg(-28, z2) ^ Mat4Neg(-5, 0xda442d24u, newV1);
        i = (i + 15) & 15;
        return v[i];
    }
};

struct Golden {
    uint32_t seed;
    uint32_t first[8];
    uint32_t thousandth;
};
constexpr Golden kGolden[] = {
    {0u,
     {0xcf0c5fec, 0xe6e40fce, 0x4d8d590e, 0xee447205, 0x8ca676e8, 0x53ea9f82, 0x77e5a50e, 0xa138bb3d},
     0x5eaf4a25},
    {12345u,
     {0x9f2e1bc8, 0xea6d9b00, 0x3610b680, 0x57740f7f, 0x855f164b, 0x7c933449, 0xb6eed111, 0xec909511},
     0xec6a2afe},
    {0xFFFFFFFFu,
     {0x012963b2, 0xd56008e0, 0xa3ed13c4, 0xc68d1b96, 0x0df8cfa6, 0x81a730e8, 0x1a0d6bee, 0x4dc5de40},
     0xcf33a145},
};

} // namespace

TEST(Random, MatchesGoldenSequencesAndTheReferenceFormulation)
{
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.seed);
        EXPECT_EQ(Random_SetSeed(g.seed), g.seed);
        EXPECT_EQ(Random_GetSeed(), g.seed);
        ReferenceWell512 ref(g.seed);
        for (int n = 0; n < 1000; ++n) {
            uint32_t got = Random_Next();
            ASSERT_EQ(got, ref.Next()) << "draw " << n;
            if (n < 8) {
                EXPECT_EQ(got, g.first[n]) << "draw " << n;
            }
            if (n == 999) {
                EXPECT_EQ(got, g.thousandth);
            }
        }
    }
}

// Fresh process state is the state of seed 0. A fresh state can only be observed in a new process,
// so this runs the check in a re-executed child (not a fork of this process, whose generator other
// tests have moved) that exits with 0 only when the first draw matches.
TEST(Random, ProcessStartsAsSeedZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RandomState st;
            Random_GetState(&st);
            bool ok = Random_GetSeed() == 0 && st.index == 0 && Random_Next() == 0xcf0c5fecu;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Random, SeedingKeepsEveryWordBelow65536)
{
    for (uint32_t seed : {0u, 1u, 7u, 65535u, 65536u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        Random_SetSeed(seed);
        RandomState st;
        Random_GetState(&st);
        EXPECT_EQ(st.index, 0u);
        EXPECT_EQ(st.seed, seed);
        for (uint32_t w : st.state) EXPECT_LT(w, 65536u) << "seed " << seed;
    }
}

TEST(Random, SaveAndRestoreRepeatsTheDraws)
{
    Random_SetSeed(424242);
    for (int i = 0; i < 37; ++i) Random_Next(); // an index in the middle of the ring
    RandomState saved;
    Random_GetState(&saved);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i) first.push_back(Random_Next());
    double r1 = Random_Real(10.0);
    uint32_t i1 = Random_Int(-7);

    // Reseeding elsewhere (as a replay would) must not matter once the state is put back.
    Random_SetSeed(99);
    Random_Next();
    Random_SetState(&saved);
    EXPECT_EQ(Random_GetSeed(), 424242u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random_Next(), first[size_t(i)]) << i;
    EXPECT_EQ(Random_Real(10.0), r1);
    EXPECT_EQ(Random_Int(-7), i1);

    // Two runs from the same seed agree.
    Random_SetSeed(5);
    std::vector<uint32_t> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random_Next());
    Random_SetSeed(5);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random_Next(), a[size_t(i)]);
}

TEST(Random, RestoredIndexStaysInsideTheRing)
{
    Random_SetSeed(3);
    RandomState st;
    Random_GetState(&st);
    st.index = 0xFFFFFFF0u; // a corrupt record
    Random_SetState(&st);
    Random_GetState(&st);
    EXPECT_LT(st.index, 16u);
    Random_Next();
}

TEST(Random, IntAndRealRanges)
{
    // Int of n and -n consume the same draw and give the same value (unsigned remainder of |n|).
    Random_SetSeed(77);
    std::vector<uint32_t> pos;
    for (int i = 0; i < 200; ++i) pos.push_back(Random_Int(5));
    Random_SetSeed(77);
    for (int i = 0; i < 200; ++i) {
        uint32_t v = Random_Int(-5);
        EXPECT_EQ(v, pos[size_t(i)]);
        EXPECT_LT(v, 5u);
    }
    // The extreme n: |INT32_MIN| = 2^31.
    Random_SetSeed(77);
    uint32_t raw = Random_Next();
    Random_SetSeed(77);
    EXPECT_EQ(Random_Int(INT32_MIN), raw % 0x80000000u);
    // Int of 0 is not used by callers; it still draws once and gives 0.
    Random_SetSeed(77);
    EXPECT_EQ(Random_Int(0), 0u);
    ReferenceWell512 after(77);
    after.Next();
    EXPECT_EQ(Random_Next(), after.Next());

    // Real: next x 2^-32 x x; of 1 it never reaches 1.
    Random_SetSeed(1234);
    ReferenceWell512 ref(1234);
    for (int i = 0; i < 5000; ++i) {
        double r = Random_Real(1.0);
        EXPECT_EQ(r, std::ldexp(double(ref.Next()), -32));
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
    Random_SetSeed(1234);
    ReferenceWell512 ref2(1234);
    EXPECT_EQ(Random_Real(3.5), std::ldexp(double(ref2.Next()), -32) * 3.5);
}

// The 63-bit draw: two outputs, the first the low word, bit 63 cleared. Random_Int64 keeps the sign
// of its bound and reaches |INT64_MIN| without overflow; Random_Below(0) is the draw itself.
TEST(Random, SixtyThreeBitDrawsAndTheirBounds)
{
    ReferenceWell512 ref(777);
    auto draw63 = [&ref] {
        const uint64_t low = ref.Next();
        const uint64_t high = ref.Next();
        return ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
    };
    Random_SetSeed(777);
    EXPECT_EQ(Random_Draw63(), draw63());
    const struct {
        int64_t m;
    } bounds[] = {{10}, {-10}, {1}, {-1}, {INT64_MAX}, {INT64_MIN}, {3}};
    for (const auto& b : bounds) {
        const uint64_t v = draw63();
        const uint64_t size = b.m < 0 ? 0ull - uint64_t(b.m) : uint64_t(b.m);
        const int64_t expect = b.m < 0 ? -int64_t(v % size) : int64_t(v % size);
        const int64_t got = Random_Int64(b.m);
        EXPECT_EQ(got, expect) << b.m;
        if (b.m > 0) EXPECT_TRUE(got >= 0 && got < b.m) << b.m;
        else EXPECT_TRUE(got <= 0 && got > b.m) << b.m;
    }
    EXPECT_EQ(Random_Below(0), draw63());
    EXPECT_EQ(Random_Below(1), (draw63(), 0u));
    EXPECT_EQ(Random_Below(1000), draw63() % 1000);
    // m = 0 still draws twice and gives 0, so the sequence stays in step.
    EXPECT_EQ(Random_Int64(0), 0);
    draw63();
    EXPECT_EQ(Random_Next(), ref.Next());
}
