/*
 * Script built-ins that drive skeletal animation, either on the calling instance or on a sprite
 * given as an argument. The instance forms set a fallback result, resolve the caller's
 * CSkeletonInstance through SKELETON_STATE, convert their arguments and forward to it. That order
 * matters, because the macro can return from the built-in and leaves whatever result was set
 * before it. The sprite forms validate the sprite with SkeletonSpriteArg and need no skeleton on
 * the caller; they list names and slots or draw. Bulk answers go into a script list or array, and
 * several setters report 1 without passing on whether the underlying call succeeded.
 */
#include "runner/function/Function_Skeleton.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/DrawState.h"
#include "runner/instance/Instance.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// Accepts null, so a caller may test self with this before touching its fields.
bool SkeletonIsInstance(const CInstance* self) { return self && self->objectKind == OBJECT_KIND_INSTANCE; }

// The calling instance's skeleton state; null (after the script error) outside an instance, and
// null for an instance whose sprite is not a skeleton sprite.
CSkeletonInstance* StateOf(CInstance* self, const char* name, bool* inContext) {
    *inContext = CInstance::CheckInstanceContext(self, name);
    if (!*inContext) return nullptr;
    // State that exists but has no skeleton loaded is reported as null, so the built-ins need only
    // one test on sk.
    CSkeletonInstance* s = SkeletonInstance_Get(self);
    return s && s->skeleton ? s : nullptr;
}
// Declares sk in the caller's scope, which is why it is not wrapped in a block and can appear only
// once per scope. It needs a parameter named self and a void function. The trailing return takes
// the semicolon written at the use; a null sk does not return, so each built-in handles that case
// itself.
#define SKELETON_STATE(name)                  \
    bool inContext_ = false;                  \
    CSkeletonInstance* sk = StateOf(self, name, &inContext_); \
    if (!inContext_) return

bool IsString(const RValue* v) { return v && v->Kind() == VALUE_STRING; }
// A name argument: its text, or null for any other value or the empty text.
const char* NameOrNull(const RValue* args, int i) {
    // The kind is tested before KZGS, so a number such as -1 means "no name" and is not turned
    // into text.
    if (!IsString(&args[i])) return nullptr;
    const char* t = KZGS(args, i);
    return t && *t ? t : nullptr;
}
void SetString(RValue& r, const std::string& s) { RValue_SetString(&r, s.c_str()); }

// Accepts a sprite of any type, because attachments are made from bitmap sprites;
// SkeletonSpriteArg is the stricter form for skeleton sprites with valid data.
CSprite* SkeletonSpriteOf(const RValue* args, int i) {
    return Sprite_GetByIndex(KZGRef(args, i, kRefTagSprite, 0, nullptr, true));
}
CSprite* SkeletonSpriteArg(const RValue* args, int i) {
    CSprite* s = SkeletonSpriteOf(args, i);
    return s && s->type == SPRITE_SKELETON && s->skeletonData && s->skeletonData->IsValid() ? s : nullptr;
}

// A list argument that must exist ("Data structure with index does not exist." otherwise).
CDS_List* ListArg(const RValue* args, int i, int32_t* index) {
    *index = KZGI32(args, i);
    // The index is stored even when the lookup fails, so callers must test the returned pointer
    // and not the index.
    return DS_GetList(*index);
}
void AddName(CDS_List* l, const std::string& n) {
    RValue v;
    RValue_SetString(&v, n.c_str());
    l->Add(&v);
}

}  // namespace

// ---- tracks ------------------------------------------------------------------------------------

namespace {
// A failed set on track 0 starts the instance's animation over.
void ResetOnFailure(CInstance* self, CSkeletonInstance* sk) {
    // The pending advance is cleared along with the index; otherwise a leftover step would still
    // move the animation off frame 0.
    self->image_index = 0;
    self->pendingImageAdvance = 0;
    sk->SetAnimationFrame(0, 0);
}
}  // namespace

