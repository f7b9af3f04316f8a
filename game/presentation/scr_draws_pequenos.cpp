// The smallest presentation script files: three render-state switches named as drawing scripts
// (each its own file), the thick-edged rectangle of scr_draws_para_debugs, the launcher of the
// equipment popup (scr_popup_equipados) and two files that define nothing (scr_cores_gnc,
// scr_hud_efeito_temporario).
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace {

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_SMALL_DRAWS(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_gpu_set_blendenable("gpu_set_blendenable"), b_gpu_set_alphatestref("gpu_set_alphatestref");
Builtin b_gpu_set_alphatestenable("gpu_set_alphatestenable"), b_draw_set_colour("draw_set_colour");
Builtin b_draw_line_width("draw_line_width"), b_instance_exists("instance_exists");
Builtin b_instance_create_layer("instance_create_layer"), b_struct_set("struct_set");
Variable v_room("room");
OwnVariable v_tipo("tipo"), v_id_conteudo("id_conteudo"), v_index_selecionado("index_selecionado");
OwnVariable v_dispensando("dispensando");

namespace k {
const Const tipo{"tipo"}, id_conteudo{"id_conteudo"}, index_selecionado{"index_selecionado"};
const Const ui_plano_2{layers::UI_Plano_2};
}  // namespace k

constexpr int32_t kPopup = objects::obj_popup_equipados;

// A render-state script: its one argument (undefined when absent) goes on to the built-in, whose
// result is dropped.
RValue& Forward(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args, const Builtin& fn)
{
    RValue_SetUndefined(&result);
    Call(self, other, fn, {Param(argc, args, 0)});
    return result;
}

RValue& Nothing(RValue& result)
{
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace

RValue& draw_enable_alphablend(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_blendenable);
}
RValue& draw_set_alpha_test_ref_value(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_alphatestref);
}
RValue& draw_set_alpha_test(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_alphatestenable);
}

// Four lines of the given width, top, right, bottom and left; the draw colour stays the given one
// (white by default).
RValue& draw_rectangle_width(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& x1 = Param(argc, args, 0);
    const RValue& y1 = Param(argc, args, 1);
    const RValue& x2 = Param(argc, args, 2);
    const RValue& y2 = Param(argc, args, 3);
    const RValue& width = Param(argc, args, 4);
    Call(self, other, b_draw_set_colour, {variants::Optional(argc, args, 5, 16777215)});
    Call(self, other, b_draw_line_width, {x1, y1, x2, y1, width});
    Call(self, other, b_draw_line_width, {x2, y1, x2, y2, width});
    Call(self, other, b_draw_line_width, {x2, y2, x1, y2, width});
    Call(self, other, b_draw_line_width, {x1, y2, x1, y1, width});
    return result;
}

// One popup per shown thing and slot: an open popup for the same kind, content and slot that is not
// being dismissed keeps a second from opening. Popups open in the planning room only; the new one
// gets its three fields before its Create event runs.
RValue& popup_info_equipados(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& tipo = Param(argc, args, 0);
    const RValue& id = Param(argc, args, 1);
    const RValue& slot = Param(argc, args, 2);
    if (CallReal(self, other, b_instance_exists, {kPopup}) > 0.5) {
        bool open = false;
        With(self, other, kPopup, [&](CInstance* p, CInstance*) {
            if (!open && Equal(Get(p, v_tipo), tipo) && Equal(Get(p, v_id_conteudo), id) &&
                Equal(Get(p, v_index_selecionado), slot) && !(Real(Get(p, v_dispensando)) > 0.5))
                open = true;
        });
        if (open) return result;
    }
    if (!Equal(Get(self, v_room), Arg(int(rooms::rm_planejamento)).v)) return result;
    RValue fields;
    VM_NewStruct(&fields);
    Call(self, other, b_struct_set, {fields, k::tipo, tipo});
    Call(self, other, b_struct_set, {fields, k::id_conteudo, id});
    Call(self, other, b_struct_set, {fields, k::index_selecionado, slot});
    Call(self, other, b_instance_create_layer, {0, 0, k::ui_plano_2, kPopup, fields});
    return result;
}

#define KZ_GAME_BIND_ONE(fn)                                                              \
    RValue& global_##fn(CInstance*, CInstance*, RValue& result, int, RValue**)            \
    {                                                                                     \
        BindGlobal(g_##fn, &fn);                                                          \
        return Nothing(result);                                                           \
    }
KZ_GAME_BIND_ONE(draw_enable_alphablend)
KZ_GAME_BIND_ONE(draw_set_alpha_test_ref_value)
KZ_GAME_BIND_ONE(draw_set_alpha_test)
#undef KZ_GAME_BIND_ONE

RValue& global_scr_draws_para_debugs(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_draw_rectangle_width, &draw_rectangle_width);
    return Nothing(result);
}
RValue& global_scr_popup_equipados(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_popup_info_equipados, &popup_info_equipados);
    return Nothing(result);
}
RValue& global_scr_cores_gnc(CInstance*, CInstance*, RValue& result, int, RValue**) { return Nothing(result); }
RValue& global_scr_hud_efeito_temporario(CInstance*, CInstance*, RValue& result, int, RValue**) { return Nothing(result); }

}  // namespace game
