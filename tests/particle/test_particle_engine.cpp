// The particle engine: spawning, emission, aging with death and step spawning, delays and
// intervals, emitter slots, colour modes and type defaults.
#include <cmath>
#include <functional>

#include "ParticleFixture.h"
#include "common/ConsoleCapture.h"
#include "runner/platform/ErrorHook.h"
#include "runner/platform/MemoryManager.h"

using namespace parttest;

namespace {

// A type that lives long and stands still.
int32_t StillType(int32_t life = 1000)
{
    // Low and high life are the same number, so a particle of this type lives exactly that many
    // aging passes and the cases can count deaths step by step.
    const int32_t t = ParticleType_Create();
    ParticleType_Life(t, life, life);
    return t;
}

// A system with one emitter over a region.
struct Rig {
    int32_t ps, em;
};
Rig MakeRig(float x0 = 0, float x1 = 0, float y0 = 0, float y1 = 0, int32_t shape = 0, int32_t dist = 0)
{
    // The system is new and this is its only emitter, so particles made later with
    // ParticleSystem_CreateParticles, which names no emitter, are found in r.em too. With the
    // default region of zeros a burst lands at the origin. The rig isn't destroyed here; cases
    // that make several rigs rely on each one starting with a count of 0.
    Rig r;
    r.ps = ParticleSystem_Create(-1, false);
    r.em = ParticleEmitter_Create(r.ps);
    ParticleEmitter_Region(r.ps, r.em, x0, x1, y0, y1, shape, dist);
    return r;
}

// The next draws of the generator without using them up.
RandomState Peek() {
    // A case seeds the generator, takes this copy, makes the draw it expects the engine to make,
    // then puts the copy back with Random_SetState so that the engine meets the same draw.
    RandomState s;
    Random_GetState(&s);
    return s;
}

}  // namespace

