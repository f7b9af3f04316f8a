// Skeletal animation runtime: texture atlases, skeleton data read from JSON, posed skeletons with
// y-down world transforms, animation timelines and a track-based animation state with crossfades,
// bounding-box polygons and triangle clipping.
//
// The data layouts read here are the publicly documented atlas text and skeleton JSON layouts.
// IK, transform and path constraints are not supported: their JSON sections are skipped.
// Memory of every object goes through the hooks installed with Skeleton_SetMemoryHooks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kzskel {

// ---- memory hooks ----------------------------------------------------------------------------
struct MemoryHooks {
    void* (*alloc)(size_t size, const char* file, int line) = nullptr;
    void (*free)(void* p) = nullptr;
    void* (*realloc)(void* p, size_t size, const char* file, int line) = nullptr;
};
// Installs the allocation hooks (null members fall back to the C library).
void Skeleton_SetMemoryHooks(const MemoryHooks& hooks);
void* Skeleton_Alloc(size_t size, const char* file, int line);
void Skeleton_Free(void* p);

// Every runtime object is allocated through the hooks.
struct CObject {
    static void* operator new(size_t n) { return Skeleton_Alloc(n, __FILE__, __LINE__); }
    static void operator delete(void* p) { Skeleton_Free(p); }
};
template <class T>
struct HookAllocator {
    using value_type = T;
    HookAllocator() = default;
    template <class U>
    HookAllocator(const HookAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(Skeleton_Alloc(n * sizeof(T), __FILE__, __LINE__)); }
    void deallocate(T* p, size_t) { Skeleton_Free(p); }
    template <class U>
    bool operator==(const HookAllocator<U>&) const { return true; }
};
template <class T>
using Vec = std::vector<T, HookAllocator<T>>;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

// ---- atlas -----------------------------------------------------------------------------------
struct CAtlasPage : CObject {
    std::string name;   // image path (directory prefix + file name)
    int width = 0, height = 0;
    bool premultiplied = false;  // "pma: true"
    void* rendererObject = nullptr;  // owner object the page hook attaches
};
struct CAtlasRegion : CObject {
    std::string name;
    CAtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;           // packed rectangle in the page
    int originalWidth = 0, originalHeight = 0;         // size before whitespace was stripped
    float offsetX = 0, offsetY = 0;                    // stripped whitespace at the left and bottom
    float u = 0, v = 0, u2 = 0, v2 = 0;                // normalised by the page size
    bool rotate = false;                               // stored turned 90 degrees counter-clockwise
    int index = -1;
};
class CAtlas;
// Hooks the atlas calls per page: after the page header was read (the hook may set the page size,
// which then normalises the region coordinates) and when the atlas is disposed.
using AtlasPageHook = void (*)(CAtlasPage* page, const char* path, void* owner);
using AtlasDisposeHook = void (*)(CAtlasPage* page);
void Atlas_SetHooks(AtlasPageHook create, AtlasDisposeHook dispose);

class CAtlas : public CObject {
public:
    Vec<CAtlasPage*> pages;
    Vec<CAtlasRegion*> regions;
    void* owner = nullptr;
    std::string error;  // empty when the text parsed
    ~CAtlas();
    CAtlasRegion* FindRegion(const std::string& name) const;
};
// Parses atlas text; page image paths get `dir` prepended. Returns null with `error` set when the
// text is malformed.
CAtlas* Atlas_CreateFromMemory(const char* text, size_t length, const char* dir, void* owner, std::string* error);

// ---- data ------------------------------------------------------------------------------------
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class BlendMode { Normal = 0, Additive = 1, Multiply = 2, Screen = 3 };

struct CBoneData : CObject {
    int index = 0;
    std::string name;
    int parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
};
struct CSlotData : CObject {
    int index = 0;
    std::string name;
    int bone = 0;
    Color color;
    bool hasDark = false;
    Color dark{0, 0, 0, 0};
    std::string attachmentName;  // setup attachment, empty for none
    BlendMode blendMode = BlendMode::Normal;
};

enum class AttachmentType { Region, BoundingBox, Mesh, Clipping };
class CSlot;
class CBone;
class CSkeleton;

