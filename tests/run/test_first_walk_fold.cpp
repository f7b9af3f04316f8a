// The update's first walk left to the step pass: whatever the game holds and whatever its steps do,
// every frame leaves the instances and what the steps saw of each other as the update with its own
// first walk leaves them, and the fold is taken only where nothing could tell it apart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runner/code/CodeAccess.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodePass.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/EventPasses.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/vm/VM_Errors.h"
#include "runner/variable/BuiltinVariables.h"
#include "tests/function/BuiltinCall.h"
#include "tools/datawin/GameJson.h"

namespace first_walk_fold {
namespace {

// Each object's unit has its references, as each unit's compiled code has (a reference remembers one
// layout's place).
VariableRef g_x = {"x", -1}, g_n = {"n", -1}, g_m = {"m", -1}, g_xb = {"x", -1}, g_nb = {"n", -1}, g_mb = {"m", -1};
// k: a number after n and m in each block that no step names.
VariableRef g_k = {"k", -1};
VariableRef* g_variables[] = {&g_x, &g_n, &g_m, &g_xb, &g_nb, &g_mb, &g_k, nullptr};
FunctionRef* g_functions[] = {nullptr};
ScriptTraceFrame* g_traceHead = nullptr;

// What a case has an instance's step do after its own work, by instance id, and what it saw.
std::map<int32_t, std::function<void(CInstance*)>> g_actions;
std::vector<std::string> g_seen;

std::string Seen(const char* what, CInstance* i)
{
    if (!i) return std::string(what) + " gone";
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %d x %g prev %g,%g image %g", what, i->id, i->x, i->xprevious, i->yprevious,
                  i->image_index);
    return buf;
}

// The step of each object: x += 1, then the first variable it names += 1 and the second += 2 on
// the tested accesses, then the case's action. Every instance makes n before m, so obj_a, naming
// n then m, finds them one after another in its block and obj_b, naming m then n, does not (the
// box after m, k, holds a number: a step that took them for one after another would change it).
template <VariableRef& X, VariableRef& First, VariableRef& Second>
struct FoldStep {
    static constexpr const char* kName = "fold_step";
    using Self = CodeUnitSelfOf<CodeBuiltins<CodeBuiltinName{kRealFieldX, &X}>, First, Second>;
    static void Body(Self& self, CInstance*, ScriptTraceFrame& trace)
    {
        self.template Set<kRealFieldX>(X, self.template Get<kRealFieldX>(X) + 1);
        trace.line = 2;
        self.template SetOwn<0>(self.template GetOwn<0>() + 1);
        self.template SetOwn<1>(self.template GetOwn<1>() + 2);
        CInstance* const me = self.Checked().self;
        const auto it = g_actions.find(me->id);
        if (it == g_actions.end()) return;
        self.Leave();
        it->second(me);
    }
};

using StepA = FoldStep<g_x, g_n, g_m>;
using StepB = FoldStep<g_xb, g_mb, g_nb>;
CompiledFunctionEntry g_units[] = {{"vxl_Object_obj_a_Step_0", reinterpret_cast<void*>(&Code_UnitEntry<StepA>), nullptr},
                                   {"vxl_Object_obj_b_Step_0", reinterpret_cast<void*>(&Code_UnitEntry<StepB>), nullptr}};
CompiledPassFn g_passes[] = {&Code_UnitPass<StepA>, &Code_UnitPass<StepB>};

void FillLink(CompiledCodeLink* link)
{
    link->unitCount = 2;
    link->units = g_units;
    link->variables = g_variables;
    link->functions = g_functions;
    link->instanceVariableCount = 7;
    link->traceHead = &g_traceHead;
    link->unitPasses = g_passes;
}

// A case: what the game holds beside obj_a (three instances) and obj_b (two), and what the steps do.
struct Case {
    const char* name;
    std::string extraObjects;    // JSON objects after obj_a and obj_b
    std::string extraInstances;  // JSON room instances after the five
    std::string extraTop;        // JSON members of the game beside objects and rooms
    std::function<void()> actions;
    bool folds;  // whether any frame leaves its first walk to the step pass
};

// Plays four frames of the case's game, the fold allowed or not, and returns each instance's state
// after each frame and what the actions saw.
std::vector<std::string> Play(const Case& c, bool allowFold, int64_t* folded)
{
    std::string json = "{" + c.extraTop +
                       "\"objects\": [{\"name\": \"obj_a\", \"visible\": false, \"events\": ["
                       "{\"type\": \"step\", \"asm\": \"exit.e\"}]},"
                       "{\"name\": \"obj_b\", \"visible\": false, \"events\": ["
                       "{\"type\": \"step\", \"asm\": \"exit.e\"}]}" +
                       c.extraObjects +
                       "], \"rooms\": [{\"name\": \"rm\", \"width\": 640, \"height\": 480, \"instances\": ["
                       "{\"object\": \"obj_a\", \"x\": 10, \"y\": 1, \"id\": 100001},"
                       "{\"object\": \"obj_a\", \"x\": 20, \"y\": 2, \"id\": 100002},"
                       "{\"object\": \"obj_b\", \"x\": 30, \"y\": 3, \"id\": 100003},"
                       "{\"object\": \"obj_a\", \"x\": 40, \"y\": 4, \"id\": 100004},"
                       "{\"object\": \"obj_b\", \"x\": 50, \"y\": 5, \"id\": 100005}" +
                       c.extraInstances + "]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(kztools::GameJson_BuildDataWin(json, ".", bytes, error)) << error;
    const std::string path = std::string(KZ_TEST_BINARY_DIR) + "/fold_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CompiledCodeLink_Register(&FillLink);
    Runner_Settings() = CRunSettings();
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Run_SetFirstWalkFold(allowFold);
    EXPECT_TRUE(Runner_PreInit());
    Runner_Init();
    g_seen.clear();
    g_actions.clear();
    // Each instance's n, m and k numbers in its block, as a create event would leave them.
    for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next)
        for (const VariableRef* v : {&g_n, &g_m, &g_k}) Code_SetReal(i, v->slot, 0);
    if (c.actions) c.actions();
    std::vector<std::string> out;
    for (int frame = 0; frame < 4; ++frame) {
        Run_Update();
        for (const std::string& s : g_seen) out.push_back(std::to_string(frame) + " saw " + s);
        g_seen.clear();
        for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next)
        {
            auto number = [i](const VariableRef& ref) {
                const RValue* v = i->FindMapVar(ref.slot);
                return v && RValue_Kind(v) == VALUE_REAL ? std::to_string(v->val) : std::string("-");
            };
            out.push_back(std::to_string(frame) + " " + Seen("", i) + " n " + number(g_n) + " m " + number(g_m) +
                          " k " + number(g_k));
        }
    }
    *folded = Run_FirstWalkFoldCount();
    g_actions.clear();
    Event_SetUncaughtHandler(nullptr);
    if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
    Run_SetFirstWalkFold(true);
    CompiledCodeLink_Register(nullptr);
    Runner_Settings() = CRunSettings();
    std::remove(path.c_str());
    return out;
}

