// The routine behind every table row that has no built-in yet (see FunctionTable.h).
#include "runner/function/FunctionTable.h"

#include "runner/value/Error.h"

void FunctionTable_NotImplemented(const char* name) { VM_Error("%s() is not implemented yet", name); }

void FunctionTable_Unwritten(RValue&, CInstance*, CInstance*, int32_t, RValue*) { FunctionTable_NotImplemented("unknown"); }
