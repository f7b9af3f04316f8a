#include "runner/buffer/IBuffer.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"

char* IBuffer::ReadString()
{
    RValue scratch;
    if (Read(eBuffer_String, &scratch) != 0) return nullptr;
    const char* text = RValue_StringOrNull(&scratch);
    return text ? String_Dup(text) : nullptr;
}
