// The arithmetic operators of the script language on values, as compiled code calls them. The kind
// of the result follows from the kinds of the operands: integers stay integers (int32 arithmetic
// wraps modulo 2^32, int64 modulo 2^64), reals win, bools count as reals, strings concatenate (+)
// or repeat (number * string), and anything else is a type error reported through VM_Error. When a
// report returns, the left operand keeps the state it had at the report (except where it had
// already become a real).
#pragma once
#include "runner/value/RValue.h"
#include <cstdint>

// Compound assignments: a is changed in place.
void RValue_AddAssign(RValue* a, const RValue* b);
void RValue_SubAssign(RValue* a, const RValue* b);
void RValue_MulAssign(RValue* a, const RValue* b);
void RValue_DivAssign(RValue* a, const RValue* b);
void RValue_ModAssign(RValue* a, const RValue* b);
void RValue_Increment(RValue* a);
void RValue_Decrement(RValue* a);
void RValue_AddAssignReal(RValue* a, double x);
void RValue_AddAssignInt32(RValue* a, int32_t n);
void RValue_AddAssignInt64(RValue* a, int64_t n);

// Binary forms: a copy of the left operand (references taken) to which the compound assignment is
// applied. An integer on the right stays an int32 value; an integer on the left becomes a real.
RValue RValue_Add(const RValue* a, const RValue* b);
RValue RValue_Sub(const RValue* a, const RValue* b);
RValue RValue_Mul(const RValue* a, const RValue* b);
RValue RValue_Div(const RValue* a, const RValue* b);
RValue RValue_AddReal(const RValue* a, double x);
RValue RValue_AddFloat(const RValue* a, float x);
RValue RValue_AddInt32(const RValue* a, int32_t n);
RValue RValue_SubInt32(const RValue* a, int32_t n);
RValue RValue_MulInt32(const RValue* a, int32_t n);
RValue RValue_ModInt32(const RValue* a, int32_t n);
RValue RValue_MulReal(const RValue* a, double x);
RValue RValue_DivReal(const RValue* a, double x);
RValue RValue_RealMul(double x, const RValue* b);
RValue RValue_RealDiv(double x, const RValue* b);
RValue RValue_Int32Add(int32_t n, const RValue* b);
RValue RValue_Int32Sub(int32_t n, const RValue* b);
RValue RValue_Int32Mul(int32_t n, const RValue* b);

// Reports "invalid type for <op> lhs=<text of a> (type=<kind>), rhs=<text of b> (type=<kind>)".
void RValue_InvalidTypeError(const char* op, const RValue* a, const RValue* b);
