// The stack checker run by preparation. Random or corrupt code must never make a handler read an
// item as a type it is not (a double read as a value is a wild pointer), under- or overflow the
// frame, or leave a join point with two different stack layouts. The checker walks every path
// from the entry, tracking the stack as 4-byte cells tagged with the item type and the cell's part
// of the item, so the byte-moving forms (the swap forms of pop and dup) are followed exactly, and
// refuses code whose layouts disagree. What cannot be known before running (a scope popped from
// the stack that turns out to be -9/-10, a with-target of -9, a catch entry) is recorded here and
// checked by the handlers when it happens.
#include "runner/vm/VM_Internal.h"
#include "runner/vm/VM_Verify.h"
#include "runner/code/Code_Function.h"
#include "runner/value/SharedString.h"
#include <algorithm>
#include <map>
#include <utility>
#include <unordered_set>
#include <vector>

namespace {

// Cell: bits 0-7 tag, bit 8 constant known, bits 16-31 the constant (int16) of an int32 item.
constexpr uint32_t kCellJunk = 0;
constexpr uint32_t kCellEnv = 0xF0;
// Plain items whose type depends on the path that reached them (a join of an int32 and a bool, of
// a double and an int64): every instruction that takes a plain item of that size may read them,
// as its own type says. Strings and values never merge with anything else: their bytes are
// references.
constexpr uint32_t kCellPlain4 = 0xE0;
constexpr uint32_t kCellPlain8 = 0xE1; // + part (0 at the stack pointer, 1 above it)
constexpr uint32_t kConstKnown = 0x100;
constexpr int32_t kMaxCells = 4096;      // 16 KB of items per frame
constexpr int32_t kMaxPushCells = 128;   // 512 bytes pushed by one instruction

const int8_t kCells[7] = {2, 1, 1, 2, 1, 4, 2};

inline uint32_t Tag(int t, int part) { return uint32_t(1 + t * 4 + part); }
inline int ItemType(uint32_t t) { return t == 7 ? 6 : int(t); }

// Whether a cell tag may be read as part `part` of an item of type t.
inline bool TagFits(uint32_t tag, int t, int part)
{
    if (tag == Tag(t, part)) return true;
    if (t == 1 || t == 2 || t == 4) return tag == kCellPlain4;
    if (t == 0 || t == 3) return tag == kCellPlain8 + uint32_t(part);
    return false;
}
// The tag two paths' cells take where they join: the same tag, a merged plain tag for plain items
// of one size, or 0 when the cells cannot be joined.
inline uint32_t JoinTags(uint32_t a, uint32_t b)
{
    if (a == b) return a;
    auto plain4 = [](uint32_t t) { return t == Tag(1, 0) || t == Tag(2, 0) || t == Tag(4, 0) || t == kCellPlain4; };
    if (plain4(a) && plain4(b)) return kCellPlain4;
    for (uint32_t part = 0; part < 2; ++part) {
        auto plain8 = [&](uint32_t t) { return t == Tag(0, int(part)) || t == Tag(3, int(part)) || t == kCellPlain8 + part; };
        if (plain8(a) && plain8(b)) return kCellPlain8 + part;
    }
    return 0;
}

using State = std::vector<uint32_t>; // back() is the cell at the stack pointer

struct Checker {
    VMBuffer* b;
    VMVerifyInfo* info;
    const char* error = nullptr;
    std::vector<int32_t> work;
    size_t low = 0; // the lowest stack size the current instruction reaches (what it consumes)
    // When set, what a run changes in the states already there, so that a refused run can be
    // undone at the cost of what it touched rather than of the whole function.
    struct Undo {
        size_t statesBefore = 0;
        std::vector<int32_t> reached;                   // instructions first reached
        std::vector<std::pair<int32_t, State>> widened; // earlier states, before their first change
        // The earlier states in widened already. (A set of those touched: a table over every
        // earlier state, made at each catch entry, cost the whole function per entry.)
        std::unordered_set<int32_t> saved;
    }* undo = nullptr;

