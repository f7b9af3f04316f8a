/*
 * Gives scripts control of video playback: each built-in turns its script arguments into plain
 * values, passes them to the Video_ functions and puts a number or an array in the result. The
 * playback state lives behind those functions, so nothing is kept here between calls. The
 * built-ins reach scripts through one constant table, which is registered in a single call.
 */
#include "runner/function/Function_Video.h"

#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/BuiltinTables.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/video/Video.h"

#define VIDEO_BUILTIN(name)                                                                                   \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc,          \
              [[maybe_unused]] RValue* given)

namespace {

// Packs the surface tag into the high 32 bits and the id into the low 32. The cast through
// uint32_t stops a negative id from sign-extending over the tag: -1 fills just the low half with
// 0xFFFFFFFF. The old contents of out are overwritten without being freed.
void SurfaceRef(RValue* out, int32_t id)
{
    out->v64 = int64_t((uint64_t(kRefTagSurface) << 32) | uint64_t(uint32_t(id)));
    out->flags = 0;
    out->kind = VALUE_REF;
}

VIDEO_BUILTIN(F_VideoOpen)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, 0.0);
    const char* name = KZGS(a.args, 0);
    if (!name) name = "";
    char path[1024] = {};
    // The resolved path is used when the name exists in the bundle, resolving returns 0 and the
    // path is not empty; otherwise the name is opened as the script gave it.
    if (File_ExistsInBundle(name) && File_ResolveBundlePath(path, sizeof path, name) == 0 && path[0])
        Video_Open(path);
    else
        Video_Open(name);
}
VIDEO_BUILTIN(F_VideoClose)
{
    RValue_SetReal(&result, 0.0);
    Video_Close();
}
VIDEO_BUILTIN(F_VideoDraw)
{
    // These values reach the script if Video_Draw leaves them unset.
    double ended = -1;
    int32_t surface = -1, second = -1;
    Video_Draw(&ended, &surface, &second);
    // The result must be an array before the stores below: index 0 holds the ended value, 1 and 2
    // the surface references.
    Array_MakeValue(&result, GC_GetWriteContainer());
    RValue e;
    RValue_InitReal(&e, ended);
    Array_StoreElement(&result, &e, nullptr, 0);
    RValue s;
    SurfaceRef(&s, surface);
    Array_StoreElement(&result, &s, nullptr, 1);
    SurfaceRef(&s, second);
    Array_StoreElement(&result, &s, nullptr, 2);
}
VIDEO_BUILTIN(F_VideoPause)
{
    RValue_SetReal(&result, 0.0);
    Video_Pause();
}
VIDEO_BUILTIN(F_VideoResume)
{
    RValue_SetReal(&result, 0.0);
    Video_Resume();
}
VIDEO_BUILTIN(F_VideoEnableLoop)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, 0.0);
    // Exactly 0.5 counts as false.
    Video_EnableLoop(KZGR(a.args, 0) > 0.5);
}
VIDEO_BUILTIN(F_VideoIsLooping) { RValue_SetReal(&result, Video_IsLooping() ? 1.0 : 0.0); }
VIDEO_BUILTIN(F_VideoSetVolume)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, 0.0);
    Video_SetVolume(KZGR(a.args, 0));
}
VIDEO_BUILTIN(F_VideoGetVolume) { RValue_SetReal(&result, Video_GetVolume()); }
VIDEO_BUILTIN(F_VideoSeekTo)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, 0.0);
    Video_SeekTo(KZGR(a.args, 0));
}
VIDEO_BUILTIN(F_VideoGetDuration) { RValue_SetReal(&result, Video_GetDurationMs()); }
VIDEO_BUILTIN(F_VideoGetPosition) { RValue_SetReal(&result, Video_GetPositionMs()); }
VIDEO_BUILTIN(F_VideoGetStatus) { RValue_SetReal(&result, double(Video_GetStatus())); }
VIDEO_BUILTIN(F_VideoGetFormat) { RValue_SetReal(&result, 0.0); }

// Keep the row order, since compiled code calls built-ins by index.
constexpr BuiltinRow kVideoRows[] = {
    {"video_open", F_VideoOpen, 1},
    {"video_close", F_VideoClose, 0},
    {"video_draw", F_VideoDraw, 0},
    {"video_pause", F_VideoPause, 0},
    {"video_resume", F_VideoResume, 0},
    {"video_enable_loop", F_VideoEnableLoop, 1},
    {"video_is_looping", F_VideoIsLooping, 0},
    {"video_set_volume", F_VideoSetVolume, 1},
    {"video_get_volume", F_VideoGetVolume, 0},
    {"video_seek_to", F_VideoSeekTo, 1},
    {"video_get_duration", F_VideoGetDuration, 0},
    {"video_get_position", F_VideoGetPosition, 0},
    {"video_get_status", F_VideoGetStatus, 0},
    {"video_get_format", F_VideoGetFormat, 0},
};
// Adding or removing a row without updating kVideoBuiltinCount stops the build.
static_assert(sizeof kVideoRows / sizeof kVideoRows[0] == kVideoBuiltinCount);

}  // namespace

void Video_RegisterBuiltins() { FunctionTable_Register<kVideoRows>(); }
