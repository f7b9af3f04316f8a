// A pass over an object's instances with one compiled event, run by the update's walk (the step
// passes, EventPasses.h): the shared loop of the walk, and the pass forms a link may give its event
// units, so that a unit is entered once for a run of instances rather than once for each.
//
// What the walk does for each instance of the object's own list, in list order, the next instance
// read before the event runs (the event may take this one out of the list): an instance gone,
// deactivated or made after the pass began is skipped; one that changed object, or met while a room
// change is pending, without a room or at the depth limit goes to the general path (the walk's caller
// runs it through Event_PerformResolved: the loop hands it back); every other one runs the event in
// the walk's context (type, subtype, owner, one level deeper, argument-relative mode off), with the
// error flag cleared, while the game runs. An exception leaving the event goes to the walk, which
// reports it and goes on with the instance after it (run.next).
//
// A pass form (CompiledPassFn) is that loop with the unit's body inlined. A unit written as a body
// over its self (Code_UnitEntry / Code_UnitPass below) gives the link both forms from that one body:
// the per-instance entry every other caller uses, and the pass form, which keeps the unit's trace
// frame on the script trace for the whole run (its line starts at 1 for each instance, so the trace
// reads as with an entry per instance) and, after an instance whose run tested nothing out (nothing
// else ran: no call, no out-of-line access), leaves out what only something else could have changed:
// the walk's context and guards, and the self tests that are the same for every instance of the
// object. When the object's list holds a certificate of what its members share (InstanceOwnList.h),
// looked at as the pass form first enters, the tests of each instance it answers for (object,
// layout, the variables' places, made before the pass) are left out as well, and only the flags are
// looked at.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/code/CodeAccess.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/VM_Entry.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/value/Error.h"

// The walk's state for one pass of one object's event.
struct CodePassRun {
    // Fixed for the pass.
    int64_t stamp = 0;
    int32_t objectIndex = -1, type = 0, subtype = 0, owner = 0;
    // The caller's context (Save), put back by Leave before anything but the event runs (as nothing
    // runs between a Save and the next Enter but the loop, putting it back unentered changes nothing).
    int32_t savedType = 0, savedNumber = 0, savedObject = 0, savedDepth = 0;
    bool savedRelative = false;
    // The instance after the one the loop is at: where the walk goes on after handing an instance to
    // the general path or after an exception.
    CInstance* next = nullptr;
    // The object's list the walk goes over (null for another walk). A pass form that uses the list's
    // certificate (InstanceOwnList.h) looks at it through CertifiedList, which looks once, as the
    // pass form first enters: nothing of the pass has run then, so while the list keeps a
    // certificate it had at that look, every instance the walk meets is a member that was in the
    // list before the pass began, of the certificate's object and layout, with the certificate's
    // variables in its block. Other pass forms leave the list unlooked at.
    const CObjectInstanceList* list = nullptr;
    bool listLooked = false, listCertified = false;
    const CObjectInstanceList* CertifiedList()
    {
        if (!listLooked) {
            listLooked = true;
            listCertified = list && list->Certify();
        }
        return listCertified ? list : nullptr;
    }

    CodePassRun(int64_t passStamp, int32_t object, int32_t eventType, int32_t eventSubtype, int32_t eventOwner)
        : stamp(passStamp), objectIndex(object), type(eventType), subtype(eventSubtype), owner(eventOwner)
    {
        Save();
    }
    CodePassRun(const CodePassRun&) = delete;
    CodePassRun& operator=(const CodePassRun&) = delete;
    ~CodePassRun() { Leave(); }

    void Save()
    {
        savedType = g_EventType;
        savedNumber = g_EventNumber;
        savedObject = g_EventObject;
        savedDepth = g_EventDepth;
        savedRelative = g_ArgumentRelative;
    }
    // The event's context, set afresh for each event the loop runs (an event may leave it changed).
    void Enter() const
    {
        g_EventType = type;
        g_EventNumber = subtype;
        g_EventObject = owner;
        g_EventDepth = savedDepth + 1;
        g_ArgumentRelative = false;
    }
    void Leave() const
    {
        g_EventType = savedType;
        g_EventNumber = savedNumber;
        g_EventObject = savedObject;
        g_EventDepth = savedDepth;
        g_ArgumentRelative = savedRelative;
    }

