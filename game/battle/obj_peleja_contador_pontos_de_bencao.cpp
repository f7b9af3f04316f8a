// The battle HUD's blessing-points counter: a plate with the blessing icon and the first player's
// points, placed from the camera every frame so it stays at one place on the screen while the camera
// moves.
#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace contador_pontos_de_bencao {

Global pontos_de_bencao("pontos_de_bencao");
Variable v_x("x"), v_y("y");
OwnVariable v_sprite_placa("sprite_placa"), v_sprite_bencao("sprite_bencao");

namespace k {
const Const placa{"spr_hud_placa_bencao"}, bencao{"spr_peleja_bencao_001"};
}

// The plate's place from the view's top-left corner, the icon's and the text's from the plate.
constexpr double kLeft = 250, kTop = 514, kIconX = -95, kIconY = 45, kTextX = 35, kTextY = 5;
constexpr double kBoxW = 300, kBoxH = 75;
constexpr int kFont = 4;
constexpr double kCentre = 1, kMiddle = 1, kCream = 13626879, kWhite = 16777215;

}  // namespace contador_pontos_de_bencao

using namespace contador_pontos_de_bencao;

void obj_peleja_contador_pontos_de_bencao_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_sprite_placa, CallFn(self, other, &sprite_peleja_create, {k::placa}));
    SetValue(self, v_sprite_bencao, CallFn(self, other, &sprite_peleja_create, {k::bencao}));
    CallFn(self, other, &draw_sprite_peleja_init);
}

void obj_peleja_contador_pontos_de_bencao_draw(CInstance* self, CInstance* other)
{
    const double x = GetGlobalReal(cam_x) - GetGlobalReal(xMEIO) + kLeft;
    const double y = GetGlobalReal(cam_y) - GetGlobalReal(yMEIO) + kTop;
    Set(self, v_x, x);
    Set(self, v_y, y);
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_placa), 0, x, y});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_bencao), 0, x + kIconX, y + kIconY});
    CallFn(self, other, &draw_set_text, {kFont, kCentre, kMiddle, kCream});
    const RValue text = CallFn(self, other, &numero_encurtado, {GetGlobalAt(pontos_de_bencao, 0), 0});
    CallFn(self, other, &draw_text_stretched_with_outline, {x + kTextX, y + kTextY, text, kBoxW, kBoxH, kWhite, 0});
}

}  // namespace game
