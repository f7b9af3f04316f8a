// The input definition, the blocks and their bit fields (see RollbackInput.h).
#include "runner/multiplayer/RollbackInput.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/multiplayer/RollbackInputState.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"

namespace {

// The widths that are not one bit: the number of binary digits of the largest value each field
// holds (250 for triggers, 500 for sticks, 16000 for window coordinates).
constexpr int32_t BitLength(uint32_t v)
{
    // Counts the shifts until nothing is left: 250 takes eight, and 0 gives a width of 0.
    int32_t n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}
constexpr int32_t kTriggerBits = BitLength(250);
constexpr int32_t kAxisBits = BitLength(500);
constexpr int32_t kWindowBits = BitLength(16000);
static_assert(kTriggerBits == 8 && kAxisBits == 9 && kWindowBits == 14);

// The one input state. A definition has to be installed before RollbackInput_SetPlayerCount, which
// sizes the blocks from bytesPerPlayer; installing another later does not resize them.
RollbackInputState g_input;

}  // namespace

RollbackInputState& RollbackInput_State() { return g_input; }

// ---- blocks ----

InputBlock::~InputBlock() { KZ_FREE(m_data); }

InputBlock::InputBlock(InputBlock&& other) noexcept : m_data(other.m_data), m_size(other.m_size)
{
    // The source is emptied so that two blocks do not free the same buffer.
    other.m_data = nullptr;
    other.m_size = 0;
}

