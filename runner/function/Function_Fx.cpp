/*
 * Script calls here create effect objects, read and write their parameters, and attach them to
 * layers of the target room. Every function first writes a default result, then checks the
 * argument count, then the argument types, and returns early with that default in place when a
 * check fails. The effect work goes to the Effect_ functions and the effects manager, while
 * attaching goes through Layer_SetFX and the room's own list of effect layers. Getters fill a
 * local value and move it into the result only on success, so a failed read never leaves a
 * half-written result.
 */
#include "runner/function/Function_Fx.h"

#include "runner/effect/Effects.h"
#include "runner/gc/ScriptArray.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// The argument count must be exactly `wanted` (at least, with `orMore`); else the message.
bool CountIs(int32_t argc, int32_t wanted, const char* message, bool orMore = false)
{
    // With `orMore`, `wanted` is a minimum: fx_set_parameter asks for 3 and so accepts 5. Callers
    // return on false themselves and do not count on VM_Error to leave the function.
    if (orMore ? argc >= wanted : argc == wanted) return true;
    VM_Error("%s", message);
    return false;
}

// It reads args[k] without looking at the count, so CountIs has to pass first. The casts of
// args[0].obj to EffectInstance further down depend on this check having succeeded.
bool IsFx(const RValue* args, int k, const char* message)
{
    if (EffectsManager::IsEffectInstance(&args[k])) return true;
    VM_Error("%s", message);
    return false;
}

// The layer a name (case-insensitive) or an id or layer reference names in the target room.
CLayer* LayerArg(const RValue* args)
{
    // The result is null when nothing matches, and each caller tests for that before touching the
    // layer.
    CRoom* room = LayerManager::GetTargetRoom();
    if (args[0].Kind() == VALUE_STRING) return LayerManager::GetLayerFromName(room, KZGS(args, 0));
    return LayerManager::GetLayerFromID(room, KZGRef(args, 0, kRefTagLayer, 0, nullptr, true));
}

} // namespace

void F_fx_create(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 1, "fx_create() - wrong number of arguments")) return;
    EffectInstance* fx = g_EffectsManager.CreateEffect(KZGS(args, 0));
    if (!fx) return;
    // The slot holding -1 is released before it is set up with the new object. When no effect
    // could be created the function has already returned and -1 stands.
    RValue_Free(&result);
    RValue_InitObject(&result, fx);
}

void F_fx_get_name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 1, "fx_get_name() - wrong number of arguments")) return;
    if (!IsFx(args, 0, "fx_get_name() - parameter should be an FX object")) return;
    const auto* fx = static_cast<const EffectInstance*>(args[0].obj);
    // An effect without info gives an empty string, not -1, so -1 stays the mark of a bad call.
    RValue_SetString(&result, fx->info ? fx->info->name.c_str() : "");
}

void F_fx_get_parameter_names(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 1, "fx_get_parameter_names() - wrong number of arguments")) return;
    if (!IsFx(args, 0, "fx_get_parameter_names() - parameter should be an FX object")) return;
    RValue names;
    if (Effect_GetParameterNames(&args[0], &names)) result = std::move(names);
}

void F_fx_get_parameter(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 2, "fx_get_parameter() - wrong number of arguments")) return;
    if (!IsFx(args, 0, "fx_get_parameter() - first parameter should be an FX object")) return;
    RValue value;
    if (Effect_GetParameter(&args[0], KZGS(args, 1), &value)) result = std::move(value);
}

void F_fx_get_parameters(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 1, "fx_get_parameters() - wrong number of arguments")) return;
    if (!IsFx(args, 0, "fx_get_parameters() - parameter should be an FX object")) return;
    const auto* fx = static_cast<const EffectInstance*>(args[0].obj);
    // An effect with no host, no info or an empty parameter list answers -1 and the struct is
    // never asked for.
    if (!fx->host || !fx->info || fx->info->params.empty()) return;
    RValue values;
    if (Effect_GetParameters(&args[0], &values)) result = std::move(values);
}