void F_SkeletonAnimationSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetReal(&r, 0);
    SKELETON_STATE("skeleton_animation_set");
    if (!sk) return;
    // argc, not the argument array, tells whether the optional loop flag was given; without it the
    // animation loops.
    const bool loop = argc > 1 ? KZGB(a.args, 1) : true;
    // A failed set rewinds the instance but still gives 1; the 0 result means there was no
    // skeleton to act on.
    if (!sk->SetAnimation(KZGS(a.args, 0), loop, self)) ResetOnFailure(self, sk);
    RValue_SetReal(&r, 1);
}

void F_SkeletonAnimationSetExt(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<3> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_animation_set_ext");
    if (!sk) return;
    const int track = KZGI32(a.args, 1);
    const bool loop = argc > 2 ? KZGB(a.args, 2) : true;
    // Only track 0 is tied to the instance's image_index, so a failure on a higher track leaves
    // the instance's frame alone.
    if (!sk->SetAnimationExt(KZGS(a.args, 0), track, loop, self) && track == 0) ResetOnFailure(self, sk);
    RValue_SetReal(&r, 1);
}

void F_SkeletonAnimationGet(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
    RValue_SetString(&r, "");
    SKELETON_STATE("skeleton_animation_get");
    // Reads track 0, the same track that a failed set rewinds; the _ext form takes the track as
    // its argument.
    if (sk) SetString(r, sk->GetAnimationName(0));
}

void F_SkeletonAnimationGetExt(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetString(&r, "");
    SKELETON_STATE("skeleton_animation_get_ext");
    if (sk) SetString(r, sk->GetAnimationName(KZGI32(a.args, 0)));
}

void F_SkeletonAnimationClear(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<3> a(argc, given);
    RValue_SetReal(&r, 0);
    SKELETON_STATE("skeleton_animation_clear");
    // The omitted arguments become false and 0. The result stays 0 whether or not a track was
    // cleared.
    if (sk) sk->ClearTrack(KZGI32(a.args, 0), argc > 1 && KZGB(a.args, 1), argc > 2 ? KZGF(a.args, 2) : 0.f);
}

void F_SkeletonAnimationMix(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<3> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_animation_mix");
    if (!sk) return;
    // The two names and the number go straight to SetMix, and its outcome is not reported: 1 means
    // only that a skeleton was there.
    sk->SetMix(KZGS(a.args, 0), KZGS(a.args, 1), KZGF(a.args, 2));
    RValue_SetReal(&r, 1);
}

void F_SkeletonAnimationGetFrame(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_animation_get_frame");
    if (!sk) return;
    // The update must come before the read, so this getter can change the skeleton's state.
    sk->UpdateForInstance(self);
    RValue_SetReal(&r, sk->GetAnimationFrame(KZGI32(a.args, 0)));
}

void F_SkeletonAnimationSetFrame(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetReal(&r, 0);
    SKELETON_STATE("skeleton_animation_set_frame");
    // The frame is passed on as given, with no wrapping or clamping here; the position form below
    // does both.
    if (sk) sk->SetAnimationFrame(KZGI32(a.args, 0), KZGF(a.args, 1));
}

// Gives the track's progress as a fraction from 0 to 1, or -1 when there is no skeleton or the
// track has no frames.
void F_SkeletonAnimationGetPosition(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_animation_get_position");
    if (!sk) return;
    sk->UpdateForInstance(self);
    const int track = KZGI32(a.args, 0);
    const int32_t frames = int32_t(sk->GetAnimationFrames(Sprite_GetByIndex(self->sprite_index), track));
    // Also keeps the division below from having a zero divisor.
    if (frames <= 0) return;
    const int32_t frame = int32_t(sk->GetAnimationFrame(track));
    // Both values were cut to whole numbers, so the position moves in frame steps: frame 10.7 of
    // 40 gives 10 / 40 = 0.25, and the last frame, 39, gives 0.975.
    RValue_SetReal(&r, std::clamp(double(frame) / double(frames), 0.0, 1.0));
}

