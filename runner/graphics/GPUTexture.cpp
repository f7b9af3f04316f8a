/*
 * Builds, fills, binds and releases the device side of textures, and keeps the stack of render
 * targets. A texture record comes first; SetupD3DTexture gives it device objects when it is first
 * bound, prefetched or used as a target, taking texels from given pixels, the CPU copy or the
 * decoder. Those objects can be dropped and built again while the record lives on. One global
 * holds the list of records, the target stack and the texture bound to each of eight stages, so a
 * texture has to leave the batcher, the stack and the stages before its views are released.
 */
#include "runner/graphics/GPUTexture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

constexpr int kTargetLevels = 9;
constexpr int kSlots = 5;  // 4 colour + depth

// Row `level` of the stack is the current set of targets: slots 0 to 3 are colour and slot 4 is
// depth. `stages` mirrors what the device samples, which lets a repeated bind be skipped; a null
// entry means the stage shows the white view, if there is one.
struct TextureState {
  GPUTexture* list = nullptr;
  int maxTextureSize = 2048;
  GPUTexture* stack[kTargetLevels][kSlots] = {};
  int level = 0;
  GPUTexture* stages[8] = {};
  GPUTexture* white = nullptr;
  GPUTexture* screen = nullptr;
  uint64_t swaps = 0;
  GPUTextureDecodeHook decode = nullptr;
};
TextureState g_tex;

void Unlink(GPUTexture* t) {
  // A texture without a predecessor is either the head or not linked at all, and the head test
  // tells the two apart.
  if (t->prev) t->prev->next = t->next;
  else if (g_tex.list == t) g_tex.list = t->next;
  else return;  // not in the list
  if (t->next) t->next->prev = t->prev;
  t->next = t->prev = nullptr;
}

// A 2 x 2 box average per channel, rounded down; pairs only when a side is one texel.
void Downsample(const uint8_t* src, int w, int h, uint8_t* dst, int dw, int dh) {
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c) {
        // The clamps matter only for a side of one texel. On a longer odd side the last row or
        // column is left out: a width of 5 gives 2 texels, made from columns 0 to 3.
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        int sum, n;
        if (w == 1 || h == 1) {
          sum = src[(y0 * w + x0) * 4 + c] + (w == 1 ? src[(y1 * w + x0) * 4 + c] : src[(y0 * w + x1) * 4 + c]);
          n = 2;
        } else {
          // Texels of 10, 20, 30 and 41 sum to 101 and give 25.
          sum = src[(y0 * w + x0) * 4 + c] + src[(y0 * w + x1) * 4 + c] + src[(y1 * w + x0) * 4 + c] +
                src[(y1 * w + x1) * 4 + c];
          n = 4;
        }
        dst[(y * dw + x) * 4 + c] = uint8_t(sum / n);
      }
}

}  // namespace

void Graphics_SetTextureDecodeHook(GPUTextureDecodeHook hook) { g_tex.decode = hook; }
GPUTextureDecodeHook Graphics_GetTextureDecodeHook() { return g_tex.decode; }

void Graphics_PrefetchTexture(GPUTexture* t) {
  Graphics_EnsureDeviceTexture(t, true, int(g_RenderStateManager.GetSamplerState(0, SS_MIPENABLE)), nullptr, 0, 0);
}

void Graphics_SetupTextureWithPixels(GPUTexture* t, const uint8_t* pixels, int w, int h) {
  // The pixels are used only if device objects have to be built; a texture that already has
  // suitable ones keeps them and the pixels are ignored.
  Graphics_EnsureDeviceTexture(t, true, int(g_RenderStateManager.GetSamplerState(0, SS_MIPENABLE)), pixels, w, h);
}

