// runner/debug: the debug tools. This file: code inspection: from a code offset to a position in
// the source text and to a source line, the text of a source line, and the byte-code listing.
//
// A code entry's debug information is its table of code positions: a word count, then pairs of
// (code offset, source position) in ascending code offset. A source position is an index in code
// points (UTF-8 decoded characters) into the entry's source text.
//
// Source lines come from a line table per source text, built on first use and kept (keyed by the
// text's address) until Debug_ClearLineTables, which whoever frees source texts calls. A line that
// starts with one character and then "#line NAME N" makes the next line N of file NAME, and each
// line after it one more, for the rest of the text.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

struct tagIConsole;
struct VMBuffer;

struct DebugCodePosition {
    int32_t codeOffset;
    int32_t sourcePosition;
};

// The last record of the table whose code offset is not above `codeOffset`; false when there is no
// table or its first record is already above it.
bool Debug_FindCodePosition(const int32_t* table, int32_t codeOffset, DebugCodePosition* out);
// The line (from 1) of a source position: -1 for no position (null) or a position the text's
// table has no entry for. With `fileName`, the file name a "#line" directive gave the line (left
// as it is when none did).
int32_t Debug_MapSourceLine(const DebugCodePosition* position, const char* sourceText, std::string* fileName = nullptr);
// The source line that holds the position (at most 255 bytes, up to its newline), in a static
// buffer; "<unknown source line>" for no position. A position past the text's end is taken as its
// last code point.
const char* Debug_GetSourceLineText(const DebugCodePosition* position, const char* sourceText);
// Forgets every cached line table (source texts are about to be freed or replaced).
void Debug_ClearLineTables();

// The line of a code offset of a code entry: its position record mapped through its source text.
// -1 without a table, a source text or a line for it.
int32_t Debug_LineOfCodeOffset(const int32_t* table, const char* sourceText, int32_t codeOffset);

// Operand bytes of an argument type: 8 for 0 (double) and 3 (int64), 4 for 1, 2, 4, 5, 6 and 7.
int32_t VM_ArgumentSize(int32_t type);
// The listing line of the instruction at byte offset `offset` of `code` (size bytes), with its
// address, offset, bytes, mnemonic, type suffixes and argument; its length in *length. An
// instruction whose operand runs past the end is listed without it.
std::string VM_ListInstruction(const uint8_t* code, int32_t size, int32_t offset, int32_t* length);
// Prints the listing of every instruction of a code entry on the console.
void VM_ListCode(const char* name, const VMBuffer* code, tagIConsole* console);

// The hash of the line-table cache and of the script lookup by function: (pointer >> 8) + 1.
uint32_t Hash_PointerKey(const void* pointer);
bool Equal_PointerKey(const void* key, const void* function);
