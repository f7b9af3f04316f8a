// Bus and effect structs as scripts use them: properties read and written through the interpreter's
// struct scope (the path `audio_bus_main.effects[0] = ...` takes), the engine effects made per
// placement, the collector's view of both, and the bus and effect built-ins. The layer runs on the
// frame-locked WAV device at 48000 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "gc/GCTestSupport.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/function/Function_Sound.h"
#include "runner/instance/VariableAccess.h"
#include "runner/kzal/bus/AudioEffects.h"
#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/run/CommandLine.h"
#include "runner/sound/AudioBuses.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/ValueText.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/vm/VM_Exec.h"
#include "tests/common/BuiltinCall.h"
#include "tools/datawin/AudioEncode.h"

namespace {

class AudioStructTest : public GCTest {
protected:
    CRunSettings saved;
    std::vector<uint8_t> image;
    int32_t sound = -1;

    void SetUp() override
    {
        GCTest::SetUp();
        JS_ResetRuntimeObjects();  // the struct prototype of an earlier collector is gone
        JS_InstallValueHooks();    // as the run's start-up does
        GC_SetVerify(true);
        saved = Runner_Settings();
        Runner_Settings().headless = true;
        Runner_Settings().noAudio = false;
        Runner_Settings().audioWavPath = std::string(KZ_TEST_BINARY_DIR) + "/audio_structs.wav";
        Audio_InstallModuleHooks();
        kztools::STone tone;
        tone.seconds = 2.0;
        const std::vector<uint8_t> wav = kztools::Tone_MakeWav(tone);
        image.assign(4, 0);
        for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(wav.size() >> (8 * i));
        image.insert(image.end(), wav.begin(), wav.end());
        int32_t group = -1;
        KZAL_GroupCreate("audiogroup_default", &group);
        AudioAssetDesc d;
        d.name = "snd_tone";
        KZAL_AudioCreate(&d, &sound);
        KZAL_GroupSetAssetData(0, 0, image.data(), image.size());
        Audio_Init();
        Audio_SetThrowOnError(true);
        Errors().clear();
    }
    void TearDown() override
    {
        if (Audio_GetState() == 1) Audio_Quit();
        EXPECT_EQ(g_GC.verifyFailures, 0);
        GC_SetVerify(false);
        GCTest::TearDown();  // frees the structs while the layer is closed: silently
        KZAL_Quit();
        AudioHost_Uninstall();
        Runner_Settings() = saved;
        Audio_InstallModuleHooks();
    }

