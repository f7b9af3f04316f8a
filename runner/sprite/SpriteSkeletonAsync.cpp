// Background loading of skeleton sprites; see SpriteSkeletonAsync.h.
#include "runner/sprite/SpriteSkeletonAsync.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "runner/animation/SkeletonSprite.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/SpriteLoadRequest.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// Loads a skeleton sprite in steps driven by the request's state. SkeletonAsync_Start registers
// the request and begins reading the atlas and JSON texts; the last TextRead extracts the page
// names and moves the request on to its pages. PageStep then reads the page files, decodes them if
// pixels are wanted, and waits on counters that the callbacks lower. SkeletonAsync_Finish builds
// the skeleton from the collected texts and pages. Callbacks hold only a request id, so one that
// arrives after its request has gone finds nothing and just frees what it was given.
constexpr uint32_t kFormatRGBA8 = 6;

// What a skeleton request carries besides the request itself. Per-page slots are written by the
// callbacks under the manager's lock; the counters say how many reads and decodes are still out.
struct SkeletonPageLoader {
  std::string dir;  // the .json file's folder, with its slash
  std::string atlasText, jsonText;
  // Lowered once by each text, whether it was read or not, so the second arrival settles the
  // outcome in either order.
  int32_t textsPending = 2;
  bool textsFailed = false;
  std::vector<std::string> pageNames;  // relative to dir
  std::vector<std::vector<uint8_t>> pageData;
  std::vector<uint8_t*> pagePixels;  // Image_Free
  std::vector<int32_t> widths, heights;
  std::atomic<int32_t> pending{0}, decodes{0};

  // Decoded pixels are raw blocks owned by the loader; the slots of pages that were never decoded
  // stay null.
  ~SkeletonPageLoader() {
    for (uint8_t* p : pagePixels)
      if (p) Image_Free(p);
  }
};

struct Cookie {
  int32_t id;
  int32_t index;  // text: 0 atlas, 1 JSON; page: its number
};

SkeletonPageLoader* LoaderOf(SpriteLoadRequest* r) { return r ? static_cast<SkeletonPageLoader*>(r->loader) : nullptr; }

