// The world's particle routines: pixels and degrees turned into the particle system's metres and
// radians, particle data written into buffers, and particles drawn as sprite quads.
#include <algorithm>
#include <cmath>

#include "runner/buffer/IBuffer.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/particles/ParticleSystem.h"
#include "runner/room/Room_View.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFrame.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/RValue.h"

namespace {

// A runner colour (blue << 16 | green << 8 | red) and an alpha 0-1 as the particles keep them:
// red | green << 8 | blue << 16 | alpha << 24.
uint32_t ParticleRgba(int32_t colour, float alpha)
{
    // std::clamp passes a NaN through and converting NaN to an integer is undefined, so a
    // non-finite alpha counts as 0. Other values are cut to 0-255 and truncated: 0.5 gives 127.5
    // and is stored as 127.
    const float a = std::isfinite(alpha) ? std::clamp(alpha * 255.0f, 0.0f, 255.0f) : 0.0f;
    // The mask drops the top byte of the script's colour, which would otherwise be mixed into the
    // alpha bits.
    return (uint32_t(colour) & 0xFFFFFF) | uint32_t(a) << 24;
}

// Zero acts as a wildcard on both tests: a particle without flags passes whatever the mask, and
// category 0 accepts any user value. With typeMask 2, flags 6 pass (6 & 2 is 2) and flags 4 do
// not.
bool ParticleSelected(uint32_t flags, int32_t user, uint32_t typeMask, int32_t category)
{
    return (flags == 0 || (flags & typeMask) != 0) && (category == 0 || user == category);
}

// The buffer takes script values, so each number is wrapped first. A double holds every 32-bit
// integer and float exactly, so nothing is lost on the way.
void WriteTyped(IBuffer* buffer, int type, double value)
{
    RValue v;
    RValue_SetReal(&v, value);
    buffer->Write(type, &v);
}

constexpr int kBufferU32 = 5, kBufferS32 = 6, kBufferF32 = 8;

// The batcher takes at most this many vertices a request: whole quads.
constexpr uint32_t kQuadRun = VertexBuilder_GetMaxVertices() / 6 * 6;

}  // namespace

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                                      int32_t category)
{
    // Velocity takes the same factor as position, because both are lengths in pixels: at scale 0.1
    // an x of 50 becomes 5 and a vx of 20 becomes 2.
    return particles->CreateParticle(flags, b2Vec2(x * scale, y * scale), b2Vec2(vx * scale, vy * scale),
                                     ParticleRgba(colour, alpha), category);
}

void CPhysicsWorld::DeleteParticle(int32_t index)
{
    if (!Physics_Check(index < particles->Count() && index > 0, "index<m_count && index>0")) return;
    // Only the zombie bit is added. The other flags stay and the arrays are not shortened here, so
    // no other particle changes its index during this call.
    particles->flags[size_t(index)] |= kParticleZombie;
}

void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags)
{
    // The flags are replaced as a whole, so a caller that wants to keep a bit must pass it again.
    // An index out of range is ignored without a report.
    if (index >= 0 && index < particles->Count()) particles->flags[size_t(index)] = flags;
}

void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags)
{
    for (int32_t i = 0; i < particles->Count(); ++i)
        if (category == 0 || particles->userData[size_t(i)] == category) particles->flags[size_t(i)] = flags;
}

void CPhysicsWorld::DeleteParticleCircle(float x, float y, float radius)
{
    particles->DestroyInCircle(b2Vec2(x * scale, y * scale), radius * scale);
}

void CPhysicsWorld::DeleteParticleBox(float x, float y, float halfWidth, float halfHeight)
{
    // The extents are measured from the centre: a box 40 by 20 pixels is passed as 20 and 10.
    particles->DestroyInBox(b2Vec2(x * scale, y * scale), halfWidth * scale, halfHeight * scale);
}

void CPhysicsWorld::DeleteParticlePoly(const float* points, int32_t count)
{
    std::vector<b2Vec2> pts;
    // The points lie as x, y pairs, so the array must hold two floats for each point counted.
    // Points past kPhysicsMaxPolygonPoints are dropped, and a count of zero or less hands on an
    // empty polygon.
    for (int32_t i = 0; i < std::min(count, kPhysicsMaxPolygonPoints); ++i)
        pts.emplace_back(points[2 * i] * scale, points[2 * i + 1] * scale);
    particles->DestroyInPolygon(pts);
}

