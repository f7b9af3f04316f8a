// The equipped-thing information popup: while an icon of the loadout view's rows is selected, a
// panel about that modifier, passive item or weapon slides down from above the view (title, type
// line, card text with its numbers, a count line or class badges, the card illustration). When its
// row's selection moves it slides out downwards and removes itself while the next one comes in.
//
// Only popup_info_equipados opens popups; it hands each its kind, content id and row index before
// the Create runs. The content is read once, in Create; the texts are looked up every frame.
#include "game/loadout/InfoPopup.h"

#include <string>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"

namespace game {

std::vector<BadgePlace> InfoPopup_BadgePlaces(const std::vector<double>& widths)
{
    constexpr double kRowWidth = 640, kRowStep = 100;
    double run = 0, extra = 0;
    for (double w : widths) {
        run += w;
        if (run > kRowWidth) run = 0, extra += kRowStep;
    }
    std::vector<BadgePlace> places;
    places.reserve(widths.size());
    run = 0;
    double rowY = -extra;
    for (double w : widths) {
        if (run + w > kRowWidth) run = 0, rowY += kRowStep;
        places.push_back({run, rowY});
        run += w;
    }
    return places;
}

namespace info_popup::count_k {
const Const um{"POPUP_INFO_MOD_CONTAGEM_CASO_UM"}, mais{"POPUP_INFO_MOD_CONTAGEM_CASO_MAIS"};
const Const zero{"POPUP_INFO_MOD_CONTAGEM_CASO_ZERO"};
// The count line's text id as the popup looks it up.
const Const& CountLineId(double count)
{
    if (count == 1) return um;
    if (count >= 2) return mais;
    return zero;
}
}  // namespace info_popup::count_k

const char* InfoPopup_CountLineId(double count) { return info_popup::count_k::CountLineId(count).Text(); }

namespace info_popup {
namespace {

Builtin b_string("string"), b_string_replace_all("string_replace_all"), b_string_width("string_width");
Builtin b_string_height_ext("string_height_ext"), b_draw_text_ext_transformed("draw_text_ext_transformed");
Builtin b_draw_text_transformed("draw_text_transformed"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_draw_sprite_stretched("draw_sprite_stretched"), b_instance_destroy("instance_destroy");
Variable v_x("x"), v_y("y"), v_room("room");
OwnVariable v_tipo("tipo"), v_id_conteudo("id_conteudo"), v_index_selecionado("index_selecionado");
OwnVariable v_dispensando("dispensando"), v_txt_a("txt_valor_numerico_a"), v_txt_b("txt_valor_numerico_b");
OwnVariable v_txt_c("txt_valor_numerico_c"), v_txt_t("txt_tempo_efeitos_temp"), v_txt_classe("txt_classe");
OwnVariable v_txt_id_titulo("txt_id_titulo"), v_txt_id_texto("txt_id_texto"), v_txt_id_tipo("txt_id_identificador_tipo");
OwnVariable v_contador_itens("contador_itens"), v_classes("classes"), v_spr_ilustracao("spr_ilustracao");
OwnVariable v_badge_method("carta_draw_class_item_equipado");
OwnVariable v_modificador_selecionado("modificador_selecionado"), v_item_selecionado("item_selecionado");
OwnVariable v_arma_selecionada("arma_selecionada");
Global g_ram_texture_size("ram_texture_size");

namespace k {
const Const zero{"0"}, traco{"-"}, classe{"TXT_CLASSE_{0}"};
const Const mod_bom{"POPUP_INFO_MOD_BOM"}, mod_ruim{"POPUP_INFO_MOD_RUIM"}, item{"POPUP_INFO_ITEM_PASSIVO"};
const Const arma{"POPUP_INFO_ARMA"}, arma_max{"POPUP_INFO_ARMA_MAX"};
const Const p_num{"{#}"}, p_a{"{#A}"}, p_b{"{#B}"}, p_c{"{#C}"}, p_t{"{#T}"}, p_n{"{#N}"}, p_classe{"{#CLASSE}"};
}  // namespace k

constexpr int kModifier = 1, kItem = 2, kWeapon = 3;
constexpr double kInk = 987415, kCream = 13626879, kWhite = 16777215;
constexpr double kRightGap = 1950, kRestAbove = 416, kColumnWidth = 540;
constexpr int32_t kTitleFont = fonts::fnt_titulo, kTextFont = fonts::fnt_texto;
// Low / full texture size variants.
constexpr int32_t kPanel[2] = {1021, 1022}, kBacking[2] = {1037, 1038}, kBadge[2] = {1039, 1040};

int KindOf(CInstance* self)
{
    const double t = GetReal(self, v_tipo);
    return t == kModifier || t == kItem || t == kWeapon ? int(t) : 0;
}

int TextureSize() { return GetGlobalReal(g_ram_texture_size) == 0 ? 0 : 1; }

double RestX() { return GetGlobalReal(cam_x) + GetGlobalReal(xMEIO) - kRightGap; }

// The localised text of a class name's badge label ("TXT_CLASSE_" and the name).
RValue ClassText(CInstance* self, CInstance* other, const RValue& name)
{
    return CallFn(self, other, &txt, {Call(self, other, b_string, {k::classe, name})});
}

// The card's title and text ids.
void CardTexts(CInstance* self, CInstance* other, const RValue& card)
{
    Set(self, v_txt_id_titulo, CallFn(self, other, &conteudo_cartas_get_titulo_id, {card}));
    Set(self, v_txt_id_texto, CallFn(self, other, &conteudo_cartas_get_texto_id, {card}));
}

// One class badge with its corner at (bx, by), or only its room when `measure`; the text state is
// set in both cases.
double Badge(CInstance* self, CInstance* other, const RValue& name, double bx, double by, bool measure)
{
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kCream});
    const RValue label = ClassText(self, other, name);
    const double room = InfoPopup_BadgeRoom(CallReal(self, other, b_string_width, {label}));
    if (measure) return room;
    Call(self, other, b_draw_sprite_stretched, {kBadge[TextureSize()], 0, bx, by, room - 10, 80});
    Call(self, other, b_draw_text_transformed, {bx + 20, by + 40, label, 0.35, 0.35, 0});
    return room;
}

// carta_draw_class_item_equipado(class, x, y, [measure only]): the badge method bound in Create.
RValue& BadgeMethod(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // The flag left out or passed as undefined is false, as a parameter's default is.
    const RValue& flag = Param(argc, args, 3);
    const bool measure = RValue_Kind(&flag) != VALUE_UNDEFINED && Truthy(flag);
    RValue_SetReal(&result, Badge(self, other, Param(argc, args, 0), Real(Param(argc, args, 1)), Real(Param(argc, args, 2)), measure));
    return result;
}

// A line's height on screen in the font that is set, at scale k and 540 wide.
double Height(CInstance* self, CInstance* other, const RValue& text, double k, double separation)
{
    return CallReal(self, other, b_string_height_ext, {text, separation, kColumnWidth / k}) * k;
}

void DrawLine(CInstance* self, CInstance* other, const RValue& text, double x, double cursor, double k, double separation)
{
    Call(self, other, b_draw_text_ext_transformed, {x + 75, cursor + 130, text, separation, kColumnWidth / k, k, k, 0});
}

RValue Replace(CInstance* self, CInstance* other, const RValue& text, const RValue& what, const RValue& by)
{
    return Call(self, other, b_string_replace_all, {text, what, by});
}

}  // namespace
}  // namespace info_popup

