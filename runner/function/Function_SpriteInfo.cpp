// sprite_get_info: one new plain struct per call holding copies of what the runner knows about a
// sprite (only "nineslice" is the sprite's own object, so changes through it reach the sprite).
// Members are added in a fixed order; lists are filled from their last element down, each element
// stored at its own index, so an array is sized once.
#include <string>
#include <vector>

#include "host/skeleton/Skeleton.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Sprite.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceSprite.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// Every member added to the info struct and its nested structs gets this same value, which keeps
// them uniform.
constexpr uint32_t kSpriteInfoMember = 7;

// An array value of n elements made by fill(i) from n - 1 down to 0, added under name.
template <class Fill>
void AddArray(KZObjectBase* owner, const char* name, int32_t n, Fill fill) {
  // The array is filled completely before it is attached to owner. A count of 0 skips the loop and
  // still adds the member, as an array without elements.
  RValue array;
  Array_MakeValue(&array, nullptr);
  // The decrement happens inside the test, so n = 3 visits 2, 1, 0 and the body never sees n
  // itself.
  for (int32_t i = n; i-- > 0;) {
    RValue element;
    fill(i, &element);
    Array_StoreElement(&array, &element, nullptr, i);
    // fill must initialise element, and whatever it puts there is released here once the array has
    // it; fill itself frees nothing.
    RValue_Free(&element);
  }
  owner->AddValue(name, &array, kSpriteInfoMember);
  RValue_Free(&array);
}

void StructElement(RValue* out, KZObjectBase** s) {
  *s = Struct_NewPlain();
  // The struct goes into out before it has members. Callers add them through the raw pointer, and
  // one that returns early still leaves a valid, empty struct as the element.
  RValue_InitObject(out, *s);
}

void AddStrings(KZObjectBase* owner, const char* name, const std::vector<std::string>& list) {
  AddArray(owner, name, int32_t(list.size()),
           [&](int32_t i, RValue* out) { RValue_InitString(out, list[size_t(i)].c_str()); });
}

// A bitmap sprite whose first texture entry is missing counts as having no subimages, whatever
// frameCount says: 4 frames with a null first entry give 0. Other kinds report frameCount as it
// is.
int32_t SubimageCount(const CSprite& s) {
  if (s.type == SPRITE_BITMAP && (s.entries.empty() || !s.entries[0])) return 0;
  return s.frameCount;
}

void AddFrames(KZObjectBase* info, const CSprite& s, int32_t count) {
  // The member names are looked up once per call, not once per frame.
  static const char* const kNames[11] = {"x",           "y",          "w",
                                         "h",           "x_offset",   "y_offset",
                                         "crop_width",  "crop_height", "original_width",
                                         "original_height", "texture"};
  // slot, kNames and values are parallel: index k must mean the same member in all three, so a new
  // member needs an entry at the same place in each and a larger size.
  int32_t slot[11];
  for (int k = 0; k < 11; ++k) slot[k] = Variable_GetOrAddSlot(kNames[k]);
  AddArray(info, "frames", count, [&](int32_t i, RValue* out) {
    KZObjectBase* f;
    StructElement(out, &f);
    // The count can exceed the entry list. With 4 frames and 3 entries, element 3 becomes an empty
    // struct, and the indices of the other frames stay right.
    const TexturePageEntry* e = size_t(i) < s.entries.size() ? s.entries[size_t(i)] : nullptr;
    if (!e) return;
    f->ReserveMembers(11);
    // The narrowing to int16_t makes a page of 0xFFFF come out as -1.
    const double values[11] = {double(e->srcX),  double(e->srcY),  double(e->srcW),   double(e->srcH),
                               double(e->drawX), double(e->drawY), double(e->drawW),  double(e->drawH),
                               double(e->frameW), double(e->frameH), double(int16_t(e->page))};
    for (int k = 0; k < 11; ++k) f->AddSlotReal(slot[k], values[k], kSpriteInfoMember);
  });
}