    // What the loops test of every instance, taken into locals (the event's stores may alias the
    // run's fields): whether the pass leaves it out, and whether it is still of the pass's object.
    struct Key {
        int64_t stamp;
        int32_t objectIndex;
        bool Skips(const CInstance* i) const { return (i->instFlags & kInstInactive) || i->createdStamp > stamp; }
        bool SameObject(const CInstance* i) const { return i->object_index == objectIndex; }
    };
    Key GetKey() const { return {stamp, objectIndex}; }
    // Whether the loop runs events itself now (else the general path takes the instance).
    bool Open() const { return g_NewRoom == -1 && g_RunRoom && savedDepth < kEventRecursionLimit; }
};

namespace code_pass {
// How far ahead of the instance running its event the loop asks for memory, in instances. Instances
// made one after another lie one after another in memory, one chunk each (InstanceSlab.cpp), and an
// object's list keeps them in that order, so the instance that many places ahead is most often that
// many chunks ahead. A compiled step takes a fraction of a memory access, so the hint must run a few
// dozen instances ahead: at 50,000 instances on a shared machine, whose memory answers slower than
// a quiet one's, 26 beat 18 by 3-8% (18 was best on a quiet one), and at 10,000 they are even. A
// prefetch never faults: an instance elsewhere only makes the hint useless.
constexpr uintptr_t kLookahead = 26;
// One line asked for (nothing is read: the operand only names the address). On x86-64 written as
// the instruction itself with its address as an operand: the compiler's own form is sometimes given
// a register made for the address alone, one more instruction an instance in a loop of a few dozen.
inline void Line(const char* p)
{
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}
// What a compiled step reads (Instance.h): the walk line and the line of the own-list link and the
// block's first boxes, and, unless a list's certificate answers for the self tests, the line that
// ends the base object and starts the instance.
inline void Prefetch(const CInstance* current, bool selfLine = true)
{
    // Pointer arithmetic rather than an integer's: the compiler then folds the distance into
    // the instruction's address.
    const char* const a = reinterpret_cast<const char*>(&current->slots) + kLookahead * kInstanceChunkBytes;
    if (selfLine) Line(a);
    Line(a + 64);
    Line(a + 128);
}
}  // namespace code_pass

// The walk's loop from `inst` on, running body(instance) as the event of each instance that runs
// here. Returns the first instance for the general path (run.next is the one after it), or null at
// the list's end.
template <class Body>
inline CInstance* CodePass_Loop(CInstance* inst, CodePassRun& run, Body&& body)
{
    const CodePassRun::Key key = run.GetKey();
    // The instance after the current one stays in a register: run.next, which only the walk reads
    // (after the loop hands an instance back, or after an exception), is stored on those ways out
    // alone rather than for every instance.
    CInstance* next = nullptr;
    // A plain unit may read any instance: the update's first walk, when folded into this pass, is
    // finished before the first runs (Instance.h).
    Instance_FirstWalkCatchUp(nullptr);
    try {
        for (; inst; inst = next) {
            next = inst->ownNext;
            code_pass::Prefetch(inst);
            if (key.Skips(inst)) continue;
            if (!key.SameObject(inst) || !run.Open()) break;
            run.Enter();
            if (!Code_IsGameRunning()) continue;
            VM_SetErrorSeen(false);
            body(inst);
        }
    } catch (...) {
        run.next = next;
        throw;
    }
    run.next = next;
    return inst;
}

// The pass form of a plain event unit (self and other the instance).
template <CompiledEventFn Unit>
CInstance* Code_EventPass(CInstance* first, CodePassRun& run)
{
    return CodePass_Loop(first, run, [](CInstance* i) { Unit(i, i); });
}

// ---- units written as a body over their self ----
//
// The unit is a type U with
//   static constexpr const char* kName;  the unit's name (its trace frame's)
//   using Self = CodeUnitSelf<...>;      the own variables it names (CodeAccess.h)
//   static void Body(Self& self, CInstance* other, ScriptTraceFrame& trace);
// The body reads and writes through self, sets trace.line before each statement, and calls
// self.Leave() before anything else runs, as any unit with a CodeUnitSelf does. Both forms take the
// body with everything inline it calls compiled into them (flatten): what the body's accesses read of
// self and of the pass stays in registers across instances.

