// The remote debugger's breakpoints (command 9) and watch expressions (command 10), and the
// evaluation of the compiled expressions both carry.
//
// Breakpoints live in the interpreter's own table (VM_SetBreakpoint); this file keeps each
// entry's condition bytes beside it and answers the interpreter's question whether a breakpoint
// with a condition stops. A site from the wire is an address: it is taken only when it is an
// instruction boundary inside the byte code of one of the runner's code records.
//
// An expression's fixups write into a private copy of its byte code at offsets the request gives;
// each write is checked against the code's length first, and an expression with a fixup outside
// it is refused whole.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/debug/Debugger.h"
#include "runner/debug/DebuggerInternal.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/run/Console.h"
#include "runner/value/ValueConvert.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"

extern const char* const* g_VMDebugStrings;
extern int32_t g_VMDebugStringCount;

namespace {

constexpr uint32_t kStringPushWord = 0xC0070000u;
constexpr uint64_t kEvaluationBranchLimit = 1000000;
constexpr uint32_t kMaxExpressionCode = 1u << 20;

// A compiled expression ready to run: its patched code and its string constants.
struct PreparedExpression {
    std::string name;
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    bool unknownVariable = false;
};

// Reads a DebugExpression and applies its fixups to a private copy of its code. False for an
// expression that does not read whole or whose fixups lie outside its code.
bool ReadExpression(DbgReader& r, PreparedExpression* out)
{
    if (!r.String(&out->name)) return false;
    const uint32_t length = r.U32();
    if (r.isShort || length > kMaxExpressionCode || length % 4 != 0) return false;
    const uint8_t* code = r.Take(length);
    if (!code && length) return false;
    out->code.assign(code, code + length);
    auto putWord = [&](uint32_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) out->code[at + uint32_t(i)] = uint8_t(value >> (8 * i));
    };
    auto getWord = [&](uint32_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(out->code[at + uint32_t(i)]) << (8 * i);
        return v;
    };
    // A word at `at` lies wholly inside the code.
    auto inside = [&](uint64_t at) { return at + 4 <= length; };
    bool ok = true;
    const uint32_t variableGroups = r.U32();
    for (uint32_t g = 0; g < variableGroups && !r.isShort; ++g) {
        std::string name;
        r.String(&name);
        const uint32_t fixups = r.U32();
        for (uint32_t f = 0; f < fixups && !r.isShort; ++f) {
            const uint32_t scope = r.U32();
            const uint32_t offset = r.U32();
            if (r.isShort) break;
            const int32_t slot = Variable_FindSlotByKind(name.c_str(), int32_t(scope));
            if (slot < 0) out->unknownVariable = true;
            if (!inside(uint64_t(offset) + 4)) {
                ok = false;
                continue;
            }
            putWord(offset + 4, (getWord(offset + 4) & 0xF8000000u) | (uint32_t(slot) & 0x07FFFFFFu));
        }
    }
    const uint32_t functionGroups = r.U32();
    for (uint32_t g = 0; g < functionGroups && !r.isShort; ++g) {
        std::string name;
        r.String(&name);
        int32_t index = -1;
        Code_Function_Find(name.c_str(), &index);
        const uint32_t fixups = r.U32();
        for (uint32_t f = 0; f < fixups && !r.isShort; ++f) {
            const uint32_t offset = r.U32();
            if (r.isShort) break;
            if (!inside(offset)) {
                ok = false;
                continue;
            }
            putWord(offset, uint32_t(index));
        }
    }
    const uint32_t strings = r.U32();
    for (uint32_t s = 0; s < strings && !r.isShort; ++s) {
        std::string text;
        if (r.String(&text)) out->strings.push_back(std::move(text));
    }
    const uint32_t stringFixups = r.U32();
    for (uint32_t f = 0; f < stringFixups && !r.isShort; ++f) {
        const uint32_t offset = r.U32();
        if (r.isShort) break;
        if (offset < 4 || !inside(uint64_t(offset) - 4)) {
            ok = false;
            continue;
        }
        putWord(offset - 4, kStringPushWord);
    }
    return ok && !r.isShort;
}

// The instance that stands in for self and other when no script code is running: made once, a
// permanent root, never in a room; made again should the collector have let it go.
CInstance* SpareInstance()
{
    static CInstance* spare = nullptr;
    static int32_t slot = -1;
    const GCObjectTable& t = g_GC.table;
    if (spare && slot >= 0 && slot < t.capacity && t.objects[slot] == spare) return spare;
    spare = new CInstance(0, 0, 0, 0, false);
    slot = spare->gcSlot;
    GC_AddPermanentRoot(spare);
    return spare;
}

// Runs prepared code in the context of the interpreter's current frame (or the spare instance),
// bounded in branches, with errors captured. False when it raised an error or could not run.
bool Evaluate(PreparedExpression& e, RValue* result)
{
    result->kind = VALUE_UNSET;
    if (e.code.empty()) return false;
    VMBuffer buffer;
    buffer.code = e.code.data();
    buffer.size = int32_t(e.code.size());
    if (!buffer.Prepare()) return false;
    VMCodeDesc desc;
    desc.name = "watch";
    desc.buffer = &buffer;

    std::vector<const char*> strings;
    for (const std::string& s : e.strings) strings.push_back(s.c_str());
    const char* const* savedStrings = g_VMDebugStrings;
    const int32_t savedStringCount = g_VMDebugStringCount;
    g_VMDebugStrings = strings.data();
    g_VMDebugStringCount = int32_t(strings.size());

    VMExec* const current = g_pCurrentExec;
    KZObjectBase* self = current && current->self ? current->self : SpareInstance();
    KZObjectBase* other = current && current->other ? current->other : self;
    // The evaluation runs with the frame's locals object (made now when the frame holds its locals
    // in its slots).
    KZObjectBase* locals = current ? VM_FrameLocals(current) : nullptr;
    const int32_t savedStep = g_VMDebug.stepMode;
    const bool savedWatch = g_VMWatchEvaluation;
    g_VMDebug.stepMode = -1;
    g_VMWatchEvaluation = true;
    g_VMErrorFlag = false;
    VM_SetBranchLimit(kEvaluationBranchLimit);
    bool failed = false;
    try {
        VM_ExecuteCode(&desc, self, other, result, locals, 0, nullptr);
    } catch (KZVXLException&) {
        failed = true;
    }
    VM_SetBranchLimit(0);
    failed = failed || g_VMErrorFlag;
    g_VMErrorFlag = false;
    g_VMWatchEvaluation = savedWatch;
    g_VMDebug.stepMode = savedStep;
    g_pCurrentExec = current;
    g_VMDebugStrings = savedStrings;
    g_VMDebugStringCount = savedStringCount;
    return !failed;
}