// ---- groups ----

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                       float vy, float angularVelocity, int32_t colour, float alpha, float strength,
                                       int32_t category)
{
    // This only fills the pending definition; the group is made by EndParticleGroup. The shape is
    // not touched here, so one of the shape calls has to choose it before the end call.
    ParticleGroupDef& d = *pendingGroup;
    d.flags = flags;
    d.groupFlags = groupFlags;
    d.position.Set(x * scale, y * scale);
    // The sign is flipped as well as the unit changed: 30 degrees is stored as about -0.524
    // radians.
    d.angle = -angle * kPhysicsDegToRad;
    d.linearVelocity.Set(vx * scale, vy * scale);
    d.angularVelocity = angularVelocity * kPhysicsDegToRad;
    d.colour = ParticleRgba(colour, alpha);
    d.strength = strength;
    d.userData = category;
    d.destroyAutomatically = true;
}

void CPhysicsWorld::ParticleGroupCircle(float radius)
{
    // Starting from a fresh shape clears what an earlier one left behind, such as polygon points.
    pendingGroup->shape = ParticleShape();
    pendingGroup->shape.kind = ParticleShape::kCircle;
    pendingGroup->shape.radius = std::fabs(radius * scale);
}

void CPhysicsWorld::ParticleGroupBox(float halfWidth, float halfHeight)
{
    pendingGroup->shape = ParticleShape();
    pendingGroup->shape.kind = ParticleShape::kBox;
    // A zero half-width is taken as one pixel before scaling, so a zero argument does not give a
    // box without area. Other values, negative ones included, go through as they are.
    pendingGroup->shape.halfWidth = (halfWidth == 0 ? 1.0f : halfWidth) * scale;
    pendingGroup->shape.halfHeight = (halfHeight == 0 ? 1.0f : halfHeight) * scale;
}

void CPhysicsWorld::ParticleGroupPolygon()
{
    pendingGroup->shape = ParticleShape();
    pendingGroup->shape.kind = ParticleShape::kPolygon;
}

void CPhysicsWorld::ParticleGroupAddPoint(float x, float y)
{
    ParticleShape& s = pendingGroup->shape;
    // A point counts only after ParticleGroupPolygon has set the kind, because that call also
    // empties the list. Points given for another shape or beyond the limit are ignored.
    if (s.kind == ParticleShape::kPolygon && int32_t(s.points.size()) < kPhysicsMaxPolygonPoints)
        s.points.emplace_back(x * scale, y * scale);
}

int32_t CPhysicsWorld::EndParticleGroup()
{
    // The handle is returned even when it is negative, which is how the caller learns that no
    // group was made.
    const int32_t handle = particles->CreateGroup(*pendingGroup);
    Physics_Check(handle >= 0, "the particle group's shape has no area or is too large");
    return handle;
}

void CPhysicsWorld::JoinParticleGroups(int32_t to, int32_t from) { particles->JoinGroups(to, from); }
void CPhysicsWorld::DeleteParticleGroup(int32_t handle) { particles->DestroyGroup(handle); }
int32_t CPhysicsWorld::GetParticleGroupCount(int32_t handle) const { return particles->GroupCount(handle); }

uint32_t CPhysicsWorld::GetParticleGroupFlags(int32_t handle) const
{
    const CPhysicsParticleSystem::Group* g = particles->GetGroup(handle);
    // An unknown handle reads as 0, the same as a group with no flags set.
    return g ? g->flags : 0;
}

void CPhysicsWorld::SetParticleGroupFlags(int32_t handle, uint32_t flags)
{
    if (CPhysicsParticleSystem::Group* g = particles->GetGroup(handle)) g->flags = flags;
}

float CPhysicsWorld::GetParticleGroupQuantity(int32_t handle, EGroupQuantity quantity) const
{
    const CPhysicsParticleSystem::Group* g = particles->GetGroup(handle);
    if (!g) return 0;
    // Position and angle are kept in the group itself and are answered before Statistics is called
    // for the rest.
    if (quantity == kGroupX) return g->position.x / scale;
    if (quantity == kGroupY) return g->position.y / scale;
    if (quantity == kGroupAngle) return g->angle * kPhysicsRadToDeg;
    const CPhysicsParticleSystem::GroupStats s = particles->Statistics(handle);
    switch (quantity) {
    // Mass and inertia are returned in the particle system's own units. Only lengths and
    // velocities are divided by scale: a centre at 5 metres with scale 0.1 reads as 50 pixels.
    case kGroupMass: return s.mass;
    case kGroupInertia: return s.inertia;
    case kGroupCentreX: return s.centre.x / scale;
    case kGroupCentreY: return s.centre.y / scale;
    case kGroupVelocityX: return s.velocity.x / scale;
    case kGroupVelocityY: return s.velocity.y / scale;
    case kGroupAngularVelocity: return s.angularVelocity * kPhysicsRadToDeg;
    default: return 0;
    }
}

