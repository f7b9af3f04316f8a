/*
 * Turns script calls into debug references and overlay controls. A control built-in converts its
 * arguments, looks up the references it shows or edits, fills a DbgControl for each of them and
 * passes it to DebugView_AddControl, which also brings the overlay up. Scripts get views and
 * sections back as pointer-kind handles, and references as ref values with the tag in the upper 32
 * bits and the table index in the lower 32. Two pieces of state live here: the counter that names
 * the globals holding callables, and the queue of font files that waits until
 * DebugView_TakeFontRequests collects it.
 */
#include "runner/function/Function_DebugView.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "runner/debug/DebugRef.h"
#include "runner/debug/DebugView.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/TimeSource.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/instance/VariableAccess.h"
#include "runner/io/IO_Events.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueText.h"
#include "runner/variable/Variable_Instance.h"

using R = RValue;

namespace {

// Goes up by one for each callable stored in a global and is not reset here, so a new button does
// not overwrite the callable of an earlier one.
int32_t s_callableCounter = 0;
// Allocated on first use and never deleted, so the queue stays usable whatever order the statics
// of other files are built and destroyed in.
std::vector<DebugFontRequest>& FontQueue() {
    static auto* q = new std::vector<DebugFontRequest>();
    return *q;
}

// DebugViewGiven: present and not undefined.
bool DebugViewGiven(int32_t argc, const R* a, int32_t i) { return i < argc && a[i].Kind() != VALUE_UNDEFINED; }

// Other kinds give tag 0, which differs from kRefTagDbgRef, so IsDbgRef can be asked about any
// value.
int64_t RefTag(const R& v) { return v.Kind() == VALUE_REF ? (v.v64 >> 32) : 0; }
bool IsDbgRef(const R& v) { return RefTag(v) == kRefTagDbgRef; }

// Opens the overlay with its debug-view window.
void ShowDebugViews() { DebugOverlay_ChangeWindows(kOverlayOpen | kOverlayDebugView, 0); }

// Views and sections reach scripts as pointer values holding their never-reused handles.
void SetHandle(R& r, uint64_t handle) {
    // Whatever the result held is released before its fields are overwritten; afterwards the old
    // content could no longer be reached.
    RValue_Free(&r);
    r.v64 = int64_t(handle);
    r.flags = 0;
    r.kind = VALUE_PTR;
}
// A missing argument or one of another kind becomes handle 0 instead of an error, so the delete
// and exists built-ins need no argument checks of their own.
uint64_t HandleArg(int32_t argc, const R* a) {
    if (argc < 1 || a[0].Kind() != VALUE_PTR) return 0;
    return uint64_t(a[0].v64);
}

// Strings are taken as they are and other kinds are formatted, so a label or a view name may be
// given as a number too.
std::string Text(const R* v) {
    return v->Kind() == VALUE_STRING ? std::string(RValue_StringOrEmpty(v)) : DebugView_TextOf(v);
}

// The reference a dbgref argument names (the getter raises its own error for a bad handle); null
// for an empty place of the table.
DbgRef* RefArg(const R* a, int32_t i) { return DbgRef_Get(KZGRef(a, i, kRefTagDbgRef, DbgRef_Capacity())); }

// The references of a "ref or array" argument: one per valid element of an array (others are
// skipped), else the single reference.
std::vector<DbgRef*> RefsArg(R* a, int32_t i) {
    std::vector<DbgRef*> refs;
    if (a[i].Kind() == VALUE_ARRAY) {
        if (!a[i].arr) return refs;
        for (int32_t k = 0; k < a[i].arr->length; ++k) {
            const R& e = a[i].arr->items[k];
            if (!IsDbgRef(e)) continue;
            // The cast keeps the lower half, the table index: 0x0400000200000005 gives 5. The
            // lookup bypasses the getter, so an empty place is skipped and the rest of the array
            // still counts.
            if (DbgRef* r = DbgRef_Get(int32_t(uint32_t(e.v64)))) refs.push_back(r);
        }
        // An array without one valid element gives an empty list, and the calling built-in then
        // adds no control.
        return refs;
    }
    if (DbgRef* r = RefArg(a, i)) refs.push_back(r);
    return refs;
}

// A callable argument: a dbgref is used directly; a callable value is stored in a new global
// "@@DbgRef<n>@@" and referenced there.
DbgRef* CallableArg(R* a, int32_t i, const char* message) {
    R& v = a[i];
    if (IsDbgRef(v)) return RefArg(a, i);
    const uint32_t k = v.Kind();
    // Strings, undefined and arrays are turned down by kind alone; a number, ref or object still
    // has to pass the callable test.
    const bool kindOk = k == VALUE_REF || k == VALUE_REAL || k == VALUE_OBJECT || k == VALUE_INT32 || k == VALUE_INT64;
    if (!kindOk || !TimeSource_ScriptIsCallable(&v)) {
        VM_Error("%s", message);
        return nullptr;
    }
    // The longest name is 8 + 11 + 2 characters with a full 32-bit number, well within the 48
    // bytes.
    char name[48];
    std::snprintf(name, sizeof name, "@@DbgRef%d@@", s_callableCounter++);
    const int32_t slot = Variable_GetOrAddSlot(name);
    KZObjectBase* global = GC_GetGlobalObject();
    R copy;
    RValue_CopyFrom(&copy, &v);
    // The variable is filled before a reference to it is made, so the reference names a global
    // that already holds the callable.
    Variable_SetValueDirect(global, slot, kDbgRefNoIndex, &copy);
    RValue_Free(&copy);
    return DbgRef_Get(DbgRef_Create(name, global, slot, kDbgRefNoIndex));
}

// The reference may be null: buttons, sprites and plain text lines carry none here and use other
// fields. Fields not set here keep their DbgControl defaults until the caller fills them.
std::unique_ptr<DbgControl> NewControl(DbgControlKind kind, DbgRef* ref, const std::string& label) {
    auto c = std::make_unique<DbgControl>();
    c->kind = kind;
    c->ref = ref;
    c->label = label;
    return c;
}

// The control is handed over first and the overlay opened after it, so adding a control while the
// overlay is hidden shows it again.
void Add(std::unique_ptr<DbgControl> c) {
    DebugView_AddControl(std::move(c));
    ShowDebugViews();
}

// The controls of one kind over a "ref or array" argument with an optional label.
void Simple(int32_t argc, R* a, DbgControlKind kind, int32_t labelAt) {
    if (argc < 1) return;
    // The label is formed once and shared: an array of two references with the label "On" gives
    // two controls, both called "On".
    const std::string label = DebugViewGiven(argc, a, labelAt) ? Text(&a[labelAt]) : std::string();
    for (DbgRef* ref : RefsArg(a, 0)) Add(NewControl(kind, ref, label));
}

// A slider bound: a number truncated into the 32-bit range.
int32_t ToInt32Bound(double d) {
    // NaN and values outside the range are caught before the cast, since converting them to
    // int32_t is undefined behaviour. 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT32_MAX.
    if (std::isnan(d)) return 0;
    if (d >= double(INT32_MAX)) return INT32_MAX;
    if (d <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(d);
}

void Slider(int32_t argc, R* a, bool integer) {
    if (argc < 1) return;
    // DBL_MIN is the smallest positive normal double, not the most negative one, so without a
    // given minimum the lower bound is practically 0. The step stays -1 when none is given.
    double minimum = DBL_MIN, maximum = DBL_MAX, step = -1;
    if (DebugViewGiven(argc, a, 1)) minimum = KZGR(a, 1);
    if (DebugViewGiven(argc, a, 2)) maximum = KZGR(a, 2);
    std::string label;
    if (argc >= 4) {
        if (DebugViewGiven(argc, a, 3)) label = Text(&a[3]);
        if (DebugViewGiven(argc, a, 4)) step = KZGR(a, 4);
    }
    if (integer) {
        // The largest double has no 32-bit value: the integer slider's "no upper limit" is
        // INT32_MAX; the smallest positive double truncates to 0.
        minimum = ToInt32Bound(minimum);
        maximum = maximum == DBL_MAX ? INT32_MAX : ToInt32Bound(maximum);
        // The "not given" step of -1 passes through unchanged, while a fractional step loses its
        // fraction: 0.5 becomes 0.
        step = ToInt32Bound(step);
    }
    for (DbgRef* ref : RefsArg(a, 0)) {
        auto c = NewControl(integer ? DbgControlKind::kSliderInt : DbgControlKind::kSlider, ref, label);
        c->minimum = minimum;
        c->maximum = maximum;
        c->step = step;
        Add(std::move(c));
    }
}

}  // namespace

std::vector<DebugFontRequest> DebugView_TakeFontRequests() {
    std::vector<DebugFontRequest> out;
    // The swap hands over the file bytes without copying them and leaves the queue empty, so each
    // request is delivered once.
    out.swap(FontQueue());
    return out;
}
int32_t DebugView_CallableCounter() { return s_callableCounter; }

// The array index (third argument) is optional: undefined there counts as not given.
void F_ref_create(R& r, CInstance* self, CInstance* other, int32_t argc, R* a) {
    if (argc < 1) {
        VM_Error("Unable to create a ref");
        return;
    }
    // Stays -1 until a reference is made. Leaving with a negative handle keeps the result value
    // untouched.
    int32_t handle = -1;
    // With a dbgref first, the new reference is derived from it, and the kind of the second
    // argument picks how: another dbgref supplies the index, a string names a member, a number is
    // an element index, and nothing at all makes an element without an index.
    if (a[0].Kind() == VALUE_REF && IsDbgRef(a[0])) {
        const int32_t e = KZGRef(a, 0, kRefTagDbgRef, DbgRef_Capacity());
        if (argc >= 2 && a[1].Kind() == VALUE_REF) {
            if (!IsDbgRef(a[1])) {
                VM_Error("argument 1 invalid handle, expecting dbgref got %s", RValue_RefTypeName(RefTag(a[1])));
                return;
            }
            handle = DbgRef_CreateIndexedByRef(e, KZGRef(a, 1, kRefTagDbgRef, DbgRef_Capacity()));
        } else if (argc >= 2 && a[1].Kind() == VALUE_STRING) {
            // The index is for a member that is itself an array: a base reference, "pos" and 2
            // name element 2 of the member pos.
            const int32_t index = DebugViewGiven(argc, a, 2) ? KZGI32(a, 2) : kDbgRefNoIndex;
            handle = DbgRef_CreateMember(e, Variable_GetOrAddSlot(KZGS(a, 1)), index);
        } else if (argc >= 2) {
            // A given third argument replaces the second as the index: 3 and 5 select element 5, 3
            // alone selects element 3. A negative third argument means no index.
            int32_t index = KZGI32(a, 1);
            if (DebugViewGiven(argc, a, 2)) {
                index = KZGI32(a, 2);
                if (index < 0) index = kDbgRefNoIndex;
            }
            handle = DbgRef_CreateElement(e, index);
        } else {
            handle = DbgRef_CreateElement(e, kDbgRefNoIndex);
        }
    } else {
        const int64_t tag = RefTag(a[0]);
        // Among ref values, only instance and object refs can lead to an owner of variables.
        // Values that are not refs pass this test and are read as an object or an id below.
        if (a[0].Kind() == VALUE_REF && tag != kRefTagInstance && tag != kRefTagObject) {
            VM_Error("argument 0 invalid handle, expecting dbgref got %s", RValue_RefTypeName(tag));
            return;
        }
        KZObjectBase* owner = nullptr;
        if (a[0].Kind() == VALUE_OBJECT) {
            owner = a[0].obj;
        } else {
            // The id is resolved as a with statement would do it, relative to self and other. Only
            // the instance current right after Init is used, so an object with several instances
            // gives a reference to one of them.
            CWithIterator it;
            it.Init(KZGI32(a, 0), reinterpret_cast<KZObjectBase*>(self), reinterpret_cast<KZObjectBase*>(other), false);
            owner = it.Current();
        }
        if (argc < 2) {
            VM_Error("Unable to create a ref");
            return;
        }
        std::string name;
        int32_t slot;
        // The variable may be given by name or by slot number. Both end up with a slot and a name,
        // the name being empty when the slot has none.
        if (a[1].Kind() == VALUE_STRING) {
            name = KZGS(a, 1);
            slot = Variable_GetOrAddSlot(name.c_str());
        } else {
            slot = KZGI32(a, 1);
            const char* n = Variable_GetName(slot);
            name = n ? n : "";
        }
        // An index given as a dbgref is handed on as a reference, whereas a number is fixed at
        // creation.
        if (DebugViewGiven(argc, a, 2)) {
            if (IsDbgRef(a[2]))
                handle = DbgRef_CreateWithIndexRef(name.c_str(), owner, slot, KZGRef(a, 2, kRefTagDbgRef, DbgRef_Capacity()));
            else
                handle = DbgRef_Create(name.c_str(), owner, slot, KZGI32(a, 2));
        } else {
            if (!owner) {
                VM_Error("Unable to create a ref");
                return;
            }
            handle = DbgRef_Create(name.c_str(), owner, slot, kDbgRefNoIndex);
        }
    }
    if (handle < 0) return;
    RValue_Free(&r);
    // Packs tag and table index the way RefTag and RefsArg take them apart: handle 5 becomes
    // 0x0400000200000005.
    r.v64 = int64_t((uint64_t(kRefTagDbgRef) << 32) | uint32_t(handle));
    r.flags = 0;
    r.kind = VALUE_REF;
}

void F_dbg_view(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    // The name and the visible flag are read without a count check and rely on this wrapper; the
    // optional arguments are tested against argc one by one.
    BuiltinArgs<2> in(argc, given);
    R* a = in.args;
    const std::string name = Text(&a[0]);
    const bool visible = KZGB(a, 1);
    // A position of -1 stands for "not given"; a missing size becomes 500 by 400.
    const int32_t x = DebugViewGiven(argc, a, 2) ? KZGI32(a, 2) : -1;
    const int32_t y = DebugViewGiven(argc, a, 3) ? KZGI32(a, 3) : -1;
    const int32_t w = DebugViewGiven(argc, a, 4) ? KZGI32(a, 4) : 500;
    const int32_t h = DebugViewGiven(argc, a, 5) ? KZGI32(a, 5) : 400;
    SetHandle(r, DebugView_Create(name.c_str(), visible, x, y, w, h)->handle);
    ShowDebugViews();
}

void F_dbg_section(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    R* a = in.args;
    const std::string name = Text(&a[0]);
    // A section starts open unless the script says otherwise.
    const bool open = DebugViewGiven(argc, a, 1) ? KZGB(a, 1) : true;
    SetHandle(r, DebugView_AddSection(name.c_str(), open)->handle);
    ShowDebugViews();
}

void F_dbg_view_delete(R&, CInstance*, CInstance*, int32_t argc, R* a) { DebugView_Delete(HandleArg(argc, a)); }
void F_dbg_section_delete(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    DebugView_DeleteSection(HandleArg(argc, a));
}
void F_dbg_view_exists(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetBool(&r, DebugView_Exists(HandleArg(argc, a)));
}
void F_dbg_section_exists(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetBool(&r, DebugView_SectionExists(HandleArg(argc, a)));
}

void F_dbg_button(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    if (argc < 2) {
        VM_Error("argument 1 needs to be function");
        return;
    }
    const std::string label = Text(&a[0]);
    // Null comes back after a reported error or for an empty place of the reference table; in both
    // cases no button is added.
    DbgRef* callable = CallableArg(a, 1, "argument 1 needs to be function");
    if (!callable) return;
    // A button has no variable to edit, so its reference is null and the callable travels in a
    // field of its own.
    auto c = NewControl(DbgControlKind::kButton, nullptr, label);
    c->callable = callable;
    c->fullWidth = true;
    c->width = DebugViewGiven(argc, a, 2) ? KZGI32(a, 2) : 150;
    c->height = DebugViewGiven(argc, a, 3) ? KZGI32(a, 3) : 25;
    Add(std::move(c));
}

void F_dbg_sprite_button(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    if (argc < 3) {
        VM_Error("argument 0 needs to be function");
        return;
    }
    DbgRef* callable = CallableArg(a, 0, "argument 0 needs to be function");
    if (!callable) return;
    // Sprite and frame have to be references, not plain numbers. All three references are resolved
    // before the control is built, so a failing one adds no button.
    DbgRef* sprite = RefArg(a, 1);
    DbgRef* frame = RefArg(a, 2);
    if (!sprite || !frame) return;
    auto c = NewControl(DbgControlKind::kSpriteButton, nullptr, std::string());
    c->callable = callable;
    c->sprite = sprite;
    c->frame = frame;
    // The order of this list is the order of the script's arguments 3 to 8: argument 3 fills the
    // width, argument 8 the source height. One that is missing or undefined becomes 0.
    int32_t* fields[] = {&c->width, &c->height, &c->xOffset, &c->yOffset, &c->sourceWidth, &c->sourceHeight};
    for (int32_t k = 0; k < 6; ++k) *fields[k] = DebugViewGiven(argc, a, 3 + k) ? KZGI32(a, 3 + k) : 0;
    // Unlike the six fields above, the two colours keep their DbgControl defaults when they are
    // not given.
    if (DebugViewGiven(argc, a, 9)) c->background = uint32_t(KZGI32(a, 9));
    if (DebugViewGiven(argc, a, 10)) c->tint = uint32_t(KZGI32(a, 10));
    // The label is an identity of the control itself (no text is shown).
    char id[32];
    // The address differs between controls alive at the same time, and moving the unique_ptr into
    // the model does not change it.
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(c.get()));
    c->label = id;
    Add(std::move(c));
}

