// Skeleton data, posed bones and slots, attachments' world vertices, bounds and clipping.
#include "host/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kzskel {

namespace {
// Turns shared skeleton data into posed instances and derives geometry from them. A skeleton
// builds its bones and slots from the data, setup-pose methods copy the starting values in, and
// UpdateWorldTransform turns local bone values into world matrices. Attachments, bounds and
// clipping polygons read those matrices, so the transforms must be current before world vertices
// are computed. Skins map a slot and name to an attachment, and slots only point at what the skins
// hold. The allocation hooks and the y direction are process-wide and affect every skeleton.
MemoryHooks g_hooks;
bool g_yDown = false;
constexpr float kDegRad = 3.14159265358979323846f / 180.f;
constexpr float kRadDeg = 180.f / 3.14159265358979323846f;
}  // namespace

// Install the hooks before anything is allocated through them: a block is released by whichever
// free function is installed at that moment, which has to match the allocator that produced it.
void Skeleton_SetMemoryHooks(const MemoryHooks& hooks) { g_hooks = hooks; }
// Never returns null; failure is thrown as std::bad_alloc. A zero size is raised to 1 because
// malloc(0) may legally return null, which would then look like running out of memory.
void* Skeleton_Alloc(size_t size, const char* file, int line) {
    void* p = g_hooks.alloc ? g_hooks.alloc(size ? size : 1, file, line) : std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void Skeleton_Free(void* p) {
    if (!p) return;
    if (g_hooks.free)
        g_hooks.free(p);
    else
        std::free(p);
}

// The flag is read when a bone's world transform is computed, so matrices that already exist keep
// their old direction until the next update.
void Bone_SetYDown(bool yDown) { g_yDown = yDown; }
bool Bone_IsYDown() { return g_yDown; }

// ---- skins and data ----------------------------------------------------------------------------
CSkin::~CSkin() {
    // A skin that is only a view leaves its attachments alone, since another owner deletes them.
    if (ownsAttachments)
        for (Entry& e : entries) delete e.attachment;
}

// Keeps at most one entry per slot and name: a match is overwritten in place, otherwise an entry
// is appended. In an owning skin the replaced attachment is deleted, so slots must no longer point
// at it.
void CSkin::SetAttachment(int slot, const std::string& n, CAttachment* a) {
    for (Entry& e : entries) {
        if (e.slot == slot && e.name == n) {
            // Storing the same pointer again must not delete it, or the entry would be left
            // dangling.
            if (ownsAttachments && e.attachment != a) delete e.attachment;
            e.attachment = a;
            return;
        }
    }
    entries.push_back({slot, n, a});
}

CAttachment* CSkin::GetAttachment(int slot, const std::string& n) const {
    for (const Entry& e : entries)
        if (e.slot == slot && e.name == n) return e.attachment;
    return nullptr;
}

// The default skin is also listed in skins, so it is freed by that loop and must not be deleted
// separately. Posed skeletons keep pointers into this data and must not be used after it is gone.
CSkeletonData::~CSkeletonData() {
    for (auto* b : bones) delete b;
    for (auto* s : slots) delete s;
    for (auto* s : skins) delete s;
    for (auto* e : events) delete e;
    for (auto* a : animations) delete a;
}
// Linear search; with duplicate names the lowest index wins, and -1 means not found. The other
// lookups here work the same way, those returning pointers giving null instead.
int CSkeletonData::FindBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i]->name == n) return int(i);
    return -1;
}
int CSkeletonData::FindSlot(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]->name == n) return int(i);
    return -1;
}
CSkin* CSkeletonData::FindSkin(const std::string& n) const {
    for (auto* s : skins)
        if (s->name == n) return s;
    return nullptr;
}
CEventData* CSkeletonData::FindEvent(const std::string& n) const {
    for (auto* e : events)
        if (e->name == n) return e;
    return nullptr;
}
CAnimation* CSkeletonData::FindAnimation(const std::string& n) const {
    for (auto* a : animations)
        if (a->name == n) return a;
    return nullptr;
}