void F_SkeletonAnimationSetPosition(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetReal(&r, 0);
    SKELETON_STATE("skeleton_animation_set_position");
    if (!sk) return;
    const int track = KZGI32(a.args, 0);
    const int32_t frames = int32_t(sk->GetAnimationFrames(Sprite_GetByIndex(self->sprite_index), track));
    if (frames <= 0) return;
    // Wraps the position into the range from 0 up to but not including 1: 1.25 becomes 0.25, -0.25
    // becomes 0.75 and 1.0 becomes 0, the start.
    double p = std::fmod(KZGR(a.args, 1), 1.0);
    if (p < 0) p += 1.0;
    // Catches NaN, and a tiny negative value that rounds to exactly 1.0 once 1 is added.
    if (!(p < 1.0)) p = 0;
    // With 40 frames, position 0.75 selects frame 30. The early return for frames <= 0 keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    const int32_t frame = std::clamp(int32_t(double(frames) * p), 0, frames - 1);
    sk->SetAnimationFrame(track, float(frame));
}

void F_SkeletonAnimationIsFinished(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&r, false);
    SKELETON_STATE("skeleton_animation_is_finished");
    if (!sk) return;
    // As in the frame getter, the state is updated first, so the finished flag is read after that
    // update.
    sk->UpdateForInstance(self);
    RValue_SetBool(&r, sk->IsFinished(KZGI32(a.args, 0)));
}

void F_SkeletonAnimationIsLooping(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&r, false);
    SKELETON_STATE("skeleton_animation_is_looping");
    // Looping is read without an update, unlike the finished test.
    if (sk) RValue_SetBool(&r, sk->IsLooping(KZGI32(a.args, 0)));
}

void F_SkeletonAnimationGetDuration(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, 0);
    SKELETON_STATE("skeleton_animation_get_duration");
    // Looks the animation up by name, so it need not be the one playing on a track.
    if (sk) RValue_SetReal(&r, sk->GetAnimationDuration(KZGS(a.args, 0)));
}

void F_SkeletonAnimationGetFrames(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, 0);
    SKELETON_STATE("skeleton_animation_get_frames");
    // Counts the frames of a named animation; the position built-ins instead ask for the frames of
    // a track.
    if (sk) RValue_SetReal(&r, sk->GetAnimationFrameCount(KZGS(a.args, 0)));
}

void F_SkeletonAnimationGetEventFrames(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<2> a(argc, given);
    SKELETON_STATE("skeleton_animation_get_event_frames");
    std::vector<float> frames;
    // No skeleton, a failed lookup and an empty match all give the one-element array [-1], so
    // scripts must check for it before using the entries as frames.
    if (!sk || !sk->GetEventFrames(KZGS(a.args, 0), KZGS(a.args, 1), &frames) || frames.empty()) {
        const double none = -1;
        Array_CreateFromReals(&r, 1, &none);
        return;
    }
    // Array_CreateFromReals takes doubles, so the floats are widened into a second vector first.
    std::vector<double> reals(frames.begin(), frames.end());
    Array_CreateFromReals(&r, int32_t(reals.size()), reals.data());
}

// ---- skins and attachments ---------------------------------------------------------------------

void F_SkeletonSkinSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_skin_set");
    if (!sk) return;
    // The skin object form is tried first; only a value that is not one is read as a skin name.
    if (CSkeletonSkin* obj = SkeletonSkin_FromValue(&a.args[0])) {
        sk->SetSkinObject(obj);
        return;
    }
    sk->SetSkinByName(KZGS(a.args, 0));
    RValue_SetReal(&r, 1);
}

void F_SkeletonSkinGet(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
    RValue_SetString(&r, "");
    SKELETON_STATE("skeleton_skin_get");
    if (sk) SetString(r, sk->GetSkinName());
}

