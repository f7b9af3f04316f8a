// The general layer built-ins. Each sets its default result, checks its argument count, resolves
// the target room (the current room unless layer_set_target_room chose another), then its layer
// (a name, matched ignoring case, or a layer id or reference) or element (an id). A missing room,
// layer or element is no error: setters do nothing, getters return their not-found value, some
// after one line on the debug console.
//
// The room layer of a view-space or GUI UI layer takes its offsets from the UI layer (they move its
// layout); other layers use their own.
#include "runner/layer/Layer_Functions.h"

#include <cstdio>
#include <cstring>

#include "runner/function/BuiltinArgs.h"
#include "runner/gc/ScriptArray.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_ElementArgs.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/ui/UILayer.h"
#include "runner/variable/Variable_Instance.h"

// The built-in signature; self and other play no part in these built-ins.
#define LAYER_BUILTIN(name) \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

namespace {

constexpr int64_t kRefTagShader = 0x1000008;

using R = RValue;

using layer_args::SetReal;
using layer_args::SetRef;

// A layer argument: a string names a layer (first match ignoring case), anything else is an id.
CLayer* FunctionsLayerArg(CRoom* room, R* args, int index)
{
    if (!room) return nullptr;
    if (RValue_Kind(&args[index]) == VALUE_STRING) return LayerManager::GetLayerFromName(room, RValue_StringOrNull(&args[index]));
    return LayerManager::GetLayerFromID(room, KZGRef(args, index, kRefTagLayer, 0, nullptr, true));
}

CLayerElementBase* ElementArg(CRoom* room, R* args, int index)
{
    return room ? LayerManager::GetElementFromID(room, KZGI32(args, index)) : nullptr;
}

// Checks the count; false (after the error report) on a mismatch.
bool CheckCount(int32_t argc, int32_t want, const char* message)
{
    if (argc == want) return true;
    VM_Error("%s", message);
    return false;
}

std::string Wrong(const char* name) { return std::string(name) + "() - wrong number of arguments"; }

// The layer of a layer built-in with the usual "wrong number of arguments" text; null when it is
// missing (no message).
CLayer* CommonLayer(const char* name, int32_t argc, int32_t want, R* args)
{
    if (!CheckCount(argc, want, Wrong(name).c_str())) return nullptr;
    return FunctionsLayerArg(LayerManager::GetTargetRoom(), args, 0);
}

// The UI layer whose offsets stand for a view-space or GUI layer's; an ordinary layer (also the one
// a UI layer of another type is given) keeps its own offsets.
vx::uilayer::UILayer* OffsetOwner(const CLayer* l)
{
    return l->kind == kLayerKindRoom ? nullptr : UILayer_FindByRoomLayer(l);
}

void CopyValue(R& result, const R* v)
{
    RValue_Free(&result);
    RValue_InitCopy(&result, v);
}

}  // namespace

// ---- layers -------------------------------------------------------------------------------------------

LAYER_BUILTIN(F_LayerGetId)
{
    SetRef(result, kRefTagLayer, -1);
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return;
    if (!CheckCount(argc, 1, "layer_get_id() - takes a single argument")) return;
    if (CLayer* l = LayerManager::GetLayerFromName(room, KZGS(args, 0))) SetRef(result, kRefTagLayer, l->id);
}

LAYER_BUILTIN(F_LayerGetIdAtDepth)
{
    if (!CheckCount(argc, 1, "layer_get_id_at_depth() - takes a single argument")) return;
    int32_t depth = KZGI32(args, 0);
    CRoom* room = LayerManager::GetTargetRoom();
    Array_MakeValue(&result, nullptr);
    int32_t n = 0;
    for (CLayer* l = room ? room->layers.first : nullptr; l; l = l->next)
        if (!l->dynamic && l->depth == depth) SetRef(*Array_ElementRef(&result, n++), kRefTagLayer, l->id);
    if (n == 0) SetRef(*Array_ElementRef(&result, 0), kRefTagLayer, -1);
}

// The layer's kind follows from its name only after it has its place in the list as a room layer.
LAYER_BUILTIN(F_LayerCreate)
{
    SetRef(result, kRefTagLayer, -1);
    if (argc < 1) {
        VM_Error("layer_create() - must have at least 1 argument");
        return;
    }
    int32_t depth = KZGI32(args, 0);
    const char* name = argc >= 2 ? KZGS(args, 1) : nullptr;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* layer = LayerManager::AddLayer(room, depth, name, kLayerKindRoom);
    if (name) {
        if (strstr(name, "gui_gui_layer")) layer->kind = kLayerKindGui;
        else if (strstr(name, "gui_layer")) layer->kind = kLayerKindView;
    } else {
        char text[16];
        snprintf(text, sizeof(text), "%s_%x", "_layer", (unsigned)layer->id);
        layer->name = strdup(text);
        layer->ownsName = true;
    }
    SetRef(result, kRefTagLayer, layer->id);
    // Without a room the layer belongs to no room: nothing would ever find it again.
    if (!room) {
        CLayer::Destroy(layer, false);
        LayerManager::GiveLayer(layer);
    }
}

