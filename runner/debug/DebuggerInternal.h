// runner/debug: the debug tools. This file: what the files answering the remote debugger share:
// its state and the writers and readers of each command's body (request after the 16-byte
// header, reply after the 12-byte header). Only runner/debug includes it.
#pragma once
#include <cstdint>
#include <string>

#include "runner/debug/DebuggerWire.h"

class KZObjectBase;
class CInstance;
struct RValue;
struct VMExec;
struct VMBuffer;

// ---- shared state (Debugger.cpp) ----
bool Debug_GamePaused();
// Heap in use as the status and VM-state replies send it: the total less what the debugger holds.
uint32_t Debug_HeapInUse(int64_t* pools);
// The stored script-error text, "" when none; taking it forgets it.
std::string Debug_TakeErrorText();
// The captured console text: this runner captures none, so the empty debugger string.
void Debug_WriteConsoleText(DbgWriter& w);

// ---- values and the script machine (DebugVMState.cpp) ----
// The first variable id whose name the debugger has not been sent (0 until a game data reply).
extern int32_t g_DebugFirstUnsentVariable;
void Debug_WriteValue(DbgWriter& w, const RValue* value);
void Debug_WriteGlobals(DbgWriter& w, bool enabled);
void Debug_WriteInstanceVariables(DbgWriter& w, KZObjectBase* instance, bool enabled);
// A frame's locals: its dense slots (laid out by `layout`, the frame's code; null: none) that hold
// a value, then the variables of its locals object's map.
void Debug_WriteLocals(DbgWriter& w, KZObjectBase* locals, const RValue* slots, const VMBuffer* layout, bool enabled);
void Debug_WriteObjectMembers(DbgWriter& w, KZObjectBase* object, bool enabled);
void Debug_WriteInstance(DbgWriter& w, CInstance* instance);
void Debug_WriteCallStack(DbgWriter& w, VMExec* current, bool enabled);
void Debug_WriteInstanceList(DbgWriter& w, bool enabled);
void Debug_WriteVMState(DbgWriter& w, int32_t flags);
void Debug_WriteVMStateShort(DbgWriter& w, int32_t flags);
// Commands 7, 8, 11, 12 and 22.
void Debug_ReadInstances(DbgReader& r, DbgWriter& w);
void Debug_ReadObjects(DbgReader& r, DbgWriter& w);
void Debug_ReadVMState(DbgReader& r, DbgWriter& w);
void Debug_ReadArrays(DbgReader& r, DbgWriter& w);
void Debug_ReadFlexNodes(DbgReader& r, DbgWriter& w);

// ---- breakpoints and watches (DebugBreakpoints.cpp) ----
// Command 9 (no reply) and command 10.
void Debug_SetBreakpoints(DbgReader& r);
void Debug_EvaluateWatches(DbgReader& r, DbgWriter& w);

// ---- data structures, buffers, pixels (DebugResources.cpp) ----
void Debug_WriteDSCounts(DbgWriter& w);
// Commands 13, 16, 17 and 18.
void Debug_WriteDSContents(DbgReader& r, DbgWriter& w);
void Debug_WriteBufferContents(DbgReader& r, DbgWriter& w);
void Debug_SetDSElement(DbgReader& r, DbgWriter& w);
void Debug_WritePixels(DbgReader& r, DbgWriter& w);

// ---- the game's static picture (DebugGameData.cpp) ----
// Command 2 and command 21, whole replies (header included).
void Debug_WriteGameData(DbgWriter& w);
void Debug_WriteKZDebug(DbgWriter& w);
