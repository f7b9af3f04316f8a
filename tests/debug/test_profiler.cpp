// The frame profiler on a fake clock: region times without the profiler's own cost, the call
// tree, the debugger's frame block and the text report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/FakeClock.h"
#include "runner/buffer/IBuffer.h"
#include "runner/debug/Profiler.h"

namespace {

// Every read of the clock costs `tick` microseconds, so each Push (two reads) has a cost that the
// profiler must take out of every region and frame around it.
class TickingClock : public ITimingClock {
public:
    int64_t now = 1000;
    int64_t tick = 0;
    int64_t NowMicroseconds() override
    {
        const int64_t t = now;
        now += tick;
        return t;
    }
    void SleepMicroseconds(int64_t us) override { now += us; }
};

struct ProfilerClock {
    TickingClock clock;
    ProfilerClock()
    {
        Timing_SetClock(&clock);
        clock.now += 1;  // a frame never starts at time 0, which reads as "profiling was off"
    }
    ~ProfilerClock()
    {
        Profiler::Free();
        Timing_SetClock(nullptr);
    }
};

// Reads the little-endian words of a frame block.
struct BlockReader {
    const uint8_t* p;
    size_t left;
    template <class T> T Take()
    {
        T v{};
        EXPECT_GE(left, sizeof(T));
        if (left < sizeof(T)) return v;
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
        return v;
    }
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Profiler, StaysOffWithoutDumpOrDebugger)
{
    ProfilerClock c;
    Profiler::BeginFrame();  // before Init: nothing at all
    EXPECT_FALSE(Profiler_Active());
    Profiler::Init(nullptr, 0);
    EXPECT_TRUE(Profiler::Initialised());
    EXPECT_FALSE(Profiler::Enabled());
    Profiler::BeginFrame();
    EXPECT_FALSE(Profiler_Active());
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::FrameCount(), 0);
    EXPECT_EQ(Profiler::NodeCount(), 1);
    // Enabling takes effect at the next frame; pausing stops profiling at once.
    Profiler::SetEnabled(true);
    EXPECT_FALSE(Profiler_Active());
    Profiler::BeginFrame();
    EXPECT_TRUE(Profiler_Active());
    Profiler::SetPaused(true);
    EXPECT_FALSE(Profiler_Active());
    Profiler::EndFrame();
    Profiler::BeginFrame();
    EXPECT_FALSE(Profiler_Active());
}

TEST(Profiler, RegionAndFrameTimesExcludeThePushCost)
{
    ProfilerClock c;
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    c.clock.tick = 5;
    Profiler::BeginFrame();  // the frame starts at the read T
    Profiler::Push(kProfilerKindEngine, kProfRegionDrawRoom);    // reads T+5, T+10
    Profiler::Push(kProfilerKindBuiltin, 7);                    // reads T+15, T+20
    Profiler::Pop();                                             // T+25
    Profiler::Pop();                                             // T+30
    Profiler::EndFrame();                                        // T+35
    ASSERT_EQ(Profiler::NodeCount(), 3);
    const ProfilerNode* outer = Profiler::Node(1);
    const ProfilerNode* inner = Profiler::Node(2);
    EXPECT_EQ(outer->id, (6u << 28) | 12u);
    EXPECT_EQ(inner->id, 7u);
    EXPECT_EQ(outer->firstChild, 2);
    EXPECT_EQ(inner->calls, 1u);
    EXPECT_EQ(inner->totalTime, 5u);   // T+20 .. T+25
    EXPECT_EQ(outer->totalTime, 15u);  // T+10 .. T+30 less the inner Push's 5
    EXPECT_EQ(Profiler::FrameCount(), 1);
    EXPECT_EQ(Profiler::FrameTimeTotal(), 25u);  // T .. T+35 less both Pushes
}