int32_t CPhysicsWorld::GetParticleCount() const { return particles->Count(); }

// ---- data into buffers ----

namespace {

// One particle's fields in flag order: flags, position, velocity, colour (0xAARRGGBB), category.
void WriteParticle(const CPhysicsParticleSystem& ps, float scale, IBuffer* buffer, uint32_t dataFlags, int32_t i)
{
    const size_t k = size_t(i);
    // No header is written, so the reader must know dataFlags to split the data. Flags 11 (1 + 2 +
    // 8) give four values per particle: flags, x, y and colour.
    if (dataFlags & 1) WriteTyped(buffer, kBufferU32, ps.flags[k]);
    if (dataFlags & 2) {
        WriteTyped(buffer, kBufferF32, ps.position[k].x / scale);
        WriteTyped(buffer, kBufferF32, ps.position[k].y / scale);
    }
    if (dataFlags & 4) {
        WriteTyped(buffer, kBufferF32, ps.velocity[k].x / scale);
        WriteTyped(buffer, kBufferF32, ps.velocity[k].y / scale);
    }
    if (dataFlags & 8) {
        const uint32_t c = ps.colour[k];
        // Red and blue change places between the stored layout and the written one: 0x80332211
        // goes out as 0x80112233.
        const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF, a = c >> 24;
        WriteTyped(buffer, kBufferU32, a << 24 | r << 16 | g << 8 | b);
    }
    if (dataFlags & 16) WriteTyped(buffer, kBufferS32, ps.userData[k]);
}

}  // namespace

// The buffer's position is put back where it was, so scripts read the data from there.
void CPhysicsWorld::GetParticleDataRange(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end) const
{
    const int32_t count = particles->Count();
    // The end is exclusive, and a bad range is refused whole, not clipped: with 100 particles, 90
    // to 110 writes nothing.
    if (!buffer || first < 0 || first >= count || end < first || end > count) return;
    const int32_t at = buffer->Tell();
    for (int32_t i = first; i < end; ++i) WriteParticle(*particles, scale, buffer, dataFlags, i);
    buffer->Seek(0, at);
}

void CPhysicsWorld::GetParticleGroupData(int32_t handle, IBuffer* buffer, uint32_t dataFlags) const
{
    if (!buffer || !particles->GetGroup(handle)) return;
    const int32_t at = buffer->Tell();
    particles->ForEachInGroup(handle, [&](int32_t i) { WriteParticle(*particles, scale, buffer, dataFlags, i); });
    buffer->Seek(0, at);
}

// ---- drawing ----

namespace {

struct ParticleQuadSource {
    SpriteFrameSource frame;
    float originX, originY;
};

bool ResolveParticleSprite(int32_t sprite, int32_t frame, ParticleQuadSource* out)
{
    const CSprite* s = Sprite_GetByIndex(sprite);
    if (!s || s->frameCount <= 0) return false;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. With 4 frames, -1 becomes 3 and 9 becomes 1.
    const int32_t f = ((frame % s->frameCount) + s->frameCount) % s->frameCount;
    // On failure the origin stays unset, so callers must return without reading the output.
    if (!Sprite_ResolveFrame(s, f, &out->frame)) return false;
    out->originX = float(s->xOrigin);
    out->originY = float(s->yOrigin);
    return true;
}

// Writes the two triangles of one quad: corners top-left, top-right, bottom-right, bottom-left.
void PutParticleQuad(VertexPosColourTex* v, const float (&x)[4], const float (&y)[4], const uint32_t (&c)[4],
                     const SpriteFrameSource& f, float z)
{
    const float u0 = f.srcX * f.texelWidth, v0 = f.srcY * f.texelHeight;
    const float u1 = (f.srcX + f.srcW) * f.texelWidth, v1 = (f.srcY + f.srcH) * f.texelHeight;
    const float u[4] = {u0, u1, u1, u0}, w[4] = {v0, v0, v1, v1};
    // The two triangles share the diagonal from corner 0 to corner 2, so those corners are written
    // twice and a quad takes six vertices.
    static const int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k) {
        const int i = kOrder[k];
        v[k] = {u[i], w[i], c[i], x[i], y[i], z};
    }
}

