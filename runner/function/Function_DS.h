// The data-structure built-ins ("DS.." group): 137 routines over the containers of runner/ds,
// registered in this order: ds_set_precision, ds_exists, 11 stack, 12 queue, 23 list, 32 map
// (with the four secure save and load functions), 16 priority-queue and 41 grid functions.
#pragma once
#include "runner/function/FunctionTable.h"

// Registers the 137 built-ins, installs the ds_map calls that asynchronous events put in
// async_load, and the map routines handed to a native extension's "RegisterCallbacks".
void DS_RegisterFunctions();

// The families, in registration order (called by DS_RegisterFunctions).
void DS_RegisterStackFunctions();
void DS_RegisterQueueFunctions();
void DS_RegisterListFunctions();
void DS_RegisterMapFunctions();
void DS_RegisterPriorityFunctions();
void DS_RegisterGridFunctions();

// Swaps the routines of "ds_grid_get" and "ds_grid_set": with the bounds reports (on, the start-up
// state) or without them (release mode: cells outside the grid read undefined and take nothing,
// silently). Sets DS_ChecksEnabled too.
void DS_SetGridAccessChecks(bool on);

// load_csv(file name): a new grid of the file's CSV cells (strings), -1 when it cannot be read.
KZ_BUILTIN(F_LoadCsv);
