// The audio chunks of the data file: SOND (the sounds), AGRP (the audio groups) and AUDO (the
// audio data of group 0). The readers hand everything to the audio layer and keep nothing.
//
// SOND must be read before AGRP (a group takes the sounds that exist when it is made) and AUDO
// (whose entries find their sounds by group and index); the data file's canonical chunk order
// guarantees it. Every count and offset is checked against the chunk and the file before anything
// reaches the layer, so a corrupt chunk fails the load with a message and leaves nothing half-made.
#include <cstring>
#include <string>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/run/Console.h"
#include "runner/file/FileResolve.h"
#include "runner/sound/AudioInterface.h"

namespace {


// Slot i of a counted offset list at the start of a chunk body.
uint32_t ListEntry(const uint8_t* body, uint32_t i) { return ReadLE32(body + 4 + 4 * uint64_t(i)); }

bool CountedList(const uint8_t* body, uint32_t size, const char* where, uint32_t fileOffset, uint32_t* count)
{
    if (size < 4) {
        KZ_ERROR_PRINTF("%s at offset %u: the chunk is too short for its entry count\n", where, fileOffset);
        return false;
    }
    *count = ReadLE32(body);
    if (uint64_t(*count) * 4 > uint64_t(size) - 4) {
        KZ_ERROR_PRINTF("%s at offset %u: %u entries do not fit the chunk's %u bytes\n", where, fileOffset, *count,
                        size);
        return false;
    }
    return true;
}

struct SoundEntry {
    const char* name;
    uint32_t kind;
    float gain;
    int32_t group;
    int32_t index;
    float length;
    std::string path;  // the resolved bundle path of a streamed sound's file, else empty
};

// Kind 100, and any kind below 100 but 0, streams from a file of its own.
bool Streamed(uint32_t kind) { return kind == 100 || (kind < 100 && kind != 0); }

bool ReadSoundEntry(const CChunk& chunk, uint32_t slot, uint32_t offset, SoundEntry* out)
{
    uint32_t w[10];
    if (!DataImage_ReadWords(offset, w, 10)) {
        KZ_ERROR_PRINTF("SOND chunk at offset %u: sound %u at file offset %u lies outside the file\n",
                        chunk.fileOffset, slot, offset);
        return false;
    }
    if (!DataImage_NameChecked(w[0], &out->name)) {
        KZ_ERROR_PRINTF("SOND chunk at offset %u: the name of sound %u (file offset %u) lies outside the file\n",
                        chunk.fileOffset, slot, w[0]);
        return false;
    }
    out->kind = w[1];
    out->gain = DataImage_WordAsFloat(w[5]);
    out->group = int32_t(w[7]);
    out->index = int32_t(w[8]);
    out->length = DataImage_WordAsFloat(w[9]);
    out->path.clear();
    if (Streamed(out->kind)) {
        const char* file = nullptr;
        if (!DataImage_NameChecked(w[3], &file)) {
            KZ_ERROR_PRINTF("SOND chunk at offset %u: the file name of sound %u (file offset %u) lies outside the file\n",
                            chunk.fileOffset, slot, w[3]);
            return false;
        }
        if (file) {
            char resolved[1024] = {};
            File_ResolveBundlePath(resolved, sizeof resolved, file);
            out->path = resolved;
        }
    }
    return true;
}

}  // namespace

bool Sound_Load(const CChunk& chunk)
{
    if (Audio_IsDisabled()) return true;
    uint32_t count = 0;
    if (!CountedList(chunk.data, chunk.size, "SOND chunk", chunk.fileOffset, &count)) return false;
    std::vector<SoundEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ListEntry(chunk.data, i);
        if (offset == 0) {
            entries[i] = {"unused", 102, 1.0f, -1, -1, -1.0f, {}};
        } else if (!ReadSoundEntry(chunk, i, offset, &entries[i])) {
            return false;
        }
    }
    for (const SoundEntry& e : entries) {
        AudioAssetDesc desc;
        desc.name = e.name;
        desc.path = e.path.empty() ? nullptr : e.path.c_str();
        desc.flags = int32_t(e.kind);
        desc.gain = e.gain;
        desc.groupId = e.group;
        desc.indexInGroup = e.index;
        desc.duration = e.length;
        int32_t index = -1;
        Audio_CheckError(KZAL_AudioCreate(&desc, &index));
    }
    return true;
}

bool AudioGroup_Load(const CChunk& chunk)
{
    if (Audio_IsDisabled()) return true;
    uint32_t count = 0;
    if (!CountedList(chunk.data, chunk.size, "AGRP chunk", chunk.fileOffset, &count)) return false;
    std::vector<const char*> names(count, "unused");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ListEntry(chunk.data, i);
        if (offset == 0) continue;
        uint32_t nameOffset = 0;
        const char* name = nullptr;
        if (!DataImage_ReadU32(offset, &nameOffset) || !DataImage_NameChecked(nameOffset, &name)) {
            KZ_ERROR_PRINTF("AGRP chunk at offset %u: audio group %u (file offset %u) lies outside the file\n",
                            chunk.fileOffset, i, offset);
            return false;
        }
        if (name) names[i] = name;
    }
    for (const char* name : names) {
        int32_t id = -1;
        Audio_CheckError(KZAL_GroupCreate(name, &id));
    }
    return true;
}

bool Audio_ReadAUDO(const uint8_t* body, uint32_t bodySize, const uint8_t* base, uint64_t baseSize, int32_t groupId,
                    const char* where)
{
    uint32_t count = 0;
    if (!CountedList(body, bodySize, where, uint32_t(body - base), &count)) return false;
    struct Entry {
        const uint8_t* image;
        uint64_t bytes;
    };
    std::vector<Entry> entries(count, Entry{nullptr, 0});
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ListEntry(body, i);
        if (offset == 0) continue;
        if (uint64_t(offset) + 4 > baseSize) {
            KZ_ERROR_PRINTF("%s: audio entry %u at offset %u lies outside the file\n", where, i, offset);
            return false;
        }
        const uint32_t length = ReadLE32(base + offset);
        if (uint64_t(offset) + 4 + length > baseSize) {
            KZ_ERROR_PRINTF("%s: audio entry %u at offset %u declares %u bytes, more than the file holds\n", where, i,
                            offset, length);
            return false;
        }
        entries[i] = {base + offset, uint64_t(length) + 4};
    }
    for (uint32_t i = 0; i < count; ++i)
        Audio_CheckError(KZAL_GroupSetAssetData(groupId, int32_t(i), entries[i].image, entries[i].bytes));
    return true;
}

bool Audio_LoadData(const CChunk& chunk)
{
    if (Audio_IsDisabled()) return true;
    return Audio_ReadAUDO(chunk.data, chunk.size, DataImage_Start(), DataImage_Size(), 0, "AUDO chunk");
}
