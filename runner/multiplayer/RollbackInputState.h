// The process-wide state behind RollbackInput.h, shared by the files of the input code of this
// module (definition and blocks, local sampling, the script-facing struct). Not for other modules.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "runner/multiplayer/RollbackInput.h"

struct RollbackInputState {
    std::vector<InputDefinitionEntry> definition;
    // Moves on whenever the definition changes (the struct builder's member table follows it).
    uint32_t definitionVersion = 0;
    int32_t bytesPerPlayer = 0;
    int32_t playerCount = 0;
    InputBlock local;
    InputBlock synced;
    InputBlock previousAll;
    std::vector<InputBlock> current;
    std::vector<InputBlock> previous;
    // Mock input: per player id, the entries in the order the mock struct's members were visited.
    std::map<int32_t, std::vector<InputDefinitionEntry>> mock;
};

RollbackInputState& RollbackInput_State();

// Member flags of the input struct's members: those a member a script makes carries (listed,
// configurable, writable).
constexpr uint32_t kInputMemberFlags = 0x7;

// Writes the members of one mock entry straight from the local devices (later writes replace
// earlier ones): the overlay of RollbackInput_GetStruct in sync-test sessions.
void RollbackInput_ApplyMockEntry(KZObjectBase* inputStruct, const InputDefinitionEntry& entry);
