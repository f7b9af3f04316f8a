// Typed variable access for compiled units: a variable of an instance read or written as a number,
// without a value built and dropped for each access. This is the form the units use for the
// numbers they work with (positions, speeds, counters); anything else goes through the general
// reads and writes of VariableAccess.h.
//
// The units name a variable by its reference (CodeLink.h), which carries what the link resolved: the
// slot, the plain-number built-in it is, and where it was last found in an instance's variable
// block. A built-in variable goes to its getter or setter, any other to the instance's own storage
// and then its prototype chain, with the same results, reports and write rules as
// Variable_GetValueDirect / Variable_SetValueDirect.
//
// Code_GetReal and Code_SetReal answer the common cases inline (reads of the built-ins that are
// fields of the instance and of the room's size, writes of x and y, and a number in the instance's
// own variable block at the place the reference remembers) and hand every other case to the
// out-of-line forms, which answer all and remember the block place for next time. A unit whose
// compiler knows what a name is (a plain-number built-in, or a variable of the instance's own) uses
// the kind forms below, which leave out the tests for the other kinds.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <utility>

#include "runner/code/CodeLink.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/variable/BuiltinVariables.h"

// The variable's whole value as a number (RValue_AsReal of what the general read gives; a variable
// that does not exist reads as that of an unset value).
double Code_GetRealAny(CInstance* self, int32_t slot);
// Stores the number as the variable's whole value.
void Code_SetRealAny(CInstance* self, int32_t slot, double value);
// The Any forms for a reference, which then remember the variable's place in self's block. Marked
// cold so that the units keep their in-place paths straight and their registers for them.
[[gnu::cold]] double Code_GetRealMiss(CInstance* self, VariableRef& ref);
[[gnu::cold]] void Code_SetRealMiss(CInstance* self, VariableRef& ref, double value);

// Counts the changes of any reference's block place (a place learnt anew, a reference prepared): a
// unit that tested its references' places on an earlier run knows them unchanged while it is the same.
extern uint64_t g_CodePlaceEpoch;

// Fills what the typed access reads from the reference's slot (its built-in field) and forgets any
// remembered block place: the link calls it whenever it sets a slot.
void Code_PrepareVariableRef(VariableRef* ref);

namespace code_access {
// The box of self's block at the place the reference remembers when self's block has that layout,
// holds the variable and the variable is a number; null otherwise. self is an instance, and an
// instance never has a slot array (only structs made with one and the interpreter's locals do), so
// its variables are its block's and its map's.
inline RValue* BlockNumber(CInstance* self, const VariableRef& ref)
{
    if (self->varLayout != ref.blockLayout || !(self->inlinePresent & ref.blockBit)) return nullptr;
    RValue* box = reinterpret_cast<RValue*>(reinterpret_cast<char*>(self->inlineBoxes) + ref.blockOffset);
    return RValue_Kind(box) == VALUE_REAL ? box : nullptr;
}

// The instance's field a plain-number built-in reads (its getter returns the field as it is); null
// for the room's size and every other variable.
constexpr float CInstance::*InstanceRealField(uint8_t field)
{
    switch (field) {
    case kRealFieldX: return &CInstance::x;
    case kRealFieldY: return &CInstance::y;
    case kRealFieldXPrevious: return &CInstance::xprevious;
    case kRealFieldYPrevious: return &CInstance::yprevious;
    case kRealFieldXStart: return &CInstance::xstart;
    case kRealFieldYStart: return &CInstance::ystart;
    case kRealFieldHSpeed: return &CInstance::hspeed;
    case kRealFieldVSpeed: return &CInstance::vspeed;
    case kRealFieldDirection: return &CInstance::direction;
    case kRealFieldSpeed: return &CInstance::speed;
    case kRealFieldFriction: return &CInstance::friction;
    case kRealFieldGravity: return &CInstance::gravity;
    case kRealFieldGravityDirection: return &CInstance::gravity_direction;
    case kRealFieldImageSpeed: return &CInstance::image_speed;
    default: return nullptr;
    }
}

// The plain-number built-in Field of instance i (the room's size for the room fields).
template <uint8_t Field>
inline double RealField(const CInstance* i)
{
    if constexpr (Field == kRealFieldRoomWidth) return g_RunRoom ? g_RunRoom->width : -1;
    else if constexpr (Field == kRealFieldRoomHeight) return g_RunRoom ? g_RunRoom->height : -1;
    else {
        constexpr float CInstance::*member = InstanceRealField(Field);
        return i->*member;
    }
}

// A new value of x or y (isX) moves the instance as SetPosition moves it, the other axis kept;
// false when the axis already holds it (staying put goes through the Miss form, which still marks a
// posed skeleton).
inline bool MoveAxis(CInstance* self, bool isX, float f, uint32_t objectFlags)
{
    float& axis = isX ? self->x : self->y;
    if (f == axis) return false;
    axis = f;
    self->MarkBoxDirty(objectFlags);
    return true;
}

// A number stored over a number in place: no reference changes hands.
inline void StoreNumber(RValue* box, double value)
{
    box->val = value;
    box->flags = 0;
    box->kind = VALUE_REAL;
}
}  // namespace code_access

