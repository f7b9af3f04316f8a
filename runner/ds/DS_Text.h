// The text form of the containers: upper-case hexadecimal of a little-endian stream (CStream) that
// starts with an int32 version. Writers write the third generation of each container (stack 103,
// queue 203, list 303, map 403, priority 503, grid 603); readers take the first to the third, and
// maps also an older colon-separated text ("F:key:value,...").
//
// A value is an int32 kind (the low 24 bits of the kind word: marks are not written) and a payload
// by kind: a double for real and bool, an int32 length and the bytes (up to the first zero byte)
// for a string, an int32 count and the elements for an array, an int64 for pointer, int64 and
// reference, an int32 for int32, nothing for undefined. Other kinds are written without payload
// ("Attempting to WriteValue for unsupported type %d\n") and read back as undefined
// ("Attempting to ReadValue for unsupported type %d\n").
//
// Texts come from ini and save files, so readers trust nothing: every count and length is bounded
// by the bytes left, nesting is capped at kDSMaxNesting, and a text that breaks a bound is refused
// as a whole (the container keeps its content; a map is emptied first, as its reader always does).
#pragma once
#include <cstdint>

struct RValue;
class CStream;

enum DSReadMode : int32_t {
    eDSRead_Legacy = 0, // every value as kind, double and string, all three present
    eDSRead_First = 1,  // x01: only reals, strings and arrays (as rows) carry a payload
    eDSRead_Second = 2, // x02: arrays stored as rows
    eDSRead_Current = 3,
};

// Deepest nesting of arrays a reader accepts (and a writer follows before writing an array empty;
// an array that holds itself is written empty where it comes round again).
constexpr int32_t kDSMaxNesting = 64;

void DS_WriteValue(CStream* stream, const RValue* value);
// Replaces out with one value read in the mode; false when the stream breaks a bound.
bool DS_ReadValue(RValue* out, CStream* stream, int32_t mode);

// The hex text of a stream's bytes 0 to its position (KZ_FREE), "" when empty.
char* DS_StreamToText(const CStream* stream);