// ---- attachments -----------------------------------------------------------------------------
void CRegionAttachment::SetRegion(CAtlasRegion* r) {
    region = r;
    // Clearing the region keeps the previous uvs and offsets.
    if (!r) return;
    float u = r->u, v = r->v, u2 = r->u2, v2 = r->v2;
    // Corners BL, UL, UR, BR; the upper edge of the picture is v.
    if (r->rotate) {
        // A turned region has the picture's vertical axis running along u, so bottom left takes
        // (u2, v2) and top left takes (u, v2). CMeshAttachment::UpdateUVs applies the same turn
        // and the two must agree.
        const float q[8] = {u2, v2, u, v2, u, v, u2, v};
        std::copy(q, q + 8, uvs);
    } else {
        const float q[8] = {u, v2, u, v, u2, v, u2, v2};
        std::copy(q, q + 8, uvs);
    }
    UpdateOffset();
}

// Places the four corners in bone space: the packed rectangle is scaled to the attachment size,
// shifted by the stripped whitespace, then rotated and translated. Example: width 200, original
// width 100, packed width 60, offsetX 20 and scaleX 1 give rsx = 2, a left edge of -100 + 40 = -60
// and a right edge of -60 + 120 = 60. Call it again after changing the size, scale, rotation,
// position or region, because ComputeWorldVertices reads only the cached offsets.
void CRegionAttachment::UpdateOffset() {
    // Without a region, or with an original size of zero, the attachment's own size stands in,
    // which makes the ratio below plain scaleX or scaleY.
    float ow = region && region->originalWidth > 0 ? float(region->originalWidth) : width;
    float oh = region && region->originalHeight > 0 ? float(region->originalHeight) : height;
    float rw = region ? float(region->width) : width, rh = region ? float(region->height) : height;
    float ox = region ? region->offsetX : 0, oy = region ? region->offsetY : 0;
    float rsx = ow != 0 ? width / ow * scaleX : 0, rsy = oh != 0 ? height / oh * scaleY : 0;
    float lx = -width / 2 * scaleX + ox * rsx, ly = -height / 2 * scaleY + oy * rsy;
    float lx2 = lx + rw * rsx, ly2 = ly + rh * rsy;
    float cs = std::cos(rotation * kDegRad), sn = std::sin(rotation * kDegRad);
    auto put = [&](int i, float px, float py) {
        offset[i] = px * cs - py * sn + x;
        offset[i + 1] = px * sn + py * cs + y;
    };
    put(0, lx, ly);
    put(2, lx, ly2);
    put(4, lx2, ly2);
    put(6, lx2, ly);
}

// Writes x and y for four corners, advancing by stride floats each time, so a larger stride leaves
// room for other vertex fields, which are not touched.
void CRegionAttachment::ComputeWorldVertices(const CBone& bone, float* out, int off, int stride) const {
    for (int i = 0; i < 4; ++i) {
        float ox = offset[i * 2], oy = offset[i * 2 + 1];
        out[off] = ox * bone.a + oy * bone.b + bone.worldX;
        out[off + 1] = ox * bone.c + oy * bone.d + bone.worldY;
        off += stride;
    }
}