// A page name from the atlas must stay inside the skeleton's folder.
bool SafeRelative(const std::string& p) {
  // Refuses an empty name, an absolute path and a drive prefix such as "C:".
  if (p.empty() || p[0] == '/' || p[0] == '\\' || (p.size() > 1 && p[1] == ':')) return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find_first_of("/\\", start);
    if (end == std::string::npos) end = p.size();
    // Compares whole path segments: "a/../b.png" is refused at its second segment, while
    // "a..b.png" passes because no segment is exactly "..".
    if (p.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Both texts in: the page names, then state 2 (13 when a text is missing).
void TextRead(uint8_t* bytes, int32_t size, void* user) {
  auto* c = static_cast<Cookie*>(user);
  TextureLoadManager& m = TextureLoadManager_Get();
  m.Lock();
  SpriteLoadRequest* r = m.FindSpriteRequest(c->id);
  if (SkeletonPageLoader* l = LoaderOf(r)) {
    // An empty file counts as a failed read, like a null one.
    if (bytes && size > 0) (c->index == 0 ? l->atlasText : l->jsonText).assign(reinterpret_cast<char*>(bytes), size_t(size));
    else l->textsFailed = true;
    if (--l->textsPending == 0) {
      if (l->textsFailed) {
        r->state = SPRREQ_FAIL_LOAD;
      } else {
        l->pageNames = SkeletonAsync_PageNames(l->atlasText);
        r->pageCount = int32_t(l->pageNames.size());
        r->state = SPRREQ_READ_PAGES;
      }
    }
  }
  // The buffer and the cookie are released on every path, including when the request was not
  // found.
  m.Unlock();
  if (bytes) KZ_FREE(bytes);
  delete c;
}

// One page file read: its bytes kept at its page, one read fewer pending.
void SkeletonLoad_PageFileLoaded(uint8_t* bytes, int32_t size, void* user) {
  auto* c = static_cast<Cookie*>(user);
  TextureLoadManager& m = TextureLoadManager_Get();
  m.Lock();
  if (SkeletonPageLoader* l = LoaderOf(m.FindSpriteRequest(c->id))) {
    // A failed read leaves the page's slot empty: the decode step skips it and Make returns -1 for
    // it.
    if (bytes && size > 0 && size_t(c->index) < l->pageData.size()) l->pageData[size_t(c->index)].assign(bytes, bytes + size);
    // Lowered on failure as well, otherwise SPRREQ_WAIT_FILES would never end.
    l->pending.fetch_sub(1);
  }
  m.Unlock();
  if (bytes) KZ_FREE(bytes);
  delete c;
}

// Takes ownership of the pixels: they move into the page's slot, or are freed here when the
// request is gone or the slot is out of range or already filled.
void SkeletonLoad_PageDecoded(uint8_t* pixels, int w, int h, void* user) {
  auto* c = static_cast<Cookie*>(user);
  TextureLoadManager& m = TextureLoadManager_Get();
  m.Lock();
  SpriteLoadRequest* r = m.FindSpriteRequest(c->id);
  if (SkeletonPageLoader* l = LoaderOf(r)) {
    const size_t i = size_t(c->index);
    if (pixels && i < l->pagePixels.size() && !l->pagePixels[i]) {
      l->pagePixels[i] = pixels;
      l->widths[i] = w;
      l->heights[i] = h;
      // Marks the block as handed over, so the free after the unlock leaves it alone.
      pixels = nullptr;
    }
    l->decodes.fetch_sub(1);
    // The request's own count moves in step with the loader's: `decodes` ends the wait in
    // PageStep, while `decoding` marks the request itself as busy.
    r->decoding.fetch_sub(1);
  }
  m.Unlock();
  if (pixels) Image_Free(pixels);
  delete c;
}

// Drops the QOI callback's extra bool so that every format ends in the same completion.
void PageDecodedQoi(uint8_t* pixels, int w, int h, void* user, bool) { SkeletonLoad_PageDecoded(pixels, w, h, user); }

// Reads one file of the save area at once, or of the bundle in the background.
void Read(const std::string& name, void (*done)(uint8_t*, int32_t, void*), Cookie* c) {
  int32_t size = 0;
  if (File_ExistsInSaveArea(name.c_str())) {
    done(File_LoadFromSaveArea(name.c_str(), &size), size, c);
  } else if (File_ExistsInBundle(name.c_str())) {
    // When the background read does not start, the file is loaded here and `done` is called
    // directly. Each path leads to one `done` call, which frees the cookie and keeps the pending
    // count right.
    if (!File_LoadAsync(name.c_str(), done, c)) done(File_LoadFromBundle(name.c_str(), &size), size, c);
  } else {
    done(nullptr, 0, c);
  }
}

// Returns the request's next state; returning the state it was given means it is still waiting.
int32_t PageStep(SpriteLoadRequest* r, int32_t state) {
  SkeletonPageLoader* l = LoaderOf(r);
  if (!l) return SPRREQ_FAIL_NOTHING;
  switch (state) {
    case SPRREQ_READ_PAGES: {
      const size_t n = l->pageNames.size();
      l->pageData.assign(n, {});
      l->pagePixels.assign(n, nullptr);
      l->widths.assign(n, 0);
      l->heights.assign(n, 0);
      // Set before the loop because a save-area file completes inside Read and lowers the count at
      // once.
      l->pending = int32_t(n);
      for (size_t i = 0; i < n; ++i) {
        if (!SafeRelative(l->pageNames[i])) {
          KZ_DEBUG_PRINTF("Skeleton page image \"%s\" refused: it leaves the skeleton's folder\n", l->pageNames[i].c_str());
          l->pending.fetch_sub(1);
          continue;
        }
        Read(l->dir + l->pageNames[i], SkeletonLoad_PageFileLoaded, new Cookie{r->id, int32_t(i)});
      }
      return SPRREQ_WAIT_FILES;
    }
    case SPRREQ_WAIT_FILES:
      if (l->pending.load() > 0) return state;
      // Without keepPixels the decode states are skipped, and Make creates the textures from the
      // file bytes.
      return r->keepPixels ? SPRREQ_DECODE_PAGES : SPRREQ_BUILD;
    case SPRREQ_DECODE_PAGES: {
      for (size_t i = 0; i < l->pageData.size(); ++i) {
        const std::vector<uint8_t>& d = l->pageData[i];
        if (d.empty()) continue;
        auto starts = [&d](const char* sig, size_t len) { return d.size() >= len && std::memcmp(d.data(), sig, len) == 0; };
        auto* c = new Cookie{r->id, int32_t(i)};
        // Both counts rise before the decoder starts, since its callback may run on another thread
        // before the call returns.
        l->decodes.fetch_add(1);
        r->decoding.fetch_add(1);
        bool started = false;
        if (starts("\x89PNG", 4)) started = PNG_DecodeAsync(d.data(), d.size(), SkeletonLoad_PageDecoded, c, -1, true);
        else if (starts("fioq", 4) || starts("2zoq", 4)) started = QOI_DecodeAsync(d.data(), d.size(), PageDecodedQoi, c, -1, true);
        else if (starts("GIF8", 4)) started = ReadGIFAsync(d.data(), d.size(), SkeletonLoad_PageDecoded, c, -1, 0);
        else if (starts("\xFF\xD8\xFF", 3)) started = ReadJPEGAsync(d.data(), d.size(), SkeletonLoad_PageDecoded, c, -1, 0);
        // Unknown signature or a decoder that did not start: no callback will come, so the counts
        // and the cookie are undone here. The page keeps its file bytes, which Make falls back to.
        if (!started) {
          l->decodes.fetch_sub(1);
          r->decoding.fetch_sub(1);
          delete c;
        }
      }
      return SPRREQ_WAIT_DECODES;
    }
    case SPRREQ_WAIT_DECODES:
      return l->decodes.load() > 0 ? state : SPRREQ_BUILD;
    default:
      return state;
  }
}

void FreeLoader(SpriteLoadRequest* r) {
  delete LoaderOf(r);
  r->loader = nullptr;
}

// Registers the page hooks when the global g_installer is constructed, so no explicit call is
// needed.
struct Installer {
  Installer() {
    SpritePageHooks h;
    h.step = PageStep;
    h.freeLoader = FreeLoader;
    SpriteLoadRequest_SetPageHooks(h);
  }
} g_installer;

// The page textures, made as the atlas asks for them: decoded pixels, else the file's bytes.
struct PageTextures {
  SkeletonPageLoader* loader;
  int32_t Make(const char* path, int32_t* w, int32_t* h) {
    for (size_t i = 0; i < loader->pageNames.size(); ++i) {
      // The path must equal the folder plus the atlas name exactly: "spine/" and "hero.png" match
      // only "spine/hero.png".
      if (loader->dir + loader->pageNames[i] != path) continue;
      if (uint8_t* px = loader->pagePixels[i]) {
        const int32_t pw = loader->widths[i], ph = loader->heights[i];
        if (pw <= 0 || ph <= 0) return -1;
        *w = pw, *h = ph;
        // The size is in bytes at four per texel: 512 by 256 gives 524288.
        return Texture_CreateFromMemory(pw, ph, px, uint32_t(pw) * uint32_t(ph) * 4u, kFormatRGBA8);
      }
      const std::vector<uint8_t>& d = loader->pageData[i];
      if (d.empty()) return -1;
      // The maker takes over a malloc'd block; on failure it stays ours.
      auto* copy = static_cast<uint8_t*>(std::malloc(d.size()));
      if (!copy) return -1;
      std::memcpy(copy, d.data(), d.size());
      const int32_t t = Texture_CreateFromFileData(copy, uint32_t(d.size()));
      if (t < 0) {
        std::free(copy);
        return -1;
      }
      if (TextureRecord* rec = Texture_GetRecord(t)) *w = rec->width, *h = rec->height;
      return t;
    }
    return -1;
  }
  // Plain function for the callback pointer; `self` is the PageTextures set as the source's
  // context.
  static int32_t Call(void* self, const char* path, int32_t* w, int32_t* h) {
    return static_cast<PageTextures*>(self)->Make(path, w, h);
  }
};

}  // namespace

// Takes the first non-blank line after the start or after a blank line. From "hero.png", "size:
// 64,64", a blank line and "hero2.png" it returns "hero.png" and "hero2.png"; the size line is
// passed over because blockStart is already false.
std::vector<std::string> SkeletonAsync_PageNames(const std::string& text) {
  std::vector<std::string> names;
  bool blockStart = true;
  size_t at = 0;
  // A text without a final newline still ends the loop: `end` becomes the text's size and `at`
  // goes one past it.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t lead = 0;
    while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
    if (lead == line.size()) {
      blockStart = true;
    } else if (blockStart) {
      names.push_back(line.substr(lead));
      blockStart = false;
    }
    at = end + 1;
  }
  return names;
}