// Small enough to inline into every unit: what they answer in place is a few loads; the rest is one
// call to the Miss forms.
inline double Code_GetReal(CInstance* self, VariableRef& ref)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) {
        // A built-in that is a field of the instance (x, y, speeds ...), then the instance's block.
        if (const auto field = ref.instanceReal) return self->*field;
        if (const RValue* box = code_access::BlockNumber(self, ref)) return box->val;
        // The room's size as its getters give it, read from the room itself.
        const uint8_t real = ref.realField;
        if (real == kRealFieldRoomWidth) return g_RunRoom ? g_RunRoom->width : -1;
        if (real == kRealFieldRoomHeight) return g_RunRoom ? g_RunRoom->height : -1;
    }
    return Code_GetRealMiss(self, ref);
}

// A number over a number of the instance's own block is stored in place, and a move of x or y is
// made as SetPosition makes it; everything else (staying put, which a posed skeleton still marks,
// the other built-ins, managed objects) goes through the Miss form.
inline void Code_SetReal(CInstance* self, VariableRef& ref, double value)
{
    // Instances of managed objects take the general path for the rollback checks.
    const CObject* object = self && self->objectKind == OBJECT_KIND_INSTANCE ? self->object : nullptr;
    if (const uint32_t objectFlags = object ? object->flags : 0; object && !(objectFlags & kObjectManaged)) {
        static_assert(kRealFieldY == kRealFieldX + 1, "x and y are tested as one range");
        if (uint8_t(ref.realField - kRealFieldX) <= 1) {
            if (code_access::MoveAxis(self, ref.realField == kRealFieldX, float(value), objectFlags)) return;
        } else if (RValue* box = code_access::BlockNumber(self, ref)) {
            code_access::StoreNumber(box, value);
            return;
        }
    }
    Code_SetRealMiss(self, ref, value);
}

// A unit's self as the forms below see it: self as given, and self again when it is an instance
// (null for a struct or null). An object's kind is fixed for its life, so a unit takes this once on
// entry and each access then tests one register instead of reading self's kind again (a store of a
// number may alias the kind word, so the compiler cannot keep it across the unit's own writes).
struct CodeSelf {
    CInstance* self;
    CInstance* instance;
    explicit CodeSelf(CInstance* s) : self(s), instance(s && s->objectKind == OBJECT_KIND_INSTANCE ? s : nullptr) {}
};

// The forms for a unit that knows what kind of variable a name is, as its compiler does: a built-in
// number field (x, y, hspeed ..., room_width, room_height: Field is its kRealField value) or a
// variable of the instance's own (any name that is not a built-in). Each answers in place only what
// its kind allows, without the tests for the other kinds, and hands the rest to the Miss forms, so a
// reference that turns out to be something else (another built-in than Field, a name the link gave
// a built-in slot) still gets exactly what Code_GetReal / Code_SetReal give. Each takes the unit's
// CodeSelf, or self itself (one look at its kind per access).
template <uint8_t Field>
inline double Code_GetBuiltinReal(const CodeSelf& s, VariableRef& ref)
{
    static_assert(Field != kRealFieldNone && Field <= kRealFieldRoomHeight, "a plain-number built-in");
    if (s.instance && ref.realField == Field) return code_access::RealField<Field>(s.instance);
    return Code_GetRealMiss(s.self, ref);
}

