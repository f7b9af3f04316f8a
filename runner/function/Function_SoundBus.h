// The bus and effect built-ins of the audio family (rows of Table_Sound.cpp): buses made and
// emptied, emitters routed to buses, effects made. Each reads its arguments and calls one wrapper of
// runner/sound/AudioBuses.h; a bus argument is the bus struct value itself.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_AudioEmitterBus);
KZ_BUILTIN(F_AudioEmitterGetBus);
KZ_BUILTIN(F_AudioBusCreate);
KZ_BUILTIN(F_AudioBusGetEmitters);
KZ_BUILTIN(F_AudioBusClearEmitters);
KZ_BUILTIN(F_AudioEffectCreate);
