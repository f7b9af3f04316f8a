// The units' side of the compiled-code contract: the reference tables and the call and variable
// helpers the units use.
#include "game/core/Contract.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "runner/code/CodeAccess.h"
#include "runner/function/Function_Math.h"
#include "runner/function/Function_Random.h"
#include "runner/function/Function_Run.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/DrawState.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/instance/With.h"
#include "runner/motion/Command_Motion.h"
#include "runner/sprite/Primitives.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/Compare.h"
#include "runner/vm/VM_Errors.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueText.h"

namespace game {
namespace {

constexpr int32_t kWhole = INT32_MIN;  // no array index: the whole value
constexpr int kMaxArgs = 16;           // the most arguments a unit passes a built-in
constexpr int32_t kNoone = -4;          // the id of no instance

// Function-local so that references declared in any unit file find them constructed.
std::vector<FunctionRef*>& Functions()
{
    static std::vector<FunctionRef*> list;
    return list;
}
std::vector<VariableRef*>& Variables()
{
    static std::vector<VariableRef*> list;
    return list;
}
std::vector<VariableRef*>& Globals()
{
    static std::vector<VariableRef*> list;
    return list;
}

// Fills the argument pointer array of a call; false (after the script error) for too many.
bool ArgPointers(const char* kind, const char* name, std::initializer_list<Arg> args, RValue** ptrs)
{
    if (args.size() > size_t(kMaxArgs)) {
        VM_Error("%s%s called with %zu arguments, more than %d", kind, name, args.size(), kMaxArgs);
        return false;
    }
    int n = 0;
    for (const Arg& a : args) ptrs[n++] = const_cast<RValue*>(&a.v);
    return true;
}

// Calls a built-in into `result` (undefined beforehand). A name this runner does not know keeps
// index -1 after linking: a script error, never a call through a bad table entry (the report may
// return: then the result stays undefined and false is returned). So is a call with more arguments
// than the call's table holds.
bool CallInto(CInstance* self, CInstance* other, const Builtin& fn, std::initializer_list<Arg> args, RValue* result)
{
    if (fn.ref.index < 0) {
        VM_Error("built-in %s is not in this runner", fn.ref.name);
        return false;
    }
    RValue* ptrs[kMaxArgs];
    if (!ArgPointers("built-in ", fn.ref.name, args, ptrs)) return false;
    VM_CallBuiltin(self, other, result, int(args.size()), fn.ref.index, ptrs);
    return true;
}

}  // namespace

Builtin::Builtin(const char* name) : ref{name, -1} { Functions().push_back(&ref); }
Variable::Variable(const char* name) : ref{name, -1} { Variables().push_back(&ref); }
Global::Global(const char* name) : ref{name, -1}, shared(&ref)
{
    for (VariableRef* known : Globals())
        if (std::strcmp(known->name, name) == 0) {
            shared = known;
            return;
        }
    Globals().push_back(&ref);
}

FunctionRef** Contract_Functions()
{
    static std::vector<FunctionRef*> table;
    table = Functions();
    table.push_back(nullptr);
    return table.data();
}

VariableRef** Contract_Variables()
{
    // The globals first: the link gives the first Contract_GlobalCount() entries global slots.
    static std::vector<VariableRef*> table;
    table = Globals();
    table.insert(table.end(), Variables().begin(), Variables().end());
    table.push_back(nullptr);
    return table.data();
}

int32_t Contract_VariableCount() { return int32_t(Variables().size()); }
int32_t Contract_GlobalCount() { return int32_t(Globals().size()); }

void Contract_FillLink(CompiledCodeLink* link, CompiledFunctionEntry* units, int32_t unitCount, CompiledPassFn* passes,
                       ScriptTraceFrame** traceHead)
{
    link->unitCount = unitCount;
    link->units = units;
    link->functions = Contract_Functions();
    link->variables = Contract_Variables();
    link->globalVariableCount = Contract_GlobalCount();
    link->instanceVariableCount = Contract_VariableCount();
    link->traceHead = traceHead;
    link->unitPasses = passes;
}

RValue Call(CInstance* self, CInstance* other, const Builtin& fn, std::initializer_list<Arg> args)
{
    RValue result;
    CallInto(self, other, fn, args, &result);
    return result;
}

RValue CallFn(CInstance* self, CInstance* other, CompiledScriptFn fn, std::initializer_list<Arg> args)
{
    RValue result;
    RValue* ptrs[kMaxArgs];
    if (!ArgPointers("a game function", "", args, ptrs)) return result;
    fn(self, other, result, int(args.size()), ptrs);
    return result;
}

const RValue kMissingParam;

namespace {

RValue GetGlobalWhole(const Global& var)
{
    RValue out;
    Variable_Global_GetValue(var.Slot(), kWhole, &out, false, false);
    return out;
}

// A negative element index (INT32_MIN, the runtime's whole value, among them): refused, with the
// error a unit's global[index] read gets from the runtime's element read of the global's value
// (an index outside the array, or a value that is no array). True when refused.
bool GlobalIndexRefused(const Global& var, int32_t index)
{
    if (index >= 0) return false;
    const RValue* v = GlobalIn(var);
    CheckedElementOrError(v ? *v : RValue(), index);
    return true;
}

}  // namespace

RValue GetGlobal(const Global& var) { return GetGlobalWhole(var); }
double GetGlobalReal(const Global& var)
{
    // A number read in place; anything else (a text spelling one, an unset global) through the
    // general read and its conversion, with its reports.
    if (const RValue* v = GlobalIn(var)) {
        const uint32_t kind = RValue_Kind(v);
        if (kind == VALUE_REAL || kind == VALUE_BOOL) return v->val;
    }
    RValue v = GetGlobal(var);
    return RValue_ToReal(&v);
}

const RValue* GlobalIn(const Global& var)
{
    KZObjectBase* g = GC_GetGlobalObject();
    if (!g || !(g->slots || g->numSlots > 0)) return nullptr;
    const int32_t slot = var.Slot();
    if (g->slots && slot >= 0 && slot < g->numSlots) return &g->slots[slot];
    return g->FindMapVar(slot);
}
void SetGlobal(const Global& var, const Arg& value)
{
    Variable_Global_SetValue(var.Slot(), kWhole, const_cast<RValue*>(&value.v));
}

RValue GetGlobalAt(const Global& var, int32_t index)
{
    if (GlobalIndexRefused(var, index)) return RValue();
    Array_ClearIndexError();
    RValue out;
    Variable_Global_GetValue(var.Slot(), index, &out, false, false);
    if (ArrayIndexError.raised) {
        // Past the end of the global's array: the element read only notes the index, and its
        // stand-in 0 would pass for an element. The error the runtime's element read gives instead,
        // and nothing read.
        Array_ClearIndexError();
        const RValue* v = GlobalIn(var);
        CheckedElementOrError(v ? *v : RValue(), index);
        return RValue();
    }
    return out;
}

void SetGlobalAt(const Global& var, int32_t index, const Arg& value)
{
    if (GlobalIndexRefused(var, index)) return;
    Variable_Global_SetValue(var.Slot(), index, const_cast<RValue*>(&value.v));
}

RValue ElementOf(const RValue& array, int32_t index)
{
    const RValue* element = ElementAt(array, index);
    return element ? *element : RValue();
}

const RValue& CheckedElementOrError(const RValue& array, int32_t index)
{
    return *RValue_ArrayElement(const_cast<RValue*>(&array), index);
}

double CallReal(CInstance* self, CInstance* other, const Builtin& fn, std::initializer_list<Arg> args)
{
    // The result is a number nearly always (a test, a size, an id): read and dropped in place.
    union Result {
        RValue v;
        Result() : v() {}
        ~Result()
        {
            if (RValue_HoldsReference(&v)) v.~RValue();
        }
    } r;
    if (CallInto(self, other, fn, args, &r.v)) {
        const uint32_t kind = RValue_Kind(&r.v);
        if (kind == VALUE_REAL || kind == VALUE_BOOL) return r.v.val;
    }
    return RValue_ToReal(&r.v);
}

RValue Get(CInstance* self, const Variable& var)
{
    RValue out;
    Variable_GetValueDirect(static_cast<KZObjectBase*>(self), var.ref.slot, kWhole, &out, false, false);
    return out;
}

RValue IdOf(CInstance* self, const Variable& id)
{
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE) return Get(self, id);
    RValue out;
    out.flags = 0;
    out.kind = VALUE_REF;
    out.v64 = int64_t((uint64_t(kRefTagInstance) << 32) | uint64_t(uint32_t(self->id)));
    return out;
}

