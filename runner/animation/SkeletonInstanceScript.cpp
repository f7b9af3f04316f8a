// The script-facing state of a skeleton instance beyond its animation: skin objects, custom
// attachments made from sprite frames, slot attachments and colours, bone data and bone state
// through ds_maps, bounds queries and the slots at a point.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/instance/Instance.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

using namespace kzskel;

class CSkeletonSkin;

namespace {
// Written to objectKind by the CSkeletonSkin constructor and compared in SkeletonSkin_FromValue
// before its static_cast, so both sides have to keep using this one constant.
constexpr int32_t kObjectKindSkeletonSkin = 23;
// Skin objects not yet freed: a skeleton state released after the collector has freed everything
// (at game end) must not touch its skin object.
std::unordered_set<const CSkeletonSkin*>& LiveSkins() {
    static std::unordered_set<const CSkeletonSkin*> live;
    return live;
}
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
}  // namespace

// ---- skin objects ------------------------------------------------------------------------------

class CSkeletonSkin : public KZObjectBase {
public:
    // Null once DisposeSkin has run, while the object itself may still exist; SetSkinObject tests
    // it before wearing the skin.
    CSkin* skin = nullptr;
    bool ownsSkin = true;
    // Counted by HoldSkin and ReleaseSkin. The object is a permanent GC root while this is above
    // zero: two states wearing one skin make it 2, and only the second release removes the root.
    int32_t holders = 0;  // skeleton states wearing it

    // Takes over s: ownsSkin starts true, so DisposeSkin will delete it. The skin must therefore
    // come from new and have no other owner.
    explicit CSkeletonSkin(CSkin* s) : KZObjectBase(0, VALUE_UNSET), skin(s) {
        objectKind = kObjectKindSkeletonSkin;
        GC_RegisterObject(this);
        LiveSkins().insert(this);
    }
    ~CSkeletonSkin() override {
        LiveSkins().erase(this);
        DisposeSkin();
    }
    // May run more than once for one object, as PreFree and later the destructor both call it;
    // nulling the pointer turns the second delete into a no-op.
    void DisposeSkin() {
        if (ownsSkin) delete skin;
        skin = nullptr;
    }
    void PreFree() override {
        KZObjectBase::PreFree();
        DisposeSkin();
    }
    void Free(bool recycleMap) override {
        KZObjectBase::Free(recycleMap);
        // The object is gone after this line, so no member may be touched past it. The destructor
        // also takes it out of LiveSkins, which is how a later ReleaseSkin knows to leave the
        // pointer alone.
        delete this;
    }
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override {
        KZObjectBase::FreeDeferred(recycleMap, list);
        delete this;
    }
};

// Builds a new skin by gathering the entries of the named skins in the order given. Only the slot,
// name and attachment pointer of an entry are passed on, so the result depends on the skeleton
// data staying alive.
CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const std::vector<std::string>& skins) const {
    auto* s = new CSkin(name ? name : "");
    s->ownsAttachments = false;  // the attachments stay the data's
    for (const std::string& n : skins) {
        const CSkin* from = skeletonData ? skeletonData->FindSkin(n) : nullptr;
        // An unknown name is reported and skipped, not treated as failure: the caller still gets a
        // skin object, which has no entries if none of the names match.
        if (!from) {
            KZ_DEBUG_PRINTF("Skin %s not found in skeleton\n", n.c_str());
            continue;
        }
        for (const CSkin::Entry& e : from->entries) s->SetAttachment(e.slot, e.name, e.attachment);
    }
    return new CSkeletonSkin(s);
}

// The kind of the value, the pointer and the object kind are tested in that order, each making the
// next read valid. Anything that is not a skin object gives null.
CSkeletonSkin* SkeletonSkin_FromValue(const RValue* v) {
    if (!v || v->Kind() != VALUE_OBJECT || !v->obj || v->obj->objectKind != kObjectKindSkeletonSkin) return nullptr;
    return static_cast<CSkeletonSkin*>(v->obj);
}

void SkeletonSkin_ToValue(CSkeletonSkin* skin, RValue* out) { RValue_InitObject(out, skin); }

const CSkin* SkeletonSkin_Skin(const CSkeletonSkin* skin) { return skin ? skin->skin : nullptr; }

namespace {
// Only the step from 0 to 1 adds the GC root, so each hold must be matched by one ReleaseSkin for
// the root to go away again.
void HoldSkin(CSkeletonSkin* s) {
    if (s && s->holders++ == 0) GC_AddPermanentRoot(s);
}
void ReleaseSkin(CSkeletonSkin* s) {
    // The LiveSkins lookup has to come before the decrement, because s may already be deleted; the
    // set compares the pointer value without reading through it.
    if (s && LiveSkins().count(s) && --s->holders == 0) GC_RemovePermanentRoot(s);
}
}  // namespace

