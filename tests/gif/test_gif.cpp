// GIF recording through the built-ins, with a surface source of the test's own (no surface module
// exists yet). What is written is read back with giflib's decoder, so the checks are on the file:
// its signature and screen, the palette indices of known pixels, the per-frame blocks, and the
// colours a quantised frame keeps.
#include <gif_lib.h>

#include <cstring>
#include <map>
#include <vector>

#include "code/ContractFixture.h"
#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/function/BuiltinTables.h"
#include "runner/graphics/GifRecorder.h"
#include "runner/graphics/NeuQuant.h"

namespace {

using builtin_call::Arg;
using builtin_call::Call;

// Surfaces of the test: id -> (width, height, pixels, format).
struct FakeSurface {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    const char* format = "surface_rgba8unorm";
    bool readable = true;
};
std::map<int32_t, FakeSurface> g_surfaces;

GifSurfaceSource Source()
{
    GifSurfaceSource s;
    s.exists = [](int32_t id) { return g_surfaces.count(id) != 0; };
    s.formatName = [](int32_t id) { return g_surfaces[id].format; };
    s.size = [](int32_t id, int32_t* w, int32_t* h) {
        *w = g_surfaces[id].width;
        *h = g_surfaces[id].height;
        return true;
    };
    s.read = [](int32_t id, uint32_t* out, size_t count) {
        const FakeSurface& f = g_surfaces[id];
        if (!f.readable || count != f.pixels.size()) return false;
        std::memcpy(out, f.pixels.data(), count * 4);
        return true;
    };
    return s;
}

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16) | 0xFF000000u; }

// The decoded file.
struct Decoded {
    std::string signature;
    GifFileType* gif = nullptr;
    ~Decoded()
    {
        int e = 0;
        if (gif) DGifCloseFile(gif, &e);
    }
};

struct Reader {
    const uint8_t* p;
    size_t left;
};

void Decode(int32_t buffer, Decoded* out)
{
    IBuffer* b = Buffer_Get(buffer);
    ASSERT_NE(b, nullptr);
    out->signature.assign(reinterpret_cast<const char*>(b->Data()), 6);
    static Reader reader;
    reader = {b->Data(), size_t(b->Tell())};
    int error = 0;
    out->gif = DGifOpen(&reader, [](GifFileType* g, GifByteType* dst, int n) {
        Reader* r = static_cast<Reader*>(g->UserData);
        const size_t take = size_t(n) < r->left ? size_t(n) : r->left;
        std::memcpy(dst, r->p, take);
        r->p += take;
        r->left -= take;
        return int(take);
    }, &error);
    ASSERT_NE(out->gif, nullptr);
    ASSERT_EQ(DGifSlurp(out->gif), GIF_OK);
}

class GifTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        RecordErrors();
        builtin_call::Errors().clear();
        VM_SetErrorHandler(builtin_call::Record);
        Misc_RegisterBuiltins();
        GifSurfaceSource s = Source();
        Gif_SetSurfaceSource(&s);
        g_surfaces.clear();
    }
    void TearDown() override
    {
        Gif_SetSurfaceSource(nullptr);
        Gif_FreeAll();
        Buffer_FreeAll();
        ContractTest::TearDown();
    }
    static int32_t Id(const RValue& v) { return int32_t(builtin_call::Num(v)); }
    static int32_t BufferOf(const RValue& v) { return int32_t(uint32_t(v.v64)); }
};