struct CAttachment : CObject {
    AttachmentType type;
    std::string name;
    explicit CAttachment(AttachmentType t) : type(t) {}
    virtual ~CAttachment() = default;
};
struct CRegionAttachment : CAttachment {
    std::string path;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
    Color color;
    float offset[8] = {};  // corners BL, UL, UR, BR in bone space
    float uvs[8] = {};
    CAtlasRegion* region = nullptr;  // not owned
    CRegionAttachment() : CAttachment(AttachmentType::Region) {}
    void SetRegion(CAtlasRegion* r);  // takes the region's coordinates and recomputes offsets
    void UpdateOffset();
    void ComputeWorldVertices(const CBone& bone, float* out, int offset, int stride) const;
};
struct CVertexAttachment : CAttachment {
    int id = 0;                 // identifies the attachment to deform timelines
    Vec<int> bones;             // empty: unweighted, vertices relative to the slot's bone
    Vec<float> vertices;        // unweighted: x, y pairs; weighted: x, y, weight per bone influence
    int worldVerticesLength = 0;  // floats of world vertices (2 per vertex)
    using CAttachment::CAttachment;
    void ComputeWorldVertices(const CSlot& slot, int start, int count, float* out, int offset, int stride) const;
};
struct CMeshAttachment : CVertexAttachment {
    std::string path;
    Vec<float> regionUVs, uvs;
    Vec<uint16_t> triangles;
    int hullLength = 0;
    Color color;
    CAtlasRegion* region = nullptr;
    CMeshAttachment() : CVertexAttachment(AttachmentType::Mesh) {}
    void UpdateUVs();
};
struct CBoundingBoxAttachment : CVertexAttachment {
    CBoundingBoxAttachment() : CVertexAttachment(AttachmentType::BoundingBox) {}
};
struct CClippingAttachment : CVertexAttachment {
    int endSlot = -1;  // the last slot clipped
    CClippingAttachment() : CVertexAttachment(AttachmentType::Clipping) {}
};

class CSkin : public CObject {
public:
    std::string name;
    struct Entry {
        int slot;
        std::string name;
        CAttachment* attachment;  // owned unless the skin is a view
    };
    Vec<Entry> entries;
    bool ownsAttachments = true;
    explicit CSkin(std::string n) : name(std::move(n)) {}
    ~CSkin();
    void SetAttachment(int slot, const std::string& name, CAttachment* a);  // replaces (and frees) an old one
    CAttachment* GetAttachment(int slot, const std::string& name) const;
};

struct CEventData : CObject {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};
struct CEvent : CObject {
    const CEventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

enum class MixBlend { Setup, First, Replace, Add };
enum class MixDirection { In, Out };

// Curves between key frames: linear, stepped or a cubic Bezier (cx1, cy1, cx2, cy2).
struct Curve {
    uint8_t kind = 0;  // 0 linear, 1 stepped, 2 bezier
    float c[4] = {};
    float Apply(float percent) const;
};

struct CTimeline : CObject {
    virtual ~CTimeline() = default;
    // Property id: timelines of the same property in two animations are blended against each other.
    virtual int PropertyId() const = 0;
    virtual void Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>* events, float alpha,
                       MixBlend blend, MixDirection dir) const = 0;
    virtual bool IsAttachmentOrDrawOrder() const { return false; }
};
// Key frames of one bone (rotate: 1 value; translate, scale, shear: 2 values).
struct CBoneTimeline : CTimeline {
    enum Kind { Rotate, Translate, Scale, Shear } kind;
    int bone = 0;
    Vec<float> times;
    Vec<float> values;  // per frame, 1 or 2 values
    Vec<Curve> curves;  // per frame (the curve leaving that frame)
    int PropertyId() const override { return (int(kind) << 24) + bone; }
    void Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
               MixDirection dir) const override;
};
struct CColorTimeline : CTimeline {
    int slot = 0;
    bool twoColor = false;
    Vec<float> times;
    Vec<float> values;  // r, g, b, a (+ dark r, g, b) per frame
    Vec<Curve> curves;
    int PropertyId() const override { return (5 << 24) + slot; }
    void Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
               MixDirection dir) const override;
};
struct CAttachmentTimeline : CTimeline {
    int slot = 0;
    Vec<float> times;
    Vec<std::string> names;  // empty: no attachment
    Vec<bool> hasName;
    int PropertyId() const override { return (6 << 24) + slot; }
    bool IsAttachmentOrDrawOrder() const override { return true; }
    void Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
               MixDirection dir) const override;
};
struct CDeformTimeline : CTimeline {
    int slot = 0;
    const CVertexAttachment* attachment = nullptr;
    Vec<float> times;
    Vec<Vec<float>> frames;  // per frame: unweighted = setup + offsets, weighted = offsets
    Vec<Curve> curves;
    int PropertyId() const override { return (7 << 24) + (attachment ? attachment->id : 0) + slot; }
    void Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
               MixDirection dir) const override;
};
struct CEventTimeline : CTimeline {
    Vec<float> times;
    Vec<CEvent*> events;  // owned
    ~CEventTimeline() override;
    int PropertyId() const override { return 8 << 24; }
    void Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>* events, float alpha, MixBlend blend,
               MixDirection dir) const override;
};
struct CDrawOrderTimeline : CTimeline {
    Vec<float> times;
    Vec<Vec<int>> orders;  // empty: setup order; else slot index per draw position
    int PropertyId() const override { return 9 << 24; }
    bool IsAttachmentOrDrawOrder() const override { return true; }
    void Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
               MixDirection dir) const override;
};

