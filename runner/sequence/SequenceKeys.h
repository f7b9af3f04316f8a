// Keyframe data ("keys"): the values a keyframe holds per channel. Fourteen classes, one per kind
// of track (and the two event kinds), all of object kind 16. A key's class is also recorded as a
// number (keyClass) so that stores and keyframes can refuse keys of another class.
//
// Real, audio-effect and colour keys may take their value from an animation curve: a curve of the
// curve table named by curveIndex, or an embedded curve that belongs to the key (read with the
// sequence; the embedded-curve flag selects it).
#pragma once
#include "runner/sequence/SequenceBase.h"

class CAnimCurve;

enum SequenceKeyClass : int32_t {
    KEY_CLASS_AUDIO_EFFECT = 0,
    KEY_CLASS_AUDIO,
    KEY_CLASS_BOOL,
    KEY_CLASS_COLOUR,
    KEY_CLASS_GRAPHIC,
    KEY_CLASS_INSTANCE,
    KEY_CLASS_MESSAGE_EVENT,
    KEY_CLASS_MOMENT_EVENT,
    KEY_CLASS_PARTICLE,
    KEY_CLASS_REAL,
    KEY_CLASS_SEQUENCE,
    KEY_CLASS_SPRITE_FRAMES,
    KEY_CLASS_STRING,
    KEY_CLASS_TEXT,
    KEY_CLASS_COUNT,
};

class CTrackKeyBase : public CSequenceBaseClass {
public:
    int32_t channel = -1;
    const SequenceKeyClass keyClass;

    explicit CTrackKeyBase(SequenceKeyClass keyClass);
    // Gives the object its class name and shared prototype (InitNativeClass with its class's
    // property row). Called by each concrete constructor.
    virtual void SetupProperties();
};

class CGraphicTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_GRAPHIC;
    int32_t spriteIndex = -1;
    CGraphicTrackKey();
    void SetupProperties() override;
};

class CInstanceTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_INSTANCE;
    int32_t objectIndex = -1;
    CInstanceTrackKey();
    void SetupProperties() override;
};

class CParticleTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_PARTICLE;
    int32_t particleSystemIndex = -1;
    CParticleTrackKey();
    void SetupProperties() override;
};

class CSequenceTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_SEQUENCE;
    int32_t sequence = -1; // index in the sequence table
    CSequenceTrackKey();
    void SetupProperties() override;

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

class CSpriteFramesTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_SPRITE_FRAMES;
    int32_t imageIndex = 0;
    CSpriteFramesTrackKey();
    void SetupProperties() override;
};

class CBoolTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_BOOL;
    bool value = false;
    CBoolTrackKey();
    void SetupProperties() override;
};

class CStringTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_STRING;
    char* value = nullptr; // owned
    CStringTrackKey();
    ~CStringTrackKey() override;
    void SetupProperties() override;
};

class CTextTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_TEXT;
    char* text = nullptr; // owned
    bool wrap = false;
    int32_t alignment = 0; // horizontal in bits 0-7, vertical from bit 8
    int32_t fontIndex = -1;
    CTextTrackKey();
    ~CTextTrackKey() override;
    void SetupProperties() override;
};

class CAudioTrackKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_AUDIO;
    int32_t soundIndex = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
    CAudioTrackKey();
    void SetupProperties() override;
};

// The curve fields shared by real, audio-effect and colour keys.
class CCurveTrackKey : public CTrackKeyBase {
public:
    int32_t hasEmbeddedCurve = 0;
    int32_t curveIndex = -1;
    CAnimCurve* embeddedCurve = nullptr;

    explicit CCurveTrackKey(SequenceKeyClass keyClass) : CTrackKeyBase(keyClass) {}
    // Whether the key takes its values from a curve (an index other than -1, or an embedded curve).
    bool HasCurve() const { return curveIndex != -1 || embeddedCurve != nullptr; }
    // The curve used: the embedded curve when the flag is set, else the table's curve at the index
    // (null when that slot is empty or outside the table).
    CAnimCurve* GetCurve() const;
    // The table's curve at curveIndex, null outside the table.
    CAnimCurve* GetTableCurve() const;
    // Sets the embedded curve (with the write barrier).
    void SetEmbeddedCurve(CAnimCurve* curve);

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

class CRealTrackKey : public CCurveTrackKey {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_REAL;
    float value = 0.0f;
    CRealTrackKey();
    void SetupProperties() override;
};

class CAudioEffectTrackKey : public CCurveTrackKey {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_AUDIO_EFFECT;
    float value = 0.0f;
    CAudioEffectTrackKey();
    void SetupProperties() override;
};

class CColorTrackKey : public CCurveTrackKey {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_COLOUR;
    uint32_t colour = 0xFFFFFFFFu; // red bits 0-7, green 8-15, blue 16-23, alpha 24-31
    CColorTrackKey();
    void SetupProperties() override;
};

class CMessageEventKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_MESSAGE_EVENT;
    int32_t eventCount = 0;
    char** events = nullptr; // owned array of owned texts
    CMessageEventKey();
    ~CMessageEventKey() override;
    void SetupProperties() override;
};

class CMomentEventKey : public CTrackKeyBase {
public:
    static constexpr SequenceKeyClass kClass = KEY_CLASS_MOMENT_EVENT;
    char* eventName = nullptr; // owned: the function to call
    CMomentEventKey();         // also gives the key the variable "event" (-1)
    ~CMomentEventKey() override;
};

// A new key of a class (null for a number outside the classes).
CTrackKeyBase* Sequence_CreateKey(SequenceKeyClass keyClass);