// x and y move the instance as Code_SetReal moves it; every other built-in takes Code_SetReal.
template <uint8_t Field>
inline void Code_SetBuiltinReal(const CodeSelf& s, VariableRef& ref, double value)
{
    if constexpr (Field == kRealFieldX || Field == kRealFieldY) {
        // The reference first: it is known before self's memory arrives.
        if (ref.realField == Field && s.instance) {
            const CObject* object = s.instance->object;
            const uint32_t objectFlags = object ? object->flags : kObjectManaged;
            if (!(objectFlags & kObjectManaged) && code_access::MoveAxis(s.instance, Field == kRealFieldX, float(value), objectFlags))
                return;
        }
        Code_SetRealMiss(s.self, ref, value);
    } else {
        Code_SetReal(s.self, ref, value);
    }
}

// A variable of the instance's own: only its variable block is looked at in place.
inline double Code_GetOwnReal(const CodeSelf& s, VariableRef& ref)
{
    if (s.instance)
        if (const RValue* box = code_access::BlockNumber(s.instance, ref)) return box->val;
    return Code_GetRealMiss(s.self, ref);
}
inline void Code_SetOwnReal(const CodeSelf& s, VariableRef& ref, double value)
{
    // Instances of managed objects take the Miss form for the rollback checks. The object decides,
    // as in the general write: an instance changed into another object keeps its own managed flag.
    const CObject* object = s.instance ? s.instance->object : nullptr;
    if (object && !(object->flags & kObjectManaged))
        if (RValue* box = code_access::BlockNumber(s.instance, ref)) {
            code_access::StoreNumber(box, value);
            return;
        }
    Code_SetRealMiss(s.self, ref, value);
}

template <uint8_t Field>
inline double Code_GetBuiltinReal(CInstance* self, VariableRef& ref) { return Code_GetBuiltinReal<Field>(CodeSelf(self), ref); }
template <uint8_t Field>
inline void Code_SetBuiltinReal(CInstance* self, VariableRef& ref, double value) { Code_SetBuiltinReal<Field>(CodeSelf(self), ref, value); }
inline double Code_GetOwnReal(CInstance* self, VariableRef& ref) { return Code_GetOwnReal(CodeSelf(self), ref); }
inline void Code_SetOwnReal(CInstance* self, VariableRef& ref, double value) { Code_SetOwnReal(CodeSelf(self), ref, value); }

// The same for a caller that holds only the slot.
inline double Code_GetReal(CInstance* self, int32_t slot)
{
    VariableRef ref = {nullptr, slot};
    Code_PrepareVariableRef(&ref);
    return Code_GetReal(self, ref);
}
inline void Code_SetReal(CInstance* self, int32_t slot, double value)
{
    VariableRef ref = {nullptr, slot};
    Code_PrepareVariableRef(&ref);
    Code_SetReal(self, ref, value);
}

// ---- a unit's self, checked once on entry ----
//
// The forms above test at every access what only changes when something else runs: that self is an
// instance of an object without rollback checks, that a move of it needs no call to the collision
// module, that an own variable has its place in self's block. A unit that names its own variables on
// entry can have all of that tested once there, with CodeUnitSelf; while nothing else runs, its
// accesses are then a load or a store and one test each, with the results of the forms above.
//
// Anything the unit calls (a built-in, a method, another unit, a general read or write) may change
// what was tested: the unit calls Leave() before such a call, and from then on each access takes the
// form above, as every access does when the test on entry failed. An access that needs its
// out-of-line form leaves by itself. What stays tested until then:
//  - self is an instance whose object is not managed, and neither the object's flags nor the
//    instance's (with the stale box mark) are ones the collision module watches moves for: a move of
//    x or y stores the axis and marks the box stale, as MarkBoxDirty would; staying put takes the
//    form above (which still marks a posed skeleton);
//  - there is a current room (the room's size is read from it, as its getters read it);
//  - every own variable named has its place in self's block (self's layout is the reference's and
//    the variable is there) and holds a number there: the accesses read and write it in place
//    without a kind test. While the accesses stay tested it stays a number, as nothing but their
//    own stores of numbers writes it (a store of anything else is a general write, made after
//    Leave()). An instance with a named variable holding anything else runs its unit on the forms
//    above from the start;
//  - every built-in named (below) is the one its field says (the reference's slot is that built-in's).
//
// The own variables are the class's arguments (references of static storage, as the link's are), and
// are named by position: GetOwn<0>() is the first. A unit may also name the plain-number built-ins it
// reads and writes, each with the field its compiler knows it to be (CodeUnitSelfOf with
// CodeBuiltins): that each reference is that built-in is then tested on entry with the places, and
// the accesses through those references leave the test out (a reference not named is tested at its
// access, as before).

