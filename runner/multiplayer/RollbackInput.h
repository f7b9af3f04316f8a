// Rollback player input: what a player's input for one frame is in a rollback session, and how it
// moves between the local devices, the session and the game's scripts.
//
// Each player's input of a frame is a small block of bits of one size for every player and frame.
// The input definition binds labels to input constants (keys, mouse buttons and coordinates, pad
// buttons, triggers and sticks); sorted by constant, its entries' fields follow one another in the
// block with no padding, each most significant bit first. Bit position p is bit (p mod 8) of byte
// (p div 8). The backends carry at most 30 bytes per player, so a definition wider than 240 bits
// is refused.
//
// The blocks: the local player's sampled block, the synchronised block of all players for the frame
// being run (player i at byte offset i x bytes per player), the all-player block of the frame before
// (saved and restored with each game state), and per player a current and a previous block, from
// which the script-facing input struct is built (pressed and released compare the two).
//
// Input constants (width in bits; what is sampled; what a script reads back):
//   1-5            mouse buttons           1  down                      0/1 with pressed/released
//   32769-32774,   pad buttons (slot 0)    1  down                      0/1 with pressed/released
//   32777-32784
//   32775, 32776   pad triggers            8  trunc(v x 250)            field / 250
//   32785-32788    pad sticks              9  trunc((v + 1) x 250)      field / 500 x 2 - 1
//   40960, 40961   mouse room x, y        32  signed coordinate         the field as signed
//   40962, 40963   mouse window x, y      14  lowest 14 bits            the field, 0 to 16383
//   40964, 40965   wheel up, down          1  turned this frame         0/1 with pressed/released
//   anything else  keyboard key            1  down (0 outside 0-255)    0/1 with pressed/released
// All encoding and decoding arithmetic is single precision, truncating toward zero.
//
// Mock input (local sync-test sessions): a player id may be given labels read straight from the
// local devices instead of from that player's blocks, so one machine can drive several players.
//
// Main thread only; nothing is locked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class KZObjectBase;

// The most bits one player's input may take (30 bytes: what the backends carry).
constexpr int32_t kRollbackMaxInputBits = 240;

// A byte block that owns its bytes.
class InputBlock {
public:
    InputBlock() = default;
    ~InputBlock();
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;
    InputBlock(InputBlock&& other) noexcept;
    InputBlock& operator=(InputBlock&& other) noexcept;

    uint8_t* GetData() const { return m_data; }
    int32_t GetSize() const { return m_size; }
    // A different size frees the bytes and makes new zero-filled ones; the same size keeps them.
    void Resize(int32_t size);

private:
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
};

// One bound input: the struct member that bound it, and the constant.
struct InputDefinitionEntry {
    std::string label;
    int32_t constant = 0;
};

// The classes of input constants (the table above).
enum class InputClass { MouseButton, PadButton, PadTrigger, PadAxis, MouseRoom, MouseWindow, Wheel, Key };
InputClass RollbackInput_Classify(int32_t constant);
// Whether the class is read back as a state with "_pressed" and "_released" companions.
inline bool RollbackInput_IsOneBit(InputClass c)
{
    return c == InputClass::MouseButton || c == InputClass::PadButton || c == InputClass::Wheel || c == InputClass::Key;
}

// ---- the definition ----

// Replaces the definition by the struct's bindings (a real, or an array of reals, per member) and
// sets the bytes per player. Errors (script errors through VM_Error) leave the earlier definition in
// force: a struct that never had a member, a member or element that is not a real, a constant
// bound twice, fields that together pass kRollbackMaxInputBits.
void RollbackInput_Define(KZObjectBase* definition);
// Installs the default definition (w a s d z x c, space and the arrow keys) when none is in force.
void RollbackInput_EnsureDefault();
void RollbackInput_SortDefinitions();
bool RollbackInput_CompareDefinitions(const InputDefinitionEntry& a, const InputDefinitionEntry& b);
// The definition in force, by ascending constant.
const std::vector<InputDefinitionEntry>& RollbackInput_GetDefinition();
int32_t RollbackInput_GetBytesPerPlayer();
// The width of a constant's field in bits (the table above).
int32_t RollbackInput_FieldWidth(int32_t constant);

// ---- the blocks ----

// Records the player count and sizes every block from the bytes per player (a resize to the same
// size keeps the bytes, so calling it again changes nothing).
void RollbackInput_SetPlayerCount(int32_t count);
int32_t RollbackInput_GetPlayerCount();
// The backend writes all players' blocks of the frame into the synced block.
InputBlock& RollbackInput_GetSyncedBlock();
// The all-player block of the frame before: saved and restored with every game state.
InputBlock& RollbackInput_GetPreviousBlock();
// Player i's blocks of the frame being run and of the frame before (null outside the players).
const InputBlock* RollbackInput_GetPlayerBlock(int32_t player, bool previous);
// The synced block into the per-player current blocks and the previous all-player block into the
// per-player previous blocks; then the synced block over the previous all-player block.
void RollbackInput_Distribute();
// Frees the per-player blocks, sets the player count to 0 and empties the mock table. The
// definition, the bytes per player, the local block and the two all-player blocks stay.
void RollbackInput_Reset();

// A field of `constant`'s width at *position, which advances by the width. Bits beyond the block
// read as 0.
uint32_t RollbackInput_ReadField(const InputBlock& block, int32_t constant, int32_t* position);
// Stores the lowest `width` bits of value at position; bits outside the field (or the block) are
// not touched.
void RollbackInput_WriteField(InputBlock& block, int32_t position, uint32_t value, int32_t width);

// ---- the local devices ----

// Fills the local block from the keyboard, mouse device 0 and the slot-0 pad for the definition in
// force and returns it. Pad fields stay 0 while there is no pad slot. Allocates nothing.
InputBlock& RollbackInput_SampleLocal();

// ---- the script-facing struct and mock input ----

// The members of one struct being built and the last value written to each (single precision):
// when several entries share a label, the first one (by constant) whose value is not 0 wins.
class InputValueMap {
public:
    // Makes room for the members of the definition in force, all without a value.
    void Start(int32_t memberCount);
    bool Has(int32_t member) const { return m_has[size_t(member)] != 0; }
    float Get(int32_t member) const { return m_values[size_t(member)]; }
    void Set(int32_t member, float value)
    {
        m_has[size_t(member)] = 1;
        m_values[size_t(member)] = value;
    }

private:
    std::vector<float> m_values;
    std::vector<uint8_t> m_has;
};

// A new struct with the player's input of the frame being run: per label its value, and for one-bit
// inputs label + "_pressed" and label + "_released". With `mock` set, the player's mock labels are
// then read from the local devices. A player id outside the players reports "Input player_id %d is
// out of range." (the empty struct is still returned).
KZObjectBase* RollbackInput_GetStruct(int32_t playerId, bool mock);
// Sets member `member` (an index into the definition's member names) of the struct unless the map
// already holds a value other than 0 for it.
void RollbackInput_MergeValue(KZObjectBase* inputStruct, InputValueMap& map, int32_t member, float value);
// Replaces the player's mock list by the struct's members (each a real constant), in the order of
// its variable map.
void RollbackInput_DefineMock(int32_t playerId, KZObjectBase* mock);
