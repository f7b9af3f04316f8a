// Fixture of the sequence tests: a fresh collector with a rooted global object (the collector
// tests' fixture), the sequence module started as a run starts it, recorded runtime errors, and
// helpers to build sequence objects and call native property routines.
#pragma once
#include "gc/GCTestSupport.h"
#include "runner/gc/ScriptArray.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceAudio.h"
#include "runner/sequence/SequenceModule.h"
#include "runner/sequence/SequenceTracks.h"
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class SequenceTest : public GCTest {
protected:
    void SetUp() override
    {
        GCTest::SetUp();
        Sequence_Init();
        Sequence_AudioServices() = SequenceAudioServices();
    }
    void TearDown() override
    {
        Sequence_AudioServices() = SequenceAudioServices();
        GCTest::TearDown();
    }

    static std::vector<std::string>& Errors() { return GCTestLog::Errors(); }
    static bool ErrorSeen(const std::string& text)
    {
        for (const std::string& e : Errors())
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    // A channel of the given type and iterations with points (x, value).
    static CAnimCurveChannel* Channel(int32_t type, int32_t iterations, std::initializer_list<std::pair<float, float>> points)
    {
        auto* ch = new CAnimCurveChannel();
        ch->type = type;
        ch->iterations = iterations;
        std::vector<CCurvePoint*> list;
        for (const auto& p : points) {
            auto* pt = new CCurvePoint();
            pt->posx = p.first;
            pt->value = p.second;
            list.push_back(pt);
        }
        ch->SetPoints(list.data(), int32_t(list.size()));
        return ch;
    }
    // A curve in the table with the given channels.
    static CAnimCurve* TableCurve(std::initializer_list<CAnimCurveChannel*> channels)
    {
        CAnimCurve* c = AnimCurveManager::AddNewCurve();
        std::vector<CAnimCurveChannel*> list(channels);
        c->SetChannels(list.data(), int32_t(list.size()));
        return c;
    }
    // A channel map holding the given keys under their channel numbers.
    static KeyChannelMap* Keys(std::initializer_list<CTrackKeyBase*> keys)
    {
        auto* map = new KeyChannelMap(1);
        for (CTrackKeyBase* k : keys) map->Insert(k->channel, k);
        return map;
    }
    static CRealTrackKey* RealKey(int32_t channel, float value, int32_t curveIndex = -1)
    {
        auto* k = new CRealTrackKey();
        k->channel = channel;
        k->value = value;
        k->curveIndex = curveIndex;
        return k;
    }

    // Native property calls: getters take the element index, setters the value and the index.
    static RValue Get(BuiltinRoutine getter, KZObjectBase* self, int64_t index = kArrayWholeValue)
    {
        RValue result, arg;
        arg.v64 = index;
        arg.kind = VALUE_INT64;
        getter(result, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(self), 1, &arg);
        return result;
    }
    static void Set(BuiltinRoutine setter, KZObjectBase* self, const RValue& value, int64_t index = kArrayWholeValue)
    {
        RValue result, args[2];
        args[0] = value;
        args[1].v64 = index;
        args[1].kind = VALUE_INT64;
        setter(result, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(self), 1, args);
    }
    static RValue Real(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static RValue Objects(std::initializer_list<KZObjectBase*> objects)
    {
        RValue v;
        std::vector<KZObjectBase*> list(objects);
        Sequence_MakeObjectArray(&v, list.data(), int32_t(list.size()));
        return v;
    }
};