// Checks every argument before creating anything, so a bad element leaves no partly built skin.
// The result stays undefined on each failing path.
void F_SkeletonSkinCreate(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetUndefined(&r);
    SKELETON_STATE("skeleton_skin_create");
    if (!sk) return;
    if (a.args[1].Kind() != VALUE_ARRAY) {
        VM_Error("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array", RValue_KindName(&a.args[1]));
        return;
    }
    std::vector<std::string> names;
    // An array value with no storage counts as an empty list of names, and the skin is still
    // created.
    if (const ScriptArray* arr = a.args[1].arr) {
        for (int32_t i = 0; i < arr->length; ++i) {
            const RValue* e = &arr->items[i];
            if (!IsString(e)) {
                VM_Error("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String", i,
                         RValue_KindName(e));
                return;
            }
            // The element is handed to KZGS as an argument list of length one, hence index 0.
            names.emplace_back(KZGS(e, 0));
        }
    }
    SkeletonSkin_ToValue(sk->CreateSkin(KZGS(a.args, 0), names), &r);
}

// The second argument takes three forms: text names an attachment, -1 clears the slot, and
// anything else is looked up as a sprite that supplies the attachment.
void F_SkeletonAttachmentSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_attachment_set");
    if (!sk) return;
    const std::string slot = KZGS(a.args, 0);
    const RValue& v = a.args[1];
    std::string name;
    bool clear = false;
    if (IsString(&v)) {
        // The text is used as it stands, so an empty name is passed on as an empty string and does
        // not clear the slot, which takes a null.
        name = KZGS(a.args, 1);
    } else if (v.Kind() != VALUE_REF && KZGR(a.args, 1) == -1) {
        clear = true;
    } else {
        // A sprite that cannot be found or has no name ends the call with -1 and leaves the slot
        // unchanged.
        CSprite* spr = SkeletonSpriteOf(a.args, 1);
        if (!spr || !spr->name) return;
        name = spr->name;
        // The attachment is created once, under the sprite's name, from sub-image 0 at the
        // sprite's own origin; later calls find and reuse it. A custom attachment already
        // registered under that name is therefore used even if it was made from something else.
        if (!sk->FindCustomAttachment(name.c_str()) &&
            sk->CreateAttachmentFromSprite(name.c_str(), spr, 0, float(spr->xOrigin), float(spr->yOrigin), 1, 1, 0, -1,
                                           1, false) != 1)
            return;
    }
    // A null name is what empties the slot.
    sk->SetAttachment(slot.c_str(), clear ? nullptr : name.c_str(), false);
    RValue_SetReal(&r, 1);
}

void F_SkeletonAttachmentGet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetString(&r, "");
    SKELETON_STATE("skeleton_attachment_get");
    if (!sk) return;
    // A null answer keeps the empty string set above.
    const char* n = sk->GetAttachment(KZGS(a.args, 0));
    if (n) RValue_SetString(&r, n);
}

void F_SkeletonAttachmentExists(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetUndefined(&r);
    SKELETON_STATE("skeleton_attachment_exists");
    // Looks only among custom attachments, those the create built-ins and the sprite form of
    // skeleton_attachment_set add. Without a skeleton the result is undefined and not false.
    if (sk) RValue_SetBool(&r, sk->FindCustomAttachment(KZGS(a.args, 0)) != nullptr);
}