// The engine's edge cases, one row each.
TEST_F(ParticleTest, EngineEdgeCases)
{
    using Case = std::pair<const char*, std::function<void(ParticleTest&)>>;
    // The rows are lambdas without captures, so they reach the fixture's helpers through the
    // reference f. An ASSERT that fails returns from its own lambda only: the rest of that row is
    // skipped and the loop at the end goes on with the next one.
    const std::vector<Case> cases = {
        {"life 0: born with life 0, gone after the first aging pass",
         [](ParticleTest& f) {
             const int32_t t = StillType(0);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 5, 5, t, 1);
             ASSERT_EQ(f.Count(r.ps, r.em), 1);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->life, 0);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
         }},
        {"death -3 spawns for about a third of the deaths",
         [](ParticleTest& f) {
             const int32_t b = StillType();
             const int32_t a = StillType(1);
             // A negative number is a chance: -3 asks for one particle when a draw out of 3 hits,
             // where a positive number is a plain count.
             ParticleType_Death(a, -3, b);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 0, 0, a, 3000);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.CountOfType(r.ps, a), 0);
             // 3000 deaths at one in three give 1000 on average, with a standard deviation of
             // about 26 (the root of 3000 x 1/3 x 2/3). The margin of 110 is more than four of
             // those, so chance alone hardly ever fails it.
             EXPECT_NEAR(f.CountOfType(r.ps, b), 1000, 110);
         }},
        {"step -1 spawns one particle every step",
         [](ParticleTest& f) {
             const int32_t b = StillType();
             const int32_t a = StillType();
             // One chance in 1 is a certainty, so the negative form gives exactly one spawn a
             // step, and 5 updates give 5. The spawned type lives 1000 steps, so none is lost
             // before the count.
             ParticleType_Step(a, -1, b);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 0, 0, a, 1);
             for (int i = 0; i < 5; ++i) ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.CountOfType(r.ps, b), 5);
         }},
        {"a type stepping itself raises the error for each particle and spawns nothing",
         [](ParticleTest& f) {
             const int32_t a = StillType();
             ParticleType_Step(a, 1, a);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 0, 0, a, 3);
             // Cleared just before the update, so the count below holds only what the update
             // itself raised: one error for each of the three particles.
             builtin_call::Errors().clear();
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 3);
             ASSERT_EQ(builtin_call::Errors().size(), 3u);
             EXPECT_EQ(builtin_call::Errors()[0], "Error: a particle cannot spawn another of the same type");
         }},
        {"requests that would take an emitter past its bound are refused whole, with one error each",
         [](ParticleTest& f) {
             const char* const kRefused =
                 "Error: a particle emitter cannot take 1000000000 more particles (at most 4194304 at once)";
             const int32_t b = StillType();
             const int32_t a = StillType(1);
             ParticleType_Death(a, 1000000000, b);
             Rig r = MakeRig(0, 10, 0, 10);
             builtin_call::Errors().clear();
             ParticleSystem_CreateParticles(r.ps, 0, 0, b, 1000000000);
             ParticleSystem_CreateParticlesColour(r.ps, 0, 0, b, 0xFF, 1000000000);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             // Creating particles directly reports each refusal during the call, so two calls
             // leave two errors with no further step. The burst below needs Particle_ReportRefused
             // before its refusal comes out.
             ASSERT_EQ(builtin_call::Errors().size(), 2u);
             EXPECT_EQ(builtin_call::Errors()[1], kRefused);
             // A burst, a stream and a death spawn inside the update: reported once the update is done.
             ParticleEmitter_Burst(r.ps, r.em, b, 1e9f);
             Particle_ReportRefused();
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             // These two live for one step, so the next update has three refusals in it: the
             // stream's billion and a billion for each of the two deaths. They still come out as a
             // single error, and the count of 0 shows that both deaths went through without their
             // spawns.
             ParticleSystem_CreateParticles(r.ps, 0, 0, a, 2);
             ParticleEmitter_Stream(r.ps, r.em, b, 1e9f);
             builtin_call::Errors().clear();
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             ASSERT_EQ(builtin_call::Errors().size(), 1u);
             EXPECT_EQ(builtin_call::Errors()[0], kRefused);
             // The emitter still takes what it can hold.
             ParticleEmitter_Stream(r.ps, r.em, b, 0);
             ParticleSystem_CreateParticles(r.ps, 0, 0, b, 7);
             EXPECT_EQ(f.Count(r.ps, r.em), 7);
         }},
        {"death and step numbers of billions of a type that does not exist spawn nothing, silently",
         [](ParticleTest& f) {
             // Life 2 makes the two updates below cover both paths: in the first the particles
             // survive and step, in the second they reach age 2 and die.
             const int32_t a = StillType(2);
             ParticleType_Death(a, 1000000000, -1);
             ParticleType_Step(a, 1000000000, 57);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 0, 0, a, 3);
             builtin_call::Errors().clear();
             ParticleSystem_Update(r.ps);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             EXPECT_TRUE(builtin_call::Errors().empty());
             // The array is still the one made for the three particles, 3 + 100 slots (a first
             // request for one particle gives 101). A request for a billion of a missing type must
             // therefore be dropped before any room is made for it.
             EXPECT_EQ(ParticleEmitter_Get(r.ps, r.em)->capacity, 103);
             // A stream of billions whose type is destroyed afterwards.
             const int32_t b = StillType();
             // The stream is set while its type exists and keeps the type's number after the
             // destruction. The update must look the type up again and drop the request before the
             // bound is checked, or a refusal would be reported here.
             ParticleEmitter_Stream(r.ps, r.em, b, 1e9f);
             ParticleType_Destroy(b);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             EXPECT_TRUE(builtin_call::Errors().empty());
         }},
        {"a particle array the memory manager cannot supply is reported, and nothing is spawned",
         [](ParticleTest& f) {
             // Static storage lets the reporting lambda reach the list without a capture, which it
             // needs in order to convert to a plain function pointer. A static also outlives the
             // case, hence the clear before use.
             static std::vector<std::string> reports;
             reports.clear();
             const ErrorHook_ReportFn previous = ErrorHook_SetReport([](const char* m) { reports.push_back(m); });
             const int32_t t = StillType();
             Rig r = MakeRig();
             MemoryManager_FailNextHeapAllocs(1);  // the first array (101 slots) comes from the heap
             ParticleSystem_CreateParticles(r.ps, 0, 0, t, 1);
             // Disarms the injection in case the creation above made no heap request. A failure
             // left armed would hit a later, unrelated allocation.
             MemoryManager_FailNextHeapAllocs(0);
             // The hook goes back before the first assertion, because a failing ASSERT leaves the
             // lambda at once and would otherwise leave the test's reporter installed.
             ErrorHook_SetReport(previous);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             ASSERT_EQ(reports.size(), 1u);
             // rfind with start position 0 can match only at the very beginning, so this is a
             // prefix test. The rest of the message is left open and is printed on failure.
             EXPECT_EQ(reports[0].rfind("Memory allocation failed: Attempting to allocate", 0), 0u) << reports[0];
             ParticleSystem_CreateParticles(r.ps, 0, 0, t, 3);
             EXPECT_EQ(f.Count(r.ps, r.em), 3);
         }},
        {"a system or emitter record the memory manager cannot supply is reported, and nothing is made",
         [](ParticleTest&) {
             static std::vector<std::string> reports;
             reports.clear();
             const ErrorHook_ReportFn previous = ErrorHook_SetReport([](const char* m) { reports.push_back(m); });
             // The records are then heap blocks, which the failure injection reaches.
             const bool pools = MemoryManager_PoolsEnabled();
             if (pools) MemoryManager_DisablePools();
             // Made before any failure is armed, so that the type's own allocations can't use up a
             // failure meant for a system or an emitter.
             const int32_t t = StillType();
             // A freed slot is taken again: the record is the system's only heap request.
             ParticleSystem_Destroy(ParticleSystem_Create(-1, false));
             MemoryManager_FailNextHeapAllocs(1);
             const int32_t none = ParticleSystem_Create(-1, false);
             MemoryManager_FailNextHeapAllocs(0);
             const int32_t ps = ParticleSystem_Create(-1, false);
             MemoryManager_FailNextHeapAllocs(1);
             const int32_t noEmitter = ParticleEmitter_Create(ps);
             // Each injected failure is spent by one request, so it is armed anew for each of the
             // three attempts: the system, the emitter asked for by name, and the emitter that
             // creating a particle needs. That gives the three reports expected below.
             MemoryManager_FailNextHeapAllocs(1);
             ParticleSystem_CreateParticles(ps, 0, 0, t, 1);  // the emitter it needs cannot be made
             MemoryManager_FailNextHeapAllocs(0);
             if (pools) MemoryManager_EnablePools();
             ErrorHook_SetReport(previous);
             EXPECT_EQ(none, -1);
             ASSERT_GE(ps, 0);
             EXPECT_EQ(noEmitter, -1);
             ASSERT_EQ(reports.size(), 3u);
             for (const std::string& m : reports)
                 EXPECT_EQ(m.rfind("Memory allocation failed: Attempting to allocate", 0), 0u) << m;
             // Nothing was left half made: the next emitter takes the first slot.
             EXPECT_EQ(ParticleEmitter_Create(ps), 0);
         }},
        {"a chain of short-lived types completes in one pass",
         [](ParticleTest& f) {
             // The chain is built from its end, since each death setting needs the number of a
             // type that already exists.
             const int32_t c = StillType(5);
             const int32_t b = StillType(1);
             const int32_t a = StillType(1);
             ParticleType_Death(a, 1, b);
             ParticleType_Death(b, 1, c);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 3, 4, a, 1);
             // The pass also reaches particles added while it runs. The first type dies at age 1
             // and spawns the second, which is aged to 1 in the same pass, dies and spawns the
             // third. That one is aged to 1 as well but lives 5, so it is the one left.
             ParticleSystem_Update(r.ps);
             ASSERT_EQ(f.Count(r.ps, r.em), 1);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->type, c);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->age, 1);
         }},
        {"number 2.5 emits 3 when the fraction draw is at most 0.5, else 2",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             for (uint32_t seed = 1; seed <= 12; ++seed) {
                 Random_SetSeed(seed);
                 const RandomState before = Peek();
                 const bool three = Random_Real(1.0) <= 0.5;
                 // Rewinds to the state before the peek. The fraction draw must then be the
                 // burst's first draw, and making the rig must not draw at all, or the value
                 // compared would not be the one the engine uses.
                 Random_SetState(&before);
                 Rig r = MakeRig(0, 10, 0, 10);
                 // The whole part 2 is certain and the fraction 0.5 is the chance of one more: a
                 // draw of 0.3 gives 3 particles, a draw of 0.8 gives 2.
                 ParticleEmitter_Burst(r.ps, r.em, t, 2.5f);
                 EXPECT_EQ(f.Count(r.ps, r.em), three ? 3 : 2) << "seed " << seed;
             }
         }},
        {"number -4 emits one particle when the draw of 4 is 0",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             int32_t emitted = 0;
             for (uint32_t seed = 1; seed <= 40; ++seed) {
                 Random_SetSeed(seed);
                 const RandomState before = Peek();
                 const bool one = Random_Int(4) == 0;
                 Random_SetState(&before);
                 Rig r = MakeRig(0, 10, 0, 10);
                 ParticleEmitter_Burst(r.ps, r.em, t, -4.0f);
                 EXPECT_EQ(f.Count(r.ps, r.em), one ? 1 : 0) << "seed " << seed;
                 // Adds 1 for each seed whose draw was 0. The check after the loop makes sure the
                 // 40 seeds include at least one such hit, as otherwise only the empty outcome
                 // would have been tested.
                 emitted += one;
             }
             EXPECT_GT(emitted, 0);
         }},
        {"a relative 100 x 100 region with number 1 emits in about three emissions of ten",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             Rig r = MakeRig(0, 100, 0, 100);
             ParticleEmitter_Relative(r.ps, r.em, true);
             for (int i = 0; i < 3000; ++i) ParticleEmitter_Burst(r.ps, r.em, t, 1.0f);
             // 3000 bursts at three in ten give 900, with a standard deviation of about 25, so the
             // margin of 90 is more than three of those.
             EXPECT_NEAR(f.Count(r.ps, r.em), 900, 90);
         }},
        {"an ellipse leaves the corners empty; a line lies on the diagonal",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             Rig e = MakeRig(100, 300, 50, 150, kPartRegionEllipse);
             ParticleEmitter_Burst(e.ps, e.em, t, 2000.0f);
             ASSERT_EQ(f.Count(e.ps, e.em), 2000);
             for (int32_t i = 0; i < 2000; ++i) {
                 const CParticle* p = f.Particle(e.ps, e.em, i);
                 // Maps the region, 200 wide and 100 high, onto a unit square centred on 0, where
                 // the ellipse becomes a circle of radius 0.5 and the test is u² + v² <= 0.25. The
                 // edge point (300, 100) gives 0.25 + 0, while the corner (300, 150) gives 0.5 and
                 // would fail. The small addition allows for single precision.
                 const double u = (p->x - 100) / 200.0 - 0.5, v = (p->y - 50) / 100.0 - 0.5;
                 ASSERT_LE(u * u + v * v, 0.25 + 1e-5) << i;
             }
             Rig l = MakeRig(10, 30, 0, 40, kPartRegionLine, kPartDistGaussian);
             ParticleEmitter_Burst(l.ps, l.em, t, 200.0f);
             for (int32_t i = 0; i < 200; ++i) {
                 const CParticle* p = f.Particle(l.ps, l.em, i);
                 // The line runs from (10, 0) to (30, 40), a slope of 40 / 20 = 2, so x = 20 must
                 // give y = 20. The Gaussian distribution may only move a particle along the line,
                 // not off it.
                 ASSERT_NEAR(p->y, (p->x - 10) * 2.0, 1e-3) << i;
             }
         }},
        {"a script stream emitter with interval 0 emits every step",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             Rig r = MakeRig();
             ParticleEmitter_Stream(r.ps, r.em, t, 1.0f);
             for (int i = 1; i <= 5; ++i) {
                 ParticleSystem_Update(r.ps);
                 EXPECT_EQ(f.Count(r.ps, r.em), i);
             }
         }},
        {"delay 30: the first emission in the 30th step, the interval countdown from the 31st",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             Rig r = MakeRig();
             ParticleEmitter_Stream(r.ps, r.em, t, 1.0f);
             ParticleEmitter_Delay(r.ps, r.em, 30, 30, kPartUnitFrames);
             ParticleEmitter_Interval(r.ps, r.em, 2, 2, kPartUnitFrames);
             // 29 updates leave one frame of the delay, so nothing may have come out yet. The
             // interval must not run meanwhile: had it counted down alongside the delay, the next
             // emission would not wait until step 32.
             for (int i = 1; i <= 29; ++i) ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             ParticleSystem_Update(r.ps);  // 30
             EXPECT_EQ(f.Count(r.ps, r.em), 1);
             ParticleSystem_Update(r.ps);  // 31: interval 2 -> 1
             EXPECT_EQ(f.Count(r.ps, r.em), 1);
             ParticleSystem_Update(r.ps);  // 32: -> 0, emits
             EXPECT_EQ(f.Count(r.ps, r.em), 2);
         }},
        {"a delay in seconds counts the step's delta time",
         [](ParticleTest& f) {
             // Each step is made to last a quarter of a second. Three steps count 0.75 s of the
             // one-second delay and the fourth completes it, so the result doesn't depend on the
             // machine's real speed.
             Particle_RunServices().stepDeltaMicroseconds = [] { return int64_t(250000); };
             const int32_t t = StillType();
             Rig r = MakeRig();
             ParticleEmitter_Stream(r.ps, r.em, t, 1.0f);
             ParticleEmitter_Delay(r.ps, r.em, 1, 1, kPartUnitSeconds);
             for (int i = 0; i < 3; ++i) ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 1);
         }},
        {"a destroyed emitter's particles live on; its slot is reused once they are gone",
         [](ParticleTest& f) {
             const int32_t t = StillType(3);
             ParticleType_Speed(t, 1, 1, 0, 0);
             Rig r = MakeRig();
             ParticleEmitter_Burst(r.ps, r.em, t, 1.0f);
             ParticleEmitter_Destroy(r.ps, r.em);
             EXPECT_FALSE(ParticleEmitter_Exists(r.ps, r.em));
             EXPECT_EQ(ParticleEmitter_Create(r.ps), 1);  // slot 0 is dying
             ParticleSystem_Update(r.ps);
             // The emitter no longer counts as existing, yet its number still leads to the
             // particle, which goes on moving by its speed of 1.
             EXPECT_FLOAT_EQ(f.Particle(r.ps, r.em, 0)->x, 1.0f);
             ParticleEmitter_Burst(r.ps, r.em, t, 5.0f);  // never emits again
             ParticleSystem_Update(r.ps);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
             // The three updates since the burst use up the life of 3. With its last particle gone
             // slot 0 is free, and it is taken before a new slot after emitter 1.
             EXPECT_EQ(ParticleEmitter_Create(r.ps), 0);
         }},
        {"disabling freezes the particles; enabling resumes them",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             ParticleType_Speed(t, 2, 2, 0, 0);
             Rig r = MakeRig();
             ParticleEmitter_Burst(r.ps, r.em, t, 1.0f);
             ParticleEmitter_Enable(r.ps, r.em, false);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->age, 0);
             EXPECT_FLOAT_EQ(f.Particle(r.ps, r.em, 0)->x, 0.0f);
             ParticleEmitter_Enable(r.ps, r.em, true);
             ParticleSystem_Update(r.ps);
             // Age 1 and x = 2 after two updates: the step spent disabled is dropped, not caught
             // up on.
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->age, 1);
             EXPECT_FLOAT_EQ(f.Particle(r.ps, r.em, 0)->x, 2.0f);
         }},
        {"colour mode 3: red 255 to 255 is 255; 0 to 255 never reaches it",
         [](ParticleTest& f) {
             const int32_t fixed = StillType(), open = StillType();
             ParticleType_ColourRGB(fixed, 255, 255, 0, 0, 10, 10);
             ParticleType_ColourRGB(open, 0, 255, 0, 0, 0, 0);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 0, 0, fixed, 1);
             // Red is the lowest byte and blue the third, so red 255 with blue 10 is 255 + 10 x
             // 65536. Equal limits return the limit itself, while in the open range below the
             // upper limit is left out.
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->colour, 255u + 10u * 65536u);
             ParticleSystem_CreateParticles(r.ps, 0, 0, open, 3000);
             uint32_t highest = 0;
             // Index 0 holds the fixed-colour particle, so the 3000 open ones are 1 to 3000. Their
             // green and blue are 0, which makes the whole colour value equal to its red.
             for (int32_t i = 1; i <= 3000; ++i) highest = std::max(highest, f.Particle(r.ps, r.em, i)->colour);
             EXPECT_LT(highest, 255u);
             EXPECT_GT(highest, 240u);
         }},
        {"clearing a type keeps its additive flag and colour parameters 4-6",
         [](ParticleTest&) {
             const int32_t t = ParticleType_Create();
             ParticleType_Blend(t, true);
             // Fills all six colour parameters with different values, so that after the clear the
             // ones that were kept can be told from the ones that were reset. Parameters 4 to 6
             // sit at indices 3 to 5.
             ParticleType_ColourRGB(t, 1, 2, 3, 4, 5, 6);
             ParticleType_Speed(t, 3, 4, 0, 0);
             ParticleType_Clear(t);
             const CParticleType* p = ParticleType_Get(t);
             EXPECT_TRUE(p->additive);
             EXPECT_EQ(p->colourMode, 0);
             EXPECT_EQ(p->colour[0], 0xFFFFFFu);
             EXPECT_EQ(p->colour[3], 4u);
             EXPECT_EQ(p->colour[5], 6u);
             EXPECT_EQ(p->speedMax, 0.0f);
             EXPECT_EQ(p->gravDir, 270.0f);
         }},
        {"particles of a destroyed type age and go, unmoved and spawning nothing",
         [](ParticleTest& f) {
             const int32_t b = StillType();
             const int32_t a = StillType(3);
             ParticleType_Speed(a, 5, 5, 0, 0);
             ParticleType_Death(a, 1, b);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 7, 7, a, 1);
             // The particle keeps its own age and life but must look up its motion and its death
             // spawn in the type. With the type gone it still dies in the third pass, its x stays
             // at 7 despite the speed of 5, and no particle of the other type appears.
             ParticleType_Destroy(a);
             ParticleSystem_Update(r.ps);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->age, 2);
             EXPECT_FLOAT_EQ(f.Particle(r.ps, r.em, 0)->x, 7.0f);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 0);
         }},
        // Mended faults.
        {"a delay range under one frame takes its low end",
         [](ParticleTest&) {
             Rig r = MakeRig();
             ParticleEmitter_Delay(r.ps, r.em, 3.0f, 3.5f, kPartUnitFrames);
             // The range is only half a frame wide, so no value is drawn from it and the low end
             // is stored as it is. That is why an exact comparison of floating-point numbers holds
             // here.
             EXPECT_EQ(ParticleEmitter_Get(r.ps, r.em)->delayLeft, 3.0);
         }},
        {"a number between -1 and 0 emits one particle",
         [](ParticleTest& f) {
             const int32_t t = StillType();
             Rig r = MakeRig();
             // No seed is set, because the result must be one particle whatever the generator
             // holds. Compare -4 above, which emits on one draw in four.
             ParticleEmitter_Burst(r.ps, r.em, t, -0.5f);
             EXPECT_EQ(f.Count(r.ps, r.em), 1);
         }},
        {"a longer-lived spawn of a type's own kind is aged in the pass of the death",
         [](ParticleTest& f) {
             const int32_t a = StillType(3);
             ParticleType_Death(a, 1, a);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 0, 0, a, 1);
             // The first particle dies in pass 3, and its successor is aged to 1 in that same
             // pass. The successor therefore reaches its life of 3 two passes later, not three,
             // and the two updates further down end with another new particle of age 1.
             for (int step = 0; step < 3; ++step) ParticleSystem_Update(r.ps);
             ASSERT_EQ(f.Count(r.ps, r.em), 1);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->age, 1);
             ParticleSystem_Update(r.ps);
             ParticleSystem_Update(r.ps);
             ASSERT_EQ(f.Count(r.ps, r.em), 1);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->age, 1);  // the third generation
         }},
        {"death spawning of a type's own kind waits for the next pass, and circles end",
         [](ParticleTest& f) {
             const int32_t a = StillType(1);
             ParticleType_Death(a, 1, a);
             const int32_t b = StillType(1), c = StillType(1);
             ParticleType_Death(b, 1, c);
             ParticleType_Death(c, 1, b);
             Rig r = MakeRig();
             ParticleSystem_CreateParticles(r.ps, 0, 0, a, 1);
             ParticleSystem_CreateParticles(r.ps, 0, 0, b, 1);
             // With life 1, a successor aged in the pass of its birth would die and spawn again at
             // once, and the pass would not end. So the new particle of the self-spawning type is
             // left at age 0 for the next pass, and the circle of two types also has to stop with
             // one particle.
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.CountOfType(r.ps, a), 1);
             EXPECT_EQ(f.Particle(r.ps, r.em, 0)->age, 0);
             EXPECT_EQ(f.Count(r.ps, r.em), 2);
             ParticleSystem_Update(r.ps);
             EXPECT_EQ(f.Count(r.ps, r.em), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // The framework has already run SetUp once before the test body, so each turn tears down
        // first and sets up after. This gives each row a fresh fixture and leaves the last SetUp
        // to be matched by the framework's own TearDown.
        TearDown();
        SetUp();
        c.second(*this);
    }
}

