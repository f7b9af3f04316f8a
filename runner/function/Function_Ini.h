// The ini built-ins (ini_open ... ini_section_delete) over one process-wide current ini file, and
// the direct-call forms compiled scripts use. With no file open, reads, writes and changes report
// "Trying to read from undefined INI file", "Trying to write to undefined INI file" and "Trying to
// change undefined INI file". Opening closes (and, when changed, writes) the current file first.
#pragma once

// Registers the eleven ini built-ins in their table order.
void Function_Ini_Register();

void Builtin_IniOpen(const char* name);
double Builtin_IniReadReal(const char* section, const char* key, double defaultValue);
void Builtin_IniWriteReal(const char* section, const char* key, double value);
// Closes the current file as ini_close does (game end).
void Ini_CloseCurrent();
