/*
 * Gives scripts matrix functions by reading arrays of 16 numbers into float matrices, handing
 * those to the graphics code and packing the answer into a new array. Built-ins that take
 * arguments check them first, convert into locals, and touch the result or shared state last, so a
 * refused call leaves both as they were. Two things outlive a call: the current transforms,
 * reached through the Graphics functions, and one matrix stack used by the stack built-ins.
 * Registration empties that stack and then adds the functions in a fixed order.
 */
#include "runner/function/Function_Matrix3D.h"

#include "runner/function/Function_GPU.h"
#include "runner/function/Function_Light.h"

#include <cmath>

#include "runner/code/Code_Function.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/Transform.h"

namespace {

// One stack serves the whole program, so a push left without its pop is still there for the next
// script that uses the stack.
CMatrixStack g_matrixStack;

// The two failures stay apart because the callers word their error messages differently for a
// wrong type and a wrong length.
enum class EMatrixRead { Ok, NotArray, WrongLength };

// Reads a script matrix (an array of 16 numbers, row-major); elements that are not reals go
// through the runtime's number conversion.
EMatrixRead ReadMatrix(const RValue* value, Matrix4x4* out)
{
    if (RValue_Kind(value) != VALUE_ARRAY) return EMatrixRead::NotArray;
    ScriptArray* a = value->arr;
    // An array value with no array behind it counts as a wrong length. The 16 numbers must be
    // flat: four rows of four make an array of length 4 and are refused.
    if (!a || a->length != 16) return EMatrixRead::WrongLength;
    // Narrowing to float loses digits, so a script that stores 0.1 in a matrix and reads it back
    // gets about 0.100000001.
    for (int i = 0; i < 16; ++i) out->m[i] = float(RValue_AsReal(&a->items[i]));
    return EMatrixRead::Ok;
}

// A new array of reals as the result.
void SetRealArray(RValue& result, const float* values, int count)
{
    // The old value is released before the slot is turned into an array. The numbers must
    // therefore not live in storage that result owns; callers here pass separate float matrices.
    RValue_Free(&result);
    Array_MakeValue(&result, nullptr);
    // Filled from the end so the array grows once.
    for (int i = count - 1; i >= 0; --i) {
        RValue v;
        RValue_SetReal(&v, double(values[i]));
        Array_SetElement(&result, &v, nullptr, i);
    }
}

void SetMatrixResult(RValue& result, const Matrix4x4& m) { SetRealArray(result, m.m, 16); }

} // namespace

// ---- matrix built-ins --------------------------------------------------------------------------

void Graphics_ResetMatrixStack() { g_matrixStack.Clear(); }

// The kind goes through unchecked, so a caller must have limited it to 0 to 2, as matrix_set does.
// The array is read completely into a local first, and a bad one leaves the current transform
// alone.
void Graphics_SetMatrixFromArray(int kind, const RValue* value)
{
    Matrix4x4 m;
    switch (ReadMatrix(value, &m)) {
    case EMatrixRead::NotArray: VM_ErrorText("Illegal argument type, expecting matrix"); return;
    case EMatrixRead::WrongLength: VM_ErrorText("Illegal matrix"); return;
    case EMatrixRead::Ok: break;
    }
    Graphics_SetMatrixFromFloats(kind, m);
}

void F_MatrixGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A missing argument becomes -1, which the range check below refuses with the same message as
    // a wrong type.
    int32_t type = argc >= 1 ? KZGI32(args, 0) : -1;
    if (type < 0 || type > 2) {
        VM_ErrorText("Illegal matrix type");
        return;
    }
    // The script receives a copy of the numbers. Changing that array has no effect on the
    // transform until it is passed to matrix_set.
    SetMatrixResult(result, *Graphics_GetMatrixPointer(type));
}

void F_MatrixSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t type = argc >= 1 ? KZGI32(args, 0) : -1;
    if (type < 0 || type > 2) {
        VM_ErrorText("Illegal matrix type");
        return;
    }
    // This must come before args[1] is touched, since a call with one argument has no second
    // element to read.
    if (argc < 2) {
        VM_ErrorText("Illegal argument type, expecting matrix");
        return;
    }
    Graphics_SetMatrixFromArray(type, &args[1]);
}

void F_MatrixBuildIdentity(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Matrix4x4 m;
    Matrix_Identity(&m);
    SetMatrixResult(result, m);
}