// A plain-number built-in a unit names: the field (its kRealField value) and the reference.
struct CodeBuiltinName {
    uint8_t field;
    VariableRef* ref;
};
template <CodeBuiltinName... Names>
struct CodeBuiltins {
    // Whether the reference is named here as built-in Field: a constant wherever the reference is.
    static constexpr bool Named(const VariableRef& ref, uint8_t field)
    {
        return ((Names.ref == &ref && Names.field == field) || ... || false);
    }
    // Whether every reference named is the built-in its name says.
    static bool Hold() { return ((Names.ref->realField == Names.field) && ... && true); }
};

template <class Builtins, VariableRef&... Own>
class CodeUnitSelfOf {
    static constexpr int N = int(sizeof...(Own));

public:
    explicit CodeUnitSelfOf(CInstance* self) : checked_(self) { Bind(self); }
    // Bound to nothing (a pass form's, bound to each instance in turn): every access takes the forms
    // above until Bind.
    CodeUnitSelfOf() : checked_(nullptr) {}
    CodeUnitSelfOf(const CodeUnitSelfOf&) = delete;
    CodeUnitSelfOf& operator=(const CodeUnitSelfOf&) = delete;

    // Self tested afresh: as on entry.
    void Bind(CInstance* self)
    {
        Forget();
        checked_ = CodeSelf(self);
        CInstance* const i = checked_.instance;
        const CObject* const object = i ? i->object : nullptr;
        if (!object) return;
        const uint32_t objectFlags = object->flags;
        const InstanceServices& services = g_InstanceServices;
        if (objectFlags & (kObjectManaged | services.collisionWatchObjectFlags)) return;
        const CRoom* const room = g_RunRoom;
        if (!room) return;
        // The room's size as its getters give it, made numbers once here: it changes only while
        // something else runs. Kept as floats, which hold every size of at most 2^24 either way
        // exactly, so that a compare of a float built-in (x, y) with it is a compare of two floats; a
        // room larger than that runs on the forms above.
        constexpr uint32_t kExact = 1u << 24;
        if (uint32_t(room->width) + kExact > 2 * kExact || uint32_t(room->height) + kExact > 2 * kExact) return;
        roomWidth_ = float(room->width);
        roomHeight_ = float(room->height);
        object_ = object;
        watchedInstanceFlags_ = services.collisionWatchInstanceFlags;
        // Every place is the one of self's layout and self has each variable. The places are the
        // same for every instance of a layout until a reference learns another: what they share is
        // kept from the run that last looked at them.
        const CVarLayout* const layout = i->varLayout;
        if (s_places.epoch != g_CodePlaceEpoch || s_places.layout != layout) [[unlikely]]
            if (!TestPlaces(layout)) return;
        BindTested(i);
    }
    // The next instance of a pass, bound as Bind would bind it when that is cheap to tell: after a
    // run that stayed tested to its end (nothing else has run since that Bind, so the room, the
    // object's flags, the collision module's and the references' places are as they were then),
    // an instance of the same object that the pass does not skip (not inactive, made before
    // `stamp`), with no flag the collision module watches, of the places' layout and with every
    // variable named in its block, holding a number. The object test also answers "after a tested
    // run" (the word holds no object's address otherwise) and the flags' "not this instance" tests
    // are one mask, so the common case is a few compares; while a list's certificate answers for
    // the run (UseCertificate), the flags and the variables' kinds are all it looks at. False
    // changes nothing: the caller then takes its general path (Bind).
    bool BindNext(CInstance* i, int64_t stamp)
    {
        return certified_ ? BindNextCertified(i) : BindNextUncertified(i, stamp);
    }
    // BindNext while Certified(): the certificate answers for the object, layout, place and
    // creation tests and for where the block is (the instance's own), and the flag is only set while
    // the run stays tested, so the flags and the variables' kinds (on the line the body reads) are
    // all that is left to look at. A pass form that knows the flag set calls this itself.
    bool BindNextCertified(CInstance* i)
    {
        if ((i->instFlags & nextFlagsMask_) || !OwnNumbersOf(i)) return false;
        // The dense view counts the boxes from the instance itself (the block is its own), so the
        // block's place is not kept for it.
        if (!denseView_) block_ = reinterpret_cast<char*>(i->ownBlock);
        // checked_ is made from fast_ as the run leaves the tested accesses (Drop).
        fast_ = i;
        return true;
    }
    // Whether the named variables lie one after another in the block, in the order they are named
    // (as of the last BindTested; false off the tested accesses). A pass form may then run its
    // certified instances in the dense view (EnterDenseView), where every box is a fixed distance
    // from the first.
    bool Dense() const { return dense_; }
    // The accesses' boxes counted as the first box's place plus a constant for each, until
    // LeaveDenseView: a pass form keeps one place in a register rather than one for each variable.
    // Only while Certified() and Dense() (what the view assumes); leaving the tested accesses ends
    // the view.
    void EnterDenseView()
    {
        // The first box's place from the instance's start: one register makes every box's address.
        denseFirst_ = uint64_t(reinterpret_cast<const char*>(fast_->ownBlock) - reinterpret_cast<const char*>(fast_)) +
                      offsets_[0];
        denseView_ = true;
    }
    // Leaving the view (an instance BindNextCertified refused) leaves the tested run as well, with
    // nothing else to run, as Bind's start does: the pass form takes its general path, whose Bind
    // (the only way to the accesses from here) tests the next instance afresh and makes checked_.
    // So no instance of the view is kept past it (a pass form keeps none across instances).
    void LeaveDenseView()
    {
        fast_ = nullptr; // so Forget makes no checked_ of it
        Forget();
    }
    // BindNext while not Certified().
    bool BindNextUncertified(CInstance* i, int64_t stamp)
    {
        if (reinterpret_cast<uintptr_t>(i->object) != nextObject_ || (i->instFlags & nextFlagsMask_) ||
            i->createdStamp > stamp || i->varLayout != s_places.layout ||
            ((i->inlinePresent & s_places.bits) ^ s_places.bits) ||
            !OwnNumbers(reinterpret_cast<const char*>(i->inlineBoxes)))
            return false;
        block_ = reinterpret_cast<char*>(i->inlineBoxes);
        fast_ = i;
        return true;
    }

