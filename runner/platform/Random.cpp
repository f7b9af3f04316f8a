#include "runner/platform/Random.h"

namespace {

// One linear congruential step of the seeding: the new value is also the next step's input, so
// every word lies between 0 and 65535.
inline uint32_t SeedStep(uint32_t s) { return (s * 214013u + 2531011u) >> 16; }

// The state a process starts with is the state of seed 0, so draws made before start-up seeds the
// generator are still repeatable. Built at compile time: no static constructor order to worry about.
constexpr RandomState InitialState()
{
    RandomState r{};
    uint32_t s = 0;
    for (uint32_t& w : r.state) {
        s = (s * 214013u + 2531011u) >> 16;
        w = s;
    }
    r.index = 0;
    r.seed = 0;
    return r;
}

RandomState g_random = InitialState();

} // namespace

uint32_t Random_SetSeed(uint32_t seed)
{
    uint32_t s = seed;
    for (uint32_t& w : g_random.state) {
        s = SeedStep(s);
        w = s;
    }
    g_random.index = 0;
    g_random.seed = seed;
    return seed;
}

uint32_t Random_GetSeed() { return g_random.seed; }

// WELL512 step: the recurrence updates two words of the ring (the current one and the one before
// it, which becomes current) and returns the latter.
uint32_t Random_Next()
{
    uint32_t* st = g_random.state;
    uint32_t i = g_random.index & 15u;
    uint32_t a = st[i];
    uint32_t c = st[(i + 13u) & 15u];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = st[(i + 9u) & 15u];
    c ^= c >> 11;
    a = b ^ c;
    st[i] = a;
    const uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
    i = (i + 15u) & 15u;
    g_random.index = i;
    a = st[i];
    st[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return st[i];
}

uint32_t Random_Int(int32_t n)
{
    const uint32_t r = Random_Next();
    // |n| in unsigned arithmetic, so INT32_MIN gives 2^31 rather than overflowing.
    const uint32_t m = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    return m ? r % m : 0u;
}

double Random_Real(double x)
{
    const double u = double(Random_Next()) * (1.0 / 4294967296.0);
    return x == 1.0 ? u : u * x;
}

uint64_t Random_Draw63()
{
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next();
    return ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
}

int64_t Random_Int64(int64_t m)
{
    const uint64_t v = Random_Draw63();
    const uint64_t size = m < 0 ? 0ull - uint64_t(m) : uint64_t(m);
    if (!size) return 0;
    const uint64_t r = v % size; // below 2^63, so the negation below cannot overflow
    return m < 0 ? -int64_t(r) : int64_t(r);
}

uint64_t Random_Below(uint64_t span)
{
    const uint64_t v = Random_Draw63();
    return span ? v % span : v;
}

void Random_GetState(RandomState* out) { *out = g_random; }

void Random_SetState(const RandomState* in)
{
    g_random = *in;
    g_random.index &= 15u; // a record from outside never indexes past the ring
}