void AddSkeleton(KZObjectBase* info, const CSkeletonSprite& sk) {
  const int32_t pages = sk.GetNumAtlasPages();
  info->AddReal("num_atlas", pages, kSpriteInfoMember);
  AddArray(info, "atlas_textures", pages,
           [&](int32_t i, RValue* out) { RValue_InitReal(out, double(sk.GetAtlasTextureID(i))); });
  info->AddBool("premultiplied", sk.IsPremultiplied(), kSpriteInfoMember);
  const kzskel::CSkeletonData* data = sk.data;
  // Without skeleton data only the three atlas members exist; the name, bone and slot lists are
  // absent, not undefined.
  if (!data) return;
  AddStrings(info, "animation_names", sk.ListAnimations());
  AddStrings(info, "skin_names", sk.ListSkins());
  auto boneName = [&](int32_t b) -> const char* {
    // Null stands for an index below 0 or past the bone list. The pointer returned belongs to the
    // skeleton data, so it is only good while that lives.
    return b >= 0 && size_t(b) < data->bones.size() ? data->bones[size_t(b)]->name.c_str() : nullptr;
  };
  AddArray(info, "bones", int32_t(data->bones.size()), [&](int32_t i, RValue* out) {
    KZObjectBase* b;
    StructElement(out, &b);
    const kzskel::CBoneData& d = *data->bones[size_t(i)];
    if (const char* parent = boneName(d.parent)) {
      b->AddString("parent", parent, kSpriteInfoMember);
    } else {
      // A bone without a valid parent still gets the member, holding undefined, so a script can
      // test it on every bone.
      RValue none;
      RValue_InitUndefined(&none);
      b->AddValue("parent", &none, kSpriteInfoMember);
    }
    b->AddString("name", d.name.c_str(), kSpriteInfoMember);
    b->AddReal("index", d.index, kSpriteInfoMember);
    b->AddReal("length", d.length, kSpriteInfoMember);
    b->AddReal("x", d.x, kSpriteInfoMember);
    b->AddReal("y", d.y, kSpriteInfoMember);
    b->AddReal("rotation", d.rotation, kSpriteInfoMember);
    b->AddReal("scale_x", d.scaleX, kSpriteInfoMember);
    b->AddReal("scale_y", d.scaleY, kSpriteInfoMember);
    b->AddReal("shear_x", d.shearX, kSpriteInfoMember);
    b->AddReal("shear_y", d.shearY, kSpriteInfoMember);
    b->AddReal("transform_mode", double(int32_t(d.transformMode)), kSpriteInfoMember);
  });
  AddArray(info, "slots", int32_t(data->slots.size()), [&](int32_t i, RValue* out) {
    KZObjectBase* s;
    StructElement(out, &s);
    const kzskel::CSlotData& d = *data->slots[size_t(i)];
    s->AddString("name", d.name.c_str(), kSpriteInfoMember);
    s->AddReal("index", d.index, kSpriteInfoMember);
    const char* bone = boneName(d.bone);
    // Unlike a bone's parent, a slot without a valid bone gets the text "(none)", so this member
    // is a string in every slot.
    s->AddString("bone", bone ? bone : "(none)", kSpriteInfoMember);
    s->AddString("attachment", d.attachmentName.c_str(), kSpriteInfoMember);
    s->AddReal("red", d.color.r, kSpriteInfoMember);
    s->AddReal("green", d.color.g, kSpriteInfoMember);
    s->AddReal("blue", d.color.b, kSpriteInfoMember);
    s->AddReal("alpha", d.color.a, kSpriteInfoMember);
    s->AddReal("blend_mode", double(int32_t(d.blendMode)), kSpriteInfoMember);
    // The four dark members exist only on slots that have a dark colour, so slot structs differ in
    // their member sets.
    if (d.hasDark) {
      s->AddReal("dark_red", d.dark.r, kSpriteInfoMember);
      s->AddReal("dark_green", d.dark.g, kSpriteInfoMember);
      s->AddReal("dark_blue", d.dark.b, kSpriteInfoMember);
      s->AddReal("dark_alpha", d.dark.a, kSpriteInfoMember);
    }
    AddStrings(s, "attachments", sk.GetSlotAttachmentNames(d.name));
  });
}

// Keeps the member present with the value undefined, which lets a script read a fixed name whether
// or not the sprite has that data.
void AddUndefined(KZObjectBase* info, const char* name) {
  RValue none;
  RValue_InitUndefined(&none);
  info->AddValue(name, &none, kSpriteInfoMember);
}

// One struct per message of every key of the sequence's message track, in key order.
void AddMessages(KZObjectBase* info, const CSequence& seq) {
  const IKeyframeStore* store = seq.messageEventKeyframes;
  // No message store gives undefined, while a store without messages gives an empty array.
  if (!store) return AddUndefined(info, "messages");
  struct Message {
    double frame;
    const char* text;
  };
  // The messages are flattened first because AddArray needs the total before it starts from the
  // end. A key at frame 0 with two messages and one at frame 5 with one give frames 0, 0, 5. The
  // text pointers still belong to the keys.
  std::vector<Message> list;
  for (int32_t k = 0; k < store->count; ++k) {
    const KeyframeBase* kf = store->items[k];
    const auto* key = static_cast<const CMessageEventKey*>(kf ? kf->FirstChannelEntry() : nullptr);
    if (!key) continue;
    // A null message is kept as empty text, so it still takes its place in the list.
    for (int32_t m = 0; m < key->eventCount; ++m)
      list.push_back({double(kf->frame), key->events[m] ? key->events[m] : ""});
  }
  AddArray(info, "messages", int32_t(list.size()), [&](int32_t i, RValue* out) {
    KZObjectBase* s;
    StructElement(out, &s);
    s->AddReal("frame", list[size_t(i)].frame, kSpriteInfoMember);
    s->AddString("message", list[size_t(i)].text, kSpriteInfoMember);
  });
}