RValue GetBuiltinGlobal(const Variable& var)
{
    RValue out;
    Variable_BuiltIn_Get(nullptr, var.ref.slot, kWhole, &out);
    return out;
}

double GetReal(CInstance* self, const Variable& var) { return Code_GetReal(self, var.ref); }

RValue GetAt(CInstance* self, const Variable& var, int32_t index)
{
    RValue out;
    Variable_GetValueDirect(static_cast<KZObjectBase*>(self), var.ref.slot, index, &out, false, false);
    return out;
}

void Set(CInstance* self, const Variable& var, const Arg& value)
{
    if (RValue_Kind(&value.v) == VALUE_REAL) Code_SetReal(self, var.ref, value.v.val);
    else SetValue(self, var, value);
}

void SetValue(CInstance* self, const Variable& var, const Arg& value)
{
    Variable_SetValueDirect(static_cast<KZObjectBase*>(self), var.ref.slot, kWhole, const_cast<RValue*>(&value.v));
}

double GetRealOn(int32_t target, const Variable& var)
{
    RValue out = GetOn(target, var);
    return RValue_ToReal(&out);
}

RValue GetOn(int32_t target, const Variable& var)
{
    RValue out;
    Variable_GetValueById(target, var.ref.slot, kWhole, &out, false, false);
    return out;
}

