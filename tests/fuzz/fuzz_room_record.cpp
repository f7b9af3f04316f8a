// Fuzz target for the ROOM record reader: the input is the data image, and its first word names
// the offset of the record to read. Every list, view and instance record the reader follows must
// be checked against the image; nothing may be read outside it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/code/CodeRecord.h"
#include "runner/datafile/DataImage.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {
DummyConsole s_quiet;
volatile int64_t s_sink;
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    VM_SetErrorHandler(&Quiet);
    std::vector<uint8_t> image(data, data + size);
    DataImage_Set(image.data(), (uint32_t)image.size(), false);
    uint32_t at;
    memcpy(&at, data, 4);
    {
        CRoom room;
        if (room.LoadFromChunk(at)) {
            int64_t sum = (int64_t)room.width + room.height + room.creationOrderCount;
            if (room.instanceTable)
                for (int64_t k = 0; k < room.instanceTable->count; ++k) sum += room.instanceTable->records[k]->x;
            for (RoomView* v : room.views) sum += v->portW;
            s_sink = sum;
        }
    }
    Code_FreeTable();
    DataImage_Clear();
    return 0;
}
