// Sprites made and described while the game runs.
//   BM_SpriteAddPng2048 / BM_LibpngDecode2048: sprite_add's path (Sprite_Add) of a 2048 x 2048 PNG
//     from the bundle folder, on the null device, against reading and decoding the same file with
//     libpng alone to RGBA (target: sprite_add within 1.2x of libpng).
//   BM_SpriteGetInfo100: sprite_get_info of a 100-frame bitmap sprite (target: at most 50 us).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/gpu/GpuNullDevice.h"
#include "runner/file/FileResolve.h"
#include "runner/function/Function_Sprite.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/RValue.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 2048;

const std::string& Folder() {
  static const std::string dir = (fs::temp_directory_path() / ("kz_bench_sprite_" + std::to_string(getpid()))).string();
  return dir;
}

// A 2048 x 2048 RGBA picture with gradients and a hashed pattern, so it compresses like art rather
// than like a flat fill.
std::vector<uint8_t> MakePng() {
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
      const uint32_t h = (uint32_t(x / 8) * 73856093u) ^ (uint32_t(y / 8) * 19349663u);
      p[0] = uint8_t(x / 8);
      p[1] = uint8_t(y / 8);
      p[2] = uint8_t(h >> 7);
      p[3] = ((x / 64 + y / 64) & 1) ? 255 : uint8_t(128 + (h & 127));
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr)) out.clear();
  out.resize(size);
  return out;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct NullGraphics {
  NullGraphics() {
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
    GR_D3D_Init(nullptr, 1280, 720, 0);
  }
  ~NullGraphics() {
    Sprite_ResetTable();
    Texture_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
  }
};

void WritePngFile() {
  fs::create_directories(Folder() + "/bundle");
  fs::create_directories(Folder() + "/save");
  const std::vector<uint8_t> png = MakePng();
  std::ofstream(Folder() + "/bundle/big.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

void BM_SpriteAddPng2048(benchmark::State& state) {
  WritePngFile();
  NullGraphics graphics;
  File_SetRoots((Folder() + "/bundle/").c_str(), (Folder() + "/save/").c_str());
  for (auto _ : state) {
    const int32_t index = Sprite_Add("big.png", 1, false, false, false, false, 0, 0, false);
    if (index < 0) {
      state.SkipWithError("sprite_add failed");
      break;
    }
    benchmark::DoNotOptimize(index);
    Sprite_Delete(index);
  }
  File_SetRoots(nullptr, nullptr);
}
BENCHMARK(BM_SpriteAddPng2048)->Unit(benchmark::kMillisecond);

void BM_LibpngDecode2048(benchmark::State& state) {
  WritePngFile();
  const std::string path = Folder() + "/bundle/big.png";
  for (auto _ : state) {
    // A new image each time, as a loader hands out: its pages are touched by the decode.
    std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(kSide) * kSide * 4]);
    const std::vector<uint8_t> file = ReadAll(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
      state.SkipWithError("libpng refused the file");
      break;
    }
    image.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&image, nullptr, rgba.get(), 0, nullptr);
    benchmark::DoNotOptimize(rgba.get());
  }
}
BENCHMARK(BM_LibpngDecode2048)->Unit(benchmark::kMillisecond);

void BM_SpriteGetInfo100(benchmark::State& state) {
  NullGraphics graphics;
  // The runner turns the memory manager's pools on before anything else (small blocks, boxes and
  // maps come from them): so does this run.
  MemoryManager_EnablePools();
  Variable_InitNameTables(0, 16);
  GC_Init();
  KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  GC_InitGameRoots(global, false);
  {
    const int32_t index = Sprite_AddEmpty();
    CSprite* s = Sprite_GetByIndex(index);
    for (int f = 0; f < 100; ++f) {
      auto* e = new TexturePageEntry();
      std::memset(e, 0, sizeof *e);
      e->srcX = int16_t((f % 10) * 32);
      e->srcY = int16_t((f / 10) * 32);
      e->srcW = e->drawW = e->frameW = 32;
      e->srcH = e->drawH = e->frameH = 32;
      s->entries.push_back(e);
    }
    s->ownsEntries = true;
    s->ownedEntryCount = 100;
    s->frameCount = 100;
    s->width = s->height = 32;
    RValue arg;
    RValue_InitReal(&arg, index);
    int64_t n = 0;
    for (auto _ : state) {
      RValue result;
      F_SpriteGetInfo(result, nullptr, nullptr, 1, &arg);
      benchmark::DoNotOptimize(result.obj);
      RValue_Free(&result);
      // The structs are garbage at once; a collection now and then keeps the heap small, as the
      // game's frames would.
      if (++n % 256 == 0) {
        state.PauseTiming();
        GC_CollectAll();
        state.ResumeTiming();
      }
    }
  }
  GC_Shutdown();
}
BENCHMARK(BM_SpriteGetInfo100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