    bool Fail(const char* e)
    {
        if (!error) error = e;
        return false;
    }
    static bool Push(State& s, int t, uint32_t extra = 0)
    {
        for (int p = kCells[t] - 1; p >= 0; --p) s.push_back(Tag(t, p) | (p == 0 ? extra : 0));
        return true;
    }
    bool Pop(State& s, int t)
    {
        int n = kCells[t];
        for (int p = 0; p < n && p < int(s.size()); ++p)
            if (!TagFits(s[s.size() - 1 - p] & 0xFF, t, p)) return Fail("a stack item has the wrong type for its instruction");
        if (int(s.size()) < n) return Fail("stack underflow");
        s.resize(s.size() - n);
        low = std::min(low, s.size());
        return true;
    }
    // Pops an int32 item; *c gets its constant when known.
    bool PopInt(State& s, bool* known, int32_t* c)
    {
        if (s.empty()) return Fail("stack underflow");
        uint32_t cell = s.back();
        *known = (cell & kConstKnown) != 0;
        *c = int32_t(int16_t(cell >> 16));
        return Pop(s, 2);
    }
    bool Top(const State& s, int t)
    {
        int n = kCells[t];
        for (int p = 0; p < n && p < int(s.size()); ++p)
            if (!TagFits(s[s.size() - 1 - p] & 0xFF, t, p)) return Fail("a stack item has the wrong type for its instruction");
        if (int(s.size()) < n) return Fail("stack underflow");
        low = std::min(low, s.size() - size_t(n));
        return true;
    }
    // Cells moved as raw bytes: never part of an environment frame.
    bool Movable(const State& s, int32_t cells)
    {
        if (cells < 0 || int32_t(s.size()) < cells) return Fail("stack underflow");
        low = std::min(low, s.size() - size_t(cells));
        for (int32_t i = 0; i < cells; ++i)
            if ((s[s.size() - 1 - i] & 0xFF) == kCellEnv) return Fail("an instruction moves a with-statement frame");
        return true;
    }

    // Joins a state into instruction n (count = the end of the code); queues it when new.
    bool Flow(int32_t n, const State& s)
    {
        if (n < 0) return Fail("a branch leaves the code or lands inside an instruction");
        if (int32_t(s.size()) > kMaxCells) return Fail("stack overflow");
        int32_t& id = info->stateOf[n];
        if (id < 0) {
            id = int32_t(info->states.size());
            info->states.push_back(s);
            if (undo) undo->reached.push_back(n);
            if (n < b->instructionCount) work.push_back(n);
            return true;
        }
        State& old = info->states[id];
        if (old.size() != s.size()) return Fail("stack depths disagree where paths join");
        if (undo && size_t(id) < undo->statesBefore && old != s && undo->saved.insert(id).second) {
            undo->widened.emplace_back(id, old);
        }
        bool changed = false;
        for (size_t i = 0; i < s.size(); ++i) {
            uint32_t tag = JoinTags(old[i] & 0xFF, s[i] & 0xFF);
            if (!tag) return Fail("stack items of different sizes or kinds meet where paths join");
            if (tag != (old[i] & 0xFF)) {
                old[i] = tag; // a merged plain item: its constant is unknown too
                changed = true;
            } else if (old[i] != s[i] && (old[i] & kConstKnown)) {
                old[i] &= 0xFF; // constants that differ are unknown
                changed = true;
            }
        }
        if (changed && n < b->instructionCount) work.push_back(n);
        return true;
    }

