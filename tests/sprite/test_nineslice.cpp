// Nine-slice data on the null device: the slice layout as vertex positions and texture
// coordinates worked out by hand, mirroring, the tiled parts of the cache and when it is rebuilt,
// and the script properties with their errors.
#include <array>
#include <cmath>
#include <set>

#include "common/ConsoleCapture.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "sprite/SpriteFixture.h"

namespace {

// A 32 x 32 sprite on its own 32 x 32 page, with borders 8 all round.
class NineSlice : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    kztools::CGame g = GameWithPages({{255, 255, 255, 255}, {255, 0, 0, 255}}, 32, 32);
    g.sprites = {SpriteOf("spr_panel", {0, 1}, 32, 32)};
    ASSERT_TRUE(Load(g));
    s = Sprite_GetByIndex(0);
    ns = new CNineSliceData();
    ns->left = ns->top = ns->right = ns->bottom = 8;
    ns->enabled = true;
    s->SetNineSlice(ns);
    Sprite_SetCulling(false);
    Mark();
  }
  std::vector<TV24> Drawn() {
    auto v = AllVertices<TV24>(Flushed());
    dev->ClearDraws();
    return v;
  }
  // The distinct x (or y) positions of the vertices, sorted.
  static std::vector<float> Edges(const std::vector<TV24>& v, bool x) {
    std::vector<float> out;
    for (const TV24& p : v) out.push_back(x ? p.x : p.y);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(), [](float a, float b) { return std::fabs(a - b) < 1e-4f; }),
              out.end());
    return out;
  }
  CSprite* s = nullptr;
  CNineSliceData* ns = nullptr;
};

TEST_F(NineSlice, LayoutOfTheStretchedCells) {
  struct Case {
    const char* name;
    float w, h;
    std::vector<float> xs, ys;  // the grid's columns and rows
  } cases[] = {
      // Columns 8, 84, 8 wide; rows 8, 34, 8 high (centre scales 84 / 16 and 34 / 16).
      {"100 x 50", 100, 50, {0, 8, 92, 100}, {0, 8, 42, 50}},
      // Narrower than both borders: the left column keeps 8, the right gets the 4 left, no centre.
      {"12 x 12", 12, 12, {0, 8, 12}, {0, 8, 12}},
      // Narrower than the left border alone: the left column is 6 wide, the right 0.
      {"6 x 6", 6, 6, {0, 6}, {0, 6}},
  };
  for (const Case& c : cases) {
    s->DrawStretched(0, 0, 0, c.w, c.h, 0xFFFFFF, 1);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 54u) << c.name;
    EXPECT_EQ(Edges(v, true), c.xs) << c.name;
    EXPECT_EQ(Edges(v, false), c.ys) << c.name;
  }
  // Texture coordinates: the source boundaries 0, 8, 24 and 32 of the 32-texel page.
  s->DrawStretched(0, 0, 0, 100, 50, 0xFFFFFF, 1);
  std::vector<float> us;
  for (const TV24& p : Drawn()) us.push_back(p.u);
  std::sort(us.begin(), us.end());
  us.erase(std::unique(us.begin(), us.end()), us.end());
  EXPECT_EQ(us, (std::vector<float>{0, 0.25f, 0.75f, 1}));
  // The origin is scaled with the target: origin (16, 16) at 100 x 50 moves the grid by (50, 25).
  s->xOrigin = s->yOrigin = 16;
  s->Draw(0, 200, 100, 100.0f / 32, 50.0f / 32, 0, 0xFFFFFF, 1);
  const auto o = Drawn();
  EXPECT_NEAR(Edges(o, true).front(), 150, 1e-3);
  EXPECT_NEAR(Edges(o, false).front(), 75, 1e-3);
}