    // After a Bind in a pass over a list, with the list when it was looked at for its certificate as
    // the pass began (null otherwise): while the run stays tested, BindNext then leaves to the
    // certificate what it answers for. That holds when self is tested and the certificate is one for
    // self's object and the places' layout, with every variable named in each member's block: each
    // instance the pass meets is then a member, made before the pass, of that object and layout,
    // with those variables in its own block (InstanceOwnList.h).
    void UseCertificate(const CObjectInstanceList* list)
    {
        certified_ = list && fast_ && list->Certified() && list->certObject == object_ &&
                     list->certLayout == s_places.layout && !((list->certPresent & s_places.bits) ^ s_places.bits);
    }

    // Before anything else runs: the accesses take the forms above from here on.
    void Leave() { Drop(); }
    // Whether the accesses still run on what the entry tested.
    bool Tested() const { return fast_ != nullptr; }
    // The own-list link of the instance the run last left the tested accesses with, read as it left
    // them (before anything else ran), so the link the walk read before the body: a pass form takes
    // this one after a body that left rather than keeping its own copy alive on the ways that leave.
    CInstance* LeftLink() const { return leftLink_; }
    // Whether BindNext leaves to a list's certificate what it answers for (UseCertificate).
    bool Certified() const { return certified_; }
    CodeSelf Checked() const { return fast_ ? SelfOf(fast_) : checked_; }