// The per-instance entry (a CompiledEventFn).
template <class U>
[[gnu::flatten]] void Code_UnitEntry(CInstance* self, CInstance* other)
{
    ScriptTraceScope trace(U::kName, 1);
    typename U::Self s(self);
    U::Body(s, other, trace.frame);
}

// The pass form (a CompiledPassFn).
template <class U>
[[gnu::flatten]] CInstance* Code_UnitPass(CInstance* inst, CodePassRun& run);

namespace code_pass {
// The pass's loop over the instances after one whose run stayed tested under the list's certificate
// (self.Certified(), and in the dense view when DenseView), from next, the link of that one, each
// given its first-walk work before its body when Folded (the folded pass, below): it knows the
// certificate in use, as the flag is cleared only with the tested accesses, so on the way through a
// body that stayed tested the compiler knows it set and only the ways that left them test it. Each
// instance's link is read before its body, so that the next instance's loads need not wait for it
// (read after the body, it costs fewer instructions and more time), but only the way through a body
// that stayed tested uses it: a body that left has it from the moment it left, before anything
// else ran (LeftLink), so the ways that leave keep no link of their own, which leaves the loop a
// register. False for an instance BindNextCertified does not take (inst,
// with its link read into next; the view left): the general branch takes it, BindNextCertified
// refusing it again there (a refusal changes nothing). True when a run left the tested accesses
// (inst the instance, next its link) or at the list's end (both null). An exception leaving a body
// leaves next its link, as the walk needs.
template <bool DenseView, bool Folded, class U>
[[gnu::always_inline]] inline bool CertifiedRun(typename U::Self& self, CInstance*& inst, CInstance*& next,
                                                const FirstWalkImages& images, ScriptTraceFrame& frame)
{
    CInstance* i = next;
    CInstance* link = nullptr;
    try {
        if (i) do {
            link = i->ownNext;
            Prefetch(i, false);
            if (!self.BindNextCertified(i)) [[unlikely]] {
                if constexpr (DenseView) self.LeaveDenseView();
                inst = i;
                next = link;
                return false;
            }
            if constexpr (Folded) Instance_FirstWalkStepFolded(i, images);
            frame.line = 1;
            U::Body(self, i, frame);
            if (!self.Certified()) {
                inst = i;
                next = self.LeftLink();
                return true;
            }
            // Without the fold the next instance is the neighbour made from i when the link names
            // it (Instance_FollowLink), so its loads need not wait for the link's; in the folded
            // loop that measured slower (about 5% at 10,000 instances), and the link is taken as read.
            if constexpr (Folded) {
                if (!(i = link)) break;
            } else {
                if (!Instance_FollowLink(i, link)) break;
            }
        } while (true);
    } catch (...) {
        // Only what runs after the body left the tested accesses can throw.
        next = self.LeftLink();
        throw;
    }
    inst = next = nullptr;
    return true;
}

// CertifiedRun after a run that stayed tested under the list's certificate, in the dense view when
// the variables lie one after another (one place for all the boxes, the others at constant
// distances from it). False as CertifiedRun's.
template <bool Folded, class U>
[[gnu::always_inline]] inline bool CertifiedRuns(typename U::Self& self, CInstance*& inst, CInstance*& next,
                                                 const FirstWalkImages& images, ScriptTraceFrame& frame)
{
    if (self.Dense()) {
        self.EnterDenseView();
        return CertifiedRun<true, Folded, U>(self, inst, next, images, frame);
    }
    return CertifiedRun<false, Folded, U>(self, inst, next, images, frame);
}

// The pass form while the update's first walk is folded into the step pass (g_FirstWalkFolded,
// Instance.h): the same loop, where each instance gets its first-walk work before anything of it
// runs. Only what runs outside a tested run clears the flag (a tested run that leaves, the general
// path, a run tested out from its start), and the instance after each of those comes to the
// general branch, which reads the flag again: when it is clear, that instance is handed back
// untouched (handOn set) for the plain loop to go on with. A function of its own, so that the plain
// loop keeps its registers.
template <class U>
[[gnu::noinline, gnu::flatten]] CInstance* UnitPassFolded(CInstance* inst, CodePassRun& run, bool& handOn)
{
    ScriptTraceScope trace(U::kName, 1);
    typename U::Self self;
    const CodePassRun::Key key = run.GetKey();
    const CObjectInstanceList* const certified = run.CertifiedList();
    // The image table as a value of the pass: it is only read while the fold lasts, and it changes
    // only when the fold is decided, so the copy needs no register of the loop for the table's place.
    const FirstWalkImages images = g_FirstWalkImages;
    // The link of inst, read before anything of inst runs.
    CInstance* next = inst ? inst->ownNext : nullptr;
    try {
        while (inst) {
            const bool bound = self.Certified() ? (Prefetch(inst, false), self.BindNextCertified(inst))
                                                : (Prefetch(inst, true), self.BindNextUncertified(inst, key.stamp));
            // As in Code_UnitPass; a run that stayed tested leaves the flag set.
            if (!bound) [[unlikely]] {
                if (!g_FirstWalkFolded) {
                    handOn = true;
                    return inst;
                }
                Instance_FirstWalkStepFolded(inst, images);
                if (key.Skips(inst)) goto advance;
                if (!key.SameObject(inst) || !run.Open()) {
                    Instance_FirstWalkCatchUp(inst);
                    break;
                }
                run.Enter();
                if (!Code_IsGameRunning()) goto advance;
                VM_SetErrorSeen(false);
                self.Bind(inst);
                self.UseCertificate(certified);
                // A run on the checked forms may call anything.
                if (!self.Tested()) Instance_FirstWalkCatchUp(inst);
            } else {
                Instance_FirstWalkStepFolded(inst, images);
            }
            trace.frame.line = 1;
            U::Body(self, inst, trace.frame);
            // While the list's certificate answers for the run, the instances after it in a loop of
            // their own (CertifiedRuns).
            if (self.Certified() && !CertifiedRuns<true, U>(self, inst, next, images, trace.frame)) [[unlikely]]
                goto again;
        advance:
            if (!(inst = next)) break;
            next = inst->ownNext;
        again:;
        }
    } catch (...) {
        run.next = next;
        throw;
    }
    run.next = next;
    return inst;
}
}  // namespace code_pass

