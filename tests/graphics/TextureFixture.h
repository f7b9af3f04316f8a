// Helpers of the texture, quad and primitive tests on the null device: the vertices a draw was
// given, run-time textures of one colour, and writer-built data files loaded through the chunk
// loaders.
#pragma once
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/GraphicsFixture.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/object/Object.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_View.h"
#include "runner/datafile/DataFile.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/Png.h"

struct TV16 {
  float x, y, z;
  uint32_t c;
};
using TV24 = VertexPosColourTex;

// The vertices of one recorded draw.
template <class V>
std::vector<V> DrawVertices(const GpuNullDrawRecord& d) {
  std::vector<V> out(d.vertexCount);
  auto* buffer = static_cast<CGpuNullBuffer*>(d.vertexBuffer);
  if (!buffer) return {};
  std::memcpy(out.data(), buffer->Bytes().data() + d.offset + size_t(d.startVertex) * sizeof(V), out.size() * sizeof(V));
  return out;
}

// The vertices of every recorded draw, in order.
template <class V>
std::vector<V> AllVertices(const std::vector<GpuNullDrawRecord>& draws) {
  std::vector<V> out;
  for (const auto& d : draws) {
    const auto v = DrawVertices<V>(d);
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

inline std::vector<uint8_t> SolidRgba(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
  return px;
}

inline std::vector<uint8_t> PngOf(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
  std::vector<uint8_t> out;
  kztools::Png_EncodeRGBA(rgba, w, h, out);
  return out;
}

// A malloc'd copy: encoded images handed to the makers are taken over.
inline uint8_t* Owned(const std::vector<uint8_t>& bytes) {
  auto* p = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

class TextureTest : public NullGraphicsTest {
 protected:
  void TearDown() override {
    TextureLoadManager& m = TextureLoadManager_Get();
    m.Clear();
    m.implicitLoading = 1;
    m.defaultSprite = -1;
    Texture_SetSpriteFirstTextureHook(nullptr);
    GR_Draw_SetCornerIdMode(false);
    GR_Draw_ResetToDefaults();
    GR_Draw_Set_Color(0xFFFFFF);
    TPE_SetAxisAlignedViewQuery(nullptr);
    Texture_FreeAll();
    EmbeddedImage_Clear();
    // What a load made goes as at shutdown.
    Game_Unload();
    Path_FreeAll();
    Object_FreeAll();
    Room_Free();
    NullGraphicsTest::TearDown();
  }
  // A run-time texture of w x h texels of one colour (rgba8).
  int Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const auto px = SolidRgba(w, h, r, g, b);
    return Texture_CreateFromMemory(w, h, px.data(), uint32_t(px.size()), 6);
  }
  // Loads a writer-built data file through both passes (the graphics start-up has run).
  bool Load(const kztools::CGame& game, void (*patch)(std::vector<uint8_t>&) = nullptr) {
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    if (patch) patch(bytes);
    Game_Unload();
    DataFile_SetImageCopy(bytes.data(), uint32_t(bytes.size()));
    return Code_Load(DataImage_Start(), DataImage_Size()) && LoadGameData();
  }
  // Draws recorded since the last Mark(), once the batch is flushed.
  const std::vector<GpuNullDrawRecord>& Flushed() {
    VertexBuilder_Flush();
    return dev->Draws();
  }
};

// The file offset of texture page entry i of a built data file (0 when there is none).
inline uint32_t PageEntryOffset(const std::vector<uint8_t>& file, uint32_t i) {
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "TPAG", 4) == 0) {
      uint32_t count, off;
      std::memcpy(&count, &file[at + 8], 4);
      if (i >= count) return 0;
      std::memcpy(&off, &file[at + 12 + 4 * i], 4);
      return off;
    }
    at += 8 + size;
  }
  return 0;
}

inline kztools::CGame GameWithTextures() {
  kztools::CGame g;
  g.header.formatVersion = 17;
  g.header.projectName = "textures";
  kztools::SRoom room;
  room.name = "rm";
  g.rooms.push_back(room);
  return g;
}