// Fixed palette: a surface smaller than the canvas and shifted by offsets -2, -1 lands 2 right and
// 1 down; uncovered pixels keep the background (pure red: index 224); white is 255, black 0.
TEST_F(GifTest, FixedPaletteFrameHasTheExpectedIndices)
{
    FakeSurface s{3, 2, {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(100, 200, 50), Rgb(31, 32, 64), Rgb(224, 0, 0), Rgb(0, 0, 255)}};
    g_surfaces[5] = s;
    const int32_t id = Id(Call("gif_open", {8, 4, double(0x0000FF)}));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {id, 5, 7, -2, -1, 0})), 0);
    const RValue buf = Call("gif_save_buffer", {id});
    Decoded d;
    ASSERT_NO_FATAL_FAILURE(Decode(BufferOf(buf), &d));
    EXPECT_EQ(d.signature, "GIF89a");
    EXPECT_EQ(d.gif->SWidth, 8);
    EXPECT_EQ(d.gif->SHeight, 4);
    EXPECT_EQ(d.gif->SBackGroundColor, 224);
    ASSERT_EQ(d.gif->ImageCount, 1);
    const SavedImage& f = d.gif->SavedImages[0];
    // Expected indices by (R >> 5) * 32 + (G >> 5) * 4 + (B >> 6), worked out by hand.
    const int expected[4][8] = {
        {224, 224, 224, 224, 224, 224, 224, 224},
        {224, 224, 255, 0, 120, 224, 224, 224},
        {224, 224, 5, 224, 3, 224, 224, 224},
        {224, 224, 224, 224, 224, 224, 224, 224},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(f.RasterBits[y * 8 + x], expected[y][x]) << x << "," << y;
    // The local table is the fixed palette.
    ASSERT_NE(f.ImageDesc.ColorMap, nullptr);
    const GifColorType c = f.ImageDesc.ColorMap->Colors[120];
    EXPECT_EQ(c.Red, 111);
    EXPECT_EQ(c.Green, 207);
    EXPECT_EQ(c.Blue, 31);
    // Blocks: loop forever, then the delay.
    ASSERT_EQ(f.ExtensionBlockCount, 3);
    EXPECT_EQ(f.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
    EXPECT_EQ(f.ExtensionBlocks[1].ByteCount, 3);
    EXPECT_EQ(f.ExtensionBlocks[1].Bytes[0], 1);
    GraphicsControlBlock gcb;
    ASSERT_EQ(DGifSavedExtensionToGCB(d.gif, 0, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DelayTime, 7);
    EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
    // The id is free again; the buffer stays the script's.
    EXPECT_EQ(builtin_call::Num(Call("gif_save_buffer", {id})), -1);
    EXPECT_EQ(Id(Call("gif_open", {8, 4})), 0);
}

// A quantised frame keeps the colours of a picture of few colours (black and white exactly, being
// reserved), and uncovered canvas pixels are black.
TEST_F(GifTest, QuantisedFrameKeepsFewColours)
{
    const uint32_t colours[4] = {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(200, 40, 40), Rgb(30, 90, 220)};
    FakeSurface s{32, 32, std::vector<uint32_t>(32 * 32)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) s.pixels[size_t(y * 32 + x)] = colours[(x / 16) + 2 * (y / 16)];
    g_surfaces[1] = s;
    for (int q : {1, 2, 3}) {
        const int32_t id = Id(Call("gif_open", {40, 32}));
        EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {id, 1, 2, 0, 0, q})), 0);
        Decoded d;
        ASSERT_NO_FATAL_FAILURE(Decode(BufferOf(Call("gif_save_buffer", {id})), &d));
        const SavedImage& f = d.gif->SavedImages[0];
        auto colourAt = [&](int x, int y) { return f.ImageDesc.ColorMap->Colors[f.RasterBits[y * 40 + x]]; };
        for (int k = 0; k < 4; ++k) {
            const GifColorType c = colourAt((k % 2) * 16 + 8, (k / 2) * 16 + 8);
            const int tolerance = k < 2 ? 0 : 6;
            EXPECT_NEAR(c.Red, int(colours[k] & 0xFF), tolerance) << "q " << q << " colour " << k;
            EXPECT_NEAR(c.Green, int((colours[k] >> 8) & 0xFF), tolerance) << "q " << q << " colour " << k;
            EXPECT_NEAR(c.Blue, int((colours[k] >> 16) & 0xFF), tolerance) << "q " << q << " colour " << k;
        }
        const GifColorType outside = colourAt(36, 3);
        EXPECT_EQ(outside.Red + outside.Green + outside.Blue, 0) << q;
    }
}

// Canvases too small to quantise raise; one big enough for the prime step but with fewer than 100
// samples still learns (no division by zero); wrong formats, missing surfaces and failed reads.
TEST_F(GifTest, SizesFormatsAndFailures)
{
    g_surfaces[1] = FakeSurface{20, 20, std::vector<uint32_t>(400, Rgb(9, 9, 9))};
    const int32_t small = Id(Call("gif_open", {20, 20}));
    Call("gif_add_surface", {small, 1, 1, 0, 0, 2});
    EXPECT_TRUE(builtin_call::HasError("Gif too small"));
    builtin_call::Errors().clear();
    EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {small, 1, 1, 0, 0, 0})), 0);
    EXPECT_TRUE(builtin_call::Errors().empty());
    g_surfaces[2] = FakeSurface{25, 25, std::vector<uint32_t>(625, Rgb(50, 100, 150))};
    const int32_t sparse = Id(Call("gif_open", {25, 25}));
    EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {sparse, 2, 1})), 0);
    Decoded d;
    ASSERT_NO_FATAL_FAILURE(Decode(BufferOf(Call("gif_save_buffer", {sparse})), &d));
    const GifColorType c = d.gif->SavedImages[0].ImageDesc.ColorMap->Colors[d.gif->SavedImages[0].RasterBits[0]];
    EXPECT_NEAR(c.Red, 50, 2);
    EXPECT_NEAR(c.Blue, 150, 2);

    CConsoleCapture console;
    g_surfaces[3] = FakeSurface{4, 4, std::vector<uint32_t>(16), "surface_r32float"};
    EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {small, 3, 1})), -1);
    EXPECT_TRUE(console.Has("gif_add_surface - can't add surface with format surface_r32float, must be surface_rgba8unorm"));
    EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {small, 99, 1})), -1);
    EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {42, 1, 1})), -1);
    g_surfaces[4] = FakeSurface{4, 4, std::vector<uint32_t>(16)};
    g_surfaces[4].readable = false;
    EXPECT_EQ(builtin_call::Num(Call("gif_add_surface", {small, 4, 1, 0, 0, 0})), 0);
    Decoded two;
    ASSERT_NO_FATAL_FAILURE(Decode(BufferOf(Call("gif_save_buffer", {small})), &two));
    EXPECT_EQ(two.gif->ImageCount, 1);  // the failed read added nothing

    for (auto size : {std::pair<int, int>{0, 10}, {10, 0}, {65536, 1}, {1, -3}, {65535, 65535}})
        EXPECT_EQ(builtin_call::Num(Call("gif_open", {size.first, size.second})), -1) << size.first << "x" << size.second;
    EXPECT_GE(builtin_call::Num(Call("gif_open", {65535, 1})), 0);
    Call("gif_open", {10});
    EXPECT_TRUE(builtin_call::HasError("gif_open: must specify dimensions for gif"));
}

}  // namespace
