// The file module's built-in table: binary and text files, the file system, file names, parameters,
// environment, ini files, HTTP, JSON, zip archives and load_csv (70 rows, from file_bin_open).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/json/JsonDs.h"

#include "runner/function/FunctionTable.h"
#include "runner/function/Function_Json.h"
#include "runner/function/Function_DS.h"
#include "runner/function/Function_Ini.h"
#include "runner/function/Function_Zip.h"

namespace {

constexpr BuiltinRow kFile[] = {
    // Binary and text files
    {"file_bin_open", kNotImplemented, 2},
    {"file_bin_rewrite", kNotImplemented, 1},
    {"file_bin_close", kNotImplemented, 1},
    {"file_bin_position", kNotImplemented, 1},
    {"file_bin_size", kNotImplemented, 1},
    {"file_bin_seek", kNotImplemented, 2},
    {"file_bin_read_byte", kNotImplemented, 1},
    {"file_bin_write_byte", kNotImplemented, 2},
    {"file_text_open_read", kNotImplemented, 1},
    {"file_text_open_write", kNotImplemented, 1},
    {"file_text_open_append", kNotImplemented, 1},
    {"file_text_open_from_string", kNotImplemented, 1},
    {"file_text_close", kNotImplemented, 1},
    {"file_text_readln", kNotImplemented, 1},
    {"file_text_read_string", kNotImplemented, 1},
    {"file_text_read_real", kNotImplemented, 1},
    {"file_text_eof", kNotImplemented, 1},
    {"file_text_eoln", kNotImplemented, 1},
    {"file_text_write_string", kNotImplemented, 2},
    {"file_text_write_real", kNotImplemented, 2},
    {"file_text_writeln", kNotImplemented, 1},
    // File system, file names, parameters and environment
    {"file_exists", kNotImplemented, 1},
    {"file_delete", kNotImplemented, 1},
    {"file_rename", kNotImplemented, 2},
    {"file_copy", kNotImplemented, 2},
    {"directory_exists", kNotImplemented, 1},
    {"directory_create", kNotImplemented, 1},
    {"directory_destroy", kNotImplemented, 1},
    {"file_find_first", kNotImplemented, 2},
    {"file_find_next", kNotImplemented, 0},
    {"file_find_close", kNotImplemented, 0},
    {"file_attributes", kNotImplemented, 2},
    {"filename_name", kNotImplemented, 1},
    {"filename_path", kNotImplemented, 1},
    {"filename_dir", kNotImplemented, 1},
    {"filename_drive", kNotImplemented, 1},
    {"filename_ext", kNotImplemented, 1},
    {"filename_change_ext", kNotImplemented, 2},
    {"parameter_count", kNotImplemented, 0},
    {"parameter_string", kNotImplemented, 1},
    {"environment_get_variable", kNotImplemented, 1},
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
    {"http_get", kNotImplemented, 1},
    {"http_get_file", kNotImplemented, 2},
    {"http_post_string", kNotImplemented, 2},
    {"http_request", kNotImplemented, 4},
    {"http_set_connect_timeout", kNotImplemented, 1},
    {"http_get_connect_timeout", kNotImplemented, 0},
    {"http_set_request_crossorigin", kNotImplemented, 1},
    {"http_get_request_crossorigin", kNotImplemented, 0},
    // JSON and script values
    {"json_stringify", F_json_stringify, -1},
    {"json_parse", F_json_parse, 1},
    // JSON and ds containers
    {"json_encode", F_json_encode, -1},
    {"json_decode", F_json_decode, 1},
    // Zip archives
    {"zip_unzip", F_zip_unzip, 2},
    {"zip_unzip_async", F_zip_unzip_async, 2},
    {"zip_create", kNotImplemented, -1},
    {"zip_add_file", kNotImplemented, 3},
    {"zip_save", kNotImplemented, 2},
    // File system, file names, parameters and environment
    {"load_csv", F_LoadCsv, 1},
};
static_assert(sizeof(kFile) / sizeof(kFile[0]) == 70);

} // namespace

// The ds module's secure map files use the JSON of maps from here on.
void File_RegisterBuiltins()
{
    Json_InstallDsCodec();
    FunctionTable_Register<kFile>();
}
