#include "runner/code/Builtin.h"
#include "runner/gc/Nursery.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/JSNumber.h"
#include "runner/value/RValue.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "runner/value/ValueText.h"
#include <cstring>
#include <new>

namespace {

inline int32_t Low32(const RValue* v) { return int32_t(uint32_t(uint64_t(v->v64))); }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A string converts in the number getters only when its text starts with a decimal digit.
bool DigitStart(const RValue* v)
{
    const char* t = RValue_StringOrNull(v);
    return t && IsDigit(t[0]);
}

void TypeError(const RValue* arg, int index, const char* expecting)
{
    VM_Error("%s argument %d incorrect type (%s) expecting a %s", Code_CurrentFunctionName(), index + 1,
             RValue_KindName(arg), expecting);
}

// Converts a text or object argument to a number value (real or int64) through the script runtime's
// number conversion. False when the conversion failed (status 1) or an exception is unwinding.
bool ConvertToNumber(const RValue* arg, RValue* out, bool allowInt64)
{
    RValue_SetReal(out, 0.0);
    if (F_JS_ToNumber(out, arg, allowInt64) != 0) return false;
    uint32_t k = RValue_Kind(out);
    return k == VALUE_REAL || k == VALUE_INT64 || k == VALUE_INT32 || k == VALUE_BOOL;
}

} // namespace

// Every built-in reads its arguments through these getters, so the common cases (numbers) stay free
// of any value of their own: only the text and object conversions make one, in their own scope.

// real (> 0.5), bool (payload != 0), pointer and object (non-null), int32 and ref (> 0), int64 (> 0),
// undefined (false).
bool KZGB(const RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
        return v->val > 0.5;
    case VALUE_BOOL:
        return v->val != 0.0;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return v->ptr != nullptr;
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v) > 0;
    case VALUE_INT64:
        return v->v64 > 0;
    case VALUE_UNDEFINED:
        return false;
    default:
        TypeError(v, index, "Boolean (KZGB)");
        return false;
    }
}

// real and bool (narrowed); a text with a digit start, or of more than one character starting with
// '-' and a digit, and objects through the number conversion; int32 and ref; int64.
float KZGF(const RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_ToFloat(v->val);
    case VALUE_INT32:
    case VALUE_REF:
        return float(Low32(v));
    case VALUE_INT64:
        return float(v->v64);
    case VALUE_STRING: {
        const char* t = RValue_StringOrNull(v);
        bool ok = t && (IsDigit(t[0]) || (t[0] == '-' && IsDigit(t[1])));
        RValue n;
        if (ok && ConvertToNumber(v, &n, false)) return KZGF(&n, 0);
        break;
    }
    case VALUE_OBJECT: {
        RValue n;
        if (ConvertToNumber(v, &n, false)) return KZGF(&n, 0);
        break;
    }
    default:
        break;
    }
    TypeError(v, index, "Number (KZGF)");
    return 0.0f;
}

// real and bool (payload); a text with a digit start and objects through the number conversion;
// int32, ref and int64 converted.
double KZGR(const RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val;
    case VALUE_INT32:
    case VALUE_REF:
        return double(Low32(v));
    case VALUE_INT64:
        return double(v->v64);
    case VALUE_STRING: {
        RValue n;
        if (DigitStart(v) && ConvertToNumber(v, &n, false)) return KZGR(&n, 0);
        break;
    }
    case VALUE_OBJECT: {
        RValue n;
        if (ConvertToNumber(v, &n, false)) return KZGR(&n, 0);
        break;
    }
    default:
        break;
    }
    TypeError(v, index, "Number (KZGR)");
    return 0.0;
}

// real and bool truncated to int64 with the low 32 bits kept; texts with a digit start and objects
// through the number conversion; int32, int64 and ref: the low 32 bits.
namespace {
// Forced inline: KZGI32 is on every built-in call path and keeps its own body.
[[gnu::always_inline]] inline int32_t I32Of(const RValue* v, int index)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return int32_t(uint32_t(uint64_t(Real_TruncToInt64(v->val))));
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return Low32(v);
    case VALUE_STRING: {
        RValue n;
        if (DigitStart(v) && ConvertToNumber(v, &n, false)) return KZGI32(&n, 0);
        break;
    }
    case VALUE_OBJECT: {
        RValue n;
        if (ConvertToNumber(v, &n, false)) return KZGI32(&n, 0);
        break;
    }
    default:
        break;
    }
    TypeError(v, index, "Number (KZGI32)");
    return 0;
}
} // namespace