    bool Binary(uint32_t slot, uint32_t t1, uint32_t t2, State& s, bool* fallsThrough);
    bool Step(int32_t n, int32_t offset, State s);
    bool Run(int32_t entry, const State& s);
};

// Result of a two-operand instruction on plain items: mirrors the handlers' type rules; -1 when the
// pair is always an error (the checker refuses it).
} // namespace
int VM_BinaryResultType(uint32_t slot, int a, int b)
{
    auto work = [&](int t) {
        bool keep = slot == 12 || slot == 8; // add and mul keep strings
        if (t == 6) return keep ? 6 : 0;
        return t;
    };
    a = work(a);
    b = work(b);
    auto num = [](int t) { return t == 0 || t == 2 || t == 3; };
    bool anyD = a == 0 || b == 0, anyL = a == 3 || b == 3;
    if (num(a) && num(b)) {
        switch (slot) {
        case 12: case 13: case 8: case 9: case 11: return anyD ? 0 : anyL ? 3 : 2;
        case 10:
            if (a == 2 && b == 0) return 0;
            if (a == 2 && b == 2) return 2;
            if (a == 0 && b == 3) return 3;
            return anyD ? 0 : 3;
        case 14: case 15: case 16: return (a == 2 && b == 2) ? 2 : anyL ? 3 : 0;
        case 19: case 20:
            if (a == 2 && b == 2) return 2;
            if (a == 2 && b == 0) return 0;
            if (!anyD && anyL) return 3;
            return 0;
        default: return -1;
        }
    }
    if (a == 4 && b == 4 && (slot == 14 || slot == 15 || slot == 16)) return 4;
    if ((slot == 14 || slot == 15) && ((a == 4 && b == 0) || (a == 0 && b == 4))) return 0;
    if (slot == 12 && a == 6 && b == 6) return 6;
    if (slot == 12 && b == 6 && num(a)) return a;
    if (slot == 8 && b == 6 && (a == 0 || a == 2)) return 6;
    return -1;
}