void SkeletonSkin_Release(CSkeletonSkin* skin) { ReleaseSkin(skin); }

// Does nothing if the object's skin is already worn, so the slots keep their attachments and the
// holder count does not grow. Otherwise it gives up the old skin object, holds the new one and
// resets the slots to the setup pose.
void CSkeletonInstance::SetSkinObject(CSkeletonSkin* obj) {
    if (!skeleton || !obj || !obj->skin || skeleton->skin == obj->skin) return;
    if (skinObject) {
        // The skeleton drops its raw pointer before the holder is released, since after the
        // release the collector is free to delete the skin behind it.
        skeleton->skin = nullptr;
        ReleaseSkin(skinObject);
    }
    skinObject = obj;
    HoldSkin(obj);
    skeleton->SetSkin(obj->skin);
    ResetSlots();
    dirty = true;
}

// Switches to a skin from the skeleton data, so a worn skin object is released first, even if the
// name then turns out to be unknown. True means the named skin is worn, whether or not anything
// had to change.
bool CSkeletonInstance::SetSkinByName(const char* name) {
    if (!skeleton) return false;
    if (skinObject) {
        skeleton->skin = nullptr;
        ReleaseSkin(skinObject);
        skinObject = nullptr;
    }
    // A null name selects the default skin of the data; if there is none, the call fails like an
    // unknown name.
    const CSkin* target = name ? skeletonData->FindSkin(name) : skeletonData->defaultSkin;
    if (!target) return false;
    // Wearing a skin of this name already leaves the slots as they are, including attachments set
    // by script, which ResetSlots would otherwise put back to the setup pose.
    if (skeleton->skin && skeleton->skin->name == target->name) return true;
    skeleton->SetSkin(target);
    ResetSlots();
    dirty = true;
    return true;
}

std::string CSkeletonInstance::GetSkinName() const { return skeleton && skeleton->skin ? skeleton->skin->name : ""; }

void CSkeletonInstance::ResetSlots() {
    if (skeleton) skeleton->SetSlotsToSetupPose();
}

// ---- custom attachments ------------------------------------------------------------------------

namespace {
// Frees what OneRegionAtlas and RegionAttachmentFor allocated for one custom attachment. Slots
// must have stopped pointing at the attachment before this, which the callers ensure through
// ReplaceAttachmentInSlots.
void DisposeCustom(SkeletonCustomAttachment& c) {
    if (c.atlas) {
        for (CAtlasPage* p : c.atlas->pages) {
            // The cast has to match the type OneRegionAtlas stored in rendererObject. The pointer
            // is cleared so that the page is not left with a dangling one when the atlas is
            // deleted below.
            delete static_cast<SkeletonPageTexture*>(p->rendererObject);
            p->rendererObject = nullptr;
        }
    }
    delete c.attachment;
    delete c.atlas;
    // Leaves the entry empty, so a second call on it finds only null pointers.
    c = {};
}

// A one-page atlas over a texture page the sprite owns, with one region.
CAtlas* OneRegionAtlas(const char* pageName, const char* regionName, int32_t texture, int pageW, int pageH, float u,
                       float v, float u2, float v2, int w, int h) {
    auto* atlas = new CAtlas();
    auto* page = new CAtlasPage();
    page->name = pageName ? pageName : "";
    page->width = pageW;
    page->height = pageH;
    auto* pt = new SkeletonPageTexture();
    pt->texture = texture;
    pt->borrowed = true;
    page->rendererObject = pt;
    atlas->pages.push_back(page);
    auto* r = new CAtlasRegion();
    r->name = regionName;
    r->page = page;
    // The original size equals the packed size, so the region describes an image without trimmed
    // margins.
    r->width = r->originalWidth = w;
    r->height = r->originalHeight = h;
    r->u = u, r->v = v, r->u2 = u2, r->v2 = v2;
    atlas->regions.push_back(r);
    return atlas;
}

// Gives an attachment with name and size only. The caller fills in the offset, scale, rotation and
// colour and then calls SetRegion, as both users in this file do.
CRegionAttachment* RegionAttachmentFor(const CAtlasRegion* region, const std::string& name) {
    auto* a = new CRegionAttachment();
    a->name = name;
    a->path = name;
    a->width = float(region->width);
    a->height = float(region->height);
    return a;
}
}  // namespace

void CSkeletonInstance::FreeCustomAttachments() {
    for (SkeletonCustomAttachment& c : customAttachments) {
        // Slots holding the attachment are emptied before it is deleted; without this they would
        // keep a dangling pointer. With no skeleton there are no slots to empty.
        if (skeleton) ReplaceAttachmentInSlots(c.attachment, nullptr);
        DisposeCustom(c);
    }
    customAttachments.clear();
}

