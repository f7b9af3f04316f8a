// Instance variables in a running game, read and written by a step event written as a compiler
// plainly emits it: built-in variables (x) through their getters and setters, user variables
// (vx, bounces) through the per-site cache, a room built-in (room_width) through pushbltn. The
// same frames must log the same values in every loop mode.
#include "tests/time/TimeGameFixture.h"
#include "VMTestSupport.h"

namespace {

using namespace timegame;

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
    std::string json = "{\"objects\": [{\"name\": \"obj\", \"visible\": false, \"events\": ["
                       "{\"type\": \"create\", \"asm\": " +
                       Asm({kCreate}) + "}, {\"type\": \"step\", \"asm\": " + Asm({kStep}) +
                       "}]}], \"rooms\": [{\"name\": \"rm\", \"width\": 100, \"height\": 100, "
                       "\"instances\": [{\"object\": \"obj\"}]}]}";
    std::string path = WriteGame("game_sites.win", json);
    ASSERT_FALSE(path.empty());
    // Independently: x starts at 10, moves 3 per frame and turns back once it passes 100 - 80.
    const char* expect[] = {"13,3,0", "16,3,0", "19,3,0", "22,-3,1", "19,-3,1", "16,-3,1"};
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        StartGame(path);
        for (int f = 0; f < 6; ++f) Frame();
        for (int f = 0; f < 6; ++f) {
            std::vector<std::string> lines = LinesOf(f + 1);
            ASSERT_EQ(lines.size(), 1u) << VMTest_LoopModeName(mode) << " frame " << f + 1;
            EXPECT_EQ(lines[0], expect[f]) << VMTest_LoopModeName(mode) << " frame " << f + 1;
        }
        ShutDown();
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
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

} // namespace