TEST(Profiler, StepTimeAndSiblings)
{
    ProfilerClock c;
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Profiler::BeginStep();
    for (uint32_t k : {3u, 4u, 3u}) {
        Profiler::Push(kProfilerKindCode, k);
        c.clock.now += 100;
        Profiler::Pop();
    }
    Profiler::EndStep();
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::LastStepTime(), 300);
    EXPECT_EQ(Profiler::StepTimeTotal(), 300u);
    // Root -> DoAStep -> code 3, code 4 (siblings); the repeat of code 3 finds its node.
    ASSERT_EQ(Profiler::NodeCount(), 4);
    EXPECT_EQ(Profiler::Node(1)->id, (6u << 28) | 21u);
    EXPECT_EQ(Profiler::Node(2)->calls, 2u);
    EXPECT_EQ(Profiler::Node(2)->totalTime, 200u);
    EXPECT_EQ(Profiler::Node(2)->nextSibling, 3);
}

TEST(Profiler, FrameBlockForTheDebugger)
{
    ProfilerClock c;
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    IBuffer none(0, eBuffer_Grow, 1);
    Profiler::WriteFrameData(&none);  // no profiled frame yet
    ASSERT_EQ(none.UsedSize(), 4);
    BlockReader zero{none.Data(), 4};
    EXPECT_EQ(zero.Take<int32_t>(), 0);

    Profiler::BeginFrame();
    c.clock.now += 1000;
    Profiler::EndFrame();
    Profiler::BeginFrame();
    Profiler::Push(kProfilerKindEngine, kProfRegionHandleStep);
    c.clock.now += 40;
    Profiler::Pop();
    IBuffer open(0, eBuffer_Grow, 1);
    Profiler::WriteFrameData(&open);  // a frame is open: nothing written but 0, nothing cleared
    EXPECT_EQ(open.UsedSize(), 4);
    EXPECT_EQ(Profiler::FrameCount(), 1);
    c.clock.now += 60;
    Profiler::EndFrame();

    IBuffer block(0, eBuffer_Grow, 1);
    Profiler::WriteFrameData(&block);
    BlockReader r{block.Data(), size_t(block.UsedSize())};
    EXPECT_EQ(r.Take<int32_t>(), 2);        // frames
    EXPECT_FLOAT_EQ(r.Take<float>(), 1.1f);  // 1,000 + 100 microseconds
    EXPECT_FLOAT_EQ(r.Take<float>(), 0.0f);  // no step
    EXPECT_FLOAT_EQ(r.Take<float>(), 1.0f);  // one gap between frame starts
    ASSERT_EQ(r.Take<int32_t>(), 2);
    const uint32_t root[5] = {r.Take<uint32_t>(), r.Take<uint32_t>(), r.Take<uint32_t>(), r.Take<uint32_t>(),
                              r.Take<uint32_t>()};
    EXPECT_EQ(root[0], 0u);
    EXPECT_EQ(int32_t(root[3]), 1);
    EXPECT_EQ(int32_t(root[4]), -1);
    EXPECT_EQ(r.Take<uint32_t>(), 600004u);  // kind 6 x 100000 + region 4
    EXPECT_EQ(r.Take<uint32_t>(), 1u);
    EXPECT_EQ(r.Take<uint32_t>(), 40u);
    EXPECT_EQ(r.Take<int32_t>(), -1);
    EXPECT_EQ(r.Take<int32_t>(), -1);
    EXPECT_EQ(r.Take<uint32_t>(), 0u);  // the flag word
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(Profiler::FrameCount(), 0);  // cleared: a fresh root only
    EXPECT_EQ(Profiler::NodeCount(), 1);

    // A frame with the root alone gives the count 1 and no node records.
    Profiler::BeginFrame();
    Profiler::EndFrame();
    IBuffer rootOnly(0, eBuffer_Grow, 1);
    Profiler::WriteFrameData(&rootOnly);
    BlockReader q{rootOnly.Data(), size_t(rootOnly.UsedSize())};
    q.Take<int32_t>();
    q.Take<float>(), q.Take<float>(), q.Take<float>();
    EXPECT_EQ(q.Take<int32_t>(), 1);
    EXPECT_EQ(q.Take<uint32_t>(), 0u);
    EXPECT_EQ(q.left, 0u);
}