// Rebuilds each of the source's custom attachments with an atlas and attachment of its own,
// because each instance deletes its own in FreeCustomAttachments. Only the texture id is shared.
// Slots are not touched, so the copies are available by name but not yet worn.
void CSkeletonInstance::CopyCustomAttachments(const CSkeletonInstance& src) {
    for (const SkeletonCustomAttachment& c : src.customAttachments) {
        // Regions are read at index 0 below, so an entry without an atlas, attachment or region is
        // left out.
        if (!c.atlas || !c.attachment || c.atlas->regions.empty()) continue;
        const CAtlasRegion* r = c.atlas->regions[0];
        const CAtlasPage* p = r->page;
        const auto* pt = static_cast<const SkeletonPageTexture*>(p->rendererObject);
        SkeletonCustomAttachment n;
        n.atlas = OneRegionAtlas(p->name.c_str(), r->name.c_str(), pt ? pt->texture : -1, p->width, p->height, r->u,
                                 r->v, r->u2, r->v2, r->width, r->height);
        n.attachment = RegionAttachmentFor(n.atlas->regions[0], c.attachment->name);
        const CRegionAttachment& o = *c.attachment;
        n.attachment->x = o.x, n.attachment->y = o.y, n.attachment->scaleX = o.scaleX, n.attachment->scaleY = o.scaleY;
        n.attachment->rotation = o.rotation;
        n.attachment->color = o.color;
        // Comes after the size, offset, scale and rotation are set, the same order as in
        // CreateAttachmentFromSprite.
        n.attachment->SetRegion(n.atlas->regions[0]);
        customAttachments.push_back(n);
    }
}

// Wraps one sprite frame in a one-region atlas and keeps the resulting attachment under name, for
// SetAttachment to find. Returns 1 when stored, 0 after the error for a name already in use
// without replace, and -1 for missing or unusable input.
int32_t CSkeletonInstance::CreateAttachmentFromSprite(const char* name, CSprite* spr, int32_t frame, float xorigin,
                                                      float yorigin, float xscale, float yscale, float rotation,
                                                      int32_t colour, float alpha, bool replace) {
    if (!skeleton || !name || !spr) return -1;
    const char* sprName = spr->name ? spr->name : "";
    if (spr->entries.empty() || spr->frameCount <= 0) {
        KZ_ERROR_PRINTF("ERROR: Sprite '%s' is not valid for use as an attachment\n", sprName);
        return -1;
    }
    // Wraps the frame into 0..frameCount-1. C++ remainders keep the sign of the left side, hence
    // the correction: with 4 frames, frame 5 gives 1, and frame -1 gives -1, then 3.
    int32_t n = frame % spr->frameCount;
    if (n < 0) n += spr->frameCount;
    const TexturePageEntry* e = spr->GetEntry(n);
    if (!e) {
        KZ_ERROR_PRINTF("ERROR: Sprite '%s' is not valid for use as an attachment\n", sprName);
        return -1;
    }
    int pageW = 1, pageH = 1;
    // If the texture does not resolve, these stay 0 and the page 1 by 1, so all four texture
    // coordinates come out as 0 while the attachment is still created.
    float tw = 0, th = 0;
    if (TextureRecord* rec = Texture_Resolve(e->page, false, false, false, true)) {
        pageW = rec->width > 0 ? rec->width : 1;
        pageH = rec->height > 0 ? rec->height : 1;
        // The record's own texel size is preferred; the fallback is one over the page size, such
        // as 1/1024 for a page 1024 wide.
        tw = rec->texelWidth > 0 ? rec->texelWidth : 1.f / float(pageW);
        th = rec->texelHeight > 0 ? rec->texelHeight : 1.f / float(pageH);
    }
    // A cropped frame is only warned about: the attachment is still made, with the size of the
    // cropped source rectangle.
    if (e->srcW != e->frameW || e->srcH != e->frameH)
        KZ_DEBUG_PRINTF("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", sprName);
    int32_t existing = -1;
    for (size_t i = 0; i < customAttachments.size(); ++i)
        if (customAttachments[i].attachment && customAttachments[i].attachment->name == name) existing = int32_t(i);
    // Checked before anything is allocated, so the error path has nothing to free.
    if (existing >= 0 && !replace) {
        VM_Error("Custom attachment with name '%s' already exists", name);
        return 0;
    }
    SkeletonCustomAttachment c;
    // Converts the pixel rectangle on the page to texture coordinates: srcX 256 and srcW 128 on a
    // page 1024 wide give u = 0.25 and u2 = 0.375.
    c.atlas = OneRegionAtlas(sprName, name, e->page, pageW, pageH, float(e->srcX) * tw, float(e->srcY) * th,
                             float(e->srcX + e->srcW) * tw, float(e->srcY + e->srcH) * th, e->srcW, e->srcH);
    CRegionAttachment* a = RegionAttachmentFor(c.atlas->regions[0], name);
    // The frame's draw offset is taken off the requested origin: xorigin 20 with drawX 4 places
    // the attachment at x = 16.
    a->x = xorigin - float(e->drawX);
    a->y = yorigin - float(e->drawY);
    a->scaleX = xscale;
    a->scaleY = yscale;
    a->rotation = rotation;
    // A colour of -1 means white, with only alpha applied. Otherwise red is in the low byte:
    // 0xFF8000 gives red 0, green 128/255 and blue 1.
    if (colour == -1) a->color = Color{1, 1, 1, alpha};
    else
        a->color = Color{float(colour & 0xFF) / 255.f, float((colour >> 8) & 0xFF) / 255.f,
                         float((colour >> 16) & 0xFF) / 255.f, alpha};
    a->SetRegion(c.atlas->regions[0]);
    c.attachment = a;
    if (existing >= 0) {
        SkeletonCustomAttachment& old = customAttachments[size_t(existing)];
        // Slots wearing the old attachment move to the new one before the old is freed, so a
        // replacement shows at once and no slot is left pointing at deleted memory.
        ReplaceAttachmentInSlots(old.attachment, a);
        DisposeCustom(old);
        old = c;
    } else {
        customAttachments.push_back(c);
    }
    dirty = true;
    return 1;
}

