// The ini built-ins (ini_open ... ini_section_delete) over one process-wide current ini file, and
// the direct-call forms compiled scripts use. With no file open, reads, writes and changes report
// "Trying to read from undefined INI file", "Trying to write to undefined INI file" and "Trying to
// change undefined INI file". Opening closes (and, when changed, writes) the current file first.
#pragma once

#include "runner/function/FunctionTable.h"

// Registered by the file module's table (BuiltinTables.h).
KZ_BUILTIN(F_ini_open);
KZ_BUILTIN(F_ini_open_from_string);
KZ_BUILTIN(F_ini_close);
KZ_BUILTIN(F_ini_read_string);
KZ_BUILTIN(F_ini_read_real);
KZ_BUILTIN(F_ini_write_string);
KZ_BUILTIN(F_ini_write_real);
KZ_BUILTIN(F_ini_key_exists);
KZ_BUILTIN(F_ini_section_exists);
KZ_BUILTIN(F_ini_key_delete);
KZ_BUILTIN(F_ini_section_delete);

void Builtin_IniOpen(const char* name);
double Builtin_IniReadReal(const char* section, const char* key, double defaultValue);
void Builtin_IniWriteReal(const char* section, const char* key, double value);
// Closes the current file as ini_close does (game end).
void Ini_CloseCurrent();
