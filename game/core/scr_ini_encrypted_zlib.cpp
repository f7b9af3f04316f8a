// The enciphered ini: the runtime's single open ini moved to and from an enciphered file (the
// content files' layout under another key). Opening never writes; only the close writes the file.
#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/Units.h"

namespace game {
namespace ini_cipher {

Builtin b_ini_open_from_string("ini_open_from_string"), b_ini_close("ini_close");
Global g_ini_open_encrypted_zlib("ini_open_encrypted_zlib"), g_ini_close_encrypted_zlib("ini_close_encrypted_zlib");

namespace k {
const Const vazio{""};
}  // namespace k

}  // namespace ini_cipher

using namespace ini_cipher;

// (path, key): opens the file's ini; an empty one when there is no file (true) or when the file does
// not inflate under the key (false). The file is left as it is either way.
RValue& ini_open_encrypted_zlib(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue &path = Param(argc, args, 0), &key = Param(argc, args, 1);
    RValue text;
    bool ok = true;
    if (Files_Exists(path) && !Files_Open(key, path, text)) ok = false;
    if (RValue_Kind(&text) != VALUE_STRING) text = k::vazio.v;
    Call(self, other, b_ini_open_from_string, {text});
    RValue_SetBool(&result, ok);
    return result;
}

// (path, key): closes the open ini and writes its text enciphered to the path; true.
RValue& ini_close_encrypted_zlib(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    Files_Seal(Call(self, other, b_ini_close), Param(argc, args, 1), Param(argc, args, 0));
    RValue_SetBool(&result, true);
    return result;
}

RValue& global_scr_ini_open_encrypted_zlib(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_ini_open_encrypted_zlib, &ini_open_encrypted_zlib);
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_ini_close_encrypted_zlib(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_ini_close_encrypted_zlib, &ini_close_encrypted_zlib);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
