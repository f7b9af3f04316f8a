// Collision pass, spatial tree against brute force, and motion-grid paths.
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "runner/motion/Collision_World.h"
#include "runner/motion/Motion_Grid.h"
#include "runner/path/Path.h"

namespace {

class BenchEvents : public ICollisionEvents {
public:
    size_t events = 0;
    bool HasEvent(int32_t, int32_t) override { return true; }
    void Perform(CCollider*, CCollider*) override { ++events; }
};

// N 16x16 boxes moving at up to 2 pixels a frame in a square room with one box per 48x48 pixels.
struct MovingScene {
    CCollisionWorld world;
    BenchEvents events;
    CCollisionMask mask;
    std::deque<CCollider> all;
    float side;
    explicit MovingScene(int n) {
        mask.bboxRight = 15, mask.bboxBottom = 15;
        world.SetEvents(&events);
        side = std::sqrt((float)n) * 48;
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> pos(0, side - 16), sp(-2, 2);
        for (int i = 0; i < n; ++i) {
            CCollider& c = all.emplace_back();
            c.objectIndex = 0;
            c.objectFlags = kCollObjTracked | kCollObjHasCollisionEvents;
            c.body.mask = &mask;
            c.body.x = pos(rng);
            c.body.y = pos(rng);
            c.hspeed = sp(rng);
            c.vspeed = sp(rng);
            world.Refresh(&c);
        }
    }
    void Frame() {
        for (CCollider& c : all) {
            c.xprevious = c.body.x;
            c.yprevious = c.body.y;
            float nx = c.body.x + c.hspeed, ny = c.body.y + c.vspeed;
            if (nx < 0 || nx > side - 16) c.hspeed = -c.hspeed, nx = c.body.x;
            if (ny < 0 || ny > side - 16) c.vspeed = -c.vspeed, ny = c.body.y;
            world.SetPosition(&c, nx, ny);
        }
        world.HandleCollision();
    }
};

// One frame: motion of every box, then the collision pass (refresh, search, events).
void BM_HandleCollision(benchmark::State& state) {
    MovingScene s((int)state.range(0));
    size_t pairs = 0, frames = 0;
    for (auto _ : state) {
        s.Frame();
        pairs += s.world.LastPairCount();
        ++frames;
    }
    state.counters["pairs_per_frame"] = frames ? (double)pairs / (double)frames : 0;
    state.counters["events_per_frame"] = frames ? (double)s.events.events / (double)frames : 0;
}
BENCHMARK(BM_HandleCollision)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

struct Boxes {
    std::vector<CCollisionWorld::Tree::Rect> rects;
    explicit Boxes(int n) {
        std::mt19937 rng(2);
        float side = std::sqrt((float)n) * 48;
        std::uniform_real_distribution<float> pos(0, side);
        for (int i = 0; i < n; ++i) {
            float x = pos(rng), y = pos(rng);
            rects.push_back(CCollisionWorld::Tree::MakeRect(x, y, x + 16, y + 16));
        }
    }
};

bool CountHit(CCollider*, void* ctx) {
    ++*static_cast<size_t*>(ctx);
    return true;
}

// Every box asks for its overlaps: through the tree.
void BM_TreeAllOverlaps(benchmark::State& state) {
    Boxes b((int)state.range(0));
    CCollisionWorld::Tree tree;
    std::vector<CCollider> dummy(b.rects.size());
    for (size_t i = 0; i < b.rects.size(); ++i) tree.InsertRect(b.rects[i], &dummy[i]);
    size_t hits = 0;
    for (auto _ : state)
        for (const auto& r : b.rects) tree.Search(r, CountHit, &hits);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_TreeAllOverlaps)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same question answered by testing every pair.
void BM_BruteAllOverlaps(benchmark::State& state) {
    Boxes b((int)state.range(0));
    size_t hits = 0;
    for (auto _ : state)
        for (const auto& r : b.rects)
            for (const auto& o : b.rects) hits += CCollisionWorld::Tree::Overlap(r, o);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BruteAllOverlaps)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Moving every entry once (remove + insert), as a frame in which everything moved.
void BM_TreeMoveAll(benchmark::State& state) {
    Boxes b((int)state.range(0));
    CCollisionWorld::Tree tree;
    std::vector<CCollider> dummy(b.rects.size());
    for (size_t i = 0; i < b.rects.size(); ++i) tree.InsertRect(b.rects[i], &dummy[i]);
    float d = 1;
    for (auto _ : state) {
        for (size_t i = 0; i < b.rects.size(); ++i) {
            auto now = b.rects[i];
            now.min[0] += d, now.max[0] += d;
            tree.UpdateEntry(&dummy[i], &b.rects[i], now);
            b.rects[i] = now;
        }
        d = -d;
    }
}
BENCHMARK(BM_TreeMoveAll)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Corner to corner on a 256x256 grid with about a quarter of the cells blocked.
void BM_MPGridPath(benchmark::State& state) {
    int g = MPGrid_Create(0, 0, 256, 256, 16, 16);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> cell(0, 255);
    for (int i = 0; i < 256 * 256 / 4; ++i) MPGrid_SetCell(g, cell(rng), cell(rng));
    MPGrid_ClearCell(g, 0, 0);
    MPGrid_ClearCell(g, 255, 255);
    CPath path;
    bool diag = state.range(0) != 0;
    bool found = false;
    for (auto _ : state) found = MPGrid_FindPath(g, &path, 8, 8, 255 * 16 + 8, 255 * 16 + 8, diag);
    state.counters["found"] = found;
    state.counters["points"] = path.GetCount();
    MPGrid_DestroyAll();
}
BENCHMARK(BM_MPGridPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
