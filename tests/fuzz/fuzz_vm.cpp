// Random instruction streams through code preparation and a bounded run. Preparation must refuse
// malformed code with a reason; code it accepts runs under a branch limit, and every error it
// raises must arrive as a script exception. The input's size picks the way it runs: the fast loop
// with goto or switch dispatch, with fused steps or without, or the debug loop.
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef KZ_FUZZ_PROGRAM
// An array store may grow an array to 2 GiB (128 Mi elements), and a few stores under the branch
// limit reached 1.2 GB and seconds of copying for one input: the run measured the heap rather than
// the interpreter. Here the heap refuses any one block above 64 MB and answers null, which the
// runtime already handles as running out of memory (the store raises an index error, a script
// exception), so each input stays small and fast while the refusal path is exercised too.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}
#endif

namespace fuzz_vm {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = false;
    if (!init) {
        init = true;
        Variable_InitNameTables(0, 16);
        GC_Init();
        KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        VM_InstallErrorRaise();
        VM_SetBranchLimit(0);
    }
    if (size < 4 || size > 4096) return 0;
    std::vector<uint8_t> code(data, data + (size & ~size_t(3)));
    VMBuffer buffer;
    buffer.code = code.data();
    buffer.size = int32_t(code.size());
    buffer.localsCount = 2;
    if (!buffer.Prepare()) return 0; // refused with a reason: fine
    VMCodeDesc desc;
    desc.name = "fuzz";
    desc.buffer = &buffer;
    VM_SetBranchLimit(10000);
    int mode = int(size % 5);
    VM_SetDispatch(mode == 1 || mode == 3 ? VMDispatch::Switch : VMDispatch::Goto);
    VM_SetFusion(mode < 2);
    g_VMDebuggerConnected = mode == 4;
    {
        // The result is released before the collection below: this frame is not one of its roots.
        RValue result;
        try {
            VM_ExecuteCode(&desc, nullptr, nullptr, &result, nullptr, 0, nullptr);
        } catch (KZVXLException&) {
        }
    }
    g_VMDebuggerConnected = false;
    VM_SetFusion(true);
    VM_SetDispatch(VMDispatch::Goto);
    VM_SetBranchLimit(0);
    // What the runs made is garbage once they return; without a collection it piles up over the
    // inputs until the memory limit (a game collects between its frames).
    static int runs = 0;
    if (++runs % 256 == 0) GC_CollectAll();
    return 0;
}

}  // namespace fuzz_vm
