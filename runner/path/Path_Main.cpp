// The path table and the PATH chunk loader.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/datafile/DataImage.h"
#include "runner/path/Path.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {
// Slot i holds path i (null when deleted or absent) and its owned name (null when none).
CPath** s_paths = nullptr;
char** s_names = nullptr;
// Slots in use, deleted and absent ones included. It never exceeds s_capacity, and slots from here
// up to the capacity hold null in both arrays.
int s_count = 0;
int s_capacity = 0;

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = (char*)malloc(n);
    memcpy(copy, text, n);
    return copy;
}

// Resizes both arrays to `capacity` slots; new slots are empty.
void Reserve(int capacity) {
    // A capacity of 0 still asks for one slot, since a realloc to zero bytes may return null,
    // which the check below would take for a failed allocation.
    CPath** paths = (CPath**)realloc(s_paths, sizeof(CPath*) * (size_t)(capacity ? capacity : 1));
    char** names = (char**)realloc(s_names, sizeof(char*) * (size_t)(capacity ? capacity : 1));
    if (paths) s_paths = paths;
    if (names) s_names = names;
    if (!paths || !names) abort();
    // Only slots beyond the old capacity are cleared, so existing paths and names survive the
    // move.
    for (int i = s_capacity; i < capacity; ++i) {
        s_paths[i] = nullptr;
        s_names[i] = nullptr;
    }
    s_capacity = capacity;
}

// Appends a new empty path named "__newpath<index>"; the capacity grows to 1.5 times, or to the new
// count + 10 when that is not enough.
int AppendSlot(int newCapacity) {
    const int index = s_count;
    // Growth happens only when the table is full, and newCapacity must then be at least s_count +
    // 1.
    if (s_count + 1 > s_capacity) Reserve(newCapacity);
    s_count = index + 1;
    s_paths[index] = new CPath();
    char name[32];
    snprintf(name, sizeof(name), "__newpath%d", index);
    free(s_names[index]);
    s_names[index] = CopyText(name);
    return index;
}
}  // namespace

void Path_Init() {
    s_paths = nullptr;
    s_capacity = 0;
}

void Path_FreeAll() {
    for (int i = 0; i < s_count; ++i) {
        delete s_paths[i];
        free(s_names[i]);
    }
    free(s_paths);
    free(s_names);
    s_paths = nullptr;
    s_names = nullptr;
    s_count = 0;
    s_capacity = 0;
}

// Any paths loaded before are freed first, so a second PATH chunk replaces the first. A corrupt
// entry (outside the file) leaves its slot empty and fails the load.
bool Path_Load(const CChunk& chunk) {
    uint32_t count;
    const uint8_t* offsets;
    // A count above 0x7FFFFFFF would turn negative as an int. This exit comes before the table is
    // freed, so a bad count leaves the earlier paths in place.
    if (!Chunk_CountedList(chunk, 0, &count, &offsets) || count > 0x7FFFFFFFu) {
        KZ_ERROR_PRINTF("PATH chunk: the path count does not fit the chunk's %u bytes\n", chunk.size);
        return false;
    }
    Path_FreeAll();
    Reserve((int)count);
    s_count = (int)count;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = ReadLE32(offsets + 4 * i);
        // An absent path keeps its empty slot, so the paths after it still get the indexes the
        // data file gave them.
        if (entry == 0) continue;
        uint32_t nameAt = 0;
        const char* name = nullptr;
        CPath* path = new CPath();
        if (!DataImage_ReadU32(entry, &nameAt) || !DataImage_NameChecked(nameAt, &name) ||
            !path->LoadFromChunk(entry)) {
            KZ_ERROR_PRINTF("PATH chunk: path %u at offset %u lies outside the data file\n", i, entry);
            delete path;
            ok = false;
            // Loading goes on with the next entry, so the intact paths are usable even though the
            // result is false.
            continue;
        }
        s_paths[i] = path;
        s_names[i] = CopyText(name);
    }
    return ok;
}

int Path_Add() {
    int grown = s_capacity + s_capacity / 2;
    // With capacity 11 and 11 slots used this gives 16. From an empty table 1.5 times 0 is too
    // small, so it gives 11.
    if (grown < s_count + 1) grown = s_count + 1 + 10;
    return AppendSlot(grown);
}

int Path_Duplicate(int index) {
    CPath* source = Path_GetByIndex(index);
    if (!source) return -1;
    // Sets the capacity to exactly one slot more than the count, which may also shrink it: 3 used
    // of 11 becomes 4. The source pointer stays valid, because only the array of pointers moves.
    Reserve(s_count + 1);
    const int newIndex = AppendSlot(s_count + 1);
    s_paths[newIndex]->Assign(*source);
    return newIndex;
}

bool Path_Assign(int target, int source) {
    CPath* from = Path_GetByIndex(source);
    if (!from || target < 0 || target >= s_count) return false;
    if (target == source) {
        VM_Error("ERROR: Can not assign a path to itself!");
        return false;
    }
    // A deleted or absent target inside the table is revived here. Its name stays null, so
    // Path_GetName gives "<undefined>" for it.
    if (!s_paths[target]) s_paths[target] = new CPath();
    s_paths[target]->Assign(*from);
    return true;
}

bool Path_Delete(int index) {
    if (!Path_Exists(index)) return false;
    delete s_paths[index];
    // The slot stays in the table and s_count is not lowered, so other indexes keep their meaning
    // and Path_Add does not reuse this one.
    s_paths[index] = nullptr;
    free(s_names[index]);
    s_names[index] = nullptr;
    return true;
}

CPath* Path_GetByIndex(int index) { return index >= 0 && index < s_count ? s_paths[index] : nullptr; }
bool Path_Exists(int index) { return Path_GetByIndex(index) != nullptr; }
int Path_GetCount() { return s_count; }
int Path_GetCapacity() { return s_capacity; }

int Path_GetLiveCount() {
    int live = 0;
    for (int i = 0; i < s_count; ++i)
        if (s_paths[i]) ++live;
    return live;
}

const char* Path_GetName(int index) {
    if (!Path_Exists(index) || !s_names[index]) return "<undefined>";
    return s_names[index];
}

int Path_FindByName(const char* name) {
    if (!name) return -1;
    // With duplicate names the lowest index wins.
    for (int i = 0; i < s_count; ++i)
        if (s_paths[i] && s_names[i] && strcmp(s_names[i], name) == 0) return i;
    return -1;
}

// Appends to the list without clearing it, in ascending order.
void Path_GetIds(std::vector<int32_t>& ids) {
    for (int i = 0; i < s_count; ++i)
        if (s_paths[i]) ids.push_back(i);
}