using namespace info_popup;

void InfoPopup_Texts(CInstance* self, CInstance* other, InfoPopupTexts& out)
{
    out.kind = KindOf(self);
    out.labels.clear();
    out.rooms.clear();
    if (out.kind == 0) return;
    CallFn(self, other, &draw_set_text, {kTitleFont, 0, 0, kInk});
    out.lines[0] = CallFn(self, other, &txt, {Get(self, v_txt_id_titulo)});
    out.heights[0] = Height(self, other, out.lines[0], 0.25, 230);
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 0, kInk});
    out.lines[1] = CallFn(self, other, &txt, {Get(self, v_txt_id_tipo)});
    out.heights[1] = Height(self, other, out.lines[1], 0.3, 130);
    RValue text = CallFn(self, other, &txt, {Get(self, v_txt_id_texto)});
    if (out.kind != kWeapon) {
        const RValue a = Get(self, v_txt_a);
        text = Replace(self, other, text, k::p_num, a);
        text = Replace(self, other, text, k::p_a, a);
        text = Replace(self, other, text, k::p_b, Get(self, v_txt_b));
        text = Replace(self, other, text, k::p_c, Get(self, v_txt_c));
        text = Replace(self, other, text, k::p_t, Get(self, v_txt_t));
    }
    out.lines[2] = text;
    out.heights[2] = Height(self, other, text, 0.3, 130);
    if (out.kind == kModifier) {
        const RValue count = Get(self, v_contador_itens);
        RValue line = CallFn(self, other, &txt, {count_k::CountLineId(Real(count))});
        line = Replace(self, other, line, k::p_n, Call(self, other, b_string, {count}));
        out.lines[3] = Replace(self, other, line, k::p_classe, Get(self, v_txt_classe));
        return;
    }
    // Each label is looked up and measured once; the measuring and drawing passes share the widths.
    const RValue classes = Get(self, v_classes);
    const int32_t n = RValue_Kind(&classes) == VALUE_ARRAY ? LengthOf(classes) : 0;
    if (n > 0) CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kCream});
    for (int32_t i = 0; i < n; ++i) {
        out.labels.push_back(ClassText(self, other, ElementOf(classes, i)));
        out.rooms.push_back(InfoPopup_BadgeRoom(CallReal(self, other, b_string_width, {out.labels.back()})));
    }
}

