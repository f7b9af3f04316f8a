/*
 * Builds the key objects of sequence tracks and binds each one to its script properties. A
 * concrete constructor hands its kClass number to the base and then runs SetupProperties, which
 * attaches a row of the table in SequenceProperties.cpp. Sequence_CreateKey makes the same objects
 * from a class number. Keys that hold heap texts free them in their destructors, while keys that
 * refer to a sequence or a curve report it through VisitChildren.
 */
#include "runner/sequence/SequenceKeys.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceProperties.h"

// SetupProperties is not called here: during a base constructor a virtual call reaches only the
// base version, which would attach the plain key row. The concrete constructors call it
// themselves.
CTrackKeyBase::CTrackKeyBase(SequenceKeyClass cls) : CSequenceBaseClass(OBJECT_KIND_TRACK_KEY), keyClass(cls) {}

void CTrackKeyBase::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_KEY); }

CGraphicTrackKey::CGraphicTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
void CGraphicTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_GRAPHIC_KEY); }

CInstanceTrackKey::CInstanceTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
void CInstanceTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_INSTANCE_KEY); }

CParticleTrackKey::CParticleTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
void CParticleTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_PARTICLE_KEY); }

CSequenceTrackKey::CSequenceTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
void CSequenceTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_SEQUENCE_KEY); }
void CSequenceTrackKey::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    // The key holds only an index, so the sequence is looked up at each visit and whichever one
    // the table gives at that time is reported.
    Visit(fn, ctx, SequenceManager::GetSequenceFromID(sequence));
}

CSpriteFramesTrackKey::CSpriteFramesTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
void CSpriteFramesTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_SPRITE_FRAMES_KEY); }

CBoolTrackKey::CBoolTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
void CBoolTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_BOOL_KEY); }

CStringTrackKey::CStringTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
// Freed with KZ_FREE, so a text stored in value must come from the matching KZ allocator.
CStringTrackKey::~CStringTrackKey() { KZ_FREE(value); }
void CStringTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_STRING_KEY); }

CTextTrackKey::CTextTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
CTextTrackKey::~CTextTrackKey() { KZ_FREE(text); }
void CTextTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_TEXT_KEY); }

CAudioTrackKey::CAudioTrackKey() : CTrackKeyBase(kClass) { SetupProperties(); }
void CAudioTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_AUDIO_KEY); }

CAnimCurve* CCurveTrackKey::GetTableCurve() const { return AnimCurveManager::GetCurveFromID(curveIndex); }

// The flag alone decides: with hasEmbeddedCurve set and embeddedCurve null the result is null,
// with no fallback to the table.
CAnimCurve* CCurveTrackKey::GetCurve() const { return hasEmbeddedCurve ? embeddedCurve : GetTableCurve(); }

void CCurveTrackKey::SetEmbeddedCurve(CAnimCurve* curve)
{
    embeddedCurve = curve;
    // The barrier tells the collector of the new reference from this key. hasEmbeddedCurve is left
    // as it was, and GetCurve returns this curve only while that flag is set.
    GC_WriteBarrier(this, curve);
}

void CCurveTrackKey::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    // Both curves are reported whatever the flag says, because the key keeps its embeddedCurve
    // pointer even while GetCurve reads the table.
    Visit(fn, ctx, GetTableCurve());
    Visit(fn, ctx, embeddedCurve);
}

CRealTrackKey::CRealTrackKey() : CCurveTrackKey(kClass) { SetupProperties(); }
void CRealTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_REAL_KEY); }

CAudioEffectTrackKey::CAudioEffectTrackKey() : CCurveTrackKey(kClass) { SetupProperties(); }
void CAudioEffectTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_AUDIO_EFFECT_KEY); }

CColorTrackKey::CColorTrackKey() : CCurveTrackKey(kClass) { SetupProperties(); }
void CColorTrackKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_COLOUR_KEY); }

CMessageEventKey::CMessageEventKey() : CTrackKeyBase(kClass) { SetupProperties(); }
CMessageEventKey::~CMessageEventKey()
{
    if (events) {
        // The texts go before the array that holds their pointers. With eventCount 3, events[0] to
        // events[2] are freed, so the count must match the array.
        for (int32_t i = 0; i < eventCount; ++i) KZ_FREE(events[i]);
        KZ_FREE(events);
    }
}
void CMessageEventKey::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_MESSAGE_EVENT_KEY); }

CMomentEventKey::CMomentEventKey() : CTrackKeyBase(kClass)
{
    // This class does not override SetupProperties, so the base version runs and attaches
    // SEQ_ROW_KEY, whose one property is channel.
    SetupProperties();
    AddReal("event", -1.0, kMemberEnumerable | kMemberConfigurable | kMemberWritable);
}
CMomentEventKey::~CMomentEventKey() { KZ_FREE(eventName); }

CTrackKeyBase* Sequence_CreateKey(SequenceKeyClass keyClass)
{
    // Numbers run from 0 (CAudioEffectTrackKey) to 13 (CTextTrackKey); 14, KEY_CLASS_COUNT, falls
    // to the default. A new class needs a case here besides its enum value.
    switch (keyClass) {
    case KEY_CLASS_AUDIO_EFFECT: return new CAudioEffectTrackKey();
    case KEY_CLASS_AUDIO: return new CAudioTrackKey();
    case KEY_CLASS_BOOL: return new CBoolTrackKey();
    case KEY_CLASS_COLOUR: return new CColorTrackKey();
    case KEY_CLASS_GRAPHIC: return new CGraphicTrackKey();
    case KEY_CLASS_INSTANCE: return new CInstanceTrackKey();
    case KEY_CLASS_MESSAGE_EVENT: return new CMessageEventKey();
    case KEY_CLASS_MOMENT_EVENT: return new CMomentEventKey();
    case KEY_CLASS_PARTICLE: return new CParticleTrackKey();
    case KEY_CLASS_REAL: return new CRealTrackKey();
    case KEY_CLASS_SEQUENCE: return new CSequenceTrackKey();
    case KEY_CLASS_SPRITE_FRAMES: return new CSpriteFramesTrackKey();
    case KEY_CLASS_STRING: return new CStringTrackKey();
    case KEY_CLASS_TEXT: return new CTextTrackKey();
    default: return nullptr;
    }
}