const RValue& GetOnOwn(int32_t target, const OwnVariable& var, RValue& held)
{
    if (const RValue* in = OwnIn(InstanceById(target), var)) return *in;
    held = GetOn(target, var);
    return held;
}

void SetOn(int32_t target, const Variable& var, const Arg& value) { SetOnAt(target, var, kWhole, value); }

void SetOnAt(int32_t target, const Variable& var, int32_t index, const Arg& value)
{
    Variable_SetValueById(target, var.ref.slot, index, const_cast<RValue*>(&value.v));
}

const char* Text(const RValue& v) { return RValue_StringOrEmpty(&v); }
namespace {
Builtin b_string_form("string");
}  // namespace
std::string TextForm(CInstance* self, const RValue& v)
{
    return RValue_Kind(&v) == VALUE_STRING ? Text(v) : Text(Call(self, nullptr, b_string_form, {v}));
}
double RealConverted(const RValue& v) { return RValue_ToReal(&v); }
bool Equal(const RValue& a, const RValue& b) { return RValue_Equal(&a, &b); }
void ScriptError(const char* message) { VM_Error("%s", message); }
bool Less(const RValue& a, const RValue& b) { return RValue_Less(&a, &b); }
namespace {
// One of the runtime's comparisons applied to two reals, held as arguments are (set in place, and
// nothing to release): the game's crowds compare a few numbers per enemy every step.
template <bool (*Compare)(const RValue*, const RValue*)>
bool ComparedReals(double a, double b)
{
    const Arg x(a), y(b);
    return Compare(&x.v, &y.v);
}
}  // namespace
bool Less(double a, double b) { return ComparedReals<RValue_Less>(a, b); }
bool LessEq(double a, double b) { return ComparedReals<RValue_LessEqual>(a, b); }
bool Greater(double a, double b) { return ComparedReals<RValue_Greater>(a, b); }
bool GreaterEq(double a, double b) { return ComparedReals<RValue_GreaterEqual>(a, b); }
bool Equal(double a, double b) { return ComparedReals<RValue_Equal>(a, b); }