void obj_popup_equipados_pre_create(CInstance* self, CInstance*)
{
    Set(self, v_tipo, 0);
    Set(self, v_id_conteudo, 0);
    Set(self, v_index_selecionado, 0);
}

void obj_popup_equipados_create(CInstance* self, CInstance* other)
{
    Set(self, v_x, RestX());
    Set(self, v_y, GetGlobalReal(cam_y) - kRestAbove - GetGlobalReal(yMAX));
    Set(self, v_dispensando, false);
    for (const OwnVariable* v : {&v_txt_a, &v_txt_b, &v_txt_c, &v_txt_t}) Set(self, *v, k::zero);
    Set(self, v_txt_classe, k::traco);
    const RValue id = Get(self, v_id_conteudo);
    switch (KindOf(self)) {
    case kModifier: {
        CardTexts(self, other, CallFn(self, other, &conteudo_modificadores_get_relacao_carta_id, {id}));
        const bool good = Equal(CallFn(self, other, &conteudo_modificadores_get_efeito_tipo, {id}), Arg(1).v);
        Set(self, v_txt_id_tipo, good ? k::mod_bom : k::mod_ruim);
        Set(self, v_txt_a, CallFn(self, other, &atributo_get_alteracao_valor_em_string,
                                  {CallFn(self, other, &conteudo_modificadores_get_efeito_valor_numerico_a, {id}),
                                   CallFn(self, other, &conteudo_modificadores_get_efeito_valor_string_a, {id})}));
        Set(self, v_txt_b, Call(self, other, b_string, {CallFn(self, other, &conteudo_modificadores_get_efeito_valor_numerico_b, {id})}));
        Set(self, v_spr_ilustracao, CallFn(self, other, &conteudo_modificadores_get_sprite_carta, {id}));
        const RValue cls = CallFn(self, other, &conteudo_modificadores_get_efeito_valor_string_b, {id});
        Set(self, v_txt_classe, ClassText(self, other, cls));
        Set(self, v_contador_itens, CallFn(self, other, &item_get_numero_itens_com_classe, {GetGlobal(player_interacted), cls}));
        break;
    }
    case kItem:
        CardTexts(self, other, CallFn(self, other, &conteudo_itens_get_relacao_carta_id, {id}));
        Set(self, v_txt_id_tipo, k::item);
        Set(self, v_txt_a, CallFn(self, other, &atributo_get_alteracao_valor_em_string,
                                  {CallFn(self, other, &conteudo_itens_get_valor_da_melhoria, {id}),
                                   CallFn(self, other, &conteudo_itens_get_atributo_melhorado, {id})}));
        Set(self, v_spr_ilustracao, CallFn(self, other, &conteudo_itens_get_sprite_carta, {id}));
        Set(self, v_classes, CallFn(self, other, &conteudo_itens_get_class, {id, true}));
        break;
    case kWeapon:
        CardTexts(self, other, CallFn(self, other, &conteudo_armas_get_relacao_carta_id, {id}));
        Set(self, v_txt_id_tipo, Truthy(CallFn(self, other, &conteudo_armas_get_is_nivel_max, {id})) ? k::arma_max : k::arma);
        Set(self, v_spr_ilustracao, CallFn(self, other, &conteudo_armas_get_sprite_carta, {id}));
        Set(self, v_classes, CallFn(self, other, &conteudo_armas_get_class, {id, true}));
        break;
    default:
        break;
    }
    SetValue(self, v_badge_method, Method(&BadgeMethod, self));
}

