// The numeric built-ins: rounding, powers and logarithms, trigonometry in radians and degrees,
// aggregates of any number of arguments, 2-D and 3-D geometry and the comparison epsilon; and the
// direct-call forms compiled code calls with plain numbers. Registered by the math module's table
// (BuiltinTables.h).
//
// Precision is part of the behaviour: the geometry functions marked "single precision" read their
// arguments as floats, compute in floats and widen the result; the rest compute in doubles.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

struct RValue;

// ---- direct-call forms (no argument decoding; results as the built-ins') ----

double Builtin_Abs(double x);
double Builtin_Sign(double x);
double Builtin_Clamp(double value, double low, double high);
float Builtin_LengthdirX(float length, float direction);
float Builtin_LengthdirY(float length, float direction);
float Builtin_PointDirection(float x1, float y1, float x2, float y2);
// The least / greatest of count values, copied into result with its kind (strings and arrays shared).
RValue& Builtin_Min(RValue& result, int32_t count, RValue** values);
RValue& Builtin_Max(RValue& result, int32_t count, RValue** values);
double Math_DegToRad(double degrees);
// round: ties to even; NaN and infinities unchanged; a value outside the 64-bit range gives 0.
double Math_Round(double x);

// Gives the one-argument math built-ins their numeric forms in the registry (after the table's rows
// are registered).
void Math_RegisterRealForms();

KZ_BUILTIN(F_abs);
KZ_BUILTIN(F_round);
KZ_BUILTIN(F_floor);
KZ_BUILTIN(F_ceil);
KZ_BUILTIN(F_frac);
KZ_BUILTIN(F_sign);
KZ_BUILTIN(F_sqrt);
KZ_BUILTIN(F_sqr);
KZ_BUILTIN(F_power);
KZ_BUILTIN(F_exp);
KZ_BUILTIN(F_ln);
KZ_BUILTIN(F_log2);
KZ_BUILTIN(F_log10);
KZ_BUILTIN(F_logn);
KZ_BUILTIN(F_sin);
KZ_BUILTIN(F_cos);
KZ_BUILTIN(F_tan);
KZ_BUILTIN(F_arcsin);
KZ_BUILTIN(F_arccos);
KZ_BUILTIN(F_arctan);
KZ_BUILTIN(F_arctan2);
KZ_BUILTIN(F_dsin);
KZ_BUILTIN(F_dcos);
KZ_BUILTIN(F_dtan);
KZ_BUILTIN(F_darcsin);
KZ_BUILTIN(F_darccos);
KZ_BUILTIN(F_darctan);
KZ_BUILTIN(F_darctan2);
KZ_BUILTIN(F_degtorad);
KZ_BUILTIN(F_radtodeg);
KZ_BUILTIN(F_min);
KZ_BUILTIN(F_max);
KZ_BUILTIN(F_mean);
KZ_BUILTIN(F_median);
KZ_BUILTIN(F_clamp);
KZ_BUILTIN(F_lerp);
KZ_BUILTIN(F_point_distance);
KZ_BUILTIN(F_point_distance_3d);
KZ_BUILTIN(F_point_direction);
KZ_BUILTIN(F_lengthdir_x);
KZ_BUILTIN(F_lengthdir_y);
KZ_BUILTIN(F_dot_product);
KZ_BUILTIN(F_dot_product_3d);
KZ_BUILTIN(F_dot_product_normalised);
KZ_BUILTIN(F_dot_product_3d_normalised);
KZ_BUILTIN(F_angle_difference);
KZ_BUILTIN(F_math_set_epsilon);
KZ_BUILTIN(F_math_get_epsilon);