class CAnimation : public CObject {
public:
    std::string name;
    float duration = 0;
    Vec<CTimeline*> timelines;  // owned
    explicit CAnimation(std::string n) : name(std::move(n)) {}
    ~CAnimation();
    bool HasProperty(int id) const;
    void Apply(CSkeleton& sk, float lastTime, float time, bool loop, Vec<const CEvent*>* events, float alpha,
               MixBlend blend, MixDirection dir) const;
};

class CSkeletonData : public CObject {
public:
    std::string hash, version;
    float x = 0, y = 0, width = 0, height = 0;
    Vec<CBoneData*> bones;  // parents before children
    Vec<CSlotData*> slots;  // setup draw order
    Vec<CSkin*> skins;
    CSkin* defaultSkin = nullptr;  // also in skins
    Vec<CEventData*> events;
    Vec<CAnimation*> animations;
    ~CSkeletonData();
    int FindBone(const std::string& n) const;
    int FindSlot(const std::string& n) const;
    CSkin* FindSkin(const std::string& n) const;
    CEventData* FindEvent(const std::string& n) const;
    CAnimation* FindAnimation(const std::string& n) const;
};

// Reads skeleton JSON; attachments resolve their regions in the atlas.
class CSkeletonJson : public CObject {
public:
    explicit CSkeletonJson(CAtlas* atlas) : atlas_(atlas) {}
    float scale = 1;
    std::string error;  // of the last failed read
    CSkeletonData* ReadSkeletonData(const char* json);
    CSkeletonData* ReadSkeletonData(const char* json, size_t length);

private:
    CAtlas* atlas_;
};

// ---- posed skeleton --------------------------------------------------------------------------
// Process-wide: world y grows downwards (flips every skeleton's y axis).
void Bone_SetYDown(bool yDown);
bool Bone_IsYDown();

class CBone : public CObject {
public:
    const CBoneData* data;
    CBone* parent = nullptr;
    float x, y, rotation, scaleX, scaleY, shearX, shearY;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    explicit CBone(const CBoneData* bd) : data(bd) { SetToSetupPose(); }
    void SetToSetupPose();
    void UpdateWorldTransform(const CSkeleton& sk);
    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    // A world position in this bone's local space (its own translation excluded).
    void WorldToLocal(float worldPosX, float worldPosY, float* localX, float* localY) const;
};

class CSlot : public CObject {
public:
    const CSlotData* data;
    CBone* bone;
    CSkeleton* skeleton;
    Color color, dark;
    bool hasDark = false;
    const CAttachment* attachment = nullptr;
    Vec<float> deform;
    CSlot(const CSlotData* sd, CBone* b, CSkeleton* s) : data(sd), bone(b), skeleton(s) { SetToSetupPose(); }
    void SetAttachment(const CAttachment* a);  // clears the deform when the attachment changes
    void SetToSetupPose();
};

class CSkeleton : public CObject {
public:
    const CSkeletonData* data;
    Vec<CBone*> bones;
    Vec<CSlot*> slots;
    Vec<CSlot*> drawOrder;
    const CSkin* skin = nullptr;
    Color color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float time = 0;
    explicit CSkeleton(const CSkeletonData* d);
    ~CSkeleton();
    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Looks the attachment up in the current skin, then the default skin.
    const CAttachment* GetAttachment(int slot, const std::string& name) const;
    // Sets the skin; when there was none, the slots take their setup attachments from it.
    void SetSkin(const CSkin* s);
    bool SetSkinByName(const std::string& name);
    CBone* FindBone(const std::string& n) const;
    CSlot* FindSlot(const std::string& n) const;
};