LAYER_BUILTIN(F_LayerDestroy)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 1, "layer_destroy() - wrong number of arguments")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* l = FunctionsLayerArg(room, args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_destroy() - layer not found in current room\n");
        return;
    }
    LayerManager::DestroyLayer(room, l->id);
}

LAYER_BUILTIN(F_LayerExists)
{
    SetReal(result, 0);
    if (CommonLayer("layer_exists", argc, 1, args)) SetReal(result, 1);
}

LAYER_BUILTIN(F_LayerGetAll)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return;
    Array_MakeValue(&result, nullptr);
    int32_t n = 0;
    for (CLayer* l = room->layers.first; l; l = l->next)
        if (!l->dynamic) SetRef(*Array_ElementRef(&result, n++), kRefTagLayer, l->id);
}

LAYER_BUILTIN(F_LayerGetName)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return;
    CLayer* l = FunctionsLayerArg(room, args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_get_name() - can't find specified layer\n");
        return;
    }
    RValue_SetString(&result, l->name ? l->name : "");
}

LAYER_BUILTIN(F_LayerGetDepth)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 1, "layer_get_depth() - wrong number of arguments")) return;
    CLayer* l = FunctionsLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_get_depth() - layer not found in current room\n");
        return;
    }
    SetReal(result, l->depth);
}

// The layer moves to its place for the new depth; its instances take the depth and are queued as
// depth changes (they stay on the layer, whose depth they now have).
LAYER_BUILTIN(F_LayerDepth)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return;
    CLayer* l = FunctionsLayerArg(room, args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_depth() - can't find specified layer\n");
        return;
    }
    int32_t depth = KZGI32(args, 1);
    if (depth == l->depth) return;
    LayerManager::SetLayerDepth(room, l, depth, false);
    for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementInstance) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!i) continue;
        i->depth = (float)depth;
        ActiveLists_QueueDepthChange(i);
    }
}

LAYER_BUILTIN(F_LayerGetType)
{
    SetReal(result, -1);
    BuiltinArgs<1> a(argc, args);
    if (CLayer* l = FunctionsLayerArg(LayerManager::GetTargetRoom(), a.args, 0)) SetReal(result, l->kind);
}

LAYER_BUILTIN(F_LayerX)
{
    SetReal(result, -1);
    if (CLayer* l = CommonLayer("layer_x", argc, 2, args)) {
        if (vx::uilayer::UILayer* ui = OffsetOwner(l)) ui->SetOffsetX(KZGF(args, 1));
        else l->xoffset = KZGF(args, 1);
    }
}

LAYER_BUILTIN(F_LayerY)
{
    SetReal(result, -1);
    if (CLayer* l = CommonLayer("layer_y", argc, 2, args)) {
        if (vx::uilayer::UILayer* ui = OffsetOwner(l)) ui->SetOffsetY(KZGF(args, 1));
        else l->yoffset = KZGF(args, 1);
    }
}

LAYER_BUILTIN(F_LayerGetX)
{
    SetReal(result, 0);
    if (CLayer* l = CommonLayer("layer_get_x", argc, 1, args)) {
        const vx::uilayer::UILayer* ui = OffsetOwner(l);
        SetReal(result, ui ? ui->GetOffsetX() : l->xoffset);
    }
}

LAYER_BUILTIN(F_LayerGetY)
{
    SetReal(result, 0);
    if (CLayer* l = CommonLayer("layer_get_y", argc, 1, args)) {
        const vx::uilayer::UILayer* ui = OffsetOwner(l);
        SetReal(result, ui ? ui->GetOffsetY() : l->yoffset);
    }
}

LAYER_BUILTIN(F_LayerHSpeed)
{
    SetReal(result, -1);
    if (CLayer* l = CommonLayer("layer_hspeed", argc, 2, args)) l->hspeed = KZGF(args, 1);
}

LAYER_BUILTIN(F_LayerVSpeed)
{
    SetReal(result, -1);
    if (CLayer* l = CommonLayer("layer_vspeed", argc, 2, args)) l->vspeed = KZGF(args, 1);
}