TEST_F(NineSlice, NegativeWidthMirrorsAndReversesTheTriangles) {
  s->xOrigin = 0;
  s->Draw(0, 50, 0, -100.0f / 32, 50.0f / 32, 0, 0xFFFFFF, 1);
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 54u);
  EXPECT_EQ(Edges(v, true), (std::vector<float>{-50, -42, 42, 50}));
  // The first cell is written bottom-left, top-right, top-left: x 50 - 0, 50 - 8, 50 - 0.
  EXPECT_FLOAT_EQ(v[0].x, 50);
  EXPECT_FLOAT_EQ(v[0].y, 8);
  EXPECT_FLOAT_EQ(v[1].x, 42);
  EXPECT_FLOAT_EQ(v[1].y, 0);
  EXPECT_FLOAT_EQ(v[2].x, 50);
  EXPECT_FLOAT_EQ(v[2].y, 0);
}

TEST_F(NineSlice, TiledPartsOfTheCache) {
  // Repeat on the centre: 40 pixels wide from a 16-pixel source is three columns, the last cut to 8
  // with its texture coordinate at the source's middle.
  ns->tileModes[CNineSliceData::kCentre] = 1;
  ns->cache.dirty = true;
  s->DrawStretched(0, 0, 0, 56, 32, 0xFFFFFF, 1);
  auto v = Drawn();
  // Eight stretched parts and three centre tiles.
  ASSERT_EQ(v.size(), size_t(11 * 6));
  EXPECT_EQ(Edges(v, true), (std::vector<float>{0, 8, 24, 40, 48, 56}));
  float lastU = 0;
  for (const TV24& p : v)
    if (std::fabs(p.x - 48) < 1e-4f && p.y >= 8 && p.y <= 24 && p.u < 0.7f) lastU = std::max(lastU, p.u);
  EXPECT_FLOAT_EQ(lastU, 0.5f);
  // Hidden centre: a hole of eight parts; one tile (mode 3) at the centre's top-left.
  ns->tileModes[CNineSliceData::kCentre] = 4;
  ns->cache.dirty = true;
  s->DrawStretched(0, 0, 0, 56, 32, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn().size(), size_t(8 * 6));
  ns->tileModes[CNineSliceData::kCentre] = 3;
  ns->cache.dirty = true;
  s->DrawStretched(0, 0, 0, 56, 32, 0xFFFFFF, 1);
  v = Drawn();
  EXPECT_EQ(v.size(), size_t(9 * 6));
  EXPECT_EQ(Edges(v, true), (std::vector<float>{0, 8, 24, 48, 56}));
  // Mirror on the top edge, 24 pixels from a 16-pixel source: the second tile runs back from the
  // source's right edge and is cut at the part's end, halfway back (u 0.5).
  ns->tileModes[CNineSliceData::kCentre] = 0;
  ns->tileModes[CNineSliceData::kTop] = 2;
  ns->cache.dirty = true;
  s->DrawStretched(0, 0, 0, 40, 32, 0xFFFFFF, 1);
  v = Drawn();
  std::set<float> at24, at32;  // texture coordinates of the top row's vertices at x 24 and 32
  for (const TV24& p : v) {
    if (p.y != 0) continue;
    if (std::fabs(p.x - 24) < 1e-4f) at24.insert(p.u);
    if (std::fabs(p.x - 32) < 1e-4f) at32.insert(p.u);
  }
  EXPECT_EQ(at24, (std::set<float>{0.75f}));
  EXPECT_EQ(at32, (std::set<float>{0.5f, 0.75f}));  // the cut tile and the top-right corner
}