TEST(Profiler, DumpMergesRegionsByIdAndWritesAtIntervals)
{
    ProfilerClock c;
    const std::filesystem::path dir = std::filesystem::path(KZ_TEST_BINARY_DIR) / "debug" / "profile";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "p.txt";
    std::filesystem::remove(file);
    Profiler::Init(file.c_str(), 1);
    EXPECT_STREQ(Profiler::DumpFileName(), file.c_str());
    // Region 0 under two parents: two nodes, one row of the report.
    auto frame = [&] {
        Profiler::BeginFrame();
        for (uint32_t parent : {kProfRegionHandleStep, kProfRegionDrawRoom}) {
            Profiler::Push(kProfilerKindEngine, parent);
            Profiler::Push(kProfilerKindEngine, kProfRegionHandleCollision);
            c.clock.now += 1000;
            Profiler::Pop();
            Profiler::Pop();
        }
        Profiler::Push(kProfilerKindCode, 999999);  // no such code entry
        Profiler::Pop();
        c.clock.now += 600000;
        Profiler::EndFrame();
    };
    frame();  // the first interval check only starts the interval
    EXPECT_FALSE(std::filesystem::exists(file));
    frame();
    EXPECT_EQ(Profiler::NodeCount(), 6);
    EXPECT_FALSE(std::filesystem::exists(file));  // 602 ms since the first check
    frame();
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = ReadFile(file);
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_NE(lines[0].find("(Linux)"), std::string::npos);
    EXPECT_EQ(lines[1], "Frame Count:                   3");
    EXPECT_EQ(lines[2], "Frame total ms:                1806");
    EXPECT_EQ(lines[3], "Average frame time(ms):        602.00");
    EXPECT_EQ(lines[4], "Average step time(ms):         0.00");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6].rfind("CALL", 0), 0u);
    // The collision region's row sums both nodes: 6 calls, 6 ms.
    int collisionRows = 0;
    for (const std::string& l : lines)
        if (l.rfind("[HandleCollision]", 0) == 0) {
            ++collisionRows;
            char name[64];
            float perFrame = 0, perCall = 0, callsPerFrame = 0;
            ASSERT_EQ(std::sscanf(l.c_str(), "%63s %f %f %f", name, &perFrame, &perCall, &callsPerFrame), 4);
            EXPECT_FLOAT_EQ(perFrame, 2.0f);
            EXPECT_FLOAT_EQ(perCall, 1.0f);
            EXPECT_FLOAT_EQ(callsPerFrame, 2.0f);
        }
    EXPECT_EQ(collisionRows, 1);
    EXPECT_NE(text.find("<?>"), std::string::npos);
    // Rows are sorted by total time: the two 3 ms parents and the 6 ms child come first.
    EXPECT_EQ(lines[7].rfind("[HandleCollision]", 0), 0u);

    // At exit the report is written again, whatever the interval.
    std::filesystem::remove(file);
    Profiler::DumpAtExit();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(Profiler, NoIntervalDumpsOnlyAtExit)
{
    ProfilerClock c;
    const std::filesystem::path dir = std::filesystem::path(KZ_TEST_BINARY_DIR) / "debug" / "profile";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "exit.txt";
    std::filesystem::remove(file);
    Profiler::Init(file.c_str(), 0);
    for (int k = 0; k < 3; ++k) {
        Profiler::BeginFrame();
        c.clock.now += 2000000;
        Profiler::EndFrame();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    Profiler::DumpAtExit();
    EXPECT_TRUE(std::filesystem::exists(file));
    // After Free, the exit dump does nothing.
    std::filesystem::remove(file);
    Profiler::Free();
    Profiler::DumpAtExit();
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