// Each breakpoint entry's condition (a DebugExpression without the watch id), empty for none.
std::vector<uint8_t> s_conditions[kVMBreakpoints];

// The interpreter's question: a breakpoint with a condition stops when the condition is above 0.5
// or raised an error; one without stops.
bool ConditionStops(int32_t entry, VMExec*)
{
    if (entry < 0 || entry >= kVMBreakpoints || s_conditions[entry].empty()) return true;
    const std::vector<uint8_t>& bytes = s_conditions[entry];
    DbgReader r(bytes.data(), bytes.size());
    PreparedExpression e;
    if (!ReadExpression(r, &e)) return true;
    RValue result;
    const bool ok = Evaluate(e, &result);
    const bool stop = !ok || RValue_ToReal(&result) > 0.5;
    RValue_Free(&result);
    return stop;
}

// The code record's buffer that holds a site as an instruction boundary, else null.
VMBuffer* BufferOfSite(uint64_t site)
{
    for (CCode* c = g_pFirstCode; c; c = c->next) {
        VMBuffer* b = c->code;
        if (!b || !b->code || b->size <= 0) continue;
        const uint64_t base = uint64_t(reinterpret_cast<uintptr_t>(b->code));
        if (site < base || site - base >= uint64_t(b->size)) continue;
        const uint64_t offset = site - base;
        if (offset % 4 != 0) return nullptr;
        if (!b->offsetMap && !b->Prepare()) return nullptr;
        return b->offsetMap[offset >> 2] >= 0 ? b : nullptr;
    }
    return nullptr;
}

} // namespace

bool g_DebugBreakpointsReceived = false;

bool Debug_PrepareExpression(const uint8_t* data, size_t size, std::vector<uint8_t>* code,
                             std::vector<std::string>* strings, bool* unknownVariable)
{
    DbgReader r(data, size);
    PreparedExpression e;
    const bool ok = ReadExpression(r, &e);
    *code = std::move(e.code);
    *strings = std::move(e.strings);
    *unknownVariable = e.unknownVariable;
    return ok;
}

bool Debug_SiteIsValid(uint64_t site) { return BufferOfSite(site) != nullptr; }

// Adds a breakpoint: a site already in the table keeps its entry and condition; a full table takes
// nothing. The word goes back at once: requests are served with the code as compiled, and the
// break word is written again when serving ends.
bool Debug_AddBreakpoint(uint64_t site, const uint8_t* condition, size_t conditionSize)
{
    if (!Debug_SiteIsValid(site)) return false;
    auto* address = reinterpret_cast<uint8_t*>(uintptr_t(site));
    for (const VMBreakpoint& b : g_VMBreakpoints)
        if (b.address == address) return true;
    const int32_t entry = VM_SetBreakpoint(address, nullptr);
    if (entry < 0) return false;
    std::memcpy(address, &g_VMBreakpoints[entry].word, 4);
    s_conditions[entry].assign(condition, condition + conditionSize);
    g_VMDebug.conditionStops = ConditionStops;
    return true;
}

void Debug_SetBreakpoints(DbgReader& r)
{
    g_DebugBreakpointsReceived = true;
    const uint32_t count = r.U32();
    for (uint32_t k = 0; k < count && !r.isShort; ++k) {
        const uint64_t site = r.U64();
        const uint32_t enable = r.U32();
        const uint32_t size = r.U32();
        const uint8_t* bytes = r.Take(size);
        if (r.isShort) break;
        if (enable) {
            if (!Debug_AddBreakpoint(site, bytes, size))
                KZ_DEBUG_PRINTF("Debugger: breakpoint at %llx refused\n", static_cast<unsigned long long>(site));
        } else {
            VM_RemoveBreakpoint(reinterpret_cast<const uint8_t*>(uintptr_t(site)));
        }
    }
}

void Debug_EvaluateWatches(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const uint32_t id = r.U32();
        if (r.isShort) return false;
        PreparedExpression e;
        const bool read = ReadExpression(r, &e);
        RValue result;
        const bool ok = read && !e.unknownVariable && Evaluate(e, &result);
        if (!ok) {
            RValue_Free(&result);
            RValue_SetString(&result, "Unable to evaluate");
        }
        w.U32(id);
        Debug_WriteValue(w, &result);
        RValue_Free(&result);
        return true;
    });
}

namespace {
bool s_restartPending = false;
}  // namespace

bool Debugger_RestartPending() { return s_restartPending; }
void Debugger_SetRestartPending(bool pending) { s_restartPending = pending; }

void Debug_ReapplyAfterRestart()
{
    s_restartPending = false;
    if (!Debug_Server() || !g_VMDebug.keepBreakpointsOut) return;
    g_VMDebug.keepBreakpointsOut = false;
    VM_PatchBreakpointWords();
}