    static std::vector<std::string>& Errors() { return GCTestLog::Errors(); }
    static bool Said(const std::string& text)
    {
        for (const std::string& e : Errors())
            if (e == text) return true;
        return false;
    }
    static void CollectAll()
    {
        for (int g = 0; g <= 4; ++g) GC_Collect(g);
    }
    // The property's slot as a native class resolves it.
    static int32_t SlotOf(const char* name)
    {
        int32_t slot = Variable_FindSlotOrBuiltIn(nullptr, name);
        return slot < 0 || slot >= kVariableFirstUserId ? Variable_GetOrAddSlot(name) : slot;
    }
    static RValue Get(KZObjectBase* o, const char* name, int32_t index = kArrayWholeValue)
    {
        RValue out;
        VM_GetScope()->GetDirect(o, SlotOf(name), index, &out, false, false);
        return out;
    }
    static void Set(KZObjectBase* o, const char* name, const RValue& v, int32_t index = kArrayWholeValue)
    {
        VM_GetScope()->SetDirect(o, SlotOf(name), index, &v);
    }
    static RValue Real(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static RValue Obj(KZObjectBase* o)
    {
        RValue v;
        RValue_InitObject(&v, o);
        return v;
    }
    static double Num(const RValue& v) { return RValue_ToReal(&v); }
    static double Param(KZObjectBase* fx, const char* name) { return Num(Get(fx, name)); }
    static AudioEffectStruct* Child(AudioEffectStruct* eq, const char* name)
    {
        const RValue v = Get(eq, name);
        return v.Kind() == VALUE_OBJECT ? static_cast<AudioEffectStruct*>(v.obj) : nullptr;
    }
    // A script struct {name: value, ...} of reals or objects.
    KZObjectBase* Init(std::initializer_list<std::pair<const char*, RValue>> members)
    {
        RValue made;
        KZObjectBase* s = JS_NewObject(&made);
        for (const auto& m : members) s->AddSlotValue(Slot(m.first), &m.second, 7);
        SetObj(global, "keep_init", s);
        return s;
    }
    static AudioBusManager* Engine() { return Audio_MainMixBus(); }
};

}  // namespace

// ---- Effect structs ----

TEST_F(AudioStructTest, EffectParametersFromInitStructsAreClampedAndFloored)
{
    struct Row {
        int32_t type;
        const char* name;
        double given;
        double stored;
    };
    const Row rows[] = {
        {kAudioEffect_Bitcrusher, "factor", 20.7, 20},   {kAudioEffect_Bitcrusher, "resolution", 40, 16},
        {kAudioEffect_Compressor, "threshold", 0, 0.001}, {kAudioEffect_Compressor, "ratio", 0.5, 1},
        {kAudioEffect_LPF2, "cutoff", 30000, 21600},     {kAudioEffect_LPF2, "cutoff", 5, 10},
        {kAudioEffect_Delay, "time", 0.1, double(0.1f)},  // rounded to float precision
        {kAudioEffect_Tremolo, "shape", 3.9, 3},
    };
    for (const Row& r : rows) {
        AudioEffectStruct* fx = AudioEffectStruct_Create(r.type, Init({{r.name, Real(r.given)}}));
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(Param(fx, r.name), r.stored) << r.name << " " << r.given;
        EXPECT_EQ(Num(Get(fx, "type")), r.type);
    }
    AudioEffectStruct* peak = AudioEffectStruct_Create(kAudioEffect_PeakEQ, nullptr);
    EXPECT_EQ(Param(peak, "gain"), double(0.01f));  // values are kept at float precision
    EXPECT_EQ(Param(peak, "freq"), 1500);
    EXPECT_EQ(AudioEffectStruct_Create(12, nullptr), nullptr);
    EXPECT_EQ(AudioEffectStruct_Create(-1, nullptr), nullptr);

    // Through the properties: bypass takes the truth of the value; parameters are clamped and
    // integer rows floored; `type` has no setter.
    AudioEffectStruct* trem = AudioEffectStruct_Create(kAudioEffect_Tremolo, nullptr);
    Set(trem, "bypass", Real(0.7));
    EXPECT_EQ(trem->params[0], 1.0);
    EXPECT_EQ(Get(trem, "bypass").Kind(), uint32_t(VALUE_BOOL));
    Set(trem, "bypass", Real(0.4));
    EXPECT_EQ(trem->params[0], 0.0);
    Set(trem, "shape", Real(3.9));
    EXPECT_EQ(Param(trem, "shape"), 3);
    Set(trem, "rate", Real(-4));
    EXPECT_EQ(Param(trem, "rate"), 0);
    Set(trem, "type", Real(3));
    EXPECT_EQ(trem->type, kAudioEffect_Tremolo);
}

// Effect and bus structs print as structs do, their properties with the values scripts read
// (members in map order, so compared as sets), and answer "toString" through the root prototype.
TEST_F(AudioStructTest, EffectAndBusStructsPrintTheirProperties)
{
    // The main bus's class was built at the audio start-up, before the root prototype: the code
    // load makes the root and links it.
    JS_CreateObjectPrototype();
    auto text = [](KZObjectBase* o) {
        const RValue v = Obj(o);
        char start[64];
        start[0] = 0;
        char *buffer = start, *cursor = start;
        int32_t capacity = sizeof start;
        RValue_AppendText(&cursor, &buffer, &capacity, &v, start);
        std::string t = buffer;
        if (buffer != start) KZ_FREE(buffer);
        return t;
    };
    // "{ a : 1, b : 2 }" -> the sorted members (no nested structs).
    auto members = [](const std::string& t) {
        std::vector<std::string> out;
        if (t.size() < 4 || t.compare(0, 2, "{ ") != 0 || t.compare(t.size() - 2, 2, " }") != 0) return out;
        std::stringstream in(t.substr(2, t.size() - 4));
        for (std::string m; std::getline(in, m, ',');) out.push_back(m.substr(m.find_first_not_of(' ')));
        std::sort(out.begin(), out.end());
        return out;
    };
    AudioEffectStruct* delay = AudioEffectStruct_Create(kAudioEffect_Delay, nullptr);
    SetObj(global, "keep_delay", delay);
    EXPECT_EQ(members(text(delay)),
              (std::vector<std::string>{"bypass : 0", "feedback : 0.50", "mix : 0.35", "time : 0.20", "type : 1"}))
        << text(delay);
    Set(delay, "bypass", Real(1));
    EXPECT_NE(text(delay).find("bypass : 1"), std::string::npos) << text(delay);
    RValue toString;  // read as the game's scope reads a member
    Variable_GetValueDirect(delay, SlotOf("toString"), kArrayWholeValue, &toString, false, false);
    ASSERT_EQ(toString.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(toString.obj->objectKind, OBJECT_KIND_METHOD);

    AudioEffectStruct* eq = AudioEffectStruct_Create(kAudioEffect_EQ, nullptr);
    SetObj(global, "keep_eq", eq);
    const std::string eqText = text(eq);
    EXPECT_NE(eqText.find("type : 10"), std::string::npos) << eqText;
    EXPECT_NE(eqText.find("eq2 : { "), std::string::npos) << eqText;  // a child prints as a struct

    AudioBusStruct* bus = Audio_BusCreate();
    SetObj(global, "keep_bus", bus);
    EXPECT_NE(text(bus).find("gain : 1"), std::string::npos) << text(bus);
    EXPECT_NE(text(bus).find("effects : [ undefined,"), std::string::npos) << text(bus);
    EXPECT_TRUE(Errors().empty());
}

// The cutoff of a filter is kept to 0.45 x the device's rate: 19845 at 44.1 kHz.
TEST_F(AudioStructTest, FilterCutoffFollowsTheDeviceRate)
{
    KZAL_Quit();
    KzalOutputRequest r;
    r.kind = EKzalOutputKind::Wav;
    r.wav.path = std::string(KZ_TEST_BINARY_DIR) + "/audio_structs_44k.wav";
    r.wav.rate = 44100;
    KZAL_SetOutputRequest(r);
    ASSERT_EQ(KZAL_Init(), KZAL_OK);
    AudioEffectStruct* lpf = AudioEffectStruct_Create(kAudioEffect_LPF2, nullptr);
    Set(lpf, "cutoff", Real(30000));
    EXPECT_EQ(Param(lpf, "cutoff"), 19845);
    AudioEffectStruct* eq = AudioEffectStruct_Create(kAudioEffect_EQ, nullptr);
    EXPECT_EQ(Param(Child(eq, "hicut"), "cutoff"), 19845);
    KZAL_SetOutputRequest(KzalOutputRequest());
}

TEST_F(AudioStructTest, EQChildrenWithAndWithoutAnInitStruct)
{
    const double db = 1.0 / 20.0;
    AudioEffectStruct* plain = AudioEffectStruct_Create(kAudioEffect_EQ, nullptr);
    ASSERT_NE(plain, nullptr);
    struct Row {
        const char* child;
        double frequency;
        double gain;  // NaN: no gain (the cut filters)
    };
    const Row curve[] = {{"locut", 10, NAN},        {"loshelf", 200, std::pow(10.0, 12 * db)},
                         {"eq1", 500, std::pow(10.0, -24 * db)}, {"eq2", 1000, 1},
                         {"eq3", 2000, 1},          {"eq4", 3000, 1},
                         {"hishelf", 5000, std::pow(10.0, 18 * db)}, {"hicut", 21600, NAN}};
    for (const Row& r : curve) {
        AudioEffectStruct* c = Child(plain, r.child);
        ASSERT_NE(c, nullptr) << r.child;
        EXPECT_EQ(c->params[1], r.frequency) << r.child;
        if (r.gain == r.gain) {
            EXPECT_NEAR(c->params[3], r.gain, 1e-12) << r.child;
        }
    }
    EXPECT_EQ(Param(Child(plain, "locut"), "q"), 1);
    EXPECT_EQ(Param(Child(plain, "hicut"), "q"), 1);
    EXPECT_EQ(Child(plain, "eq1")->type, kAudioEffect_PeakEQ);
    EXPECT_EQ(Child(plain, "hicut")->type, kAudioEffect_LPF2);

    // With an init struct at all, every shelf and peak is flat.
    AudioEffectStruct* flat = AudioEffectStruct_Create(kAudioEffect_EQ, Init({}));
    for (const char* c : {"loshelf", "eq1", "eq2", "eq3", "eq4", "hishelf"}) EXPECT_EQ(Param(Child(flat, c), "gain"), 1) << c;

    // A member that is not a struct is not taken; one that is makes the child from it.
    KZObjectBase* low = Init({});
    const RValue eighty = Real(80);
    low->AddSlotValue(Slot("freq"), &eighty, 7);
    AudioEffectStruct* given = AudioEffectStruct_Create(kAudioEffect_EQ, Init({{"locut", Real(5)}, {"eq2", Obj(low)}}));
    EXPECT_EQ(Param(Child(given, "locut"), "cutoff"), 10);
    EXPECT_EQ(Param(Child(given, "locut"), "q"), 1);
    EXPECT_EQ(Param(Child(given, "eq2"), "freq"), 80);   // the PeakEQ made from the member
    EXPECT_EQ(Param(Child(given, "eq2"), "gain"), double(0.01f));  // its own default, not the EQ's curve
}

// ---- Bus structs ----

TEST_F(AudioStructTest, BusPropertiesAndTheirErrors)
{
    AudioBusStruct* bus = Audio_BusCreate();
    ASSERT_NE(bus, nullptr);
    SetObj(global, "bus", bus);
    EXPECT_EQ(bus->busId, 1);
    EXPECT_EQ(Audio_BusStructFromId(1), bus);
    EXPECT_EQ(Get(bus, "bypass").Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(Num(Get(bus, "bypass")), 0);
    EXPECT_EQ(Num(Get(bus, "gain")), 1);
    const RValue all = Get(bus, "effects");
    ASSERT_EQ(all.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(all.arr->length, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(all.arr->items[i].Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(Audio_BusGetEmitterIds(bus).empty());

    struct Row {
        const char* name;
        double value;
        double engine;  // what the engine then reports
    };
    for (const Row& r : {Row{"gain", -1, 0}, Row{"gain", 2.5, 2.5}, Row{"bypass", 2, 1}, Row{"bypass", 0.4, 0},
                         Row{"bypass", 0.7, 1}}) {
        Set(bus, r.name, Real(r.value));
        EXPECT_EQ(Num(Get(bus, r.name)), r.engine) << r.name << " " << r.value;
    }

    Errors().clear();
    Get(bus, "effects", 8);
    EXPECT_TRUE(Said("Invalid index 8 for array of size 8."));
    Errors().clear();
    Set(bus, "effects", RValue(), 8);
    EXPECT_TRUE(Said("Invalid index 8 for array of size 8."));
    EXPECT_EQ(Get(bus, "effects", -1).Kind(), uint32_t(VALUE_UNDEFINED));
    Errors().clear();
    Set(bus, "effects", Real(3), 0);
    EXPECT_TRUE(Said("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined."));
    Errors().clear();
    Set(bus, "effects", RValue());
    EXPECT_TRUE(Said("Cannot overwrite Struct.AudioBus.effects - access elements by index."));
    AudioEffectStruct* fx = AudioEffectStruct_Create(kAudioEffect_Gain, nullptr);
    Set(bus, "effects", Obj(fx), -1);  // a negative index changes nothing
    EXPECT_EQ(bus->effects[0], nullptr);
    EXPECT_TRUE(fx->engineIds.empty());
}

// Each placement has its own engine effect; a parameter change reaches all of them; clearing a slot
// lets its engine effect go.
TEST_F(AudioStructTest, OneStructInTwoSlotsAndOnTwoBuses)
{
    AudioBusStruct* bus = Audio_BusCreate();
    SetObj(global, "bus", bus);
    KZObjectBase* main = Audio_GetMainBus();
    ASSERT_NE(main, nullptr);
    AudioEffectStruct* reverb = AudioEffectStruct_Create(kAudioEffect_Reverb1, nullptr);
    Set(main, "effects", Obj(reverb), 0);
    Set(main, "effects", Obj(reverb), 1);
    Set(bus, "effects", Obj(reverb), 0);
    ASSERT_EQ(reverb->engineIds.size(), 3u);
    int32_t a = -1, b = -1, c = -1;
    KZAL_BusGetEffect(0, 0, &a);
    KZAL_BusGetEffect(0, 1, &b);
    KZAL_BusGetEffect(bus->busId, 0, &c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), reverb->engineIds);
    Set(reverb, "size", Real(1));
    for (int32_t id : {a, b, c}) {
        auto* e = dynamic_cast<Reverb1Effect*>(Engine()->FindEffect(id).get());
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->RoomSize(), 0.98f);  // 1 x 0.28 + 0.7
    }
    EXPECT_EQ(Get(main, "effects", 1).obj, reverb);

    const size_t before = Engine()->EffectCount();
    Set(main, "effects", RValue(), 1);
    EXPECT_EQ(Engine()->EffectCount(), before - 1);
    EXPECT_EQ(Engine()->FindEffect(b), nullptr);
    KZAL_BusGetEffect(0, 1, &b);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(reverb->engineIds, std::vector<int32_t>({a, c}));
    // Replacing a slot's struct releases the old placement too.
    AudioEffectStruct* gain = AudioEffectStruct_Create(kAudioEffect_Gain, nullptr);
    Set(main, "effects", Obj(gain), 0);
    EXPECT_EQ(reverb->engineIds, std::vector<int32_t>({c}));
    EXPECT_EQ(gain->engineIds.size(), 1u);

    // An EQ placement makes the EQ's engine effect and one per child, linked as its inputs; clearing
    // it lets all nine go.
    AudioEffectStruct* eq = AudioEffectStruct_Create(kAudioEffect_EQ, nullptr);
    const size_t withoutEq = Engine()->EffectCount();
    Set(bus, "effects", Obj(eq), 3);
    EXPECT_EQ(Engine()->EffectCount(), withoutEq + 9);
    auto* engineEq = dynamic_cast<EQEffect*>(Engine()->FindEffect(eq->engineIds[0]).get());
    ASSERT_NE(engineEq, nullptr);
    AudioEffectStruct* hicut = Child(eq, "hicut");
    EXPECT_EQ(engineEq->Slot(7).get(), Engine()->FindEffect(hicut->engineIds[0]).get());
    Set(bus, "effects", RValue(), 3);
    EXPECT_EQ(Engine()->EffectCount(), withoutEq);
    EXPECT_TRUE(hicut->engineIds.empty());
}

// ---- The collector ----

TEST_F(AudioStructTest, AStructHeldOnlyByABusSlotLivesAndGoesWithItsEngineEffects)
{
    KZObjectBase* main = Audio_GetMainBus();
    AudioEffectStruct* delay = AudioEffectStruct_Create(kAudioEffect_Delay, nullptr);
    CWeakRef* watch = Watch(delay);
    Set(main, "effects", Obj(delay), 2);
    const int32_t id = delay->engineIds.at(0);
    CollectAll();
    ASSERT_NE(watch->target, nullptr);  // the main bus (a permanent root) keeps it
    EXPECT_NE(Engine()->FindEffect(id), nullptr);
    Set(main, "effects", RValue(), 2);
    CollectAll();
    EXPECT_EQ(watch->target, nullptr);
    EXPECT_EQ(Engine()->FindEffect(id), nullptr);

    // A struct freed while still placed releases its registry entries; the slot's reference holds
    // the engine effect until the slot is cleared.
    AudioBusStruct* bus = Audio_BusCreate();
    AudioEffectStruct* gain = AudioEffectStruct_Create(kAudioEffect_Gain, nullptr);
    Set(bus, "effects", Obj(gain), 0);
    const int32_t gainId = gain->engineIds.at(0);
    std::weak_ptr<AudioEffect> engine = Engine()->FindEffect(gainId);
    CWeakRef* busWatch = Watch(bus);
    const int32_t busId = bus->busId;
    CollectAll();  // nothing holds the bus struct: it goes, and its engine bus with it
    EXPECT_EQ(busWatch->target, nullptr);
    AudioBusManager* m = Engine();
    EXPECT_EQ(m->FindBus(busId), nullptr);
    EXPECT_EQ(Audio_BusStructFromId(busId), nullptr);
    EXPECT_TRUE(engine.expired());
    EXPECT_EQ(m->FindEffect(gainId), nullptr);
}

// Destroying a bus with three emitters leaves them, and the voices playing on them, on the main bus.
TEST_F(AudioStructTest, DestroyedBusHandsItsEmittersToTheMainBus)
{
    AudioBusStruct* bus = Audio_BusCreate();
    std::vector<int32_t> emitters;
    for (int i = 0; i < 3; ++i) {
        emitters.push_back(Audio_EmitterCreate());
        Audio_EmitterSetBus(emitters.back(), bus);
        EXPECT_EQ(Audio_EmitterGetBus(emitters.back()), bus);
    }
    EXPECT_EQ(Audio_BusGetEmitterIds(bus), emitters);
    SoundPlayParams p;
    SoundPlayParams_Init(&p);
    p.kind = 2;
    p.sound = sound;
    p.emitter = emitters[1];
    const int32_t voice = Audio_SoundPlay(p);
    ASSERT_GE(voice, 400000);
    Audio_Tick();  // the frame-locked device mixes a block: the source is on the bus
    auto busOfSources = [] {
        std::vector<int32_t> ids;
        for (const KzalDebugRecord& r : Audio_EngineGetDebugInfo())
            if (r.state == 2) ids.push_back(r.bus);
        return ids;
    };
    EXPECT_EQ(busOfSources(), std::vector<int32_t>{bus->busId});
    CollectAll();  // the bus struct is garbage
    int32_t count = -1;
    KZAL_BusGetNumEmitters(0, &count);
    EXPECT_EQ(count, 3);
    for (int32_t e : emitters) EXPECT_EQ(Audio_EmitterGetBus(e), Audio_GetMainBus());
    Audio_Tick();
    EXPECT_EQ(busOfSources(), std::vector<int32_t>{0});
    EXPECT_TRUE(Errors().empty());
}

// ---- Built-ins and the variable ----

TEST_F(AudioStructTest, BuiltinsAndAudioBusMain)
{
    Code_Function_Free();
    Sound_RegisterBuiltins();
    using builtin_call::Call;
    EXPECT_EQ(Variable_BuiltIn_Hooks().mainBus(), Audio_GetMainBus());

    const RValue bus = Call("audio_bus_create", {});
    ASSERT_EQ(bus.Kind(), uint32_t(VALUE_OBJECT));
    SetObj(global, "bus", bus.obj);
    const int32_t e = Audio_EmitterCreate();
    const RValue none = Call("audio_emitter_bus", {e, bus});
    EXPECT_EQ(none.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("audio_emitter_get_bus", {e}).obj, bus.obj);
    const RValue ids = Call("audio_bus_get_emitters", {bus});
    ASSERT_EQ(ids.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(ids.arr->length, 1);
    EXPECT_EQ(ids.arr->items[0].Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(Num(ids.arr->items[0]), e);
    Call("audio_bus_clear_emitters", {bus});
    EXPECT_EQ(Call("audio_emitter_get_bus", {e}).obj, Audio_GetMainBus());

    // The main bus refuses to be emptied; a value that is no bus is an unknown bus.
    Errors().clear();
    Call("audio_bus_clear_emitters", {Obj(Audio_GetMainBus())});
    EXPECT_TRUE(Said("Cannot clear emitters on the main audio bus\n"));
    Errors().clear();
    Call("audio_emitter_bus", {e, 3});
    EXPECT_TRUE(Said("Handle did not map to an existing audio bus\n"));

    KZObjectBase* init = Init({{"time", Real(0.25)}, {"mix", Real(0.5)}});
    const RValue fx = Call("audio_effect_create", {1, Obj(init)});
    ASSERT_EQ(fx.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Param(fx.obj, "time"), 0.25);
    EXPECT_EQ(Param(fx.obj, "feedback"), 0.5);  // the default
    EXPECT_EQ(Call("audio_effect_create", {12}).Kind(), uint32_t(VALUE_UNDEFINED));
    Errors().clear();
    Call("audio_effect_create", {});
    EXPECT_TRUE(Said("audio_effect_create requires at least 1 argument"));
}

// ---- The play request from a struct ----

TEST_F(AudioStructTest, PlayParamsFromAStruct)
{
    const int32_t emitter = Audio_EmitterCreate();
    Audio_EmitterSetListenerMask(emitter, 6);
    // Every struct stays reachable from the global under its own name while the table is read.
    int kept = 0;
    auto Keep = [&](KZObjectBase* o) {
        SetObj(global, ("keep_params_" + std::to_string(kept++)).c_str(), o);
        return o;
    };
    KZObjectBase* position = Keep(Init({{"x", Real(10)}, {"falloff_fac", Real(3)}}));
    struct Row {
        const char* what;
        KZObjectBase* s;
        int32_t kind, emitter;
        double offset, gain, pitch;
        uint32_t mask;
        float x, falloffFactor;
    };
    const double tiny = 2.2250738585072014e-308;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"defaults", Keep(Init({})), 0, -1, -1.0, 1.0, 1.0, 1, 0, 1},
        {"offset -1 kept", Keep(Init({{"offset", Real(-1)}})), 0, -1, -1.0, 1.0, 1.0, 1, 0, 1},
        {"offset -0.5 -> 0", Keep(Init({{"offset", Real(-0.5)}, {"gain", Real(-2)}, {"pitch", Real(0)}})), 0, -1, 0.0, 0.0,
         tiny, 1, 0, 1},
        {"emitter wins over position",
         Keep(Init({{"emitter", Real(emitter)}, {"position", Obj(position)}})), 2, emitter, -1.0, 1.0, 1.0, 6, 0, 1},
        {"position", Keep(Init({{"position", Obj(position)}})), 1, -1, -1.0, 1.0, 1.0, 1, 10, 3},
        {"not a number", Keep(Init({{"gain", Real(nan)}, {"offset", Real(nan)}, {"pitch", Real(nan)}})), 0, -1, 0.0, 0.0,
         tiny, 1, 0, 1},
        {"listener_mask last", Keep(Init({{"emitter", Real(emitter)}, {"listener_mask", Real(9)}})), 2, emitter, -1.0, 1.0,
         1.0, 9, 0, 1},
    };
    for (const Row& r : rows) {
        SoundPlayParams p;
        SoundPlayParams_FromStruct(r.s, &p);
        EXPECT_EQ(p.kind, r.kind) << r.what;
        EXPECT_EQ(p.emitter, r.emitter) << r.what;
        EXPECT_EQ(p.offset, r.offset) << r.what;
        EXPECT_EQ(p.gain, r.gain) << r.what;
        EXPECT_EQ(p.pitch, r.pitch) << r.what;
        EXPECT_EQ(p.listenerMask, r.mask) << r.what;
        EXPECT_EQ(p.x, r.x) << r.what;
        EXPECT_EQ(p.falloffFactor, r.falloffFactor) << r.what;
    }
}