// Removes the first custom attachment of this name and empties the slots that wear it. Attachments
// from the skeleton data are not searched, so their names give false, as does a null name.
bool CSkeletonInstance::DestroyAttachment(const char* name) {
    for (size_t i = 0; name && i < customAttachments.size(); ++i) {
        if (customAttachments[i].attachment && customAttachments[i].attachment->name == name) {
            ReplaceAttachmentInSlots(customAttachments[i].attachment, nullptr);
            DisposeCustom(customAttachments[i]);
            customAttachments.erase(customAttachments.begin() + std::ptrdiff_t(i));
            dirty = true;
            return true;
        }
    }
    return false;
}

const CAttachment* CSkeletonInstance::FindCustomAttachment(const char* name) const {
    for (const SkeletonCustomAttachment& c : customAttachments)
        if (name && c.attachment && c.attachment->name == name) return c.attachment;
    return nullptr;
}

// Matches by pointer, not by name, so an attachment of the same name from a skin is left in place.
// A null replacement empties the matching slots.
void CSkeletonInstance::ReplaceAttachmentInSlots(const CAttachment* old, const CAttachment* replacement) {
    if (!skeleton || !old) return;
    for (CSlot* s : skeleton->slots)
        if (s->attachment == old) s->SetAttachment(replacement);
}

// Looks the name up for the slot in the skins of the data, worn or not, then among the custom
// attachments. The returned text belongs to the attachment found, so it must not be used after
// that attachment is destroyed.
const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* name, bool customOnly) const {
    if (!skeleton || !slotName || !name) return nullptr;
    const CSlot* slot = skeleton->FindSlot(slotName);
    if (!slot) return nullptr;
    if (!customOnly) {
        for (const CSkin* s : skeletonData->skins)
            if (const CAttachment* a = s->GetAttachment(slot->data->index, name)) return a->name.c_str();
    }
    const CAttachment* a = FindCustomAttachment(name);
    return a ? a->name.c_str() : nullptr;
}