void F_dbg_checkbox(R&, CInstance*, CInstance*, int32_t argc, R* a) { Simple(argc, a, DbgControlKind::kCheckBox, 1); }
void F_dbg_colour(R&, CInstance*, CInstance*, int32_t argc, R* a) { Simple(argc, a, DbgControlKind::kColour, 1); }
void F_dbg_watch(R&, CInstance*, CInstance*, int32_t argc, R* a) { Simple(argc, a, DbgControlKind::kWatch, 1); }
void F_dbg_slider(R&, CInstance*, CInstance*, int32_t argc, R* a) { Slider(argc, a, false); }
void F_dbg_slider_int(R&, CInstance*, CInstance*, int32_t argc, R* a) { Slider(argc, a, true); }

void F_dbg_drop_down(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    if (argc < 2) return;
    const bool valueArray = a[1].Kind() == VALUE_ARRAY && a[1].arr;
    // A label array moves the control's own label from argument 2 to argument 3, so this test has
    // to come before the label is read.
    const bool labelArray = argc >= 3 && a[2].Kind() == VALUE_ARRAY && a[2].arr;
    if (labelArray && !valueArray) {
        VM_Error("dbg_drop_down :: when value array is not provided, label array is not supported.");
        return;
    }
    std::string label;
    if (labelArray) {
        if (DebugViewGiven(argc, a, 3)) label = Text(&a[3]);
    } else if (DebugViewGiven(argc, a, 2)) {
        label = Text(&a[2]);
    }
    std::vector<std::string> names;
    std::vector<int64_t> numbers;
    // These point into the script's array and are only used until this call returns; the controls
    // get copies.
    std::vector<const R*> values;
    if (valueArray) {
        for (int32_t k = 0; k < a[1].arr->length; ++k) values.push_back(&a[1].arr->items[k]);
        for (size_t k = 0; k < values.size(); ++k) {
            // A label array shorter than the value array is filled up with the values' own text:
            // values 10, 20, 30 with labels "a" and "b" show "a", "b", "30".
            if (labelArray && int32_t(k) < a[2].arr->length) names.push_back(Text(&a[2].arr->items[k]));
            else names.push_back(Text(values[k]));
        }
    } else {
        // The text form fills names and numbers and leaves the values empty; the array form leaves
        // the numbers empty. A control therefore never carries both.
        const std::string text = Text(&a[1]);
        DebugView_ParseItems(text.c_str(), &names, &numbers);
    }
    for (DbgRef* ref : RefsArg(a, 0)) {
        auto c = NewControl(DbgControlKind::kDropDown, ref, label);
        c->itemNames = names;
        c->itemNumbers = numbers;
        for (const R* v : values) {
            // Each control gets its own copy of the values, so several references sharing one list
            // do not share its storage.
            c->itemValues.emplace_back();
            RValue_CopyFrom(&c->itemValues.back(), v);
        }
        Add(std::move(c));
    }
}