namespace {

// A pair that is always an execution error never reaches the next instruction (the handler raises,
// and a watch evaluation stops there): what follows is not checked against it, as a compiler lays
// out the code after the operation for the result it meant to have.
bool Checker::Binary(uint32_t slot, uint32_t t1, uint32_t t2, State& s, bool* fallsThrough)
{
    if (t1 > 7 || t2 > 7) return Fail("an operand type the instruction does not take");
    int r = ItemType(t1), l = ItemType(t2);
    if (!Pop(s, r) || !Pop(s, l)) return false;
    if (slot == 21) return Push(s, 4); // set
    if (r == 5 || l == 5) return Push(s, 5);
    int res = VM_BinaryResultType(slot, l, r);
    if (res < 0) {
        *fallsThrough = false;
        return true;
    }
    return Push(s, res);
}

bool Checker::Step(int32_t n, int32_t o, State s)
{
    uint32_t w;
    memcpy(&w, b->code + o, 4);
    bool hasOp = (w & 0x40000000u) != 0;
    int32_t len = VM_InstrLength(w);
    int32_t next = b->offsetMap[(o + len) >> 2];
    if (o + len >= b->size) next = b->instructionCount;
    uint32_t op = w >> 24, slot = op & 0x1F;
    uint32_t t1 = (w >> 16) & 15, t2 = (w >> 20) & 15;
    int32_t imm = 0;
    if (hasOp && len >= 8) memcpy(&imm, b->code + o + 4, 4);
    uint8_t& flags = info->flags[n];
    size_t before = s.size();
    low = before;
    auto branchTarget = [&]() {
        int64_t t = int64_t(o) + int64_t(VM_BranchOffset(w)) * 4;
        if (t < 0 || t > b->size || (t & 3)) return -1;
        return t == b->size ? b->instructionCount : b->offsetMap[t >> 2];
    };
    // Pops of a variable reference (index, scope, stack targets); *stackTargets gets 1 or 2 for
    // scopes -9 and -10.
    auto varRef = [&](bool isPush, int* stackTargets) -> bool {
        *stackTargets = 0;
        int32_t scope = int16_t(w & 0xFFFF);
        bool known = true;
        if (hasOp) {
            uint32_t r = uint32_t(imm);
            bool noIndex = (r & 0x80000000u) != 0;
            if (isPush && noIndex && (r & 0x10000000u)) noIndex = false;
            bool k;
            int32_t c;
            if (!noIndex && !PopInt(s, &k, &c)) return false;
            if (!(r & 0x20000000u)) {
                if (!PopInt(s, &known, &scope)) return false;
            }
            if (r & 0x40000000u) {
                scope += 100000;
                known = true;
            }
        }
        if (!known) {
            flags |= kVerifyScopeUnknown;
            return true;
        }
        if (scope == -9) *stackTargets = 1;
        if (scope == -10) *stackTargets = 2;
        for (int i = 0; i < *stackTargets; ++i)
            if (!Pop(s, 5)) return false;
        return true;
    };
    bool fallsThrough = true;
    switch (slot) {
    case 0: // push
        if (t1 == 5) {
            int st;
            if (!varRef(true, &st)) return false;
            Push(s, 5);
        } else if (t1 == 15) {
            Push(s, 2, kConstKnown | (uint32_t(w & 0xFFFF) << 16));
        } else if (t1 <= 7) {
            if (!hasOp) return Fail("a push lacks its operand");
            int t = ItemType(t1);
            uint32_t c = 0;
            if (t == 2 && imm >= -32768 && imm <= 32767) c = kConstKnown | (uint32_t(imm & 0xFFFF) << 16);
            Push(s, t, c);
        }
        break;
    case 1: case 2: case 3:
        if (hasOp && len < 8) return Fail("an operand that the instruction's type leaves out");
        Push(s, 5);
        break;
    case 4: Push(s, 2, kConstKnown | (uint32_t(w & 0xFFFF) << 16)); break;
    case 5: // pop
        if (t1 == 15) {
            int32_t sc = g_VMItemSize[t2] / 4, dc = int32_t(int8_t(w & 0xFF)), ac = int32_t(int8_t((w >> 8) & 0xFF));
            if (dc < 0 || !Movable(s, dc + sc) || (ac > 0 && !Movable(s, ac))) return Fail("malformed swap");
            size_t top = s.size();
            std::vector<uint32_t> bytes(size_t(dc + sc)); // index 0 = cell at sp
            for (int32_t i = 0; i < dc + sc; ++i) bytes[size_t(i)] = s[top - 1 - size_t(i)];
            std::vector<uint32_t> res(bytes.size());
            for (int32_t i = 0; i < dc; ++i) res[size_t(i)] = bytes[size_t(sc + i)];
            for (int32_t i = 0; i < sc; ++i) res[size_t(dc + i)] = bytes[size_t(i)];
            for (int32_t i = 0; i < dc + sc; ++i) s[top - 1 - size_t(i)] = res[size_t(i)];
            if (ac > 0) s.resize(s.size() - size_t(ac));
            else for (int32_t i = 0; i < -ac; ++i) s.push_back(kCellJunk);
        } else if (t1 == 2 || t1 == 5) {
            int st;
            auto value = [&]() -> bool {
                if (t2 == 9 && t1 == 5) return true;
                if (t2 == 8 && t1 == 5) return true;
                if (t2 > 7 || t2 == 1) return Fail("a store of a type the instruction does not take");
                return Pop(s, ItemType(t2));
            };
            // The fast local store preparation picks for pop.v.v local.x takes its items in the
            // same order as the general form: the index (and scope) above the value.
            if (t1 == 2) {
                if (!value() || !varRef(false, &st)) return false;
            } else {
                if (!varRef(false, &st) || !value()) return false;
                if (t2 == 8) Push(s, 5); // the delete form leaves its result
            }
        } else {
            return Fail("malformed pop");
        }
        break;
    case 6: { // dup
        uint32_t type = (w >> 16) & 0xFF;
        if (type == 7) type = 6;
        if (type > 6) break;
        if (w & 0x8000) {
            if (type != 2 && type != 5) break; // reported at run time, no stack change
            int32_t unit = type == 5 ? 4 : 1;
            int32_t c = int32_t(w & 0x7FF) * unit, m = int32_t((w >> 11) & 15) * unit;
            if (!Movable(s, c + m)) return false;
            size_t top = s.size();
            std::vector<uint32_t> bytes(size_t(c + m)), res(size_t(c + m));
            for (int32_t i = 0; i < c + m; ++i) bytes[size_t(i)] = s[top - 1 - size_t(i)];
            for (int32_t i = 0; i < m; ++i) res[size_t(i)] = bytes[size_t(c + i)];
            for (int32_t i = 0; i < c; ++i) res[size_t(m + i)] = bytes[size_t(i)];
            for (int32_t i = 0; i < c + m; ++i) s[top - 1 - size_t(i)] = res[size_t(i)];
            break;
        }
        int32_t count = int32_t(w & 0x7FFF) + 1;
        int32_t cells = count * kCells[type];
        if (cells > kMaxPushCells) return Fail("dup copies too much");
        if (int32_t(s.size()) < cells) return Fail("stack underflow");
        if (type == 5 || type == 6) {
            State t(s);
            for (int32_t i = 0; i < count; ++i)
                if (!Pop(t, int(type))) return false;
        } else {
            for (int32_t i = 0; i < cells; ++i) {
                uint32_t tag = s[s.size() - 1 - size_t(i)] & 0xFF;
                if (tag == kCellJunk || tag == kCellEnv || (tag >= Tag(5, 0) && tag <= Tag(6, 1)))
                    return Fail("dup copies a value or string as raw bytes");
            }
        }
        s.insert(s.end(), s.end() - cells, s.end());
        break;
    }
    case 7: { // conv
        uint32_t src = t1 == 7 ? 6 : t1, dst = t2 == 7 ? 6 : t2;
        if (src > 6 || dst > 6) return Fail("a conversion between types the instruction does not take");
        if (!Pop(s, int(src))) return false;
        Push(s, int(dst));
        break;
    }
    case 17: case 18: { // neg, not
        if (t1 > 7) return Fail("an operand type the instruction does not take");
        int t = ItemType(t1);
        if (!Pop(s, t)) return false;
        Push(s, t == 6 ? 5 : t);
        break;
    }
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 19: case 20: case 21:
        if (!Binary(slot, t1, t2, s, &fallsThrough)) return false;
        break;
    case 22: // b
        fallsThrough = false;
        if (!Flow(branchTarget(), s)) return false;
        break;
    case 23: case 24: { // bt, bf
        if (s.empty()) return Fail("stack underflow");
        uint32_t tag = s.back() & 0xFF;
        if (tag != Tag(4, 0) && tag != Tag(2, 0) && tag != kCellPlain4) return Fail("a conditional branch on something that is not a bool");
        s.pop_back();
        low = std::min(low, s.size());
        if (!Flow(branchTarget(), s)) return false;
        break;
    }
    case 25: { // call
        int32_t argc = int32_t(w & 0xFFFF);
        if (t1 == 2) {
            if (!hasOp || imm < 0) return Fail("a call lacks a valid function index");
            if (imm == 499999 && !Pop(s, 5)) return false;
            if (imm == 499999 && argc > 0) --argc;
        } else if (t1 == 5) {
            if (!Pop(s, 5) || !Pop(s, 5)) return false;
        } else {
            return Fail("a call of a type the instruction does not take");
        }
        if (argc * 4 > int32_t(s.size())) return Fail("stack underflow");
        for (int32_t i = 0; i < argc; ++i)
            if (!Pop(s, 5)) return false;
        Push(s, 5);
        // A call that raises leaves its operands in place (released or not, slots are left
        // undefined once released), so unwinding releases them all.
        low = before;
        break;
    }
    case 26: { // pushenv
        if (w & 0x00800000u) {
            if (!Pop(s, 5)) return false;
        } else {
            bool known;
            int32_t t;
            if (!PopInt(s, &known, &t)) return false;
            if (known && t == -9) {
                if (!Pop(s, 5)) return false;
                flags |= kVerifyEnvValue;
            } else if (!known) {
                flags |= kVerifyScopeUnknown;
            }
        }
        s.push_back(kCellEnv);
        if (!Flow(branchTarget(), s)) return false;
        break;
    }
    case 27: // popenv
        if (s.empty() || (s.back() & 0xFF) != kCellEnv) return Fail("popenv without a with-statement frame");
        low = std::min(low, s.size() - 1);
        if (((w >> 16) & 0xFF) != 0xF0 && !Flow(branchTarget(), s)) return false;
        s.pop_back();
        break;
    case 28: // ret
        if (t1 == 15) Push(s, 5);
        else if (t1 != 5) return Fail("a return of something that is not a value");
        if (!Top(s, 5)) return false;
        fallsThrough = false;
        break;
    case 29: fallsThrough = false; break; // exit
    case 30: case 31:
        if (w >= 0xFF000000u) {
            switch (int16_t(w & 0xFFFF)) {
            case -1: {
                if (!Top(s, 2)) return false;
                break;
            }
            case -2: case -4: {
                bool k;
                int32_t c;
                if (!PopInt(s, &k, &c) || !Top(s, 5)) return false;
                break;
            }
            case -3: {
                bool k;
                int32_t c;
                if (!PopInt(s, &k, &c) || !Pop(s, 5) || !Pop(s, 5)) return false;
                break;
            }
            case -5: {
                bool k;
                int32_t c;
                if (!PopInt(s, &k, &c)) return false;
                break;
            }
            case -6: Push(s, 4); break;
            case -7: case -8: case -9: break;
            case -10:
                if (!Top(s, 5)) return false;
                Push(s, 4);
                break;
            case -11:
                if (len < 8) return Fail("an operand that the instruction's type leaves out");
                Push(s, 5);
                break;
            default: break; // an execution error at run time; the stack is unchanged
            }
        } else {
            if (t1 <= 7 && !Pop(s, ItemType(t1))) return false;
        }
        break;
    default: break;
    }
    if (int32_t(s.size()) - int32_t(before) > kMaxPushCells) return Fail("an instruction pushes too much");
    info->keep[size_t(n)] = int32_t(low);
    if (fallsThrough && !Flow(next, s)) return false;
    return true;
}

// Walks to a fixed point. An instruction's state may still widen after it was first checked (a
// later path joins with a merged plain item), so a step that fails is only recorded: it runs again
// whenever its state changes, and the code is refused when a failure is still recorded once
// nothing changes any more.
bool Checker::Run(int32_t entry, const State& s)
{
    if (!Flow(entry, s)) return false;
    // The instructions whose latest step failed, with its error; the lowest one's is reported.
    // (Only those: a table over every instruction, made at each catch entry, cost the whole
    // function per entry.)
    std::map<int32_t, const char*> failed;
    while (!work.empty()) {
        int32_t n = work.back();
        work.pop_back();
        State st = info->states[size_t(info->stateOf[n])];
        error = nullptr;
        if (Step(n, info->offsets[n], st)) failed.erase(n);
        else failed[n] = error ? error : "malformed code";
    }
    error = nullptr;
    if (!failed.empty()) return Fail(failed.begin()->second);
    return true;
}

} // namespace

