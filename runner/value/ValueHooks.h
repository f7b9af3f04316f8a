// Plug points for the value kinds whose modules are built on top of the value core: script arrays,
// script objects (structs, instances, methods), the collector, the built-in `method` and the asset
// tables. Each of those modules fills its hooks once at start-up. An empty hook means the module
// is not linked yet; the value routines then treat the kind as carrying no count and no content.
// Tests install small fakes here to exercise the paths that touch arrays and objects.
#pragma once
#include <cstdint>

struct RValue;
struct ScriptArray;
class KZObjectBase;

struct ValueArrayHooks {
    // A value copy took a reference: the array's count + 1 when copy-on-write arrays are on, the
    // owner token for an array without owner, and the write barrier with the array's holder.
    void (*copied)(ScriptArray* array);
    // A value holding the array was released: count - 1 when copy-on-write arrays are on and the
    // owner token for an array without owner.
    void (*released)(ScriptArray* array);
    // An undefined value was stored over a value holding the array: the generation hint of its holder.
    void (*hintGeneration)(ScriptArray* array);
    // Number of elements and the element block (null for none).
    int64_t (*length)(ScriptArray* array);
    RValue* (*elements)(ScriptArray* array);
    bool (*isImmutable)(ScriptArray* array);
    // Makes value a new array of length undefined elements (the saved-game reader); returns it.
    ScriptArray* (*create)(RValue* value, int64_t length);
};

struct ValueObjectHooks {
    // The object's kind (0 struct, 1 instance, 3 method, ...).
    int (*kind)(KZObjectBase* object);
    // A value copy stored the object: the write barrier with the current write container.
    void (*copied)(KZObjectBase* object);
    // An undefined value was stored over the object: the generation hint of the object.
    void (*hintGeneration)(KZObjectBase* object);
    // The object as a number (F_JS_ToNumber of an object) into out; returns the status (0 done,
    // 1 failure, 2 an exception is unwinding).
    int (*toNumber)(RValue* out, KZObjectBase* object, bool allowInt64);
    // Reads the object's "toString" and, when callable, calls it with the object as self; the
    // result goes to out. Returns false when there is nothing callable.
    bool (*callToString)(KZObjectBase* object, RValue* out);
    // The instance or object designated by a number (object index or instance id), or null.
    KZObjectBase* (*findByObjectOrId)(int64_t id);
    // Whether a number or script reference names a registered built-in or an existing script
    // (RValue_IsCallable); the function getter turns only such a value into a method.
    bool (*namesFunction)(const RValue* value);
    // The built-in `method` called with (undefined, function index as a real): makes out a method.
    void (*makeMethod)(RValue* out, double function);
};

extern ValueArrayHooks g_ValueArrayHooks;
extern ValueObjectHooks g_ValueObjectHooks;

// The asset name lookup of the resource tables: (index, asset type 0..13) -> name or null.
using AssetNameLookup = const char* (*)(int32_t index, int32_t assetType);
extern AssetNameLookup g_AssetNameLookup;

// The object kind through the hook (0, a struct, when the object module is not linked).
inline int Value_ObjectKind(KZObjectBase* object)
{
    return (object && g_ValueObjectHooks.kind) ? g_ValueObjectHooks.kind(object) : 0;
}
