// The asynchronous buffer-file built-ins: argument handling over runner/buffer/BufferAsync.h.
#include "runner/buffer/BufferAsync.h"
#include "runner/buffer/BufferTable.h"
#include "runner/function/Function_Buffer.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace {

// The buffer index of argument 0 without the getter's range report: a missing buffer is reported
// by the queueing itself ("Illegal Buffer Index %d").
int32_t BufferIndex(RValue* a) { return KZGRef(a, 0, kRefTagBuffer, Buffer_TableLength(), nullptr, true); }

}  // namespace

// Arguments 0 to 3 are the buffer, a text and two 32-bit integers; the result is the id that the
// queueing call returns.
void F_buffer_save_async(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    // Set before any argument is read, so -1 stands until the call below has returned an id.
    RValue_SetReal(&r, -1.0);
    const int32_t id = Buffer_SaveAsync(BufferIndex(a), KZGS(a, 1), KZGI32(a, 2), KZGI32(a, 3), nullptr, nullptr,
                                        nullptr, true, nullptr);
    RValue_SetReal(&r, id);
}

void F_buffer_load_async(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_SetReal(&r, -1.0);
    // Takes the same arguments as the save form, but passes "default" last where that one passes
    // null.
    const int32_t id = Buffer_LoadAsync(BufferIndex(a), KZGS(a, 1), KZGI32(a, 2), KZGI32(a, 3), nullptr, nullptr,
                                        nullptr, true, "default");
    RValue_SetReal(&r, id);
}

void F_buffer_async_group_begin(RValue&, CInstance*, CInstance*, int32_t, RValue* a)
{
    Buffer_AsyncGroupBegin(KZGS(a, 0));
}

// Takes no arguments and passes no group name, so which group is ended depends on state kept
// behind the Buffer_AsyncGroup calls.
void F_buffer_async_group_end(RValue& r, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&r, -1.0);
    RValue_SetReal(&r, Buffer_AsyncGroupEnd());
}

void F_buffer_async_group_option(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_SetReal(&r, 0.0);
    const bool text = RValue_Kind(&a[1]) == VALUE_STRING;
    // A text value is never read as a number: "12" goes on as the text "12" with 0.0 beside it.
    const double number = text ? 0.0 : KZGR(a, 1);
    RValue_SetReal(&r, Buffer_AsyncGroupOption(KZGS(a, 0), KZGS(a, 1), number));
}