void CVertexAttachment::ComputeWorldVertices(const CSlot& slot, int start, int count, float* out, int off,
                                              int stride) const {
    // From here count is the end index in out, not a number of floats. Example: 8 floats are 4
    // vertices, so with off 0 and stride 5 the loops stop at 20 after writing at 0, 5, 10 and 15.
    count = off + (count >> 1) * stride;
    const Vec<float>& deform = slot.deform;
    const float* verts = vertices.data();
    if (bones.empty()) {
        // For unweighted vertices the deform holds complete positions and replaces the setup ones.
        // One of a different size is ignored, as it could not be indexed by the same v.
        if (!deform.empty() && deform.size() == vertices.size()) verts = deform.data();
        const CBone& bone = *slot.bone;
        for (int v = start, w = off; w < count; v += 2, w += stride) {
            float vx = verts[v], vy = verts[v + 1];
            out[w] = vx * bone.a + vy * bone.b + bone.worldX;
            out[w + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // Weighted: per vertex, the bone count then (bone, x, y, weight) per influence. Skip the
    // vertices before `start`.
    size_t v = 0, b = 0;
    // Influence counts vary per vertex, so the start can only be found by walking. If the first
    // vertex has 2 influences, start = 2 moves v to 3 (the count and two bone indices) and b to 6
    // (two x, y, weight triples).
    for (int i = 0; i < start; i += 2) {
        int n = bones[v];
        v += n + 1;
        b += size_t(n) * 3;
    }
    const auto& skBones = slot.skeleton->bones;
    bool useDeform = !deform.empty();
    // Weighted deforms store only x and y per influence, against three floats in vertices. With b
    // = 6, two influences were passed and f is 4.
    size_t f = b / 3 * 2;
    for (int w = off; w < count; w += stride) {
        float wx = 0, wy = 0;
        int n = bones[v++];
        for (int k = 0; k < n; ++k, ++v, b += 3, f += 2) {
            const CBone& bone = *skBones[bones[v]];
            float vx = vertices[b], vy = vertices[b + 1], weight = vertices[b + 2];
            // Here the deform is an offset added to the setup position, in the space of each
            // influencing bone. Influences beyond the end of a short deform keep their setup
            // position.
            if (useDeform && f + 1 < deform.size()) {
                vx += deform[f];
                vy += deform[f + 1];
            }
            // Each bone transforms its own local copy of the vertex and the results are blended by
            // weight. The weights are used as stored, without normalising.
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

// Maps uvs from the 0 to 1 range of the picture into the region's rectangle on the page; without a
// region the values pass through unchanged. Must be run again when the region or regionUVs change.
void CMeshAttachment::UpdateUVs() {
    uvs.resize(regionUVs.size());
    float u = region ? region->u : 0, v = region ? region->v : 0;
    float w = region ? region->u2 - u : 1, h = region ? region->v2 - v : 1;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (region && region->rotate) {
            // Swaps the axes for a turned region. The picture's bottom left (0, 1) becomes (u + w,
            // v + h), that is (u2, v2), the same corner CRegionAttachment::SetRegion gives.
            uvs[i] = u + regionUVs[i + 1] * w;
            uvs[i + 1] = v + (1 - regionUVs[i]) * h;
        } else {
            uvs[i] = u + regionUVs[i] * w;
            uvs[i + 1] = v + regionUVs[i + 1] * h;
        }
    }
}

// ---- bones, slots, skeleton ------------------------------------------------------------------
void CBone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

// Builds the matrix whose columns (a, c) and (b, d) are the bone's x and y axes in world space.
// The parent's matrix is read as it stands, so the parent must already have been updated in this
// pass.
void CBone::UpdateWorldTransform(const CSkeleton& sk) {
    // Scale and flip enter at the root and reach children through the parent's matrix; applying
    // them again on a normal child would double them.
    float sx = sk.scaleX, sy = g_yDown ? -sk.scaleY : sk.scaleY;
    // The y axis is at 90 degrees to the x axis unless shear moves them apart. With rotation 90,
    // scales of 1 and no shear, the axes come out as (0, 1) and (-1, 0).
    float rx = (rotation + shearX) * kDegRad, ry = (rotation + 90 + shearY) * kDegRad;
    float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
    if (!parent) {
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        // Only the bone's own offset is scaled and flipped; the skeleton's position is added as a
        // world coordinate, whatever the y direction.
        worldX = x * sx + sk.x;
        worldY = y * sy + sk.y;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    // The position still follows the parent, but the axes ignore its rotation and scale. The
    // skeleton's scale and flip must therefore be applied here directly, as for a root.
    if (data->transformMode == TransformMode::OnlyTranslation) {
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        return;
    }
    // Other modes are posed as normal bones.
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

float CBone::WorldRotationX() const { return std::atan2(c, a) * kRadDeg; }
// A column length, so it is never negative: mirroring shows up in the axis angles and not in the
// scale.
float CBone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float CBone::WorldRotationY() const { return std::atan2(d, b) * kRadDeg; }
float CBone::WorldScaleY() const { return std::sqrt(b * b + d * d); }
// Subtracts the bone's world position and multiplies by the inverse of the 2x2 matrix. A bone
// flattened to zero area has no inverse, and the result is then (0, 0) instead of a division by
// zero.
void CBone::WorldToLocal(float wx, float wy, float* lx, float* ly) const {
    const float det = a * d - b * c;
    const float inv = det != 0 ? 1.f / det : 0.f;
    const float x = wx - worldX, y = wy - worldY;
    *lx = (x * d - y * b) * inv;
    *ly = (y * a - x * c) * inv;
}

// The deform is laid out for one particular attachment's vertices, so it is dropped on a change.
// Setting the same attachment again keeps it.
void CSlot::SetAttachment(const CAttachment* a) {
    if (attachment == a) return;
    attachment = a;
    deform.clear();
}

void CSlot::SetToSetupPose() {
    color = data->color;
    dark = data->dark;
    hasDark = data->hasDark;
    if (data->attachmentName.empty())
        SetAttachment(nullptr);
    else {
        // Resetting the pointer first makes SetAttachment see a change, so the deform is cleared
        // even when the slot already shows its setup attachment.
        attachment = nullptr;
        SetAttachment(skeleton->GetAttachment(data->index, data->attachmentName));
    }
}

// Bones are created before slots because slots take bone pointers. The data must outlive the
// skeleton, which refers to it without owning it.
CSkeleton::CSkeleton(const CSkeletonData* d) : data(d) {
    for (const CBoneData* bd : d->bones) {
        auto* b = new CBone(bd);
        // A parent is linked only if it was already created, which is why parents must precede
        // children in the data. Any other index leaves the bone a root.
        if (bd->parent >= 0 && size_t(bd->parent) < bones.size()) b->parent = bones[bd->parent];
        bones.push_back(b);
    }
    for (const CSlotData* sd : d->slots) {
        // The slot's constructor already calls back into GetAttachment on this half-built
        // skeleton. That works because data is set and skin is still null by then, so setup
        // attachments come from the default skin.
        auto* s = new CSlot(sd, bones[sd->bone], this);
        slots.push_back(s);
        drawOrder.push_back(s);
    }
}

CSkeleton::~CSkeleton() {
    // drawOrder holds the same pointers as slots and must not be deleted as well.
    for (auto* b : bones) delete b;
    for (auto* s : slots) delete s;
}

void CSkeleton::UpdateWorldTransform() {
    // Runs in list order, which puts a parent's fresh matrix in place before its children read it.
    for (CBone* b : bones) b->UpdateWorldTransform(*this);
}

void CSkeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}
void CSkeleton::SetBonesToSetupPose() {
    for (CBone* b : bones) b->SetToSetupPose();
}
void CSkeleton::SetSlotsToSetupPose() {
    // Undoes any reordering of the draw list, along with the colours and attachments reset below.
    drawOrder.assign(slots.begin(), slots.end());
    for (CSlot* s : slots) s->SetToSetupPose();
}

const CAttachment* CSkeleton::GetAttachment(int slot, const std::string& name) const {
    if (skin) {
        if (const CAttachment* a = skin->GetAttachment(slot, name)) return a;
    }
    // The default skin is the fallback, and is not searched a second time when it is also the
    // current one.
    if (data->defaultSkin && data->defaultSkin != skin) return data->defaultSkin->GetAttachment(slot, name);
    return nullptr;
}

// Changes only slots for which the new skin has a matching attachment; others keep what they show.
// Passing null removes the skin but leaves the slots as they are. To return everything to its
// setup attachment, call SetSlotsToSetupPose afterwards.
void CSkeleton::SetSkin(const CSkin* s) {
    if (s == skin) return;
    if (s) {
        if (skin) {
            // Attachments of the old skin are swapped for the new skin's of the same name.
            for (CSlot* slot : slots) {
                if (!slot->attachment) continue;
                for (const auto& e : skin->entries) {
                    // Compares the pointer, not just the slot, so an attachment that came from the
                    // default skin is not swapped.
                    if (e.slot == slot->data->index && e.attachment == slot->attachment) {
                        if (const CAttachment* a = s->GetAttachment(e.slot, e.name)) slot->SetAttachment(a);
                        break;
                    }
                }
            }
        } else {
            for (CSlot* slot : slots) {
                if (slot->data->attachmentName.empty()) continue;
                if (const CAttachment* a = s->GetAttachment(slot->data->index, slot->data->attachmentName))
                    slot->SetAttachment(a);
            }
        }
    }
    // Assigned last, because the loop above still walks the old skin's entries.
    skin = s;
}

bool CSkeleton::SetSkinByName(const std::string& name) {
    const CSkin* s = data->FindSkin(name);
    if (!s) return false;
    SetSkin(s);
    return true;
}

CBone* CSkeleton::FindBone(const std::string& n) const {
    int i = data->FindBone(n);
    return i < 0 ? nullptr : bones[i];
}
CSlot* CSkeleton::FindSlot(const std::string& n) const {
    int i = data->FindSlot(n);
    return i < 0 ? nullptr : slots[i];
}

// ---- bounds ----------------------------------------------------------------------------------
void CSkeletonBounds::Update(const CSkeleton& sk, bool updateAabb) {
    boxes.clear();
    polygons.clear();
    for (const CSlot* slot : sk.slots) {
        const CAttachment* a = slot->attachment;
        if (!a || a->type != AttachmentType::BoundingBox) continue;
        auto* box = static_cast<const CBoundingBoxAttachment*>(a);
        boxes.push_back(box);
        Vec<float> poly(size_t(box->worldVerticesLength));
        if (!poly.empty()) box->ComputeWorldVertices(*slot, 0, box->worldVerticesLength, poly.data(), 0, 2);
        polygons.push_back(std::move(poly));
    }
    if (updateAabb) RecomputeAabb();
}

void CSkeletonBounds::RecomputeAabb() {
    float mnx = 1e30f, mny = 1e30f, mxx = -1e30f, mxy = -1e30f;
    for (const auto& p : polygons) {
        for (size_t i = 0; i + 1 < p.size(); i += 2) {
            mnx = std::min(mnx, p[i]);
            mny = std::min(mny, p[i + 1]);
            mxx = std::max(mxx, p[i]);
            mxy = std::max(mxy, p[i + 1]);
        }
    }
    // The limits are still crossed only if no vertex was seen; the bounds then collapse to zero.
    if (mnx > mxx) mnx = mny = mxx = mxy = 0;
    minX = mnx;
    minY = mny;
    maxX = mxx;
    maxY = mxy;
}

// Even-odd test that counts the edges crossed to the left of the point. In the square from (0, 0)
// to (4, 4), the point (2, 2) passes only the edge at x = 0, so the count is odd and it is inside.
bool CSkeletonBounds::PolygonContains(const Vec<float>& p, float x, float y) {
    size_t n = p.size() / 2;
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float yi = p[i * 2 + 1], yj = p[j * 2 + 1];
        // One end is compared strictly and the other is not, so a vertex level with the point
        // counts for one of two edges running through it, not both. It also skips horizontal
        // edges, which would divide by zero below.
        if ((yi < y && yj >= y) || (yj < y && yi >= y)) {
            float xi = p[i * 2], xj = p[j * 2];
            if (xi + (y - yi) / (yj - yi) * (xj - xi) < x) inside = !inside;
        }
    }
    return inside;
}

// Tests the outline only: a segment lying wholly inside the polygon touches no edge and gives
// false.
bool CSkeletonBounds::PolygonIntersectsSegment(const Vec<float>& p, float x1, float y1, float x2, float y2) {
    size_t n = p.size() / 2;
    if (n < 2) return false;
    auto segs = [](double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
        auto cross = [](double ox, double oy, double px, double py, double qx, double qy) {
            return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
        };
        // The signs tell on which side of one segment the ends of the other lie; a proper crossing
        // has opposite signs for both pairs. A zero means an end is in line with the other
        // segment, and the range check then decides whether it really touches.
        double d1 = cross(cx, cy, dx, dy, ax, ay), d2 = cross(cx, cy, dx, dy, bx, by);
        double d3 = cross(ax, ay, bx, by, cx, cy), d4 = cross(ax, ay, bx, by, dx, dy);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
        auto on = [](double ox, double oy, double px, double py, double qx, double qy) {
            return std::min(ox, px) <= qx && qx <= std::max(ox, px) && std::min(oy, py) <= qy && qy <= std::max(oy, py);
        };
        return (d1 == 0 && on(cx, cy, dx, dy, ax, ay)) || (d2 == 0 && on(cx, cy, dx, dy, bx, by)) ||
               (d3 == 0 && on(ax, ay, bx, by, cx, cy)) || (d4 == 0 && on(ax, ay, bx, by, dx, dy));
    };
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (segs(x1, y1, x2, y2, p[j * 2], p[j * 2 + 1], p[i * 2], p[i * 2 + 1])) return true;
    return false;
}

int CSkeletonBounds::ContainsPoint(float x, float y) const {
    for (size_t i = 0; i < polygons.size(); ++i)
        if (PolygonContains(polygons[i], x, y)) return int(i);
    return -1;
}
int CSkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (size_t i = 0; i < polygons.size(); ++i)
        if (PolygonIntersectsSegment(polygons[i], x1, y1, x2, y2)) return int(i);
    return -1;
}
bool CSkeletonBounds::AabbContainsPoint(float x, float y) const {
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}
bool CSkeletonBounds::AabbIntersectsSegment(float x1, float y1, float x2, float y2) const {
    // Quick rejection when both ends are beyond the same side. Ends exactly on that side count as
    // beyond it, so a segment running along an edge does not intersect.
    if ((x1 <= minX && x2 <= minX) || (y1 <= minY && y2 <= minY) || (x1 >= maxX && x2 >= maxX) ||
        (y1 >= maxY && y2 >= maxY))
        return false;
    Vec<float> box{minX, minY, maxX, minY, maxX, maxY, minX, maxY};
    // The containment test covers a segment that starts and ends inside the box, which the outline
    // test alone would miss.
    return PolygonContains(box, x1, y1) || PolygonIntersectsSegment(box, x1, y1, x2, y2);
}

// ---- clipping --------------------------------------------------------------------------------
namespace {
// Twice the signed area, positive for counter-clockwise points with y taken as upwards. ClipStart
// needs only the sign.
double Area2(const Vec<float>& p) {
    double s = 0;
    size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) s += double(p[j * 2]) * p[i * 2 + 1] - double(p[i * 2]) * p[j * 2 + 1];
    return s;
}

// Ear clipping of a simple counter-clockwise polygon into triangles (each convex).
void Triangulate(const Vec<float>& p, Vec<Vec<float>>& out) {
    size_t n = p.size() / 2;
    std::vector<size_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = i;
    auto X = [&](size_t i) { return double(p[idx[i] * 2]); };
    auto Y = [&](size_t i) { return double(p[idx[i] * 2 + 1]); };
    size_t guard = 0;
    // Each successful pass removes one vertex, so the loop ends with three left unless no ear can
    // be found.
    while (idx.size() > 3 && guard++ < n * n) {
        size_t m = idx.size();
        bool cut = false;
        for (size_t i = 0; i < m; ++i) {
            // An ear is a convex corner b whose triangle with its neighbours a and c holds no
            // other vertex. For a counter-clockwise square the first ear is (3, 0, 1); removing
            // vertex 0 leaves (1, 2, 3) as the last triangle.
            size_t a = (i + m - 1) % m, b = i, c = (i + 1) % m;
            double cr = (X(b) - X(a)) * (Y(c) - Y(a)) - (Y(b) - Y(a)) * (X(c) - X(a));
            if (cr <= 0) continue;  // reflex
            bool inside = false;
            for (size_t k = 0; k < m && !inside; ++k) {
                if (k == a || k == b || k == c) continue;
                double px = X(k), py = Y(k);
                double c1 = (X(b) - X(a)) * (py - Y(a)) - (Y(b) - Y(a)) * (px - X(a));
                double c2 = (X(c) - X(b)) * (py - Y(b)) - (Y(c) - Y(b)) * (px - X(b));
                double c3 = (X(a) - X(c)) * (py - Y(c)) - (Y(a) - Y(c)) * (px - X(c));
                // Points on the border count as inside and block the ear.
                inside = c1 >= 0 && c2 >= 0 && c3 >= 0;
            }
            if (inside) continue;
            out.push_back(Vec<float>{float(X(a)), float(Y(a)), float(X(b)), float(Y(b)), float(X(c)), float(Y(c))});
            idx.erase(idx.begin() + long(b));
            cut = true;
            break;
        }
        if (!cut) break;  // degenerate polygon: keep what was cut
    }
    if (idx.size() == 3)
        out.push_back(Vec<float>{float(X(0)), float(Y(0)), float(X(1)), float(Y(1)), float(X(2)), float(Y(2))});
}
}  // namespace

// Ignored while another clip is active, so clips do not nest and the first stays until it ends.
// Fewer than 6 floats cannot form a triangle.
void CSkeletonClipping::ClipStart(const CSlot& slot, const CClippingAttachment* clip) {
    if (clip_ || !clip || clip->worldVerticesLength < 6) return;
    clip_ = clip;
    Vec<float> poly(size_t(clip->worldVerticesLength));
    clip->ComputeWorldVertices(slot, 0, clip->worldVerticesLength, poly.data(), 0, 2);
    // Both Triangulate and the inside test in ClipTriangles depend on this winding. A mirrored
    // skeleton or a flipped y axis reverses it, so it is checked on the world vertices.
    if (Area2(poly) < 0) {  // make it counter-clockwise
        size_t n = poly.size() / 2;
        for (size_t i = 0; i < n / 2; ++i) {
            std::swap(poly[i * 2], poly[(n - 1 - i) * 2]);
            std::swap(poly[i * 2 + 1], poly[(n - 1 - i) * 2 + 1]);
        }
    }
    convex_.clear();
    Triangulate(poly, convex_);
}

void CSkeletonClipping::ClipEnd(const CSlot& slot) {
    if (clip_ && clip_->endSlot == slot.data->index) ClipEnd();
}

// Also empties the clipped output, so results must be consumed before the clip is ended.
void CSkeletonClipping::ClipEnd() {
    clip_ = nullptr;
    convex_.clear();
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
}

// Replaces the previous output with the parts of the triangles inside the clip polygon.
// triangleCount is the number of indices, three per triangle, and vertexFloats covers whole
// strides. The uvs are read as tight pairs whatever the stride.
void CSkeletonClipping::ClipTriangles(const float* vertices, int vertexFloats, const uint16_t* triangles,
                                      int triangleCount, const float* uvs, int stride) {
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    int nverts = vertexFloats / stride;
    // Polygon points carry x, y, u, v.
    std::vector<float> in, out;
    for (int t = 0; t + 2 < triangleCount; t += 3) {
        int i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 >= nverts || i1 >= nverts || i2 >= nverts) continue;
        // Each triangle is cut against each convex piece on its own, so one spanning two pieces
        // yields two separate polygons with their own vertices.
        for (const auto& clip : convex_) {
            in.clear();
            for (int k : {i0, i1, i2}) {
                in.push_back(vertices[k * stride]);
                in.push_back(vertices[k * stride + 1]);
                in.push_back(uvs[k * 2]);
                in.push_back(uvs[k * 2 + 1]);
            }
            // Sutherland-Hodgman against each edge of the (counter-clockwise) clip triangle.
            size_t cn = clip.size() / 2;
            for (size_t e = 0; e < cn && !in.empty(); ++e) {
                float ax = clip[e * 2], ay = clip[e * 2 + 1];
                float bx = clip[(e + 1) % cn * 2], by = clip[(e + 1) % cn * 2 + 1];
                // Zero or more means on the inner side of the edge from a to b, which holds only
                // for counter-clockwise pieces.
                auto side = [&](const float* q) { return (bx - ax) * (q[1] - ay) - (by - ay) * (q[0] - ax); };
                out.clear();
                size_t pn = in.size() / 4;
                for (size_t i = 0; i < pn; ++i) {
                    const float* p = &in[i * 4];
                    const float* q = &in[(i + 1) % pn * 4];
                    float sp = side(p), sq = side(q);
                    if (sp >= 0) out.insert(out.end(), p, p + 4);
                    if ((sp >= 0) != (sq >= 0)) {
                        // The share of the way from p to q at which the edge is crossed: distances
                        // 3 and -1 give 0.75. The signs differ here, so the divisor is not zero.
                        // Position and uv are interpolated alike, which keeps the texture in
                        // place.
                        float s = sp / (sp - sq);
                        for (int k = 0; k < 4; ++k) out.push_back(p[k] + (q[k] - p[k]) * s);
                    }
                }
                in.swap(out);
            }
            size_t pn = in.size() / 4;
            if (pn < 3) continue;
            size_t base = clippedVertices.size() / 2;
            // Stops altogether when the next polygon would not fit; what was written so far
            // remains a complete, usable list.
            if (base + pn > 65535) return;  // 16-bit indices
            for (size_t i = 0; i < pn; ++i) {
                clippedVertices.push_back(in[i * 4]);
                clippedVertices.push_back(in[i * 4 + 1]);
                clippedUVs.push_back(in[i * 4 + 2]);
                clippedUVs.push_back(in[i * 4 + 3]);
            }
            // The clipped polygon is convex, so a fan from its first point covers it: 5 points
            // give the 3 triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4), each shifted by base.
            for (size_t i = 1; i + 1 < pn; ++i) {
                clippedTriangles.push_back(uint16_t(base));
                clippedTriangles.push_back(uint16_t(base + i));
                clippedTriangles.push_back(uint16_t(base + i + 1));
            }
        }
    }
}

}  // namespace kzskel
