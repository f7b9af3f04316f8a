// Drawing particle systems: each particle's texture (its type's sprite, the game's own image of the
// shape, or the runner's built-in shape texture), the drawn wiggles, colours and blending, and the
// geometry into the vertex batch.
//
// Built-in shapes go straight into the batch as six vertices each, so a run of particles with the
// same texture and blend state is one draw; the additive blend state is switched only where a run
// of additive particles starts or ends.
//
// Main thread, inside the room drawing or a draw event.
#pragma once
#include <cstdint>

struct GPUTexture;
struct TexturePageEntry;

constexpr int32_t kParticleShapeCount = 14;

// The name of shape n ("pt_shape_pixel" ... "pt_shape_snow"), null outside 0-13.
const char* Particle_ShapeName(int32_t shape);

// Draws every enabled emitter of an existing system, tinted by colour and alpha.
void ParticleSystem_Draw(int32_t system, uint32_t colour, float alpha);
// Draws one emitter's particles at first, first + step, ... up to (not including) end.
void ParticleSystem_DrawParticles(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step,
                                  uint32_t colour, float alpha);

// Start-up: the shape textures from the runner's built-in images 1-14.
void Particle_CreateShapeTextures();
// After the EMBI chunk: the game's own shape images ("pt_shape_..." names, matched as substrings).
void Particle_FindShapeImages();
// Start of a data load: the previous game's images are forgotten (a game without EMBI has none).
void Particle_ForgetShapeImages();
// What shape n draws with (tests): the embedded image, else the built-in texture.
const TexturePageEntry* Particle_ShapeImage(int32_t shape);
GPUTexture* Particle_ShapeTexture(int32_t shape);