// A repeated centre of 2 x 2 texels over a target of 2100 x 2100 would be 1035 x 1035 tiles: the
// cache stops at its limit, a whole number of quads. So does a target whose tile count is beyond
// any 64-bit integer (10^20 and 10^30 pixels, infinity), whose count was converted to one regardless
// (undefined, and in practice no tiles at all).
TEST_F(NineSlice, TheCacheHoldsAtMostItsLimit) {
  ns->left = ns->top = ns->right = ns->bottom = 15;
  ns->tileModes[CNineSliceData::kCentre] = 1;
  for (const float size : {2100.0f, 1e12f, 1e20f, 1e30f, INFINITY}) {
    ns->BuildTiledVertices(size, size, 0, s);
    EXPECT_EQ(ns->cache.count, NineSliceVertexList::kMaxVertices) << size;
  }
  EXPECT_EQ(NineSliceVertexList::kMaxVertices % 6, 0);
  ns->cache.Release();
}

TEST_F(NineSlice, TheCacheIsRebuiltOnlyWhenItsKeyChanges) {
  ns->tileModes[CNineSliceData::kLeft] = 1;
  ns->cache.dirty = true;
  const uint64_t base = CNineSliceData::BuildCount();
  s->DrawStretched(0, 10, 10, 64, 64, 0xFFFFFF, 1);
  s->DrawStretched(0, 30, 40, 64, 64, 0xFFFFFF, 1);  // another place, same key
  s->Draw(0, 20, 20, 2, 2, 45, 0xFFFFFF, 0.5f);        // same size through Draw, turned
  EXPECT_EQ(CNineSliceData::BuildCount(), base + 1);
  s->DrawStretched(0, 10, 10, 64, 48, 0xFFFFFF, 1);  // size
  EXPECT_EQ(CNineSliceData::BuildCount(), base + 2);
  s->DrawStretched(1, 10, 10, 64, 48, 0xFFFFFF, 1);  // frame
  EXPECT_EQ(CNineSliceData::BuildCount(), base + 3);
  // Toggling "enabled" switches to plain drawing and back without a rebuild; a border change does.
  RValue off;
  RValue_SetReal(&off, 0);
  RValue res;
  RValue arg[2] = {off, RValue()};
  arg[1].v64 = kArrayWholeValue;
  NineSlice_Set_enabled(res, reinterpret_cast<CInstance*>(ns), nullptr, 1, arg);
  s->Draw(1, 10, 10, 2, 1.5f, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn().size() % 6, 0u);
  ns->enabled = true;
  s->DrawStretched(1, 10, 10, 64, 48, 0xFFFFFF, 1);
  EXPECT_EQ(CNineSliceData::BuildCount(), base + 3);
  RValue nine;
  RValue_SetReal(&nine, 9);
  RValue args[2] = {nine, RValue()};
  args[1].v64 = kArrayWholeValue;
  NineSlice_Set_left(res, reinterpret_cast<CInstance*>(ns), nullptr, 1, args);
  EXPECT_EQ(ns->left, 9);
  s->DrawStretched(1, 10, 10, 64, 48, 0xFFFFFF, 1);
  EXPECT_EQ(CNineSliceData::BuildCount(), base + 4);
}

class NineSliceProperties : public NineSlice {
 protected:
  static RValue Whole() {
    RValue i;
    i.v64 = kArrayWholeValue;
    i.kind = VALUE_INT64;
    return i;
  }
  static RValue Index(int64_t k) {
    RValue i;
    i.v64 = k;
    i.kind = VALUE_INT64;
    return i;
  }
  RValue Get(BuiltinRoutine getter, RValue index = Whole()) {
    RValue result;
    getter(result, reinterpret_cast<CInstance*>(ns), nullptr, 1, &index);
    return result;
  }
  void Set(BuiltinRoutine setter, const RValue& value, RValue index = Whole()) {
    RValue result, args[2] = {value, index};
    setter(result, reinterpret_cast<CInstance*>(ns), nullptr, 2, args);
  }
  static RValue Reals(std::vector<double> values) {
    RValue v;
    Array_MakeValue(&v, GC_GetWriteContainer());
    for (int32_t i = int32_t(values.size()) - 1; i >= 0; --i) {
      RValue e;
      RValue_InitReal(&e, values[size_t(i)]);
      Array_StoreElement(&v, &e, nullptr, i);
    }
    return v;
  }
  static RValue Real(double d) {
    RValue v;
    RValue_SetReal(&v, d);
    return v;
  }
};