VMVerifyInfo* VM_Verify(VMBuffer* b, const char** error)
{
    auto* info = new VMVerifyInfo;
    info->stateOf.assign(size_t(b->instructionCount) + 1, -1);
    info->flags.assign(size_t(b->instructionCount) + 1, 0);
    info->keep.assign(size_t(b->instructionCount) + 1, 0);
    info->offsets.resize(size_t(b->instructionCount) + 1);
    for (int32_t o = 0, n = 0; o < b->size; ++n) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        info->offsets[size_t(n)] = o;
        if (w >= 0xFF000000u && (w & 0xFFFF) == 0) {
            delete info;
            *error = "a breakpoint word in unarmed code";
            return nullptr;
        }
        o += VM_InstrLength(w);
    }
    info->offsets[size_t(b->instructionCount)] = b->size;
    Checker c{b, info, nullptr, {}, 0};
    int32_t entry = b->entryOffset >= b->size ? b->instructionCount : b->offsetMap[b->entryOffset >> 2];
    if (!c.Run(entry, State())) {
        *error = c.error;
        delete info;
        return nullptr;
    }
    int32_t end = info->stateOf[size_t(b->instructionCount)];
    if (end >= 0) {
        const State& s = info->states[size_t(end)];
        info->endTopIsValue = s.size() >= 4 && (s.back() & 0xFF) == Tag(5, 0) && (s[s.size() - 4] & 0xFF) == Tag(5, 3);
    }
    return info;
}

