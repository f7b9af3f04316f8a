// Rollback sessions from the script side: the built-ins and their shared services, and the frame
// step that replaces the runner's frame while a session exists. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "runner/multiplayer/RollbackListener.h"

class KZObjectBase;
struct CLayer;
struct RValue;

// Registers the rollback built-in functions and installs the hooks of the rollback variables and
// of the managed-instance guard.
void Rollback_RegisterBuiltins();

// A new empty plain struct (every event struct is one).
KZObjectBase* Rollback_NewStruct();
// The event param the rollback_event_param variable reads (kept alive while it is current).
void Rollback_SetEventParam(KZObjectBase* param);
// The info struct of a player; reports when the player is out of range or unknown in a multiplayer
// session.
KZObjectBase* Rollback_GetPlayerInfo(int32_t player);
void Rollback_AddPlayerInfo(int32_t player, bool guest);
// Encodes a value into a record; false (the record left invalid) when it cannot be encoded or
// takes more than the record's room.
bool RollbackPlayerPrefs_Encode(const RValue* value, RollbackPlayerPrefs* out);
// Decodes a record into out (undefined when it cannot be read).
void RollbackPlayerPrefs_Decode(const RollbackPlayerPrefs& prefs, RValue* out);
// The value of the first launch argument key=value whose start matches key; empty when none.
std::string Rollback_GetLaunchParameter(const char* key);
// On-screen notice of a session message (printf-style): this runner shows none.
void Rollback_ShowNotice(const char* format, ...);
// Marks the session ended; the next frame step resets it.
void Rollback_EndSession();
// RollbackActive, with the collision trees' treatment of managed instances that goes with it.
void Rollback_SetActive(bool on);

// The frame step (installed as the runner's frame callback) and one simulated frame.
void Rollback_FrameStep();
bool Rollback_RunFrame();
void Rollback_RaiseStartEvent(bool firstStart, bool lateJoin);
void Rollback_CreatePlayerObjects();
// The current room's layer for player objects (the session's player layer, else "Instances",
// without regard to case); null, reported, when the room has none.
CLayer* Rollback_GetPlayerLayer();
void Rollback_CreatePlayerObject(int32_t layer, int32_t player);
void Rollback_CheckPersistentReferences();