const std::string kNoCode = "\"asm\": \"exit.e\"";

TEST(FirstWalkFold, EveryFrameIsAsWithTheFirstWalkAndTheFoldIsTakenOnlyWhereItCannotBeSeen)
{
    auto object = [](const std::string& events) {
        return ",{\"name\": \"obj_c\", \"visible\": false, \"events\": [" + events + "]}";
    };
    const Case cases[] = {
        {"steps that touch their self alone", "", "", "", nullptr, true},
        // Conditions that leave the walk where it is (the listener needs no instance).
        {"a begin step event", object("{\"type\": \"step\", \"subtype\": 1, " + kNoCode + "}"), "", "", nullptr, false},
        {"an alarm event", object("{\"type\": \"alarm\", \"subtype\": 3, " + kNoCode + "}"), "", "", nullptr, false},
        {"an animation end event", object("{\"type\": \"other\", \"subtype\": 7, " + kNoCode + "}"), "", "", nullptr,
         false},
        {"a key event", object("{\"type\": \"keypress\", \"subtype\": 65, " + kNoCode + "}"), "", "", nullptr, false},
        {"a timeline", "", "", "\"timelines\": [{\"name\": \"tl\", \"moments\": [{\"time\": 0, " + kNoCode + "}]}],",
         nullptr, false},
        {"an instance without a step event", object(""), ",{\"object\": \"obj_c\", \"x\": 60, \"y\": 6, \"id\": 100006}",
         "", nullptr, false},
        // Steps that do more than touch their self: the walk is finished before they go on.
        {"a step reading instances not yet stepped",
         "", "", "",
         [] {
             g_actions[100002] = [](CInstance*) {
                 g_seen.push_back(Seen("a later in the list", Instance_FindById(100004)));
                 g_seen.push_back(Seen("b of a later object", Instance_FindById(100005)));
                 g_seen.push_back(Seen("a stepped before", Instance_FindById(100001)));
             };
         },
         true},
        {"a step creating and destroying instances", "", "", "",
         [] {
             g_actions[100001] = [](CInstance*) {
                 CInstance* made = CRoom::CreateInstance(g_RunRoom, 70, 7, 1);
                 for (const VariableRef* v : {&g_n, &g_m, &g_k}) Code_SetReal(made, v->slot, 0);
                 g_seen.push_back(Seen("made", made));
                 if (CInstance* b = Instance_FindById(100005)) CallBuiltin("instance_destroy", {}, b);
             };
             g_actions[100003] = [](CInstance*) { g_seen.push_back(Seen("a after the one made", Instance_FindById(100004))); };
         },
         true},
        // Instances the tested accesses do not take, met in a folded pass: one whose n the last
        // step of each frame makes a whole number of the other kind (met after a run under obj_a's
        // certificate), and one
        // whose x is too large for a step of 1 to move it as a float (its store stays put, which
        // leaves the tested accesses from inside the body).
        {"a number made another kind ahead of the pass", "", "", "",
         [] {
             g_actions[100005] = [](CInstance*) {
                 RValue whole;
                 whole.kind = VALUE_INT64;
                 whole.v64 = 7;
                 Variable_SetValueDirect(Instance_FindById(100002), g_n.slot, kArrayWholeValue, &whole);
             };
         },
         true},
        {"a move that stays put", "", "", "", [] { Instance_FindById(100002)->x = 33554432.0f; }, true},
        // A step met after a run under obj_a's certificate that leaves, destroys the instance after
        // it and throws: the walk reports the exception and goes on from the link as it was before
        // the step ran.
        {"a step that destroys the next instance and throws", "", "", "",
         [] {
             Event_SetUncaughtHandler([](KZVXLException&) { g_seen.push_back("reported"); });
             g_actions[100002] = [](CInstance*) {
                 if (CInstance* next = Instance_FindById(100004)) CallBuiltin("instance_destroy", {}, next);
                 throw KZVXLException(RValue());
             };
         },
         true},
    };
    for (const Case& c : cases) {
        int64_t foldedWith = -1, foldedWithout = -1;
        const std::vector<std::string> with = Play(c, true, &foldedWith);
        const std::vector<std::string> without = Play(c, false, &foldedWithout);
        EXPECT_EQ(with, without) << c.name;
        EXPECT_EQ(foldedWithout, 0) << c.name;
        // The first frame has no earlier walk to know the room at rest by: it walks.
        if (c.folds) EXPECT_EQ(foldedWith, 3) << c.name;
        else EXPECT_EQ(foldedWith, 0) << c.name;
        EXPECT_FALSE(g_FirstWalkFolded) << c.name;
    }
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The folded pass's image step, from the table, against the instance's own image step: the same
// floats to the bit for every speed type, sign and rate, wraps past either end, sprites without
// frames, an empty slot, no sprite and an index past the table, at a game speed and at none.
TEST(FirstWalkFold, FoldedImageStepMatchesTheInstancesOwn)
{
    struct SpriteCase {
        int32_t speedType;
        float speed;
        int32_t frames;
    };
    const SpriteCase spriteCases[] = {{1, 1.0f, 4},   {1, -0.7f, 3}, {0, 30.0f, 5}, {0, -12.5f, 2},
                                      {0, 7.0f, 0},   {1, 0.3f, 0},  {0, 0.1f, 1},  {1, 2.5f, 7}};
    std::vector<int32_t> indices;
    for (const SpriteCase& c : spriteCases) {
        const int32_t k = Sprite_AddEmpty();
        CSprite* s = Sprite_GetByIndex(k);
        ASSERT_NE(s, nullptr);
        s->speedType = c.speedType;
        s->speed = c.speed;
        s->frameCount = c.frames;
        indices.push_back(k);
    }
    const int32_t emptied = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Delete(emptied));
    indices.insert(indices.end(), {emptied, -1, Sprite_Count(), Sprite_Count() + 40});
    // Image index and speed: inside the frames, just short of and onto either end, past both by more
    // than the frame count, tiny and zero steps, a negative zero.
    const float images[][2] = {{0, 1},       {3.9f, 0.5f},  {0.1f, -0.5f}, {-0.2f, 0},    {4, 0},
                               {2.5f, -3},   {6.75f, 25},   {1e-7f, -1e-7f}, {-0.0f, 0},  {0.25f, -0.0f},
                               {0.999f, 0.001f}, {-3.5f, -1}};
    // A collector of the test's own: its shutdown frees the two instances.
    GC_Init();
    CInstance* a = new CInstance(0, 0, 100901, -1, false);
    CInstance* b = new CInstance(0, 0, 100902, -1, false);
    GC_AddPermanentRoot(a);
    GC_AddPermanentRoot(b);
    const double keptFps = g_FrameTimer.GetFPS();
    for (double fps : {60.0, 0.0, 29.97}) {
        g_FrameTimer.SetFPS(fps);
        EXPECT_TRUE(Run_PrepareFirstWalkImages());
        for (int32_t sprite : indices) {
            for (const auto& im : images) {
                for (CInstance* i : {a, b}) {
                    i->x = 5.5f;
                    i->y = -2.25f;
                    i->sprite_index = sprite;
                    i->image_index = im[0];
                    i->image_speed = im[1];
                    i->pendingImageAdvance = 1.5f;
                }
                Instance_FirstWalkStep(a);
                Instance_FirstWalkStepFolded(b);
                const std::string at = "fps " + std::to_string(fps) + " sprite " + std::to_string(sprite) +
                                       " image " + std::to_string(im[0]) + " speed " + std::to_string(im[1]);
                EXPECT_EQ(Bits(a->image_index), Bits(b->image_index)) << at;
                EXPECT_EQ(Bits(a->pendingImageAdvance), Bits(b->pendingImageAdvance)) << at;
                EXPECT_EQ(b->xprevious, 5.5f) << at;
                EXPECT_EQ(b->yprevious, -2.25f) << at;
            }
        }
    }
    g_FrameTimer.SetFPS(keptFps);
    for (int32_t k : indices)
        if (k >= 0 && Sprite_GetByIndex(k)) Sprite_Delete(k);
    GC_RemovePermanentRoot(a);
    GC_RemovePermanentRoot(b);
    GC_Shutdown();
}

}  // namespace
}  // namespace first_walk_fold
