// The game save and load built-ins (see Function_GameSave.h).
#include "runner/function/Function_GameSave.h"
#include "runner/debug/DebugEvents.h"

#include "runner/buffer/BufferTable.h"
#include "runner/run/GameSave.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace {
// Both buffer built-ins read argument 0 through this one check, so they accept the same kind of
// reference.
int32_t SaveBufferArg(const RValue* args) { return KZGRefCheck(args, 0, kRefTagBuffer, nullptr, true, false); }
}  // namespace

void F_game_save(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    if (Debug_EventsEnabled()) Debug_AddEvent(2, "Save game");
    GameSave_Save(KZGS(a, 0));
    RValue_SetUndefined(&r);
}

void F_game_load(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    // The event marks the request; the load itself is only queued below.
    if (Debug_EventsEnabled()) Debug_AddEvent(2, "Load game");
    GameSave_QueueLoad(KZGS(a, 0));
    RValue_SetUndefined(&r);
}

// Unlike game_save, which sets undefined, this hands the script the outcome as a bool.
void F_game_save_buffer(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_SetBool(&r, GameSave_SaveToBuffer(SaveBufferArg(a)));
}

// The bool covers the queueing alone, since the load runs after this call has returned.
void F_game_load_buffer(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_SetBool(&r, GameSave_QueueLoadFromBuffer(SaveBufferArg(a)));
}