void AddFrameInfo(KZObjectBase* info, const CSequence& seq) {
  CSequenceBaseTrack* track = Sequence_SpriteFramesTrack(&seq);
  IKeyframeStore* store = track ? track->GetEffectiveKeyframeStore() : nullptr;
  // Undefined covers both a sequence with no sprite-frames track and a track with no keyframe
  // store.
  if (!store) return AddUndefined(info, "frame_info");
  AddArray(info, "frame_info", store->count, [&](int32_t i, RValue* out) {
    KZObjectBase* s;
    StructElement(out, &s);
    const KeyframeBase* kf = store->items[i];
    const auto* key = static_cast<const CSpriteFramesTrackKey*>(kf->FirstChannelEntry());
    s->AddReal("frame", kf->frame, kSpriteInfoMember);
    s->AddReal("duration", kf->length, kSpriteInfoMember);
    // A keyframe without a channel entry reports image 0, so the array keeps one struct per
    // keyframe.
    s->AddReal("image_index", key ? key->imageIndex : 0, kSpriteInfoMember);
  });
}

}  // namespace

void F_SpriteGetInfo(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  // The sprite is looked up before result is cleared, so the lookup holds even if result and the
  // argument are the same value.
  const CSprite* s = Sprite_GetByIndex(KZGRef(a.args, 0, kRefTagSprite, Sprite_Count()));
  RValue_Free(&result);
  RValue_InitUndefined(&result);
  // A sprite that is not found leaves result undefined.
  if (!s) return;
  KZObjectBase* info = Struct_NewPlain();
  RValue_InitObject(&result, info);
  // The members below plus the lists of the sprite's kind.
  info->ReserveMembers(s->type == SPRITE_SKELETON ? 30 : 24);
  info->AddReal("width", s->width, kSpriteInfoMember);
  info->AddReal("height", s->height, kSpriteInfoMember);
  info->AddReal("xoffset", s->xOrigin, kSpriteInfoMember);
  info->AddReal("yoffset", s->yOrigin, kSpriteInfoMember);
  info->AddBool("transparent", s->transparent, kSpriteInfoMember);
  info->AddBool("smooth", s->smooth, kSpriteInfoMember);
  info->AddBool("preload", s->preload, kSpriteInfoMember);
  info->AddReal("type", s->type, kSpriteInfoMember);
  info->AddReal("bbox_left", s->bboxLeft, kSpriteInfoMember);
  info->AddReal("bbox_top", s->bboxTop, kSpriteInfoMember);
  info->AddReal("bbox_right", s->bboxRight, kSpriteInfoMember);
  info->AddReal("bbox_bottom", s->bboxBottom, kSpriteInfoMember);
  info->AddString("name", s->name ? s->name : "", kSpriteInfoMember);
  // The same count is used for num_subimages and for the length of frames, so the two agree for
  // bitmap sprites.
  const int32_t subimages = SubimageCount(*s);
  info->AddReal("num_subimages", subimages, kSpriteInfoMember);
  // When the sprite has a sequence, its playback speed and speed type take the place of the
  // sprite's own fields.
  info->AddReal("frame_speed", s->sequence ? s->sequence->playbackSpeed : s->speed, kSpriteInfoMember);
  info->AddReal("frame_type", s->sequence ? s->sequence->playbackSpeedType : s->speedType, kSpriteInfoMember);
  // A sprite with any other collision kind has both this flag and rotated_bounds false.
  info->AddBool("use_mask", s->collisionKind == COLLISION_PRECISE, kSpriteInfoMember);
  info->AddBool("rotated_bounds", s->collisionKind == COLLISION_ROTATED_RECT, kSpriteInfoMember);
  // When the mask list is empty, the count comes from storedMaskCount, so an empty list need not
  // report 0.
  info->AddReal("num_masks", s->masks.empty() ? s->storedMaskCount : int32_t(s->masks.size()), kSpriteInfoMember);
  // A bitmap sprite ends with 23 members, and a skeleton sprite with full data with 29, within the
  // 24 and 30 reserved above. Count any new member there too. Other kinds get neither list.
  if (s->type == SPRITE_BITMAP) {
    AddFrames(info, *s, subimages);
  } else if (s->type == SPRITE_SKELETON && s->skeletonData) {
    AddSkeleton(info, *s->skeletonData);
  }
  if (s->nineSlice) {
    RValue v;
    // The value refers to the sprite's object directly; no new struct is built for it.
    RValue_InitObject(&v, s->nineSlice);
    info->AddValue("nineslice", &v, kSpriteInfoMember);
  } else {
    AddUndefined(info, "nineslice");
  }
  // Both sequence members are still added when there is no sequence, so their names exist for
  // every sprite found.
  if (!s->sequence) {
    AddUndefined(info, "messages");
    AddUndefined(info, "frame_info");
    return;
  }
  AddMessages(info, *s->sequence);
  AddFrameInfo(info, *s->sequence);
}
