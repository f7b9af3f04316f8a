// The sequence object model: construction, ids and the registry, change stamps, the script face
// (class and prototype names), plain structs, and link resolution.
#include "SequenceFixture.h"
#include "runner/gc/ObjectTypes.h"

namespace {

// Both helpers turn a null object, a missing name or a missing prototype into an empty string. The
// key test builds a std::string from the result, which must not be handed a null pointer.
const char* ClassOf(const KZObjectBase* o) { return o && o->className ? o->className : ""; }
const char* PrototypeOf(const KZObjectBase* o) { return o && o->prototype ? ClassOf(o->prototype) : ""; }

TEST_F(SequenceTest, NewSequenceHasItsDefaults)
{
    CSequence* s = SequenceManager::CreateSequence();
    EXPECT_EQ(s->objectKind, 8);
    EXPECT_EQ(s->playbackSpeed, 30.0f);
    EXPECT_EQ(s->volume, 1.0f);
    EXPECT_EQ(s->loopmode, 0);
    EXPECT_EQ(s->length, 0.0f);
    EXPECT_EQ(s->firstTrack, nullptr);
    EXPECT_FALSE(s->fromDataFile);
    ASSERT_NE(s->messageEventKeyframes, nullptr);
    ASSERT_NE(s->momentKeyframes, nullptr);
    EXPECT_EQ(s->messageEventKeyframes->count, 0);
    // Both stores start empty, so the key class is what tells them apart here; swapping the two
    // when the sequence is built would show up only in these two checks.
    EXPECT_EQ(s->messageEventKeyframes->keyClass, KEY_CLASS_MESSAGE_EVENT);
    EXPECT_EQ(s->momentKeyframes->keyClass, KEY_CLASS_MOMENT_EVENT);
    // Each event must exist as a variable of the new sequence, holding a real -1, rather than be
    // absent. The kind is checked before the value because val has meaning only when the box holds
    // a real.
    for (const char* v : {"event_create", "event_destroy", "event_clean_up", "event_step", "event_step_begin",
                          "event_step_end", "event_async_system", "event_broadcast_message"}) {
        RValue* box = KZObjectBase_FindVarByName(s, v);
        ASSERT_NE(box, nullptr) << v;
        EXPECT_EQ(box->Kind(), uint32_t(VALUE_REAL)) << v;
        EXPECT_EQ(box->val, -1.0) << v;
    }
    EXPECT_STREQ(ClassOf(s), "Sequence");
    EXPECT_STREQ(PrototypeOf(s), "SequencePrototype");
    EXPECT_EQ(SequenceManager::GetSequenceFromID(s->index), s);
}

TEST_F(SequenceTest, TracksTakeIdsInCreationOrderAndStayInTheRegistry)
{
    // The literal ids hold only while the id counter stands at 0 when the test body starts. A
    // track created ahead of these three would shift each number below.
    CSequenceBaseTrack* a = Sequence_CreateTrack(TRACK_TYPE_GRAPHIC);
    CSequenceBaseTrack* b = Sequence_CreateTrack(TRACK_TYPE_REAL);
    CSequenceBaseTrack* c = Sequence_CreateTrack(TRACK_TYPE_GROUP);
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(b->id, 1);
    EXPECT_EQ(c->id, 2);
    EXPECT_EQ(Sequence_FindTrack(1), b);
    EXPECT_EQ(Sequence_TrackRegistryCount(), 3);
    // A refused type gives null and uses up no id: after five refusals the next id is still 3,
    // directly after c.
    for (int32_t t : {12, 15, 16, 0, 20}) EXPECT_EQ(Sequence_CreateTrack(t), nullptr) << t;
    EXPECT_EQ(Sequence_NextTrackId(), 3);
    // The registry lets go of a track when the collector frees it.
    GC_FreeObject(b, false);
    EXPECT_EQ(Sequence_FindTrack(1), nullptr);
    // Ids are not renumbered when a track goes, so 2 still means c. From here b is a freed
    // pointer, which is why the lookup above uses its id.
    EXPECT_EQ(Sequence_FindTrack(2), c);
}

TEST_F(SequenceTest, ChangeStampsReachTheirContainers)
{
    auto* store = new CKeyFrameStore<CBoolTrackKey>();
    // The comparison is strict: a store with stamp n is not changed since n, but is changed since
    // n - 1. A caller can therefore save the stamp it last saw and ask again with that same value.
    EXPECT_FALSE(store->IsChangedSince(store->changeStamp));
    EXPECT_TRUE(store->IsChangedSince(store->changeStamp - 1));

    auto* flag = new CBoolTrackKey();
    flag->channel = 0;
    ASSERT_TRUE(store->AddKeyframe(0, 1, false, false, Keys({flag})));
    KeyframeBase* kf = store->At(0);
    const int32_t before = store->changeStamp;
    // The counter holds the next stamp to give out, so counter - 1 is the latest one given.
    // Anything marked between the insertion and this line would break the equality.
    EXPECT_EQ(before, Sequence_ChangeCounter() - 1); // the store was marked after its keyframe
    kf->MarkChanged();
    EXPECT_TRUE(store->IsChangedSince(before));
    // The store ends up with the keyframe's own stamp rather than a fresh one, so the two compare
    // equal after the change has reached the store.
    EXPECT_EQ(store->changeStamp, kf->changeStamp);
    // A key of a bool keyframe is followed by its keyframe.
    const int32_t kfStamp = kf->changeStamp;
    // kfStamp was read before this mark. Reading it afterwards could pick up the new stamp and
    // hide the change the next line looks for.
    flag->MarkChanged();
    EXPECT_TRUE(kf->IsChangedSince(kfStamp));

    // A real keyframe ignores its keys' own stamps and follows only the table curve they name.
    auto* reals = new CKeyFrameStore<CRealTrackKey>();
    CRealTrackKey* key = RealKey(0, 1.0f);
    ASSERT_TRUE(reals->AddKeyframe(0, 1, false, false, Keys({key})));
    KeyframeBase* rkf = reals->At(0);
    int32_t s = rkf->changeStamp;
    // Writing the field leaves no stamp by itself, so the key is marked by hand. The keyframe must
    // still report no change, unlike the bool keyframe above.
    key->value = 7.0f;
    key->MarkChanged();
    EXPECT_FALSE(rkf->IsChangedSince(s));
    CAnimCurve* curve = TableCurve({Channel(0, 16, {{0, 0}, {1, 1}})});
    // Naming the curve is enough, with no mark on the key: the curve was made after the keyframe
    // and so carries a later stamp.
    key->curveIndex = curve->index;
    EXPECT_TRUE(rkf->IsChangedSince(s)); // the named curve is newer than the keyframe
    // The query above raised the keyframe's stamp to the curve's. Saving it again gives a new
    // baseline; with the old s the next query would still answer true.
    s = rkf->changeStamp;
    EXPECT_FALSE(rkf->IsChangedSince(s));
    curve->MarkChanged();
    EXPECT_TRUE(rkf->IsChangedSince(s));
    EXPECT_EQ(rkf->changeStamp, curve->changeStamp);
    // A point deep in the curve reaches the keyframe through channel and curve.
    s = rkf->changeStamp;
    // Only the point is marked, so the change has to pass from point to channel to curve before
    // the keyframe, which knows the curve by index, can see it.
    curve->channels[0]->points[1]->MarkChanged();
    EXPECT_TRUE(rkf->IsChangedSince(s));
}

TEST_F(SequenceTest, KeysStartWithTheirDefaultsAndClassNames)
{
    // The moment event's class name carries no type word, unlike the other rows. The prototype
    // name is not listed because, for keys, it is the class name plus "Prototype".
    const struct {
        SequenceKeyClass cls;
        const char* className;
    } cases[] = {
        {KEY_CLASS_AUDIO_EFFECT, "SequenceAudioEffectKeyframeData"}, {KEY_CLASS_AUDIO, "SequenceAudioKeyframeData"},
        {KEY_CLASS_BOOL, "SequenceBoolKeyframeData"},                {KEY_CLASS_COLOUR, "SequenceColourKeyframeData"},
        {KEY_CLASS_GRAPHIC, "SequenceGraphicKeyframeData"},          {KEY_CLASS_INSTANCE, "SequenceInstanceKeyframeData"},
        {KEY_CLASS_MESSAGE_EVENT, "SequenceMessageEventKeyframeData"}, {KEY_CLASS_MOMENT_EVENT, "SequenceKeyframeData"},
        {KEY_CLASS_PARTICLE, "SequenceParticleKeyframeData"},        {KEY_CLASS_REAL, "SequenceRealKeyframeData"},
        {KEY_CLASS_SEQUENCE, "SequenceSequenceKeyframeData"},        {KEY_CLASS_SPRITE_FRAMES, "SequenceSpriteFramesKeyframeData"},
        {KEY_CLASS_STRING, "SequenceStringKeyframeData"},            {KEY_CLASS_TEXT, "SequenceTextKeyframeData"},
    };
    for (const auto& c : cases) {
        CTrackKeyBase* k = Sequence_CreateKey(c.cls);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->objectKind, 16);
        // A new key belongs to no channel yet. Tests that put a key in a map set its channel
        // first, since that is what the keyframe looks it up by.
        EXPECT_EQ(k->channel, -1);
        EXPECT_EQ(k->keyClass, c.cls);
        EXPECT_STREQ(ClassOf(k), c.className);
        EXPECT_EQ(std::string(PrototypeOf(k)), std::string(c.className) + "Prototype");
    }
    // The casts are unchecked and rely on Sequence_CreateKey returning the class that matches its
    // argument. Asset indices start at -1 because 0 is a valid index, while imageIndex starts at
    // 0.
    EXPECT_EQ(static_cast<CGraphicTrackKey*>(Sequence_CreateKey(KEY_CLASS_GRAPHIC))->spriteIndex, -1);
    EXPECT_EQ(static_cast<CInstanceTrackKey*>(Sequence_CreateKey(KEY_CLASS_INSTANCE))->objectIndex, -1);
    EXPECT_EQ(static_cast<CParticleTrackKey*>(Sequence_CreateKey(KEY_CLASS_PARTICLE))->particleSystemIndex, -1);
    EXPECT_EQ(static_cast<CSequenceTrackKey*>(Sequence_CreateKey(KEY_CLASS_SEQUENCE))->sequence, -1);
    EXPECT_EQ(static_cast<CSpriteFramesTrackKey*>(Sequence_CreateKey(KEY_CLASS_SPRITE_FRAMES))->imageIndex, 0);
    auto* colour = static_cast<CColorTrackKey*>(Sequence_CreateKey(KEY_CLASS_COLOUR));
    EXPECT_EQ(colour->colour, 0xFFFFFFFFu);
    EXPECT_EQ(colour->curveIndex, -1);
    auto* text = static_cast<CTextTrackKey*>(Sequence_CreateKey(KEY_CLASS_TEXT));
    EXPECT_EQ(text->fontIndex, -1);
    EXPECT_EQ(text->text, nullptr);
    // A moment event's handler is looked up as a script variable by name, not read as a C++ field,
    // and it starts as -1 like the sequence's own events.
    RValue* event = KZObjectBase_FindVarByName(Sequence_CreateKey(KEY_CLASS_MOMENT_EVENT), "event");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->val, -1.0);
}

