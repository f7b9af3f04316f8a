// The stack checker of prepared code (see VM_Verify.cpp). Not for use outside the interpreter.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

struct VMBuffer;

// Per-instruction facts the handlers check when the code runs.
enum : uint8_t {
    kVerifyScopeUnknown = 1, // a scope or with-target popped from the stack was not a known constant
    kVerifyEnvValue = 2,     // pushenv's target is the constant -9 (a value lies below it)
};

struct VMVerifyInfo {
    std::vector<int32_t> stateOf; // per instruction (plus the end): index into states, -1 unreached
    std::vector<std::vector<uint32_t>> states;
    std::vector<uint8_t> flags;
    std::vector<int32_t> offsets; // byte offset of each instruction
    std::vector<int32_t> keep;    // per instruction: stack cells it leaves untouched
    bool endTopIsValue = false;   // falling off the end leaves a value on top
    // Catch entries accepted so far (try instruction << 32 | catch instruction): an entry checked
    // once holds for good, the states it added staying as they are. (A set: a function with
    // thousands of try sites asks it at each first entry.)
    std::unordered_set<uint64_t> acceptedCatches;
    // VM_MaxLayoutBytes over the states as they are (-1: not worked out yet; an accepted catch
    // entry adds its states' layouts to it, and a throw caught asks it each time).
    mutable int32_t maxLayoutBytes = -1;
};

// Checks a buffer whose offset map and handlers are built; null (with *error) when refused.
VMVerifyInfo* VM_Verify(VMBuffer* b, const char** error);
// Checks the code entered at a catch; tryInstr is the instruction after the try hook's call.
bool VM_VerifyCatch(VMBuffer* b, int32_t tryInstr, int32_t catchInstr);
void VM_FreeVerify(VMVerifyInfo* info);
// Cells of the stack layout before an instruction (-1 when unknown).
int32_t VM_StateCells(const VMBuffer* b, int32_t instr);
// The most bytes a checked layout takes on the stack at an instruction boundary (a with-statement
// frame, one cell in a layout, takes up to 40 bytes).
int32_t VM_MaxLayoutBytes(const VMVerifyInfo* info);
// Releases the strings and values of a frame's stack as laid out before instruction instr: the
// cells the instruction leaves untouched (consumedOnly), or the whole layout minus dropTop top
// cells; only items from cell fromCell up. frameBase is the frame's stack start.
void VM_ReleaseLive(const VMBuffer* b, int32_t instr, bool consumedOnly, int32_t dropTop, int32_t fromCell, uint8_t* frameBase);
// The item type of a two-operand instruction's plain result (slot, left type, right type); -1 when
// the pair is always an error.
int VM_BinaryResultType(uint32_t slot, int left, int right);
