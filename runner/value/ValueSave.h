// The binary format of saved values (global and instance variables in saved games):
//   uint32 kind, then by kind: real and bool a float64; string the text with its terminating zero
//   (empty for a null record); array an int32 element count then each element in this format
//   (nothing more for a null array); pointer, int64 and ref the uint64 payload; int32 an int32;
//   every other kind nothing.
// An array that holds itself is written with its inner occurrences as undefined, and arrays nested
// deeper than 256 levels likewise, so that whatever is written can be read back.
#pragma once

struct RValue;
class IBuffer;

void RValue_Serialise(const RValue* value, IBuffer* buffer);
// Reads one value into value (which is freed first). Returns false, with value undefined or holding
// what was read before the failure, when the data is truncated or malformed (a negative count,
// nesting deeper than 256 arrays, an unknown kind, a failed read).
bool RValue_DeSerialise(RValue* value, IBuffer* buffer);