void F_dbg_text_input(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    if (argc < 1) return;
    const std::string label = DebugViewGiven(argc, a, 1) ? Text(&a[1]) : std::string();
    const std::string type = DebugViewGiven(argc, a, 2) ? Text(&a[2]) : std::string("s");
    int32_t kind = kDbgTextString;
    // Only the first letter counts, so "r" and "real" both mean a real number. An empty type or an
    // unknown letter falls back to a string.
    switch (type.empty() ? 's' : type[0]) {
        case 'd':
        case 'i': kind = kDbgTextInteger; break;
        case 'f':
        case 'g':
        case 'r': kind = kDbgTextReal; break;
        default: break;
    }
    for (DbgRef* ref : RefsArg(a, 0)) {
        auto c = NewControl(DbgControlKind::kTextInput, ref, label);
        c->textType = kind;
        // All zero bytes, so the edit buffer starts as an empty C string of fixed size.
        c->buffer.assign(1024, 0);
        Add(std::move(c));
    }
}

namespace {
// A text line or separator: a string makes one without a reference, references one each labelled
// with the reference's name.
void TextLines(int32_t argc, R* a, DbgControlKind kind, float alignment) {
    if (argc < 1) return;
    auto make = [&](DbgRef* ref, const std::string& text) {
        auto c = NewControl(kind, ref, text);
        c->fullWidth = true;
        c->alignment = alignment;
        Add(std::move(c));
    };
    // Strings are tested first because everything else goes to RefsArg, which expects a reference
    // or an array of them.
    if (a[0].Kind() == VALUE_STRING) {
        make(nullptr, Text(&a[0]));
        return;
    }
    for (DbgRef* ref : RefsArg(a, 0)) make(ref, ref->name);
}
}  // namespace

