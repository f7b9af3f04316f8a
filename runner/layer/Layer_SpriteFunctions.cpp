// Sprite element built-ins: create, destroy, find and test sprite elements (kind 4) and read or change
// their drawing fields. layer_sprite_index keeps the element's playhead in the sprite's own sequence
// in step with the image index.
#include <cmath>

#include "runner/layer/Layer_ElementArgs.h"
#include "runner/layer/Layer_ElementFunctions.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

using namespace layer_args;

namespace {

// Null for an id that gives no sprite element in the target room. The built-ins using it then
// leave their preset result in place.
CLayerSpriteElement* SpriteOf(int32_t id)
{
    return ElementOfKind<CLayerSpriteElement>(LayerManager::GetTargetRoom(), id, kLayerElementSprite);
}

// The result is -1 whether or not the element is found, so a script cannot tell the two apart. The
// new value is not read here; the setter's own statement reads it once there is an element to
// store it in.
CLayerSpriteElement* SpriteSetterTarget(const char* name, RValue& result, int32_t argc, RValue* args)
{
    SetReal(result, -1);
    if (!Count(name, argc, 2)) return nullptr;
    int32_t id = KZGI32(args, 0);
    return SpriteOf(id);
}

// Two different defaults are at work: -1 after a wrong count, and the given value when the element
// is missing. layer_sprite_get_xscale, for example, answers 1 for an unknown id, the same as for
// an unscaled sprite.
CLayerSpriteElement* SpriteGetterTarget(const char* name, RValue& result, int32_t argc, RValue* args, double missing)
{
    SetReal(result, -1);
    if (!Count(name, argc, 1)) return nullptr;
    SetReal(result, missing);
    int32_t id = KZGI32(args, 0);
    return SpriteOf(id);
}

// The keyframe store of the sprite's own frames track when it has keyframes (null otherwise).
IKeyframeStore* FramesStore(int32_t spriteIndex)
{
    // Each step tolerates null from the one before, so an unknown sprite index or a sprite without
    // a sequence ends in null. Only the first track is looked at. The count must be positive
    // because layer_sprite_index wraps by the number of keyframes.
    CSprite* sprite = Sprite_GetByIndex(spriteIndex);
    CSequence* seq = sprite ? sprite->sequence : nullptr;
    CSequenceBaseTrack* track = seq ? seq->firstTrack : nullptr;
    if (!track || track->type != TRACK_TYPE_SPRITE_FRAMES || track->GetNumKeyframes() <= 0) return nullptr;
    return track->GetEffectiveKeyframeStore();
}

}  // namespace

ELEMENT_BUILTIN(F_LayerSpriteCreate)
{
    // The answer when the count is wrong or the layer is not found; AddElement's id replaces it at
    // the end.
    SetReal(result, -1);
    if (!Count("layer_sprite_create", argc, 4)) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        VM_Error("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // The arguments are read before the element is taken: a reading error then leaves nothing behind.
    const int32_t sprite = KZGI32(args, 3);
    const float x = KZGF(args, 1), y = KZGF(args, 2);
    // The sprite number is stored as read, without a test here that such a sprite exists.
    // FramesStore allows for that by checking the sprite it looks up.
    CLayerSpriteElement* e = LayerManager::GetNewSpriteElement();
    e->sprite_index = sprite;
    e->x = x;
    e->y = y;
    SetReal(result, AddElement(room, layer, e));
}

ELEMENT_BUILTIN(F_LayerSpriteDestroy)
{
    SetReal(result, -1);
    if (!Count("layer_sprite_destroy", argc, 1)) return;
    // The result is not passed along, so it stays -1 after a successful destroy too.
    DestroyElement(args);
}

ELEMENT_BUILTIN(F_LayerSpriteExists)
{
    // A wrong count or an unknown layer gives the same 0 as an element that is not on the layer.
    SetReal(result, 0);
    if (!Count("layer_sprite_exists", argc, 2)) return;
    CLayer* layer = LayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!layer) return;
    SetReal(result, LayerHolds(layer, KZGI32(args, 1), kLayerElementSprite) ? 1 : 0);
}

ELEMENT_BUILTIN(F_LayerSpriteGetId)
{
    SetReal(result, -1);
    if (!Count("layer_sprite_get_id", argc, 2)) return;
    CLayer* layer = LayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!layer) return;
    // The search is given one layer and the sprite kind, so the name is matched against that
    // layer's elements and not the whole room.
    SetReal(result, NamedElementId(layer, KZGS(args, 1), kLayerElementSprite));
}