LAYER_BUILTIN(F_LayerGetHSpeed)
{
    SetReal(result, 0);
    if (CLayer* l = CommonLayer("layer_get_hspeed", argc, 1, args)) SetReal(result, l->hspeed);
}

LAYER_BUILTIN(F_LayerGetVSpeed)
{
    SetReal(result, 0);
    if (CLayer* l = CommonLayer("layer_get_vspeed", argc, 1, args)) SetReal(result, l->vspeed);
}

// A view-space or GUI layer shown or hidden activates or deactivates the instances on it.
LAYER_BUILTIN(F_LayerSetVisible)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 2, "layer_set_visible() - wrong number of arguments")) return;
    CLayer* l = FunctionsLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_set_visible() - could not find specified layer in current room\n");
        return;
    }
    l->visible = KZGB(args, 1);
    if (l->kind == kLayerKindRoom) return;
    // Shown again, the UI layer of that name lays itself out at once (what changed while it was
    // hidden takes effect before the next drawing): in the GUI's view rectangle on a GUI layer, in
    // the view-space rectangle on a view-space one.
    if (l->visible) UILayer_RefreshLayout(UILayer_FindByName(l->name));
    for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementInstance) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!i) continue;
        if (l->visible) i->Activate();
        else i->Deactivate();
    }
}

LAYER_BUILTIN(F_LayerGetVisible)
{
    SetReal(result, 0);
    if (!CheckCount(argc, 1, "layer_get_visible() - wrong number of arguments")) return;
    CLayer* l = FunctionsLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_get_visible() - could not find specified layer in current room\n");
        return;
    }
    SetReal(result, l->visible ? 1 : 0);
}

LAYER_BUILTIN(F_LayerScriptBegin)
{
    SetReal(result, -1);
    CLayer* l = CommonLayer("layer_script_begin", argc, 2, args);
    if (!l) return;
    CLayer::SetBeginScript(l, &args[1]);
    if (CLayer::HasBeginScript(l)) LayerManager::EnsureScriptInstance();
}

LAYER_BUILTIN(F_LayerScriptEnd)
{
    SetReal(result, -1);
    CLayer* l = CommonLayer("layer_script_end", argc, 2, args);
    if (!l) return;
    CLayer::SetEndScript(l, &args[1]);
    if (CLayer::HasEndScript(l)) LayerManager::EnsureScriptInstance();
}

LAYER_BUILTIN(F_LayerGetScriptBegin)
{
    SetRef(result, kRefTagScript, -1);
    if (CLayer* l = CommonLayer("layer_get_script_begin", argc, 1, args)) CopyValue(result, &l->beginScript);
}

LAYER_BUILTIN(F_LayerGetScriptEnd)
{
    SetRef(result, kRefTagScript, -1);
    if (CLayer* l = CommonLayer("layer_get_script_end", argc, 1, args)) CopyValue(result, &l->endScript);
}

LAYER_BUILTIN(F_LayerShader)
{
    SetReal(result, -1);
    if (CLayer* l = CommonLayer("layer_shader", argc, 2, args)) l->shaderID = KZGI32(args, 1);
}

LAYER_BUILTIN(F_LayerGetShader)
{
    SetRef(result, kRefTagShader, -1);
    if (CLayer* l = CommonLayer("layer_get_shader", argc, 1, args)) SetRef(result, kRefTagShader, l->shaderID);
}

// The root node of the UI layer of that exact name (case-sensitive), else undefined.
LAYER_BUILTIN(F_LayerGetFlexpanelNode)
{
    RValue_SetUndefined(&result);
    if (!CheckCount(argc, 1, "layer_get_flexpanel_node() - wrong number of arguments")) return;
    const vx::uilayer::UILayer* ui = UILayer_FindByName(KZGS(args, 0));
    if (ui && ui->GetFlexNode()) SetRef(result, kRefTagFlexPanel, FlexPanel_GetNodeId(ui->GetFlexNode()));
}

// ---- target room and forced depth ------------------------------------------------------------------

LAYER_BUILTIN(F_LayerSetTargetRoom)
{
    BuiltinArgs<1> a(argc, args);
    LayerManager::SetTargetRoomIndex(KZGI32(a.args, 0));
}

LAYER_BUILTIN(F_LayerGetTargetRoom) { SetReal(result, LayerManager::GetTargetRoomIndex()); }

LAYER_BUILTIN(F_LayerResetTargetRoom) { LayerManager::SetTargetRoomIndex(-1); }

