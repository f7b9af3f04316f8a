// TextBuilder: a growable text in a memory-manager block, used to build texts of unknown length
// (string repetition, the operand texts of a type error). The text is kept NUL-terminated.
#pragma once
#include <cstdint>

struct RValue;

struct TextBuilder {
    char* text;       // null until the first reserve
    int32_t capacity; // bytes in the block
    int32_t length;   // bytes used, without the terminating zero
};

// Makes room for n more bytes plus a terminating zero and returns the end of the text. When fewer
// than n + 1 bytes are free the capacity becomes (capacity, or n when 0) x 3 / 2, at least
// (length + n) x 3 / 2, and the text moves to a new block. Returns null (and changes nothing) when
// the text would pass the 2 GiB limit of a text or the memory manager has no block.
char* TextBuilder_Reserve(TextBuilder* b, int64_t n);
// Appends len bytes (false when the room could not be had).
bool TextBuilder_Append(TextBuilder* b, const char* text, int64_t len);
bool TextBuilder_AppendText(TextBuilder* b, const char* text);
// Appends the printed text of a value (as RValue_AppendText prints it).
bool TextBuilder_AppendValue(TextBuilder* b, const RValue* value);
// The text so far ("" when nothing was added).
inline const char* TextBuilder_Text(const TextBuilder* b) { return b->text ? b->text : ""; }
// Hands the block over to the caller (null when nothing was added) and empties the builder.
char* TextBuilder_Detach(TextBuilder* b);
// Frees the text and zeroes capacity and length.
void TextBuilder_Free(TextBuilder* b);
