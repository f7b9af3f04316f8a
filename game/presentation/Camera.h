// The camera scripts, the frame rate and the in-view list, for the game's other areas and tests.
#pragma once

#include "game/core/Contract.h"

namespace game {

// The view's centre and size, and the safety area around it (three views to each side).
extern Global cam_x, cam_y, xMAX, yMAX, xMEIO, yMEIO, borda_left, borda_top, borda_right, borda_bottom;
namespace camera {
extern Global resolucao, cam_zoom, ps_array;
}
namespace fps {
extern Global fps_atual, fps_multiplicador, fps_auto_cooldown, fps_auto_teto_in_room, fps_auto;
}
namespace depth {
extern Global depth_instances_in_view;
}

#define KZ_GAME_PRESENTATION(F)                                                                        \
    F(camera_set_responsividade_de_tela) F(camera_update) F(set_resolucao) F(zoom_camera)                \
    F(CalcularGradiente) F(CalcularGradienteMetodo2) F(CalcularGradienteMetodo1) F(angle_180)           \
    F(pseudo_cutscene_create_step) F(pseudo_cutscene_create_step_path) F(pseudo_cutscene_init)          \
    F(pseudo_cutscene_start) F(fps_set) F(is_instance_in_view) F(depth_update_instances_in_view)         \
    F(depth_add_instance) F(depth_remove_instance)

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_PRESENTATION(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