namespace {
// The bytes a layout takes on the stack (a with-statement frame, one cell, takes up to 40).
int32_t LayoutBytes(const State& s)
{
    int64_t bytes = 0;
    for (uint32_t c : s) bytes += (c & 0xFF) == kCellEnv ? 40 : 4;
    return int32_t(std::min<int64_t>(bytes, INT32_MAX / 2));
}
} // namespace

bool VM_VerifyCatch(VMBuffer* b, int32_t tryInstr, int32_t catchInstr)
{
    VMVerifyInfo* info = b->verify;
    if (!info || tryInstr < 0 || tryInstr > b->instructionCount || catchInstr < 0 || catchInstr >= b->instructionCount)
        return false;
    int32_t at = info->stateOf[size_t(tryInstr)];
    if (at < 0) return false;
    uint64_t pair = uint64_t(uint32_t(tryInstr)) << 32 | uint32_t(catchInstr);
    if (info->acceptedCatches.count(pair)) return true;
    // Entering the catch: the stack of the try position plus the thrown value.
    State s = info->states[size_t(at)];
    if (s.size() < 4 || (s.back() & 0xFF) != Tag(5, 0)) return false;
    s.resize(s.size() - 4);
    Checker::Push(s, 5);
    // A refused entry must leave no half-explored states behind: later entries would trust them.
    Checker::Undo undo;
    undo.statesBefore = info->states.size();
    Checker c{b, info, nullptr, {}, 0, &undo};
    if (c.Run(catchInstr, s)) {
        info->acceptedCatches.insert(pair);
        // The catch's states join the layouts; a widened state keeps its size and frames.
        if (info->maxLayoutBytes >= 0)
            for (size_t id = undo.statesBefore; id < info->states.size(); ++id)
                info->maxLayoutBytes = std::max(info->maxLayoutBytes, LayoutBytes(info->states[id]));
        return true;
    }
    for (int32_t n : undo.reached) info->stateOf[size_t(n)] = -1;
    info->states.resize(undo.statesBefore);
    for (auto& [id, state] : undo.widened) info->states[size_t(id)] = std::move(state);
    return false;
}

