#include "runner/function/Function_Script.h"

#include <utility>
#include <vector>

#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/script/Script.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// The script number of the first argument: a method's own index, else a script reference or
// number read without the range report.
int32_t CalleeNumber(const RValue* args)
{
    const RValue& v = args[0];
    if (v.Kind() == VALUE_OBJECT && v.obj && v.obj->objectKind == OBJECT_KIND_METHOD) return Method_GetIndex(&v);
    return KZGRef(args, 0, kRefTagScript, Script_GetCount(), nullptr, true);
}

bool NamesBuiltin(int32_t number) { return number >= 0 && number < kFunctionIndexScript && number < g_BuiltinFunctionCount; }

// Runs the callee with argc arguments into result. A built-in called from script_execute becomes
// the current built-in (its argument errors name it); from script_execute_ext it does not.
void RunCallee(int32_t number, RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args,
               bool builtinIsCurrent)
{
    if (!NamesBuiltin(number)) {
        // A number below the script range (negative, or past the built-ins) names no script; the
        // subtraction itself would overflow for the most negative numbers.
        if (number < kFunctionIndexScript || !Script_Exists(number - kFunctionIndexScript)) {
            VM_Error("Trying to execute non-existing script.");
            return;
        }
        RValue temporary;
        Script_Perform(number, self, other, argc, &temporary, args);
        result = std::move(temporary);
        return;
    }
    const BuiltinFunction* f = &g_BuiltinFunctions[number];
    // The routine reads undefined past the arguments given, up to its declared count.
    if (builtinIsCurrent) {
        CurrentBuiltinScope current(f);
        Code_CallBuiltinPadded(f->routine, f->argc, result, self, other, argc, args);
    } else {
        Code_CallBuiltinPadded(f->routine, f->argc, result, self, other, argc, args);
    }
}

// The name of a method value: that of the script (or built-in) it wraps, null when it wraps
// neither.
const char* MethodName(const CScriptRef* ref)
{
    const CScript* script = ref->script ? ref->script : ref->function ? Script_FindByFunction(ref->function) : nullptr;
    if (script) {
        for (int32_t i = 0; i < Script_GetCount(); ++i)
            if (Script_Get(i) == script) return Script_GetName(kFunctionIndexScript + i);
    } else if (ref->builtin) {
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
            if (g_BuiltinFunctions[i].routine == ref->builtin) return g_BuiltinFunctions[i].name;
    }
    return nullptr;
}

} // namespace

void F_script_exists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t number = KZGRef(args, 0, kRefTagScript, Script_GetCount(), nullptr, true);
    // Script_Exists accepts the number with or without the script offset.
    RValue_SetReal(&result, number >= 0 && Script_Exists(number) ? 1.0 : 0.0);
}

void F_script_get_name(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (JS_IsCallable(&args[0])) {
        const RValue& v = args[0];
        const char* name = nullptr;
        if (v.Kind() == VALUE_OBJECT && v.obj && v.obj->objectKind == OBJECT_KIND_METHOD)
            name = MethodName(static_cast<const CScriptRef*>(v.obj));
        if (name) RValue_SetString(&result, name);
        else RValue_SetUndefined(&result);
        return;
    }
    const int32_t number = KZGRef(args, 0, kRefTagScript, Script_GetCount(), nullptr, true);
    if (number < 0) RValue_SetString(&result, "<undefined>");
    else if (number < kFunctionIndexScript)
        RValue_SetString(&result, number < g_BuiltinFunctionCount ? g_BuiltinFunctions[number].name : "<unknown>");
    else RValue_SetString(&result, Script_GetName(number));
}

void F_script_execute(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 1) {
        VM_Error("Trying to execute non-existing script.");
        return;
    }
    const int32_t number = CalleeNumber(args);
    PendingConstructorScope constructors;
    RunCallee(number, result, self, other, argc - 1, args + 1, true);
}

void F_script_execute_ext(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 1) {
        VM_Error("Trying to execute non-existing script.");
        return;
    }
    const RValue* block = nullptr;
    int32_t count = 0;
    const bool isArray = argc >= 2 && args[1].Kind() == VALUE_ARRAY && args[1].arr;
    if (isArray) {
        block = args[1].arr->items;
        count = block ? args[1].arr->length : 0;
    }
    if (argc >= 3) {
        const int32_t offset = KZGI32(args, 2);
        if (offset < 0 || offset > count) {
            VM_Error("array base offset %d is out of range 0..%d", offset, count);
            return;
        }
        if (block) block += offset;
        count -= offset;
    }
    if (argc >= 4) {
        const int32_t wanted = KZGI32(args, 3);
        if (wanted < count) count = wanted < 0 ? 0 : wanted;
    }
    if (argc >= 2 && !isArray) {
        VM_Error("script_execute_ext : argument 2 is not an array");
        return;
    }
    const int32_t number = CalleeNumber(args);
    PendingConstructorScope constructors;
    // Copies, so the callee may change the array while it runs; released whatever ran.
    std::vector<RValue> copies;
    copies.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) copies.emplace_back(block[k]);
    RunCallee(number, result, self, other, count, copies.data(), false);
}