// Puts an attachment on a slot, or empties the slot when name is null. Without customOnly the worn
// skin is asked first, then the other skins of the data in order, and custom attachments last, so
// a skin entry hides a custom attachment of the same name.
bool CSkeletonInstance::SetAttachment(const char* slotName, const char* name, bool customOnly) {
    if (!skeleton) {
        KZ_DEBUG_PRINTF("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                        name ? name : "", slotName ? slotName : "");
        return false;
    }
    // Guards the GetAttachment call on the worn skin below. It also applies to emptying a slot and
    // to customOnly.
    if (!skeleton->skin) {
        KZ_DEBUG_PRINTF("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                        name ? name : "", slotName ? slotName : "");
        return false;
    }
    CSlot* slot = slotName ? skeleton->FindSlot(slotName) : nullptr;
    if (!slot) return false;
    if (!name) {
        slot->SetAttachment(nullptr);
        dirty = true;
        return true;
    }
    const CAttachment* hit = nullptr;
    if (!customOnly) {
        hit = skeleton->skin->GetAttachment(slot->data->index, name);
        // Stops at the first hit. The worn skin is skipped as it was asked just above; a worn skin
        // object is not in this list, so then all skins of the data are candidates.
        for (size_t i = 0; !hit && i < skeletonData->skins.size(); ++i)
            if (skeletonData->skins[i] != skeleton->skin) hit = skeletonData->skins[i]->GetAttachment(slot->data->index, name);
    }
    if (!hit) hit = FindCustomAttachment(name);
    if (!hit) return false;
    slot->SetAttachment(hit);
    dirty = true;
    return true;
}

// Null stands for an unknown slot as well as an empty one; callers cannot tell them apart.
const char* CSkeletonInstance::GetAttachment(const char* slotName) const {
    const CSlot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    return slot && slot->attachment ? slot->attachment->name.c_str() : nullptr;
}

// ---- slots -------------------------------------------------------------------------------------

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const {
    const CSlot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    return slot ? slot->color.a : 1.f;
}

int64_t CSkeletonInstance::GetSlotColour(const char* slotName) const {
    const CSlot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    // The 64-bit result keeps failure apart from a colour: opaque white is 4294967295, not -1.
    if (!slot) return -1;
    // A NaN component (a script may set one) reads as 0.
    auto ch = [](float v) { return v > 0.f ? uint32_t(std::min(v, 1.f) * 255.f) & 0xFF : 0u; };
    // Packs red in the low byte, then green and blue, with the top byte fixed at 0xFF in place of
    // the slot's alpha, which GetSlotAlpha reports. Components are cut to 1 and truncated, so 0.5
    // becomes 127 and pure red gives 0xFF0000FF.
    return int64_t(ch(slot->color.r) | ch(slot->color.g) << 8 | ch(slot->color.b) << 16 | 0xFF000000u);
}

bool CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha) {
    CSlot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    if (!slot) return false;
    slot->color.a = alpha;
    return true;
}

// Uses the same byte order as GetSlotColour but ignores the top byte; alpha changes only through
// SetSlotAlpha.
bool CSkeletonInstance::SetSlotColour(const char* slotName, uint32_t colour) {
    CSlot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    if (!slot) return false;
    slot->color.r = float(colour & 0xFF) / 255.f;
    slot->color.g = float((colour >> 8) & 0xFF) / 255.f;
    slot->color.b = float((colour >> 16) & 0xFF) / 255.f;
    return true;
}

// Appends one map per slot with its name, bone and attachment. The list is not cleared here, so
// earlier entries stay. A slot without an attachment reports "(none)", one without a bone an empty
// string.
void CSkeletonInstance::GetSlotData(int32_t list) const {
    if (!skeleton) return;
    for (const CSlot* s : skeleton->slots) {
        if (!s->data) continue;
        const char* bone = s->bone && s->bone->data ? s->bone->data->name.c_str() : "";
        const char* att = s->attachment ? s->attachment->name.c_str() : "(none)";
        const DSMapPair pairs[3] = {{"name", 0, s->data->name.c_str()}, {"bone", 0, bone}, {"attachment", 0, att}};
        DS_ListAddMap(list, DS_MapCreateFromPairs(3, pairs));
    }
}

// ---- bones -------------------------------------------------------------------------------------

namespace {
// The map's number under key, when present.
bool MapNumber(CDS_Map* m, const char* key, float* out) {
    RValue k;
    RValue_SetString(&k, key);
    const DSMapNode* n = m->Find(&k);
    // A missing key leaves *out as it was, which lets SetBoneData and SetBoneState accept maps
    // holding only the values to change.
    if (!n) return false;
    *out = float(KZGR(&n->value, 0));
    return true;
}
CDS_Map* MapOrNull(int32_t map) { return map >= 0 ? DS_GetMap(map) : nullptr; }
}  // namespace

// Writes the setup values of a bone, not its current pose, which is GetBoneState's part. The bone
// and the map are checked before the map is cleared, so a failed call leaves its contents alone.
bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t map) const {
    const int i = skeletonData && boneName ? skeletonData->FindBone(boneName) : -1;
    if (i < 0 || !MapOrNull(map)) return false;
    DSLockScope lock;
    const CBoneData* b = skeletonData->bones[size_t(i)];
    DS_MapClear(map);
    DS_MapAddNumber(map, "length", b->length);
    DS_MapAddNumber(map, "x", b->x);
    DS_MapAddNumber(map, "y", b->y);
    DS_MapAddNumber(map, "angle", b->rotation);
    DS_MapAddNumber(map, "xscale", b->scaleX);
    DS_MapAddNumber(map, "yscale", b->scaleY);
    // The parent is an index into the same bones array; a negative one marks a bone without a
    // parent and gives an empty string.
    DS_MapAddString(map, "parent", b->parent >= 0 ? skeletonData->bones[size_t(b->parent)]->name.c_str() : "");
    return true;
}

// Takes the keys GetBoneData writes, apart from "parent", which is not read: a bone cannot be
// moved to another parent this way.
bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t map) {
    const int i = skeletonData && boneName ? skeletonData->FindBone(boneName) : -1;
    CDS_Map* m = MapOrNull(map);
    if (i < 0 || !m) return false;
    DSLockScope lock;
    // The setup data is shared by every instance of the sprite, as bone data is.
    auto* b = const_cast<CBoneData*>(skeletonData->bones[size_t(i)]);
    MapNumber(m, "length", &b->length);
    MapNumber(m, "x", &b->x);
    MapNumber(m, "y", &b->y);
    MapNumber(m, "angle", &b->rotation);
    MapNumber(m, "xscale", &b->scaleX);
    MapNumber(m, "yscale", &b->scaleY);
    dirty = true;
    return true;
}