// Both values are stored even when forcing is turned off.
LAYER_BUILTIN(F_LayerForceDrawDepth)
{
    if (!CheckCount(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    bool forced = KZGB(args, 0);
    float depth = (float)Graphics_ClampDepth(KZGI32(args, 1));
    Layer_SetForcedDepth(forced, depth);
}

LAYER_BUILTIN(F_LayerIsDrawDepthForced) { SetReal(result, Layer_IsDepthForced() ? 1 : 0); }

LAYER_BUILTIN(F_LayerGetForcedDepth) { SetReal(result, Layer_GetForcedDepth()); }

// ---- elements -----------------------------------------------------------------------------------------

// Instances on their way out are left out; packed tilemap cells are unpacked first.
LAYER_BUILTIN(F_LayerGetAllElements)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return;
    CLayer* l = FunctionsLayerArg(room, args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    Array_MakeValue(&result, nullptr);
    int32_t total = l->elements.count, n = 0;
    for (CLayerElementBase* e = l->elements.first; e && n < total; e = e->next) {
        if (e->type == kLayerElementInstance) {
            CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            if (i && (i->instFlags & kInstGone)) continue;
        } else if (e->type == kLayerElementTilemap) {
            LayerManager::UnpackTilemapCells(static_cast<CLayerTilemapElement*>(e));
        }
        SetReal(*Array_ElementRef(&result, n++), e->id);
    }
}

LAYER_BUILTIN(F_LayerGetElementLayer)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) {
        KZ_DEBUG_PRINTF("layer_get_element_layer() - room is invalid\n");
        return;
    }
    CLayerElementBase* e = ElementArg(room, args, 0);
    if (!e) {
        KZ_DEBUG_PRINTF("layer_get_element_layer() - can't find specified element\n");
        return;
    }
    if (!e->layer) {
        KZ_DEBUG_PRINTF("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    SetReal(result, e->layer->id);
}

LAYER_BUILTIN(F_LayerGetElementType)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) {
        KZ_DEBUG_PRINTF("layer_get_element_type() - room is invalid\n");
        return;
    }
    CLayerElementBase* e = ElementArg(room, args, 0);
    if (!e) {
        KZ_DEBUG_PRINTF("layer_get_element_type() - can't find specified element\n");
        return;
    }
    SetReal(result, e->type);
}

LAYER_BUILTIN(F_LayerElementMove)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) {
        KZ_DEBUG_PRINTF("layer_element_move() - room is invalid\n");
        return;
    }
    CLayerElementBase* e = ElementArg(room, args, 0);
    if (!e) {
        KZ_DEBUG_PRINTF("layer_element_move() - can't find specified element\n");
        return;
    }
    CLayer* target = FunctionsLayerArg(room, args, 1);
    if (!target) {
        KZ_DEBUG_PRINTF("layer_element_move() - can't find target layer\n");
        return;
    }
    if (e->layer == target) return;
    LayerManager::UnlinkElement(e);
    CInstance* inst = nullptr;
    if (e->type == kLayerElementInstance && (inst = static_cast<CLayerInstanceElement*>(e)->instance)) {
        inst->layer = target->id;
        inst->instFlags |= kInstOnLayer;
        if (target->kind != kLayerKindRoom) inst->instFlags |= kInstNonRoomLayer;
        else inst->instFlags &= ~kInstNonRoomLayer;
        if (target->kind == kLayerKindGui) inst->instFlags |= kInstGuiLayer;
        else inst->instFlags &= ~kInstGuiLayer;
    }
    LayerManager::LinkElement(room, target, e, false);
    if (inst) LayerManager::ReplaceDeactivated(room, inst);
}