namespace {
// Shared body of the four create and replace built-ins. Arguments are name, sprite, sub-image,
// five placement floats and, for the coloured forms, colour and alpha. The result is 1 on success
// and -1 otherwise.
void CreateAttachment(RValue& r, CInstance* self, int32_t argc, RValue* given, const char* fn, bool coloured,
                      bool replace) {
    BuiltinArgs<10> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE(fn);
    if (!sk) return;
    CSprite* spr = SkeletonSpriteOf(a.args, 1);
    const int32_t sub = KZGI32(a.args, 2);
    // A missing sprite or a negative sub-image fails quietly, while a sprite of the wrong type
    // also logs a message.
    if (!spr || sub < 0) return;
    if (spr->type != SPRITE_BITMAP) {
        KZ_DEBUG_PRINTF("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                        spr->name ? spr->name : "");
        return;
    }
    // Arguments 8 and 9 are read only by the coloured forms; the others use colour -1 and alpha 1,
    // the same values skeleton_attachment_set uses for a sprite.
    const int32_t colour = coloured ? KZGI32(a.args, 8) : -1;
    const float alpha = coloured ? KZGF(a.args, 9) : 1.f;
    const std::string name = KZGS(a.args, 0);
    // Success is exactly 1; any other return value leaves the -1 result.
    if (sk->CreateAttachmentFromSprite(name.c_str(), spr, sub, KZGF(a.args, 3), KZGF(a.args, 4), KZGF(a.args, 5),
                                       KZGF(a.args, 6), KZGF(a.args, 7), colour, alpha, replace) == 1)
        RValue_SetReal(&r, 1);
}
}  // namespace

// The last two flags are coloured and replace, in that order, here and in the three wrappers
// below.
void F_SkeletonAttachmentCreate(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    CreateAttachment(r, self, argc, given, "skeleton_attachment_create", false, false);
}
void F_SkeletonAttachmentCreateColour(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    CreateAttachment(r, self, argc, given, "skeleton_attachment_create_colour", true, false);
}
void F_SkeletonAttachmentReplace(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    CreateAttachment(r, self, argc, given, "skeleton_attachment_replace", false, true);
}
void F_SkeletonAttachmentReplaceColour(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    CreateAttachment(r, self, argc, given, "skeleton_attachment_replace_colour", true, true);
}

void F_SkeletonAttachmentDestroy(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetUndefined(&r);
    SKELETON_STATE("skeleton_attachment_destroy");
    const char* name = KZGS(a.args, 0);
    // A missing attachment is only logged, not raised as a script error, and without a skeleton
    // nothing is logged. The result is undefined in every case.
    if (sk && !sk->DestroyAttachment(name))
        KZ_DEBUG_PRINTF("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n", name);
}

// ---- slots, bones, bounds ----------------------------------------------------------------------

void F_SkeletonSlotColourSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<3> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_slot_colour_set");
    if (!sk) return;
    const std::string slot = KZGS(a.args, 0);
    // Colour and alpha are separate properties of the slot, so both calls are needed to apply the
    // three arguments.
    sk->SetSlotColour(slot.c_str(), KZGU32(a.args, 1));
    sk->SetSlotAlpha(slot.c_str(), KZGF(a.args, 2));
    RValue_SetReal(&r, 1);
}

void F_SkeletonSlotColourGet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_slot_colour_get");
    // Going through uint32_t keeps a colour with its top bit set positive: a bit pattern of -1 is
    // reported as 4294967295, which a script can tell from the -1 fallback.
    if (sk) RValue_SetReal(&r, double(uint32_t(sk->GetSlotColour(KZGS(a.args, 0)))));
}

void F_SkeletonSlotAlphaGet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_slot_alpha_get");
    if (sk) RValue_SetReal(&r, sk->GetSlotAlpha(KZGS(a.args, 0)));
}

void F_SkeletonSlotDataInstance(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    // With no self at all the built-in ends quietly with -1, before the context check could raise
    // an error.
    if (!self) return;
    SKELETON_STATE("skeleton_slot_data_instance");
    // The caller's skeleton comes before the list argument: without one the built-in does nothing.
    if (!sk) return;
    int32_t list = -1;
    if (!ListArg(a.args, 0, &list)) return;
    // The slot data goes into the script's list; the result only says that the call was made.
    sk->GetSlotData(list);
    RValue_SetReal(&r, 1);
}

namespace {
using BoneOp = bool (*)(CSkeletonInstance*, CInstance*, const char*, int32_t);
// Shared body of the four bone built-ins: reads a bone name and an integer, passes them to op and
// turns its answer into 1 or 0. Without a skeleton the result is 0 as well, so the two cases look
// alike to a script.
void BoneBuiltin(RValue& r, CInstance* self, int32_t argc, RValue* given, const char* fn, BoneOp op) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetReal(&r, 0);
    SKELETON_STATE(fn);
    if (!sk) return;
    const std::string bone = KZGS(a.args, 0);
    RValue_SetReal(&r, op(sk, self, bone.c_str(), KZGI32(a.args, 1)) ? 1 : 0);
}
}  // namespace