// ---- animation state -------------------------------------------------------------------------
class CAnimationStateData : public CObject {
public:
    const CSkeletonData* skeletonData;
    float defaultMix = 0;
    struct Mix {
        const CAnimation* from;
        const CAnimation* to;
        float duration;
    };
    Vec<Mix> mixes;
    explicit CAnimationStateData(const CSkeletonData* d) : skeletonData(d) {}
    void SetMix(const CAnimation* from, const CAnimation* to, float duration);
    bool SetMixByName(const std::string& from, const std::string& to, float duration);
    float GetMix(const CAnimation* from, const CAnimation* to) const;
};

enum EventType { EventStart = 0, EventInterrupt = 1, EventEnd = 2, EventComplete = 3, EventDispose = 4, EventEvent = 5 };

struct CTrackEntry : CObject {
    const CAnimation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float delay = 0, trackTime = 0, trackLast = -1, nextTrackLast = -1, trackEnd = 0;
    float animationStart = 0, animationEnd = 0, animationLast = -1, nextAnimationLast = -1;
    float timeScale = 1, alpha = 1, mixTime = 0, mixDuration = 0;
    CTrackEntry* mixingFrom = nullptr;
    CTrackEntry* mixingTo = nullptr;
    void* userData = nullptr;
    float AnimationTime() const;
};

class CAnimationState;
using AnimationListener = void (*)(CAnimationState* state, EventType type, CTrackEntry* entry, const CEvent* event);

class CAnimationState : public CObject {
public:
    explicit CAnimationState(CAnimationStateData* data);
    ~CAnimationState();
    CAnimationStateData* data;
    Vec<CTrackEntry*> tracks;  // current entry per track (null for an empty slot)
    float timeScale = 1;
    AnimationListener listener = nullptr;
    void* userData = nullptr;

    void Update(float delta);
    bool Apply(CSkeleton& sk);
    CTrackEntry* SetAnimation(int track, const CAnimation* anim, bool loop);
    CTrackEntry* SetAnimationByName(int track, const std::string& name, bool loop);
    CTrackEntry* SetEmptyAnimation(int track, float mixDuration);
    void ClearTrack(int track);
    void ClearTracks();
    CTrackEntry* GetCurrent(int track) const;

private:
    struct Pending {
        EventType type;
        CTrackEntry* entry;
        const CEvent* event;
    };
    Vec<Pending> queue_;
    Vec<CTrackEntry*> all_;  // every live entry, owned
    Vec<const CEvent*> events_;
    bool draining_ = false;
    CAnimation* empty_;
    CTrackEntry* NewEntry(int track, const CAnimation* anim, bool loop, CTrackEntry* last);
    void SetCurrent(int track, CTrackEntry* entry, bool interrupt);
    bool UpdateMixingFrom(CTrackEntry* to, float delta);
    float ApplyMixingFrom(CTrackEntry* to, CSkeleton& sk, Vec<int>& seen);
    void QueueEvents(CTrackEntry* entry, float animationTime);
    void Drain();
};

// ---- bounds and clipping ---------------------------------------------------------------------
class CSkeletonBounds : public CObject {
public:
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    Vec<const CBoundingBoxAttachment*> boxes;
    Vec<Vec<float>> polygons;  // world x, y pairs
    void Update(const CSkeleton& sk, bool updateAabb);
    void RecomputeAabb();
    static bool PolygonContains(const Vec<float>& poly, float x, float y);
    static bool PolygonIntersectsSegment(const Vec<float>& poly, float x1, float y1, float x2, float y2);
    // The first polygon containing the point, or -1.
    int ContainsPoint(float x, float y) const;
    int IntersectsSegment(float x1, float y1, float x2, float y2) const;
    bool AabbContainsPoint(float x, float y) const;
    bool AabbIntersectsSegment(float x1, float y1, float x2, float y2) const;
};

class CSkeletonClipping : public CObject {
public:
    // Starts clipping with the slot's clipping attachment (its polygon in world space).
    void ClipStart(const CSlot& slot, const CClippingAttachment* clip);
    void ClipEnd(const CSlot& slot);  // ends when the slot is the clip's end slot
    void ClipEnd();
    bool IsClipping() const { return clip_ != nullptr; }
    // Clips triangles (vertex x, y and uv pairs, 16-bit triangle list) against the clip polygon.
    void ClipTriangles(const float* vertices, int vertexFloats, const uint16_t* triangles, int triangleCount,
                       const float* uvs, int stride);
    Vec<float> clippedVertices, clippedUVs;
    Vec<uint16_t> clippedTriangles;

private:
    const CClippingAttachment* clip_ = nullptr;
    Vec<Vec<float>> convex_;  // the clip polygon as convex pieces (counter-clockwise)
};

}  // namespace kzskel