TEST_F(ParticleTest, StreamAndCreationConsoleLines)
{
    // Must exist before the calls below, as it collects the console lines they write.
    CConsoleCapture console;
    const int32_t t = StillType();
    // No system has been made in this test yet, so number 7 fails on the system. Further down the
    // system exists, and the calls fail on type 99 and on emitter 3 instead: each message needs
    // the earlier checks to pass.
    ParticleSystem_CreateParticles(7, 0, 0, t, 1);
    ParticleEmitter_Stream(7, 0, t, 1);
    const int32_t ps = ParticleSystem_Create(-1, false);
    ParticleSystem_CreateParticles(ps, 0, 0, 99, 1);
    ParticleEmitter_Stream(ps, 3, t, 1);
    EXPECT_TRUE(console.Has("part_particles_create :: particle system does not exist!"));
    EXPECT_TRUE(console.Has("part_particles_create :: particle type does not exist!"));
    EXPECT_TRUE(console.Has("part_emitter_stream :: particle system does not exist!"));
    EXPECT_TRUE(console.Has("part_emitter_stream :: specified emitter does not exist"));
    EXPECT_EQ(ParticleSystem_ParticleCount(ps), 0);
}

TEST_F(ParticleTest, TablesTakeTheFirstFreeSlotAndGrowByOne)
{
    const int32_t a = ParticleType_Create(), b = ParticleType_Create(), c = ParticleType_Create();
    ParticleType_Destroy(b);
    EXPECT_EQ(ParticleType_Create(), b);
    ParticleType_Destroy(a);
    ParticleType_Destroy(c);
    int32_t highest = 0, length = 0;
    // One live type is left, in the middle slot. The highest number in use therefore falls back to
    // b, but the table keeps its length of 3: freed slots at the end don't shorten it, and
    // refilling b's slot didn't lengthen it.
    EXPECT_EQ(ParticleType_Stats(&highest, &length), 1);
    EXPECT_EQ(highest, b);
    EXPECT_EQ(length, 3);

    const int32_t s0 = ParticleSystem_Create(-1, false), s1 = ParticleSystem_Create(-1, false);
    const int32_t e0 = ParticleEmitter_Create(s0), e1 = ParticleEmitter_Create(s0);
    EXPECT_EQ(ParticleEmitter_LiveCount(), 2);
    // The system takes both of its emitters with it, so the live count falls from 2 to 0 without a
    // call to destroy either.
    ParticleSystem_Destroy(s0);
    EXPECT_EQ(ParticleEmitter_LiveCount(), 0);
    EXPECT_EQ(ParticleSystem_Stats(&highest, &length), 1);
    EXPECT_EQ(highest, s1);
    EXPECT_EQ(ParticleSystem_Create(-1, false), s0);
    EXPECT_EQ(e1, e0 + 1);
}