bool InstanceKnown(int32_t id) { return Instance_FindById(id) != nullptr; }

int32_t InstanceExistsById(const RValue& target)
{
    CInstance* reached;
    return InstanceExistsById(target, &reached);
}

int32_t InstanceExistsById(const RValue& target, CInstance** reached)
{
    *reached = nullptr;
    int64_t id;
    switch (RValue_Kind(&target)) {
    case VALUE_REF:
        id = int32_t(uint32_t(uint64_t(target.v64)));  // the low word, as the built-in reads a reference
        break;
    case VALUE_REAL:
        if (!(target.val >= kFirstInstanceId && target.val < 2147483648.0)) return -1;
        id = int64_t(target.val);  // truncated, as the built-in converts a number
        break;
    default:
        return -1;
    }
    if (id < kFirstInstanceId) return -1;
    CInstance* i = Instance_FindById(int32_t(id));
    if (i && !(i->instFlags & kInstGone)) *reached = i;
    return i && InstanceLive(i) ? 1 : 0;
}

bool InstanceLive(const CInstance* self) { return self && !(self->instFlags & kInstInactive); }

CInstance* InstanceById(int32_t id)
{
    if (id < kFirstInstanceId) return nullptr;
    CInstance* i = Instance_FindById(id);
    return i && !(i->instFlags & kInstGone) ? i : nullptr;
}

double RandomReal(double n) { return Builtin_Random(n); }

RValue InstanceNearest(double x, double y, int32_t object)
{
    const CInstance* nearest = Command_InstanceNearest(Real_ToFloat(x), Real_ToFloat(y), object);
    RValue out;
    out.flags = 0;
    out.kind = VALUE_REF;
    out.v64 = int64_t((uint64_t(kRefTagInstance) << 32) | uint64_t(uint32_t(nearest ? nearest->id : kNoone)));
    return out;
}

void MoveTowardsPoint(CInstance* self, double x, double y, double speed)
{
    Command_MoveTowardsPoint(self, Real_ToFloat(x), Real_ToFloat(y), Real_ToFloat(speed));
}

double PointDistance(double x1, double y1, double x2, double y2)
{
    const float dx = Real_ToFloat(x2) - Real_ToFloat(x1);
    const float dy = Real_ToFloat(y2) - Real_ToFloat(y1);
    return double(std::sqrt(dx * dx + dy * dy));
}

int32_t PlaceMeetingId(CInstance* self, double x, double y, const RValue& target)
{
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE) return -1;
    int32_t id;
    switch (RValue_Kind(&target)) {
    case VALUE_REF:
        // Only an instance reference names an instance id (an object's or a tilemap's is walked
        // by the built-in).
        if (int64_t(uint64_t(target.v64) >> 32) != kRefTagInstance) return -1;
        id = int32_t(uint32_t(uint64_t(target.v64)));
        break;
    case VALUE_REAL:
        // A number is the built-in's 32-bit target (truncated); -1 and -2 (self, other) are below.
        if (!(target.val >= kFirstInstanceId && target.val < 2147483648.0)) return -1;
        id = int32_t(target.val);
        break;
    default:
        return -1;
    }
    if (id < kFirstInstanceId) return -1;
    return Command_InstancePlace(self, Real_ToFloat(x), Real_ToFloat(y), id) ? 1 : 0;
}

int64_t Int64Of(double v)
{
    RValue r;
    RValue_SetReal(&r, v);
    return RValue_ToInt64(&r);
}

namespace {
// A colour or kind argument as the drawing built-ins read a number: truncated to 64 bits, its low
// 32 kept.
uint32_t Low32Of(double v) { return uint32_t(uint64_t(Real_TruncToInt64(v))); }
}  // namespace

void DrawRectangleColour(double x1, double y1, double x2, double y2, double colour, bool outline)
{
    const uint32_t c = Low32Of(colour);
    GR_Draw_Rectangle_Color(Real_ToFloat(x1), Real_ToFloat(y1), Real_ToFloat(x2), Real_ToFloat(y2), c, c, c, c, outline);
}