template <class U>
[[gnu::flatten]] CInstance* Code_UnitPass(CInstance* inst, CodePassRun& run)
{
    if (g_FirstWalkFolded) [[unlikely]] {
        bool handOn = false;
        inst = code_pass::UnitPassFolded<U>(inst, run, handOn);
        if (!handOn) return inst;
    }
    ScriptTraceScope trace(U::kName, 1);
    typename U::Self self;
    const CodePassRun::Key key = run.GetKey();
    const CObjectInstanceList* const certified = run.CertifiedList();
    // run.next as in CodePass_Loop: stored on the ways out only.
    CInstance* next = nullptr;
    try {
        for (; inst; inst = next) {
            next = inst->ownNext;
        again:
            code_pass::Prefetch(inst, !self.Certified());
            // After a run that tested nothing out, nothing else has run since it entered: an
            // instance BindNext takes needs neither the walk's context and guards again nor the
            // tests that are the same for every instance of the object, nor those the list's
            // certificate answers for (the certificate can only go while something else runs,
            // which ends the tested run). Any other takes the general path, as the first does.
            if (!self.BindNext(inst, key.stamp)) [[unlikely]] {
                if (key.Skips(inst)) continue;
                if (!key.SameObject(inst) || !run.Open()) break;
                run.Enter();
                if (!Code_IsGameRunning()) continue;
                VM_SetErrorSeen(false);
                self.Bind(inst);
                self.UseCertificate(certified);
            }
            trace.frame.line = 1;
            U::Body(self, inst, trace.frame);
            // The instances after a run under the list's certificate in the loop the folded pass
            // uses, without the first-walk work: the tests of each are its flags and its variables'
            // kinds alone, and in the dense view the boxes are one place and constants. A refused
            // instance (inst, with next its link) comes back to the general branch.
            // (g_FirstWalkImages is not read without the fold.)
            if (self.Certified() && !code_pass::CertifiedRuns<false, U>(self, inst, next, g_FirstWalkImages, trace.frame))
                [[unlikely]] goto again;
        }
    } catch (...) {
        run.next = next;
        throw;
    }
    run.next = next;
    return inst;
}