LAYER_BUILTIN(F_LayerInstanceGetInstance)
{
    SetRef(result, kRefTagInstance, -4);
    if (!CheckCount(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    CLayerElementBase* e = ElementArg(LayerManager::GetTargetRoom(), args, 0);
    if (e && e->type == kLayerElementInstance)
        SetRef(result, kRefTagInstance, static_cast<CLayerInstanceElement*>(e)->inst_id);
}

// Compares with the sequence asset of each realised sequence element, not its instance.
LAYER_BUILTIN(F_SequenceInstanceExists)
{
    RValue_SetBool(&result, false);
    if (!CheckCount(argc, 1, "sequence_instance_exists() - wrong number of arguments")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return;
    int32_t value = KZGI32(args, 0);
    for (int32_t k = 0; k < room->sequenceCount; ++k) {
        CLayerElementBase* e = LayerManager::GetElementFromID(room, room->sequenceElements[k]);
        if (e && e->type == kLayerElementSequence && static_cast<CLayerSequenceElement*>(e)->seq_id == value) {
            RValue_SetBool(&result, true);
            return;
        }
    }
}

// ---- instances ----------------------------------------------------------------------------------------

LAYER_BUILTIN(F_LayerAddInstance)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* l = FunctionsLayerArg(room, args, 0);
    if (!l) {
        VM_Error("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    int32_t id = KZGI32(args, 1);
    if (room == g_RunRoom) {
        CInstance* inst = Instance_FindById(id);
        if (!inst || (inst->instFlags & kInstGone)) {
            VM_Error("layer_add_instance() - could not find specified instance");
            return;
        }
        LayerManager::RemoveInstance(room, inst);
        LayerManager::AddInstanceToLayer(room, l, inst, 0);
        return;
    }
    // Another room (its record, or a persistent room left earlier): only the id is recorded.
    RoomLayers& rl = room->layers;
    if (CLayerInstanceElement** found = rl.instanceMap.Find(id)) {
        CLayerInstanceElement* old = *found;
        CLayer* home = old->layer ? LayerManager::GetLayerFromID(room, old->layer->id) : nullptr;
        if (home && home == old->layer) {
            LayerManager::FreeElement(room, home, old, false);
            if (home->dynamic && home->elements.count == 0) LayerManager::DestroyLayer(room, home->id);
        } else if (home) {
            KZ_DEBUG_PRINTF("Layer system integrity compromised, instance %d not on layer %d\n", id, home->id);
        }
    }
    auto* e = static_cast<CLayerInstanceElement*>(LayerManager::TakeElement(kLayerElementInstance));
    e->inst_id = id;
    e->id = Layer_NextElementId();
    LayerManager::LinkElement(room, l, e, false);
}

// Above 99999 the value is an instance id; otherwise an object index matched with its children.
LAYER_BUILTIN(F_LayerHasInstance)
{
    RValue_SetBool(&result, false);
    if (!CheckCount(argc, 2, "layer_has_instance() - wrong number of arguments")) return;
    CLayer* l = FunctionsLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    int32_t value = KZGI32(args, 1);
    if (value > 99999) {
        CInstance* inst = Instance_FindById(value);
        if (!inst) {
            KZ_DEBUG_PRINTF("layer_has_instance() - could not find specified instance\n");
            return;
        }
        RValue_SetBool(&result, (inst->instFlags & kInstOnLayer) && inst->layer == l->id);
        return;
    }
    for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementInstance) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (i && Instance_IsOfObject(i, value)) {
            RValue_SetBool(&result, true);
            return;
        }
    }
}

// Destroy events run while the walk goes on; it resumes at the removed element's predecessor, found
// again by id (the head when that one went too), so no element is skipped or met after it is gone.
LAYER_BUILTIN(F_LayerDestroyInstances)
{
    SetReal(result, -1);
    if (!CheckCount(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return;
    CLayer* l = FunctionsLayerArg(room, args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    int32_t layerId = l->id;
    CLayerElementBase* e = l->elements.first;
    while (e) {
        if (e->type != kLayerElementInstance) {
            e = e->next;
            continue;
        }
        int32_t prevId = e->prev ? e->prev->id : -1;
        bool hadPrev = e->prev != nullptr;
        LayerManager::RemoveElement(room, e->id, false, true);
        // The layer itself may have gone with an event.
        if (LayerManager::GetLayerFromID(room, layerId) != l) return;
        e = nullptr;
        if (hadPrev) {
            CLayerElementBase* p = LayerManager::GetElementFromID(room, prevId);
            if (p && p->layer == l) e = p->next;
            else e = l->elements.first;
        } else {
            e = l->elements.first;
        }
    }
}

// Active instance elements lead a room layer and deactivated ones close it, so each walk stops at
// the first instance already in the state it sets.
LAYER_BUILTIN(F_InstanceDeactivateLayer)
{
    SetReal(result, 0);
    if (!CheckCount(argc, 1, "instance_deactivate_layer() - wrong number of arguments")) return;
    CLayer* l = FunctionsLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) return;
    for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementInstance) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!i) continue;
        if (i->instFlags & kInstDeactivated) break;
        i->SetDeactivated(true);
        ActiveLists_Activation().AddOnce(i);
    }
}

LAYER_BUILTIN(F_InstanceActivateLayer)
{
    SetReal(result, 0);
    if (!CheckCount(argc, 1, "instance_activate_layer() - wrong number of arguments")) return;
    CLayer* l = FunctionsLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) return;
    for (CLayerElementBase* e = l->elements.last; e; e = e->prev) {
        if (e->type != kLayerElementInstance) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!i) continue;
        if (!(i->instFlags & kInstDeactivated)) break;
        i->SetDeactivated(false);
        ActiveLists_Activation().AddOnce(i);
    }
}
