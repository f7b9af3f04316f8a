// The attribute accumulators. One implementation serves the three instances (passive items,
// temporary effects, modifiers); each keeps its own two globals and its own reset, update and get
// scripts, bound by its own script file's global script, and shares no state with the others.
#include "game/attributes/Attributes.h"

#include <cstring>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueOps.h"

namespace game {

Fold Atributo_Fold(int32_t identifier)
{
    using enum Fold;
    static constexpr Fold kFolds[ATRIBUTO_COUNT] = {
        None,    Sum,     Sum,     Sum,     Product, Product, Sum, Product, Product, Sum, Product, Product, Product, Product,
        Sum,     Product, Product, Sum,     Sum,     None,    Sum, Sum,     Sum,     Sum, Sum,     Sum,     Sum};
    return identifier >= 0 && identifier < ATRIBUTO_COUNT ? kFolds[identifier] : None;
}

namespace attributes {

#define KZ_ATTRIBUTE_INSTANCE_GLOBALS(e, file, lists, finals, reset, update, get) \
    Global g_##lists(#lists), g_##finals(#finals), g_##reset(#reset), g_##update(#update), g_##get(#get);
KZ_ATTRIBUTE_ACCUMULATORS(KZ_ATTRIBUTE_INSTANCE_GLOBALS)
#undef KZ_ATTRIBUTE_INSTANCE_GLOBALS
#define KZ_ATTRIBUTE_INSTANCE_LISTS(e, file, lists, finals, reset, update, get) &g_##lists,
Global* const g_lists[] = {KZ_ATTRIBUTE_ACCUMULATORS(KZ_ATTRIBUTE_INSTANCE_LISTS)};
#undef KZ_ATTRIBUTE_INSTANCE_LISTS
#define KZ_ATTRIBUTE_INSTANCE_FINALS(e, file, lists, finals, reset, update, get) &g_##finals,
Global* const g_finals[] = {KZ_ATTRIBUTE_ACCUMULATORS(KZ_ATTRIBUTE_INSTANCE_FINALS)};
#undef KZ_ATTRIBUTE_INSTANCE_FINALS

namespace {

Builtin b_array_create("array_create"), b_array_set("array_set");

constexpr int32_t kSlots = 4, kHalves = 2;
constexpr double kNeverFolded = -314, kNoList = -1;

namespace k {
const Const noite{"Noite"};
}

// A new [day, night] pair of arrays of one entry per identifier, each filled with `fill`.
RValue NewHalves(CInstance* self, double fill)
{
    RValue pair = Call(self, nullptr, b_array_create, {kHalves});
    for (int32_t half = 0; half < kHalves; ++half)
        SetElement(pair, half, Call(self, nullptr, b_array_create, {ATRIBUTO_COUNT, fill}));
    return pair;
}

// outer[index] as an array to write into: a new empty one put there when it holds something else.
RValue InnerForWrite(CInstance* self, const RValue& outer, int32_t index)
{
    RValue inner = ElementOf(outer, index);
    if (RValue_Kind(&inner) != VALUE_ARRAY) {
        inner = Call(self, nullptr, b_array_create, {0});
        Call(self, nullptr, b_array_set, {outer, index, inner});
    }
    return inner;
}

// Refolds both halves of one player slot: every folded identifier's list (a list never started
// counts as empty) into its sum from 0 or product from 1, stored in the final values unrounded.
void Update(CInstance* self, int instance, const RValue& slotArg)
{
    const int32_t slot = RValue_ToInt32(&slotArg);
    const RValue lists = GetGlobal(*g_lists[instance]), finals = GetGlobal(*g_finals[instance]);
    const RValue& slotLists = CheckedElement(lists, slot);
    const RValue slotFinals = InnerForWrite(self, finals, slot);
    for (int32_t half = 0; half < kHalves; ++half) {
        const RValue& halfLists = CheckedElement(slotLists, half);
        const RValue halfFinals = InnerForWrite(self, slotFinals, half);
        for (int32_t id = 1; id < ATRIBUTO_COUNT; ++id) {
            const Fold fold = Atributo_Fold(id);
            if (fold == Fold::None) continue;
            RValue v;
            RValue_SetReal(&v, fold == Fold::Sum ? 0 : 1);
            const RValue& list = CheckedElement(halfLists, id);
            if (RValue_Kind(&list) == VALUE_ARRAY) {
                const int32_t n = LengthOf(list);
                for (int32_t i = 0; i < n; ++i) {
                    const RValue& value = CheckedElement(CheckedElement(list, i), 1);
                    if (fold == Fold::Sum) RValue_AddAssign(&v, &value);
                    else RValue_MulAssign(&v, &value);
                }
            }
            Call(self, nullptr, b_array_set, {halfFinals, id, v});
        }
    }
}

// Fresh lists (no list started) for every slot, each slot refolded at once.
void Reset(CInstance* self, int instance)
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        SetGlobalAt(*g_lists[instance], slot, NewHalves(self, kNoList));
        RValue n;
        RValue_SetReal(&n, slot);
        Update(self, instance, n);
    }
}

// The folded value as stored, read in place (every final value a hit works out asks three).
const RValue& Stored(int instance, int32_t slot, int32_t half, int32_t id, RValue& finals)
{
    const RValue* stored = GlobalIn(*g_finals[instance]);
    if (!stored) {
        finals = GetGlobal(*g_finals[instance]);
        stored = &finals;
    }
    return CheckedElement(CheckedElement(CheckedElement(*stored, slot), half), id);
}

// The folded value as stored: only the exact text "Noite" reads the night half.
RValue Get(int instance, int argc, RValue** args)
{
    const int32_t slot = RValue_ToInt32(&Param(argc, args, 0));
    const int32_t half = IsNight(Param(argc, args, 1)) ? 1 : 0;
    const int32_t id = RValue_ToInt32(&Param(argc, args, 2));
    RValue finals;
    return Stored(instance, slot, half, id, finals);
}

// The script file's body: every slot's final values -314 (nothing folded before the first reset),
// its lists unstarted; then the three scripts bound to their globals.
void Start(CInstance* self, int instance)
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        SetGlobalAt(*g_finals[instance], slot, NewHalves(self, kNeverFolded));
        SetGlobalAt(*g_lists[instance], slot, NewHalves(self, kNoList));
    }
}

}  // namespace

