// The graphics back end's script face for vertex formats and matrices: the vertex-format builder
// (begin, add elements, end, delete, describe) and the matrix built-ins (get and set the transform
// block, build, multiply, invert and apply matrices, and the scripts' matrix stack). The logic
// lives in runner/graphics (VertexFormat.h, Matrix.h, Transform.h); these wrappers check counts and
// types, convert arguments and build the script values they return.
#pragma once
#include "runner/code/Builtin.h"

// The reference type tag of a finished vertex format (its index is the format id).
constexpr int64_t kRefTagVertexFormat = 0x8000003;

// Registers the 12 vertex-format built-ins, then the 17 matrix built-ins, in their fixed order.
void Graphics_RegisterBuiltins();

// The scripts' matrix stack, emptied (top 0, slot 0 the identity); registration also does this.
void Graphics_ResetMatrixStack();

// matrix_set's core once the type is checked: kind 0 view, 1 projection, 2 world from an array of
// 16 numbers; reports a non-array or an array of another length.
void Graphics_SetMatrixFromArray(int kind, const RValue* value);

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

void F_MatrixGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixBuildIdentity(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixBuild(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixBuildLookAt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixBuildProjectionOrtho(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixBuildProjectionPerspective(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixBuildProjectionPerspectiveFov(RValue& result, CInstance* self, CInstance* other, int32_t argc,
                                           RValue* args);
void F_MatrixMultiply(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixInverse(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixTransformVertex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixStackPush(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixStackPop(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixStackSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixStackClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixStackTop(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MatrixStackIsEmpty(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
