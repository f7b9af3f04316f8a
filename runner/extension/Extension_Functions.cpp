// Script built-ins of the extension module: package queries (extension_*) and native calls
// (external_*). Thin wrappers: the logic lives in Extension_Main and DLL.
#include "runner/code/Code_Function.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/extension/DLL.h"
#include "runner/extension/Extension.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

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
// types are 0 for a number and 1 for a text. Gives the definition index.
void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc < 5) return VM_Error("external_define() - requires at least five arguments");
    int32_t count = KZGI32(args, 4);
    int32_t flags[17] = {};
    int32_t given = 0;
    for (; given < count && given < 17 && 5 + given < argc; ++given) flags[given] = KZGI32(args, 5 + given) == 1;
    int32_t index = DLL_DefineByName(KZGS(args, 0), KZGS(args, 1), KZGI32(args, 2), count,
                                     std::span<const int32_t>(flags, size_t(given)), KZGI32(args, 3) == 1);
    RValue_SetReal(&result, index);
    if (index < 0) VM_Error("Error defining an external function.");
}

// external_call(index, arguments...): the native result, or the real 0 when nothing was called.
void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 1) return RValue_SetReal(&result, 0.0);
    DLL_Call(self, other, KZGI32(args, 0), argc - 1, args + 1, &result);
}

void F_ExternalFree(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, 0.0);
    if (argc >= 1) DLL_FreeLibrary(KZGS(args, 0));
}
