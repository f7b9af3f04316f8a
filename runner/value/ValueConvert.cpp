/*
 * Turns a tagged value into a bool, integer, real, address or object pointer by switching on its
 * kind. Numeric kinds are cast and strings are parsed; for the int32, int64 and real targets a
 * script object first goes through ObjectToNumber, and its primitive result is sent through the
 * same routine again. A string without text is no error and quietly gives false or zero.
 * RValue_ToObject relies on RValue_ToInt64 for the id it looks up.
 */
#include "runner/value/ValueConvert.h"
#include "runner/value/Error.h"
#include "runner/value/JSNumber.h"
#include "runner/value/ParseNumber.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueHooks.h"
#include <cmath>
#include <cstdlib>

namespace {

// Reads only the low half of the payload, since a ref keeps its tag in the high half. An int64 of
// 4294967297 (2^32 + 1) therefore gives 1.
inline int32_t ConvertLow32(const RValue* v) { return int32_t(uint32_t(uint64_t(v->v64))); }

// An object converts through the script runtime's number conversion; the converted value is then
// converted again. Returns false (nothing more to do) when the conversion did not give a primitive.
bool ObjectToNumber(const RValue* v, RValue* out, bool allowInt64)
{
    if (F_JS_ToNumber(out, v, allowInt64) != 0) return false;
    // Refusing an object here keeps the callers' second conversion from entering their object case
    // again, so the recursion stops after one level.
    return RValue_Kind(out) != VALUE_OBJECT;
}

} // namespace

bool RValue_ToBool(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The limit is 0.5 and not zero: 0.5 itself, negative numbers and NaN are all false, 0.6
        // is true.
        return v->val > 0.5;
    case VALUE_STRING: {
        const char* text = RValue_StringOrNull(v);
        if (!text) return false;
        bool b = false;
        if (String_ParseBool(text, &b)) return b;
        VM_Error("unable to convert string \"%s\" to bool", text);
        return false;
    }
    case VALUE_ARRAY:
        VM_Error("bool argument is array");
        return false;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return v->ptr != nullptr;
    case VALUE_UNDEFINED:
        return false;
    case VALUE_INT32:
    case VALUE_REF:
        // Negative integers count as false, in line with the real case: -1 gives false.
        return ConvertLow32(v) > 0;
    case VALUE_INT64:
        return v->v64 > 0;
    case VALUE_UNSET:
        VM_Error("bool argument is unset");
        return false;
    default:
        VM_Error("bool argument incorrect type %d", int(RValue_Kind(v)));
        return false;
    }
}

int32_t RValue_ToInt32(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_TruncToInt32(v->val);
    case VALUE_STRING: {
        const char* text = RValue_StringOrNull(v);
        if (!text) return 0;
        int32_t n = 0;
        if (String_ParseInt32(text, &n)) return n;
        VM_Error("unable to convert string \"%s\" to integer", text);
        return 0;
    }
    case VALUE_ARRAY:
        VM_Error("I32 argument is array");
        return 0;
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_REF:
    case VALUE_INT64:
        // Wider payloads are cut to their low 32 bits, not clamped and not reported.
        return ConvertLow32(v);
    case VALUE_UNDEFINED:
        VM_Error("I32 argument is undefined");
        return 0;
    case VALUE_OBJECT: {
        RValue n;
        // An object that gives no number yields 0 without a further report from here.
        return ObjectToNumber(v, &n, false) ? RValue_ToInt32(&n) : 0;
    }
    case VALUE_UNSET:
        VM_Error("I32 argument is unset");
        return 0;
    default:
        VM_Error("I32 argument incorrect type %d", int(RValue_Kind(v)));
        return 0;
    }
}

int64_t RValue_ToInt64(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d = v->val;
        // NaN and the infinities are settled before the cast: NaN gives 0 and an infinity the
        // nearest end of the int64 range.
        if (std::isnan(d)) return 0;
        if (std::isinf(d)) return d > 0 ? INT64_MAX : INT64_MIN;
        return Real_TruncToInt64(d);
    }
    case VALUE_STRING: {
        const char* text = RValue_StringOrNull(v);
        if (!text) return 0;
        int64_t n = 0;
        if (String_ParseInt64(text, &n)) return n;
        VM_Error("unable to convert string \"%s\" to int64", text);
        return 0;
    }
    case VALUE_ARRAY:
        VM_Error("INT64 argument is array");
        return 0;
    case VALUE_PTR:
    case VALUE_INT64:
        return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
        // The low half is sign-extended, so an int32 of -1 stays -1 although its payload may have
        // a clear high half.
        return int64_t(ConvertLow32(v));
    case VALUE_UNDEFINED:
        VM_Error("I64 argument is undefined");
        return 0;
    case VALUE_OBJECT: {
        RValue n;
        // Passing true allows an int64 result, which would lose digits above 2^53 if it came back
        // as a real.
        return ObjectToNumber(v, &n, true) ? RValue_ToInt64(&n) : 0;
    }
    case VALUE_UNSET:
        VM_Error("I64 argument is unset");
        return 0;
    default:
        VM_Error("I64 argument incorrect type %d", int(RValue_Kind(v)));
        return 0;
    }
}

double RValue_ToReal(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val;
    case VALUE_STRING: {
        const char* text = RValue_StringOrNull(v);
        if (!text) return 0.0;
        double d = 0.0;
        if (String_ParseNumber(text, &d)) return d;
        VM_Error("unable to convert string \"%s\" to number", text);
        return 0.0;
    }
    case VALUE_INT32:
    case VALUE_REF:
        return double(ConvertLow32(v));
    case VALUE_INT64:
        // Above 2^53 in magnitude the nearest double is taken, so 9007199254740993 becomes
        // 9007199254740992.
        return double(v->v64);
    case VALUE_OBJECT: {
        RValue n;
        return ObjectToNumber(v, &n, false) ? RValue_ToReal(&n) : 0.0;
    }
    case VALUE_UNSET:
        VM_Error("REAL argument is unset");
        return 0.0;
    default: // array, pointer, undefined and the rest
        VM_Error("REAL argument incorrect type %s", RValue_KindName(v));
        return 0.0;
    }
}

int64_t RValue_ToPointer(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_TruncToInt64(v->val);
    case VALUE_STRING: {
        const char* text = RValue_StringOrNull(v);
        // Text is read as hexadecimal, with or without a leading 0x, up to the first character
        // that does not fit: "10" gives 16, and text without digits gives 0 with no report.
        return text ? int64_t(std::strtoull(text, nullptr, 16)) : 0;
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64:
        return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
        return int64_t(ConvertLow32(v));
    case VALUE_UNDEFINED:
        VM_Error("PTR argument is undefined");
        return 0;
    case VALUE_UNSET:
        VM_Error("PTR argument is unset");
        return 0;
    default:
        VM_Error("PTR argument incorrect type %d", int(RValue_Kind(v)));
        return 0;
    }
}

KZObjectBase* RValue_ToObject(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_OBJECT:
        return v->obj;
    case VALUE_REF: {
        // The high half tells what the ref designates; the low half is the index that
        // RValue_ToInt64 extracts below. Refs with other tags never reach the lookup.
        int64_t tag = int64_t(uint64_t(v->v64) >> 32);
        if (tag != kRefTagObject && tag != kRefTagInstance) return nullptr;
        break;
    }
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        break;
    default:
        return nullptr;
    }
    // Without an object module there is nothing to search, so numbers designate no object.
    if (!g_ValueObjectHooks.findByObjectOrId) return nullptr;
    return g_ValueObjectHooks.findByObjectOrId(RValue_ToInt64(v));
}