int32_t KZGI32(const RValue* args, int index) { return I32Of(&args[index], index); }
int32_t KZGI32Of(const RValue* value, int index) { return I32Of(value, index); }

// As KZGI32, except that a negative real is truncated to int32 (a non-negative one to int64, low
// 32 bits kept).
uint32_t KZGU32(const RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (v->val < 0) return uint32_t(Real_TruncToInt32(v->val));
        return uint32_t(uint64_t(Real_TruncToInt64(v->val)));
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return uint32_t(Low32(v));
    case VALUE_STRING: {
        RValue n;
        if (DigitStart(v) && ConvertToNumber(v, &n, false)) return KZGU32(&n, 0);
        break;
    }
    case VALUE_OBJECT: {
        RValue n;
        if (ConvertToNumber(v, &n, false)) return KZGU32(&n, 0);
        break;
    }
    default:
        break;
    }
    TypeError(v, index, "Number (KZGU32)");
    return 0;
}

// real and bool truncated; texts with a digit start and objects through the number conversion
// (int64 results allowed); int32 and ref sign-extended; int64.
int64_t KZGI64(const RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_TruncToInt64(v->val);
    case VALUE_INT32:
    case VALUE_REF:
        return int64_t(Low32(v));
    case VALUE_INT64:
        return v->v64;
    case VALUE_STRING: {
        RValue n;
        if (DigitStart(v) && ConvertToNumber(v, &n, true)) return KZGI64(&n, 0);
        break;
    }
    case VALUE_OBJECT: {
        RValue n;
        if (ConvertToNumber(v, &n, true)) return KZGI64(&n, 0);
        break;
    }
    default:
        break;
    }
    TypeError(v, index, "Number");
    return 0;
}

// A string gives its text (the empty text for a null record or text). real, array, pointer,
// undefined, object, int32, int64, bool and ref are printed into a small buffer that grows, and the
// text is copied into nursery memory, valid until the end of the frame.
const char* KZGS(const RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_STRING:
        return RValue_StringOrEmpty(v);
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        char start[16];
        start[0] = '\0';
        char* buffer = start;
        char* cursor = start;
        int32_t capacity = sizeof start;
        RValue_AppendText(&cursor, &buffer, &capacity, v, start);
        size_t len = size_t(cursor - buffer);
        auto* copy = static_cast<char*>(len < 0x7FFFFFFF ? Nursery_Alloc(int32_t(len + 1)) : nullptr);
        if (copy) {
            std::memcpy(copy, buffer, len);
            copy[len] = '\0';
        }
        if (buffer != start) MemoryManager_Free(buffer);
        return copy ? copy : "";
    }
    default:
        TypeError(v, index, "String (KZGS)");
        return "";
    }
}

void* KZGPointer(const RValue* args, int index)
{
    const RValue* v = &args[index];
    if (RValue_Kind(v) == VALUE_PTR) return v->ptr;
    TypeError(v, index, "Pointer");
    return nullptr;
}

// real truncated to int64; pointer and int64 the payload; int32 and ref sign-extended.
int64_t KZGPointerOrNumber(const RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
        return Real_TruncToInt64(v->val);
    case VALUE_PTR:
    case VALUE_INT64:
        return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
        return int64_t(Low32(v));
    default:
        TypeError(v, index, "Number or Pointer");
        return -1;
    }
}

ScriptArray* KZGArray(const RValue* args, int index, bool mustBeMutable)
{
    const RValue* v = &args[index];
    if (RValue_Kind(v) != VALUE_ARRAY) {
        VM_Error("%s :: argument %d is not an array", Code_CurrentFunctionName(), index);
        return nullptr;
    }
    if (mustBeMutable && v->arr && g_ValueArrayHooks.isImmutable && g_ValueArrayHooks.isImmutable(v->arr)) {
        VM_Error("%s :: argument %d cannot be an immutable array", Code_CurrentFunctionName(), index);
        return nullptr;
    }
    return v->arr;
}

