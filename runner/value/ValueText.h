// The value printer: the text of any value as messages, string conversions and the type errors
// show it (3.0 prints as 3, 2.5 as 2.50, arrays as "[ 1,\"a\" ]"), the visited set that stops
// recursive containers, and value hashing.
#pragma once
#include <cstdint>

struct RValue;

// Appends the printed text of value at *cursor in *buffer (capacity bytes), keeping it
// NUL-terminated. When a piece does not fit the capacity becomes the larger of twice the capacity
// and what is needed and the buffer moves (the cursor with it). The buffer is a memory-manager
// block, except that fixedStart may name a caller-owned start buffer that is copied rather than
// reallocated; the caller frees *buffer when it is no longer fixedStart.
void RValue_AppendText(char** cursor, char** buffer, int32_t* capacity, const RValue* value,
                       const char* fixedStart = nullptr);

// The visited set of containers being printed (sorted by address).
int32_t RValue_MarkVisited(const void* p); // -> its position
bool RValue_IsVisited(const void* p);
void RValue_UnmarkVisited(const void* p);  // a pointer not in the set prints a warning
// How many arrays or structs enclose the value being printed.
int32_t RValue_PrintDepth();
// Raises the print depth for its lifetime: a value printed meanwhile prints as a container's
// element does (strings in double quotes). Struct printers use it for their members.
struct RValuePrintNesting {
    RValuePrintNesting();
    ~RValuePrintNesting();
    RValuePrintNesting(const RValuePrintNesting&) = delete;
    RValuePrintNesting& operator=(const RValuePrintNesting&) = delete;
};

// Value hashes: string -> CRC-32 of its text (null record 0, null or empty text 0xFFFFFFFF);
// undefined -> 1; int32 -> sign-extended; unset -> reported, then the payload; others -> payload.
int64_t RValue_Hash(const RValue* value);
// The hash handed to native extensions (see the .cpp for the kinds).
uint32_t RValue_Hash32(const RValue* value);
