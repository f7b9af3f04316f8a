// Dynamic libraries: the small layer over the system loader that native extensions go through.
// The runtime never calls the system loader itself; it asks here for a module, a symbol, and, when a
// load fails, for a plain-words diagnosis of the file.
#pragma once
#include <cstdint>
#include <string>

// Opaque module handle; null means "not loaded".
using DynLibHandle = void*;

// Loads the library at `path` with every symbol bound now and kept local to the module. Null on
// failure; DynLib_LastError then gives the loader's message.
DynLibHandle DynLib_Open(const char* path);
// The address of the exported symbol `name` (exact name), or null.
void* DynLib_Symbol(DynLibHandle module, const char* name);
// Unloads a module from DynLib_Open; null does nothing.
void DynLib_Close(DynLibHandle module);
// The loader's message for the last failure on this thread ("" when there is none), with trailing
// line breaks removed.
std::string DynLib_LastError();
// The code the last failure maps to: 2 no such file, 13 not readable, 8 wrong format, 0 unknown.
int32_t DynLib_LastErrorCode();

// Why a file cannot be a library for this process; "" when the header looks loadable. The first
// check that applies gives the text: missing file, a folder, unreadable, empty, too small, not ELF
// (with a hint when it is a Mach-O or PE file), wrong class, wrong machine.
std::string DynLib_Diagnose(const char* path);

// Whether `path` names an existing regular file.
bool DynLib_FileExists(const char* path);