namespace {
// (x, y) turned by degrees about (px, py).
void Turn(float* x, float* y, float degrees, float px, float py) {
    const double a = double(degrees) * kDegToRad, c = std::cos(a), s = std::sin(a);
    // Both offsets are taken before *x is overwritten, as the new y needs the old x. With the
    // pivot at the origin, (10, 0) turned by 90 degrees becomes (0, 10).
    const double vx = *x - px, vy = *y - py;
    *x = float(c * vx - s * vy + px);
    *y = float(s * vx + c * vy + py);
}
}  // namespace

// Reports the bone's current local values together with its world position, angles and scales. The
// map is cleared only once bone and map are known to exist.
bool CSkeletonInstance::GetBoneState(CInstance* instance, const char* boneName, int32_t map) {
    CBone* b = skeleton && boneName ? skeleton->FindBone(boneName) : nullptr;
    if (!b || !MapOrNull(map)) return false;
    const float angle = instance ? instance->image_angle : 0.f;
    float wx = b->worldX, wy = b->worldY;
    // The skeleton's world values do not include image_angle, so it is added here. With
    // image_angle 90 and the skeleton at (100, 100), a bone at (110, 100) is reported at (100,
    // 90), which is above the skeleton when y points down.
    Turn(&wx, &wy, -angle, skeleton->x, skeleton->y);
    DSLockScope lock;
    DS_MapClear(map);
    DS_MapAddNumber(map, "x", b->x);
    DS_MapAddNumber(map, "y", b->y);
    DS_MapAddNumber(map, "angle", b->rotation);
    DS_MapAddNumber(map, "xscale", b->scaleX);
    DS_MapAddNumber(map, "yscale", b->scaleY);
    DS_MapAddNumber(map, "worldX", wx);
    DS_MapAddNumber(map, "worldY", wy);
    DS_MapAddNumber(map, "worldAngleX", b->WorldRotationX() - angle);
    DS_MapAddNumber(map, "worldAngleY", b->WorldRotationY() - angle);
    DS_MapAddNumber(map, "worldScaleX", b->WorldScaleX());
    DS_MapAddNumber(map, "worldScaleY", b->WorldScaleY());
    DS_MapAddNumber(map, "appliedAngle", b->rotation);
    // Unlike in GetBoneData, the key is left out altogether for a bone without a parent.
    if (b->parent && b->parent->data) DS_MapAddString(map, "parent", b->parent->data->name.c_str());
    return true;
}

// Applies the map's values to the bone, then updates the world transforms and bounds. It is built
// to take back a map filled by GetBoneState, which has both local and world positions, so it must
// work out which of the two the script changed.
bool CSkeletonInstance::SetBoneState(CInstance* instance, const char* boneName, int32_t map) {
    CBone* b = skeleton && boneName ? skeleton->FindBone(boneName) : nullptr;
    CDS_Map* m = MapOrNull(map);
    if (!b || !m) return false;
    DSLockScope lock;
    MapNumber(m, "angle", &b->rotation);
    MapNumber(m, "xscale", &b->scaleX);
    MapNumber(m, "yscale", &b->scaleY);
    const float angle = instance ? instance->image_angle : 0.f;
    float wx = b->worldX, wy = b->worldY;
    // The position is first turned the way GetBoneState reports it, so that a map giving only
    // worldX or only worldY combines with the current value of the other. The second Turn undoes
    // this after the map is read.
    Turn(&wx, &wy, -angle, skeleton->x, skeleton->y);
    MapNumber(m, "worldX", &wx);
    MapNumber(m, "worldY", &wy);
    Turn(&wx, &wy, angle, skeleton->x, skeleton->y);
    // Within 0.01 the world position counts as unchanged, which absorbs the rounding of the two
    // turns, and the local "x" and "y" are used. Otherwise the world position wins and the local
    // keys are ignored: worldX moved by 5 overrides any "x" in the map.
    if (std::fabs(wx - b->worldX) <= 0.01f && std::fabs(wy - b->worldY) <= 0.01f) {
        MapNumber(m, "x", &b->x);
        MapNumber(m, "y", &b->y);
    } else {
        const CBone& p = b->parent ? *b->parent : *b;
        p.WorldToLocal(wx, wy, &b->x, &b->y);
    }
    // The children depend on this bone, so the whole skeleton is transformed again, and this must
    // come before UpdateBounds for the bounds to follow the new pose.
    skeleton->UpdateWorldTransform();
    UpdateBounds();
    return true;
}