    template <uint8_t Field>
    double Get(VariableRef& ref)
    {
        if (fast_ && (Builtins::Named(ref, Field) || ref.realField == Field)) {
            if constexpr (Field == kRealFieldRoomWidth) return double(roomWidth_);
            else if constexpr (Field == kRealFieldRoomHeight) return double(roomHeight_);
            else return code_access::RealField<Field>(fast_);
        }
        Drop();
        return Code_GetBuiltinReal<Field>(checked_, ref);
    }
    template <uint8_t Field>
    void Set(VariableRef& ref, double value)
    {
        if constexpr (Field == kRealFieldX || Field == kRealFieldY) {
            if (fast_ && (Builtins::Named(ref, Field) || ref.realField == Field)) {
                const float f = float(value);
                float& axis = Field == kRealFieldX ? fast_->x : fast_->y;
                // A move to a number: one compare, which also sends a value that is no number
                // the other way (where it moves the instance as a store here would).
                if (__builtin_islessgreater(f, axis)) [[likely]] {
                    axis = f;
                    fast_->instFlags |= kInstBBoxStale;
                    return;
                }
                // Staying put (or a value that is no number) leaves the tested accesses. The float is
                // the out-of-line form's argument, so that a pass keeps no copy of it across
                // instances for this way, and the double dies at the conversion (which can then
                // be made in its own register, with nothing to clear first).
                CInstance* const i = fast_;
                Forget();
                StayPut<Field>(i, ref, f);
                return;
            }
        }
        Drop();
        Code_SetBuiltinReal<Field>(checked_, ref, value);
    }
    // A number the tests on entry found in place (see above): read or written without a kind test.
    template <int K>
    double GetOwn()
    {
        if (fast_) return Box<K>()->val;
        return Code_GetOwnReal(checked_, Ref<K>());
    }
    template <int K>
    void SetOwn(double value)
    {
        if (fast_) {
            code_access::StoreNumber(Box<K>(), value);
            return;
        }
        Code_SetOwnReal(checked_, Ref<K>(), value);
    }

private:
    // The tests of self that depend on the instance alone, its layout's places known to hold.
    void BindTested(CInstance* i)
    {
        const uint64_t missing = (i->inlinePresent & s_places.bits) ^ s_places.bits;
        if (((i->instFlags | kInstBBoxStale) & watchedInstanceFlags_) | missing) return;
        // The places as values of the run: the references are memory any call may write, so a
        // pass would load each place again for every instance; while the run stays tested they
        // are these.
        [&]<int... K>(std::integer_sequence<int, K...>) {
            ((offsets_[K] = Ref<K>().blockOffset), ...);
        }(std::make_integer_sequence<int, N>());
        if (!OwnNumbers(reinterpret_cast<const char*>(i->inlineBoxes))) return;
        dense_ = [&]<int... K>(std::integer_sequence<int, K...>) {
            return ((offsets_[K] == offsets_[0] + uint64_t(K) * sizeof(RValue)) && ... && true);
        }(std::make_integer_sequence<int, N>());
        block_ = reinterpret_cast<char*>(i->inlineBoxes);
        fast_ = i;
        nextObject_ = reinterpret_cast<uintptr_t>(object_);
        nextFlagsMask_ = kInstInactive | watchedInstanceFlags_;
    }
    // Off the tested accesses; BindNext takes no instance until the next Bind that tests them. While
    // tested, self is fast_ (BindNext leaves checked_ to this), and the forms above take it from here.
    // What comes after leaving may read any instance, so a step pass doing the update's first walk
    // as it goes (Instance_FirstWalkCatchUp) gives the instances after self their work first.
    void Drop()
    {
        if (fast_) Instance_FirstWalkCatchUp(fast_);
        Forget();
    }
    // A Set of x or y on the tested accesses that keeps the axis's value, after Forget: what Drop
    // and the form above do from there, given the value made a float. What was tested (self an
    // instance of an unmanaged object, ref the built-in Field) holds still, so the form above and
    // its out-of-line way use the value only as float(value), and float(double(f)) is f to the bit
    // (a NaN included: the conversion that made f gave a quiet one, which goes both ways unchanged).
    template <uint8_t Field>
    [[gnu::cold, gnu::noinline]] static void StayPut(CInstance* i, VariableRef& ref, float f)
    {
        Instance_FirstWalkCatchUp(i);
        Code_SetBuiltinReal<Field>(SelfOf(i), ref, double(f));
    }
    // Off the tested accesses with nothing else to run: a Bind's start, where the caller has given
    // what comes next its due. The instance left keeps its link in leftLink_, read before anything
    // else can change it.
    void Forget()
    {
        if (fast_) {
            checked_ = SelfOf(fast_);
            leftLink_ = fast_->ownNext;
        }
        fast_ = nullptr;
        nextObject_ = kNoObject;
        certified_ = false;
        dense_ = false;
        denseView_ = false;
    }

    // The CodeSelf of a tested self: an instance.
    static CodeSelf SelfOf(CInstance* i)
    {
        CodeSelf s(nullptr);
        s.self = s.instance = i;
        return s;
    }