// The data forms ignore the instance parameter, which is there only so that all four lambdas fit
// BoneOp. A lambda used here must not capture, or it would not convert to that function pointer.
void F_SkeletonBoneDataGet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BoneBuiltin(r, self, argc, given, "skeleton_bone_data_get",
                [](CSkeletonInstance* s, CInstance*, const char* b, int32_t m) { return s->GetBoneData(b, m); });
}
void F_SkeletonBoneDataSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BoneBuiltin(r, self, argc, given, "skeleton_bone_data_set",
                [](CSkeletonInstance* s, CInstance*, const char* b, int32_t m) { return s->SetBoneData(b, m); });
}
// The state forms also pass the instance on, unlike the data forms.
void F_SkeletonBoneStateGet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BoneBuiltin(r, self, argc, given, "skeleton_bone_state_get",
                [](CSkeletonInstance* s, CInstance* i, const char* b, int32_t m) { return s->GetBoneState(i, b, m); });
}
void F_SkeletonBoneStateSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BoneBuiltin(r, self, argc, given, "skeleton_bone_state_set",
                [](CSkeletonInstance* s, CInstance* i, const char* b, int32_t m) { return s->SetBoneState(i, b, m); });
}

void F_SkeletonCollisionDrawSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_collision_draw_set");
    if (!sk) return;
    // Only sets a flag on the instance's skeleton state; nothing is drawn here.
    sk->drawCollision = KZGB(a.args, 0);
    RValue_SetReal(&r, 1);
}

void F_SkeletonGetNumBounds(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
    RValue_SetReal(&r, 0);
    SKELETON_STATE("skeleton_get_num_bounds");
    if (sk) RValue_SetReal(&r, sk->GetNumBounds());
}

void F_SkeletonGetMinMax(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_get_minmax");
    float box[4] = {0, 0, 0, 0};
    // A failed query may have written part of the box, so it is reset. No skeleton and no box both
    // give four zeros, and the -1 set above remains only when the context check fails.
    if (sk && !sk->GetMinMax(box)) std::fill(box, box + 4, 0.f);
    const double reals[4] = {box[0], box[1], box[2], box[3]};
    Array_CreateFromReals(&r, 4, reals);
}

// Returns one flat array: the number of points, the name, then x and y of each point. A polygon of
// 4 points holds 8 floats and gives 10 elements.
void F_SkeletonGetBounds(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_get_bounds");
    std::string name;
    std::vector<float> poly;
    if (!sk || !sk->GetBounds(KZGI32(a.args, 0), &name, &poly)) {
        // Same layout with no points and an empty name, so scripts can read elements 0 and 1
        // without a check.
        const ValuePair none[2] = {{0, nullptr}, {0, ""}};
        Array_CreateFromPairs(&r, 2, none);
        return;
    }
    std::vector<ValuePair> pairs;
    pairs.push_back({double(poly.size() / 2), nullptr});
    // A non-null text pointer marks a text element. The pair holds only the pointer, so name must
    // stay alive and unchanged until the array is built.
    pairs.push_back({0, name.c_str()});
    for (float v : poly) pairs.push_back({double(v), nullptr});
    Array_CreateFromPairs(&r, int32_t(pairs.size()), pairs.data());
}

