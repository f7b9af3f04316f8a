// Particle drawing and the two tables of shape pictures.
#include <climits>
#include <cmath>

#include "runner/graphics/Colour.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/particle/ParticleInternal.h"
#include "runner/room/Room_View.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// Draws the live particles of a system, emitter by emitter, as sprites, embedded pictures or
// built-in shape quads. The shape names serve both as public names and as lookup keys for the
// embedded pictures; the picture and texture tables are indexed by the same shape number. Both
// tables should be filled before drawing, since a shape found in neither is skipped. The drawing
// changes the blend states, and for global-space systems the world matrix, and puts back what it
// found.
const char* const kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel", "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"};

// Textures in this table are created and freed by this code. The picture entries in the table
// after it belong to the embedded images and are only pointed at.
GPUTexture* g_shapeTextures[kParticleShapeCount] = {};
TexturePageEntry* g_shapeImages[kParticleShapeCount] = {};

constexpr int kBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
constexpr float kPi = 3.14159265358979f;

// The triangle wave of the drawn wiggles: -1 .. 1 over 16 steps (k is never negative: ages and
// seeds are not).
inline float Tri(int32_t k)
{
    // One period is 16 steps: k = 0 gives -1, 4 gives 0, 8 gives 1, and 12 folds 3 back to 1 and
    // gives 0 again.
    float t = float(k & 15) * 0.25f;
    if (t > 2.0f) t = 4.0f - t;
    return t - 1.0f;
}

// The corner colours of a quad: as GR_Draw_Quad_Colors gives them, worked out here for a colour
// other than white while no corner ids are asked for (in the innermost loop). White goes through it:
// it keeps the alpha of its last white quad, reused for any alpha within 0.0001 of it, and every
// white quad drawn afterwards sees what these left there.
inline void CornerColours(uint32_t colour, float alpha, bool cornerIds, uint32_t c[4])
{
    if (cornerIds || (colour & 0xFFFFFFu) == 0xFFFFFFu) {
        GR_Draw_Quad_Colors(colour, alpha, c);
        return;
    }
    const double v = std::trunc(double(alpha) * 255.0);
    // The negated comparison also catches NaN, which becomes 0 like a negative alpha. Values above
    // 255 are capped, so the shift cannot spill: alpha 0.5 gives 127, alpha 2 gives 255.
    const uint32_t a = !(v >= 0.0) ? 0u : (v > 255.0 ? 255u : uint32_t(v));
    c[0] = c[1] = c[2] = c[3] = a << 24 | (colour & 0xFFFFFFu);
}

// Six vertices of a built-in shape quad about the truncated position.
void EmitShapeQuad(GPUTexture* texture, float px, float py, float xs, float ys, float angleDegrees, uint32_t colour,
                   float alpha, bool cornerIds)
{
    // Two triangles of 24-byte vertices: position, colour and texture coordinates. If no space is
    // given, the quad is dropped.
    auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, texture, 24, 6));
    if (!v) return;
    uint32_t c[4];
    CornerColours(colour, alpha, cornerIds, c);
    // Only the centre is cut to whole units, towards zero; the corner offsets keep their
    // fractions, so scaling and turning stay smooth.
    const float X = std::trunc(px), Y = std::trunc(py);
    // A shape is 64 units wide at scale 1, so half of it lies on each side of the centre: a scale
    // of 0.5 gives offsets of -16 and 16.
    const float dx0 = -32.0f * xs, dx1 = 32.0f * xs, dy0 = -32.0f * ys, dy1 = 32.0f * ys;
    float x[4], y[4];
    if (std::fabs(angleDegrees) < 1e-4f) {
        x[0] = X + dx0, y[0] = Y + dy0;  // left top
        x[1] = X + dx1, y[1] = Y + dy0;  // right top
        x[2] = X + dx1, y[2] = Y + dy1;  // right bottom
        x[3] = X + dx0, y[3] = Y + dy1;  // left bottom
    } else {
        float sa, ca;
        sincosf(angleDegrees * kPi / 180.0f, &sa, &ca);
        const float dxs[4] = {dx0, dx1, dx1, dx0}, dys[4] = {dy0, dy0, dy1, dy1};
        for (int i = 0; i < 4; ++i) {
            // Positive angles turn anticlockwise on a screen whose y grows downwards: at 90
            // degrees a corner offset of (32, 0) becomes (0, -32), which is above the centre.
            x[i] = X + ca * dxs[i] + sa * dys[i];
            y[i] = Y - sa * dxs[i] + ca * dys[i];
        }
    }
    const float z = g_GraphicsDrawDepth;
    v[0] = {0.0f, 0.0f, c[0], x[0], y[0], z};
    v[1] = {1.0f, 0.0f, c[1], x[1], y[1], z};
    v[2] = {1.0f, 1.0f, c[2], x[2], y[2], z};
    // The second triangle reuses the right bottom and left top corners, so the vertices run 0, 1,
    // 2 and 2, 3, 0 in corner numbers.
    v[3] = v[2];
    v[4] = {0.0f, 1.0f, c[3], x[3], y[3], z};
    v[5] = v[0];
}

}  // namespace

