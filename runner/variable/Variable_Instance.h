// The built-in variables of the runner: the instance group (what a game-object instance exposes:
// position, motion, flags, alarms, sprite and image, path, timeline, physics, layer) and the global
// group (arguments, room, score, lives and health, input, time, event identity, folders, constants).
//
// Both groups register in a fixed order: the index of each variable is part of compiled code.
// Runner state that modules without their own home yet publish (event maps, display modes, game
// state) lives here as plain globals.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class CInstance;

// ---- registration ----

// Registers the instance group, in its fixed order.
void Variable_BuiltIn_AddInstance();
// Registers the global group, in its fixed order.
void Variable_BuiltIn_AddGlobal();
// Installs both groups into the built-in variable table (before Variable_BuiltIn_Init).
void Variable_BuiltIn_InstallGroups();

// ---- value conversions shared by the setters ----

// The payload of a real, else the converted number.
double BuiltinVar_Real(const RValue* v);
float BuiltinVar_Float(const RValue* v);
// Rounded to the nearest integer, ties to even.
int32_t BuiltinVar_Int(const RValue* v);
int32_t BuiltinVar_IntF(const RValue* v);
// The rounded float is not 0 (negative values count as on).
bool BuiltinVar_On(const RValue* v);
// The rounded value is at least 1.
bool BuiltinVar_Switch(const RValue* v);
// A reference value: tag << 32 | index (the index zero-extended).
void BuiltinVar_SetRef(RValue* out, int64_t tag, int32_t index);

constexpr int64_t kRefTagSprite = 0x1000001;
constexpr int64_t kRefTagPath = 0x1000004;
constexpr int64_t kRefTagRoom = 0x1000003;
constexpr int64_t kRefTagDsMap = 0x2000002;
constexpr int64_t kRefTagLayer = 0x8000006;
constexpr int64_t kRefTagSurface = 0x8000004;

// ---- runner state read by the instance group ----

// The ds_map handles of the event being performed (-1 outside such events).
extern int32_t g_AsyncLoadMap;
extern int32_t g_EventDataMap;
// The display's multisample mask (bits 1-4: 2, 4, 8, 16 samples), set when the device is made.
extern int32_t g_DisplayAAMask;

