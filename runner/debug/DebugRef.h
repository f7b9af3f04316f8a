// Debug references: the records through which the debug views' controls read and write script
// variables. A reference names one variable of one object (held weakly), or selects an element or
// a member from the value of another reference, optionally with the index taken from a third
// reference each time it is read. Scripts hold references as "dbgref" handles: a handle is the
// record's position in the reference table, and records are never removed.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

class CWeakRef;
class KZObjectBase;
struct RValue;

// The array index meaning "no index" (the runtime's own).
constexpr int32_t kDbgRefNoIndex = INT32_MIN;

struct DbgRef {
    DbgRef* parent = nullptr;      // the reference whose value this one selects from
    DbgRef* indexRef = nullptr;    // a reference whose value (as an integer) is the array index
    CWeakRef* owner = nullptr;     // the object holding the variable (root references only)
    int32_t slot = -1;             // variable id; -1 for an element of the parent's array
    int32_t index = kDbgRefNoIndex;
    std::string name;              // display name, the controls' default label
};

// Root references: a variable (slot) of an object, with a fixed index (kDbgRefNoIndex: none) or
// with the index read from another reference. Each returns the new handle.
int32_t DbgRef_Create(const char* name, KZObjectBase* object, int32_t slot, int32_t index);
int32_t DbgRef_CreateWithIndexRef(const char* name, KZObjectBase* object, int32_t slot, int32_t indexHandle);
// Derived references: an element of the parent's array at the index another reference gives, at a
// fixed index, or a member (slot) of the parent's struct at a fixed index. -1 without a parent.
int32_t DbgRef_CreateIndexedByRef(int32_t parentHandle, int32_t indexHandle);
int32_t DbgRef_CreateElement(int32_t parentHandle, int32_t index);
int32_t DbgRef_CreateMember(int32_t parentHandle, int32_t slot, int32_t index);

// The record of a handle, or null (outside the table or an empty place).
DbgRef* DbgRef_Get(int32_t handle);
int32_t DbgRef_Count();
// Places the table holds: 0, then 15, then growing by half of the count. Handles below it are
// accepted by the built-ins.
int32_t DbgRef_Capacity();

// The current value (false when the reference cannot be resolved: object gone, parent not an
// array or object, index reference unreadable).
bool DbgRef_Read(const DbgRef* ref, RValue* out);
bool DbgRef_Write(const DbgRef* ref, RValue* value);

// Forgets every reference (process end and tests); their weak references stay collector roots.
void DbgRef_Clear();
