// Background element built-ins: create, destroy, find and test background elements (kind 1) and read
// or change each field of their background record. A missing room, element or an element of another
// kind is no error: setters do nothing and getters return their not-found value.
#include <cmath>

#include "runner/layer/Layer_ElementArgs.h"
#include "runner/layer/Layer_ElementFunctions.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

using namespace layer_args;

namespace {

// The background record of a background element with that id (null otherwise).
LayerBackground* BackgroundOf(int32_t id)
{
    auto* e = ElementOfKind<CLayerBackgroundElement>(LayerManager::GetTargetRoom(), id, kLayerElementBackground);
    return e ? e->background : nullptr;
}

// The common part of the setters: the count, then the record when the element qualifies.
LayerBackground* SetterTarget(const char* name, RValue& result, int32_t argc, RValue* args)
{
    SetReal(result, -1);
    if (!Count(name, argc, 2)) return nullptr;
    int32_t id = KZGI32(args, 0);
    return BackgroundOf(id);
}

// The common part of the getters: -1 until the count passed, then the not-found value.
LayerBackground* GetterTarget(const char* name, RValue& result, int32_t argc, RValue* args, double missing)
{
    SetReal(result, -1);
    if (!Count(name, argc, 1)) return nullptr;
    SetReal(result, missing);
    int32_t id = KZGI32(args, 0);
    return BackgroundOf(id);
}

}  // namespace

ELEMENT_BUILTIN(F_LayerBackgroundCreate)
{
    SetReal(result, -1);
    if (!Count("layer_background_create", argc, 2)) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* layer = room ? LayerArg(room, args, 0) : nullptr;
    if (!layer) {
        VM_Error("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // The arguments are read before anything is taken: a reading error then leaves nothing behind.
    const int32_t sprite = KZGI32(args, 1);
    auto* e = static_cast<CLayerBackgroundElement*>(LayerManager::TakeElement(kLayerElementBackground));
    auto* b = new LayerBackground();
    b->visible = true;
    b->sprite_index = sprite;
    b->blendColour = -1;
    b->blendAlpha = 1;
    b->image_speed = 1;
    e->background = b;
    SetReal(result, AddElement(room, layer, e));
}

ELEMENT_BUILTIN(F_LayerBackgroundDestroy)
{
    SetReal(result, -1);
    if (!Count("layer_background_destroy", argc, 1)) return;
    DestroyElement(args);
}

ELEMENT_BUILTIN(F_LayerBackgroundExists)
{
    SetReal(result, 0);
    if (!Count("layer_background_exists", argc, 2)) return;
    CLayer* layer = LayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!layer) return;
    SetReal(result, LayerHolds(layer, KZGI32(args, 1), kLayerElementBackground) ? 1 : 0);
}

ELEMENT_BUILTIN(F_LayerBackgroundGetId)
{
    SetReal(result, -1);
    if (!Count("layer_background_get_id", argc, 1)) return;
    CLayer* layer = LayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (layer && layer->name) SetReal(result, NamedElementId(layer, layer->name, kLayerElementBackground));
}

#define BG_SETTER(fn, name, stmt)                                                     \
    ELEMENT_BUILTIN(fn)                                                               \
    {                                                                                 \
        if (LayerBackground* b = SetterTarget(name, result, argc, args)) { stmt; } \
    }

BG_SETTER(F_LayerBackgroundVisible, "layer_background_visible", b->visible = KZGB(args, 1))
// Also registered as layer_background_change; its count error names layer_background_sprite.
BG_SETTER(F_LayerBackgroundSprite, "layer_background_sprite", b->sprite_index = KZGI32(args, 1))
BG_SETTER(F_LayerBackgroundHTiled, "layer_background_htiled", b->htiled = KZGB(args, 1))
BG_SETTER(F_LayerBackgroundVTiled, "layer_background_vtiled", b->vtiled = KZGB(args, 1))
BG_SETTER(F_LayerBackgroundStretch, "layer_background_stretch", b->stretch = KZGB(args, 1))
BG_SETTER(F_LayerBackgroundXScale, "layer_background_xscale", b->xscale = KZGF(args, 1))
BG_SETTER(F_LayerBackgroundYScale, "layer_background_yscale", b->yscale = KZGF(args, 1))
BG_SETTER(F_LayerBackgroundBlend, "layer_background_blend", b->blendColour = KZGI32(args, 1))
BG_SETTER(F_LayerBackgroundAlpha, "layer_background_alpha", b->blendAlpha = KZGF(args, 1))
// Wrapped into 0 .. frame count of the sprite; a sprite without frames keeps the value.
BG_SETTER(F_LayerBackgroundIndex, "layer_background_index",
          b->image_index = Math_WrapFloat(KZGF(args, 1), (float)Sprite_GetFrameCount(b->sprite_index)))
BG_SETTER(F_LayerBackgroundSpeed, "layer_background_speed", b->image_speed = KZGF(args, 1))

#define BG_GETTER(fn, name, missing, expr)                                                  \
    ELEMENT_BUILTIN(fn)                                                                     \
    {                                                                                       \
        if (LayerBackground* b = GetterTarget(name, result, argc, args, missing)) SetReal(result, expr); \
    }

BG_GETTER(F_LayerBackgroundGetVisible, "layer_background_get_visible", 1, b->visible ? 1 : 0)
BG_GETTER(F_LayerBackgroundGetSprite, "layer_background_get_sprite", -1, b->sprite_index)
BG_GETTER(F_LayerBackgroundGetHTiled, "layer_background_get_htiled", 0, b->htiled ? 1 : 0)
BG_GETTER(F_LayerBackgroundGetVTiled, "layer_background_get_vtiled", 0, b->vtiled ? 1 : 0)
BG_GETTER(F_LayerBackgroundGetStretch, "layer_background_get_stretch", 0, b->stretch ? 1 : 0)
BG_GETTER(F_LayerBackgroundGetXScale, "layer_background_get_xscale", 1, b->xscale)
BG_GETTER(F_LayerBackgroundGetYScale, "layer_background_get_yscale", 1, b->yscale)
BG_GETTER(F_LayerBackgroundGetBlend, "layer_background_get_blend", 0, (double)(uint32_t)b->blendColour)
BG_GETTER(F_LayerBackgroundGetAlpha, "layer_background_get_alpha", 0, b->blendAlpha)
BG_GETTER(F_LayerBackgroundGetIndex, "layer_background_get_index", -1, b->image_index)
BG_GETTER(F_LayerBackgroundGetSpeed, "layer_background_get_speed", 0, b->image_speed)
