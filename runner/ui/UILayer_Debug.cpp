// The UI-layer section of the debugger's symbol data: where the creation code of the instances the
// UI layers make lives, so breakpoints in that code can be named.
#include <cstdint>
#include <cstring>

#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/run/Console.h"
#include "runner/ui/UILayer.h"
#include "runner/ui/UILayer_Internal.h"

namespace {

void WriteBytes(IBuffer* b, const void* bytes, int32_t length) { b->WriteRaw(eBuffer_U8, bytes, length); }

void WriteU32(IBuffer* b, uint32_t v)
{
    uint8_t le[4];
    for (int i = 0; i < 4; ++i) le[i] = uint8_t(v >> (8 * i));
    WriteBytes(b, le, 4);
}

void WriteU64(IBuffer* b, uint64_t v)
{
    uint8_t le[8];
    for (int i = 0; i < 8; ++i) le[i] = uint8_t(v >> (8 * i));
    WriteBytes(b, le, 8);
}

} // namespace

void UILayer_WriteDebugData(IBuffer* buffer, int32_t nameBase, const char* (*instanceName)(int32_t entry))
{
    if (!buffer) return;
    const int32_t countAt = buffer->Seek(1, 0);
    WriteU32(buffer, 0);
    uint32_t count = 0;
    for (const UILayerDebugInstance& r : UILayer_DebugInstances()) {
        if (r.unknownNode) {
            KZ_DEBUG_PRINTF("WriteUILayerNodeDebugData: Unexpected node type %d\n", r.nodeKind);
            continue;
        }
        const CCode* code = Code_Get(r.creationCode);
        if (r.objectIndex < 0 || !code || code->index == -1) continue;
        WriteU32(buffer, uint32_t(code->index));
        const void* key = code->code ? static_cast<const void*>(code->code) : static_cast<const void*>(code->compiled);
        WriteU64(buffer, uint64_t(reinterpret_cast<uintptr_t>(key)));
        const char* name = instanceName ? instanceName(nameBase + int32_t(count)) : nullptr;
        if (!name || !*name) name = "<null>";
        const uint32_t length = uint32_t(std::strlen(name)) + 1;
        WriteU32(buffer, length);
        WriteBytes(buffer, name, int32_t(length));
        WriteU32(buffer, uint32_t(r.objectIndex));
        ++count;
    }
    // The count is patched in place; the write position stays at the end.
    uint8_t le[4];
    for (int i = 0; i < 4; ++i) le[i] = uint8_t(count >> (8 * i));
    const int32_t end = buffer->Seek(1, 0);
    buffer->Seek(0, countAt);
    WriteBytes(buffer, le, 4);
    buffer->Seek(0, end);
}
