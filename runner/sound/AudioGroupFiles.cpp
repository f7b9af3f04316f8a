// Audio groups past group 0: their files ("audiogroup%d.dat" beside the data file), read whole and
// handed to the audio layer, which loads the group on its own thread and owns the image until it
// hands it back at unload (freed by the tick).
//
// A group file: 8 bytes not examined, the tag "AUDO" at 8, a non-zero chunk size at 12, then the
// AUDO body (count and entry offsets from the file's first byte). Every count and offset is bound
// by the file; a file under 20 bytes is a format error.
#include <cstdio>
#include <cstring>

#include "runner/file/FileResolve.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/sound/AudioGuard.h"
#include "runner/sound/AudioInterface.h"

namespace {

constexpr uint32_t kTagAUDO = 0x4F445541;  // "AUDO" read as a little-endian word
constexpr int32_t kHeaderBytes = 20;

struct PendingGroup {
    PendingGroup* next = nullptr;
    char* name = nullptr;  // owned copy
    int32_t state = 0;     // 2 once the bytes are read
    uint8_t* bytes = nullptr;  // owned until handed to the layer
    int32_t size = 0;
    int32_t group = -1;
};

PendingGroup* g_pending = nullptr;  // newest first

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Attaches the file's entries and hands the image over; false when the image stays ours.
bool HandOver(PendingGroup* r)
{
    const uint8_t* b = r->bytes;
    if (!Audio_GroupFileAttach(b, r->size, r->group, r->name)) return false;
    if (Audio_CheckError(KZAL_GroupLoad(r->group, r->bytes)) == KZAL_OK) return true;
    // Refused: the sounds must not keep pointers into the image about to be freed.
    const uint32_t count = Word(b + 16);
    for (uint32_t i = 0; i < count; ++i) KZAL_GroupSetAssetData(r->group, int32_t(i), nullptr, 0);
    return false;
}

}  // namespace

bool Audio_GroupFileAttach(const uint8_t* b, int32_t size, int32_t group, const char* name)
{
    if (!b || size < kHeaderBytes || Word(b + 12) == 0 || Word(b + 8) != kTagAUDO) {
        const uint32_t tag = b && size >= 12 ? Word(b + 8) : 0;
        const uint32_t words = b && size >= 16 ? Word(b + 12) : 0;
        KZ_INFO_PRINTF("Format error loading %s, id=%08x, size=%08x\n", name, tag, words);
        return false;
    }
    return Audio_ReadAUDO(b + 16, uint32_t(size - 16), b, uint64_t(size), group, name);
}

void Audio_RunPendingGroups()
{
    PendingGroup** link = &g_pending;
    while (PendingGroup* r = *link) {
        if (r->state != 2) {
            link = &r->next;
            continue;
        }
        if (!HandOver(r)) MemoryManager_Free(r->bytes);
        r->bytes = nullptr;
        *link = r->next;
        delete[] r->name;
        delete r;
    }
}

void Audio_DropPendingGroups()
{
    while (PendingGroup* r = g_pending) {
        g_pending = r->next;
        if (r->bytes) MemoryManager_Free(r->bytes);
        delete[] r->name;
        delete r;
    }
}

bool Audio_GroupLoad(int32_t groupId)
{
    if (!AudioGuard_Pass("Audio_GroupLoad")) return false;
    int32_t count = 0;
    if (Audio_CheckError(KZAL_GroupGetCount(&count)) != KZAL_OK) return false;
    if (groupId <= 0 || groupId >= count) return false;
    int32_t state = 0;
    if (KZAL_GroupGetState(groupId, &state) != KZAL_OK) return false;
    if (state != 0) {
        const char* name = nullptr;
        KZAL_GroupGetName(groupId, &name);
        const char* what = state == 1   ? "currently loading"
                           : state == 2 ? "already loaded"
                           : state == 3 ? "currently unloading"
                                        : "in an unknown state";
        KZ_DEBUG_PRINTF("audio_group_load() -> Group '%s' is %s\n", name ? name : "", what);
        return false;
    }
    char file[128];
    snprintf(file, sizeof file, "audiogroup%d.dat", groupId);
    int32_t size = 0;
    uint8_t* bytes = File_LoadFromBundle(file, &size);
    if (!bytes) {
        KZ_INFO_PRINTF("Failed to load %s\n", file);
        return false;
    }
    auto* r = new PendingGroup;
    r->name = new char[strlen(file) + 1];
    memcpy(r->name, file, strlen(file) + 1);
    r->state = 2;
    r->bytes = bytes;
    r->size = size;
    r->group = groupId;
    r->next = g_pending;
    g_pending = r;
    Audio_RunPendingGroups();
    return true;
}