// First step of an upload in pieces: Begin makes an empty one-level RGBA8 texture,
// Graphics_UploadTextureRows fills it, and Graphics_EndTextureUpload marks it as created. The
// previous device objects are released once the arguments pass, so a failed creation leaves the
// texture with none.
bool Graphics_BeginTextureUpload(GPUTexture* t, int w, int h) {
  if (!t || !GR_D3D_Device || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  Graphics_ReleaseDeviceTexture(t);
  auto* res = new GPUTextureResources;
  res->desc.width = uint32_t(w);
  res->desc.height = uint32_t(h);
  res->desc.format = EGpuFormat::RGBA8;
  res->desc.mipLevels = 1;
  res->desc.bindFlags = GPU_BIND_SHADER_RESOURCE;
  res->flags = GPURES_UPLOADABLE;
  GpuResult r = GR_D3D_Device->CreateTexture(res->desc, nullptr, &res->texture);
  Graphics_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
  if (res->texture) {
    r = GR_D3D_Device->CreateShaderView(res->texture, &res->view);
    Graphics_CheckResult(r, "GR_D3D_Device->CreateShaderResourceView", __FILE__, __LINE__);
  }
  // Both the texture and its view are needed; if either is missing, the half that was made is
  // released and the record stays without resources.
  if (!res->texture || !res->view) {
    Gpu_SafeRelease(res->view);
    Gpu_SafeRelease(res->texture);
    delete res;
    return false;
  }
  t->resources = res;
  return true;
}

void Graphics_UploadTextureRows(GPUTexture* t, const uint8_t* rows, int y, int count) {
  if (!t || !t->resources || !t->resources->texture || !rows || count <= 0) return;
  const GpuTextureDesc& d = t->resources->desc;
  const int w = int(d.width), h = int(d.height);
  if (y < 0 || y >= h) return;
  // Rows past the bottom are dropped: at height 100, y = 96 with a count of 8 uploads 4 rows. The
  // rows must be tightly packed at four bytes a texel.
  count = std::min(count, h - y);
  const GpuRect box{0, y, w, y + count};
  GR_D3D_Context->UpdateTexture(t->resources->texture, 0, &box, rows, uint32_t(w) * 4);
}

void Graphics_EndTextureUpload(GPUTexture* t) {
  // The created flag makes a second call do nothing, so the log entry and the group update happen
  // once per upload.
  if (!t || !t->resources || (t->flags & GPUTEX_DEVICE_CREATED)) return;
  t->flags |= GPUTEX_DEVICE_CREATED;
  if (Texture_GetDebugLevel() != 0) Texture_LogUnpacked(t);
  Texture_UpdateGroupStatus(t->owningIndex);
}

uint32_t Graphics_BytesPerTexel(uint32_t code) {
  return Gpu_FormatBytesPerTexel(Graphics_FormatToDeviceFormat(code));
}

GPUTexture* Graphics_CreateTexture(int width, int height, int mipLevels, uint32_t kind, uint32_t format) {
  auto* t = new GPUTexture;
  t->format = format;
  // The record joins the head of the list even when its size is zero or negative, so it must be
  // given back through Graphics_FreeTexture, which unlinks it.
  t->next = g_tex.list;
  t->prev = nullptr;
  if (g_tex.list) g_tex.list->prev = t;
  g_tex.list = t;
  if (kind & GPUTEX_KIND_WANTS_MIPS) t->flags |= GPUTEX_WANTS_MIPS;
  if (kind & GPUTEX_KIND_KEEP) t->flags |= GPUTEX_KEEP_ON_FLUSH;
  if (width <= 0 || height <= 0) return t;
  // Targets and depth textures get no CPU copy. SetupD3DTexture relies on that: a texture with
  // neither source nor texels is built as a target, or as a depth texture if the depth flag is
  // set. That flag is set only when the kind does not also ask for a render target.
  if (kind & (GPUTEX_KIND_RENDER_TARGET | GPUTEX_KIND_DEPTH)) {
    t->width = width;
    t->height = height;
    t->mipLevels = 0;
    if ((kind & GPUTEX_KIND_DEPTH) && !(kind & GPUTEX_KIND_RENDER_TARGET)) t->flags |= GPUTEX_DEPTH;
    return t;
  }
  // Larger sides are cut to the limit, so with a limit of 8192 a width of 10000 becomes 8192.
  // Callers must read the size back from the record before filling the copy.
  t->width = std::min(width, g_tex.maxTextureSize);
  t->height = std::min(height, g_tex.maxTextureSize);
  t->mipLevels = mipLevels;
  const size_t bytes = size_t(t->width) * size_t(t->height) * Graphics_BytesPerTexel(format);
  // The memory is not initialised; its contents are undefined until the caller writes them.
  if (bytes) t->cpuCopy = static_cast<uint8_t*>(malloc(bytes));
  return t;
}

// Creates the device texture, views and (for targets under antialiasing) the multisampled twin.
// Texels come from the given pixels, the CPU copy, or the decoder; none means a render target or a
// depth texture. A texture made from an image that cannot be decoded, or one too large for any
// device, gets no device objects: drawing binds the white texture in its place.
void SetupD3DTexture(GPUTexture* t, int mipMode, const uint8_t* pixels, int w, int h) {
  if (!t || !GR_D3D_Device) return;
  auto tooLarge = [t](int tw, int th) {
    if (tw < 16385 && th < 16385) return false;
    char msg[256];
    snprintf(msg, sizeof msg,
             "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum "
             "allowable dimension (%d)\n",
             t->width, t->height, 16384);
    Graphics_ShowMessage(msg);
    return true;
  };
  GPUTextureTexels src;
  // Given pixels win over everything else and are taken as four bytes a texel. Without them, a
  // record with no source uses its CPU copy, which may be null, and the decoder is asked only when
  // there is a source.
  if (pixels) {
    src.data = pixels;
    src.size = size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4;
    src.width = w;
    src.height = h;
  } else if (!t->source) {
    src.data = t->cpuCopy;
    src.size = size_t(t->width) * size_t(t->height) * Graphics_BytesPerTexel(t->format);
    src.width = t->width;
    src.height = t->height;
  } else {
    // The size the header declared is checked before anything is decoded.
    if (tooLarge(t->width, t->height) || (t->flags & GPUTEX_UNDECODABLE)) return;
    // A failed decode is remembered so that later binds do not decode the same image again. With
    // no hook installed the flag stays clear, and the texture can still be built once a hook is
    // set.
    if (!g_tex.decode || !g_tex.decode(t, &src) || !src.data) {
      if (g_tex.decode) t->flags |= GPUTEX_UNDECODABLE;
      return;
    }
  }
  const uint8_t* texels = src.data;
  // The decoded image may differ in size from the record, so the size that came with the texels is
  // the one used.
  if (texels) {
    w = src.width;
    h = src.height;
  } else {
    w = t->width;
    h = t->height;
  }
  // The decoder may hand over a malloc'd buffer. Each way out from here on has to call this once,
  // and only after CreateTexture has read the texels.
  auto release = [&src] {
    if (src.owned) free(const_cast<uint8_t*>(src.data));
  };
  if (tooLarge(w, h) || w <= 0 || h <= 0) {
    release();
    return;
  }
  const bool depth = (t->flags & GPUTEX_DEPTH) != 0;
  auto* res = new GPUTextureResources;
  GpuTextureDesc& d = res->desc;
  d.width = uint32_t(w);
  d.height = uint32_t(h);
  d.format = depth ? EGpuFormat::D24S8 : Graphics_FormatToDeviceFormat(t->format);
  const uint32_t bpt = Gpu_FormatBytesPerTexel(d.format), block = Gpu_FormatBlockBytes(d.format);
  if (d.format == EGpuFormat::RGBA8 && texels) res->flags |= GPURES_UPLOADABLE;
  uint32_t levels = 1;
  // Mip levels are generated only for RGBA8 texels, since Downsample works on four one-byte
  // channels. Mode 1 asks for them on every such texture, mode 2 only where the texture wants
  // them, and modes 0 and -1 not at all.
  if ((res->flags & GPURES_UPLOADABLE) && !(t->flags & GPUTEX_FILE_MIPS) &&
      (mipMode == 1 || (mipMode == 2 && (t->flags & GPUTEX_WANTS_MIPS)))) {
    levels = 1;
    // Counts halvings of the longer side down to 1: 256 x 64 takes 8, giving 9 levels. Here
    // mipLevels counts the levels below the top one, so a value of 3 caps the chain at 4.
    for (int m = std::max(w, h); m > 1; m >>= 1) ++levels;
    if (t->mipLevels >= 1) levels = std::min(levels, uint32_t(t->mipLevels + 1));
    t->flags |= GPUTEX_HAS_MIPS;
  } else if (t->flags & GPUTEX_FILE_MIPS) {
    // For a chain stored in the file, mipLevels is the total number of levels, the top one
    // included.
    levels = uint32_t(std::max(t->mipLevels, 1));
    t->flags |= GPUTEX_HAS_MIPS;
  }
  d.mipLevels = levels;
  d.bindFlags = GPU_BIND_SHADER_RESOURCE;
  const bool target = !texels && !depth;
  bool multisample = false;
  const int aa = Graphics_GetAntialias();
  // Only targets and depth textures are multisampled. If the device reports no quality level for
  // this format and sample count, the texture falls back to a single sample.
  if ((target || depth) && aa >= 1) {
    uint32_t q = 0;
    GpuResult r = GR_D3D_Device->CheckMultisampleQualityLevels(d.format, uint32_t(aa), &q);
    Graphics_CheckResult(r, "GR_D3D_Device->CheckMultisampleQualityLevels", __FILE__, __LINE__);
    multisample = q > 0;
  }
  GpuResult r;
  if (depth) {
    d.bindFlags |= GPU_BIND_DEPTH_STENCIL;
    // A depth texture is multisampled itself and has no twin to resolve into. The copy keeps the
    // stored description single-sampled.
    GpuTextureDesc md = d;
    md.sampleCount = multisample ? uint32_t(aa) : 1;
    r = GR_D3D_Device->CreateTexture(md, nullptr, &res->texture);
    Graphics_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
    if (res->texture) {
      r = GR_D3D_Device->CreateDepthStencilView(res->texture, &res->depthView);
      Graphics_CheckResult(r, "GR_D3D_Device->CreateDepthStencilView", __FILE__, __LINE__);
      r = GR_D3D_Device->CreateShaderView(res->texture, &res->view);
      Graphics_CheckResult(r, "GR_D3D_Device->CreateShaderResourceView", __FILE__, __LINE__);
    }
    if (multisample) {
      res->flags |= GPURES_MULTISAMPLED;
      t->sampleCount = aa;
    }
  } else {
    // Under antialiasing the drawing goes to the multisampled twin, and this texture only receives
    // the resolved result and is sampled, so it needs no target binding.
    if (target && !multisample) d.bindFlags |= GPU_BIND_RENDER_TARGET;
    std::vector<GpuSubresourceData> init;
    std::vector<std::vector<uint8_t>> mips;
    if (texels && (t->flags & GPUTEX_FILE_MIPS)) {
      // The file's own chain: each level right after the previous one, each halved and rounded down.
      size_t at = 0;
      int lw = w, lh = h;
      for (uint32_t l = 0; l < levels; ++l) {
        // Block formats store 4 x 4 texel blocks, with partial blocks rounded up: at 8 bytes a
        // block, a 10 x 6 level has 3 blocks a row, a pitch of 24, and 2 block rows, 48 bytes in
        // total.
        const size_t pitch = block ? size_t((lw + 3) / 4) * block : size_t(lw) * bpt;
        const size_t bytes = block ? pitch * size_t((lh + 3) / 4) : pitch * size_t(lh);
        if (bytes > src.size - at) break;  // a short chain keeps the levels it holds
        init.push_back({texels + at, uint32_t(pitch)});
        at += bytes;
        lw = std::max(1, lw / 2);
        lh = std::max(1, lh / 2);
      }
      // The level count must match the entries passed to the device. If not even the top level
      // fits in the data, the texture is left without device objects.
      if (init.size() < levels) d.mipLevels = levels = uint32_t(std::max<size_t>(init.size(), 1));
      if (init.empty()) {
        delete res;
        release();
        return;
      }
    } else if (texels) {
      const size_t pitch = block ? size_t((w + 3) / 4) * block : size_t(w) * bpt;
      init.push_back({texels, uint32_t(pitch)});
      if (levels > 1) {
        const uint8_t* prev = texels;
        int pw = w, ph = h;
        for (uint32_t l = 1; l < levels; ++l) {
          const int nw = std::max(1, pw / 2), nh = std::max(1, ph / 2);
          // Growing the outer vector moves the inner ones without moving their texels, so `prev`
          // and the pointers gathered below stay valid.
          mips.emplace_back(size_t(nw) * nh * 4);
          Downsample(prev, pw, ph, mips.back().data(), nw, nh);
          prev = mips.back().data();
          pw = nw;
          ph = nh;
        }
        for (uint32_t l = 1; l < levels; ++l)
          init.push_back({mips[l - 1].data(), uint32_t(std::max(1, w >> l)) * 4});
        res->flags |= GPURES_MIPS_GENERATED;
      }
    }
    // With no initial data the texture is created empty, as a target is.
    r = GR_D3D_Device->CreateTexture(d, init.empty() ? nullptr : init.data(), &res->texture);
    Graphics_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
    if (res->texture) {
      r = GR_D3D_Device->CreateShaderView(res->texture, &res->view);
      Graphics_CheckResult(r, "GR_D3D_Device->CreateShaderResourceView", __FILE__, __LINE__);
    }
    if (target && multisample) {
      GpuTextureDesc md = d;
      md.sampleCount = uint32_t(aa);
      md.bindFlags = GPU_BIND_RENDER_TARGET;
      md.mipLevels = 1;
      r = GR_D3D_Device->CreateTexture(md, nullptr, &res->multisampled);
      Graphics_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
      res->flags |= GPURES_MULTISAMPLED;
      t->sampleCount = aa;
    }
    if (target) {
      // The view is made on the surface that is drawn to: the twin if it exists, otherwise the
      // texture itself.
      IGpuTexture* rt = res->multisampled ? res->multisampled : res->texture;
      if (rt) {
        r = GR_D3D_Device->CreateRenderTargetView(rt, &res->targetView);
        Graphics_CheckResult(r, "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__);
      }
    }
  }
  // The resources are attached even if a create call left null pointers, so users of them test the
  // texture or the view first.
  t->resources = res;
  release();
  if (!(t->flags & GPUTEX_DEVICE_CREATED)) {
    t->flags |= GPUTEX_DEVICE_CREATED;
    if (Texture_GetDebugLevel() != 0) Texture_LogUnpacked(t);
    Texture_UpdateGroupStatus(t->owningIndex);
  }
}

void Graphics_EnsureDeviceTexture(GPUTexture* t, bool resolve, int mipMode, const uint8_t* pixels, int w, int h) {
  if (!t) return;
  bool needed = !t->resources;
  if (!needed) {
    const bool chain = (t->flags & GPUTEX_HAS_MIPS) != 0;
    if (mipMode == 0 && chain) needed = true;
    if (mipMode == 1 && !chain && (t->flags & 0x40)) needed = true;
    if (mipMode == 2 && (t->flags & GPUTEX_WANTS_MIPS) && !chain) needed = true;
    if (mipMode == 2 && chain && !(t->flags & (GPUTEX_WANTS_MIPS | GPUTEX_FILE_MIPS))) needed = true;
  }
  if (needed) {
    // The old objects go first, because SetupD3DTexture overwrites the resources pointer without
    // releasing what it held.
    Graphics_ReleaseDeviceTexture(t);
    SetupD3DTexture(t, mipMode, pixels, w, h);
  }
  GPUTextureResources* r = t->resources;
  // Graphics_ApplyRenderTargets sets the pending flag when the texture becomes a target, and the
  // copy into the sampled texture waits until someone asks for a resolve. The twin is tested
  // because a multisampled depth texture carries the flag without having one.
  if (resolve && r && (r->flags & GPURES_MULTISAMPLED) && (r->flags & GPURES_RESOLVE_PENDING) && r->multisampled) {
    GR_D3D_Context->Resolve(r->texture, r->multisampled);
    r->flags &= ~GPURES_RESOLVE_PENDING;
  }
}

// Releases only the device side: the record, its source and its CPU copy stay, so the texture can
// be built again later.
void Graphics_ReleaseDeviceTexture(GPUTexture* t) {
  if (!t) return;
  if (t->flags & GPUTEX_DEVICE_CREATED) {
    t->flags &= ~GPUTEX_DEVICE_CREATED;
    if (Texture_GetDebugLevel() != 0) Texture_LogFlushed(t);
    Texture_UpdateGroupStatus(t->owningIndex);
  }
  GPUTextureResources* r = t->resources;
  if (!r) return;
  Gpu_SafeRelease(r->targetView);
  Gpu_SafeRelease(r->view);
  Gpu_SafeRelease(r->depthView);
  // A borrowed texture is the device's back buffer and is not owned here, so its pointer is
  // dropped without a release.
  if (r->flags & GPURES_BORROWED)
    r->texture = nullptr;
  else
    Gpu_SafeRelease(r->texture);
  Gpu_SafeRelease(r->multisampled);
  delete r;
  t->resources = nullptr;
}

void Graphics_FlushTexture(GPUTexture* t) {
  if (!t) return;
  // Comes first, while the views still exist, because the batcher may have to submit an open batch
  // that uses them.
  VertexBuilder_ForgetTexture(t);
  for (auto& level : g_tex.stack)
    for (auto& slot : level)
      if (slot == t) slot = nullptr;
  // A stage still holding it would skip the next bind of the texture and sample the released view.
  for (int s = 0; s < 8; ++s)
    if (g_tex.stages[s] == t) Graphics_BindTexture(s, nullptr, true);
  Graphics_ReleaseDeviceTexture(t);
}

void Graphics_FlushAllTextures(bool force) {
  // Flushing does not unlink the record, so stepping to `next` afterwards is valid.
  for (GPUTexture* t = g_tex.list; t; t = t->next)
    if (force || !(t->flags & GPUTEX_KEEP_ON_FLUSH)) Graphics_FlushTexture(t);
}

bool Graphics_FreeTexture(GPUTexture* t) {
  if (!t) return true;
  // The batcher first: submitting an open batch drawn with the texture binds it once more.
  VertexBuilder_ForgetTexture(t);
  g_RenderStateManager.ForgetTexture(t);
  // A texture in a colour slot of the current level or one below it cannot be freed; the call
  // returns false and the record stays alive. The depth slot is not tested here but simply emptied
  // below. The screen target is exempt.
  if (t != g_tex.screen) {
    for (int l = 0; l <= g_tex.level; ++l)
      for (int s = 0; s < 4; ++s)
        if (g_tex.stack[l][s] == t) {
          Graphics_ScriptError("Cannot free this surface - call surface_reset_target before calling surface_free\n");
          return false;
        }
  }
  for (int l = 0; l <= g_tex.level; ++l)
    for (auto& slot : g_tex.stack[l])
      if (slot == t) slot = nullptr;
  for (int s = 0; s < 8; ++s)
    if (g_tex.stages[s] == t) Graphics_BindTexture(s, nullptr, true);
  Graphics_ReleaseDeviceTexture(t);
  // The source is freed only if the record owns it, and must then have come from malloc; the CPU
  // copy belongs to the record in every case.
  if (t->ownsSource) free(const_cast<uint8_t*>(t->source));
  free(t->cpuCopy);
  Unlink(t);
  // Clearing these pointers lets the matching create functions build a new texture instead of
  // returning early.
  if (t == g_tex.white) g_tex.white = nullptr;
  if (t == g_tex.screen) g_tex.screen = nullptr;
  delete t;
  return true;
}

bool Graphics_UploadRegion(GPUTexture* t, int x, int y, int w, int h) {
  if (!t || !t->cpuCopy) return false;
  // Without a device texture this still counts as success: the CPU copy already holds the change,
  // and the device texture will be built from it later.
  if (!t->resources || !t->resources->texture || w <= 0 || h <= 0) return true;
  x = std::max(0, x);
  y = std::max(0, y);
  // The region is cut at the right and bottom edges: in a texture 64 wide, x = 60 with w = 10
  // uploads 4 columns.
  w = std::min(w, t->width - x);
  h = std::min(h, t->height - y);
  if (w <= 0 || h <= 0) return true;
  const uint32_t bpt = Graphics_BytesPerTexel(t->format);
  GpuRect box{x, y, x + w, y + h};
  // The source pointer starts at the region's first texel, while the pitch is that of a full row
  // of the CPU copy.
  GR_D3D_Context->UpdateTexture(t->resources->texture, 0, &box, t->cpuCopy + (size_t(y) * t->width + x) * bpt,
                                uint32_t(t->width) * bpt);
  return true;
}

void Graphics_SetMaxTextureSize() {
  // Graphics_CreateTexture clamps to this limit, so it has to be set once the device exists;
  // without a device it is 2048.
  g_tex.maxTextureSize = GR_D3D_Device ? int(std::min<uint32_t>(GR_D3D_Device->GetMaxTextureSize(), 16384)) : 2048;
}
int Graphics_GetMaxTextureSize() { return g_tex.maxTextureSize; }

bool PushRenderTarget() {
  // The new level starts as a copy of the current one, so nothing needs to be bound again here.
  // With nine levels, the ninth push in a row from level 0 fails.
  if (g_tex.level >= kTargetLevels - 1) return false;
  memcpy(g_tex.stack[g_tex.level + 1], g_tex.stack[g_tex.level], sizeof g_tex.stack[0]);
  ++g_tex.level;
  return true;
}

bool SetRenderTarget(int stage, GPUTexture* colour, GPUTexture* depth) {
  if (stage < 0 || stage > 3) return false;
  // Queued draws belong to the old target, so they are submitted before the slot changes.
  VertexBuilder_Flush();
  g_tex.stack[g_tex.level][stage] = colour;
  // Only stage 0 sets the depth slot; for stages 1 to 3 the depth argument is ignored. Without a
  // depth texture the colour texture fills the slot, and as a colour target has no depth view, no
  // depth is bound.
  if (stage == 0) g_tex.stack[g_tex.level][4] = depth ? depth : colour;
  Graphics_ApplyRenderTargets();
  return true;
}

bool RestoreRenderTarget() {
  VertexBuilder_Flush();
  // At level 0 there is nothing to pop, and the call just binds the current targets again.
  if (g_tex.level > 0) --g_tex.level;
  Graphics_ApplyRenderTargets();
  return true;
}

int Graphics_GetRenderTargetLevel() { return g_tex.level; }
GPUTexture* Graphics_GetRenderTarget(int slot) { return (slot >= 0 && slot < kSlots) ? g_tex.stack[g_tex.level][slot] : nullptr; }

void Graphics_GetTargetSize(int* w, int* h) {
  // The first occupied colour slot decides the size; with none set, the back buffer does, and
  // without a device both sides are 0.
  for (int s = 0; s < 4; ++s)
    if (GPUTexture* t = g_tex.stack[g_tex.level][s]) {
      *w = t->width;
      *h = t->height;
      return;
    }
  IGpuTexture* back = GR_D3D_Device ? GR_D3D_Device->GetBackBuffer() : nullptr;
  *w = back ? int(back->GetDesc().width) : 0;
  *h = back ? int(back->GetDesc().height) : 0;
}

// Binds the current level. A target is unbound from any stage that samples it; with no view at
// all the back buffer is bound.
void Graphics_ApplyRenderTargets() {
  if (!GR_D3D_Device) return;
  IGpuRenderTargetView* views[4] = {};
  IGpuDepthStencilView* depth = nullptr;
  bool any = false;
  for (int s = 0; s < 4; ++s) {
    GPUTexture* t = g_tex.stack[g_tex.level][s];
    if (!t) continue;
    if (!t->resources) SetupD3DTexture(t, -1, nullptr, 0, 0);
    if (!t->resources) continue;
    // Drawing may now change the twin, so the sampled texture is marked as out of date until the
    // next resolve.
    if (t->resources->flags & GPURES_MULTISAMPLED) t->resources->flags |= GPURES_RESOLVE_PENDING;
    views[s] = t->resources->targetView;
    any |= views[s] != nullptr;
    // The device cannot read a texture while drawing to it, so the stages let go of it before the
    // targets are set.
    for (int st = 0; st < 8; ++st)
      if (g_tex.stages[st] == t) Graphics_BindTexture(st, nullptr, true);
  }
  if (GPUTexture* d = g_tex.stack[g_tex.level][4]) {
    if (!d->resources) SetupD3DTexture(d, -1, nullptr, 0, 0);
    if (d->resources) depth = d->resources->depthView;
  }
  if (!any && !depth) {
    IGpuRenderTargetView* back = Graphics_GetBackBufferView();
    GR_D3D_Context->SetRenderTargets(1, &back, nullptr);
  } else {
    // All four slots are passed, nulls included, so a colour target left from an earlier level is
    // unbound.
    GR_D3D_Context->SetRenderTargets(4, views, depth);
  }
}

void Graphics_SetTexture(int stage, GPUTexture* texture) {
  g_RenderStateManager.SetStageTexture(stage, texture);
  Graphics_BindTexture(stage, texture, false);
}

GPUTexture* Graphics_GetStageBinding(int stage) { return (stage >= 0 && stage < 8) ? g_tex.stages[stage] : nullptr; }
uint64_t Graphics_GetTextureSwaps() { return g_tex.swaps; }

namespace {
IGpuShaderView* WhiteView() {
  GPUTexture* w = g_tex.white;
  if (!w) return nullptr;
  // Goes around Graphics_BindTexture, which calls this function itself, so the white texture is
  // prepared without touching the stage table.
  Graphics_EnsureDeviceTexture(w, true, 0, nullptr, 0, 0);
  return w->resources ? w->resources->view : nullptr;
}
}  // namespace

void Graphics_BindTexture(int stage, GPUTexture* texture, bool force) {
  if (stage < 0 || stage > 7) return;
  // A forced bind skips both the already-bound test and the target tests. The unbinding calls use
  // it so that the device is certain to be updated.
  if (!force) {
    if (g_tex.stages[stage] == texture) return;
    // The conflict tests apply only above level 0. A refused bind leaves the stage with the
    // texture it had.
    if (texture && g_tex.level > 0) {
      if (g_tex.stack[g_tex.level][4] == texture) {
        Graphics_DebugPrintf("Trying to set texture that is also bound as depth buffer - bailing...\n");
        return;
      }
      for (int s = 0; s < 4; ++s)
        if (g_tex.stack[g_tex.level][s] == texture) {
          Graphics_DebugPrintf("Trying to set texture that is also bound as surface - bailing...\n");
          return;
        }
    }
  }
  if (!GR_D3D_Device) return;
  const bool wasEmpty = g_tex.stages[stage] == nullptr;
  g_tex.stages[stage] = texture;
  ++g_tex.swaps;
  if (!texture) {
    GR_D3D_Context->SetPSShaderView(uint32_t(stage), WhiteView());
    return;
  }
  // A stage that was empty has its sampler state marked for sending again, now that a real texture
  // is bound.
  if (wasEmpty) StateManager_MarkDirty(SM_DIRTY_SAMPLER0 << stage);
  Graphics_EnsureDeviceTexture(texture, true, int(g_RenderStateManager.GetSamplerState(stage, SS_MIPENABLE)), nullptr,
                               0, 0);
  if (texture->resources && texture->resources->view) {
    GR_D3D_Context->SetPSShaderView(uint32_t(stage), texture->resources->view);
  } else {
    // The stage is recorded as empty, so the next bind of this texture is not skipped as a repeat
    // and tries again.
    GR_D3D_Context->SetPSShaderView(uint32_t(stage), WhiteView());
    g_tex.stages[stage] = nullptr;
  }
}

void Graphics_ResetTextureStages() {
  IGpuShaderView* white = GR_D3D_Device ? WhiteView() : nullptr;
  for (int s = 0; s < 8; ++s) {
    // Sets the stages directly, without counting swaps or checking targets, so the table and the
    // device both start from white.
    g_tex.stages[s] = nullptr;
    if (GR_D3D_Context) GR_D3D_Context->SetPSShaderView(uint32_t(s), white);
  }
}

GPUTexture* Graphics_GetWhiteTexture() { return g_tex.white; }
GPUTexture* Graphics_GetScreenTarget() { return g_tex.screen; }

void Graphics_CreateWhiteTexture() {
  if (g_tex.white) return;
  g_tex.white = Graphics_CreateTexture(16, 16, 0, 0, 6);
  // Only the CPU copy is filled here; the device texture is made at first use. The fill counts
  // four bytes a texel and must match the format passed above.
  if (g_tex.white->cpuCopy) memset(g_tex.white->cpuCopy, 0xFF, 16 * 16 * 4);
}

void Graphics_CreateScreenTarget() {
  if (g_tex.screen) return;
  IGpuTexture* back = GR_D3D_Device ? GR_D3D_Device->GetBackBuffer() : nullptr;
  const int w = back ? std::max(1, int(back->GetDesc().width)) : 1;
  const int h = back ? std::max(1, int(back->GetDesc().height)) : 1;
  g_tex.screen = Graphics_CreateTexture(w, h, 0, GPUTEX_KIND_RENDER_TARGET | GPUTEX_KIND_KEEP, 6);
  // The frame is drawn straight into a back buffer that needs no copy to be shown: the window's own
  // framebuffer, or without a window the texture the last frame is read from.
  if (back && (GR_D3D_Device->BackBufferIsWindow() || GR_D3D_Device->BackBufferIsOffscreen()) &&
      Graphics_GetAntialias() < 1) {
    auto* res = new GPUTextureResources;
    res->desc = back->GetDesc();
    res->texture = back;
    // The borrowed flag keeps Graphics_ReleaseDeviceTexture from releasing the back buffer
    // together with the screen target.
    res->flags = GPURES_BORROWED;
    const GpuResult r = GR_D3D_Device->CreateRenderTargetView(back, &res->targetView);
    Graphics_CheckResult(r, "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__);
    if (res->targetView) {
      g_tex.screen->resources = res;
      return;
    }
    // No view could be made on the back buffer, so the screen target gets a texture of its own
    // below. Only the wrapper is deleted, as the back buffer is not ours.
    delete res;
  }
  SetupD3DTexture(g_tex.screen, -1, nullptr, 0, 0);
}

bool Graphics_ScreenIsBackBuffer() {
  return g_tex.screen && g_tex.screen->resources && (g_tex.screen->resources->flags & GPURES_BORROWED);
}

void Graphics_FreeScreenTarget() {
  if (!g_tex.screen) return;
  // Every level is cleared, including those above the current one, which Graphics_FreeTexture does
  // not search.
  for (auto& level : g_tex.stack)
    for (auto& slot : level)
      if (slot == g_tex.screen) slot = nullptr;
  Graphics_FreeTexture(g_tex.screen);
}

void Graphics_FreeBuiltinTargets() {
  // The screen target goes first: freeing it can unbind stages, which then fall back to the white
  // texture.
  Graphics_FreeScreenTarget();
  if (g_tex.white) Graphics_FreeTexture(g_tex.white);
}

void Graphics_RecreateBuiltinTargets() {
  Graphics_FreeBuiltinTargets();
  Graphics_CreateWhiteTexture();
  Graphics_CreateScreenTarget();
}

void Graphics_RecreateScreenTarget() {
  // The new target takes its size from the current back buffer; the white texture does not depend
  // on that size and is kept.
  Graphics_FreeScreenTarget();
  Graphics_CreateScreenTarget();
}
