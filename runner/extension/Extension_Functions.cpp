// Script built-ins of the extension module: package queries (extension_*) and native calls
// (external_*). Thin wrappers: the logic lives in Extension_Main and DLL.
#include "runner/code/Code_Function.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/extension/DLL.h"
#include "runner/run/CommandLine.h"
#include "runner/extension/Extension.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

// Checks the arguments of the extension built-ins, turns them into plain values and hands them on.
// The query functions look the package up by name with Extension_Find and pass the index along
// even when it is -1, which the Extension_Get functions answer with undefined. The external
// functions set a result before asking Runner_RefusedInWallpaper, so an early return still leaves
// a defined value. A script defines a native function once, keeps the index it gets and gives that
// index to external_call.
void F_ExtensionExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) return VM_Error("extension_exists() - requires one argument to be passed in");
    RValue_SetReal(&result, Extension_Find(KZGS(args, 0)) >= 0 ? 1.0 : 0.0);
}

void F_ExtensionGetVersion(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) return VM_Error("extension_get_version() - requires one argument to be passed in");
    Extension_GetVersion(Extension_Find(KZGS(args, 0)), &result);
}

void F_ExtensionGetOptionCount(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) return VM_Error("extension_get_option_count() - requires one argument to be passed in");
    Extension_GetOptionCount(Extension_Find(KZGS(args, 0)), &result);
}

void F_ExtensionGetOptionNames(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) return VM_Error("extension_get_option_names() - requires one argument to be passed in");
    Extension_GetOptionNames(Extension_Find(KZGS(args, 0)), &result);
}

void F_ExtensionGetOptions(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) return VM_Error("extension_get_options() - requires one argument to be passed in");
    Extension_GetOptions(Extension_Find(KZGS(args, 0)), &result);
}

void F_ExtensionGetOptionValue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 2) return VM_Error("extension_get_option_value() - requires two arguments to be passed in");
    int32_t index = Extension_Find(KZGS(args, 0));
    Extension_GetOptionValue(index, KZGS(args, 1), &result);
}

// external_define(library, name, call kind, result type, argument count, argument types...):
// types are 1 for a text and anything else for a number. Gives the definition index, or -1.
void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (Runner_RefusedInWallpaper("external_define")) return;
    const int32_t count = argc > 4 ? KZGI32(args, 4) : -1;
    // The sum is done in 64 bits so a huge count cannot overflow. Two native arguments need argc
    // 7. Passing this test also proves that count is at least 0, since argc is then at least 5.
    if (argc <= 4 || int64_t(count) + 5 != argc) return VM_Error("Wrong number of arguments to external_define()");
    // Must come before the loops below, which write into arrays of 16.
    if (count > 16) return VM_Error("DLL functions can have at most 16 arguments");
    int32_t kinds[16] = {};
    for (int32_t i = 0; i < count; ++i) kinds[i] = KZGI32(args, 5 + i);
    // Past four arguments each kind must be exactly 0; up to four, a kind such as 2 passes and
    // counts as a number.
    if (count > 4)
        for (int32_t i = 0; i < count; ++i)
            if (kinds[i] != 0) return VM_Error("DLL functions with more than 4 arguments cannot have string arguments");
    // Reduces the kinds to text flags: kinds 1, 0, 2 become flags 1, 0, 0.
    int32_t flags[16] = {};
    for (int32_t i = 0; i < count; ++i) flags[i] = kinds[i] == 1;
    const int32_t index = DLL_DefineByName(KZGS(args, 0), KZGS(args, 1), KZGI32(args, 2), count,
                                           std::span<const int32_t>(flags, size_t(count)), KZGI32(args, 3) == 1);
    RValue_SetReal(&result, index);
    if (index < 0) VM_Error("Error defining an external function.");
}

// external_call(index, arguments...): the native result; -1 for a negative index, the real 0 when
// nothing was called.
void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, 0.0);
    if (Runner_RefusedInWallpaper("external_call")) return;
    if (argc < 1) return;
    const int32_t index = KZGI32(args, 0);
    // A failed external_define gives a negative index, so a call with it ends here instead of
    // reaching DLL_Call.
    if (index < 0) return RValue_SetReal(&result, -1.0);
    // The index is cut off the front: external_call(3, 10, 20) hands on argc 2 and arguments
    // starting at the 10.
    DLL_Call(self, other, index, argc - 1, args + 1, &result);
}

// external_free(library): unloads it; undefined.
void F_ExternalFree(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (Runner_RefusedInWallpaper("external_free")) return;
    if (argc >= 1) DLL_FreeLibrary(KZGS(args, 0));
}