const char* Particle_ShapeName(int32_t shape)
{
    return (shape >= 0 && shape < kParticleShapeCount) ? kShapeNames[shape] : nullptr;
}

const TexturePageEntry* Particle_ShapeImage(int32_t shape)
{
    return (shape >= 0 && shape < kParticleShapeCount) ? g_shapeImages[shape] : nullptr;
}

GPUTexture* Particle_ShapeTexture(int32_t shape)
{
    return (shape >= 0 && shape < kParticleShapeCount) ? g_shapeTextures[shape] : nullptr;
}

void Particle_CreateShapeTextures()
{
    for (int32_t k = 0; k < kParticleShapeCount; ++k) {
        // An earlier texture is released first, so calling this again replaces the set without
        // leaking it. Built-in texture numbers start at 1, shape numbers at 0.
        if (g_shapeTextures[k]) Graphics_FreeTexture(g_shapeTextures[k]);
        g_shapeTextures[k] = Graphics_CreateBuiltinTexture(k + 1);
    }
}

void Particle_FindShapeImages()
{
    for (int32_t k = 0; k < kParticleShapeCount; ++k) {
        const EmbeddedImage* image = EmbeddedImage_Find(kShapeNames[k], true);
        // A picture that is not found leaves null, which makes the drawing fall back to the
        // built-in texture of the same shape.
        g_shapeImages[k] = image ? image->entry : nullptr;
    }
}

void Particle_ForgetShapeImages()
{
    // Only the pointers are dropped, with nothing freed, and the built-in textures stay usable.
    for (TexturePageEntry*& image : g_shapeImages) image = nullptr;
}

void ParticleDraw_FreeTextures()
{
    for (int32_t k = 0; k < kParticleShapeCount; ++k) {
        if (g_shapeTextures[k]) Graphics_FreeTexture(g_shapeTextures[k]);
        g_shapeTextures[k] = nullptr;
        g_shapeImages[k] = nullptr;
    }
}

void ParticleSystem_Draw(int32_t system, uint32_t colour, float alpha)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    Matrix4x4 saved;
    if (s->globalSpace) {
        // Particles of a global-space system are stored in room coordinates.
        Graphics_GetMatrix(MATRIX_WORLD, &saved);
        Matrix4x4 identity;
        Matrix_Identity(&identity);
        Graphics_SetMatrix(MATRIX_WORLD, identity);
    }
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        const CParticleEmitter* e = s->emitters[i];
        if (!e->enabled) continue;
        // The end is exclusive in both directions. With 3 particles the forward run is 0, 1, 2 and
        // the backward run 2, 1, 0, stopping at -1; with none, neither run starts.
        if (s->oldToNew) ParticleSystem_DrawParticles(system, i, 0, e->count, 1, colour, alpha);
        else ParticleSystem_DrawParticles(system, i, e->count - 1, -1, -1, colour, alpha);
    }
    if (s->globalSpace) Graphics_SetMatrix(MATRIX_WORLD, saved);
}

