// The declarations of every compiled unit KZ_GAME_UNITS lists, made from the list itself, so that
// the link (Link.cpp) can take each one's address. A game area defines its units in namespace game
// under the names its rows give. `none` stands for a unit not built yet.
#pragma once

#include "game/core/GameIds.h"
#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

namespace game {

// Object events and instance creation code: self and other are the instance.
#define KZ_GAME_DECLARE_UNIT_Object(fn) void fn(CInstance* self, CInstance* other);
#define KZ_GAME_DECLARE_UNIT_RoomCC(fn) void fn(CInstance* self, CInstance* other);
// Scripts and the global script of a script file: called with arguments, returning a value.
#define KZ_GAME_DECLARE_UNIT_Script(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
#define KZ_GAME_DECLARE_UNIT_GlobalScript(fn) KZ_GAME_DECLARE_UNIT_Script(fn)
#define KZ_GAME_DECLARE_UNIT(kind, owner, event, subtype, fn) KZ_GAME_DECLARE_UNIT_##kind(fn)
KZ_GAME_UNITS(KZ_GAME_DECLARE_UNIT)
#undef KZ_GAME_DECLARE_UNIT

// The placeholders of units not built yet (the link hands the runner no function for them).
void none(CInstance* self, CInstance* other);
RValue& none(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
