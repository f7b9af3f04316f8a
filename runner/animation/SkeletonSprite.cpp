/*
 * Turns skeleton JSON and atlas texts, taken from a data-file record, from files or from the
 * caller, into parsed skeleton data with page textures, and draws posed skeletons through the
 * vertex batcher. A load first sets up where page images come from, then parses the atlas, which
 * calls back into PageHook for its pages, and then reads the JSON against that atlas. That source,
 * the last error and the scratch vertices live in file-level state, so loads and draws must not
 * overlap. The hooks have to be installed before the first atlas is parsed, which the chunk and
 * file entry points see to themselves. Drawing expects a skeleton that was posed just before, with
 * the bone y direction already set.
 */
#include "runner/animation/SkeletonSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/datafile/DataImage.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_View.h"
#include "runner/instance/Instance.h"
#include "runner/run/Console.h"
#include "runner/run/RunModules.h"
#include "runner/shader/Shader.h"
#include "runner/sprite/Primitives.h"
#include "runner/sprite/Sprite.h"

using namespace kzskel;

namespace {

// Builds the value byte by byte, so neither the alignment of p nor the host's byte order matters:
// 01 02 00 00 gives 0x0201, that is 513.
uint32_t ReadLE32Local(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Page presets of the data-file loaders, consumed in page order by the page hook.
struct PagePreset {
    // Null when the sprite has fewer page entries than the record has pages; readers of the page
    // then go by the texture id instead.
    TexturePageEntry* entry;
    int32_t width, height, third;
};
std::vector<PagePreset> g_presets;
// The number of valid presets. It is kept apart from the vector's size because LoadFromDataPages
// grows the vector but never shrinks it. Zero sends PageHook to the image files.
size_t g_presetCount = 0;
size_t g_presetNext = 0;
// True only while a CSkeletonSprite destructor deletes its atlas; at other times DisposeHook
// leaves the page's texture record alone.
bool g_disposingOwnAtlas = false;
bool g_blendModes = false;
// Kept until the next failure; a successful load does not clear it, so it means something only
// right after a load has failed.
std::string g_lastError;
constexpr size_t kMaxErrorText = 512;

// Cuts the text at 512 bytes. ReportInvalid formats it into 768 bytes, which leaves 229 for the
// sprite name beside the fixed words.
void SetError(const std::string& text) {
    g_lastError = text.size() > kMaxErrorText ? text.substr(0, kMaxErrorText) : text;
}

// A page image name must stay inside the area it is read from.
bool SafeRelativePath(const std::string& p) {
    // Refuses names that start at a root or carry a drive letter, as well as the empty name.
    if (p.empty() || p[0] == '/' || p[0] == '\\' || (p.size() > 1 && p[1] == ':')) return false;
    size_t start = 0;
    // Compares whole path parts, so "a/../b" is refused while "a..b" passes. After the last part
    // start becomes size + 1, which ends the loop before compare could be given a position past
    // the end.
    while (start <= p.size()) {
        size_t end = p.find_first_of("/\\", start);
        if (end == std::string::npos) end = p.size();
        if (p.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The directory the page names of the atlas being parsed are relative to.
std::string g_pageDir;

// A file in the save area wins over a bundled one of the same name. The caller owns the returned
// buffer and releases it with MemoryManager_Free; null means that neither area has the file.
uint8_t* LoadEither(const char* name, int32_t* size) {
    if (File_ExistsInSaveArea(name)) return File_LoadFromSaveArea(name, size);
    if (File_ExistsInBundle(name)) return File_LoadFromBundle(name, size);
    return nullptr;
}

// A page image from a file: PNG, GIF, JPEG and the texture formats go through the file-data
// texture maker; "RAW " holds width, height, one more int32 and then width x height RGBA pixels.
int32_t TextureFromPageFile(const uint8_t* d, int32_t n, int32_t* w, int32_t* h) {
    // The 16-byte minimum covers the header reads below and makes the pixel offset d + 16 valid.
    if (n >= 16 && std::memcmp(d, "RAW ", 4) == 0) {
        int32_t rw, rh;
        std::memcpy(&rw, d + 4, 4);
        std::memcpy(&rh, d + 8, 4);
        // The pixels must fit in what follows the 16-byte header: a 2 x 2 image needs 2 * 2 * 4 =
        // 16 bytes, so n must be at least 32. The side limit also keeps the 32-bit byte count
        // passed below from overflowing, as 16384 * 16384 * 4 is 2^30.
        if (rw <= 0 || rh <= 0 || rw > 16384 || rh > 16384 || int64_t(rw) * rh * 4 > int64_t(n) - 16) {
            KZ_DEBUG_PRINTF("Skeleton page image: RAW size %d x %d does not fit the file\n", rw, rh);
            return -1;
        }
        *w = rw;
        *h = rh;
        return Texture_CreateFromMemory(rw, rh, d + 16, uint32_t(rw) * uint32_t(rh) * 4u, 6);  // RGBA8
    }
    // Tested before the general texture maker, so such a file is turned down here and never
    // reaches it.
    if (n >= 4 && ReadLE32Local(d) == 0x5CA1AB13u) {
        KZ_DEBUG_PRINTF("Skeleton page image: a size-less image form is not accepted\n");
        return -1;
    }
    // When no record can be had for the new texture, w and h keep the caller's values, which
    // PageHook fills with the size declared in the atlas.
    int32_t t = Texture_CreateFromFileData(d, uint32_t(n));
    if (t >= 0) {
        if (TextureRecord* r = Texture_GetRecord(t)) {
            *w = r->width;
            *h = r->height;
        }
    }
    return t;
}

// Gives the page its texture record from the first source that applies: the caller's callback, the
// presets, or an image file. A refused or unreadable image leaves the record attached and does not
// stop the parse; the problem is only logged.
void PageHook(CAtlasPage* page, const char* path, void* owner) {
    auto* pt = new SkeletonPageTexture();
    page->rendererObject = pt;
    if (owner) {
        // The caller holds the page images already (background loads).
        const auto* source = static_cast<const SkeletonPageSource*>(owner);
        // Starts from the size the atlas declares, so a callback that does not set w and h leaves
        // the page as declared. Without a callback the texture is -1.
        int32_t w = page->width, h = page->height;
        pt->texture = source->texture ? source->texture(source->context, path ? path : "", &w, &h) : -1;
        if (pt->texture >= 0) page->width = w, page->height = h;
        return;
    }
    if (g_presetCount > 0) {
        const PagePreset& p = g_presets[g_presetNext];
        pt->entry = p.entry;
        page->width = p.width;
        page->height = p.height;
        // The cursor stops on the last preset. With two presets and three pages, the third page
        // gets the second preset again instead of reading past the valid ones.
        if (g_presetNext + 1 < g_presetCount) ++g_presetNext;
        return;
    }
    // The page name comes from the atlas text: it must not leave the skeleton's directory.
    const std::string full = path ? path : "";
    // Takes the skeleton's own directory off the front, so that just the part coming from the
    // atlas is checked: with the directory "art/", "art/hero.png" is checked as "hero.png". The
    // load below still uses the full path.
    const std::string pageName = full.compare(0, g_pageDir.size(), g_pageDir) == 0 ? full.substr(g_pageDir.size()) : full;
    if (!SafeRelativePath(pageName)) {
        KZ_DEBUG_PRINTF("Skeleton page image \"%s\" refused: it leaves the skeleton's folder\n", pageName.c_str());
        return;
    }
    int32_t size = 0;
    uint8_t* bytes = LoadEither(path, &size);
    if (!bytes) {
        KZ_DEBUG_PRINTF("Skeleton page image \"%s\" could not be read\n", path);
        return;
    }
    int32_t w = page->width, h = page->height;
    pt->texture = TextureFromPageFile(bytes, size, &w, &h);
    // The file bytes are released whether or not a texture could be made from them.
    MemoryManager_Free(bytes);
    // The real image size replaces the declared one only when a texture exists.
    if (pt->texture >= 0) {
        page->width = w;
        page->height = h;
    }
}

// Undoes PageHook for an atlas the sprite owns. A borrowed texture stays alive and a preset's
// entry is not touched, as neither belongs to the page. Clearing rendererObject keeps a second
// call from deleting the record twice.
void DisposeHook(CAtlasPage* page) {
    if (!g_disposingOwnAtlas) return;
    auto* pt = static_cast<SkeletonPageTexture*>(page->rendererObject);
    if (!pt) return;
    if (pt->texture != -1 && !pt->borrowed) Texture_Free(pt->texture);
    delete pt;
    page->rendererObject = nullptr;
}

void* HookAlloc(size_t n, const char* file, int line) { return MemoryManager_Alloc(n, file, line, false); }
void HookFree(void* p) { MemoryManager_Free(p); }
void* HookRealloc(void* p, size_t n, const char* file, int line) { return MemoryManager_Realloc(p, n, file, line); }

// Reads JSON text and atlas text (scrambled in place in a copy) into the record.
bool ReadTexts(CSkeletonSprite& s, const uint8_t* block, uint32_t jsonLength, uint32_t atlasLength) {
    // Works on copies because the block is the caller's and read-only. The key restarts for each
    // text, so the two are unscrambled separately: the first byte loses 0x5B, the second 0xB4, the
    // low byte of 91 * 92 = 8372.
    std::string jsonText(reinterpret_cast<const char*>(block), jsonLength);
    std::string atlasText(reinterpret_cast<const char*>(block) + jsonLength, atlasLength);
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(jsonText.data()), jsonText.size());
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(atlasText.data()), atlasText.size());
    std::string err;
    // The null owner and the presets set by the caller make PageHook take its preset branch for
    // each page.
    s.atlas = Atlas_CreateFromMemory(atlasText.data(), atlasText.size(), "", nullptr, &err);
    // Dropped as soon as the atlas is parsed, even when that failed, so that a later atlas cannot
    // pick up these presets.
    g_presetCount = 0;
    if (!s.atlas) {
        SetError(err);
        return false;
    }
    // The first page decides for the whole skeleton; DrawSkeleton picks its blend factors by this
    // one flag.
    s.premultiplied = !s.atlas->pages.empty() && s.atlas->pages[0]->premultiplied;
    s.json = new CSkeletonJson(s.atlas);
    s.data = s.json->ReadSkeletonData(jsonText.data(), jsonText.size());
    // The atlas and the reader stay in the record after a failure; the destructor releases them
    // when the caller deletes it.
    if (!s.data) {
        SetError(s.json->error);
        KZ_DEBUG_PRINTF("Error: %s\n", s.json->error.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Sets process-wide hooks, so blocks the skeleton code allocates come from the runner's memory
// manager and must go back to it. It has to run before the first atlas is created, or pages would
// get no texture record.
void Skeleton_Init() {
    MemoryHooks h;
    h.alloc = HookAlloc;
    h.free = HookFree;
    h.realloc = HookRealloc;
    Skeleton_SetMemoryHooks(h);
    Atlas_SetHooks(PageHook, DisposeHook);
}

void Skeleton_SetBlendModesEnabled(bool on) { g_blendModes = on; }
bool Skeleton_GetBlendModesEnabled() { return g_blendModes; }

const std::string& CSkeletonSprite::LastError() { return g_lastError; }

// The atlas goes last, because attachments in the data point at its regions and the reader was
// built on it. The flag is raised just around that deletion so that DisposeHook frees the page
// textures. A half-loaded record is fine here, since deleting null does nothing.
CSkeletonSprite::~CSkeletonSprite() {
    delete data;
    delete json;
    delete clipper;
    g_disposingOwnAtlas = true;
    delete atlas;
    g_disposingOwnAtlas = false;
}

// Reads a record with exactly one page, whose size and texture entry come from the caller. The
// lengths are added in 64 bits: in 32 bits, 0xFFFFFFFF + 1 would wrap to 0 and pass the check.
bool CSkeletonSprite::LoadFromData(const uint8_t* block, uint32_t blockSize, uint32_t jsonLength, uint32_t atlasLength,
                                   int32_t third, int32_t width, int32_t height, TexturePageEntry* entry) {
    if (!block || uint64_t(jsonLength) + atlasLength > blockSize) {
        SetError("skeleton texts run past the end of their record");
        return false;
    }
    g_presets.assign(1, PagePreset{entry, width, height, third});
    g_presetCount = 1;
    g_presetNext = 0;
    return ReadTexts(*this, block, jsonLength, atlasLength);
}

// The block holds the JSON text, the atlas text and then pageCount records of 12 bytes: width,
// height and a third value.
bool CSkeletonSprite::LoadFromDataPages(const uint8_t* block, uint32_t blockSize, uint32_t jsonLength,
                                        uint32_t atlasLength, int32_t pageCount,
                                        const std::vector<TexturePageEntry*>& entries) {
    // A negative count is taken as 0 here, as its conversion to unsigned would give a huge number;
    // the next test refuses it. At the limit of 4096 pages the records take 49152 bytes.
    uint64_t need = uint64_t(jsonLength) + atlasLength + uint64_t(pageCount < 0 ? 0 : pageCount) * 12;
    if (!block || pageCount <= 0 || pageCount > 4096 || need > blockSize) {
        SetError("skeleton texts or page records run past the end of their record");
        return false;
    }
    // With 100 bytes of JSON and 40 of atlas text, the record of page 1 starts at 140 + 12 = 152
    // and its height is at 156.
    const uint8_t* rec = block + jsonLength + atlasLength;
    if (g_presets.size() < size_t(pageCount)) g_presets.resize(size_t(pageCount));
    for (int32_t i = 0; i < pageCount; ++i) {
        PagePreset& p = g_presets[size_t(i)];
        p.width = int32_t(ReadLE32Local(rec + 12 * i));
        p.height = int32_t(ReadLE32Local(rec + 12 * i + 4));
        p.third = int32_t(ReadLE32Local(rec + 12 * i + 8));
        p.entry = size_t(i) < entries.size() ? entries[size_t(i)] : nullptr;
    }
    g_presetCount = size_t(pageCount);
    g_presetNext = 0;
    return ReadTexts(*this, block, jsonLength, atlasLength);
}

// Splits the path into directory and base name and drops the extension, since LoadFiles adds
// ".atlas" and ".json" itself: "art/hero.json" gives "art/" and "hero".
bool CSkeletonSprite::LoadFromFile(const char* jsonPath) {
    std::string path = jsonPath ? jsonPath : "";
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot inside the directory part is not an extension: in "v1.2/hero" the last dot comes
    // before the base name, so the whole of "hero" is kept.
    if (dot == std::string::npos || dot < baseStart) dot = path.size();
    std::string base = path.substr(baseStart, dot - baseStart);
    // With no presets left, PageHook reads the page images from files.
    g_presetCount = 0;
    return LoadFiles(base, dir);
}

// Loads the atlas text first and the JSON only if the atlas was found, so the error names the
// first file that is missing.
bool CSkeletonSprite::LoadFiles(const std::string& base, const std::string& dir) {
    std::string atlasName = dir + base + ".atlas", jsonName = dir + base + ".json";
    int32_t atlasSize = 0, jsonSize = 0;
    uint8_t* atlasText = LoadEither(atlasName.c_str(), &atlasSize);
    uint8_t* jsonText = atlasText ? LoadEither(jsonName.c_str(), &jsonSize) : nullptr;
    bool ok = false;
    if (atlasText && jsonText) {
        std::string err;
        // Set just for the duration of the parse; PageHook takes it off the page paths before
        // checking them.
        g_pageDir = dir;
        atlas = Atlas_CreateFromMemory(reinterpret_cast<const char*>(atlasText), size_t(atlasSize), dir.c_str(), nullptr,
                                       &err);
        g_pageDir.clear();
        if (!atlas) {
            SetError(err);
        } else {
            premultiplied = !atlas->pages.empty() && atlas->pages[0]->premultiplied;
            if (!atlas->regions.empty()) {
                const CAtlasRegion* r = atlas->regions[0];
                KZ_DEBUG_PRINTF("First region name: %s, x: %d, y: %d\n", r->name.c_str(), r->x, r->y);
                KZ_DEBUG_PRINTF("First page name: %s, size: %d, %d\n", r->page->name.c_str(), r->page->width,
                                r->page->height);
            }
            json = new CSkeletonJson(atlas);
            data = json->ReadSkeletonData(reinterpret_cast<const char*>(jsonText), size_t(jsonSize));
            if (!data) {
                SetError(json->error);
                KZ_DEBUG_PRINTF("Error: %s\n", json->error.c_str());
            } else {
                KZ_DEBUG_PRINTF("Default skin name: %s\n", data->defaultSkin ? data->defaultSkin->name.c_str() : "");
            }
            ok = data != nullptr;
        }
    } else {
        SetError("missing " + (atlasText ? jsonName : atlasName));
    }
    // Reached on success and failure alike, including the case where the atlas was found but the
    // JSON was not.
    if (atlasText) MemoryManager_Free(atlasText);
    if (jsonText) MemoryManager_Free(jsonText);
    return ok;
}

// For callers that already hold both texts and the page images. The page source travels as the
// atlas owner, which PageHook tests first, so presets and files play no part.
bool CSkeletonSprite::LoadFromTexts(const std::string& atlasText, const std::string& jsonText, const std::string& dir,
                                    const SkeletonPageSource& pages) {
    std::string err;
    // A copy, because the owner is passed as a non-const pointer. It lives until this method
    // returns, which covers the parse that uses it.
    SkeletonPageSource source = pages;
    atlas = Atlas_CreateFromMemory(atlasText.data(), atlasText.size(), dir.c_str(), &source, &err);
    if (!atlas) {
        SetError(err);
        return false;
    }
    premultiplied = !atlas->pages.empty() && atlas->pages[0]->premultiplied;
    json = new CSkeletonJson(atlas);
    data = json->ReadSkeletonData(jsonText.data(), jsonText.size());
    if (!data) {
        SetError(json->error);
        KZ_DEBUG_PRINTF("Error: %s\n", json->error.c_str());
        return false;
    }
    return true;
}

// Any index outside the atlas falls back to page 0, so n = 5 in a two-page atlas gives the first
// page. The result is a texture page number for a page with an entry and the page's own texture id
// otherwise; -1 means there is nothing to return.
int32_t CSkeletonSprite::GetAtlasTextureID(int32_t n) const {
    if (!atlas || atlas->pages.empty()) return -1;
    if (n <= 0 || size_t(n) >= atlas->pages.size()) n = 0;
    auto* pt = static_cast<SkeletonPageTexture*>(atlas->pages[size_t(n)]->rendererObject);
    if (!pt) return -1;
    return pt->entry ? int32_t(pt->entry->page) : pt->texture;
}

// Looks through each skin of the data, not just the one in use. The set merges names that several
// skins share and returns them sorted; an unknown slot gives an empty list.
std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const std::string& slot) const {
    std::set<std::string> names;
    int idx = data ? data->FindSlot(slot) : -1;
    if (idx >= 0)
        for (const CSkin* s : data->skins)
            for (const auto& e : s->entries)
                if (e.slot == idx) names.insert(e.name);
    return {names.begin(), names.end()};
}

// This list and the three below keep the order of the skeleton data and are empty while no data is
// loaded.
std::vector<std::string> CSkeletonSprite::ListAnimations() const {
    std::vector<std::string> out;
    if (data)
        for (auto* a : data->animations) out.push_back(a->name);
    return out;
}
std::vector<std::string> CSkeletonSprite::ListBones() const {
    std::vector<std::string> out;
    if (data)
        for (auto* b : data->bones) out.push_back(b->name);
    return out;
}
std::vector<std::string> CSkeletonSprite::ListSkins() const {
    std::vector<std::string> out;
    if (data)
        for (auto* s : data->skins) out.push_back(s->name);
    return out;
}
std::vector<std::string> CSkeletonSprite::ListSlots() const {
    std::vector<std::string> out;
    if (data)
        for (auto* s : data->slots) out.push_back(s->name);
    return out;
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {
// Scratch space for world vertices, shared by all draws. It only grows, and its contents last
// until the next slot is computed.
Vec<float> g_world;

struct PageTex {
    GPUTexture* texture = nullptr;
    // Page uv -> texture uv: u' = u * su + ou.
    float su = 1, ou = 0, sv = 1, ov = 0;
};

// Finds the texture of a region's page and the mapping from page uvs to texture uvs. False means
// the slot cannot be drawn now, and the caller skips it.
bool ResolvePage(const CAtlasRegion* region, PageTex* out) {
    if (!region || !region->page) return false;
    auto* pt = static_cast<SkeletonPageTexture*>(region->page->rendererObject);
    if (!pt) return false;
    if (pt->entry) {
        TextureRecord* r = Texture_Resolve(pt->entry->page, false, false, false, true);
        if (!r || !r->texture) return false;
        out->texture = r->texture;
        // The page is a rectangle inside a larger texture. With srcX 256, srcW 512 and a
        // texelWidth of 1/2048, su is 0.25 and ou 0.125, so u = 0.5 becomes 0.25.
        out->su = pt->entry->srcW * r->texelWidth;
        out->ou = pt->entry->srcX * r->texelWidth;
        out->sv = pt->entry->srcH * r->texelHeight;
        out->ov = pt->entry->srcY * r->texelHeight;
        return true;
    }
    if (pt->texture < 0) return false;
    TextureRecord* r = Texture_Resolve(pt->texture, false, false, false, true);
    if (!r || !r->texture) return false;
    out->texture = r->texture;
    // A held image larger than the declared one (padding to a power of two) scales the uvs.
    out->su = r->width * r->texelWidth;
    out->sv = r->height * r->texelHeight;
    return true;
}

// Truncates, so 0.5 gives 127. The mask keeps a value outside 0 to 1 from spilling into the
// neighbouring channels; such a value wraps and is not clamped.
uint32_t Channel(float v) { return uint32_t(int32_t(v * 255.f)) & 0xFF; }

// The tint-black uniform of the shader seen at the last skeleton draw.
struct TintState {
    const ShaderRecord* shader = nullptr;
    // Negative when there is no user shader or it lacks the uniform; TintSlot then does nothing.
    int handle = -1;
    float last[4] = {0, 0, 0, 0};
    // Makes the next upload happen even if the values equal the last ones, because those were sent
    // to a different shader.
    bool force = true;
} g_tint;

// Looks the uniform up again only when the shader differs from that of the last draw. A pending
// shader counts before the current one, since it is the one the coming vertices will be drawn
// with.
void TintBeginDraw() {
    const ShaderRecord* cur = Shader_IsChangePending() ? Shader_GetPending() : Shader_GetCurrent();
    if (cur == g_tint.shader) return;
    g_tint.shader = cur;
    g_tint.handle = cur ? Shader_GetUniform(cur, "vx_SpineTintBlackColour") : -1;
    g_tint.force = true;
}

// Uploads the slot's dark colour times the draw colour when it changed (the batch drawn so far
// keeps the old value).
void TintSlot(const CSlot& slot, float r, float g, float b, float a) {
    if (g_tint.handle < 0) return;
    // A slot without a dark colour sends black, so the tint of an earlier slot does not stay in
    // force.
    const Color d = slot.hasDark ? slot.dark : Color{0, 0, 0, 0};
    const float v[4] = {d.r * r, d.g * g, d.b * b, a};
    if (!g_tint.force && std::memcmp(v, g_tint.last, sizeof v) == 0) return;
    // The order matters: queued vertices are drawn with the old value, then a pending shader is
    // made current, and only then is the uniform set, so that it lands on the right shader.
    VertexBuilder_Flush();
    if (Shader_IsChangePending()) Shader_Flush();
    Shader_SetUniformFArray(g_tint.handle, 4, v);
    std::memcpy(g_tint.last, v, sizeof v);
    g_tint.force = false;
}
}  // namespace

// Points at live storage that later draws overwrite; null when the shader in use has no such
// uniform.
const float* Skeleton_LastTintBlack() { return g_tint.handle >= 0 ? g_tint.last : nullptr; }

// Draws the slots in draw order, turned by angle degrees about (px, py). The colour has red in its
// lowest byte, and its top byte is ignored in favour of alpha.
void CSkeletonSprite::DrawSkeleton(const CSkeleton& sk, uint32_t colour, float alpha, float angle, float px,
                                   float py) {
    // Paired with the restore at the end. There must be no early return between the two, or the
    // blend states of the last slot would leak into later drawing.
    if (g_blendModes) StateManager_TakeSnapshot();
    TintBeginDraw();
    const float r = float(colour & 0xFF) / 255.f, g = float((colour >> 8) & 0xFF) / 255.f,
                b = float((colour >> 16) & 0xFF) / 255.f;
    // The angle is negated because y points down: at 90 degrees a point 10 to the right of (px,
    // py) ends up at (px, py - 10), which is above it on the screen.
    const double t = -double(angle) * 3.14159265358979323846 / 180.0;
    const float ct = float(std::cos(t)), st = float(std::sin(t));
    const float z = g_GraphicsDrawDepth;
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    // Rounded down to a multiple of three so that no triangle is split between two runs: a limit
    // of 1000 vertices gives 999.
    const uint32_t maxRun = VertexBuilder_GetMaxVertices() - VertexBuilder_GetMaxVertices() % 3;
    for (const CSlot* slot : sk.drawOrder) {
        const CAttachment* a = slot->attachment;
        // Even an empty slot can be the one where a clipping range ends, so the clipper is told
        // before the slot is skipped.
        if (!a) {
            if (clipper) clipper->ClipEnd(*slot);
            continue;
        }
        if (g_blendModes) {
            uint32_t src = 5, dst = 6;
            switch (slot->data->blendMode) {
            // Premultiplied pages need another source factor here and for Additive, as their
            // colours already contain the alpha. Multiply and Screen use the same factors either
            // way.
            case BlendMode::Normal: src = premultiplied ? 2 : 5, dst = 6; break;
            case BlendMode::Additive: src = premultiplied ? 2 : 5, dst = 2; break;
            case BlendMode::Multiply: src = 9, dst = 6; break;
            case BlendMode::Screen: src = 2, dst = 4; break;
            }
            // Vertices still queued belong to earlier slots and must be drawn before the blend
            // states change.
            VertexBuilder_Flush();
            StateManager_SetRenderState(6, src);
            StateManager_SetRenderState(34, src);
            StateManager_SetRenderState(7, dst);
            StateManager_SetRenderState(35, dst);
        }
        const float* uvs = nullptr;
        const uint16_t* tris = nullptr;
        int triCount = 0, vertFloats = 0;
        Color ac;
        const CAtlasRegion* region = nullptr;
        if (a->type == AttachmentType::Region) {
            auto* ra = static_cast<const CRegionAttachment*>(a);
            if (g_world.size() < 8) g_world.resize(8);
            ra->ComputeWorldVertices(*slot->bone, g_world.data(), 0, 2);
            uvs = ra->uvs;
            tris = kQuad;
            triCount = 6;
            vertFloats = 8;
            ac = ra->color;
            region = ra->region;
        } else if (a->type == AttachmentType::Mesh) {
            auto* ma = static_cast<const CMeshAttachment*>(a);
            // Counts floats, not vertices: 25 vertices make 50.
            vertFloats = ma->worldVerticesLength;
            if (g_world.size() < size_t(vertFloats)) {
                // Grows to the next power of two, so 50 floats reserve 64 and meshes of similar
                // size do not each cause a new allocation.
                size_t cap = 4;
                while (cap < size_t(vertFloats)) cap <<= 1;
                g_world.resize(cap);
            }
            ma->ComputeWorldVertices(*slot, 0, vertFloats, g_world.data(), 0, 2);
            uvs = ma->uvs.data();
            tris = ma->triangles.data();
            triCount = int(ma->triangles.size());
            ac = ma->color;
            region = ma->region;
        } else if (a->type == AttachmentType::Clipping) {
            // Made at the first clipping attachment and kept for later draws until the destructor,
            // so skeletons without clipping never have one. The attachment draws nothing itself;
            // it affects the slots that follow.
            if (!clipper) clipper = new CSkeletonClipping();
            clipper->ClipStart(*slot, static_cast<const CClippingAttachment*>(a));
            continue;
        } else {
            // Other attachment types are not drawn, but a clipping range may still end at their
            // slot.
            if (clipper) clipper->ClipEnd(*slot);
            continue;
        }
        const Color& kc = sk.color;
        // Multiplies skeleton, slot, attachment and draw colours per channel. A slot alpha of 0.5
        // and a draw alpha of 0.5, with the rest at 1, give 63.75, stored as 63.
        const uint32_t col = Channel(kc.r * slot->color.r * ac.r * r) | Channel(kc.g * slot->color.g * ac.g * g) << 8 |
                             Channel(kc.b * slot->color.b * ac.b * b) << 16 |
                             Channel(kc.a * slot->color.a * ac.a * alpha) << 24;
        // Comes before this slot's vertices are allocated, because it may flush the batch.
        TintSlot(*slot, r, g, b, alpha);
        PageTex tex;
        const float* verts = g_world.data();
        // Clipping creates new vertices, so positions, uvs and indices must be replaced together;
        // the old indices do not fit the new arrays.
        if (clipper && clipper->IsClipping()) {
            clipper->ClipTriangles(verts, vertFloats, tris, triCount, uvs, 2);
            verts = clipper->clippedVertices.data();
            uvs = clipper->clippedUVs.data();
            tris = clipper->clippedTriangles.data();
            triCount = int(clipper->clippedTriangles.size());
        }
        // A slot that was clipped away entirely has no indices left. It is skipped like one
        // without a texture, yet still reaches ClipEnd below.
        if (triCount > 0 && ResolvePage(region, &tex)) {
            // Runs of whole triangles, each within the batcher's limit.
            for (int first = 0; first < triCount; first += int(maxRun)) {
                // With 3600 indices and a maxRun of 1500 the runs are 1500, 1500 and 600.
                const uint32_t n = uint32_t(std::min(triCount - first, int(maxRun)));
                // The 24 bytes per vertex are two floats of uv, four bytes of colour and three
                // floats of position. Indices are expanded here, so one vertex is written per
                // index.
                auto* out = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, tex.texture, 24, n));
                // When the batcher gives no room, the rest of this slot is dropped and the loop
                // goes on with the next one.
                if (!out) break;
                for (uint32_t i = 0; i < n; ++i) {
                    const int k = tris[first + int(i)];
                    const float vx = verts[k * 2] - px, vy = verts[k * 2 + 1] - py;
                    out[i] = {uvs[k * 2] * tex.su + tex.ou, uvs[k * 2 + 1] * tex.sv + tex.ov, col,
                              vx * ct - vy * st + px, vx * st + vy * ct + py, z};
                }
            }
        }
        if (clipper) clipper->ClipEnd(*slot);
    }
    // Closes a range whose end slot was never met, so that it cannot clip the next skeleton drawn
    // with this clipper.
    if (clipper) clipper->ClipEnd();
    if (g_blendModes) {
        // The last slot's vertices must go out with its own blend states, before the old ones
        // return.
        VertexBuilder_Flush();
        StateManager_RestoreSnapshot();
    }
}

// ---- the sprite module's entry points ------------------------------------------------------------

namespace {
std::vector<std::string> g_loadErrors;

// Prints the reports collected while loading and empties the list, so a second call prints nothing
// new. The text goes through "%s" because a percent sign in a sprite name must not be read as a
// format.
void ReportLoadErrors() {
    for (const std::string& e : g_loadErrors) KZ_ERROR_PRINTF("%s", e.c_str());
    g_loadErrors.clear();
}

// Runs its body once, however many sprites are loaded. Entry points that create an atlas call it
// first, as PageHook must be in place by then.
void EnsureInit() {
    static bool done = false;
    if (done) return;
    done = true;
    Skeleton_Init();
    SkeletonInstance_Init();
    Run_ModuleHooks().skeletonErrorsReport = ReportLoadErrors;
}

// Reports a sprite whose skeleton data did not read, with the reader's own error, framed by two
// rows of exclamation marks above and below so that it stands out in a long start-up log.
void ReportInvalid(CSprite* s, uint32_t index) {
    char buf[768];
    std::snprintf(buf, sizeof buf, "Spine Error Detected: %s - %s\n", s->name ? s->name : std::to_string(index).c_str(),
                  CSkeletonSprite::LastError().c_str());
    const std::string rule = std::string(77, '!') + "\n";
    const std::string block = rule + rule + buf + rule + rule;
    KZ_DEBUG_PRINTF("%s", block.c_str());
    // At most 64 reports are kept for later; further ones still appear in the debug log above.
    if (g_loadErrors.size() < 64) g_loadErrors.emplace_back(block);
}
}  // namespace

// Reads a four-word header and then one of two layouts. Up to version 1, three page words follow
// and the texts start at byte 28; in versions 2 and 3 a page count follows and the texts start at
// byte 20, with the page records after them. A failed read is reported and leaves the sprite's
// present skeleton in place.
void SkeletonSprite_LoadFromChunk(CSprite* s, uint32_t at, uint32_t index) {
    EnsureInit();
    uint32_t head[4];
    if (!DataImage_ReadWords(at, head, 4)) {
        SetError("the skeleton header runs past the end of the data file");
        ReportInvalid(s, index);
        return;
    }
    const uint32_t version = head[0], jsonLength = head[2], atlasLength = head[3];
    if (version > 3) return;  // a later format: no skeleton data
    auto* sk = new CSkeletonSprite();
    bool ok = false;
    if (version <= 1) {
        uint32_t page[3];
        const uint64_t size = uint64_t(jsonLength) + atlasLength;
        const uint8_t* block = DataImage_ReadWords(at + 16, page, 3) ? DataImage_At(at + 28, size) : nullptr;
        if (!block) SetError("the skeleton texts run past the end of the data file");
        else
            ok = sk->LoadFromData(block, uint32_t(size), jsonLength, atlasLength, int32_t(page[2]), int32_t(page[0]),
                                  int32_t(page[1]), s->entries.empty() ? nullptr : s->entries[0]);
    } else {
        uint32_t pages = 0;
        // A size of 0 stands for an unreadable or too large page count and leads to the same error
        // as a block that does not fit.
        const uint64_t size = DataImage_ReadU32(at + 16, &pages) && pages <= 4096
                                  ? uint64_t(jsonLength) + atlasLength + uint64_t(pages) * 12
                                  : 0;
        const uint8_t* block = size ? DataImage_At(at + 20, size) : nullptr;
        if (!block) SetError("the skeleton texts run past the end of the data file");
        else ok = sk->LoadFromDataPages(block, uint32_t(size), jsonLength, atlasLength, int32_t(pages), s->entries);
    }
    if (!ok) {
        ReportInvalid(s, index);
        delete sk;
        return;
    }
    // The old skeleton is deleted only once the new one has been read in full.
    delete s->skeletonData;
    s->skeletonData = sk;
}

namespace {
// One line of the bounds. A user shader reads the textured vertex format (position, colour and
// texture coordinates), so with one set the line is that format on the white texture, at the
// given points (no primitive offset); otherwise it is an ordinary line primitive.
void BoundsLine(float x1, float y1, float x2, float y2) {
    // Follows TintBeginDraw in preferring a pending shader, the one these vertices would be drawn
    // with.
    const ShaderRecord* shader = Shader_IsChangePending() ? Shader_GetPending() : Shader_GetCurrent();
    if (!shader) {
        GR_Draw_Line(x1, y1, x2, y2);
        return;
    }
    auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_LINELIST, Graphics_GetShapeTexture(), 24, 2));
    if (!v) return;
    // The draw alpha goes into the top byte and the draw colour fills the lower three.
    const uint32_t c = uint32_t(GR_Draw_Get_Alpha_Byte()) << 24 | (GR_Draw_Get_Color() & 0xFFFFFF);
    v[0] = {0, 0, c, x1, y1, g_GraphicsDrawDepth};
    v[1] = {0, 0, c, x2, y2, g_GraphicsDrawDepth};
}
}  // namespace

// Draws the four sides of the enclosing box, then the outline of each polygon, in the current draw
// colour and alpha.
void CSkeletonSprite::DrawBounds(const CSkeletonBounds& b) {
    BoundsLine(b.minX, b.minY, b.minX, b.maxY);
    BoundsLine(b.minX, b.maxY, b.maxX, b.maxY);
    BoundsLine(b.maxX, b.maxY, b.maxX, b.minY);
    BoundsLine(b.maxX, b.minY, b.minX, b.minY);
    for (const auto& p : b.polygons) {
        size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps around to close the outline: in a triangle the last edge runs from point 2
            // back to point 0.
            size_t j = (i + 1) % n;
            BoundsLine(p[i * 2], p[i * 2 + 1], p[j * 2], p[j * 2 + 1]);
        }
    }
}

// Poses the instance's own skeleton at its current image index and draws it. While that goes on
// the instance is the current skeleton instance, which Draw looks at; the previous one is put back
// at the end so that nested draws work.
void SkeletonSprite_DrawInstance(CSprite* s, CInstance* inst) {
    if (!s || !inst || !s->skeletonData || !s->skeletonData->IsValid()) return;
    CSkeletonInstance* sk = inst->GetSkeletonInstance();
    if (!sk || !sk->skeleton) return;
    // A global setting of the bone maths, so it has to be in place before Pose computes the world
    // transforms.
    Bone_SetYDown(true);
    CInstance* saved = g_CurrentSkeletonInstance;
    g_CurrentSkeletonInstance = inst;
    // The pending advance is added to this one draw and then cleared, so it is not counted again
    // next time.
    const float frame = inst->GetImageIndex() + inst->pendingImageAdvance;
    inst->pendingImageAdvance = 0;
    sk->Pose(frame, inst->x, inst->y, inst->image_xscale, inst->image_yscale, inst->image_angle, inst, s);
    s->skeletonData->DrawSkeleton(*sk->skeleton, inst->image_blend, inst->image_alpha, inst->image_angle, inst->x,
                                  inst->y);
    if (sk->drawCollision && sk->bounds) CSkeletonSprite::DrawBounds(*sk->bounds);
    g_CurrentSkeletonInstance = saved;
}

// If the current skeleton instance shows this very sprite, its own skeleton is posed and drawn,
// and keeps that pose afterwards. Otherwise a temporary instance with the default animation is
// used.
void CSkeletonSprite::Draw(CSprite* s, double frame, float x, float y, float xs, float ys, float angle, uint32_t colour,
                           float alpha) {
    if (!s || !s->skeletonData || !s->skeletonData->IsValid()) return;
    Bone_SetYDown(true);
    if (CInstance* cur = g_CurrentSkeletonInstance) {
        CSkeletonInstance* sk = cur->sprite_index == s->index ? cur->GetSkeletonInstance() : nullptr;
        if (sk && sk->skeleton) {
            sk->Pose(float(frame), x, y, xs, ys, angle, cur, s);
            s->skeletonData->DrawSkeleton(*sk->skeleton, colour, alpha, angle, x, y);
            if (sk->drawCollision && sk->bounds) CSkeletonSprite::DrawBounds(*sk->bounds);
            return;
        }
    }
    CSkeletonInstance tmp(s->skeletonData, s->index);
    tmp.SetAnimation(nullptr, true, nullptr);
    tmp.Pose(float(frame), x, y, xs, ys, angle, nullptr, s);
    s->skeletonData->DrawSkeleton(*tmp.skeleton, colour, alpha, angle, x, y);
}

namespace {
bool Drawable(const CSprite* s) { return s && s->type == SPRITE_SKELETON && s->skeletonData && s->skeletonData->IsValid(); }

// Sets the animation (looping) unless track 0 already plays it; no name: the first, every time.
void ChooseAnimation(CSkeletonInstance& st, const char* animation) {
    // An animation that is already playing is left alone, so drawing it each step does not start
    // it over.
    if (animation && st.GetAnimationName(0) == animation) return;
    const CAnimation* before = st.currentAnimation;
    st.SetAnimation(animation, true, nullptr);
    // Marks the instance dirty only if the current animation really changed.
    if (st.currentAnimation != before) st.dirty = true;
}
void ChooseSkin(CSkeletonInstance& st, const char* skin) {
    if (skin && st.GetSkinName() == skin) return;
    st.SetSkinByName(skin);
}
}  // namespace

// With an instance that has a skeleton, the animation, skin and pose chosen here stay on it after
// the draw. Otherwise a temporary instance is used and deleted at the end; deleting null covers
// the first case.
void CSkeletonSprite::DrawWith(CSprite* s, const char* animation, const char* skin, float frame, float x, float y,
                               float xs, float ys, float angle, uint32_t colour, float alpha, CInstance* instance) {
    if (!Drawable(s)) return;
    Bone_SetYDown(true);
    CSkeletonInstance* st = instance ? instance->GetSkeletonInstance() : nullptr;
    CSkeletonInstance* temp = nullptr;
    if (!st || !st->skeleton) st = temp = new CSkeletonInstance(s->skeletonData, s->index);
    ChooseAnimation(*st, animation);
    ChooseSkin(*st, skin);
    st->Pose(frame, x, y, xs, ys, angle, nullptr, s);
    s->skeletonData->DrawSkeleton(*st->skeleton, colour, alpha, angle, x, y);
    delete temp;
}

void CSkeletonSprite::DrawTime(CSprite* s, const char* animation, const char* skin, float time, float x, float y,
                               float xs, float ys, float angle, uint32_t colour, float alpha) {
    if (!Drawable(s)) return;
    Bone_SetYDown(true);
    CSkeletonInstance st(s->skeletonData, s->index);
    st.SetAnimation(animation, true, nullptr);
    st.SetSkinByName(skin);
    const int32_t fps = SkeletonInstance_GameSpeed();
    // One frame lasts 1 / game speed here, whatever the sprite's own speed.
    const float saved = s->speed;
    const int32_t savedType = s->speedType;
    // Pose reads the speed from the sprite, so it is changed for this one call. The sprite is
    // shared, so both fields must be put back before anything else uses it.
    s->speed = float(fps > 0 ? fps : 30);
    s->speedType = 0;
    // Turns seconds into the nearest whole frame: 0.51 s at 60 frames per second is 30.6, which
    // gives frame 31.
    st.Pose(std::floor(time * float(fps) + 0.5f), x, y, xs, ys, angle, nullptr, s);
    s->speed = saved;
    s->speedType = savedType;
    s->skeletonData->DrawSkeleton(*st.skeleton, colour, alpha, angle, x, y);
}

// Poses a temporary instance just to get its bounds; the skeleton itself is not drawn and no skin
// is chosen.
void CSkeletonSprite::DrawCollision(CSprite* s, const char* animation, float frame, float x, float y, float xs,
                                    float ys, float angle) {
    if (!Drawable(s)) return;
    Bone_SetYDown(true);
    CSkeletonInstance st(s->skeletonData, s->index);
    st.SetAnimation(animation, true, nullptr);
    st.Pose(frame, x, y, xs, ys, angle, nullptr, s);
    if (st.bounds) CSkeletonSprite::DrawBounds(*st.bounds);
}

// Works on a copy, so the source keeps its animation, skin and pose while being shown with others.
void CSkeletonSprite::DrawInstance(CSprite* s, const CSkeletonInstance& source, const char* animation, const char* skin,
                                   float frame, float x, float y, float xs, float ys, float angle, uint32_t colour,
                                   float alpha) {
    if (!Drawable(s) || !source.skeleton) return;
    Bone_SetYDown(true);
    CSkeletonInstance st(source);
    st.SetAnimation(animation, true, nullptr);
    st.dirty = true;
    // A matching name is not enough when the copy uses a skin object, so the named skin is then
    // set again.
    if (!skin || st.GetSkinName() != skin || st.skinObject) st.SetSkinByName(skin);
    st.Pose(frame, x, y, xs, ys, angle, nullptr, s);
    // The source's slots as it shows them: custom attachments by the copy's own of the same name.
    for (const CSlot* from : source.skeleton->slots) {
        const char* slotName = from->data->name.c_str();
        // This runs after Pose so that what it sets is what gets drawn. A slot the source has
        // emptied is emptied in the copy too; attachments that are not custom stay as Pose left
        // them.
        if (!from->attachment) {
            st.SetAttachment(slotName, nullptr, false);
            continue;
        }
        if (st.FindCustomAttachment(from->attachment->name.c_str()))
            st.SetAttachment(slotName, from->attachment->name.c_str(), true);
    }
    s->skeletonData->DrawSkeleton(*st.skeleton, colour, alpha, angle, x, y);
}

// On failure the sprite is left as it was and nothing is reported here; CSkeletonSprite::LastError
// has the text for a load that failed.
bool SkeletonSprite_LoadFile(CSprite* s, const char* path) {
    EnsureInit();
    auto* sk = new CSkeletonSprite();
    if (!sk->LoadFromFile(path) || !sk->IsValid()) {
        delete sk;
        return false;
    }
    SkeletonSprite_Adopt(s, sk);
    return true;
}

// Takes ownership of sk and deletes the skeleton the sprite had before, so callers must not delete
// or reuse either one.
void SkeletonSprite_Adopt(CSprite* s, CSkeletonSprite* sk) {
    delete s->skeletonData;
    s->skeletonData = sk;
    s->type = SPRITE_SKELETON;
    s->frameCount = 0x7FFFFFFF;
    // The size is the setup pose's attachment box; the full-image box is that box about the
    // skeleton origin (UpdateBBox).
    Bone_SetYDown(true);
    // Measuring resets the pose and may switch the skin, so it is done on a temporary instance.
    CSkeletonInstance tmp(sk, s->index);
    int32_t w = 0, h = 0;
    CSprite::ComputeSkeletonSize(tmp.skeleton, &w, &h);
    // A skeleton with nothing to measure gives 0, which is raised to 1 so that the sprite never
    // has an empty size.
    s->width = std::max(1, w);
    s->height = std::max(1, h);
    s->bboxMode = BBOX_FULL;
    s->collisionKind = COLLISION_BOX;
    s->UpdateBBox();
}

// Measures region and mesh attachments in the setup pose and writes left, top, right and bottom.
// The pose the skeleton had is lost. When nothing can be measured, out is all zeros and the result
// is false.
bool Skeleton_ComputeAttachmentBounds(CSkeleton* skeleton, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!skeleton) return false;
    skeleton->SetToSetupPose();
    skeleton->UpdateWorldTransform();
    float mnx = 0, mny = 0, mxx = 0, mxy = 0;
    bool any = false;
    std::vector<float> v;
    for (const CSlot* slot : skeleton->slots) {
        const CAttachment* a = slot->attachment;
        if (!a) continue;
        if (a->type == AttachmentType::Region) {
            v.resize(8);
            static_cast<const CRegionAttachment*>(a)->ComputeWorldVertices(*slot->bone, v.data(), 0, 2);
        } else if (a->type == AttachmentType::Mesh) {
            const auto* mesh = static_cast<const CMeshAttachment*>(a);
            v.resize(size_t(std::max(0, mesh->worldVerticesLength)));
            if (v.empty()) continue;
            mesh->ComputeWorldVertices(*slot, 0, mesh->worldVerticesLength, v.data(), 0, 2);
        } else {
            continue;
        }
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            // The first vertex starts the box, so the origin is not drawn into it: x values of 10
            // and 20 give 10 to 20, not 0 to 20.
            if (!any) mnx = mxx = v[i], mny = mxy = v[i + 1], any = true;
            mnx = std::min(mnx, v[i]), mxx = std::max(mxx, v[i]);
            mny = std::min(mny, v[i + 1]), mxy = std::max(mxy, v[i + 1]);
        }
    }
    if (!any) return false;
    // Truncating each running edge is the same as truncating the final one (truncation keeps order).
    out[0] = std::trunc(mnx), out[1] = std::trunc(mny), out[2] = std::trunc(mxx), out[3] = std::trunc(mxy);
    return true;
}

// Tries the present skin first and then the skins of the data in order until one can be measured.
// The skin tried last stays set on the skeleton, so a live one may look different afterwards.
bool CSprite::ComputeSkeletonBBox(CSkeleton* skeleton, float out[4]) {
    if (Skeleton_ComputeAttachmentBounds(skeleton, out)) return true;
    if (!skeleton || !skeleton->data) return false;
    // Nothing to measure with this skin (its attachments may all live in another): try each skin.
    for (const CSkin* skin : skeleton->data->skins) {
        skeleton->SetSkin(skin);
        if (Skeleton_ComputeAttachmentBounds(skeleton, out)) return true;
    }
    return false;
}

// The edges are whole numbers already, so adding 0.5 only guards the conversion: -10 to 53 gives
// 63.5, stored as 63. With nothing found both sizes are 0 and the result is false.
bool CSprite::ComputeSkeletonSize(CSkeleton* skeleton, int32_t* width, int32_t* height) {
    float b[4];
    const bool found = ComputeSkeletonBBox(skeleton, b);
    *width = int32_t(b[2] - b[0] + 0.5f);
    *height = int32_t(b[3] - b[1] + 0.5f);
    return found;
}