// ---- bounds ------------------------------------------------------------------------------------

bool CSkeletonInstance::GetMinMax(float out[4]) {
    UpdateBounds();
    // With no polygons there is no box to report, and out is left unwritten.
    if (!bounds || bounds->polygons.empty()) return false;
    out[0] = bounds->minX, out[1] = bounds->minY, out[2] = bounds->maxX, out[3] = bounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetNumBounds() {
    UpdateBounds();
    return bounds ? int32_t(bounds->polygons.size()) : 0;
}

bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, std::vector<float>* polygon) {
    UpdateBounds();
    // The index runs over the polygons counted by GetNumBounds. Out of range returns false without
    // touching name or polygon.
    if (!bounds || index < 0 || size_t(index) >= bounds->polygons.size()) return false;
    *name = bounds->boxes[size_t(index)] ? bounds->boxes[size_t(index)]->name : "";
    polygon->assign(bounds->polygons[size_t(index)].begin(), bounds->polygons[size_t(index)].end());
    return true;
}

// ---- slots at a point --------------------------------------------------------------------------

namespace {
// Every edge a -> b of the closed polygon has its cross product on the given side of p.
bool AllEdges(const float* v, int n, float px, float py, bool positive) {
    // Fewer than three points enclose nothing; without this test an empty polygon would pass, as
    // the loop would find no edge to reject.
    if (n < 3) return false;
    for (int i = 0; i < n; ++i) {
        // The modulo closes the polygon, joining the last point to the first.
        const float ax = v[i * 2], ay = v[i * 2 + 1], bx = v[((i + 1) % n) * 2], by = v[((i + 1) % n) * 2 + 1];
        const float c = (by - ay) * (px - ax) - (bx - ax) * (py - ay);
        // A point on an edge gives 0 and is rejected, and the negated tests reject NaN too. For
        // the square (0,0), (10,0), (10,10), (0,10) and the point (5,5) each product is -50, so it
        // passes with positive false; the same square listed in reverse passes only with positive
        // true. The test suits convex shapes only.
        if (positive ? !(c > 0) : !(c < 0)) return false;
    }
    return true;
}

// Tests the point against the slot's attachment in world space. The attachment must not be null,
// which FindSlotsAt checks first. The scratch buffer is handed in so that one allocation can serve
// many slots.
bool SlotCovers(const CSlot& slot, float px, float py, std::vector<float>& scratch) {
    const CAttachment* a = slot.attachment;
    if (a->type == AttachmentType::Region) {
        float v[8];
        static_cast<const CRegionAttachment*>(a)->ComputeWorldVertices(*slot.bone, v, 0, 2);
        return AllEdges(v, 4, px, py, false);
    }
    const auto* va = static_cast<const CVertexAttachment*>(a);
    if (va->worldVerticesLength <= 0) return false;
    scratch.resize(size_t(va->worldVerticesLength));
    va->ComputeWorldVertices(slot, 0, va->worldVerticesLength, scratch.data(), 0, 2);
    if (a->type == AttachmentType::BoundingBox) return AllEdges(scratch.data(), va->worldVerticesLength / 2, px, py, true);
    if (a->type != AttachmentType::Mesh) return false;
    const auto* m = static_cast<const CMeshAttachment*>(a);
    const int verts = va->worldVerticesLength / 2;
    // A mesh may be concave, so it is tested one triangle at a time. The bound t + 2 drops an
    // incomplete triple at the end of the index list.
    for (size_t t = 0; t + 2 < m->triangles.size(); t += 3) {
        float tri[6];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const int i = m->triangles[t + size_t(k)];
            // An index past the computed vertices disqualifies the triangle instead of reading
            // beyond scratch.
            if (i >= verts) ok = false;
            else tri[k * 2] = scratch[size_t(i) * 2], tri[k * 2 + 1] = scratch[size_t(i) * 2 + 1];
        }
        if (ok && AllEdges(tri, 3, px, py, false)) return true;
    }
    return false;
}
}  // namespace

