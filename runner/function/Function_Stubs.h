// Built-ins that stand for services of other platforms: every name is bound to one of five shared
// routines that ignore their arguments, answer a fixed value and never report an error.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(Stub_ReturnMinusOne);    // real -1
KZ_BUILTIN(Stub_ReturnZero);        // real 0
KZ_BUILTIN(Stub_ReturnEmptyString); // the empty string
// Real 0, printing "Windows8 functionality not supported" / "Windows UWP functionality not
// supported" on the debug console at every call.
KZ_BUILTIN(Stub_Windows8);
KZ_BUILTIN(Stub_WindowsUWP);

// The console, online-service, notification, achievement, phone-tile and extension names (the
// platform registrar calls this among its own rows).
void Stubs_RegisterPlatformNames();
// The live-tile, app-bar, sharing, settings and search names of store apps (the registrar after
// the platform one, under "Tavro..").
void TileNotification_RegisterBuiltins();
// The tile service's start-up step (nothing to set up on this platform).
void TileNotification_Init();
