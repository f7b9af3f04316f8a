// Compiled shader blobs from GLSL 330 sources: the writer derives the reflection tables the runner
// reads (constant buffers, variables with their std140 offsets, samplers, vertex inputs) and
// rewrites the source into the device code the blob carries.
//
// What a stage's source may hold at its top level, besides functions, `out` declarations and
// preprocessor lines:
// - `uniform <type> <name>[N];` (several declarators allowed): collected into one block per stage,
//   "kz_VSGlobals" or "kz_PSGlobals", at register 0;
// - `uniform <Block> { <members> } [instance];`: a block of its own, at the next register;
// - `uniform sampler2D <name>;` (any sampler type): a sampler at the next sampler register, 0 up;
// - vertex stage: `in <type> <name>;` vertex inputs, given attribute location k in order; the
//   semantic comes from the name: in_Position / POSITION, in_Colour / in_Color / COLOR,
//   in_Normal / NORMAL, in_TextureCoord / in_TexCoord / in_UV / TEXCOORD, and BLENDWEIGHT,
//   BLENDINDICES, PSIZE, TANGENT, BINORMAL, FOG, with a trailing number as the semantic index.
// Member types: float, int, uint, bool, their 2-4 vectors, mat2, mat3, mat4 and arrays of these.
// Offsets follow std140 with row-major matrices (the device's default layout); an array element
// takes a 16-byte register, and a variable's size runs to the end of its last element's data.
//
// The pixel stage's blocks and the members of its blocks without an instance name are renamed
// ("kz_ps_" prefix, by #define) so that a uniform both stages declare stays two uniforms: the
// runtime keeps one copy per stage and finds the vertex one first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kztools {

// Builds the blob of one stage; false with a message naming the line when the source is not of
// the accepted form.
bool Glsl_BuildBlob(const std::string& source, bool vertexStage, std::vector<uint8_t>& blob, std::string& error);

}  // namespace kztools
