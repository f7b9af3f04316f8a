// The texture table on the null device: slots, makers, loading and lending, freeing, the TXTR and
// EMBI chunks of writer-built data files, GPU textures from every image kind (DDS chains, RAW
// blocks, oversized images), the surface copy and binding.
#include "common/ConsoleCapture.h"
#include "common/PngBuilder.h"
#include "graphics/TextureFixture.h"
#include "tools/datawin/TextureEncode.h"

namespace {

using Textures = TextureTest;

TEST_F(Textures, LowestFreeSlotIsReusedAndTxtrSlotsAreKept) {
  const int base = Texture_GetUsedCount();  // the white shape texture is already there
  const int a = Solid(2, 2, 1, 2, 3), b = Solid(2, 2, 4, 5, 6), c = Solid(2, 2, 7, 8, 9);
  EXPECT_EQ(a, base);
  EXPECT_EQ(b, base + 1);
  EXPECT_EQ(c, base + 2);
  Texture_Free(b);
  EXPECT_EQ(Texture_GetRecord(b), nullptr);
  EXPECT_EQ(Solid(2, 2, 0, 0, 0), b);  // the freed slot comes back first
  Texture_Free(a);
  Texture_Free(c);
  EXPECT_EQ(Solid(1, 1, 0, 0, 0), a);
  EXPECT_EQ(Texture_GetUsedCount(), base + 3);
  // A TXTR record keeps its slot and data index when its texture is freed.
  const int page = Texture_CreateFromTXTREntry(nullptr, 0, false);
  Texture_GetRecord(page)->dataIndex = 0;
  Texture_Free(page);
  ASSERT_NE(Texture_GetRecord(page), nullptr);
  EXPECT_EQ(Texture_GetRecord(page)->dataIndex, 0);
  EXPECT_NE(Solid(1, 1, 0, 0, 0), page);
}

// Makers: raw texels copied, encoded images sized from their header, render targets, alpha8.
TEST_F(Textures, MakersSizeTheirRecords) {
  const int raw = Solid(3, 2, 10, 20, 30);
  TextureRecord* r = Texture_GetRecord(raw);
  ASSERT_TRUE(r && r->texture);
  EXPECT_EQ(r->width, 3);
  EXPECT_EQ(r->heldHeight, 2);
  EXPECT_FLOAT_EQ(r->texelWidth, 1.0f / 3);
  EXPECT_EQ(r->texture->cpuCopy[0], 10);
  EXPECT_EQ(r->texture->owningIndex, raw);
  const auto png = PngOf(SolidRgba(5, 4, 1, 1, 1), 5, 4);
  const int enc = Texture_CreateFromMemory(5, 4, Owned(png), uint32_t(png.size()), 6);
  ASSERT_GE(enc, 0);
  EXPECT_EQ(Texture_GetRecord(enc)->texture->source != nullptr, true);
  EXPECT_EQ(Texture_GetRecord(enc)->heldWidth, 5);
  const int file = Texture_CreateFromFileData(Owned(png), uint32_t(png.size()));
  EXPECT_EQ(Texture_GetRecord(file)->height, 4);
  const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Texture_CreateFromFileData(junk, 8), -1);
  const int target = Texture_CreateRenderTarget(16, 8, true, false, 6);
  EXPECT_EQ(Texture_GetRecord(target)->texture->cpuCopy, nullptr);
  const int depth = Texture_CreateRenderTarget(16, 8, false, false, 8);
  EXPECT_NE(Texture_GetRecord(depth)->texture->flags & GPUTEX_DEPTH, 0u);
  const uint8_t alpha[4] = {0, 64, 128, 255};
  const int glyphs = Texture_CreateFromAlpha8(2, 2, alpha);
  ASSERT_GE(glyphs, 0);
  uint32_t texel;
  std::memcpy(&texel, Texture_GetRecord(glyphs)->texture->cpuCopy + 4, 4);
  EXPECT_EQ(texel, 0x40FFFFFFu);
}

