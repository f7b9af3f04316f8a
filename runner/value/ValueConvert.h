// Runtime conversions of values to plain numbers, truth values and pointers, as compiled code, the
// interpreter and the operators use them. Every failure goes through VM_Error; when the report
// returns the routine gives the fallback: false, 0, 0, 0.0 and a null pointer.
#pragma once
#include "runner/value/RValue.h"
#include <cstdint>

class KZObjectBase;

bool RValue_ToBool(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
double RValue_ToReal(const RValue* v);
int64_t RValue_ToPointer(const RValue* v);

inline double RValue_AsReal(const RValue* v) { return RValue_Kind(v) == VALUE_REAL ? v->val : RValue_ToReal(v); }
inline int32_t RValue_AsInt32(const RValue* v) { return RValue_ToInt32(v); }
inline int64_t RValue_AsInt64(const RValue* v) { return RValue_ToInt64(v); }
inline bool RValue_AsBool(const RValue* v) { return RValue_ToBool(v); }

// The script object a value designates: an object value's pointer; for an object or instance ref,
// a real, int32, int64 or bool, the instance found by object index or id; else null.
KZObjectBase* RValue_ToObject(const RValue* v);
