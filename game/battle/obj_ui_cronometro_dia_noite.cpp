// The battle's day-and-night stopwatch: it measures how long the current period (a day or a night
// turn of the time line) has run, shows it as a dial that sweeps half a turn per period with the
// turn counter under it, and ends the period by opening planning once the period's time is over.
// Everything happens in its Draw, so it keeps time only while the battle room is drawn.
#include "game/battle/Hud.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

#include <algorithm>
#include <string>

namespace game {
namespace cronometro {

OwnVariable v_sprite_relogio("sprite_relogio"), v_sprite_corpo("sprite_corpo");
Variable v_x("x"), v_y("y");

constexpr double kCorner = 250;          // the dial's centre from the view's top-left corner
constexpr double kTextColour = 987415;   // dark brown-black

namespace k {
const Const dia{"Dia"}, relogio{"spr_hud_relogio_001"}, corpo{"spr_hud_relogio_002"};
}

// The turn counter's text ("3/30"), made again only when the turn it shows changes: the same text
// record is drawn every frame of a turn.
const RValue& TurnCounter(int64_t turn)
{
    static RValue text;
    static int64_t shown = 0;
    if (RValue_Kind(&text) != VALUE_STRING || shown != turn) {
        RValue_SetString(&text, (std::to_string(turn) + "/30").c_str());
        shown = turn;
    }
    return text;
}

}  // namespace cronometro

using namespace cronometro;

// The dial's drawn rotation for a period's elapsed time: 720 at a day's start, 540 at its end and at
// a night's start, 360 at a night's end; it rests at the end once the time has run out.
double Cronometro_Rotacao(bool day, double elapsed, double length)
{
    const double ratio = std::clamp(elapsed / length, 0.0, 1.0);
    const double from = day ? 360 : 180, to = day ? 180 : 0;
    return from + (to - from) * ratio + 90 + 270;
}

void obj_ui_cronometro_dia_noite_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_sprite_corpo, CallFn(self, other, &sprite_peleja_create, {k::corpo}));
    SetValue(self, v_sprite_relogio, CallFn(self, other, &sprite_peleja_create, {k::relogio}));
    CallFn(self, other, &draw_sprite_peleja_init);
}

void obj_ui_cronometro_dia_noite_draw(CInstance* self, CInstance* other)
{
    if (!Truthy(GetGlobal(in_planejamento)) && !Truthy(GetGlobal(in_pause_any)))
        SetGlobal(cronometro_time_atual, GetGlobalReal(cronometro_time_atual) + GetGlobalReal(delta_time_corrigido));
    const bool day = Equal(LinhaDoTempo_PeriodoAgora(), k::dia);
    const double total = GetGlobalReal(cronometro_duracao_dia_e_noite);
    const double length = total * Real(GetGlobalAt(cronometro_proporcao, day ? 0 : 1));
    const double elapsed = GetGlobalReal(cronometro_time_atual);
    // Planning starts once; the room change lands at the end of this frame, after the drawing below.
    if (Greater(elapsed, length)) CallFn(self, other, &planejamento_start);
    const double x = GetGlobalReal(cam_x) - GetGlobalReal(xMEIO) + kCorner;
    const double y = GetGlobalReal(cam_y) - GetGlobalReal(yMEIO) + kCorner;
    Set(self, v_x, x);
    Set(self, v_y, y);
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_relogio), 0, x, y, Cronometro_Rotacao(day, elapsed, length)});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_corpo), 0, x, y});
    CallFn(self, other, &draw_set_text, {int(fonts::fnt_titulo), 1, 1, kTextColour});
    const RValue& counter = TurnCounter(int64_t(GetGlobalReal(linha_do_tempo_turno_atual)) + 1);
    CallFn(self, other, &draw_text_stretched, {x - 10, y + 85, counter, 350, 100});
}

}  // namespace game
