// The file module's built-in table: binary and text files, the file system, file names, parameters,
// environment, ini files, HTTP, JSON, zip archives and load_csv (70 rows, from file_bin_open).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/file/FileSlots.h"

#include "runner/function/FunctionTable.h"
#include "runner/function/Function_DS.h"
#include "runner/function/Function_File.h"
#include "runner/function/Function_Http.h"
#include "runner/function/Function_Ini.h"
#include "runner/function/Function_Json.h"
#include "runner/function/Function_Zip.h"

namespace {

constexpr BuiltinRow kFile[] = {
    // Binary and text files
    {"file_bin_open", F_file_bin_open, 2},
    {"file_bin_rewrite", F_file_bin_rewrite, 1},
    {"file_bin_close", F_file_bin_close, 1},
    {"file_bin_position", F_file_bin_position, 1},
    {"file_bin_size", F_file_bin_size, 1},
    {"file_bin_seek", F_file_bin_seek, 2},
    {"file_bin_read_byte", F_file_bin_read_byte, 1},
    {"file_bin_write_byte", F_file_bin_write_byte, 2},
    {"file_text_open_read", F_file_text_open_read, 1},
    {"file_text_open_write", F_file_text_open_write, 1},
    {"file_text_open_append", F_file_text_open_append, 1},
    {"file_text_open_from_string", F_file_text_open_from_string, 1},
    {"file_text_close", F_file_text_close, 1},
    {"file_text_readln", F_file_text_readln, 1},
    {"file_text_read_string", F_file_text_read_string, 1},
    {"file_text_read_real", F_file_text_read_real, 1},
    {"file_text_eof", F_file_text_eof, 1},
    {"file_text_eoln", F_file_text_eoln, 1},
    {"file_text_write_string", F_file_text_write_string, 2},
    {"file_text_write_real", F_file_text_write_real, 2},
    {"file_text_writeln", F_file_text_writeln, 1},
    // File system, file names, parameters and environment
    {"file_exists", F_file_exists, 1},
    {"file_delete", F_file_delete, 1},
    {"file_rename", F_file_rename, 2},
    {"file_copy", F_file_copy, 2},
    {"directory_exists", F_directory_exists, 1},
    {"directory_create", F_directory_create, 1},
    {"directory_destroy", F_directory_destroy, 1},
    {"file_find_first", F_file_find_first, 2},
    {"file_find_next", F_file_find_next, 0},
    {"file_find_close", F_file_find_close, 0},
    {"file_attributes", F_file_attributes, 2},
    {"filename_name", F_filename_name, 1},
    {"filename_path", F_filename_path, 1},
    {"filename_dir", F_filename_dir, 1},
    {"filename_drive", F_filename_drive, 1},
    {"filename_ext", F_filename_ext, 1},
    {"filename_change_ext", F_filename_change_ext, 2},
    {"parameter_count", F_parameter_count, 0},
    {"parameter_string", F_parameter_string, 1},
    {"environment_get_variable", F_environment_get_variable, 1},
    // Ini files
    {"ini_open", F_ini_open, 1},
    {"ini_open_from_string", F_ini_open_from_string, 1},
    {"ini_close", F_ini_close, 0},
    {"ini_read_string", F_ini_read_string, 3},
    {"ini_read_real", F_ini_read_real, 3},
    {"ini_write_string", F_ini_write_string, 3},
    {"ini_write_real", F_ini_write_real, 3},
    {"ini_key_exists", F_ini_key_exists, 2},
    {"ini_section_exists", F_ini_section_exists, 1},
    {"ini_key_delete", F_ini_key_delete, 2},
    {"ini_section_delete", F_ini_section_delete, 1},
    // HTTP
    {"http_get", F_http_get, 1},
    {"http_get_file", F_http_get_file, 2},
    {"http_post_string", F_http_post_string, 2},
    {"http_request", F_http_request, 4},
    {"http_set_connect_timeout", F_http_set_connect_timeout, 1},
    {"http_get_connect_timeout", F_http_get_connect_timeout, 0},
    {"http_set_request_crossorigin", F_http_set_request_crossorigin, 1},
    {"http_get_request_crossorigin", F_http_get_request_crossorigin, 0},
    // JSON and script values
    {"json_stringify", F_json_stringify, -1},
    {"json_parse", F_json_parse, 1},
    // JSON and ds containers
    {"json_encode", F_json_encode, -1},
    {"json_decode", F_json_decode, 1},
    // Zip archives
    {"zip_unzip", F_zip_unzip, 2},
    {"zip_unzip_async", F_zip_unzip_async, 2},
    {"zip_create", F_zip_create, -1},
    {"zip_add_file", F_zip_add_file, 3},
    {"zip_save", F_zip_save, 2},
    // File system, file names, parameters and environment
    {"load_csv", F_LoadCsv, 1},
};
static_assert(sizeof(kFile) / sizeof(kFile[0]) == 70);

} // namespace

// The file tables start empty (every slot closed).
void File_RegisterBuiltins()
{
    FileSlots_Reset();
    FunctionTable_Register<kFile>();
}