// Loading on use, one request per texture, implicit loading off, and lending while a page loads.
TEST_F(Textures, UnloadedPagesBorrowWhileTheyLoad) {
  TextureLoadManager& m = TextureLoadManager_Get();
  const int external = Texture_CreateFromTXTREntry(nullptr, 0, false);  // pixels in a file of its own
  TextureRecord* rec = Texture_GetRecord(external);
  rec->dataIndex = 0;
  // Two asks make one queued request; the frame's update ends it with load error -1.
  EXPECT_FALSE(Texture_EnsureLoaded(external, false, false, false, false));
  EXPECT_FALSE(Texture_EnsureLoaded(external, false, false, false, false));
  EXPECT_EQ(m.textureRequests.count, 1);
  EXPECT_TRUE(Texture_EnsureLoaded(external, true, false, false, false));  // report pending
  m.Update();
  m.Update();
  m.Update();
  EXPECT_EQ(m.textureRequests.count, 0);
  EXPECT_EQ(rec->loadError, -1);
  // Synchronous: runs to its end inside the call, nothing stays queued.
  EXPECT_FALSE(Texture_EnsureLoaded(external, false, false, true, false));
  EXPECT_EQ(m.textureRequests.count, 0);

  // Nothing to lend: the page draw is skipped.
  TexturePageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, uint16_t(external)};
  Mark();
  EXPECT_FALSE(TPE_DrawExt(&entry, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  // The default sprite's first page is lent...
  const int spritePage = Solid(4, 4, 255, 0, 0);
  static int s_page;
  s_page = spritePage;
  Texture_SetSpriteFirstTextureHook([](int sprite) { return sprite == 3 ? s_page : -1; });
  m.defaultSprite = 3;
  EXPECT_TRUE(TPE_DrawExt(&entry, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_TRUE(rec->borrowed);
  EXPECT_EQ(rec->texture, Texture_GetRecord(spritePage)->texture);
  // ... but a texture-index draw of a page still loading draws nothing.
  EXPECT_FALSE(Texture_DrawExt(external, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Texture_GetGPUTexture(external), nullptr);  // only its own texture counts
  // Freeing the lender takes the borrowed pointer away too.
  Texture_Free(spritePage);
  EXPECT_EQ(rec->texture, nullptr);
  EXPECT_FALSE(rec->borrowed);
  m.defaultSprite = -1;

  // With implicit loading off nothing is requested: the index draw draws nothing, the page draw
  // still shows the default sprite's page.
  m.Clear();
  m.implicitLoading = 0;
  EXPECT_FALSE(Texture_EnsureLoaded(external, false, false, false, false));
  EXPECT_EQ(m.textureRequests.count, 0);
  s_page = Solid(4, 4, 0, 255, 0);
  m.defaultSprite = 3;
  EXPECT_FALSE(Texture_DrawExt(external, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_TRUE(TPE_DrawExt(&entry, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(rec->texture, Texture_GetRecord(s_page)->texture);
  EXPECT_EQ(m.textureRequests.count, 0);
  m.defaultSprite = -1;
  EXPECT_TRUE(Texture_EnsureLoaded(external, false, true, false, false) == false);  // forced: requested
  EXPECT_EQ(m.textureRequests.count, 1);
}

// Writer-built pages: PNG, fioq, 2zoq, RAW, DDS pages and an external one; page entries renumbered
// to texture indices; the "fallbacktexture" embedded image lent to the external page.
TEST_F(Textures, TxtrAndEmbiChunks) {
  kztools::CGame g = GameWithTextures();
  const auto red = SolidRgba(8, 4, 255, 0, 0);
  kztools::STexture t;
  t.width = 8;
  t.height = 4;
  t.image = PngOf(red, 8, 4);
  g.textures.push_back(t);
  t.image = kztools::Qoi_Encode(red, 8, 4);
  t.count = 3;  // mip levels asked for
  g.textures.push_back(t);
  t.image = kztools::Qoi_EncodeBz2(red, 8, 4);
  t.count = 0;
  g.textures.push_back(t);
  t.image = kztools::Raw_Encode(red, 8, 4, 1);
  g.textures.push_back(t);
  t.image = kztools::Dds_Encode(red, 8, 4, 16, 3);
  g.textures.push_back(t);
  t.image.clear();  // external: 64 x 32 in a file of its own
  t.width = 64;
  t.height = 32;
  t.group = 5;  // its file number
  g.textures.push_back(t);
  for (uint16_t i = 0; i < 6; ++i) g.pageEntries.push_back({0, 0, 8, 4, 0, 0, 8, 4, 8, 4, i});
  g.pageEntries.push_back({0, 0, 8, 4, 0, 0, 8, 4, 8, 4, 0});  // made to name TXTR entry 99 below
  g.embeddedImages = {{"spr_fallbacktexture_a", 0}, {"other", 1}, {"fallbacktexture", 2}};
  CConsoleCapture console;
  const int before = Texture_GetUsedCount();
  ASSERT_TRUE(Load(g, [](std::vector<uint8_t>& f) { f[PageEntryOffset(f, 6) + 20] = 99; }));
  ASSERT_EQ(Texture_GetTXTRCount(), 6);
  const uint32_t formats[5] = {6, 6, 6, 11, 16};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int index = Texture_IndexOfTXTREntry(i);
    EXPECT_EQ(index, before + i);
    TextureRecord* r = Texture_GetRecord(index);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->dataIndex, i);
    EXPECT_EQ(TexturePages_Get(uint32_t(i))[20], uint8_t(index));  // renumbered in place
    if (i < 5) {
      ASSERT_NE(r->texture, nullptr);
      EXPECT_EQ(r->width, 8);
      EXPECT_EQ(r->height, 4);
      EXPECT_EQ(r->texture->format, formats[i]);
      EXPECT_TRUE(Wad_ContainsPointer(r->texture->source));
      EXPECT_FALSE(r->texture->ownsSource);
    }
  }
  EXPECT_EQ(Texture_GetRecord(before + 1)->texture->mipLevels, 3);
  EXPECT_NE(Texture_GetRecord(before + 1)->texture->flags & GPUTEX_WANTS_MIPS, 0u);
  TextureRecord* ext = Texture_GetRecord(before + 5);
  EXPECT_EQ(ext->texture, nullptr);
  EXPECT_EQ(ext->width, 64);
  EXPECT_FLOAT_EQ(ext->texelHeight, 1.0f / 32);
  EXPECT_EQ(ext->fileNumber, 5);
  EXPECT_EQ(TexturePages_Get(6)[20], 99);  // out of range: kept, reported
  EXPECT_TRUE(console.Has("what!!!!\n"));
  EXPECT_FALSE(console.Has("Chunk TXTR"));
  EXPECT_FALSE(console.Has("Chunk EMBI"));
  // The embedded images and the fallback entry.
  ASSERT_NE(EmbeddedImage_Find("other", false), nullptr);
  EXPECT_EQ(EmbeddedImage_Find("othe", false), nullptr);
  const EmbeddedImage* exact = EmbeddedImage_Find("fallbacktexture", false);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(exact->entry), TexturePages_Get(2));
  // With the substring flag the first in table order wins; it becomes the fallback.
  const EmbeddedImage* fb = EmbeddedImage_Find("fallbacktexture", true);
  ASSERT_NE(fb, nullptr);
  EXPECT_STREQ(fb->name, "spr_fallbacktexture_a");
  EXPECT_EQ(Texture_GetFallbackEntry(), fb->entry);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(fb->entry), TexturePages_Get(0));
  // The external page draws with the fallback's page while it loads.
  auto* externalEntry = reinterpret_cast<TexturePageEntry*>(TexturePages_Get(5));
  Mark();
  EXPECT_TRUE(TPE_DrawExt(externalEntry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(ext->texture, Texture_GetRecord(before)->texture);
  EXPECT_TRUE(ext->borrowed);
  // A version other than 1 is refused.
  std::vector<uint8_t> body = {2, 0, 0, 0, 0, 0, 0, 0};
  CChunk chunk;
  chunk.data = body.data();
  chunk.size = uint32_t(body.size());
  EXPECT_FALSE(EMBI_Load(chunk));
}

// Texture extents for scripts: -1, indices, handed-out entries, and any other number.
TEST_F(Textures, UvExtentsAcceptOnlyHandedOutEntries) {
  const int t = Solid(6, 3, 0, 0, 0);
  Texture_GetRecord(t)->width = 3;  // declared narrower than the image held
  EXPECT_DOUBLE_EQ(Texture_GetUVWidth(-1), 1.0);
  EXPECT_NEAR(Texture_GetUVWidth(t), 0.5, 1e-6);
  EXPECT_NEAR(Texture_GetUVHeight(t), 1.0, 1e-6);
  EXPECT_DOUBLE_EQ(Texture_GetUVWidth(t + 1000), 1.0);
  TexturePageEntry entry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, uint16_t(t)};
  const int64_t forged = int64_t(reinterpret_cast<uintptr_t>(&entry));
  EXPECT_DOUBLE_EQ(Texture_GetUVWidth(forged), 1.0);  // never handed out: not an entry
  EXPECT_DOUBLE_EQ(Texture_GetUVWidth(0x7FFF12345678), 1.0);
  const int64_t value = TPE_ToScriptValue(&entry);
  EXPECT_EQ(value, forged);
  EXPECT_NEAR(Texture_GetUVWidth(value), 0.5, 1e-6);
  TPE_ForgetScriptValue(&entry);
  EXPECT_DOUBLE_EQ(Texture_GetUVWidth(value), 1.0);
}

// DDS pages upload their file's chain: BC1, BC3 and BC7 with the block pitch of each level, levels
// under 4 texels one block wide; short files and formats without a device format are refused.
TEST_F(Textures, DdsPagesUploadTheirFileChain) {
  struct Case {
    uint32_t format;
    EGpuFormat device;
    uint32_t block;
  } const cases[] = {{1, EGpuFormat::BC1, 8}, {5, EGpuFormat::BC3, 16}, {16, EGpuFormat::BC7, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // 16 x 8 with 4 levels: 4 x 2, 2 x 1, 1 x 1 and 1 x 1 blocks.
    const auto dds = kztools::Dds_Encode(SolidRgba(16, 8, 0, 255, 0), 16, 8, c.format, 4);
    uint8_t* file = Owned(dds);
    GPUTextureInfo info;
    GPUTexture* t = Graphics_CreateTextureFromFileData(file, dds.size(), &info, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format, c.format);
    EXPECT_EQ(t->mipLevels, 4);
    EXPECT_NE(t->flags & GPUTEX_FILE_MIPS, 0u);
    EXPECT_EQ(t->flags & GPUTEX_NOT_SCALED, 0u);  // DDS pages are never marked
    EXPECT_EQ(info.mips, 4);
    Graphics_PrefetchTexture(t);
    ASSERT_NE(t->resources, nullptr);
    const GpuNullTextureUpload& up = dev->LastTextureUpload();
    EXPECT_EQ(up.desc.format, c.device);
    EXPECT_EQ(up.desc.mipLevels, 4u);
    ASSERT_EQ(up.levels.size(), 4u);
    const size_t data = c.format == 5 ? 128 : 148;
    const size_t blocks[4] = {4 * 2, 2 * 1, 1, 1}, pitch[4] = {4, 2, 1, 1};
    size_t at = data;
    for (int l = 0; l < 4; ++l) {
      EXPECT_EQ(static_cast<const uint8_t*>(up.levels[size_t(l)].data), file + at) << l;
      EXPECT_EQ(up.levels[size_t(l)].rowPitch, pitch[l] * c.block) << l;
      at += blocks[l] * c.block;
    }
    EXPECT_EQ(at, dds.size());
    Graphics_FreeTexture(t);
    // One byte short of the last level: refused, the caller keeps the block.
    GPUTexture* shortFile = Graphics_CreateTextureFromFileData(dds.data(), dds.size() - 1, &info, true);
    EXPECT_EQ(shortFile, nullptr);
  }
  // The 0xFFFFFFFF kind has no device format: no texture.
  auto extra = kztools::Dds_Encode(SolidRgba(4, 4, 0, 0, 0), 4, 4, 5, 1);
  std::memset(&extra[84], 0xFF, 4);
  GPUTextureInfo info;
  EXPECT_EQ(Graphics_CreateTextureFromFileData(extra.data(), extra.size(), &info, true), nullptr);
}

// RAW blocks: rgba8 or rgba4 texels right after the header, which must hold them all.
TEST_F(Textures, RawBlocksMustHoldTheirTexels) {
  const auto rgba = SolidRgba(3, 2, 0x12, 0x34, 0x56, 0x78);
  for (uint32_t kind : {0u, 1u}) {
    SCOPED_TRACE(kind);
    const auto raw = kztools::Raw_Encode(rgba, 3, 2, kind);
    GPUTextureInfo info;
    GPUTexture* t = Graphics_CreateTextureFromFileData(Owned(raw), raw.size(), &info, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format, kind ? 11u : 6u);
    EXPECT_EQ(info.bitsPerTexel, kind ? 16 : 32);
    EXPECT_EQ(t->cpuCopy, nullptr);
    Graphics_PrefetchTexture(t);
    const GpuNullTextureUpload& up = dev->LastTextureUpload();
    ASSERT_EQ(up.levels.size(), 1u);
    EXPECT_EQ(up.levels[0].rowPitch, kind ? 6u : 12u);
    const auto* texels = static_cast<const uint8_t*>(up.levels[0].data);
    if (kind == 1) {
      EXPECT_EQ(texels[0] | texels[1] << 8, 0x7135);  // alpha 7, red 1, green 3, blue 5
    } else {
      EXPECT_EQ(texels[2], 0x56);
    }
    Graphics_FreeTexture(t);
    GPUTextureInfo none;
    EXPECT_EQ(Graphics_CreateTextureFromFileData(raw.data(), raw.size() - 1, &none, true), nullptr);
  }
  // A header whose size overflows 32 bits is refused, not wrapped.
  std::vector<uint8_t> huge = {'R', 'A', 'W', ' ', 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  GPUTextureInfo info;
  EXPECT_EQ(Graphics_CreateTextureFromFileData(huge.data(), huge.size(), &info, true), nullptr);
}

// A 20000 x 10 PNG: one size message per attempt to make it, and it draws as white.
TEST_F(Textures, OversizedImageShowsOneMessageAndDrawsWhite) {
  CPngBuilder b;
  b.width = 20000;
  b.height = 10;
  b.colourType = 0;
  for (int i = 0; i < 10; ++i) b.Row(std::vector<uint8_t>(20000, 0));
  const auto png = b.Build();
  const int t = Texture_CreateFromFileData(Owned(png), uint32_t(png.size()));
  ASSERT_GE(t, 0);
  EXPECT_EQ(Texture_GetRecord(t)->width, 20000);
  Mark();
  CapturedDebug().clear();
  EXPECT_TRUE(Texture_DrawExt(t, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  const auto& draws = Flushed();
  ASSERT_EQ(draws.size(), 1u);
  int messages = 0;
  for (const auto& l : CapturedDebug()) messages += l.rfind("MSG:Attempting to create a texture of size 20000 x 10 in SetupD3DTexture", 0) == 0;
  EXPECT_EQ(messages, 1);
  ASSERT_NE(Graphics_GetWhiteTexture()->resources, nullptr);
  EXPECT_EQ(draws[0].view0, Graphics_GetWhiteTexture()->resources->view);
  EXPECT_EQ(Texture_GetRecord(t)->texture->resources, nullptr);
}

// A page whose image cannot be decoded draws white and is decoded (and reported) once only.
TEST_F(Textures, UndecodablePagesAreTriedOnce) {
  auto png = PngOf(SolidRgba(4, 4, 1, 2, 3), 4, 4);
  png[png.size() - 20] ^= 0xFF;  // damage the image data (its CRC no longer matches)
  const int t = Texture_CreateFromFileData(Owned(png), uint32_t(png.size()));
  ASSERT_GE(t, 0);
  CapturedDebug().clear();
  for (int frame = 0; frame < 3; ++frame) {
    Mark();
    EXPECT_TRUE(Texture_DrawExt(t, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    const auto& draws = Flushed();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].view0, Graphics_GetWhiteTexture()->resources->view);
  }
  int reports = 0;
  for (const auto& l : CapturedDebug()) reports += l == "ReadPNG :: a PNG error occured\n";
  EXPECT_EQ(reports, 1);
}

// The built-in image block: images by number, kept by the block (never freed with a texture).
TEST_F(Textures, BuiltinImageBlock) {
  const auto png = PngOf(SolidRgba(3, 2, 9, 9, 9), 3, 2);
  std::vector<uint8_t> block(4 + 2 * 8);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&block[at], &v, 4); };
  put(0, 2);
  put(4, uint32_t(png.size()));
  put(8, uint32_t(block.size()));
  put(12, 100);  // image 1 runs past the block
  put(16, uint32_t(block.size()));
  block.insert(block.end(), png.begin(), png.end());
  Graphics_SetBuiltinImageBlock(block.data(), block.size());
  GPUTexture* t = Graphics_CreateBuiltinTexture(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 3);
  EXPECT_TRUE(Graphics_IsBuiltinImageData(t->source));
  EXPECT_FALSE(t->ownsSource);
  EXPECT_EQ(Graphics_CreateBuiltinTexture(1), nullptr);
  EXPECT_EQ(Graphics_CreateBuiltinTexture(2), nullptr);
  EXPECT_EQ(Graphics_CreateBuiltinTexture(-1), nullptr);
  Graphics_FreeTexture(t);  // the block stays (ASan would see a free of it)
  EXPECT_EQ(block[0], 2);
  Graphics_SetBuiltinImageBlock(nullptr, 0);
  EXPECT_FALSE(Graphics_IsBuiltinImageData(block.data()));
}

// The surface copy: a smaller block repeats its last column and row once; wrong format or too few
// bytes are refused with their lines.
TEST_F(Textures, CopySurfaceRepeatsTheEdgeOnce) {
  GPUTexture* t = Graphics_CreateTexture(4, 4, 0, 0, 6);
  std::memset(t->cpuCopy, 0xEE, 4 * 4 * 4);
  std::vector<uint32_t> block(9);
  for (int i = 0; i < 9; ++i) block[size_t(i)] = uint32_t(i + 1);  // 3 x 3: 1..9
  ASSERT_TRUE(Graphics::CopySurface(t, 0, 3, 3, block.data(), block.size() * 4, 6));
  uint32_t got[16];
  std::memcpy(got, t->cpuCopy, sizeof got);
  const uint32_t untouched = 0xEEEEEEEE;
  const uint32_t expected[16] = {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 7, 8, 9, 9};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  (void)untouched;
  EXPECT_FALSE(Graphics::CopySurface(t, 0, 3, 3, block.data(), block.size() * 4, 11));
  EXPECT_TRUE(Logged("Graphics::CopySurface - source buffer does not match format of destination texture\n"));
  EXPECT_FALSE(Graphics::CopySurface(t, 0, 3, 3, block.data(), 8 * 4, 6));
  EXPECT_TRUE(Logged("Graphics::CopySurface - source buffer does not have enough data for specified width/height\n"));
  EXPECT_TRUE(Graphics::CopySurface(t, 0, 0, 3, block.data(), 0, 6));  // nothing to copy
  // With the device texture made, the copy is uploaded whole.
  Graphics_PrefetchTexture(t);
  Mark();
  ASSERT_TRUE(Graphics::CopySurface(t, 0, 3, 3, block.data(), block.size() * 4, 6));
  EXPECT_EQ(Calls(EGpuCall::UpdateTexture), 1u);
  Graphics_FreeTexture(t);
}

// Freeing a texture bound on stage 2 leaves the white texture there; a zero-sized record draws as
// 8 x 8 and stays so.
TEST_F(Textures, FreeingBoundTexturesAndZeroSizedRecords) {
  const int t = Solid(2, 2, 1, 1, 1);
  GPUTexture* g = Texture_GetRecord(t)->texture;
  Graphics_SetTexture(2, g);
  EXPECT_EQ(Graphics_GetStageBinding(2), g);
  Texture_Free(t);
  EXPECT_EQ(Graphics_GetStageBinding(2), nullptr);
  ASSERT_NE(Graphics_GetWhiteTexture()->resources, nullptr);
  EXPECT_EQ(dev->BoundView(2), Graphics_GetWhiteTexture()->resources->view);

  const int z = Solid(4, 4, 9, 9, 9);
  TextureRecord* r = Texture_GetRecord(z);
  r->width = 0;
  Mark();
  ASSERT_TRUE(Texture_DrawExt(z, 0, 0, 10, 20, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(r->width, 8);
  EXPECT_EQ(r->height, 8);
  EXPECT_EQ(r->heldWidth, 8);
  EXPECT_FLOAT_EQ(r->texelWidth, 0.125f);
  const auto v = DrawVertices<TV24>(Flushed()[0]);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[2].x, 18.0f);
  EXPECT_FLOAT_EQ(v[2].y, 28.0f);
  EXPECT_FLOAT_EQ(v[2].u, 1.0f);
}

}  // namespace