double MergeColour(double a, double b, double amount) { return double(Colour_Merge(Low32Of(a), Low32Of(b), Real_ToFloat(amount))); }

void DrawSetColour(double colour) { GR_Draw_Set_Color(Low32Of(colour)); }
void DrawSetAlpha(double alpha) { GR_Draw_Set_Alpha(Real_ToFloat(alpha)); }

double LengthdirX(double length, double direction) { return double(Builtin_LengthdirX(Real_ToFloat(length), Real_ToFloat(direction))); }
double LengthdirY(double length, double direction) { return double(Builtin_LengthdirY(Real_ToFloat(length), Real_ToFloat(direction))); }

void DrawPrimitiveBegin(double kind) { GR_Draw_Primitive_Begin(int32_t(Low32Of(kind)), -1); }
void DrawVertex(double x, double y) { GR_Draw_Vertex(Real_ToFloat(x), Real_ToFloat(y)); }
void DrawPrimitiveEnd() { GR_Draw_Primitive_End(); }

namespace {

// The placeholder substitution of a constant format for a number of values, worked out once: the
// substitution reads only the format (a value's text is inserted as it is, never read again), so
// its result is the format's pieces with value texts between them, the same for every call.
struct FormatTemplate {
    const char* format;
    size_t values;
    std::vector<std::string> pieces;  // one more than the slots
    std::vector<size_t> slots;        // the value each gap takes
};

// The template of (format, values), made the first time by the substitution itself run with marker
// texts (a byte the format never holds, then the value's number): null when the format holds that
// byte, or has more placeholders than one byte can number, and the substitution runs every time.
const FormatTemplate* TemplateOf(const char* format, size_t values)
{
    static std::vector<FormatTemplate> made;
    for (const FormatTemplate& t : made)
        if (t.format == format && t.values == values) return t.pieces.empty() ? nullptr : &t;
    constexpr char kMark = '\x01';
    FormatTemplate t{format, values, {}, {}};
    if (values < 255 && !std::strchr(format, kMark)) {
        std::vector<std::string> marks;
        for (size_t i = 0; i < values; ++i) marks.push_back({kMark, char(i + 1)});
        const std::string marked = Text_FormatPlaceholders(format, marks);
        t.pieces.emplace_back();
        for (size_t i = 0; i < marked.size(); ++i) {
            if (marked[i] != kMark) {
                t.pieces.back() += marked[i];
                continue;
            }
            t.slots.push_back(size_t(uint8_t(marked[++i])) - 1);
            t.pieces.emplace_back();
        }
    }
    made.push_back(std::move(t));
    return made.back().pieces.empty() ? nullptr : &made.back();
}

}  // namespace

void ShowDebugFormat(const Const& format, std::initializer_list<double> values)
{
    // Each number's text as the value printer writes it for a placeholder (the string built-in's
    // argument texts), in a buffer of its own that grows only for a text past 32 bytes.
    std::string texts[16];
    std::vector<std::string> more;
    const size_t n = values.size();
    if (n > 16) more.resize(n);
    std::string* text = n > 16 ? more.data() : texts;
    size_t k = 0;
    for (const double value : values) {
        RValue number;
        RValue_SetReal(&number, value);
        char start[32];
        start[0] = 0;
        char* buffer = start;
        char* cursor = start;
        int32_t capacity = int32_t(sizeof start);
        RValue_AppendText(&cursor, &buffer, &capacity, &number, start);
        text[k++].assign(buffer, size_t(cursor - buffer));
        if (buffer != start) MemoryManager_Free(buffer);
    }
    const FormatTemplate* t = n > 0 ? TemplateOf(format.Text(), n) : nullptr;
    if (!t) {
        DebugMessage_PrintText(Text_FormatPlaceholders(format.Text(), std::vector<std::string>(text, text + n)));
        return;
    }
    std::string line = t->pieces[0];
    for (size_t i = 0; i < t->slots.size(); ++i) {
        line += text[t->slots[i]];
        line += t->pieces[i + 1];
    }
    DebugMessage_PrintText(line);
}