void F_SkeletonFindSlot(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<3> a(argc, given);
    RValue_SetReal(&r, -1);
    SKELETON_STATE("skeleton_find_slot");
    // The caller's skeleton comes before the list argument: without one the result is the empty
    // array and the list is not looked at.
    if (!sk) {
        Array_CreateFromReals(&r, 0, nullptr);
        return;
    }
    int32_t list = -1;
    // A bad list leaves the result at -1, since the empty array is created only after this check.
    if (!ListArg(a.args, 2, &list)) return;
    Array_CreateFromReals(&r, 0, nullptr);
    // The unapplied advance is added to the frame and then cleared so it is not added a second
    // time: index 3.5 with 0.25 pending searches frame 3.75.
    const float frame = self->GetImageIndex() + self->pendingImageAdvance;
    self->pendingImageAdvance = 0;
    // The hits go to the list; the returned array stays empty.
    CSkeletonInstance::FindSlotsAt(Sprite_GetByIndex(self->sprite_index), self, nullptr, nullptr, frame, self->x,
                                   self->y, self->image_xscale, self->image_yscale, self->image_angle,
                                   KZGF(a.args, 0), KZGF(a.args, 1), list);
}

// ---- sprite forms ------------------------------------------------------------------------------

namespace {
// Shared body of the four name listings; the member pointer picks which names to fetch. They are
// appended to the list without clearing it, and the result stays -1 even when it works, so scripts
// must look at the list.
void ListNames(RValue& r, int32_t argc, RValue* given, const char* message,
               std::vector<std::string> (CSkeletonSprite::*list)() const) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetReal(&r, -1);
    CSprite* s = SkeletonSpriteArg(a.args, 0);
    if (!s) {
        // Passed through "%s" so that the message is not itself read as a format string.
        VM_Error("%s", message);
        return;
    }
    int32_t index = -1;
    CDS_List* l = ListArg(a.args, 1, &index);
    if (!l) return;
    for (const std::string& n : (s->skeletonData->*list)()) AddName(l, n);
}
}  // namespace

// These four read the sprite's data and ignore both instances, so they need no skeleton on the
// caller.
void F_SkeletonAnimationList(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    ListNames(r, argc, given, "skeleton_animation_list: Sprite is not a Skeleton", &CSkeletonSprite::ListAnimations);
}
void F_SkeletonSkinList(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    ListNames(r, argc, given, "skeleton_skin_list: Sprite is not a Skeleton", &CSkeletonSprite::ListSkins);
}
void F_SkeletonBoneList(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    ListNames(r, argc, given, "skeleton_bone_list: Sprite is not a Skeleton", &CSkeletonSprite::ListBones);
}
void F_SkeletonSlotList(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    ListNames(r, argc, given, "skeleton_slot_list: Sprite is not a Skeleton", &CSkeletonSprite::ListSlots);
}

// Appends one map per slot to the list, holding its name, bone and starting attachment. The sprite
// is checked before the list, so a bad sprite is the error raised when both are wrong.
void F_SkeletonSlotData(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<2> a(argc, given);
    RValue_SetReal(&r, 1);
    CSprite* s = SkeletonSpriteArg(a.args, 0);
    if (!s) {
        VM_Error("skeleton_slot_map: Sprite is not a Skeleton");
        return;
    }
    int32_t list = -1;
    if (!ListArg(a.args, 1, &list)) return;
    const kzskel::CSkeletonData* d = s->skeletonData->data;
    for (const kzskel::CSlotData* sd : d->slots) {
        // A bone index that is negative or past the end gives an empty bone name and does not
        // index the vector.
        const char* bone = sd->bone >= 0 && size_t(sd->bone) < d->bones.size() ? d->bones[size_t(sd->bone)]->name.c_str() : "";
        // A slot without an attachment is reported as the text "(none)", not as an empty string.
        const char* att = sd->attachmentName.empty() ? "(none)" : sd->attachmentName.c_str();
        // Each entry is a key, a number and a text; the number is left at 0 because all three
        // values are text.
        const DSMapPair pairs[3] = {{"name", 0, sd->name.c_str()}, {"bone", 0, bone}, {"attachment", 0, att}};
        // A fresh map is made for each slot, so the entries do not share one.
        DS_ListAddMap(list, DS_MapCreateFromPairs(3, pairs));
    }
}