InputBlock& InputBlock::operator=(InputBlock&& other) noexcept
{
    // Moving a block onto itself would otherwise free the buffer it is meant to keep.
    if (this != &other) {
        KZ_FREE(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void InputBlock::Resize(int32_t size)
{
    if (size < 0) size = 0;
    // An unchanged size keeps the bytes as they are. Any other size replaces the buffer and
    // carries nothing over, and size 0 holds a null pointer.
    if (size == m_size) return;
    KZ_FREE(m_data);
    m_data = size > 0 ? static_cast<uint8_t*>(KZ_CALLOC(size_t(size))) : nullptr;
    m_size = size;
}

// ---- constants ----

InputClass RollbackInput_Classify(int32_t c)
{
    if (c >= 1 && c <= 5) return InputClass::MouseButton;
    // Must come before the pad button test, whose range includes both trigger constants; they
    // would otherwise shrink from 8 bits to 1.
    if (c == 32775 || c == 32776) return InputClass::PadTrigger;
    if (c >= 32769 && c <= 32784) return InputClass::PadButton;
    if (c >= 32785 && c <= 32788) return InputClass::PadAxis;
    if (c == 40960 || c == 40961) return InputClass::MouseRoom;
    if (c == 40962 || c == 40963) return InputClass::MouseWindow;
    if (c == 40964 || c == 40965) return InputClass::Wheel;
    // Nothing is rejected: a constant outside the ranges above, even 0 or a negative one, counts
    // as a one-bit key.
    return InputClass::Key;
}

int32_t RollbackInput_FieldWidth(int32_t constant)
{
    switch (RollbackInput_Classify(constant)) {
    case InputClass::PadTrigger: return kTriggerBits;
    case InputClass::PadAxis: return kAxisBits;
    case InputClass::MouseRoom: return 32;
    case InputClass::MouseWindow: return kWindowBits;
    default: return 1;
    }
}

// ---- the definition ----

bool RollbackInput_CompareDefinitions(const InputDefinitionEntry& a, const InputDefinitionEntry& b)
{
    // Field order depends on the constant alone, not on the label or the order of slots in the
    // script's struct. The builder refuses duplicates, so a script's definition has no ties.
    return a.constant < b.constant;
}

void RollbackInput_SortDefinitions()
{
    std::sort(g_input.definition.begin(), g_input.definition.end(), RollbackInput_CompareDefinitions);
    ++g_input.definitionVersion;
}

const std::vector<InputDefinitionEntry>& RollbackInput_GetDefinition() { return g_input.definition; }
int32_t RollbackInput_GetBytesPerPlayer() { return g_input.bytesPerPlayer; }

namespace {

// The bits a list takes.
int32_t TotalBits(const std::vector<InputDefinitionEntry>& list)
{
    int32_t bits = 0;
    for (const InputDefinitionEntry& e : list) bits += RollbackInput_FieldWidth(e.constant);
    return bits;
}

void Install(std::vector<InputDefinitionEntry>&& list)
{
    g_input.definition = std::move(list);
    RollbackInput_SortDefinitions();
    // Rounds up to whole bytes: a key, a trigger and a stick axis take 1 + 8 + 9 = 18 bits, and
    // (18 + 7) / 8 gives 3 bytes.
    g_input.bytesPerPlayer = (TotalBits(g_input.definition) + 7) / 8;
}

// The definition being built: constants taken so far and the running bit total.
struct DefinitionBuilder {
    std::vector<InputDefinitionEntry> list;
    std::unordered_set<int32_t> taken;
    int32_t bits = 0;

    bool Bind(const char* label, double value)
    {
        const int32_t constant = Real_TruncToInt32(value);
        // Duplicates are judged after conversion to an integer and across all labels, since each
        // constant owns exactly one field.
        if (!taken.insert(constant).second) {
            VM_Error("Input definition contains constant %d twice which is not allowed.", constant);
            return false;
        }
        bits += RollbackInput_FieldWidth(constant);
        KZ_DEBUG_PRINTF("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label, constant, bits);
        list.push_back({label, constant});
        return true;
    }
};

}  // namespace

void RollbackInput_Define(KZObjectBase* definition)
{
    if (!definition || !definition->varMap) {
        VM_Error("Empty input definition.");
        return;
    }
    DefinitionBuilder b;
    const SlotMap& map = *definition->varMap;
    for (int32_t i = 0; i < map.capacity; ++i) {
        const SlotMap::Entry& e = map.entries[i];
        if (e.hash == 0 || !e.value || e.value->Kind() == VALUE_UNSET) continue;
        const char* label = Variable_GetName(e.key);
        const RValue& v = *e.value;
        bool ok = true;
        if (v.Kind() == VALUE_REAL) {
            ok = b.Bind(label, v.val);
        } else if (v.Kind() == VALUE_ARRAY) {
            // A null or empty array binds nothing and is not an error. Items of a longer one share
            // the label but get a field each.
            const int32_t n = v.arr ? v.arr->length : 0;
            for (int32_t k = 0; k < n && ok; ++k) {
                const RValue& item = v.arr->items[k];
                if (item.Kind() != VALUE_REAL) {
                    VM_Error("Input definition with label %s is not a real value or array of reals.", label);
                    ok = false;
                } else {
                    ok = b.Bind(label, item.val);
                }
            }
        } else {
            VM_Error("Input definition with label %s is not a real value or array of reals.", label);
            ok = false;
        }
        if (!ok) return;  // the earlier definition stays in force
    }
    // Wider fields would not fit the 30 bytes the backends carry per player and frame.
    if (b.bits > kRollbackMaxInputBits) {
        VM_Error("Input definition takes %d bits, more than the %d bits (%d bytes) a player's input may hold.", b.bits,
                 kRollbackMaxInputBits, kRollbackMaxInputBits / 8);
        return;
    }
    Install(std::move(b.list));
}

void RollbackInput_EnsureDefault()
{
    if (!g_input.definition.empty()) return;
    // This table bypasses DefinitionBuilder, so its constants must be kept unique and within the
    // bit limit by hand. Twelve one-bit keys make 2 bytes per player.
    static const InputDefinitionEntry kDefault[] = {{"w", 87},     {"a", 65},  {"s", 83},    {"d", 68},
                                                    {"z", 90},     {"x", 88},  {"c", 67},    {"space", 32},
                                                    {"up", 38},    {"left", 37}, {"down", 40}, {"right", 39}};
    Install(std::vector<InputDefinitionEntry>(std::begin(kDefault), std::end(kDefault)));
}

// ---- the blocks ----

void RollbackInput_SetPlayerCount(int32_t count)
{
    // Sizes the per-player blocks and the two blocks that hold all players end to end: 3 bytes
    // each for 4 players gives 12.
    if (count < 0) count = 0;
    const int32_t b = g_input.bytesPerPlayer;
    g_input.playerCount = count;
    g_input.local.Resize(b);
    for (std::vector<InputBlock>* list : {&g_input.current, &g_input.previous}) {
        list->resize(size_t(count));
        for (InputBlock& block : *list) block.Resize(b);
    }
    g_input.previousAll.Resize(b * count);
    g_input.synced.Resize(b * count);
}

int32_t RollbackInput_GetPlayerCount() { return g_input.playerCount; }
InputBlock& RollbackInput_GetSyncedBlock() { return g_input.synced; }
InputBlock& RollbackInput_GetPreviousBlock() { return g_input.previousAll; }

const InputBlock* RollbackInput_GetPlayerBlock(int32_t player, bool previous)
{
    const std::vector<InputBlock>& list = previous ? g_input.previous : g_input.current;
    // The pointer leads into the vector, so it must not be kept across
    // RollbackInput_SetPlayerCount or RollbackInput_Reset.
    return player >= 0 && size_t(player) < list.size() ? &list[size_t(player)] : nullptr;
}

namespace {
// Copies player i's slice of an all-player block into a player block, as far as both hold it.
void CopySlice(InputBlock& to, const InputBlock& from, int32_t i, int32_t b)
{
    // The copy is clipped at both ends. With b = 3 and i = 2 the slice starts at byte 6; if the
    // source holds 8 bytes, 2 are copied and the target's third byte stays unchanged.
    const int64_t at = int64_t(i) * b;
    int64_t n = std::min<int64_t>(b, to.GetSize());
    n = std::min<int64_t>(n, int64_t(from.GetSize()) - at);
    if (n > 0) std::memcpy(to.GetData(), from.GetData() + at, size_t(n));
}
}  // namespace

void RollbackInput_Distribute()
{
    const int32_t b = g_input.bytesPerPlayer;
    for (int32_t i = 0; i < g_input.playerCount && size_t(i) < g_input.current.size(); ++i) {
        // previousAll still holds the last distributed input here and is overwritten only after
        // the loop. Calling this twice for one frame would therefore make previous equal to
        // current and hide presses and releases.
        CopySlice(g_input.previous[size_t(i)], g_input.previousAll, i, b);
        CopySlice(g_input.current[size_t(i)], g_input.synced, i, b);
    }
    const int32_t n = std::min(g_input.synced.GetSize(), g_input.previousAll.GetSize());
    if (n > 0) std::memcpy(g_input.previousAll.GetData(), g_input.synced.GetData(), size_t(n));
}

// The definition and bytesPerPlayer survive, so a later session can size its blocks without
// defining the input again.
void RollbackInput_Reset()
{
    g_input.current.clear();
    g_input.previous.clear();
    g_input.playerCount = 0;
    g_input.mock.clear();
}

// ---- bit fields ----

uint32_t RollbackInput_ReadField(const InputBlock& block, int32_t constant, int32_t* position)
{
    // Bits fill each byte from the lowest up, but a field's highest bit comes first. Trigger value
    // 250, binary 11111010, written at position 0 is stored as byte 95. Bits beyond the block read
    // as 0, and position still moves on by the full width, so fields can be read one after another
    // in definition order.
    const int32_t w = RollbackInput_FieldWidth(constant);
    const int64_t bits = int64_t(block.GetSize()) * 8;
    const uint8_t* d = block.GetData();
    uint32_t value = 0;
    for (int32_t k = 0; k < w; ++k) {
        const int64_t p = int64_t(*position) + k;
        const uint32_t bit = (p >= 0 && p < bits) ? (d[p >> 3] >> (p & 7)) & 1u : 0u;
        value = (value << 1) | bit;
    }
    *position += w;
    return value;
}

void RollbackInput_WriteField(InputBlock& block, int32_t position, uint32_t value, int32_t width)
{
    const int64_t bits = int64_t(block.GetSize()) * 8;
    uint8_t* d = block.GetData();
    for (int32_t k = 0; k < width; ++k) {
        const int64_t p = int64_t(position) + k;
        if (p < 0 || p >= bits) continue;
        // Matches the highest-bit-first order of RollbackInput_ReadField. Bits of value above the
        // width are dropped: 300 in 8 bits becomes 44.
        const int32_t shift = width - 1 - k;
        const uint8_t mask = uint8_t(1u << (p & 7));
        // Zeros are written as well as ones, so an older value does not show through. The shift
        // test avoids an undefined shift when the width exceeds 32.
        if (shift < 32 && ((value >> shift) & 1u)) d[p >> 3] |= mask;
        else d[p >> 3] &= uint8_t(~mask);
    }
}
