// The stack checker of preparation: code whose stack items disagree is refused before it runs,
// well-formed code with joins and byte-moving forms is accepted, and the inline paths for plain
// numbers agree with the general handlers.
#include "tests/vm/VMTestSupport.h"
#include "runner/gc/VariableNames.h"
#include "runner/vm/VM_Verify.h"

namespace {

class VMVerify : public VMTest {};

TEST_F(VMVerify, RefusesCodeWhoseStackItemsDisagree)
{
    struct Case {
        const char* code;
        const char* reason;
    } cases[] = {
        {"popz.v\n", "stack underflow"},
        // A double read as a 16-byte value: the mixed-item case that crashed before.
        {"push.d 1\npopz.v\n", "wrong type"},
        {"push.d 1\npush.d 2\nadd.d.d\nret.v\n", "wrong type"},
        {"push.i 1\nconv.i.b\nbt L\npush.d 2\nL:\npushi.e 0\nconv.i.v\nret.v\n", "depths disagree"},
        {"push.i 1\nconv.i.b\nbt A\npush.d 1\nb J\nA:\npushi.e 2\npushi.e 3\nJ:\npopz.d\npushi.e 0\nconv.i.v\nret.v\n",
         "meet where paths join"},
        // Same size, but a string reference against a number (or a value against two doubles):
        // the reader would take the number's bytes for a reference.
        {"push.i 1\nconv.i.b\nbt A\npush.d 1\nb J\nA:\npush.s \"x\"\nJ:\npushi.e 0\nconv.i.v\nret.v\n",
         "meet where paths join"},
        {"push.i 1\nconv.i.b\nbt A\npush.d 1\npush.d 2\nb J\nA:\npushi.e 1\nconv.i.v\nJ:\npushi.e 0\nconv.i.v\nret.v\n",
         "meet where paths join"},
        {"push.i 1\nret.i\n", "not a value"},
        {"popenv exit\n", "popenv without"},
        {"push.d 1\nbt L\nL:\n", "not a bool"},
        {"top:\npushi.e 1\nb top\n", "depths disagree"}, // a loop that grows the stack
    };
    for (auto& c : cases) {
        std::string got = RunError(Script("bad", c.code));
        EXPECT_NE(got.find("invalid byte code"), std::string::npos) << c.code << " gave: " << got;
        EXPECT_NE(got.find(c.reason), std::string::npos) << c.code << " gave: " << got;
    }
}

TEST_F(VMVerify, AcceptsBalancedJoinsSwapsAndCatches)
{
    struct Case {
        const char* code;
        double expect;
    } cases[] = {
        // Both arms leave one value.
        {"push.i 1\nconv.i.b\nbf E\npushi.e 5\nconv.i.v\nb J\nE:\npushi.e 6\nconv.i.v\nJ:\nret.v\n", 5},
        // A short-circuit `a || b`: one path leaves the bool of set, the other pushes push.e 1.
        {"pushi.e 1\nconv.i.v\npushi.e 2\nset.i.v gt\nbt T\npushi.e 1\nconv.i.v\npushi.e 0\nset.i.v gt\nb J\n"
         "T:\npush.e 1\nJ:\nbf E\npushi.e 5\nconv.i.v\nret.v\nE:\npushi.e 6\nconv.i.v\nret.v\n",
         5},
        // The same false on both paths, the joined item read as an int by a conversion.
        {"pushi.e 1\nconv.i.v\npushi.e 2\nset.i.v lt\nbf F\npushi.e 1\nconv.i.v\npushi.e 0\nset.i.v lt\nb J\n"
         "F:\npush.e 0\nJ:\nconv.i.v\nret.v\n",
         0},
        // dup.i's swap form moves the int above the value in 4-byte units; the int is then on top.
        {"pushi.e 9\npushi.e 7\nconv.i.v\ndup.i 4 1\npopz.i\nret.v\n", 7},
    };
    for (auto& c : cases) {
        RValue r = Run(Script("good", c.code));
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.code;
        EXPECT_EQ(r.val, c.expect) << c.code;
    }
}

// A catch entry is checked when its first throw arrives, on top of the states already known. A
// refused entry must put those states back exactly: one it reached first goes, and one it widened
// (here the known constant 5 at J, joined with the catch's 6) gets its old contents again.
TEST_F(VMVerify, ARefusedCatchEntryLeavesTheKnownStatesAsTheyWere)
{
    const std::string text = "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n"
                             "call.i try_end/0\npopz.v\npushi.e 5\nJ:\nconv.i.v\nret.v\n"
                             "pushi.e 30001\npopz.i\npopz.v\npushi.e 6\npushi.e 1\nconv.i.b\nbt J\npopz.v\n";
    VMScript& probe = Script("refusedcatch", std::string(text).replace(text.find("CATCH"), 5, "0"));
    const int32_t off = MarkerOffset(probe, 30001) - 4;
    VMScript& s = Script("refusedcatch", std::string(text).replace(text.find("CATCH"), 5, std::to_string(off)));
    EXPECT_EQ(Run(s).val, 5.0);
    VMVerifyInfo* info = s.buffer->verify;
    ASSERT_NE(info, nullptr);
    const int32_t tryInstr = 5; // the popz.v after the try hook's call
    ASSERT_EQ(VM_StateCells(s.buffer.get(), tryInstr), 4);
    const int32_t catchInstr = s.buffer->offsetMap[off >> 2];
    ASSERT_LT(info->stateOf[size_t(catchInstr)], 0); // nothing reaches the catch but a throw
    const auto statesBefore = info->states;
    const auto stateOfBefore = info->stateOf;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(VM_VerifyCatch(s.buffer.get(), tryInstr, catchInstr));
        EXPECT_EQ(info->stateOf, stateOfBefore) << attempt;
        EXPECT_EQ(info->states, statesBefore) << attempt;
    }
}

TEST_F(VMVerify, InlineNumberPathsMatchTheHandlers)
{
    // Self reads and writes of numbers, argument reads and real arithmetic/comparison, next to
    // the general paths a string takes through the same instructions.
    KZObjectBase* self = NewStruct();
    VMScript& s = Script("inline",
                         "pushi.e 3\nconv.i.v\npop.v.v self.n\n"
                         "push.v self.n\npush.v arguments.argument0\nadd.v.v\npushi.e 2\nmul.i.v\npop.v.v self.n\n"
                         "push.v self.n\npush.d 10\nconv.d.v\nset.v.v gt\nbf no\n"
                         "push.v self.n\nret.v\nno:\npushi.e -1\nconv.i.v\nret.v\n");
    RValue arg;
    arg.kind = VALUE_REAL;
    arg.val = 4;
    RValue r = Run(s, self, {arg});
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.val, 14);
    // A string in the same slot goes through the general path and concatenates.
    VMScript& t = Script("strings", "push.s \"a\"\nconv.s.v\npop.v.v self.n\npush.v self.n\npush.v self.n\nadd.v.v\nret.v\n");
    RValue u = Run(t, self);
    ASSERT_EQ(u.Kind(), VALUE_STRING);
    EXPECT_STREQ(u.str->text, "aa");
    RValue_Free(&u);
}

} // namespace
