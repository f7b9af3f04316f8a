// The highlighted card classes: the classes the selected card concerns, with the kind of
// highlight, published into one global set that expires by itself when nobody refreshes it (the
// timer object's Begin Step clears it at the third step after the last add).
#include "game/cards/Cards.h"
#include "game/core/Units.h"

namespace game {

Global classes_em_destaque("classes_em_destaque"), classes_em_destaque_tipo("classes_em_destaque_tipo");
Global classes_em_destaque_downtime("classes_em_destaque_downtime");

namespace destaque {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_union("array_union");
Builtin b_array_unique("array_unique"), b_array_contains("array_contains");
Global g_classes_em_destaque_add("classes_em_destaque_add"), g_classes_em_destaque_check("classes_em_destaque_check");

constexpr double kExpiry = 2;

bool Contains(CInstance* self, const RValue& set, const RValue& value)
{
    return CallReal(self, nullptr, b_array_contains, {set, value}) > 0.5;
}

}  // namespace
}  // namespace destaque

using namespace destaque;

// (classes, kind, clear = true): one class or an array of them joins the set (which is emptied first
// when clearing); the set keeps each class once and takes the kind.
RValue& classes_em_destaque_add(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& classes = Param(argc, args, 0);
    const RValue& limpar = Param(argc, args, 2);
    if (RValue_Kind(&limpar) == VALUE_UNDEFINED || Truthy(limpar)) SetGlobal(classes_em_destaque, Call(self, nullptr, b_array_create, {0}));
    RValue set = GetGlobal(classes_em_destaque);
    if (RValue_Kind(&classes) == VALUE_ARRAY) set = Call(self, nullptr, b_array_union, {set, classes});
    else Call(self, nullptr, b_array_push, {set, classes});
    SetGlobal(classes_em_destaque, Call(self, nullptr, b_array_unique, {set}));
    SetGlobal(classes_em_destaque_tipo, Param(argc, args, 1));
    SetGlobal(classes_em_destaque_downtime, 0);
    RValue_SetUndefined(&result);
    return result;
}

// (classes, kind): whether the set is of that kind and holds the class, or one of the array's.
RValue& classes_em_destaque_check(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& classes = Param(argc, args, 0);
    bool found = false;
    if (Equal(GetGlobal(classes_em_destaque_tipo), Param(argc, args, 1))) {
        const RValue set = GetGlobal(classes_em_destaque);
        if (RValue_Kind(&classes) == VALUE_ARRAY) {
            for (int32_t i = 0, n = LengthOf(classes); i < n && !found; ++i) found = Contains(self, set, ElementOf(classes, i));
        } else {
            found = Contains(self, set, classes);
        }
    }
    RValue_SetBool(&result, found);
    return result;
}

// The expiry: the clearing repeats every step until the next add resets the count.
void obj_classes_em_destaque_begin_step(CInstance* self, CInstance*)
{
    if (GetGlobalReal(classes_em_destaque_downtime) >= kExpiry) {
        SetGlobal(classes_em_destaque, Call(self, nullptr, b_array_create, {0}));
        SetGlobal(classes_em_destaque_tipo, 0);
    } else {
        SetGlobal(classes_em_destaque_downtime, GetGlobalReal(classes_em_destaque_downtime) + 1);
    }
}

RValue& global_scr_classes_em_destaque(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    SetGlobal(classes_em_destaque, Call(self, nullptr, b_array_create, {0}));
    SetGlobal(classes_em_destaque_tipo, 0);
    SetGlobal(classes_em_destaque_downtime, 0);
    BindGlobal(g_classes_em_destaque_add, &classes_em_destaque_add);
    BindGlobal(g_classes_em_destaque_check, &classes_em_destaque_check);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
