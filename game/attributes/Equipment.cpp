// What the equipment and effect scripts share: the form of a period, the call of a stored behaviour
// on its instance, the content row of an id, the row copy, the [player][form] lists, the behaviour
// tables' start-up and lookup, and the edits of an accumulator's change lists.
#include "game/attributes/Equipment.h"

#include "game/attributes/Attributes.h"
#include "game/core/Utilities.h"

namespace game {
namespace equipment {
namespace {

Builtin b_ds_map_find_value("ds_map_find_value"), b_show_debug_message("show_debug_message");
Builtin b_string_digits("string_digits"), b_real("real"), b_ds_map_create("ds_map_create"), b_ds_map_set("ds_map_set");
Builtin b_variable_instance_get("variable_instance_get"), b_array_create("array_create"), b_array_set("array_set");
Builtin b_array_push("array_push"), b_array_delete("array_delete");
Variable v_id("id");

namespace k {
const Const dia{"Dia"};
}

}  // namespace

int32_t FormOf(const RValue& period) { return Equal(period, k::dia) ? 0 : 1; }

void CallBehaviour(CInstance* caller, const RValue& behaviour, const RValue& target)
{
    if (RValue_Kind(&behaviour) == VALUE_OBJECT) CallRequiredBehaviour(caller, behaviour, target);
}

void CallRequiredBehaviour(CInstance* caller, const RValue& behaviour, const RValue& target)
{
    // The call takes the address of this local copy, since `behaviour` arrives as a const
    // reference.
    RValue method = behaviour;
    // The id is read inside the body, from s, so the argument names the instance the behaviour
    // runs on and not the caller.
    With(caller, nullptr, target, [&](CInstance* s, CInstance* o) {
        RValue id = Get(s, v_id), ignored;
        RValue* args[] = {&id};
        VM_CallMethod(s, o, &ignored, 1, &method, args);
    });
}

RValue RowOf(CInstance* self, const RValue& id)
{
    if (RValue_Kind(&id) != VALUE_STRING) return id;
    // string_digits drops everything but digits, so "IT003" becomes "003" and then the number 3.
    // Digits from separate places run together: "A1B2" gives 12.
    return Call(self, nullptr, b_real, {Call(self, nullptr, b_string_digits, {id})});
}

void Append(CInstance* self, const Global& lists, const RValue& player, int32_t form, const RValue& instance)
{
    const RValue all = GetGlobal(lists);
    // The push changes the inner list in place, so the global needs no writing back. Only the
    // player index goes through CheckedElement; form must already be 0 or 1, as FormOf gives it.
    Call(self, nullptr, b_array_push, {ElementOf(CheckedElement(all, RValue_ToInt32(&player)), form), instance});
}

void NewTable(CInstance* self, const Global& table, std::initializer_list<std::pair<const Const*, CompiledScriptFn>> entries)
{
    const RValue map = Call(self, nullptr, b_ds_map_create);
    SetGlobal(table, map);
    // A name listed twice keeps its last function, because ds_map_set overwrites.
    for (const auto& [name, fn] : entries) Call(self, nullptr, b_ds_map_set, {map, *name, Method(fn)});
}

RValue NewPair(CInstance* self)
{
    RValue pair = Call(self, nullptr, b_array_create, {2});
    // Each half gets its own array_create call. Passing one empty array as the fill value would
    // make both halves the same list, and a day entry would show up at night.
    for (int32_t f = 0; f < 2; ++f) SetElement(pair, f, Call(self, nullptr, b_array_create, {0}));
    return pair;
}

RValue ChangeList(CInstance* self, int accumulator, const RValue& player, int32_t form, const RValue& type)
{
    const RValue lists = GetGlobal(*attributes::g_lists[accumulator]);
    const RValue& forms = CheckedElement(lists, RValue_ToInt32(&player));
    const RValue& types = CheckedElement(forms, form);
    const int32_t t = RValue_ToInt32(&type);
    RValue list = CheckedElement(types, t);
    // A slot still holding -1 gets its list here. It is stored in the same nested array the global
    // holds, so what the caller later pushes to the returned list is seen by the accumulator.
    if (RValue_Kind(&list) != VALUE_ARRAY) {
        list = Call(self, nullptr, b_array_create, {0});
        Call(self, nullptr, b_array_set, {types, t, list});
    }
    return list;
}

// Like the two removals below, this edits only the list. The folded value stays as it was until
// the caller runs the accumulator's update for that slot.
void AppendChange(CInstance* self, const RValue& list, const RValue& source, const RValue& value)
{
    RValue change = Call(self, nullptr, b_array_create, {2});
    SetElement(change, 0, source);
    SetElement(change, 1, value);
    Call(self, nullptr, b_array_push, {list, change});
}

void RemoveChange(CInstance* self, CInstance* other, const RValue& list, const RValue& source, const RValue& value)
{
    // The pair serves only as a search key. With [[7, 2], [7, 2], [7, 3]], removing source 7 and
    // value 2 leaves [[7, 3]], so a source that added the same change twice loses both.
    RValue change = Call(self, nullptr, b_array_create, {2});
    SetElement(change, 0, source);
    SetElement(change, 1, value);
    CallFn(self, other, &array_remove, {list, change});
}

void RemoveFirstChangeOf(CInstance* self, const RValue& list, const RValue& source)
{
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i)
        if (Equal(ElementOf(*ElementAt(list, i), 0), source)) {
            // Deleting shifts the later records down and makes n too large, so the loop must end
            // here. With [[7, 2], [7, 3]], source 7 loses [7, 2] and keeps [7, 3].
            Call(self, nullptr, b_array_delete, {list, i, 1});
            return;
        }
}

RValue VariableOf(CInstance* self, const RValue& instance, const Const& name)
{
    return Call(self, nullptr, b_variable_instance_get, {instance, name});
}

RValue Lookup(CInstance* self, const Global& table, const RValue& name)
{
    return Call(self, nullptr, b_ds_map_find_value, {GetGlobal(table), name});
}

void CallOnSelf(CInstance* self, CInstance* other, const RValue& behaviour)
{
    if (RValue_Kind(&behaviour) != VALUE_OBJECT) return;
    // No With is needed, as self is already the instance; other is passed through unchanged.
    RValue method = behaviour, id = Get(self, v_id), ignored;
    RValue* args[] = {&id};
    VM_CallMethod(self, other, &ignored, 1, &method, args);
}

void RemoveFromForms(CInstance* self, const Global& lists, const RValue& player, const RValue& instance)
{
    // Held by value because the GetGlobal temporary ends with this statement, while the loop still
    // needs the player's pair.
    const RValue forms = CheckedElement(GetGlobal(lists), RValue_ToInt32(&player));
    for (int32_t f = 0; f < 2; ++f) CallFn(self, nullptr, &array_remove, {CheckedElement(forms, f), instance});
}

void Say(CInstance* self, const RValue& line) { Call(self, nullptr, b_show_debug_message, {line}); }

RValue NoSpritePair(CInstance* self)
{
    RValue pair = Call(self, nullptr, b_array_create, {2, -1});
    // array_create fills both places with -1, giving [-1, -1]; this turns the second into -2.
    StoreElement(pair, 1, -2);
    return pair;
}

}  // namespace equipment
}  // namespace game