TEST_F(SequenceTest, TrackClassesHaveTheirNamesPropertiesAndStores)
{
    // Prototype names are written out because they do not follow one pattern: the colour track's
    // has no "Track" in it. Ten properties are common to every row; real, colour and audio effect
    // tracks show one more, the clip mask two more.
    const struct {
        int32_t type;
        const char* className;
        const char* prototypeName;
        int32_t properties;
        bool store;
    } cases[] = {
        {TRACK_TYPE_GRAPHIC, "SequenceTrack", "SequenceTrackPrototype", 10, true},
        {TRACK_TYPE_AUDIO, "SequenceTrack", "SequenceTrackPrototype", 10, true},
        {TRACK_TYPE_REAL, "SequenceRealTrack", "SequenceRealTrackPrototype", 11, true},
        {TRACK_TYPE_COLOUR, "SequenceColourTrack", "SequenceColourPrototype", 11, true},
        {TRACK_TYPE_AUDIO_EFFECT, "SequenceAudioEffectTrack", "SequenceAudioEffectTrackPrototype", 11, true},
        {TRACK_TYPE_CLIP_MASK, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", 12, false},
        {TRACK_TYPE_CLIP_MASK_MASK, "SequenceTrack", "SequenceTrackPrototype", 10, false},
        {TRACK_TYPE_CLIP_MASK_SUBJECT, "SequenceTrack", "SequenceTrackPrototype", 10, false},
        {TRACK_TYPE_GROUP, "SequenceTrack", "SequenceTrackPrototype", 10, false},
        {TRACK_TYPE_INSTANCE, "SequenceTrack", "SequenceTrackPrototype", 10, true},
    };
    for (const auto& c : cases) {
        CSequenceBaseTrack* t = Sequence_CreateTrack(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->type, c.type);
        EXPECT_EQ(t->objectKind, 10);
        EXPECT_STREQ(ClassOf(t), c.className) << c.type;
        EXPECT_STREQ(PrototypeOf(t), c.prototypeName) << c.type;
        // One accessor per property on the shared prototype.
        int32_t accessors = 0;
        // The accessors sit on the prototype, so its variables are counted and not the track's.
        // The kind test must come first, as obj may be read only when the box holds an object;
        // each match adds 1.
        t->prototype->varMap->ForEach([&](SlotMap::Entry& e) {
            accessors += e.value->Kind() == VALUE_OBJECT && e.value->obj->objectKind == OBJECT_KIND_PROPERTY;
        });
        EXPECT_EQ(accessors, c.properties) << c.type;
        EXPECT_EQ(t->GetKeyframeStore() != nullptr, c.store) << c.type;
        EXPECT_EQ(t->GetKeyframeStoreSlot() != nullptr, c.store) << c.type;
        // This also runs for the types without a store, so the count has to come out as 0 when
        // there is no store to ask.
        EXPECT_EQ(t->GetNumKeyframes(), 0);
    }
    // Two tracks of a class share one prototype.
    EXPECT_EQ(Sequence_CreateTrack(TRACK_TYPE_COLOUR)->prototype, Sequence_CreateTrack(TRACK_TYPE_COLOUR)->prototype);
}

TEST_F(SequenceTest, PlainStructsShareOneStructPrototype)
{
    KZObjectBase* a = NewStruct();
    KZObjectBase* b = NewStruct();
    Struct_MakePlain(a);
    Struct_MakePlain(b);
    EXPECT_STREQ(ClassOf(a), "Object");
    ASSERT_NE(a->prototype, nullptr);
    // The pointers are compared, not the names: two separate prototypes with the same name would
    // fail here.
    EXPECT_EQ(a->prototype, b->prototype);
    EXPECT_STREQ(ClassOf(a->prototype), "___struct___");
    EXPECT_EQ(a->prototype->objectKind, OBJECT_KIND_PROTOTYPE);
    RValue* toString = KZObjectBase_FindVarByName(a->prototype, "toString");
    ASSERT_NE(toString, nullptr);
    EXPECT_EQ(toString->obj->objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(toString->flags, 6u);
    // Weak references and keyframe stores are plain structs of that same prototype.
    auto* weak = new CWeakRef();
    // The class name belongs to the object and not to its prototype, so a weak reference and a
    // plain struct differ in name while sharing one prototype.
    EXPECT_EQ(weak->prototype, a->prototype);
    EXPECT_STREQ(ClassOf(weak), "WeakRef");
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    EXPECT_EQ(store->prototype, a->prototype);
    EXPECT_STREQ(ClassOf(store), "SequenceKeyframeStore");
    EXPECT_EQ(store->objectKind, 14);
}

TEST_F(SequenceTest, StoreKeyframesAccessorReadsAndReplacesTheList)
{
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    for (float f : {0.0f, 5.0f, 10.0f}) ASSERT_TRUE(store->AddKeyframe(f, 1, false, false, nullptr));
    RValue* box = KZObjectBase_FindVarByName(store, "keyframes");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->obj->objectKind, OBJECT_KIND_PROPERTY);

    // Without an index the getter gives the whole list as an array; with one it gives that single
    // keyframe. Index 3 below is one past the end of three elements and raises the error.
    RValue all = Get(KeyframeStore_GetKeyframes, store);
    ASSERT_EQ(all.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(all.arr->length, 3);
    EXPECT_EQ(all.arr->items[2].obj, store->At(2));
    EXPECT_EQ(Get(KeyframeStore_GetKeyframes, store, 1).obj, store->At(1));
    Get(KeyframeStore_GetKeyframes, store, 3);
    EXPECT_TRUE(ErrorSeen("trying to access index 3 from an array with 3 elements"));

    // Replaced in array order; a keyframe of another key class is refused with nothing changed.
    KeyframeBase* k0 = store->At(0);
    // Both pointers are taken before the list is replaced, because At reads the live list and its
    // positions are about to change.
    KeyframeBase* k2 = store->At(2);
    // This puts frame 10 ahead of frame 0 and drops frame 5. The setter keeps the order it is
    // given, whereas AddKeyframe would have placed them by position.
    Set(KeyframeStore_SetKeyframes, store, Objects({k2, k0}));
    ASSERT_EQ(store->count, 2);
    EXPECT_EQ(store->At(0), k2);
    auto* other = new CKeyFrameStore<CRealTrackKey>();
    ASSERT_TRUE(other->AddKeyframe(1, 1, false, false, nullptr));
    Errors().clear();
    // The first element is acceptable and the second is a real keyframe, so one bad element is
    // enough to refuse the whole array.
    Set(KeyframeStore_SetKeyframes, store, Objects({k0, other->At(0)}));
    EXPECT_TRUE(ErrorSeen("Invalid value found in keyframe array passed to keyframes property"));
    EXPECT_EQ(store->count, 2);
    // The trailing 0 is an element index. The same one-element array written without it would
    // replace the list and leave a count of 1, but the count checked below is still 2.
    Set(KeyframeStore_SetKeyframes, store, Objects({k0}), 0);
    EXPECT_TRUE(ErrorSeen("Can't currently set an individual element of the keyframes property"));
    Set(KeyframeStore_SetKeyframes, store, Real(3)); // not an array: ignored
    EXPECT_EQ(store->count, 2);
}

TEST_F(SequenceTest, LinkChainsEndAtTheirLastTrackAndLoopsFallBackToTheOwnStore)
{
    // Each track gets a different number of keyframes, at frames 0, 1, 2 and so on, so a keyframe
    // count alone reveals whose store was used.
    auto make = [](int32_t keyframes) {
        auto* t = static_cast<CSequenceGraphicTrack*>(Sequence_CreateTrack(TRACK_TYPE_GRAPHIC));
        for (int32_t i = 0; i < keyframes; ++i) t->Keyframes()->AddKeyframe(float(i), 1, false, false, nullptr);
        return t;
    };
    // The link stores the target's id, not a pointer, so the target is looked up when the link is
    // followed and may turn out not to exist.
    auto link = [](CSequenceBaseTrack* from, CSequenceBaseTrack* to) { from->SetTag(new TagLink(to->id)); };

    CSequenceBaseTrack *a = make(1), *b = make(2), *c = make(3);
    link(a, b);
    link(b, c);
    // GetLinkedTrack takes a single step, while the effective store follows the chain to its end:
    // a leads to b, b to c, and c's three keyframes are what a reports.
    EXPECT_EQ(a->GetLinkedTrack(), b);
    EXPECT_EQ(a->GetEffectiveKeyframeStore(), c->keyframes);
    EXPECT_EQ(a->GetNumKeyframes(), 3);

    // a -> b -> c -> b loops: each asking track uses its own store.
    link(c, b);
    EXPECT_EQ(a->GetEffectiveKeyframeStore(), a->keyframes);
    EXPECT_EQ(b->GetEffectiveKeyframeStore(), b->keyframes);
    // The walk from a enters the loop though a is not part of it, and the answer is a's own single
    // keyframe, not b's two or c's three.
    EXPECT_EQ(a->GetNumKeyframes(), 1);
    CSequenceBaseTrack* self = make(4);
    link(self, self);
    EXPECT_EQ(self->GetEffectiveKeyframeStore(), self->keyframes);
    // A link to an id no track has resolves to nothing.
    CSequenceBaseTrack* lost = make(5);
    lost->SetTag(new TagLink(9999));
    EXPECT_EQ(lost->GetLinkedTrack(), nullptr);
    EXPECT_EQ(lost->GetEffectiveKeyframeStore(), lost->keyframes);
    // The result tells whether a tag was there to remove, so the second call, with nothing left,
    // gives false.
    EXPECT_TRUE(lost->RemoveTag(TAG_LINK));
    EXPECT_FALSE(lost->RemoveTag(TAG_LINK));
}

TEST_F(SequenceTest, SettingASubTrackOfATypeReplacesTheFirstOfThatType)
{
    CSequenceBaseTrack* clip = Sequence_CreateTrack(TRACK_TYPE_CLIP_MASK);
    CSequenceBaseTrack* subject = Sequence_CreateTrack(TRACK_TYPE_CLIP_MASK_SUBJECT);
    CSequenceBaseTrack::SetSubTrackOfType(clip, subject, TRACK_TYPE_CLIP_MASK_SUBJECT);
    CSequenceBaseTrack* mask1 = Sequence_CreateTrack(TRACK_TYPE_CLIP_MASK_MASK);
    CSequenceBaseTrack::SetSubTrackOfType(clip, mask1, TRACK_TYPE_CLIP_MASK_MASK);
    // Without a mask the new one went first.
    EXPECT_EQ(clip->firstSubTrack, mask1);
    EXPECT_EQ(mask1->next, subject);
    EXPECT_EQ(subject->prev, mask1);
    EXPECT_EQ(clip->lastSubTrack, subject);
    CSequenceBaseTrack* mask2 = Sequence_CreateTrack(TRACK_TYPE_CLIP_MASK_MASK);
    CSequenceBaseTrack::SetSubTrackOfType(clip, mask2, TRACK_TYPE_CLIP_MASK_MASK);
    int masks = 0;
    // The count walks the next pointers from the head, so it shows that mask1 has left the list
    // and not merely lost its place at the front.
    for (CSequenceBaseTrack* t = clip->firstSubTrack; t; t = t->next) masks += t->type == TRACK_TYPE_CLIP_MASK_MASK;
    EXPECT_EQ(masks, 1);
    EXPECT_EQ(clip->firstSubTrack, mask2);
    EXPECT_EQ(mask2->next, subject);
    EXPECT_EQ(subject->prev, mask2);
    EXPECT_EQ(mask2->parent, clip);
    // The replaced track keeps no pointers into the list, so code still holding it cannot walk
    // from it to its former siblings.
    EXPECT_EQ(mask1->next, nullptr);
    EXPECT_EQ(mask1->prev, nullptr);
    // Replacing the last sub-track moves the list's tail.
    CSequenceBaseTrack* subject2 = Sequence_CreateTrack(TRACK_TYPE_CLIP_MASK_SUBJECT);
    CSequenceBaseTrack::SetSubTrackOfType(clip, subject2, TRACK_TYPE_CLIP_MASK_SUBJECT);
    // The new subject takes the old one's place at the end, so both lastSubTrack and the next
    // pointer of mask2 must move to it; updating just one would leave the list ending differently
    // in each direction.
    EXPECT_EQ(clip->lastSubTrack, subject2);
    EXPECT_EQ(mask2->next, subject2);
}

} // namespace