// For a target naming one instance by its id, the with's answer without its set-up: true, with the
// instance it visits in *visit (null: none, the instance being gone, deactivated or not yet made).
// False for any other target (an object, a keyword, a struct), which the with's start answers. The
// kinds, the conversion and the test of a visit are the with's own.
static bool WithInstance(const RValue& target, CInstance** visit)
{
    *visit = nullptr;
    switch (RValue_Kind(&target)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        break;
    default:
        return false;
    }
    const int32_t id = RValue_ToInt32(&target);
    if (id < kFirstInstanceId) return false;
    CInstance* i = Instance_FindById(id);
    if (i && (i->instFlags & kInstCreated) && !(i->instFlags & kInstInactive)) *visit = i;
    return true;
}

void WithRun(CInstance* self, CInstance* other, const RValue& target, WithBody body, void* context)
{
    // A with over one instance id, the most frequent (a projectile's weapon, a hit's enemy), keeps
    // no iterator: the body runs on that instance with the caller as other, as the with runs it.
    CInstance* one;
    if (WithInstance(target, &one)) {
        if (one) body(one, self, context);
        return;
    }
    KZObjectBase* s = self;
    KZObjectBase* o = other;
    WithIterator it;
    RValue t = target;
    CWithScope scope(&it, &s, &o);
    if (VM_WithBegin(&it, &s, &o, &t) <= 0) return;
    do body(static_cast<CInstance*>(s), static_cast<CInstance*>(o), context);
    while (VM_WithNext(&it, &s));
}

// Every index names an element, INT32_MIN too (what ScriptIndex gives for NaN, an infinity or a
// number beyond the int32 range), which the array routines would read as the whole value and
// replace the array with the value: Array_ElementIndex makes it one they refuse.
void SetElement(RValue& array, int32_t index, const Arg& value)
{
    Array_SetElement(&array, &value.v, nullptr, Array_ElementIndex(index));
}

void StoreElement(const RValue& array, int32_t index, const Arg& value)
{
    if (RValue_Kind(&array) != VALUE_ARRAY || !array.arr) return;
    Array_ClearIndexError();
    Array_StoreElement(const_cast<RValue*>(&array), &value.v, nullptr, index);
    if (ArrayIndexError.raised) {
        Array_ClearIndexError();
        VM_Error("array index %d out of range", index);
    }
}

bool ElementStoresPlain(const RValue& array)
{
    if (RValue_Kind(&array) != VALUE_ARRAY || !array.arr || (array.arr->flags & kArrayFlagImmutable)) return false;
    const ScriptArray* a = array.arr;
    for (int32_t i = 0; i < a->length; ++i)
        if (RValue_Kind(&a->items[i]) == VALUE_OBJECT && Array_IsPropertyAccessor(&a->items[i])) return false;
    return true;
}

RValue Method(CompiledScriptFn function, CInstance* bound)
{
    RValue out;
    VM_MakeMethod(&out, reinterpret_cast<void*>(function), static_cast<KZObjectBase*>(bound));
    return out;
}

CompiledScriptFn MethodFunction(const RValue& method, CInstance** bound)
{
    *bound = nullptr;
    if (RValue_Kind(&method) != VALUE_OBJECT || !method.obj || method.obj->objectKind != OBJECT_KIND_METHOD) return nullptr;
    const CScriptRef* ref = static_cast<const CScriptRef*>(method.obj);
    if (ref->builtin || !ref->function) return nullptr;
    const RValue& self = ref->boundSelf;
    if (RValue_Kind(&self) == VALUE_OBJECT && self.obj && self.obj->objectKind == OBJECT_KIND_INSTANCE)
        *bound = static_cast<CInstance*>(self.obj);
    return reinterpret_cast<CompiledScriptFn>(ref->function);
}

void BindGlobal(const Global& var, CompiledScriptFn function) { SetGlobal(var, Method(function)); }

}  // namespace game