// Poses a skeleton with the given frame and transform and lists the names of the slots covering
// (px, py), topmost first. It uses the instance's own skeleton state if there is one, otherwise a
// temporary one.
void CSkeletonInstance::FindSlotsAt(CSprite* spr, CInstance* instance, const char* animation, const char* skin,
                                    float frame, float x, float y, float xs, float ys, float angle, float px, float py,
                                    int32_t list) {
    // Cleared before any check, so an unusable sprite leaves an empty list and not the result of
    // an earlier query.
    DS_ListClear(list);
    if (!spr || !spr->skeletonData || !spr->skeletonData->IsValid()) return;
    Bone_SetYDown(true);
    CSkeletonInstance* state = instance ? instance->GetSkeletonInstance() : nullptr;
    CSkeletonInstance* temp = nullptr;
    if (!state || !state->skeleton) {
        temp = new CSkeletonInstance(spr->skeletonData, spr->index);
        state = temp;
        state->SetAnimation(animation, true, nullptr);
        // A null skin is passed on here, since for SetSkinByName it means the default skin, which
        // a fresh state needs.
        state->SetSkinByName(skin);
    } else {
        // On an existing state, null means keep the current animation or skin. Values that are
        // given are applied to the instance's own state and stay after the query, as does the pose
        // set below.
        if (animation) state->SetAnimation(animation, true, instance);
        if (skin) state->SetSkinByName(skin);
    }
    state->Pose(frame, x, y, xs, ys, angle, instance, spr);
    // Points are asked in room space; the skeleton is drawn turned by -angle about its position.
    float qx = px, qy = py;
    // Turning the one point the opposite way saves turning every vertex. With angle 90 and the
    // skeleton at (100, 100), the room point (100, 90) is tested as (110, 100).
    Turn(&qx, &qy, angle, x, y);
    std::vector<float> scratch;
    CDS_List* l = DS_GetList(list);
    const auto& order = state->skeleton->drawOrder;
    // Walks the draw order backwards, as what is drawn last lies on top. The index is unsigned, so
    // it is compared before being decremented; an empty order ends at once, and so does a list id
    // that gives no list.
    for (size_t i = order.size(); l && i-- > 0;) {
        const CSlot* s = order[i];
        if (!s->attachment || !SlotCovers(*s, qx, qy, scratch)) continue;
        RValue v;
        RValue_SetString(&v, s->data->name.c_str());
        l->Add(&v);
    }
    delete temp;
}

// ---- skeleton against skeleton and against a mask ---------------------------------------------

bool CSkeletonInstance::CollideSkeleton(float frame, float x, float y, float xs, float ys, float angle,
                                        CSkeletonInstance* other, float oframe, float ox, float oy, float oxs,
                                        float oys, float oangle) {
    if (!other || !bounds) return false;
    Pose(frame, x, y, xs, ys, angle, nullptr, nullptr);
    other->Pose(oframe, ox, oy, oxs, oys, oangle, nullptr, nullptr);
    if (!other->bounds) return false;
    // Tests each edge of the other skeleton's polygons against this skeleton's bounds; the first
    // hit ends the search. Both were posed above, so the two sets of polygons are in the same
    // space.
    for (const auto& poly : other->bounds->polygons) {
        const size_t n = poly.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps round so that the closing edge from the last point to the first is tested as
            // well.
            const size_t j = (i + 1) % n;
            if (bounds->IntersectsSegment(poly[i * 2], poly[i * 2 + 1], poly[j * 2], poly[j * 2 + 1]) >= 0) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideMask(float frame, float x, float y, float xs, float ys, float angle,
                                    const CSprite* other,
                                    const float obox[4], float oframe, float ox, float oy, float oxs, float oys,
                                    float oangle) {
    // Posing comes before the checks because the polygons and box read below must belong to this
    // frame and transform.
    Pose(frame, x, y, xs, ys, angle, nullptr, nullptr);
    // A zero scale is refused since the mapping into the mask divides by it.
    if (!other || other->frameCount <= 0 || !bounds || bounds->polygons.empty() || oxs == 0 || oys == 0) return false;
    const SpriteMask mask = other->GetCollisionMask(other->FrameIndex(oframe));
    // Limits the search to the overlap of the skeleton's box and obox, in whole pixels. If the
    // boxes are apart on an axis, the start lies beyond the end and the loops do not run.
    const int i0 = int(std::max(bounds->minX, obox[0])), i1 = int(std::min(bounds->maxX, obox[2]));
    const int j0 = int(std::max(bounds->minY, obox[1])), j1 = int(std::min(bounds->maxY, obox[3]));
    // The constant turns degrees into radians.
    const double t = -double(oangle) * 0.017453292;
    const double s = std::sin(t), c = std::cos(t);
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            // Maps a room pixel into the other sprite's mask by undoing its position, rotation and
            // scale, in that order, and adding its origin. Unrotated, with ox 100, oxs 2 and
            // xOrigin 8, room x 110 gives (110 - 100) / 2 + 8 = 13.
            const int u = int(((double(j) - oy) * s + (double(i) - ox) * c) / oxs + other->xOrigin);
            const int v = int(((double(j) - oy) * c - (double(i) - ox) * s) / oys + other->yOrigin);
            if (!mask.bits) continue;
            // A hit needs one pixel that is both set in the mask and inside a skeleton polygon.
            // The mask is asked first, so the polygon test runs only for pixels that pass it.
            if (CSprite::PointInMask(u, v, mask) && bounds->ContainsPoint(float(i), float(j)) >= 0) return true;
        }
    }
    return false;
}
