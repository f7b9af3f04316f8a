// Argument getters: how built-in routines read their arguments (args[index]). Each accepts the
// kinds listed in the .cpp, converts, and reports a bad argument through VM_Error with a message
// that begins with the current built-in's name ("Unknown Function" when none) and the 1-based
// argument number (0-based for KZGArray and KZGMethod); when the report returns it gives the
// fallback shown.
#pragma once
#include <cstdint>

struct RValue;
struct ScriptArray;
class KZObjectBase;
class CInstance;

bool KZGB(const RValue* args, int index);         // fallback false
float KZGF(const RValue* args, int index);        // fallback 0
double KZGR(const RValue* args, int index);       // fallback 0.0
int32_t KZGI32(const RValue* args, int index);    // fallback 0
uint32_t KZGU32(const RValue* args, int index);   // fallback 0
int64_t KZGI64(const RValue* args, int index);    // fallback 0
// The text of a string argument, or the printed text of most other kinds in frame-lifetime
// (nursery) memory; fallback "".
const char* KZGS(const RValue* args, int index);
void* KZGPointer(const RValue* args, int index);              // fallback null
int64_t KZGPointerOrNumber(const RValue* args, int index);    // fallback -1
ScriptArray* KZGArray(const RValue* args, int index, bool mustBeMutable = false); // fallback null
KZObjectBase* KZGStruct(const RValue* args, int index);       // fallback null
// A callable argument: a method value itself, or a function number made into a method (a
// frame-lifetime value); fallback null.
RValue* KZGMethod(RValue* args, int index, CInstance* self, CInstance* other);

// A reference argument of the given type tag, decoded to its index; unless skipCheck, an index that
// is negative, not below max, or without an entry in table (when given) is reported. The decoded
// index is returned in every case (-1 when it could not be decoded).
int32_t KZGRef(const RValue* args, int index, int64_t tag, int32_t max, void* const* table = nullptr,
               bool skipCheck = false, bool optional = false);
// The same with a validity callback in place of the range and table.
int32_t KZGRefCheck(const RValue* args, int index, int64_t tag, bool (*valid)(int32_t) = nullptr,
                    bool skipCheck = false, bool optional = false);