void ParticleSystem_DrawParticles(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step,
                                  uint32_t colour, float alpha)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    // A step of 0 would never reach the end, so it is refused along with a missing system or
    // emitter.
    if (!s || !e || step == 0) return;
    RenderStateManager& rs = g_RenderStateManager;
    uint32_t saved[4];
    // The caller's blend states are read before any change, because leaving additive mode means
    // going back to these and not to a fixed default.
    for (int k = 0; k < 4; ++k) saved[k] = rs.GetState(kBlendStates[k]);
    bool additive = false;
    // Particles of other systems are stored relative to the system's position, so that is added
    // when drawing; global-space ones already hold their final coordinates.
    const float ox = s->globalSpace ? 0.0f : s->x, oy = s->globalSpace ? 0.0f : s->y;
    const bool cornerIds = GR_Draw_GetCornerIdMode();
    // White tints leave a particle's colour as it is (x 255 / 255).
    const bool plainColour = (s->colour & 0xFFFFFFu) == 0xFFFFFFu && (colour & 0xFFFFFFu) == 0xFFFFFFu;

    // What the particle before was drawn with, for runs of one type.
    int32_t lastType = INT32_MIN;
    const CParticleType* t = nullptr;
    CSprite* sprite = nullptr;
    TexturePageEntry* image = nullptr;
    GPUTexture* texture = nullptr;
    bool drawable = false;

    for (int32_t i = first; step > 0 ? i < end : i > end; i += step) {
        // Callers may pass a range larger than the emitter holds; indices outside it are passed
        // over instead of ending the loop.
        if (i < 0 || i >= e->count) continue;
        CParticle* p = e->particles[i];
        if (p->life <= 0) continue;
        // The type is looked up only when it changes between neighbours. A missing type leaves
        // drawable false, so the whole run is skipped without another lookup.
        if (p->type != lastType) {
            lastType = p->type;
            t = ParticleType_Get(p->type);
            sprite = nullptr;
            image = nullptr;
            texture = nullptr;
            drawable = false;
            if (!t) {
                // nothing to draw
            } else if (Sprite_Exists(t->sprite)) {
                // An existing sprite wins over the shape, even when it has no frames: then nothing
                // is drawn. The shape number is range-checked because it indexes the tables
                // directly.
                sprite = Sprite_GetByIndex(t->sprite);
                drawable = sprite->frameCount > 0;
            } else if (t->shape >= 0 && t->shape < kParticleShapeCount) {
                image = g_shapeImages[t->shape];
                if (!image) texture = g_shapeTextures[t->shape];
                drawable = image || texture;
            }
        }
        if (!drawable) continue;

        // Blend states are touched only where additive and ordinary types meet, so a run of one
        // kind costs no state changes.
        if (t->additive != additive) {
            if (t->additive) {
                rs.SetBlendModeKind(1);
            } else {
                for (int k = 0; k < 4; ++k) rs.SetState(kBlendStates[k], saved[k]);
            }
            additive = t->additive;
        }

        float angle = p->angle;
        if (t->angRelative) angle += Particle_Direction(p);
        // The angle uses twice the seed and the size uses it once, so the two wiggles are out of
        // step: at age 0 with seed 4, the angle factor is Tri(8) = 1 and the size factor Tri(4) =
        // 0.
        if (t->angWiggle != 0.0f) angle += Tri(p->age + 2 * p->seed) * t->angWiggle;
        float xs = p->xSize, ys = p->ySize;
        if (t->sizeXWiggle != 0.0f || t->sizeYWiggle != 0.0f) {
            const float w = Tri(p->age + p->seed);
            xs += w * t->sizeXWiggle;
            ys += w * t->sizeYWiggle;
        }
        // The scale is applied after the wiggle, so it stretches the wiggle as well: size 1,
        // wiggle 0.2 at its peak and scale 2 give 2.4.
        xs *= t->xScale;
        ys *= t->yScale;
        const uint32_t c = plainColour ? (p->colour & 0xFFFFFFu)
                                       : Colour_Multiply(s->colour, Colour_Multiply(p->colour, colour));
        const float a = s->alpha * p->alpha * alpha;
        const float px = p->x + ox, py = p->y + oy;

        if (sprite) sprite->Draw(double(p->frame), px, py, xs, ys, angle, c, a);
        else if (image) TPE_DrawExt(image, 32.0f, 32.0f, px, py, xs, ys, angle * kPi / 180.0f, c, a);
        else EmitShapeQuad(texture, px, py, xs, ys, angle, c, a, cornerIds);
    }
    // Needed when the last drawn particle was additive; otherwise that blending would carry over
    // to whatever is drawn next.
    if (additive)
        for (int k = 0; k < 4; ++k) rs.SetState(kBlendStates[k], saved[k]);
}
