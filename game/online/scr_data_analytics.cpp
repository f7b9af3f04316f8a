// The functions the online features share (the player's id, the level names, the connection-error
// test) and the global script scr_data_analytics that binds them when the game starts.
#include <string>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/online/Online.h"

namespace game {
namespace data_analytics {

Builtin b_ini_open("ini_open"), b_ini_read_string("ini_read_string"), b_ini_write_string("ini_write_string");
Builtin b_ini_close("ini_close"), b_irandom_range("irandom_range"), b_string_format("string_format");
Builtin b_string_replace_all("string_replace_all"), b_string_replace("string_replace"), b_string("string");
Builtin b_room_get_name("room_get_name"), b_asset_get_index("asset_get_index"), b_ds_map_find_value("ds_map_find_value");
Variable v_room("room"), v_async_load("async_load");
Global g_Login_get_ID("Login_get_ID"), g_level_atual("level_atual"), g_level_atual_string("level_atual_string");
Global g_error_net_conexao("error_net_conexao"), g_linha_do_tempo_turno_atual("linha_do_tempo_turno_atual");

namespace k {
const Const arquivo_id{"ID.krd"}, secao{"Kordi"}, chave{"ID"}, erro{"_ERRO_"}, espaco{" "}, zero{"0"}, prefixo{"T_"};
const Const rm_{"rm_"}, vazio{""}, turno{"_turno_"}, planeta_0{"rm_planeta_0"}, planeta_1{"rm_planeta_1"}, result{"result"};
// The reply texts that mean the connection failed, in the order they are compared.
const Const falhas[] = {Const{"IOException"}, Const{"IO exception"}, Const{"unknown error"}, Const{"A connection failure occurred"}};
}  // namespace k

}  // namespace data_analytics
using namespace data_analytics;

RValue Online_FormatPlayerId(CInstance* self, double drawn)
{
    const RValue padded = Call(self, nullptr, b_string_format, {drawn, 9, 0});
    const RValue digits = Call(self, nullptr, b_string_replace_all, {padded, k::espaco, k::zero});
    RValue id;
    RValue_SetString(&id, (std::string(k::prefixo.Text()) + Text(digits)).c_str());
    return id;
}

// The id is read from its file on every call, never cached: the file is the only record of it.
RValue& Login_get_ID(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    Call(self, nullptr, b_ini_open, {k::arquivo_id});
    RValue id = Call(self, nullptr, b_ini_read_string, {k::secao, k::chave, k::erro});
    if (Equal(id, k::erro.v)) {
        id = Online_FormatPlayerId(self, CallReal(self, nullptr, b_irandom_range, {0, 999999999}));
        Call(self, nullptr, b_ini_write_string, {k::secao, k::chave, id});
    }
    Call(self, nullptr, b_ini_close);
    result = id;
    return result;
}

// This game has no numbered level rooms: the names look up no room, and a room is never -1.
RValue& level_atual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const RValue room = Get(self, v_room);
    double level = -1;
    if (Equal(room, Call(self, nullptr, b_asset_get_index, {k::planeta_0}))) level = 0;
    else if (Equal(room, Call(self, nullptr, b_asset_get_index, {k::planeta_1}))) level = 1;
    RValue_SetReal(&result, level);
    return result;
}

RValue& level_atual_string(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const RValue room = Get(self, v_room);
    RValue name = Call(self, nullptr, b_string_replace, {Call(self, nullptr, b_room_get_name, {room}), k::rm_, k::vazio});
    const int32_t r = int32_t(Real(room));
    if (r == rooms::rm_peleja || r == rooms::rm_planejamento) {
        const RValue turn = Call(self, nullptr, b_string, {GetGlobal(g_linha_do_tempo_turno_atual)});
        RValue_SetString(&name, (std::string(Text(name)) + k::turno.Text() + Text(turn)).c_str());
    }
    result = name;
    return result;
}

RValue& error_net_conexao(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const RValue reply = Call(self, nullptr, b_ds_map_find_value, {GetBuiltinGlobal(v_async_load), k::result});
    bool failed = false;
    for (const Const& text : k::falhas)
        if (Equal(reply, text.v)) {
            failed = true;
            break;
        }
    RValue_SetBool(&result, failed);
    return result;
}

void Online_BindShared()
{
    BindGlobal(g_Login_get_ID, &Login_get_ID);
    BindGlobal(g_level_atual, &level_atual);
    BindGlobal(g_level_atual_string, &level_atual_string);
    BindGlobal(g_error_net_conexao, &error_net_conexao);
}

RValue& global_scr_data_analytics(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    Online_BindShared();
    return result;
}

}  // namespace game
