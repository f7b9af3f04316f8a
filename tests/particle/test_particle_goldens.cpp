// Seeded particle states against goldens computed by an independent model of the engine
// (tests/particle/golden/particle_model.py, which says how to regenerate them): one burst per
// region shape and distribution, and 20 update steps of a system with death, step and gravity.
// The scenarios below must match the model's. Integer fields compare exactly, float fields within
// 1e-4 (relative for large values).
#include <cmath>
#include <fstream>
#include <sstream>

#include "ParticleFixture.h"

using namespace parttest;

namespace {

// One block of a golden file: a header line and the particle lines that follow it, each kept as
// its row of numbers in file order.
struct Golden {
    std::string header;  // "case s d" or "step n count"
    std::vector<std::vector<double>> particles;
};

// A line starting with 'p' is a particle and joins the latest block; any other line that isn't
// empty opens a new block. A particle line therefore needs a header before it. If the file can't
// be opened the result is empty, and the callers' check on the number of blocks ends the test.
std::vector<Golden> ReadGoldens(const char* name)
{
    std::ifstream in(std::string(KZ_SOURCE_DIR) + "/tests/particle/golden/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<Golden> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == 'p') {
            // Skips the 'p' and the separator after it, so that only numbers are left to read.
            std::istringstream fields(line.substr(2));
            std::vector<double> v;
            double d;
            while (fields >> d) v.push_back(d);
            out.back().particles.push_back(v);
        } else {
            out.push_back({line, {}});
        }
    }
    return out;
}

// The order here is the column order of the golden files and also that of kFieldNames and of the
// integer indices in Compare. A field added or moved must change in all of them together.
std::vector<double> Fields(CParticle* p)
{
    return {double(p->type), double(p->age), double(p->life), p->x,     p->y,     p->speed, Particle_Direction(p),
            p->angle,        double(p->colour), p->alpha,      p->xSize, p->ySize, double(p->seed)};
}

const char* const kFieldNames[] = {"type",   "age",   "life",  "x",     "y",     "speed", "direction",
                                   "angle",  "colour", "alpha", "xsize", "ysize", "seed"};

void Compare(const std::vector<double>& want, CParticle* p, const std::string& where)
{
    const std::vector<double> got = Fields(p);
    ASSERT_EQ(want.size(), got.size()) << where;
    for (size_t k = 0; k < got.size(); ++k) {
        // Type, age, life, colour and seed. Doubles hold 32-bit integers exactly, so comparing
        // them for equality is sound.
        const bool integer = k == 0 || k == 1 || k == 2 || k == 8 || k == 12;
        if (integer) EXPECT_EQ(got[k], want[k]) << where << " " << kFieldNames[k];
        else EXPECT_NEAR(got[k], want[k], 1e-4 * std::max(1.0, std::fabs(want[k]))) << where << " " << kFieldNames[k];
    }
}

}  // namespace

TEST_F(ParticleTest, SeededEmissionInEachRegionShapeAndDistribution)
{
    const std::vector<Golden> goldens = ReadGoldens("emissions.txt");
    // Four shapes by three distributions, stored in the order of the loops below, so g runs along
    // with shape x 3 + dist.
    ASSERT_EQ(goldens.size(), 12u);
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 1, 3, 0, 0);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_Orientation(t, 10, 50, 0, 0, false);
    ParticleType_Life(t, 20, 40);
    ParticleType_Size(t, 0.5f, 1.5f, 0, 0);
    size_t g = 0;
    for (int32_t shape = 0; shape < 4; ++shape) {
        for (int32_t dist = 0; dist < 3; ++dist, ++g) {
            // Each burst has its own seed, 100 to 111 (shape 2 with distribution 1 gives 107), so
            // a wrong number of draws in one scenario can't disturb the next.
            Random_SetSeed(uint32_t(100 + shape * 3 + dist));
            const int32_t ps = ParticleSystem_Create(-1, false);
            const int32_t em = ParticleEmitter_Create(ps);
            ParticleEmitter_Region(ps, em, 10, 110, 20, 70, shape, dist);
            ParticleEmitter_Burst(ps, em, t, 6.0f);
            const std::string where = goldens[g].header;
            // Must stop the test on a mismatch, as the loop below indexes the golden rows by the
            // engine's own count.
            ASSERT_EQ(Count(ps, em), int32_t(goldens[g].particles.size())) << where;
            for (int32_t i = 0; i < Count(ps, em); ++i)
                Compare(goldens[g].particles[size_t(i)], Particle(ps, em, i), where + " particle " + std::to_string(i));
            ParticleSystem_Destroy(ps);
        }
    }
}

TEST_F(ParticleTest, TwentyStepsWithDeathStepAndGravity)
{
    const std::vector<Golden> goldens = ReadGoldens("update20.txt");
    ASSERT_EQ(goldens.size(), 20u);
    // Seeded once for all 20 steps: one draw too many or too few shifts the values of the steps
    // after it, so the order of draws in the engine is tested as well.
    Random_SetSeed(4242);
    // The order of creation fixes the type numbers, which the goldens compare as the first field,
    // so it can't be rearranged freely.
    const int32_t c = ParticleType_Create(), b = ParticleType_Create(), a = ParticleType_Create();
    ParticleType_Life(c, 3, 3);
    ParticleType_Speed(c, 0.5f, 0.5f, 0, 0);
    ParticleType_Direction(c, 90, 90, 0, 0);
    ParticleType_Colour1(c, 0x00FF00);
    ParticleType_Alpha1(c, 0.5f);
    ParticleType_Life(b, 4, 6);
    ParticleType_Speed(b, 1, 2, -0.1f, 0.5f);
    ParticleType_Direction(b, 0, 360, 2, 10);
    ParticleType_Size(b, 1, 1, -0.05f, 0.2f);
    ParticleType_Colour2(b, 0xFF0000, 0x0000FF);
    ParticleType_Alpha3(b, 1, 0.5f, 0);
    ParticleType_Life(a, 6, 10);
    ParticleType_Speed(a, 2, 4, 0, 0);
    ParticleType_Direction(a, 45, 135, 0, 0);
    ParticleType_Gravity(a, 0.3f, 270);
    ParticleType_Orientation(a, 0, 90, 5, 0, true);
    ParticleType_Death(a, 2, b);
    // One particle of c on a hit in a draw of 3, so about every third step of each a. Together
    // with the two b at each death, the update adds particles to the array it is working through.
    ParticleType_Step(a, -3, c);
    ParticleType_Colour3(a, 0xFFFFFF, 0x808080, 0x000000);
    ParticleType_Alpha2(a, 1, 0);
    const int32_t ps = ParticleSystem_Create(-1, false);
    const int32_t em = ParticleEmitter_Create(ps);
    ParticleEmitter_Region(ps, em, 0, 40, 0, 20, kPartRegionEllipse, kPartDistGaussian);
    // One particle, and a second one when the fraction draw is at most 0.5. The interval below is
    // drawn from 1 to 3 frames, so emission depends on the generator twice over.
    ParticleEmitter_Stream(ps, em, a, 1.5f);
    ParticleEmitter_Interval(ps, em, 1, 3, kPartUnitFrames);
    for (size_t step = 0; step < goldens.size(); ++step) {
        ParticleSystem_Update(ps);
        // Block 0 is the state after the first update, not the empty start.
        const Golden& g = goldens[step];
        ASSERT_EQ(Count(ps, em), int32_t(g.particles.size())) << g.header;
        for (int32_t i = 0; i < Count(ps, em); ++i)
            Compare(g.particles[size_t(i)], Particle(ps, em, i), g.header + " particle " + std::to_string(i));
    }
}