// An object value (the exact kind word 6, no high bits) whose object is not an instance.
KZObjectBase* KZGStruct(const RValue* args, int index)
{
    const RValue* v = &args[index];
    if (v->kind == VALUE_OBJECT && Value_ObjectKind(v->obj) != 1) return v->obj;
    VM_Error("%s argument %d incorrect type (%s) needs to be a struct", Code_CurrentFunctionName(), index + 1,
             RValue_KindName(v));
    return nullptr;
}

// A method value is returned as it is; a real, int32, int64 or bool, or a script ref, that names a
// built-in or an existing script is turned into a method value by the `method` built-in (kept in
// nursery memory). A number naming no function is refused like any other non-function.
RValue* KZGMethod(RValue* args, int index, CInstance*, CInstance*)
{
    RValue* v = &args[index];
    uint32_t k = RValue_Kind(v);
    if (k == VALUE_OBJECT) {
        if (v->obj && Value_ObjectKind(v->obj) == 3) return v;
    } else if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL ||
               (k == VALUE_REF && int64_t(uint64_t(v->v64) >> 32) == kRefTagScript)) {
        if (g_ValueObjectHooks.makeMethod &&
            (!g_ValueObjectHooks.namesFunction || g_ValueObjectHooks.namesFunction(v))) {
            double function = k == VALUE_REF ? double(Low32(v)) : RValue_ToReal(v);
            void* slot = Nursery_Alloc(int32_t(sizeof(RValue)));
            if (slot) {
                auto* method = new (slot) RValue(); // frame lifetime: never destroyed
                g_ValueObjectHooks.makeMethod(method, function);
                return method;
            }
        }
    }
    VM_Error("%s :: argument %d is neither a method or a function", Code_CurrentFunctionName(), index);
    return nullptr;
}

namespace {

// Decodes a reference argument: undefined and objects are refused (unless optional), a ref must
// carry the expected tag, anything else is read as an integer.
int32_t DecodeRef(const RValue* args, int index, int64_t tag, bool optional)
{
    const RValue* v = &args[index];
    uint32_t k = RValue_Kind(v);
    if (k == VALUE_UNDEFINED || k == VALUE_OBJECT) {
        if (!optional)
            VM_Error("%s argument %d incorrect type (%s) expecting a %s", Code_CurrentFunctionName(), index + 1,
                     RValue_KindName(v), RValue_RefTypeName(tag));
        return -1;
    }
    if (k == VALUE_REF) {
        int64_t got = int64_t(uint64_t(v->v64) >> 32);
        if (got == tag) return Low32(v);
        if (!optional)
            VM_Error("%s argument %d incorrect type (%s) expecting a %s", Code_CurrentFunctionName(), index + 1,
                     RValue_RefTypeName(got), RValue_RefTypeName(tag));
        return -1;
    }
    return KZGI32(args, index);
}

} // namespace

int32_t KZGRef(const RValue* args, int index, int64_t tag, int32_t max, void* const* table, bool skipCheck,
               bool optional)
{
    int32_t ref = DecodeRef(args, index, tag, optional);
    if (!skipCheck && (ref < 0 || ref >= max || (table && !table[ref])))
        VM_Error("%s argument %d invalid reference to (%s) - requested %d max is %d", Code_CurrentFunctionName(),
                 index + 1, RValue_RefTypeName(tag), ref, max);
    return ref;
}

int32_t KZGRefCheck(const RValue* args, int index, int64_t tag, bool (*valid)(int32_t), bool skipCheck,
                    bool optional)
{
    int32_t ref = DecodeRef(args, index, tag, optional);
    if (!skipCheck && valid && !valid(ref))
        VM_Error("%s argument %d invalid reference to (%s) - requested %d", Code_CurrentFunctionName(), index + 1,
                 RValue_RefTypeName(tag), ref);
    return ref;
}