bool SkeletonAsync_Start(CSprite* sprite, const char* name, int32_t frames, int32_t xo, int32_t yo, bool decodePages,
                         bool fromBundle) {
  auto* request = new SpriteLoadRequest(name, sprite->index, frames, xo, yo, decodePages);
  auto* loader = new SkeletonPageLoader();
  const std::string path = name;
  const size_t slash = path.find_last_of('/');
  // For "spine/hero.json" the folder is "spine/" and the base "spine/hero", so the atlas is
  // "spine/hero.atlas". A name without a slash gets an empty folder.
  loader->dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = path.substr(0, path.size() - 5);  // without ".json"
  request->loader = loader;
  const int32_t id = request->id;
  // Must come before the reads: a save-area text completes inside the loop below, and TextRead
  // would drop it if the id were not yet registered.
  TextureLoadManager_Get().UpdateSpriteRequest(request, true);
  // From here the request belongs to the manager; the reads find it by id.
  const std::string names[2] = {base + ".atlas", path};
  for (int32_t k = 0; k < 2; ++k) {
    auto* c = new Cookie{id, k};
    int32_t size = 0;
    if (!fromBundle) {
      TextRead(File_LoadFromSaveArea(names[k].c_str(), &size), size, c);
    } else if (File_ExistsInBundle(names[k].c_str())) {
      if (!File_LoadAsync(names[k].c_str(), TextRead, c)) TextRead(File_LoadFromBundle(names[k].c_str(), &size), size, c);
    } else {
      TextRead(nullptr, 0, c);
    }
  }
  return true;
}

