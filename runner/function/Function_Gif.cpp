// The GIF recording built-ins (see Function_Gif.h).
#include "runner/function/Function_Gif.h"

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/graphics/GifRecorder.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

using R = RValue;

}  // namespace

// gif_open(width, height, [background 0xBBGGRR]): the recording id, or -1.
void F_gif_open(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    RValue_SetReal(&r, -1);
    if (argc < 2) {
        VM_ErrorText("gif_open: must specify dimensions for gif");
        return;
    }
    const int64_t background = argc > 2 ? int64_t(uint32_t(KZGI32(a, 2))) : -1;
    RValue_SetReal(&r, Gif_Open(KZGI32(a, 0), KZGI32(a, 1), background));
}

// gif_add_surface(id, surface, delay, [x offset, y offset, [quantisation]]): 0, or -1.
void F_gif_add_surface(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    RValue_SetReal(&r, -1);
    const int32_t id = KZGI32(a, 0);
    const int32_t surface = KZGRefCheck(a, 1, kRefTagSurface, nullptr, true);
    const int32_t delay = KZGI32(a, 2);
    const int32_t x = argc >= 5 ? KZGI32(a, 3) : 0;
    const int32_t y = argc >= 5 ? KZGI32(a, 4) : 0;
    const int32_t quantisation = argc >= 6 ? KZGI32(a, 5) : -1;
    RValue_SetReal(&r, Gif_AddSurface(id, surface, delay, x, y, quantisation));
}

// gif_save(id, fname): the file is written into the save area; 0, or -1 for a closed id.
void F_gif_save(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetReal(&r, -1);
    const int32_t id = KZGI32(a, 0);
    const char* name = KZGS(a, 1);
    const int32_t buffer = Gif_Finish(id);
    if (buffer < 0) return;
    if (IBuffer* b = Buffer_Get(buffer)) b->Save(name, 0, b->UsedSize());
    Buffer_Delete(buffer);
    RValue_SetReal(&r, 0);
}

// gif_save_buffer(id): a buffer holding the file, or -1 for a closed id.
void F_gif_save_buffer(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t buffer = Gif_Finish(KZGI32(a, 0));
    if (buffer < 0) return RValue_SetReal(&r, -1);
    Buffer_SetRef(&r, buffer);
}
