// The system built-ins that belong to no larger family: application-surface and GUI-size
// switches, virtual keys, pointers in GUI space, the microsecond timer, base64, MD5 and SHA-1,
// cloud saves, analytics and the rating request (whose services do nothing on this platform but
// still check their arguments), the input recorder's script face, the clipboard and the native
// window and device handles.
#pragma once
#include <cstdint>
#include <string>

#include "runner/function/FunctionTable.h"

// Registers the family's rows from virtual_key_add on, with the platform stub names among them
// (the "Tavro.." group, before the operating-system queries and the layer registrar).
void Platform_RegisterBuiltins();

// The runner's release mode (the built-in vxl_release_mode): on, the grid-access and
// vertex-building built-ins run their variants without argument validation; off, with it.
void Runner_SetReleaseMode(bool release);

// The digests as the built-ins answer them: lower-case hexadecimal, MD5 32 digits, SHA-1 40.
// The "unicode" forms digest the text as 16-bit little-endian units: a code point up to U+FFFF is
// one unit, a higher one two units, its low 16 bits first and then the code point shifted right
// by 16 (not a surrogate pair).
std::string Platform_Md5Hex(const void* bytes, size_t count);
std::string Platform_Sha1Hex(const void* bytes, size_t count);
std::string Platform_Utf16Units(const char* utf8);

// What a cloud request's completion makes of the back end's answer: the ds_map handed to the
// cloud event. `buffer` holds the description (the bytes before `split`) and the payload (after
// it); status < 0 makes the payload the error text, 0 the result text, > 0 neither; absent texts
// are stored as the number 0.
int32_t Cloud_BuildResultMap(int32_t id, int32_t status, const char* buffer, int32_t size, int32_t split);

KZ_BUILTIN(F_clipboard_has_text);
KZ_BUILTIN(F_clipboard_get_text);
KZ_BUILTIN(F_clipboard_set_text);
KZ_BUILTIN(F_window_handle);
KZ_BUILTIN(F_window_device);
