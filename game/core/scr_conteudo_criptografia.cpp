// The enciphered files through the runtime's buffers: the text goes into a growable buffer, the
// runtime compresses it into a zlib stream, and the byte cipher runs over that buffer's bytes in
// place; reading runs the other way. The digests of the key schedule are the runtime's digest
// built-ins. Every buffer a call creates is deleted before it returns.
#include <string>

#include "game/core/Cipher.h"
#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"

namespace game {
namespace cipher_files {

Builtin b_buffer_create("buffer_create"), b_buffer_delete("buffer_delete"), b_buffer_seek("buffer_seek");
Builtin b_buffer_write("buffer_write"), b_buffer_read("buffer_read"), b_buffer_get_size("buffer_get_size");
Builtin b_buffer_get_address("buffer_get_address"), b_buffer_compress("buffer_compress");
Builtin b_buffer_decompress("buffer_decompress"), b_buffer_save("buffer_save"), b_buffer_load("buffer_load");
Builtin b_md5_string_unicode("md5_string_unicode"), b_sha1_string_unicode("sha1_string_unicode");
Builtin b_md5_string_utf8("md5_string_utf8"), b_sha1_string_utf8("sha1_string_utf8");
Builtin b_file_exists("file_exists"), b_json_stringify("json_stringify"), b_json_parse("json_parse");
Builtin b_array_create("array_create");
#define KZ_GAME_CIPHER_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_CONTENT_CIPHER(KZ_GAME_CIPHER_GLOBAL)
KZ_GAME_CIPHER_GLOBAL(hex_to_dec_fast)
#undef KZ_GAME_CIPHER_GLOBAL

constexpr int kBufferGrow = 1, kSeekStart = 0, kBufferString = 11, kBufferText = 13;

namespace k {
const Const erro{"erro"};
}  // namespace k

// D(x) of the key schedule from the runtime's four digests.
std::string DigestByBuiltins(std::string_view text)
{
    const std::string x(text);
    std::string out;
    for (const Builtin* fn : {&b_md5_string_unicode, &b_sha1_string_unicode, &b_md5_string_utf8, &b_sha1_string_utf8})
        out += Text(Call(nullptr, nullptr, *fn, {x.c_str()}));
    return out;
}

// A buffer reference the runtime gave back for a failure (-1).
bool IsNoBuffer(const RValue& buffer) { return Real(buffer) < 0; }

void Delete(const RValue& buffer) { Call(nullptr, nullptr, b_buffer_delete, {buffer}); }

// Runs the cipher (sign +1 enciphers, -1 deciphers) over all of a buffer's bytes, in place.
void RunCipher(const RValue& buffer, const RValue& key, int32_t sign)
{
    const double size = CallReal(nullptr, nullptr, b_buffer_get_size, {buffer});
    RValue address = Call(nullptr, nullptr, b_buffer_get_address, {buffer});
    if (size <= 0 || RValue_Kind(&address) != VALUE_PTR || !address.ptr) return;
    // The digests take a key that is not a text in its text form, as the digest built-ins take it.
    const std::string text = TextForm(nullptr, key);
    CCipher(text, sign, DigestByBuiltins).Run(static_cast<uint8_t*>(address.ptr), size_t(size));
}

}  // namespace cipher_files

using namespace cipher_files;

bool Files_Seal(const RValue& text, const RValue& key, const RValue& path)
{
    RValue plain = Call(nullptr, nullptr, b_buffer_create, {1, kBufferGrow, 1});
    Call(nullptr, nullptr, b_buffer_seek, {plain, kSeekStart, 0});
    Call(nullptr, nullptr, b_buffer_write, {plain, kBufferText, text});
    RValue sealed = Call(nullptr, nullptr, b_buffer_compress,
                         {plain, 0, CallReal(nullptr, nullptr, b_buffer_get_size, {plain})});
    Delete(plain);
    if (IsNoBuffer(sealed)) return false;
    RunCipher(sealed, key, +1);
    Call(nullptr, nullptr, b_buffer_save, {sealed, path});
    Delete(sealed);
    return true;
}

bool Files_Open(const RValue& key, const RValue& path, RValue& text)
{
    RValue_SetUndefined(&text);
    RValue loaded = Call(nullptr, nullptr, b_buffer_load, {path});
    if (IsNoBuffer(loaded)) return false;
    RunCipher(loaded, key, -1);
    RValue inflated = Call(nullptr, nullptr, b_buffer_decompress, {loaded});
    Delete(loaded);
    if (IsNoBuffer(inflated)) return false;
    Call(nullptr, nullptr, b_buffer_seek, {inflated, kSeekStart, 0});
    text = Call(nullptr, nullptr, b_buffer_read, {inflated, kBufferString});
    Delete(inflated);
    return true;
}

bool Files_Exists(const RValue& path) { return CallReal(nullptr, nullptr, b_file_exists, {path}) > 0.5; }

// (text, key, path): writes the text enciphered; true whether or not the write succeeded (a failed
// write is reported by the runtime's buffer_save).
RValue& json_criptografar(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    Files_Seal(Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2));
    RValue_SetBool(&result, true);
    return result;
}

// (key, path): the file's text, or "erro" when it is missing or does not inflate under the key.
RValue& json_descriptografar(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& path = Param(argc, args, 1);
    if (!Files_Exists(path) || !Files_Open(Param(argc, args, 0), path, result)) result = k::erro.v;
    return result;
}

// (value, path): the value as JSON under the content key.
RValue& array_to_json_file_salvar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue key;
    RValue_SetString(&key, Settings_ContentKey().c_str());
    Files_Seal(Call(self, other, b_json_stringify, {Param(argc, args, 0)}), key, Param(argc, args, 1));
    RValue_SetUndefined(&result);
    return result;
}

// (path): the table read under the content key, or a new empty array.
RValue& array_from_json_file_carregar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue key, path = Param(argc, args, 0), text;
    RValue_SetString(&key, Settings_ContentKey().c_str());
    RValue* textArgs[] = {&key, &path};
    json_descriptografar(self, other, text, 2, textArgs);
    result = Equal(text, k::erro.v) ? Call(self, other, b_array_create, {0}) : Call(self, other, b_json_parse, {text});
    return result;
}

// (text): the key schedule's hexadecimal reader; the real 0 for an empty text. A value that is not
// a text is read in its text form, as the string built-ins it walks with take it (255 as "255").
RValue& hex_to_dec_fast(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& given = Param(argc, args, 0);
    const std::string text = TextForm(nullptr, given);
    if (text.empty()) RValue_SetReal(&result, 0);
    else RValue_SetInt64(&result, Cipher_HexToDecFast(text));
    return result;
}

RValue& global_scr_conteudo_criptografia(CInstance*, CInstance*, RValue& result, int, RValue**)
{
#define KZ_GAME_CIPHER_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_CONTENT_CIPHER(KZ_GAME_CIPHER_BIND)
#undef KZ_GAME_CIPHER_BIND
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_hex_to_dec_fast(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_hex_to_dec_fast, &hex_to_dec_fast);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