// A text compares by content, as Equal compares two texts (every read of a final value asks this);
// any other kind through Equal.
bool IsNight(const RValue& period)
{
    if (const char* text = RValue_StringOrNull(&period)) return std::strcmp(text, k::noite.Text()) == 0;
    return Equal(period, k::noite);
}

double Accumulated(Accumulator instance, const RValue& slot, bool night, int32_t id)
{
    const int32_t s = RValue_ToInt32(&slot);
    RValue finals;
    return Real(Stored(instance, s, night ? 1 : 0, id, finals));
}

void AccumulatedAll(const RValue& slot, bool night, int32_t id, double (&values)[kAccumulatorCount])
{
    const int32_t s = RValue_ToInt32(&slot);
    for (int instance = 0; instance < kAccumulatorCount; ++instance) {
        RValue finals;
        values[instance] = Real(Stored(instance, s, night ? 1 : 0, id, finals));
    }
}
}  // namespace attributes

#define KZ_ATTRIBUTE_DEFINE_INSTANCE(e, file, lists, finals, reset, update, get)                    \
    RValue& reset(CInstance* self, CInstance*, RValue& result, int, RValue**)                       \
    {                                                                                              \
        attributes::Reset(self, attributes::e);                                                    \
        RValue_SetUndefined(&result);                                                              \
        return result;                                                                             \
    }                                                                                              \
    RValue& update(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)            \
    {                                                                                              \
        attributes::Update(self, attributes::e, Param(argc, args, 0));                             \
        RValue_SetUndefined(&result);                                                              \
        return result;                                                                             \
    }                                                                                              \
    RValue& get(CInstance*, CInstance*, RValue& result, int argc, RValue** args)                    \
    {                                                                                              \
        result = attributes::Get(attributes::e, argc, args);                                       \
        return result;                                                                             \
    }                                                                                              \
    RValue& file(CInstance* self, CInstance*, RValue& result, int, RValue**)                        \
    {                                                                                              \
        attributes::Start(self, attributes::e);                                                    \
        BindGlobal(attributes::g_##reset, &reset);                                                 \
        BindGlobal(attributes::g_##update, &update);                                               \
        BindGlobal(attributes::g_##get, &get);                                                     \
        RValue_SetUndefined(&result);                                                              \
        return result;                                                                             \
    }
KZ_ATTRIBUTE_ACCUMULATORS(KZ_ATTRIBUTE_DEFINE_INSTANCE)
#undef KZ_ATTRIBUTE_DEFINE_INSTANCE

}  // namespace game