TEST_F(ParticleTest, ColourModesOverLife)
{
    const int32_t t = StillType(10);
    Rig r = MakeRig();
    struct Row {
        int mode;
        int32_t age;
        uint32_t expected;
    };
    // Merge per channel, rounded: (0x0000FF -> 0x00FF00) at 2/10 = (204, 51, 0); mode 2 at 2 x 6/10
    // = 1.2: between c2 and c3 at 0.2.
    const uint32_t params[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0};
    // Colours hold red in the lowest byte, so (204, 51, 0) reads 0x0033CC. Age 20 of a life of 10
    // stays at the second colour instead of running past it, and mode 9, which is no known mode,
    // hands back the colour passed in, 0x123456.
    const Row rows[] = {{0, 5, 0x0000FF}, {1, 0, 0x0000FF}, {1, 2, 0x0033CC}, {1, 20, 0x00FF00},
                        {2, 6, 0x33CC00},  {2, 10, 0xFF0000}, {9, 4, 0x123456}};
    for (const Row& row : rows)
        EXPECT_EQ(Particle_ComputeColour(row.mode, params, row.age, 10, 0x123456, false), row.expected)
            << "mode " << row.mode << " age " << row.age;
    // The update step blends as Colour_Merge does, in single precision: red 1 -> 40 at 1/6 is 7.5000005
    // (8), not the 7.4999999 (7) of double arithmetic; mode 2 at 7/12 of life is 1/6 of the way from c2
    // to c3, red 0 -> 3 giving exactly 0.5 (0, ties to even) where doubles give 0.5000000000000002 (1).
    const int32_t two = StillType(6), three = StillType(12);
    ParticleType_Colour2(two, 0x000001, 0x000028);
    ParticleType_Colour3(three, 0xFFFFFF, 0x000000, 0x000003);
    ParticleSystem_CreateParticles(r.ps, 0, 0, two, 1);
    ParticleSystem_CreateParticles(r.ps, 0, 0, three, 1);
    ParticleSystem_Update(r.ps);
    EXPECT_EQ(Particle(r.ps, r.em, 0)->colour, 0x000008u);
    // Six more updates make seven. The two-colour particle is gone after the sixth, so the
    // three-colour one moves from index 1 to index 0 and is read there at age 7 of 12.
    for (int k = 1; k < 7; ++k) ParticleSystem_Update(r.ps);
    ASSERT_EQ(ParticleSystem_ParticleCount(r.ps), 1);  // the first one died at age 6
    EXPECT_EQ(Particle(r.ps, r.em, 0)->colour, 0x000000u);
    ParticleSystem_ClearParticles(r.ps);
    // Mode 5 draws one mix at birth and holds it.
    ParticleType_ColourMix(t, 0x000000, 0xFFFFFF);
    Random_SetSeed(3);
    ParticleSystem_CreateParticles(r.ps, 0, 0, t, 1);
    const uint32_t born = Particle(r.ps, r.em, 0)->colour;
    ParticleSystem_Update(r.ps);
    EXPECT_EQ(Particle(r.ps, r.em, 0)->colour, born);
    // A single mix applied to all channels between black and white gives a grey, whose red and
    // green bytes are equal. A separate draw for each channel would usually break this.
    EXPECT_EQ(born & 0xFF, (born >> 8) & 0xFF);
}