// A finite image on a sprite with a frames track is wrapped by the keyframe count and sets the
// playhead inside the keyframe it falls in. A NaN or an infinity names no keyframe: it is stored as
// given, as for a sprite without a frames track.
ELEMENT_BUILTIN(F_LayerSpriteIndex)
{
    // This setter answers 0, unlike the ones built with SPRITE_SETTER, which answer -1.
    SetReal(result, 0);
    if (!Count("layer_sprite_index", argc, 2)) return;
    int32_t id = KZGI32(args, 0);
    CLayerSpriteElement* e = SpriteOf(id);
    if (!e) return;
    float image = KZGF(args, 1);
    IKeyframeStore* store = std::isfinite(image) ? FramesStore(e->sprite_index) : nullptr;
    if (store) {
        // With 4 keyframes, an image of 5.5 becomes 1.5.
        image = Math_WrapFloat(image, (float)store->GetNumKeyframes());
        float whole = std::trunc(image);
        // The fraction is scaled by the keyframe's length. For image 1.5, keyframe 1 starting at
        // frame 10 with length 4 gives 10 + 0.5 * 4 = 12. If the store returns no keyframe, the
        // playhead stays put while the image below is still stored.
        if (KeyframeBase* k = store->At((int32_t)whole)) e->framePos = k->frame + (image - whole) * k->length;
    }
    // The wrapped value is what is kept when there is a store, so layer_sprite_get_index reads
    // back 1.5 after 5.5 was set on 4 keyframes. Without a store the number is kept unwrapped.
    e->image_index = image;
}

// The statement runs only with an element found and must refer to it as e. The value argument is
// converted inside that statement, so an unknown id leaves it unread.
#define SPRITE_SETTER(fn, name, stmt)                                                         \
    ELEMENT_BUILTIN(fn)                                                                       \
    {                                                                                         \
        if (CLayerSpriteElement* e = SpriteSetterTarget(name, result, argc, args)) { stmt; } \
    }

// Changing the sprite replaces only the index. The image index and the playhead keep their values,
// even if the new sprite has a different number of frames. The setters in this group store their
// values without a range check.
SPRITE_SETTER(F_LayerSpriteChange, "layer_sprite_change", e->sprite_index = KZGI32(args, 1))
SPRITE_SETTER(F_LayerSpriteSpeed, "layer_sprite_speed", e->image_speed = KZGF(args, 1))
SPRITE_SETTER(F_LayerSpriteXScale, "layer_sprite_xscale", e->image_xscale = KZGF(args, 1))
SPRITE_SETTER(F_LayerSpriteYScale, "layer_sprite_yscale", e->image_yscale = KZGF(args, 1))
SPRITE_SETTER(F_LayerSpriteAngle, "layer_sprite_angle", e->image_angle = KZGF(args, 1))
SPRITE_SETTER(F_LayerSpriteBlend, "layer_sprite_blend", e->image_blend = KZGI32(args, 1))
SPRITE_SETTER(F_LayerSpriteAlpha, "layer_sprite_alpha", e->image_alpha = KZGF(args, 1))
SPRITE_SETTER(F_LayerSpriteX, "layer_sprite_x", e->x = KZGF(args, 1))
SPRITE_SETTER(F_LayerSpriteY, "layer_sprite_y", e->y = KZGF(args, 1))

#define SPRITE_GETTER(fn, name, missing, expr)                                                        \
    ELEMENT_BUILTIN(fn)                                                                               \
    {                                                                                                 \
        if (CLayerSpriteElement* e = SpriteGetterTarget(name, result, argc, args, missing)) SetReal(result, expr); \
    }

SPRITE_GETTER(F_LayerSpriteGetSprite, "layer_sprite_get_sprite", -1, e->sprite_index)
SPRITE_GETTER(F_LayerSpriteGetIndex, "layer_sprite_get_index", -1, e->image_index)
SPRITE_GETTER(F_LayerSpriteGetSpeed, "layer_sprite_get_speed", 0, e->image_speed)
SPRITE_GETTER(F_LayerSpriteGetXScale, "layer_sprite_get_xscale", 1, e->image_xscale)
SPRITE_GETTER(F_LayerSpriteGetYScale, "layer_sprite_get_yscale", 1, e->image_yscale)
SPRITE_GETTER(F_LayerSpriteGetAngle, "layer_sprite_get_angle", 0, e->image_angle)
SPRITE_GETTER(F_LayerSpriteGetBlend, "layer_sprite_get_blend", 0, (double)(uint32_t)e->image_blend)
SPRITE_GETTER(F_LayerSpriteGetAlpha, "layer_sprite_get_alpha", 0, e->image_alpha)
SPRITE_GETTER(F_LayerSpriteGetX, "layer_sprite_get_x", 0, e->x)
SPRITE_GETTER(F_LayerSpriteGetY, "layer_sprite_get_y", 0, e->y)
