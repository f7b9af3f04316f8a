// The file ids of the text and binary file built-ins (see FileSlots.h).
#include "runner/file/FileSlots.h"

#include "runner/file/LoadSave.h"

namespace {

// Static storage starts every slot closed. Element 0 exists only so that an id can index its table
// directly.
BinaryFileSlot s_binary[kFileSlotCount];
TextFileSlot s_text[kFileSlotCount];

bool ValidId(int32_t id) { return id >= 1 && id < kFileSlotCount; }

// Frees a handle without writing it (a stale or abandoned one).
void Drop(LoadSaveFile*& handle)
{
    // The write flag below is set through the handle, so a slot without one must leave here.
    if (!handle) return;
    // Nothing of an abandoned handle reaches the disk.
    handle->writeOnClose = 0;
    // The close frees the buffer, the path and the handle object, so the caller's pointer is
    // cleared next.
    LoadSave_fclose(handle);
    handle = nullptr;
}

}  // namespace

BinaryFileSlot* FileSlots_Binary(int32_t id) { return ValidId(id) && s_binary[id].open ? &s_binary[id] : nullptr; }

TextFileSlot* FileSlots_Text(int32_t id, int32_t mode)
{
    if (!ValidId(id) || s_text[id].mode == eText_Closed) return nullptr;
    // eText_Closed works as a wildcard: with slot 3 open for writing, asking for eText_Closed or
    // eText_Write finds it and eText_Read gives null.
    if (mode != eText_Closed && s_text[id].mode != mode) return nullptr;
    return &s_text[id];
}

BinaryFileSlot* FileSlots_BinaryAny(int32_t id) { return ValidId(id) ? &s_binary[id] : nullptr; }

TextFileSlot* FileSlots_TextAny(int32_t id) { return ValidId(id) ? &s_text[id] : nullptr; }

int32_t FileSlots_TakeBinary()
{
    for (int32_t id = 1; id < kFileSlotCount; ++id) {
        BinaryFileSlot& s = s_binary[id];
        // Taking an id does not mark it open. Until the caller sets `open`, the next call returns
        // the same id.
        if (s.open) continue;
        Drop(s.handle);
        s.path.clear();
        return id;
    }
    return -1;
}

int32_t FileSlots_TakeText()
{
    for (int32_t id = 1; id < kFileSlotCount; ++id) {
        TextFileSlot& s = s_text[id];
        if (s.mode != eText_Closed) continue;
        Drop(s.handle);
        s.path.clear();
        return id;
    }
    return -1;
}

bool FileSlots_CloseBinary(int32_t id)
{
    if (!ValidId(id)) return false;
    BinaryFileSlot& s = s_binary[id];
    // A handle opened only for reading has no write flag, so its close gives false, as does a slot
    // with no handle.
    const bool written = s.handle ? LoadSave_fclose(s.handle) : false;
    s.handle = nullptr;
    s.path.clear();
    s.open = false;
    s.mode = eBinary_Read;
    return written;
}

void FileSlots_Reset()
{
    for (int32_t id = 0; id < kFileSlotCount; ++id) {
        // The slot does not free its handle when assigned over, so the handle has to go first or
        // it would leak.
        Drop(s_binary[id].handle);
        s_binary[id] = BinaryFileSlot();
        Drop(s_text[id].handle);
        s_text[id] = TextFileSlot();
    }
}

void FileSlots_CloseAll()
{
    for (int32_t id = 1; id < kFileSlotCount; ++id) {
        if (s_binary[id].open) FileSlots_CloseBinary(id);
        Drop(s_text[id].handle);
        s_text[id] = TextFileSlot();
    }
}