// Stays while its row (any instance of it) still selects the popup's index in the planning room;
// otherwise starts leaving, for good.
void obj_popup_equipados_step(CInstance* self, CInstance* other)
{
    bool dismiss = true;
    if (Real(Get(self, v_room)) == double(rooms::rm_planejamento)) {
        int32_t row = -1;
        const OwnVariable* selection = nullptr;
        switch (KindOf(self)) {
        case kModifier: row = objects::obj_planejamento_banner_icons_modificadores, selection = &v_modificador_selecionado; break;
        case kItem: row = objects::obj_planejamento_banner_icons_itens, selection = &v_item_selecionado; break;
        case kWeapon: row = objects::obj_planejamento_banner_icons_armas, selection = &v_arma_selecionada; break;
        default: break;
        }
        if (selection) {
            const RValue index = Get(self, v_index_selecionado);
            With(self, other, row, [&](CInstance* r, CInstance*) {
                if (Equal(Get(r, *selection), index)) dismiss = false;
            });
        }
    }
    if (dismiss) Set(self, v_dispensando, true);
}

void obj_popup_equipados_draw(CInstance* self, CInstance* other)
{
    // Motion: x follows the camera at once, y eases in, or out and away.
    // The instance keeps its position in single precision: what is drawn is what it holds.
    Set(self, v_x, RestX());
    const double x = GetReal(self, v_x);
    const double rest = GetGlobalReal(cam_y) - kRestAbove;
    const bool leaving = Truthy(Get(self, v_dispensando));
    const double target = leaving ? rest + GetGlobalReal(xMAX) : rest;
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), target, leaving ? 2.0 : 0.3}));
    const double y = GetReal(self, v_y);
    // Drawn once more in this frame all the same.
    if (leaving && y > target - 10) Call(self, other, b_instance_destroy);
    const int size = TextureSize();
    const double s = size == 0 ? 2 : 1;
    Call(self, other, b_draw_sprite_ext, {kPanel[size], 0, x, y, s, s, 0, kWhite, 1});
    InfoPopupTexts t;
    InfoPopup_Texts(self, other, t);
    if (t.kind == 0) return;
    CallFn(self, other, &draw_set_text, {kTitleFont, 0, 0, kInk});
    DrawLine(self, other, t.lines[0], x, y, 0.25, 230);
    double cursor = y + 25 + t.heights[0];
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 0, kInk});
    DrawLine(self, other, t.lines[1], x, cursor, 0.3, 130);
    cursor += 50 + t.heights[1];
    DrawLine(self, other, t.lines[2], x, cursor, 0.3, 130);
    cursor += 50 + t.heights[2];
    if (t.kind == kModifier) DrawLine(self, other, t.lines[3], x, cursor, 0.3, 130);
    // The badges in rows from (x + 65, y + 666), growing upwards: placed from y, not from the
    // cursor, so a long card text may reach them.
    const std::vector<BadgePlace> places = InfoPopup_BadgePlaces(t.rooms);
    for (size_t i = 0; i < places.size(); ++i) {
        const double bx = x + 65 + places[i].dx, by = y + 666 + places[i].dy;
        CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kCream});
        Call(self, other, b_draw_sprite_stretched, {kBadge[size], 0, bx, by, t.rooms[i] - 10, 80});
        Call(self, other, b_draw_text_transformed, {bx + 20, by + 40, t.labels[i], 0.35, 0.35, 0});
    }
    Call(self, other, b_draw_sprite_ext, {kBacking[size], 0, x + 630, y + 100, s, s, 0, kWhite, 1});
    // The content getters give a pair; anything else has no picture to draw.
    const RValue pair = Get(self, v_spr_ilustracao);
    if (const RValue* picture = ElementAt(pair, size)) Call(self, other, b_draw_sprite_ext, {*picture, 0, x + 645, y + 85, 0.4 * s, 0.4 * s, 0, kWhite, 1});
}

}  // namespace game
