// Typed variable access for compiled units: a variable of an instance read or written as a number,
// without a value built and dropped for each access. This is the form the units use for the
// numbers they work with (positions, speeds, counters); anything else goes through the general
// reads and writes of VariableAccess.h.
//
// The variable is named by its slot as the link resolved it: a built-in variable goes to its getter
// or setter, any other to the instance's own storage and then its prototype chain, with the same
// results, reports and write rules as Variable_GetValueDirect / Variable_SetValueDirect.
//
// Main thread only.
#pragma once
#include <cstdint>

class CInstance;

// The variable's whole value as a number (RValue_AsReal of what the general read gives; a variable
// that does not exist reads as that of an unset value).
double Code_GetReal(CInstance* self, int32_t slot);
// Stores the number as the variable's whole value.
void Code_SetReal(CInstance* self, int32_t slot, double value);
