// The video built-ins (video_open ... video_get_format) over runner/video/Video.h, registered in
// their documented order by Video_RegisterBuiltins (in the "Tavro.." group, after the
// operating-system rows).
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

constexpr int32_t kVideoBuiltinCount = 14;
void Video_RegisterBuiltins();