namespace {
// Position, scale and rotation as the draw built-ins receive them.
struct Placement {
    float x, y, xs, ys, rot;
};
// Reads five consecutive arguments from first, which is 4 for the forms with two names and 3 for
// the collision form, which has one.
Placement PlacementAt(const RValue* args, int first) {
    return {KZGF(args, first), KZGF(args, first + 1), KZGF(args, first + 2), KZGF(args, first + 3),
            KZGF(args, first + 4)};
}
}  // namespace

void F_DrawSkeleton(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<11> a(argc, given);
    RValue_SetReal(&r, -1);
    CSprite* s = SkeletonSpriteArg(a.args, 0);
    if (!s) return;
    const Placement p = PlacementAt(a.args, 4);
    // The caller is passed along only if it is a real instance showing this same sprite; otherwise
    // the sprite is drawn with no instance. SkeletonIsInstance must come first, because self may
    // be null.
    CInstance* inst = SkeletonIsInstance(self) && self->sprite_index == s->index ? self : nullptr;
    // The mask keeps the low 24 bits of the colour; alpha comes from its own argument.
    CSkeletonSprite::DrawWith(s, NameOrNull(a.args, 1), NameOrNull(a.args, 2), KZGF(a.args, 3), p.x, p.y, p.xs, p.ys,
                              p.rot, KZGU32(a.args, 9) & 0xFFFFFFu, KZGF(a.args, 10), inst);
}

void F_DrawSkeletonTime(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<11> a(argc, given);
    RValue_SetReal(&r, -1);
    CSprite* s = SkeletonSpriteArg(a.args, 0);
    if (!s) return;
    const Placement p = PlacementAt(a.args, 4);
    // Same argument layout as F_DrawSkeleton, but argument 3 goes to DrawTime and the calling
    // instance is not involved.
    CSkeletonSprite::DrawTime(s, NameOrNull(a.args, 1), NameOrNull(a.args, 2), KZGF(a.args, 3), p.x, p.y, p.xs, p.ys,
                              p.rot, KZGU32(a.args, 9) & 0xFFFFFFu, KZGF(a.args, 10));
}

void F_DrawSkeletonCollision(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<9> a(argc, given);
    RValue_SetReal(&r, -1);
    CSprite* s = SkeletonSpriteArg(a.args, 0);
    if (!s) return;
    const Placement p = PlacementAt(a.args, 3);
    // DrawCollision takes no colour, so the shared draw colour is changed around the call and put
    // back afterwards. The early return above comes before the change, so it leaves the colour as
    // it was.
    const uint32_t previous = GR_Draw_Get_Color();
    GR_Draw_Set_Color(KZGU32(a.args, 8) & 0xFFFFFFu);
    CSkeletonSprite::DrawCollision(s, NameOrNull(a.args, 1), KZGF(a.args, 2), p.x, p.y, p.xs, p.ys, p.rot);
    GR_Draw_Set_Color(previous);
}

// Draws the skeleton state of another instance, found by id, at the position, scale and rotation
// given in the arguments and not at those of the instance.
void F_DrawSkeletonInstance(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* given) {
    BuiltinArgs<11> a(argc, given);
    RValue_SetReal(&r, -1);
    const int32_t id = KZGI32(a.args, 0);
    CInstance* inst = Instance_FindById(id);
    if (!inst) {
        KZ_DEBUG_PRINTF("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSprite* s = Sprite_GetByIndex(inst->sprite_index);
    // An instance whose current sprite is not a skeleton is skipped silently; a missing instance
    // or missing skeleton state is logged.
    if (!s || s->type != SPRITE_SKELETON) return;
    CSkeletonInstance* sk = SkeletonInstance_Get(inst);
    if (!sk || !sk->skeleton) {
        KZ_DEBUG_PRINTF("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    const Placement p = PlacementAt(a.args, 4);
    // The state is passed by reference, so the null test above must come before this call.
    CSkeletonSprite::DrawInstance(s, *sk, NameOrNull(a.args, 1), NameOrNull(a.args, 2), KZGF(a.args, 3), p.x, p.y, p.xs,
                                  p.ys, p.rot, KZGU32(a.args, 9) & 0xFFFFFFu, KZGF(a.args, 10));
}