bool SkeletonAsync_Finish(CSprite* sprite, SpriteLoadRequest* r) {
  SkeletonPageLoader* l = LoaderOf(r);
  if (!l) return false;
  Skeleton_Init();
  auto* sk = new CSkeletonSprite();
  // Lives on the stack, so the source's context is valid only during this call.
  PageTextures pages{l};
  SkeletonPageSource source;
  source.texture = PageTextures::Call;
  source.context = &pages;
  // The sprite is not touched until the skeleton has loaded and is valid, so a failure leaves it
  // as it was.
  if (!sk->LoadFromTexts(l->atlasText, l->jsonText, l->dir, source) || !sk->IsValid()) {
    KZ_DEBUG_PRINTF("Skeleton sprite %s: %s\n", r->fileName ? r->fileName : "", CSkeletonSprite::LastError().c_str());
    delete sk;
    return false;
  }
  // Name and index are put back after Free, so the sprite keeps its identity in the table.
  const char* keptName = sprite->name;
  const int32_t keptIndex = sprite->index;
  sprite->Free();
  sprite->name = keptName;
  sprite->index = keptIndex;
  SkeletonSprite_Adopt(sprite, sk);
  // Instances that collide by this sprite, as mask or as their own sprite, have their boxes marked
  // stale because its shape has changed.
  Instance_RefreshBBoxesForSprite(sprite->index);
  return true;
}
