// Instance variables in a running game, read and written by a step event written as a compiler
// plainly emits it: built-in variables (x) through their getters and setters, user variables
// (vx, bounces) through the per-site cache, a room built-in (room_width) through pushbltn. The
// same frames must log the same values in every loop mode.
#include "tests/time/TimeGameFixture.h"
#include "VMTestSupport.h"

namespace {

using namespace timegame;

// Writes a game of one invisible object with the given create and step events, one instance of it
// in a room of the given size; the file's path (empty on failure).
std::string WriteOneObjectGame(const char* file, const char* create, const char* step, int width, int height)
{
    std::string json = "{\"objects\": [{\"name\": \"obj\", \"visible\": false, \"events\": ["
                       "{\"type\": \"create\", \"asm\": " +
                       Asm({create}) + "}, {\"type\": \"step\", \"asm\": " + Asm({step}) +
                       "}]}], \"rooms\": [{\"name\": \"rm\", \"width\": " + std::to_string(width) +
                       ", \"height\": " + std::to_string(height) + ", \"instances\": [{\"object\": \"obj\"}]}]}";
    return WriteGame(file, json);
}

// Runs the game at `path` in every loop mode for as many frames as `expect` has lines, and checks
// that frame f logged expect[f - 1] alone.
void ExpectFrameLogsInEveryMode(const std::string& path, const std::vector<std::string>& expect)
{
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        StartGame(path);
        for (size_t f = 0; f < expect.size(); ++f) Frame();
        for (size_t f = 0; f < expect.size(); ++f) {
            std::vector<std::string> lines = LinesOf(int(f + 1));
            ASSERT_EQ(lines.size(), 1u) << VMTest_LoopModeName(mode) << " frame " << f + 1;
            EXPECT_EQ(lines[0], expect[f]) << VMTest_LoopModeName(mode) << " frame " << f + 1;
        }
        ShutDown();
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

const char* kCreate = "pushi.e 10\npop.v.i self.x\npushi.e 3\npop.v.i self.vx\npushi.e 0\npop.v.i self.bounces\n";
// x += vx; if (x > room_width - 80 || x < 0) { vx = -vx; bounces += 1 }; test_log(x, vx, bounces)
const char* kStep =
    "push.v self.x\npush.v self.vx\nadd.v.v\npop.v.v self.x\n"
    "push.v self.x\npushbltn.v room_width\npush.i 80\nsub.i.v\nset.v.v gt\nbt hit\n"
    "push.v self.x\npushi.e 0\nset.i.v lt\nb j\nhit:\npush.e 1\nj:\nbf log\n"
    "push.v self.vx\nneg.v\npop.v.v self.vx\npush.v self.bounces\npush.e 1\nadd.i.v\npop.v.v self.bounces\n"
    "log:\npush.v self.bounces\npush.v self.vx\npush.v self.x\ncall.i test_log/3\npopz.v\n";

TEST(VMGameSites, InstanceVariablesInEveryLoopMode)
{
    std::string path = WriteOneObjectGame("game_sites.win", kCreate, kStep, 100, 100);
    ASSERT_FALSE(path.empty());
    // Independently: x starts at 10, moves 3 per frame and turns back once it passes 100 - 80.
    ExpectFrameLogsInEveryMode(path, {"13,3,0", "16,3,0", "19,3,0", "22,-3,1", "19,-3,1", "16,-3,1"});
}

// An instance held as an object in a local, read through the member sites a method call's target
// takes (pushloc.v o; dup.v 0; pushi.e -9; push.v stack.m): a variable of its own block (vx), a
// built-in (x, through its getter) and one created after the first frame (late, at another place).
const char* kLocalInstanceStep =
    "call.i @@This@@/0\npop.v.v local.o\n"
    "pushloc.v o\ndup.v 0\npushi.e -9\npush.v stack.vx\npop.v.v local.a\npopz.v\n"
    "pushloc.v o\ndup.v 0\npushi.e -9\npush.v stack.x\npop.v.v local.b\npopz.v\n"
    "pushi.e 0\npop.v.i local.c\n"
    "push.v self.bounces\npushi.e 0\nset.i.v gt\nbf skip\n"
    "pushloc.v o\ndup.v 0\npushi.e -9\npush.v stack.late\npop.v.v local.c\npopz.v\n"
    "skip:\npushi.e 7\npop.v.i self.late\npushi.e 1\npop.v.i self.bounces\n"
    "pushloc.v c\npushloc.v b\npushloc.v a\ncall.i test_log/3\npopz.v\n";

TEST(VMGameSites, InstanceInALocalThroughMemberSites)
{
    std::string path = WriteOneObjectGame("game_local_instance.win", kCreate, kLocalInstanceStep, 100, 100);
    ASSERT_FALSE(path.empty());
    ExpectFrameLogsInEveryMode(path, {"3,10,0", "3,10,7", "3,10,7"});
}

// Built-in number variables written and read back by byte code: a real stores float(value) (0.3
// reads back 0.3 + 1.19209e-08), hspeed and vspeed go through the instance's methods (speed 5,
// direction 53.1301 for 3 right and 4 up), an integer takes the setter's own path.
const char* kBuiltinCreate =
    "push.d 0.3\nconv.d.v\npop.v.v self.x\n"
    "push.d 3\nconv.d.v\npop.v.v self.hspeed\npush.d -4\nconv.d.v\npop.v.v self.vspeed\n"
    "pushi.e 7\nconv.i.v\npop.v.v self.y\n"
    "push.d 0.5\nconv.d.v\npop.v.v self.image_speed\n"
    "push.v self.image_speed\npush.v self.y\npush.v self.direction\npush.v self.speed\n"
    "push.v self.x\npush.d 0.3\nsub.d.v\npush.d 1000000000\nmul.d.v\n"
    "call.i test_log/5\npopz.v\n";

TEST(VMGameSites, BuiltinNumberVariablesInEveryLoopMode)
{
    std::string json = "{\"objects\": [{\"name\": \"obj\", \"visible\": false, \"events\": ["
                       "{\"type\": \"create\", \"asm\": " +
                       Asm({kBuiltinCreate}) +
                       "}]}], \"rooms\": [{\"name\": \"rm\", \"width\": 100, \"height\": 100, "
                       "\"instances\": [{\"object\": \"obj\"}]}]}";
    std::string path = WriteGame("game_builtin_sites.win", json);
    ASSERT_FALSE(path.empty());
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        StartGame(path);
        std::vector<std::string> lines = LinesOf(0);
        ASSERT_EQ(lines.size(), 1u) << VMTest_LoopModeName(mode);
        EXPECT_EQ(lines[0], "11.9209,5,53.1301,7,0.5") << VMTest_LoopModeName(mode);
        ShutDown();
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Self variables in the step shapes that run as one step each, with operands outside their fast
// case beside them: x = x + vx and d = d - x over reals (x a built-in), n = n * vx with n an int32,
// s = s + t over strings; comparisons with a constant (d real, n an int32) and with a room
// built-in (decided by bt, by bf, through the b of an `||`, pushed as a bool, against NaN and
// undefined, with a string variable, and through a b). Every loop mode must log the same line.
const char* kShapesCreate =
    "pushi.e 10\npop.v.i self.x\npushi.e 3\npop.v.i self.vx\npush.d 100\nconv.d.v\npop.v.v self.d\n"
    "pushi.e 2\npop.v.i self.n\npush.s \"a\"\npop.v.s self.s\npush.s \"b\"\npop.v.s self.t\n";
const char* kShapesStep =
    "push.v self.x\npush.v self.vx\nadd.v.v\npop.v.v self.x\n"
    "push.v self.d\npush.v self.x\nsub.v.v\npop.v.v self.d\n"
    "push.v self.n\npush.v self.vx\nmul.v.v\npop.v.v self.n\n"
    "push.v self.s\npush.v self.t\nadd.v.v\npop.v.v self.s\n"
    // c1: x < room_width by bt; c2: x > room_width by bf
    "push.v self.x\npushbltn.v room_width\nset.v.v lt\nbt c1y\npushi.e 0\npop.v.i self.c1\nb c1e\nc1y:\npushi.e 1\npop.v.i self.c1\nc1e:\n"
    "push.v self.x\npushbltn.v room_width\nset.v.v gt\nbf c2n\npushi.e 1\npop.v.i self.c2\nb c2e\nc2n:\npushi.e 0\npop.v.i self.c2\nc2e:\n"
    // c3: x < 0 || x > room_width - 90
    "pushi.e 0\npop.v.i self.c3\n"
    "push.v self.x\npushi.e 0\nset.i.v lt\nbt c3h\npush.v self.x\npushbltn.v room_width\npush.i 90\nsub.i.v\nset.v.v gt\nb c3j\n"
    "c3h:\npush.e 1\nc3j:\nbf c3n\npushi.e 1\npop.v.i self.c3\nc3n:\n"
    // c9: x < 0 || x > room_width (the pushbltn right before the set)
    "pushi.e 0\npop.v.i self.c9\n"
    "push.v self.x\npushi.e 0\nset.i.v lt\nbt c9h\npush.v self.x\npushbltn.v room_width\nset.v.v gt\nb c9j\n"
    "c9h:\npush.e 1\nc9j:\nbf c9n\npushi.e 1\npop.v.i self.c9\nc9n:\n"
    // c4: x <= room_height pushed; c5: x == NaN; c6: d < room_width; c10: x == undefined; c11: s == room_width
    "push.v self.x\npushbltn.v room_height\nset.v.v le\nconv.b.i\npop.v.i self.c4\n"
    "push.v self.x\npushbltn.v NaN\nset.v.v eq\nconv.b.i\npop.v.i self.c5\n"
    "push.v self.d\npushbltn.v room_width\nset.v.v lt\nconv.b.i\npop.v.i self.c6\n"
    "push.v self.x\npushbltn.v undefined\nset.v.v eq\nconv.b.i\npop.v.i self.c10\n"
    "push.v self.s\npushbltn.v room_width\nset.v.v eq\nconv.b.i\npop.v.i self.c11\n"
    // c12: x < room_width through a b that lands on something other than a bt/bf
    "push.v self.x\npushbltn.v room_width\nset.v.v lt\nb c12j\nc12j:\nconv.b.i\npop.v.i self.c12\n"
    // c7: n > 5 by bf; c8: d < 80 by bt (push.d constant)
    "push.v self.n\npushi.e 5\nset.i.v gt\nbf c7n\npushi.e 1\npop.v.i self.c7\nb c7e\nc7n:\npushi.e 0\npop.v.i self.c7\nc7e:\n"
    "push.v self.d\npush.d 80\nset.d.v lt\nbt c8y\npushi.e 0\npop.v.i self.c8\nb c8e\nc8y:\npushi.e 1\npop.v.i self.c8\nc8e:\n"
    "push.v self.c12\npush.v self.c11\npush.v self.c10\npush.v self.c9\npush.v self.c8\npush.v self.c7\npush.v self.c6\npush.v self.c5\n"
    "push.v self.c4\npush.v self.c3\npush.v self.c2\npush.v self.c1\n"
    "push.v self.s\npush.v self.n\npush.v self.d\npush.v self.x\ncall.i test_log/16\npopz.v\n";

TEST(VMGameSites, SelfVariableShapesInEveryLoopMode)
{
    std::string path = WriteOneObjectGame("game_self_shapes.win", kShapesCreate, kShapesStep, 100, 20);
    ASSERT_FALSE(path.empty());
    // By hand: x 13 then 16, d = 100 - 13 = 87 then 71, n = 2 * 3 = 6 then 18, s "ab" then "abb";
    // c1 1, c2 0, c3 1 (x > 100 - 90), c4 (x <= 20) 1, c5 0 (NaN equals nothing), c6 1, c7 1,
    // c8 0 then 1, c9 0, c10 0, c11 0, c12 1.
    ExpectFrameLogsInEveryMode(path, {"13,87,6,ab,1,0,1,1,0,1,1,0,0,0,0,1", "16,71,18,abb,1,0,1,1,0,1,1,1,0,0,0,1"});
}

// A script keeping a counter in a static variable, reached by every kind of call: by index from two
// call sites, through script_execute, as an unbound and a bound method, and as a function number
// called as a value; static_get reads the counter through a method and through the script's number.
// Whichever path makes the script's static struct (a call by index, by the general path, or a
// method made before any call), every later call must count on in that one struct.
const char* kStaticCounter = "isstaticok\nbt ready\npushi.e 0\npop.v.i static.n\nsetstatic\nready:\n"
                             "push.v static.n\npushi.e 1\nadd.i.v\npop.v.v static.n\npush.v static.n\nret.v\n";
const char* kCallByIndex = "call.i scr_count/0\n";
const char* kCallExecute = "push.i @scr_count\nconv.i.v\ncall.i script_execute/1\n";
const char* kCallNumber = "call.i @@This@@/0\npush.i @scr_count\nconv.i.v\ncall.v 0\n";
const char* kMakeMethods = "push.i @scr_count\nconv.i.v\ncall.i scr_undef/0\ncall.i method/2\npop.v.v self.m\n"
                           "call.i @@This@@/0\npush.i @scr_count\nconv.i.v\ncall.i test_bind/2\npop.v.v self.b\n";
const char* kCallMethod = "call.i @@This@@/0\npush.v self.m\ncall.v 0\n";
const char* kCallBound = "call.i @@This@@/0\npush.v self.b\ncall.v 0\n";

TEST(VMGameSites, StaticVariablesSharedByEveryKindOfCall)
{
    const struct {
        const char* first; // what the step does before it makes the methods
        std::vector<std::string> logs;
    } cases[] = {
        // The logged values come last call first, after the two static_get reads.
        {kCallByIndex, {"7,7,7,6,5,4,3,2,1", "14,14,14,13,12,11,10,9,8"}},
        {kCallExecute, {"7,7,7,6,5,4,3,2,1", "14,14,14,13,12,11,10,9,8"}},
        {kCallNumber, {"7,7,7,6,5,4,3,2,1", "14,14,14,13,12,11,10,9,8"}},
        {kMakeMethods, {"6,6,6,5,4,3,2,1", "12,12,12,11,10,9,8,7"}},
    };
    for (const auto& c : cases) {
        std::string step = std::string(c.first) + kMakeMethods;
        for (const char* k : {kCallByIndex, kCallExecute, kCallMethod, kCallBound, kCallNumber}) step += k;
        step += kCallByIndex;
        step += "push.v self.m\ncall.i static_get/1\npushi.e -9\npush.v stack.n\n"
                "push.i @scr_count\nconv.i.v\ncall.i static_get/1\npushi.e -9\npush.v stack.n\n";
        step += "call.i test_log/" + std::to_string(c.first == kMakeMethods ? 8 : 9) + "\npopz.v\n";
        std::string json = "{\"scripts\": [{\"name\": \"scr_undef\", \"args\": 0, \"asm\": \"exit.e\"}, "
                           "{\"name\": \"scr_count\", \"args\": 0, \"asm\": " + Asm({kStaticCounter}) + "}], "
                           "\"objects\": [{\"name\": \"obj\", \"visible\": false, \"events\": ["
                           "{\"type\": \"step\", \"asm\": " + Asm({step}) + "}]}], \"rooms\": [{\"name\": \"rm\", "
                           "\"width\": 64, \"height\": 64, \"instances\": [{\"object\": \"obj\"}]}]}";
        std::string path = WriteGame("game_statics.win", json);
        ASSERT_FALSE(path.empty());
        SCOPED_TRACE(c.first);
        ExpectFrameLogsInEveryMode(path, c.logs);
    }
}

} // namespace