    // What the references' places share: one layout (null when they have none in common) and the
    // presence bits of them all, as of a place epoch.
    struct Places {
        uint64_t epoch = 0;
        const CVarLayout* layout = nullptr;
        uint64_t bits = 0;
    };
    static inline Places s_places;
    // Looks at the references' places afresh for self's layout (a reference that learnt no place has
    // no bit and matches no instance), and at the built-ins named (a reference's built-in changes only
    // when the link prepares it, which starts a new place epoch).
    [[gnu::noinline]] static bool TestPlaces(const CVarLayout* layout)
    {
        const bool shared = (N == 0 || (layout && ((Own.blockLayout == layout && Own.blockBit != 0) && ... && true))) &&
                            Builtins::Hold();
        // Places that do not fit are looked at again on the next run (epoch 0 matches none).
        s_places = {shared ? g_CodePlaceEpoch : 0, layout, (Own.blockBit | ... | 0)};
        return shared;
    }
    template <int K>
    static VariableRef& Ref()
    {
        static_assert(K >= 0 && K < N, "an own variable named on entry");
        VariableRef* const refs[] = {&Own...};
        return *refs[K];
    }
    // The reference's place is still the one tested on entry: it learns another only while something
    // else runs, and the accesses do not come here after that.
    template <int K>
    RValue* Box() const
    {
        if (denseView_) return reinterpret_cast<RValue*>(reinterpret_cast<char*>(fast_) + DenseOffset<K>());
        return reinterpret_cast<RValue*>(block_ + offsets_[K]);
    }
    // In the dense view a box's place from the instance's start: the first box's and a constant (the
    // view holds only while the places are dense and the block is the instance's own). Elsewhere
    // the view is known off where the pass form never enters it, and the accesses count from block_.
    template <int K>
    uint64_t DenseOffset() const { return denseFirst_ + uint64_t(K) * sizeof(RValue); }
    // Whether every own variable named holds a number in the block (its places, offsets_, known to
    // be there): the kind words ORed, one test for all.
    // In the dense view the block is i's own and the places count from i (BindNextCertified).
    bool OwnNumbers(const char* block) const
    {
        return !(KindsOred(block, std::make_integer_sequence<int, N>()) & kKindMask);
    }
    bool OwnNumbersOf(const CInstance* i) const
    {
        if (!denseView_) return OwnNumbers(reinterpret_cast<const char*>(i->ownBlock));
        return !(DenseKindsOred(reinterpret_cast<const char*>(i), std::make_integer_sequence<int, N>()) & kKindMask);
    }
    template <int... K>
    uint32_t KindsOred(const char* block, std::integer_sequence<int, K...>) const
    {
        return (reinterpret_cast<const RValue*>(block + offsets_[K])->kind | ... | 0u);
    }
    template <int... K>
    uint32_t DenseKindsOred(const char* instance, std::integer_sequence<int, K...>) const
    {
        return (reinterpret_cast<const RValue*>(instance + DenseOffset<K>())->kind | ... | 0u);
    }

    CodeSelf checked_;
    // Set by Forget from the instance it leaves (LeftLink); read by no form but a pass's.
    CInstance* leftLink_ = nullptr;
    CInstance* fast_ = nullptr;
    char* block_ = nullptr;
    // The own variables' places in the block, as of the last BindTested (N + 1: an empty array is
    // not allowed).
    uint64_t offsets_[N + 1] = {};
    // As of the last Bind that got past the object's and the room's tests.
    float roomWidth_ = 0, roomHeight_ = 0;
    const CObject* object_ = nullptr;
    uint32_t watchedInstanceFlags_ = 0;
    // What BindNext compares: the object of the last Bind while the accesses are tested, else a
    // value no instance's object has (an object's address is never 1); the instance flags that
    // take an instance off BindNext's way.
    static constexpr uintptr_t kNoObject = 1;
    uintptr_t nextObject_ = kNoObject;
    uint32_t nextFlagsMask_ = ~0u;
    // Set by UseCertificate, cleared with the tested accesses.
    bool certified_ = false;
    // Set by BindTested when the places are dense (Dense()); the view by the pass form that uses it.
    // Both cleared with the tested accesses.
    bool dense_ = false, denseView_ = false;
    uint64_t denseFirst_ = 0;
};
template <VariableRef&... Own>
using CodeUnitSelf = CodeUnitSelfOf<CodeBuiltins<>, Own...>;