void F_MatrixBuild(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The count must match exactly here, while the look-at and projection builders below accept
    // extra arguments and ignore them.
    if (argc != 9) {
        VM_ErrorText("Illegal argument count or type");
        return;
    }
    Matrix4x4 m;
    Matrix_Build(&m, KZGF(args, 0), KZGF(args, 1), KZGF(args, 2), KZGF(args, 3), KZGF(args, 4), KZGF(args, 5),
                 KZGF(args, 6), KZGF(args, 7), KZGF(args, 8));
    SetMatrixResult(result, m);
}

void F_MatrixBuildLookAt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 9) {
        VM_ErrorText("Illegal argument count or type");
        return;
    }
    // The nine numbers are three x, y, z triples: the eye position, the point looked at and the up
    // direction.
    const float from[3] = {KZGF(args, 0), KZGF(args, 1), KZGF(args, 2)};
    const float to[3] = {KZGF(args, 3), KZGF(args, 4), KZGF(args, 5)};
    const float up[3] = {KZGF(args, 6), KZGF(args, 7), KZGF(args, 8)};
    Matrix4x4 m;
    Matrix_BuildLookAt(&m, from, to, up);
    SetMatrixResult(result, m);
}

void F_MatrixBuildProjectionOrtho(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 4) {
        VM_ErrorText("Illegal argument count or type");
        return;
    }
    Matrix4x4 m;
    Matrix_BuildOrtho(&m, KZGF(args, 0), KZGF(args, 1), KZGF(args, 2), KZGF(args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixBuildProjectionPerspective(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 4) {
        VM_ErrorText("Illegal argument count or type");
        return;
    }
    float w = KZGF(args, 0), h = KZGF(args, 1);
    // A perspective matrix scales by the inverse of width and height, so zero has no usable
    // answer. The test follows the narrowing to float, so a tiny double such as 1e-60 is refused
    // too.
    if (w == 0.0f || h == 0.0f) {
        VM_ErrorText("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix4x4 m;
    Matrix_BuildPerspective(&m, w, h, KZGF(args, 2), KZGF(args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixBuildProjectionPerspectiveFov(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 4) {
        VM_ErrorText("Illegal argument count or type");
        return;
    }
    float fov = KZGF(args, 0), aspect = KZGF(args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        VM_ErrorText("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix4x4 m;
    // Scripts give the angle in degrees and the builder gets radians: 60 goes in as about 1.047.
    Matrix_BuildPerspectiveFov(&m, fov * kDegToRad, aspect, KZGF(args, 2), KZGF(args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixMultiply(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 2) {
        VM_Error("Illegal argument count expected 2 got %d", argc);
        return;
    }
    Matrix4x4 a, b;
    // The first pass fills a and the second b. A failure in either returns before anything is
    // multiplied.
    for (int i = 0; i < 2; ++i) {
        switch (ReadMatrix(&args[i], i == 0 ? &a : &b)) {
        case EMatrixRead::NotArray: VM_ErrorText("Illegal argument type expected array"); return;
        case EMatrixRead::WrongLength: VM_ErrorText("Illegal matrix expected array with 16 elements"); return;
        case EMatrixRead::Ok: break;
        }
    }
    // The product goes to a third matrix, so neither operand is overwritten while it is still
    // being read. Operand order matters, as a x b generally differs from b x a.
    Matrix4x4 out;
    Matrix_Multiply(&out, &a, &b);
    SetMatrixResult(result, out);
}

void F_MatrixInverse(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        VM_Error("matrix_inverse: Illegal argument count expected 1 got %d", argc);
        return;
    }
    Matrix4x4 m;
    switch (ReadMatrix(&args[0], &m)) {
    case EMatrixRead::NotArray: VM_ErrorText("matrix_inverse: Illegal argument type expected array"); return;
    case EMatrixRead::WrongLength:
        VM_ErrorText("matrix_inverse: Illegal matrix expected array with 16 elements");
        return;
    case EMatrixRead::Ok: break;
    }
    // When the inversion reports failure, no array is made and result keeps the value it had on
    // entry.
    if (Matrix_Invert(&m)) SetMatrixResult(result, m);
}

// (x, y, z, 1) x m as three numbers, or (x, y, z, w) x m as four when w is given.
void F_MatrixTransformVertex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 4) {
        VM_ErrorText("Illegal argument count or type");
        return;
    }
    Matrix4x4 m;
    switch (ReadMatrix(&args[0], &m)) {
    case EMatrixRead::NotArray: VM_ErrorText("Illegal argument type"); return;
    case EMatrixRead::WrongLength: VM_ErrorText("Illegal matrix expected array with 16 elements"); return;
    case EMatrixRead::Ok: break;
    }
    // With w at 1 the matrix's translation row applies in full, which suits a position; a script
    // can pass 0 to transform a direction without it.
    const float in[4] = {KZGF(args, 1), KZGF(args, 2), KZGF(args, 3), argc >= 5 ? KZGF(args, 4) : 1.0f};
    float out[4];
    Matrix_TransformVec4(&m, in, out);
    // The fourth component is computed in both cases but is dropped for a four-argument call. The
    // other three are not divided by it, so after a projection the script must do that itself.
    SetRealArray(result, out, argc >= 5 ? 4 : 3);
}

void F_MatrixStackPush(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Indices start at 0, so a top at kSlots - 1 means the last slot is taken. Checking before the
    // argument is read means a full stack is reported even when the matrix is bad as well.
    if (g_matrixStack.TopIndex() >= CMatrixStack::kSlots - 1) {
        VM_ErrorText("matrix_stack_push() - stack is full");
        return;
    }
    if (argc < 1) {
        g_matrixStack.Push(nullptr);
        return;
    }
    Matrix4x4 m;
    switch (ReadMatrix(&args[0], &m)) {
    case EMatrixRead::NotArray: VM_ErrorText("matrix_stack_push() - argument must be matrix"); return;
    case EMatrixRead::WrongLength: VM_ErrorText("matrix_stack_push() - matrix not valid"); return;
    case EMatrixRead::Ok: break;
    }
    g_matrixStack.Push(&m);
}

void F_MatrixStackPop(RValue&, CInstance*, CInstance*, int32_t, RValue*) { g_matrixStack.Pop(); }

void F_MatrixStackSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Because the kind is settled here, a failed read below can only mean a wrong length, which is
    // why one message is enough there.
    if (argc != 1 || RValue_Kind(&args[0]) != VALUE_ARRAY) {
        VM_ErrorText("matrix_stack_set() - expects matrix");
        return;
    }
    Matrix4x4 m;
    if (ReadMatrix(&args[0], &m) != EMatrixRead::Ok) {
        VM_ErrorText("matrix_stack_set() - Illegal matrix");
        return;
    }
    g_matrixStack.SetTop(m);
}

void F_MatrixStackClear(RValue&, CInstance*, CInstance*, int32_t, RValue*) { g_matrixStack.Clear(); }

void F_MatrixStackTop(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetMatrixResult(result, g_matrixStack.Top());
}

void F_MatrixStackIsEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The answer is a real, 1 or 0, not a boolean value.
    RValue_SetReal(&result, g_matrixStack.IsEmpty() ? 1.0 : 0.0);
}

// The order is part of the behaviour: compiled code calls built-ins by index. The GPU-state built-ins and then the
// light built-ins follow the matrices (127 in all); registering also empties the matrix stack.
void Matrix3D_RegisterBuiltins()
{
    // The last column is the declared argument count, not the limit a routine applies:
    // matrix_stack_push is listed with 0 yet reads an optional matrix, and matrix_transform_vertex
    // with 4 yet reads an optional w. A row inserted in the middle shifts the index of those after
    // it.
    static const struct {
        const char* name;
        BuiltinRoutine routine;
        int32_t argc;
    } kTable[] = {
        {"matrix_get", F_MatrixGet, 1},
        {"matrix_set", F_MatrixSet, 2},
        {"matrix_build_identity", F_MatrixBuildIdentity, 0},
        {"matrix_build", F_MatrixBuild, 9},
        {"matrix_build_lookat", F_MatrixBuildLookAt, 9},
        {"matrix_build_projection_ortho", F_MatrixBuildProjectionOrtho, 4},
        {"matrix_build_projection_perspective", F_MatrixBuildProjectionPerspective, 4},
        {"matrix_build_projection_perspective_fov", F_MatrixBuildProjectionPerspectiveFov, 4},
        {"matrix_multiply", F_MatrixMultiply, 2},
        {"matrix_inverse", F_MatrixInverse, 1},
        {"matrix_transform_vertex", F_MatrixTransformVertex, 4},
        {"matrix_stack_push", F_MatrixStackPush, 0},
        {"matrix_stack_pop", F_MatrixStackPop, 0},
        {"matrix_stack_set", F_MatrixStackSet, 1},
        {"matrix_stack_clear", F_MatrixStackClear, 0},
        {"matrix_stack_top", F_MatrixStackTop, 0},
        {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0},
    };
    g_matrixStack.Clear();
    for (const auto& f : kTable) Code_Function_Add(f.name, f.routine, f.argc, false);
    GPUState_RegisterBuiltins();
    Light_RegisterBuiltins();
}
