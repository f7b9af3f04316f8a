// The matrix built-ins: get and set the transform block, build, multiply, invert and apply
// matrices, and the scripts' matrix stack. The logic lives in runner/graphics (Matrix.h,
// Transform.h); these wrappers check counts and types, convert arguments and build the arrays
// they return.
#pragma once
#include "runner/code/Builtin.h"

// Registers the 127 built-ins of the 3-D family in their fixed order: the 17 matrix built-ins
// (matrix_get to matrix_stack_is_empty), the 102 GPU-state built-ins (Function_GPU.h) and the 8
// light built-ins (Function_Light.h); and empties the matrix stack.
void Matrix3D_RegisterBuiltins();

// The scripts' matrix stack, emptied (top 0, slot 0 the identity).
void Graphics_ResetMatrixStack();

// matrix_set's core once the type is checked: kind 0 view, 1 projection, 2 world from an array of
// 16 numbers; reports a non-array or an array of another length.
void Graphics_SetMatrixFromArray(int kind, const RValue* value);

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
