// Fixture for the object model and collector tests: a fresh collector with a global object rooted
// in generation 4, a recorded error report, and helpers to build object graphs.
#pragma once
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/value/Error.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

struct GCTestLog {
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> e;
        return e;
    }
    static void Handler(const char* m) { Errors().push_back(m); }
    static std::map<KZObjectBase*, int>& DisposeCalls()
    {
        static std::map<KZObjectBase*, int> d;
        return d;
    }
    static bool& Running()
    {
        static bool r = true;
        return r;
    }
    static void (*&DisposeAction())(KZObjectBase*)
    {
        static void (*a)(KZObjectBase*) = nullptr;
        return a;
    }
};

class GCTest : public ::testing::Test {
protected:
    KZObjectBase* global = nullptr;

    virtual bool StartThread() const { return false; }

    void SetUp() override
    {
        GCTestLog::Errors().clear();
        GCTestLog::DisposeCalls().clear();
        GCTestLog::Running() = true;
        GCTestLog::DisposeAction() = nullptr;
        previous_ = VM_SetErrorHandler(&GCTestLog::Handler);
        Variable_InitNameTables(0, 16);
        GC_Init();
        g_GCServices.gameRunning = [] { return GCTestLog::Running(); };
        g_GCServices.callMethod = [](RValue*, KZObjectBase* self) {
            GCTestLog::DisposeCalls()[self]++;
            if (GCTestLog::DisposeAction()) GCTestLog::DisposeAction()(self);
        };
        g_ArrayCopyOnWrite = true;
        Array_CurrentOwner = 0;
        Array_ClearIndexError();
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, StartThread());
        // The tests drive collections step by step: each automatic step goes on at once, without
        // the pause between collections (the tests of the pause set it themselves).
        g_GC.pausePercent = 0;
    }
    void TearDown() override
    {
        GC_Shutdown();
        g_GCServices.gameRunning = nullptr;
        g_GCServices.callMethod = nullptr;
        g_GC.threadInUse = g_GC.threadRequested = true;
        g_GC.gc_target_frame_time = 100;
        g_GC.pausePercent = GCState().pausePercent;
        VM_SetErrorHandler(previous_);
    }

    static KZObjectBase* NewStruct() { return KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }
    // A struct of generation 3 held by the global object as "old"; objects made after it are young.
    KZObjectBase* OldStructInGlobal()
    {
        GC_SetAllocationGeneration(3);
        KZObjectBase* old = NewStruct();
        GC_SetAllocationGeneration(0);
        SetObj(global, "old", old);
        return old;
    }
    static int32_t Slot(const char* name) { return Variable_GetOrAddSlot(name); }

    // container.name = object (through the value copy, so the write barrier runs).
    static void SetObj(KZObjectBase* container, const char* name, KZObjectBase* object)
    {
        RValue v;
        if (object) RValue_InitObject(&v, object);
        container->AddSlotValue(Slot(name), &v, 7);
    }
    // A chain of `length` structs held by the global object as "head", each the "next" of the one
    // before; with `garbageBetween`, an unreachable struct is made after each link. Gives the tail.
    KZObjectBase* LiveChainInGlobal(int length, bool garbageBetween, KZObjectBase** head = nullptr)
    {
        KZObjectBase* first = NewStruct();
        SetObj(global, "head", first);
        KZObjectBase* tail = first;
        for (int i = 1; i < length; ++i) {
            KZObjectBase* o = NewStruct();
            SetObj(tail, "next", o);
            tail = o;
            if (garbageBetween) (void)NewStruct();
        }
        if (head) *head = first;
        return tail;
    }
    static KZObjectBase* GetObj(KZObjectBase* container, const char* name)
    {
        RValue* b = container->FindMapVar(Slot(name));
        return (b && b->Kind() == VALUE_OBJECT) ? b->obj : nullptr;
    }
    static bool Alive(KZObjectBase* o)
    {
        const GCObjectTable& t = g_GC.table;
        for (int32_t i = 0; i < t.capacity; ++i)
            if (t.objects[i] == o) return o->gcSlot == i;
        return false;
    }
    // A weak reference to target that is itself kept alive as a permanent root.
    static CWeakRef* Watch(KZObjectBase* target)
    {
        auto* wr = new CWeakRef();
        wr->SetTarget(target);
        target->AddWeakRef(wr);
        GC_AddPermanentRoot(wr);
        return wr;
    }
    static bool InRemembered(int32_t gen, KZObjectBase* o) { return g_GC.generations[gen].rememberedSet->Contains(o); }
    // A property accessor whose setter counts its calls (its getter returns the real 7).
    static int& SetterCalls()
    {
        static int n = 0;
        return n;
    }
    static KZObjectBase* NewAccessor()
    {
        return Code_CreatePropertyAccessor(
            nullptr, [](RValue& out, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&out, 7); },
            [](RValue&, CInstance*, CInstance*, int32_t, RValue*) { SetterCalls()++; });
    }

private:
    VMErrorHandler previous_ = nullptr;
};