void F_dbg_text(R&, CInstance*, CInstance*, int32_t argc, R* a) { TextLines(argc, a, DbgControlKind::kText, 0); }

void F_dbg_text_separator(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    const int32_t kind = DebugViewGiven(argc, a, 1) ? KZGI32(a, 1) : 0;
    // The alignment is a fraction: 1 gives 0.5, 2 gives 1.0 and any other number gives 0.
    TextLines(argc, a, DbgControlKind::kTextSeparator, kind == 1 ? 0.5f : kind == 2 ? 1.0f : 0.0f);
}

void F_dbg_sprite(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    if (argc < 2) return;
    const std::string label = DebugViewGiven(argc, a, 2) ? Text(&a[2]) : std::string();
    const int32_t w = DebugViewGiven(argc, a, 3) ? KZGI32(a, 3) : -1;
    const int32_t h = DebugViewGiven(argc, a, 4) ? KZGI32(a, 4) : -1;
    std::vector<std::pair<DbgRef*, DbgRef*>> pairs;
    // Pairing needs arrays on both sides; any other mix is read as two single references.
    if (a[0].Kind() == VALUE_ARRAY && a[1].Kind() == VALUE_ARRAY) {
        // Each list drops its invalid elements before pairing, so positions count among the valid
        // ones: sprites a, 5, b with frames f, g, h give a with f and b with g. The shorter list
        // sets the number of pairs.
        const std::vector<DbgRef*> sprites = RefsArg(a, 0), frames = RefsArg(a, 1);
        for (size_t k = 0; k < sprites.size() && k < frames.size(); ++k) pairs.emplace_back(sprites[k], frames[k]);
    } else {
        DbgRef* sprite = RefArg(a, 0);
        DbgRef* frame = RefArg(a, 1);
        if (sprite && frame) pairs.emplace_back(sprite, frame);
    }
    for (auto [sprite, frame] : pairs) {
        // An empty label counts as none, and the sprite reference's name is shown instead.
        auto c = NewControl(DbgControlKind::kSprite, nullptr, label.empty() ? sprite->name : label);
        c->sprite = sprite;
        c->frame = frame;
        c->width = w;
        c->height = h;
        Add(std::move(c));
    }
}

void F_dbg_same_line(R&, CInstance*, CInstance*, int32_t, R*) {
    auto c = NewControl(DbgControlKind::kSameLine, nullptr, std::string());
    c->fullWidth = true;
    Add(std::move(c));
}

// The file is looked for in the save area, then in the bundle; a missing one does nothing.
void F_dbg_add_font_glyphs(R&, CInstance*, CInstance*, int32_t argc, R* a) {
    if (argc < 1) return;
    const std::string path = File_ResolveExisting(KZGS(a, 0));
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    DebugFontRequest req;
    // The whole file is read now, so the later font build does not depend on the file still being
    // there.
    req.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    req.size = DebugViewGiven(argc, a, 1) ? KZGF(a, 1) : 8.0f;
    req.ranges = DebugViewGiven(argc, a, 2) ? KZGI32(a, 2) : -1;
    FontQueue().push_back(std::move(req));
}

// The overlay answers through the queries it installs in the input module (false while hidden).
void F_is_keyboard_used_debug_overlay(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetBool(&r, IO_OverlayKeyboardUsed()); }
void F_is_mouse_over_debug_overlay(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetBool(&r, IO_OverlayMouseOver()); }