void F_fx_set_parameter(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 3, "fx_set_parameter() - wrong number of arguments", true)) return;
    if (!IsFx(args, 0, "fx_set_parameter() - first parameter should be an FX object")) return;
    // With exactly three arguments the value is passed on as it is, so a ready-made array also
    // takes this path.
    if (argc == 3) {
        Effect_SetParameter(&args[0], KZGS(args, 1), &args[2]);
        return;
    }
    // A vector parameter given as separate values is stored as one array of them.
    RValue array;
    Array_MakeValue(&array, nullptr);
    // Storing from the last index down gives the array its full length at the first store. With
    // five arguments, args[4] goes to index 2, args[3] to 1 and args[2] to 0.
    for (int32_t k = argc - 1; k >= 2; --k) Array_StoreElement(&array, &args[k], nullptr, k - 2);
    Effect_SetParameter(&args[0], KZGS(args, 1), &array);
    RValue_Free(&array);
}

void F_fx_set_parameters(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 2, "fx_set_parameters() - wrong number of arguments")) return;
    if (!IsFx(args, 0, "fx_set_parameters() - first parameter should be an FX object")) return;
    // The kind alone is not enough, because an object value can still carry a null pointer.
    if (args[1].Kind() != VALUE_OBJECT || !args[1].obj) {
        VM_Error("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    Effect_SetParameters(&args[0], &args[1]);
}

void F_fx_get_single_layer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The default is 0 here and not -1, so a failed call reads as false in a script condition.
    RValue_SetReal(&result, 0.0);
    if (!CountIs(argc, 1, "fx_get_single_layer() - wrong number of arguments")) return;
    if (!IsFx(args, 0, "fx_get_single_layer() - parameter should be an FX object")) return;
    RValue flag;
    // The flag is converted only after the read succeeded, otherwise `flag` would still be empty.
    if (Effect_GetSingleLayer(&args[0], &flag) && KZGB(&flag, 0)) RValue_SetReal(&result, 1.0);
}

void F_fx_set_single_layer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 2, "fx_set_single_layer() - wrong number of arguments")) return;
    if (!IsFx(args, 0, "fx_set_single_layer() - first parameter should be an FX object")) return;
    KZObjectBase* host = EffectsManager::GetEffectHost(&args[0]);
    if (!host) return;
    EffectValueBlock values;
    // The setter takes a block of values, so the single flag is wrapped as one bool element,
    // matching the count of 1 passed below, and the block is marked as present.
    values.bools.push_back(KZGB(args, 1) ? 1 : 0);
    values.present = true;
    Effect_SetMemberFromValues(host, "vxAffectsSingleLayerOnly", FXPARAM_BOOL, 1, values);
}

void F_layer_set_fx(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 2, "layer_set_fx() - wrong number of arguments")) return;
    // The argument checks come first; a layer that is not found then makes it do nothing.
    if (!IsFx(args, 1, "layer_set_fx() - second parameter should be an FX object")) return;
    CLayer* layer = LayerArg(args);
    if (!layer) return;
    Layer_SetFX(layer, &args[1]);
    // The layer's id is entered in the room's effect list once the effect is set. layer_clear_fx
    // undoes both steps, and the two must stay paired.
    if (CRoom* room = LayerManager::GetTargetRoom()) CRoom::AddFxLayer(room, layer->id);
}

void F_layer_get_fx(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 1, "layer_get_fx() - wrong number of arguments")) return;
    const CLayer* layer = LayerArg(args);
    // A layer whose slot does not hold an effect instance gives -1, the same answer as a layer
    // that was not found.
    if (layer && EffectsManager::IsEffectInstance(&layer->effect)) result = layer->effect;
}

void F_layer_clear_fx(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 1, "layer_clear_fx() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(args);
    if (!layer) return;
    // Clearing is done by handing the ordinary setter an empty value in place of an effect.
    RValue undefined;
    Layer_SetFX(layer, &undefined);
    if (CRoom* room = LayerManager::GetTargetRoom()) CRoom::RemoveFxLayer(room, layer->id);
}

void F_layer_enable_fx(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 2, "layer_enable_fx() - wrong number of arguments")) return;
    // The effects' step renews the enabled flag from the pending one every frame: both are set, or the
    // change would last until the next step only.
    if (CLayer* layer = LayerArg(args)) layer->effectEnabled = layer->effectToBeEnabled = KZGB(args, 1);
}

void F_layer_fx_is_enabled(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The default is 1, so a layer that is not found, or a wrong argument count, reads as enabled.
    RValue_SetReal(&result, 1.0);
    if (!CountIs(argc, 1, "layer_fx_is_enabled() - wrong number of arguments")) return;
    if (const CLayer* layer = LayerArg(args)) RValue_SetReal(&result, layer->effectEnabled ? 1.0 : 0.0);
}
