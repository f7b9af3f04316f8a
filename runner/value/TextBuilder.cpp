/*
 * Grows a text in one memory manager block. Appends go through TextBuilder_Reserve, which returns
 * the write position but leaves length alone; TextBuilder_Append then copies the bytes, advances
 * length and restores the terminator. A builder ends with either a detach, which makes the caller
 * the owner of the block, or a free.
 */
#include "runner/value/TextBuilder.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueText.h"
#include "runner/platform/MemoryManager.h"
#include <cstring>

namespace {
constexpr int64_t kMaxText = 0x7FFFFFFE; // a text length must fit the 31 bits of a string record
}

char* TextBuilder_Reserve(TextBuilder* b, int64_t n)
{
    if (n < 0) n = 0;
    int64_t need = int64_t(b->length) + n + 1;
    if (need > kMaxText) return nullptr;
    if (int64_t(b->capacity) - b->length < n + 1) {
        int64_t cap = (b->capacity ? int64_t(b->capacity) : n) * 3 / 2;
        int64_t least = (int64_t(b->length) + n) * 3 / 2;
        if (cap < least) cap = least;
        // With an empty builder and n = 1 both growth rules give 1 (3 / 2 cut), but the text and
        // its zero need 2.
        if (cap < need) cap = need;
        if (cap > kMaxText + 1) cap = kMaxText + 1;
        auto* block = static_cast<char*>(MemoryManager_Alloc(uint64_t(cap), __FILE__, __LINE__, false));
        if (!block) return nullptr;
        if (b->text) {
            std::memcpy(block, b->text, size_t(b->length) + 1);
            MemoryManager_Free(b->text);
        } else {
            block[0] = '\0';
        }
        b->text = block;
        b->capacity = int32_t(cap);
    }
    return b->text + b->length;
}

bool TextBuilder_Append(TextBuilder* b, const char* text, int64_t len)
{
    char* end = TextBuilder_Reserve(b, len);
    if (!end) return false;
    // The source must not lie in the builder's own block, which the reserve may just have freed.
    if (len > 0) std::memcpy(end, text, size_t(len));
    b->length += int32_t(len > 0 ? len : 0);
    b->text[b->length] = '\0';
    return true;
}

bool TextBuilder_AppendText(TextBuilder* b, const char* text)
{
    return TextBuilder_Append(b, text ? text : "", text ? int64_t(std::strlen(text)) : 0);
}

bool TextBuilder_AppendValue(TextBuilder* b, const RValue* value)
{
    char start[256];
    char* buffer = start;
    char* cursor = start;
    int32_t capacity = sizeof start;
    start[0] = '\0';
    RValue_AppendText(&cursor, &buffer, &capacity, value, start);
    bool ok = TextBuilder_Append(b, buffer, cursor - buffer);
    // The printer may swap the stack buffer for a larger block; only such a block is freed.
    if (buffer != start) MemoryManager_Free(buffer);
    return ok;
}

char* TextBuilder_Detach(TextBuilder* b)
{
    char* text = b->text;
    b->text = nullptr;
    b->capacity = 0;
    b->length = 0;
    return text;
}

void TextBuilder_Free(TextBuilder* b)
{
    if (b->text) MemoryManager_Free(b->text);
    b->text = nullptr;
    b->capacity = 0;
    b->length = 0;
}
