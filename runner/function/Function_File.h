// The text and binary file built-ins (file_bin_*, file_text_*) over the file ids of
// runner/file/FileSlots.h, and the file-system, file-name, parameter and environment built-ins
// (Function_FileSystem.cpp). Names resolve against the save area (where everything is written)
// and the bundle (read only).
#pragma once

#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_file_bin_open);
KZ_BUILTIN(F_file_bin_rewrite);
KZ_BUILTIN(F_file_bin_close);
KZ_BUILTIN(F_file_bin_position);
KZ_BUILTIN(F_file_bin_size);
KZ_BUILTIN(F_file_bin_seek);
KZ_BUILTIN(F_file_bin_read_byte);
KZ_BUILTIN(F_file_bin_write_byte);
KZ_BUILTIN(F_file_text_open_read);
KZ_BUILTIN(F_file_text_open_write);
KZ_BUILTIN(F_file_text_open_append);
KZ_BUILTIN(F_file_text_open_from_string);
KZ_BUILTIN(F_file_text_close);
KZ_BUILTIN(F_file_text_readln);
KZ_BUILTIN(F_file_text_read_string);
KZ_BUILTIN(F_file_text_read_real);
KZ_BUILTIN(F_file_text_eof);
KZ_BUILTIN(F_file_text_eoln);
KZ_BUILTIN(F_file_text_write_string);
KZ_BUILTIN(F_file_text_write_real);
KZ_BUILTIN(F_file_text_writeln);

KZ_BUILTIN(F_file_exists);
KZ_BUILTIN(F_file_delete);
KZ_BUILTIN(F_file_rename);
KZ_BUILTIN(F_file_copy);
KZ_BUILTIN(F_directory_exists);
KZ_BUILTIN(F_directory_create);
KZ_BUILTIN(F_directory_destroy);
KZ_BUILTIN(F_file_find_first);
KZ_BUILTIN(F_file_find_next);
KZ_BUILTIN(F_file_find_close);
KZ_BUILTIN(F_file_attributes);
KZ_BUILTIN(F_filename_name);
KZ_BUILTIN(F_filename_path);
KZ_BUILTIN(F_filename_dir);
KZ_BUILTIN(F_filename_drive);
KZ_BUILTIN(F_filename_ext);
KZ_BUILTIN(F_filename_change_ext);
KZ_BUILTIN(F_parameter_count);
KZ_BUILTIN(F_parameter_string);
KZ_BUILTIN(F_environment_get_variable);

// The two command-line services for other modules: the token count, and a new copy of token n
// (memory manager; the caller frees it) or null when n is out of range.
int32_t Parameter_Count();
char* Parameter_String(int32_t n);
