#include "runner/function/Function_SoundBus.h"

#include "runner/function/BuiltinArgs.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/sound/AudioBuses.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// The bus struct a value holds, or null for any other value.
AudioBusStruct* BusArg(const RValue& v)
{
    if (v.Kind() != VALUE_OBJECT || !v.obj || v.obj->objectKind != OBJECT_KIND_AUDIO_BUS) return nullptr;
    return static_cast<AudioBusStruct*>(v.obj);
}

// The object, or undefined for none.
void SetObjectResult(RValue& result, KZObjectBase* object)
{
    RValue_Free(&result);
    if (object)
        RValue_InitObject(&result, object);
    else
        RValue_InitUndefined(&result);
}

}  // namespace

void F_AudioEmitterBus(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<2> a(argc, given);
    Audio_EmitterSetBus(KZGI32(a.args, 0), BusArg(a.args[1]));
    RValue_SetUndefined(&result);
}

void F_AudioEmitterGetBus(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<1> a(argc, given);
    SetObjectResult(result, Audio_EmitterGetBus(KZGI32(a.args, 0)));
}

void F_AudioBusCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetObjectResult(result, Audio_BusCreate());
}

// The indices as reals, in slot order.
void F_AudioBusGetEmitters(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<1> a(argc, given);
    const std::vector<int32_t> ids = Audio_BusGetEmitterIds(BusArg(a.args[0]));
    Array_MakeValue(&result, GC_GetWriteContainer());
    for (int32_t i = int32_t(ids.size()) - 1; i >= 0; --i) {
        RValue element;
        RValue_InitReal(&element, double(ids[size_t(i)]));
        Array_StoreElement(&result, &element, nullptr, i);
    }
}

void F_AudioBusClearEmitters(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<1> a(argc, given);
    Audio_BusClearEmitters(BusArg(a.args[0]));
    RValue_SetUndefined(&result);
}

// audio_effect_create(type [, params struct]): a member of the struct named like a parameter sets
// it; anything but a struct as the second argument counts as none.
void F_AudioEffectCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) {
        VM_Error("audio_effect_create requires at least 1 argument");
        return;
    }
    KZObjectBase* init = argc > 1 && args[1].Kind() == VALUE_OBJECT ? args[1].obj : nullptr;
    SetObjectResult(result, Audio_EffectStructCreate(KZGI32(args, 0), init));
}