void VM_FreeVerify(VMVerifyInfo* info) { delete info; }

int32_t VM_MaxLayoutBytes(const VMVerifyInfo* info)
{
    if (!info) return 0;
    if (info->maxLayoutBytes >= 0) return info->maxLayoutBytes;
    int32_t most = 0;
    for (const State& s : info->states) most = std::max(most, LayoutBytes(s));
    info->maxLayoutBytes = most;
    return info->maxLayoutBytes;
}

int32_t VM_StateCells(const VMBuffer* b, int32_t instr)
{
    const VMVerifyInfo* info = b ? b->verify : nullptr;
    if (!info || instr < 0 || instr > b->instructionCount || info->stateOf[size_t(instr)] < 0) return -1;
    return int32_t(info->states[size_t(info->stateOf[size_t(instr)])].size());
}

void VM_ReleaseLive(const VMBuffer* b, int32_t instr, bool consumedOnly, int32_t dropTop, int32_t fromCell, uint8_t* frameBase)
{
    const VMVerifyInfo* info = b ? b->verify : nullptr;
    if (!info || !frameBase || instr < 0 || instr > b->instructionCount || info->stateOf[size_t(instr)] < 0) return;
    const State& s = info->states[size_t(info->stateOf[size_t(instr)])];
    int32_t limit = consumedOnly ? info->keep[size_t(instr)] : int32_t(s.size()) - dropTop;
    limit = std::min(limit, int32_t(s.size()));
    for (int32_t j = 0; j < limit; ++j) {
        uint32_t tag = s[size_t(j)] & 0xFF;
        // Above a with-statement frame (of run-time size) the addresses are not known: leave them.
        if (tag == kCellJunk || tag == kCellEnv) return;
        int t = int(tag - 1) / 4, part = int(tag - 1) % 4;
        if (part != 0 || (t != 5 && t != 6) || j - (kCells[t] - 1) < fromCell) continue;
        uint8_t* at = frameBase - 4 * (j + 1);
        if (t == 5) {
            VM_ReleaseSlot(at);
        } else {
            SharedString* str = VM_Get<SharedString*>(at);
            if (str) SharedString_Release(str);
            VM_Put<SharedString*>(at, nullptr);
        }
    }
}
