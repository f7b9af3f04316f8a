// The struct a script reads a player's input from, and mock input (see RollbackInput.h).
#include <unordered_map>

#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/multiplayer/RollbackInputState.h"
#include "runner/run/Console.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"

namespace {

// The member names a definition gives a struct, as variable slots, each once; and per entry the
// members it writes. Made again when the definition or the variable registry changes, so a struct
// is built without looking a name up.
struct MemberTable {
    // Both stamps start at all ones while the state's version starts at 0, so the first call of
    // Members builds the table.
    uint32_t version = ~0u;
    uint32_t epoch = ~0u;
    std::vector<int32_t> slots;
    struct Entry {
        // Indices into slots, not slots themselves. Pressed and released stay -1 for triggers,
        // sticks and mouse coordinates.
        int32_t state = -1, pressed = -1, released = -1;
    };
    std::vector<Entry> entries;
};

MemberTable g_members;
InputValueMap g_values;

const MemberTable& Members()
{
    const RollbackInputState& st = RollbackInput_State();
    MemberTable& t = g_members;
    if (t.version == st.definitionVersion && t.epoch == g_VariableNamesEpoch) return t;
    t.slots.clear();
    t.entries.clear();
    std::unordered_map<int32_t, int32_t> index;
    // Gives a name one index however often it is bound: with only "left" defined, on two keys,
    // slots holds left, left_pressed and left_released once, and both entries carry 0, 1 and 2.
    auto member = [&](const std::string& name) {
        const int32_t slot = Variable_GetOrAddSlot(name.c_str());
        auto [at, fresh] = index.emplace(slot, int32_t(t.slots.size()));
        if (fresh) t.slots.push_back(slot);
        return at->second;
    };
    for (const InputDefinitionEntry& e : st.definition) {
        MemberTable::Entry m;
        m.state = member(e.label);
        if (RollbackInput_IsOneBit(RollbackInput_Classify(e.constant))) {
            m.pressed = member(e.label + "_pressed");
            m.released = member(e.label + "_released");
        }
        t.entries.push_back(m);
    }
    // Stamped after the names are resolved, so an epoch that moves while slots are being added
    // does not make the next call rebuild.
    t.version = st.definitionVersion;
    t.epoch = g_VariableNamesEpoch;
    return t;
}

}  // namespace

void InputValueMap::Start(int32_t memberCount)
{
    m_values.assign(size_t(memberCount), 0.0f);
    m_has.assign(size_t(memberCount), 0);
}

// Needs a table brought up to date by Members, since member indexes g_members. A 0 may be
// overwritten, anything else stays: two keys on one label reading 0 then 1 give 1, and so do 1
// then 0. State, pressed and released merge separately, so one key held and another just let go
// give both a state of 1 and a released of 1.
void RollbackInput_MergeValue(KZObjectBase* s, InputValueMap& map, int32_t member, float value)
{
    // A value other than 0 already there wins (a NaN counts as other than 0).
    if (map.Has(member) && map.Get(member) != 0.0f) return;
    s->AddSlotReal(g_members.slots[size_t(member)], double(value), kInputMemberFlags);
    map.Set(member, value);
}

KZObjectBase* RollbackInput_GetStruct(int32_t playerId, bool mock)
{
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(s);
    const RollbackInputState& st = RollbackInput_State();
    const InputBlock* cur = RollbackInput_GetPlayerBlock(playerId, false);
    const InputBlock* prev = RollbackInput_GetPlayerBlock(playerId, true);
    if (playerId < 0 || playerId >= st.playerCount || !cur || !prev) {
        VM_Error("Input player_id %d is out of range.", playerId);
        return s;
    }
    const MemberTable& t = Members();
    s->ReserveMembers(int32_t(t.slots.size()));
    g_values.Start(int32_t(t.slots.size()));
    int32_t position = 0;
    for (size_t k = 0; k < st.definition.size(); ++k) {
        const int32_t c = st.definition[k].constant;
        const MemberTable::Entry& m = t.entries[k];
        // Each case must advance position by exactly one field width, even if its value loses the
        // merge, or all later entries would read the wrong bits.
        switch (RollbackInput_Classify(c)) {
        case InputClass::PadTrigger:
            // A trigger at 0.5 was sampled as 125 and comes back as 125 / 250 = 0.5.
            RollbackInput_MergeValue(s, g_values, m.state, float(RollbackInput_ReadField(*cur, c, &position)) / 250.0f);
            break;
        case InputClass::PadAxis: {
            const float field = float(RollbackInput_ReadField(*cur, c, &position));
            // A centred stick was sampled as 250, and 250 / 500 x 2 - 1 gives 0 again.
            RollbackInput_MergeValue(s, g_values, m.state, field / 500.0f * 2.0f - 1.0f);
            break;
        }
        case InputClass::MouseRoom:
        case InputClass::MouseWindow:
            // The signed cast restores room coordinates left of or above the origin: 0xFFFFFFFF
            // reads as -1. A 14-bit window field cannot turn negative.
            RollbackInput_MergeValue(s, g_values, m.state, float(int32_t(RollbackInput_ReadField(*cur, c, &position))));
            break;
        default: {
            // Both blocks are read at the same bit, so the first read advances a copy and the
            // second advances position itself.
            int32_t at = position;
            const bool now = RollbackInput_ReadField(*cur, c, &at) != 0;
            const bool before = RollbackInput_ReadField(*prev, c, &position) != 0;
            RollbackInput_MergeValue(s, g_values, m.state, now ? 1.0f : 0.0f);
            RollbackInput_MergeValue(s, g_values, m.pressed, now && !before ? 1.0f : 0.0f);
            RollbackInput_MergeValue(s, g_values, m.released, !now && before ? 1.0f : 0.0f);
            break;
        }
        }
    }
    if (mock) {
        // Runs last and bypasses the value map, so a mock label replaces even a value other than 0
        // from the blocks.
        auto list = st.mock.find(playerId);
        if (list != st.mock.end())
            for (const InputDefinitionEntry& e : list->second) RollbackInput_ApplyMockEntry(s, e);
    }
    return s;
}

void RollbackInput_DefineMock(int32_t playerId, KZObjectBase* mock)
{
    if (!mock || !mock->varMap) {
        VM_Error("Empty mock input definition for player_id %d.", playerId);
        return;
    }
    std::vector<InputDefinitionEntry> list;
    const SlotMap& map = *mock->varMap;
    for (int32_t i = 0; i < map.capacity; ++i) {
        const SlotMap::Entry& e = map.entries[i];
        // The map is a hash table walked by position: free places and unset members are passed
        // over.
        if (e.hash == 0 || !e.value || e.value->Kind() == VALUE_UNSET) continue;
        if (e.value->Kind() != VALUE_REAL) {
            VM_Error("Mock definition contains non-real value.");
            return;  // the player's earlier list stays
        }
        const char* label = Variable_GetName(e.key);
        const int32_t constant = Real_TruncToInt32(e.value->val);
        KZ_DEBUG_PRINTF("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label, constant,
                        playerId);
        // Repeated constants are kept, unlike in the main definition.
        list.push_back({label, constant});
    }
    RollbackInput_State().mock[playerId] = std::move(list);
}
