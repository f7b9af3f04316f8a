// The vertex-format built-ins: the script face of the vertex-format builder (begin, add elements,
// end, delete, describe) in runner/graphics/VertexFormat.h. A finished format is named in scripts
// by a reference of the vertex-format type (its index is the format id) or the plain id number.
#pragma once
#include "runner/code/Builtin.h"

constexpr int64_t kRefTagVertexFormat = 0x8000003;

// Registers the 12 built-ins, in their fixed order, from vertex_format_begin to
// vertex_format_get_info.
void VertexFormat_RegisterBuiltins();

void F_VertexFormatBegin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatAddPosition(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatAddPosition3D(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatAddColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatAddNormal(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatAddTextcoord(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatAddCustom(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatEnd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VertexFormatGetInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