TEST_F(ParticleTest, GravityMovesAndTurnsAParticle)
{
    const int32_t t = StillType();
    ParticleType_Speed(t, 1, 1, 0, 0);
    ParticleType_Gravity(t, 1, 270);  // down
    Rig r = MakeRig();
    ParticleSystem_CreateParticles(r.ps, 0, 0, t, 1);
    ParticleSystem_Update(r.ps);
    CParticle* p = Particle(r.ps, r.em, 0);
    // Velocity (1, 0) + (0, 1 down): speed sqrt 2, direction 315.
    EXPECT_NEAR(p->speed, std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(Particle_Direction(p), 315.0, 1e-3);
    EXPECT_NEAR(p->x, 1.0, 1e-4);
    // The particle has moved by (1, 1) after one step, so gravity is added to the velocity before
    // the move. The other order would leave y at 0.
    EXPECT_NEAR(p->y, 1.0, 1e-4);
    // Gravity that cancels the motion leaves the speed 0 and the direction as it was.
    const int32_t u = StillType();
    ParticleType_Speed(u, 1, 1, 0, 0);
    // A negative amount pulls against its direction: (1, 0) + (-1, 0) = (0, 0). A zero vector has
    // no angle of its own, so the direction has to be kept, not worked out anew.
    ParticleType_Gravity(u, -1, 0);
    ParticleType_Direction(u, 0, 0, 0, 0);
    ParticleSystem_CreateParticles(r.ps, 0, 0, u, 1);
    ParticleSystem_Update(r.ps);
    // The first particle is still alive at index 0, so this one is at index 1.
    CParticle* q = Particle(r.ps, r.em, 1);
    EXPECT_EQ(q->speed, 0.0f);
    EXPECT_EQ(Particle_Direction(q), 0.0f);
}