TEST_F(NineSliceProperties, BordersEnabledAndTileModes) {
  EXPECT_EQ(Get(NineSlice_Get_top).val, 8.0);
  Set(NineSlice_Set_bottom, Real(3.7));
  EXPECT_EQ(ns->bottom, 3);
  EXPECT_EQ(Get(NineSlice_Get_enabled).val, 1.0);
  // Indexing a scalar property is an error, reading or writing.
  Get(NineSlice_Get_left, Index(0));
  Set(NineSlice_Set_enabled, Real(0), Index(1));
  EXPECT_EQ(SpriteErrors().size(), 2u);
  EXPECT_TRUE(ErrorSeen("trying to index a property which is not an array"));
  EXPECT_TRUE(ns->enabled);
  SpriteErrors().clear();
  // [0, 1, 2, 7, 0]: the fourth is stored as 0 after one console line.
  {
    CConsoleCapture console;
    Set(NineSlice_Set_tilemode, Reals({0, 1, 2, 7, 0}));
    EXPECT_EQ(console.Get(), "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n");
  }
  EXPECT_EQ(std::vector<int32_t>(ns->tileModes, ns->tileModes + 5), (std::vector<int32_t>{0, 1, 2, 0, 0}));
  EXPECT_TRUE(ns->cache.dirty);
  // Too short an array is an error; a number changes nothing.
  Set(NineSlice_Set_tilemode, Reals({1, 1, 1, 1}));
  EXPECT_TRUE(ErrorSeen("Array passed to tilemode property is too small - should have 5 elements"));
  Set(NineSlice_Set_tilemode, Real(3));
  EXPECT_EQ(ns->tileModes[1], 1);
  // One element by index (no range check on the value); an index outside 0..4 is an error.
  Set(NineSlice_Set_tilemode, Real(9), Index(4));
  EXPECT_EQ(ns->tileModes[4], 9);
  SpriteErrors().clear();
  Get(NineSlice_Get_tilemode, Index(5));
  Get(NineSlice_Get_tilemode, Index(-1));
  EXPECT_EQ(SpriteErrors().size(), 2u);
  EXPECT_TRUE(ErrorSeen("trying to access index 5 from an array with 5 elements"));
  EXPECT_EQ(Get(NineSlice_Get_tilemode, Index(2)).val, 2.0);
  // Reading the whole list gives a fresh array each time; changing it changes nothing.
  RValue a = Get(NineSlice_Get_tilemode);
  RValue b = Get(NineSlice_Get_tilemode);
  ASSERT_EQ(a.Kind(), VALUE_ARRAY);
  ASSERT_EQ(a.arr->length, 5);
  EXPECT_NE(a.arr, b.arr);
  EXPECT_EQ(a.arr->items[1].val, 1.0);
  RValue_SetReal(&a.arr->items[1], 4);
  EXPECT_EQ(ns->tileModes[1], 1);
  RValue_Free(&a);
  RValue_Free(&b);
}

// The proxy keeps a sprite's nine-slice object alive through a collection; detached, it is
// collected.
TEST_F(NineSlice, CollectedOnlyOnceDetached) {
  auto alive = [](KZObjectBase* o) {
    const GCObjectTable& t = g_GC.table;
    for (int32_t i = 0; i < t.capacity; ++i)
      if (t.objects[i] == o) return true;
    return false;
  };
  GC_CollectAll();
  EXPECT_TRUE(alive(ns));
  EXPECT_EQ(s->nineSlice, ns);
  s->SetNineSlice(nullptr);
  EXPECT_EQ(s->proxy, nullptr);
  GC_CollectAll();
  EXPECT_FALSE(alive(ns));
}

}  // namespace
