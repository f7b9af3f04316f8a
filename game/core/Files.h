// The game's enciphered files as script functions: the content tables (JSON under the content key)
// and the enciphered ini that holds the save (under the save key). Each wraps the byte cipher of
// Cipher.h with the runtime's buffer and digest built-ins; each script file's global script binds
// its functions to global variables of the same names as method values.
#pragma once

#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

// The functions of the content-cipher script file, in the order its global script binds them.
#define KZ_GAME_CONTENT_CIPHER(F) \
    F(json_criptografar) F(json_descriptografar) F(array_to_json_file_salvar) F(array_from_json_file_carregar)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_CONTENT_CIPHER(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_DECLARE_FUNCTION(hex_to_dec_fast)
KZ_GAME_DECLARE_FUNCTION(ini_open_encrypted_zlib)
KZ_GAME_DECLARE_FUNCTION(ini_close_encrypted_zlib)
#undef KZ_GAME_DECLARE_FUNCTION

// The enciphered file's steps, shared by the script files: the text compressed and enciphered under
// the key into the file at path (false when the runtime could not compress it); the file's text
// deciphered and inflated (false, text undefined, when the file cannot be loaded or does not
// inflate under the key: empty, damaged or written under another key); whether a file exists.
bool Files_Seal(const RValue& text, const RValue& key, const RValue& path);
bool Files_Open(const RValue& key, const RValue& path, RValue& text);
bool Files_Exists(const RValue& path);

}  // namespace game
