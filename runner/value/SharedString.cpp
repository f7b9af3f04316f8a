/*
 * Builds and tears down shared string records. Creation from plain or counted text copies the
 * bytes, adoption takes over a caller's block, and constant text is only pointed at; each path
 * gets its record from NewRecord with count 1. Destruction frees the text, unless it is constant,
 * and then the record.
 */
#include "runner/platform/MemoryManager.h"
#include "runner/value/SharedString.h"
#include <cstring>
#include <new>

namespace {

SharedString* NewRecord(const char* text, int32_t length)
{
    void* block = MemoryManager_Alloc(sizeof(SharedString), __FILE__, __LINE__, false);
    if (!block) return nullptr;
    auto* s = static_cast<SharedString*>(block);
    s->text = text;
    // The block is raw memory, so the atomic has to be constructed in place before use.
    new (&s->count) std::atomic<int32_t>(1);
    s->length = length;
    return s;
}

char* CopyText(const char* text, uint32_t len)
{
    auto* copy = static_cast<char*>(MemoryManager_Alloc(uint64_t(len) + 1, __FILE__, __LINE__, false));
    if (!copy) return nullptr;
    std::memcpy(copy, text, len);
    copy[len] = '\0';
    return copy;
}

} // namespace

SharedString* SharedString_InitFromText(const char* text)
{
    if (!text) return NewRecord(nullptr, 0);
    return SharedString_CreateN(text, uint32_t(std::strlen(text)));
}

SharedString* SharedString_CreateN(const char* text, uint32_t len)
{
    if (!text) return NewRecord(nullptr, 0);
    len &= ~kSharedStringConstBit;
    char* copy = CopyText(text, len);
    SharedString* s = NewRecord(copy, int32_t(len));
    if (!s) MemoryManager_Free(copy);
    return s;
}

SharedString* SharedString_Adopt(char* text, uint32_t len)
{
    SharedString* s = NewRecord(text, int32_t(len & ~kSharedStringConstBit));
    // Ownership came in with the call, so a failed record allocation frees the text here and not
    // in the caller.
    if (!s) MemoryManager_Free(text);
    return s;
}

SharedString* SharedString_CreateConst(const char* text)
{
    if (!text) return NewRecord(nullptr, 0);
    uint32_t len = uint32_t(std::strlen(text)) & ~kSharedStringConstBit;
    return NewRecord(text, int32_t(len | kSharedStringConstBit));
}

void SharedString_Destroy(SharedString* s)
{
    // The constant bit sits in length, so it is tested before length is cleared.
    if (!SharedString_IsConst(s) && s->text) MemoryManager_Free(const_cast<char*>(s->text));
    s->text = nullptr;
    s->length = 0;
    s->count.~atomic();
    MemoryManager_Free(s);
}

char* String_Dup(const char* text)
{
    if (!text) return nullptr;
    return CopyText(text, uint32_t(std::strlen(text)));
}