// Draws the selected particles in runs the batcher can take; corners(i, x, y, c) fills one quad.
template <class Corners>
void DrawParticleQuads(const CPhysicsParticleSystem& ps, uint32_t typeMask, int32_t category,
                       const SpriteFrameSource& frame, Corners&& corners)
{
    // The selection is gathered first because each request needs its exact vertex count before any
    // quad is written.
    std::vector<int32_t> selected;
    for (int32_t i = 0; i < ps.Count(); ++i)
        if (ParticleSelected(ps.flags[size_t(i)], ps.userData[size_t(i)], typeMask, category)) selected.push_back(i);
    const float z = g_GraphicsDrawDepth;
    for (size_t at = 0; at < selected.size();) {
        // If a run could hold 1000 quads, 2500 particles would go out as 1000, 1000 and 500. The
        // inner loop advances at, which is what ends the outer one.
        const uint32_t quads = uint32_t(std::min<size_t>(selected.size() - at, kQuadRun / 6));
        auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, frame.texture, 24, quads * 6));
        if (!v) return;
        for (uint32_t q = 0; q < quads; ++q, ++at) {
            float x[4], y[4];
            uint32_t c[4];
            corners(selected[at], x, y, c);
            PutParticleQuad(v + 6 * q, x, y, c, frame, z);
        }
    }
}

}  // namespace

void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame) const
{
    ParticleQuadSource src;
    if (!ResolveParticleSprite(sprite, frame, &src)) return;
    const SpriteFrameSource& f = src.frame;
    const float inverse = 1.0f / scale;
    DrawParticleQuads(*particles, typeMask, category, f, [&](int32_t i, float* x, float* y, uint32_t* c) {
        const b2Vec2 p = inverse * particles->position[size_t(i)];
        // The sprite's origin lands on the particle: at x 100 with drawX 2 and origin 8, the left
        // edge is 94.
        const float left = p.x + f.drawX - src.originX, top = p.y + f.drawY - src.originY;
        x[0] = x[3] = left;
        x[1] = x[2] = left + f.drawW;
        y[0] = y[1] = top;
        y[2] = y[3] = top + f.drawH;
        for (int k = 0; k < 4; ++k) c[k] = particles->colour[size_t(i)];
        // The corner colours are refilled for each particle, so this step has to be repeated for
        // each one too.
        GR_Draw_ApplyCornerIds(c);
    });
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame, float xscale,
                                     float yscale, float angle, uint32_t colour, float alpha) const
{
    ParticleQuadSource src;
    if (!ResolveParticleSprite(sprite, frame, &src)) return;
    const SpriteFrameSource& f = src.frame;
    uint32_t colours[4];
    // One set of corner colours serves all the quads; the particles' own colours are not used
    // here.
    GR_Draw_Quad_Colors(colour, alpha, colours);
    // Offsets are scaled about the origin, so a negative scale mirrors the sprite around the
    // particle. Origin 8, drawX 0, width 16 and scale 2 give -16 and 16.
    const float dx0 = (f.drawX - src.originX) * xscale, dx1 = dx0 + f.drawW * xscale;
    const float dy0 = (f.drawY - src.originY) * yscale, dy1 = dy0 + f.drawH * yscale;
    const float dx[4] = {dx0, dx1, dx1, dx0}, dy[4] = {dy0, dy0, dy1, dy1};
    // The angle goes straight into cos and sin, so it must arrive in radians. Very small angles
    // skip the rotation and keep the plain offsets.
    const bool turned = std::fabs(angle) >= 0.001f;
    const float cs = std::cos(angle), sn = std::sin(angle);
    const float inverse = 1.0f / scale;
    DrawParticleQuads(*particles, typeMask, category, f, [&](int32_t i, float* x, float* y, uint32_t* c) {
        const b2Vec2 p = inverse * particles->position[size_t(i)];
        for (int k = 0; k < 4; ++k) {
            // With y pointing down, a positive angle turns counterclockwise on screen: at a
            // quarter turn the offset (10, 0) becomes (0, -10), which is up.
            x[k] = turned ? p.x + cs * dx[k] + sn * dy[k] : p.x + dx[k];
            y[k] = turned ? p.y - sn * dx[k] + cs * dy[k] : p.y + dy[k];
            c[k] = colours[k];
        }
    });
}
