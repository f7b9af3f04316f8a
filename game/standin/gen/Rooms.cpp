#include "game/standin/gen/Rooms.h"

namespace standin {
namespace {

// The camp's 32 large rocks (units 0-31), in rows across the camp.
std::vector<PlacedInstance> CampRocks()
{
    std::vector<PlacedInstance> rocks;
    for (int32_t i = 0; i < 32; ++i) rocks.push_back({"obj_pedra_grande", 320 + (i % 8) * 600, 400 + (i / 8) * 640, i});
    return rocks;
}

// The camp's seven sound emitters (units 33-39).
std::vector<PlacedInstance> CampSounds()
{
    std::vector<PlacedInstance> sounds;
    for (int32_t i = 0; i < 7; ++i) sounds.push_back({"obj_som", 500 + i * 650, 2600, 33 + i});
    return sounds;
}

RoomLayer Instances(const char* name, int32_t depth, std::vector<PlacedInstance> instances = {})
{
    RoomLayer l{name, "instances", depth, std::move(instances), {}, nullptr, 0, {}};
    return l;
}
RoomLayer Assets(const char* name, int32_t depth, std::vector<LayerSprite> sprites = {})
{
    return {name, "assets", depth, {}, std::move(sprites), nullptr, 0, {}};
}
RoomLayer Background(const char* name, int32_t depth, const char* sprite, uint32_t colour = 0)
{
    return {name, "background", depth, {}, {}, sprite, colour, {}};
}
RoomLayer Effect(const char* name, int32_t depth, LayerFilter filter) { return {name, "effect", depth, {}, {}, nullptr, 0, std::move(filter)}; }
RoomLayer Backdrop(uint32_t colour) { return Background("Background", 1000, nullptr, colour); }

std::vector<RoomLayout> MakeLayouts()
{
    std::vector<RoomLayout> rooms;
    // Room 0: the global controller and the persistent services the game keeps from the start.
    rooms.push_back({"rm_inicializacao",
                     {Instances("Instances", 0,
                       {{"obj_controle_geral", 0, 0}, {"obj_efeitos_controle", 0, 0}, {"obj_fps_delta_time", 0, 0},
                        {"obj_inputs_controle", 0, 0}, {"obj_dj", 0, 0}, {"obj_vezmora_controller", 0, 0}, {"obj_steam", 0, 0},
                        {"obj_data_analytics", 0, 0}}),
                      Backdrop(0x000000)}});

    std::vector<PlacedInstance> camp = CampRocks();
    camp.push_back({"obj_texture_size_layer_asset_controller", 0, 0, 32});
    for (const PlacedInstance& s : CampSounds()) camp.push_back(s);
    for (PlacedInstance p : std::vector<PlacedInstance>{{"obj_calango", 1400, 1500},
                                                         {"obj_calango", 3300, 1700},
                                                         {"obj_camera", 2560, 1440},
                                                         {"obj_testes", 0, 0},
                                                         {"obj_acampamento_hud_controller", 0, 0},
                                                         {"obj_armeira", 1000, 2200},
                                                         {"obj_benzedeira", 2000, 2200},
                                                         {"obj_calango_barraca", 3000, 2200},
                                                         {"obj_tonho", 4000, 2200},
                                                         {"obj_badogue", 4600, 1400},
                                                         {"obj_depth_controller", 0, 0}})
        camp.push_back(p);
    // The camp's props, created after the units' instances (their creation code numbers stay).
    for (PlacedInstance p : std::vector<PlacedInstance>{{"obj_barraca_1", 700, 1000},
                                                         {"obj_barraca_2", 1700, 900},
                                                         {"obj_barraca_3", 3500, 900},
                                                         {"obj_barraca_armeira", 1000, 1900},
                                                         {"obj_benzedeira_arvore", 2300, 1950},
                                                         {"obj_cozinha_001", 2700, 1300},
                                                         {"obj_mangaio", 3800, 1350},
                                                         {"obj_cemiterio_lapide_001", 4400, 2500},
                                                         {"obj_acamp_matos_002", 1500, 2500},
                                                         {"obj_acamp_matos_015", 3200, 2450},
                                                         {"obj_acamp_pedra_pequena_002", 2100, 1200},
                                                         {"obj_acamp_pedra_pequena_004", 2900, 1700},
                                                         {"obj_cactos_002", 600, 1700},
                                                         {"obj_cactos_007", 4700, 1900},
                                                         {"obj_acampamento_vezmora", 0, 0}})
        camp.push_back(p);
    rooms.push_back({"rm_acampamento",
                     {Instances("UI", -1000, {{"obj_wishlist_steam", 0, 0}}),
                      Instances("Player", 0, camp),
                      Instances("Chao_props", 950, {{"obj_chao", 2560, 1440}}),
                      Assets("Chao", 900, {{"spr_acamp_chao_001_2k", 1280, 1440, 2}, {"spr_acamp_chao_007_2k", 3840, 1440, 2}}),
                      Backdrop(0x284060)}});

    // The battle: the per-instance units first, then the controllers in the order they must be
    // created (the battle set-up first).
    rooms.push_back(
        {"rm_peleja",
         {Instances("UI", -1000,
           {{"obj_hud_peleja_botao", 2400, 80, 0}, {"obj_hud_peleja_botao", 2280, 80, 1}, {"obj_virtual_joystick", 0, 0}}),
          Effect("Efeito_Distorcao", -900,
           {"_filter_distorcao", {{"g_DistortAngle", 0}, {"g_DistortRadius", 0}, {"g_DistortOffset", 0}}}),
          Effect("Efeito_Blur", -800, {"_filter_desfoque_linear", {{"g_LinearBlurVector", 0}, {"g_LinearBlurVector", 0}}}),
          Instances("Coletando_Destaque", -300),
          Instances("Ataques", -200),
          Instances("Player", 0,
           {{"obj_texture_size_layer_asset_controller", 0, 0, 2},
            {"obj_controle_peleja", 0, 0},
            {"obj_spawn_inimigo_controller", 0, 0},
            {"obj_auxiliar_comp_quebravel", 0, 0},
            {"obj_geracao_procedural_controller", 0, 0},
            {"obj_ui_cronometro_dia_noite", 0, 0},
            {"obj_linha_do_tempo", 0, 0},
            {"obj_hud_peleja_efeitos_temporarios_controller", 0, 0},
            {"obj_draw_barras_de_vida_player", 0, 0},
            {"obj_peleja_contador_pontos_de_bencao", 0, 0},
            {"obj_aux_cachaca", 0, 0},
            {"obj_aux_pes_curupira", 0, 0},
            {"obj_camera", 15000, 15000},
            {"obj_depth_controller", 0, 0}}),
          Instances("Coletando", 100),
          Instances("Cenario_Procedural", 200),
          Instances("Celulas_Procedural", 300),
          Assets("Cenarios_chao", 900),
          Backdrop(0x305040)}});

    // The title screen: its backdrop and three layers of art, then the buttons and the camera.
    rooms.push_back({"rm_tela_inicial",
                     {Instances("Instances", 0,
                       {{"obj_texture_size_layer_asset_controller", 0, 0, 0},
                        {"obj_botao_tela_inicial", 2150, 560},
                        {"obj_botao_tela_inicial", 2150, 720, 1},
                        {"obj_tela_inicial_controle", 0, 0},
                        {"obj_camera", 1280, 720},
                        {"obj_wishlist_steam", 0, 0}}),
                      Instances("Nuvens", 350,
                       {{"obj_tela_inicial_sol_lua", -200, 900},
                        {"obj_tela_inicial_nuvem", 500, 260},
                        {"obj_tela_inicial_nuvem", 1500, 180},
                        {"obj_tela_inicial_nuvem", 2200, 330}}),
                      Assets("Logo", 100, {{"spr_ui_inicial_logo_2k", 1280, 330}}),
                      Assets("Cenario_frente", 200, {{"spr_ui_inicial_frente_2k", 520, 1290}, {"spr_ui_inicial_frente_2k", 2040, 1290, 1, 180}}),
                      Assets("Cenario_terreno", 300, {{"spr_ui_inicial_terreno_2k", 1280, 1000}}),
                      // The turning scenery: the day disc (the pivot) and its two satellites, the night disc
                      // half a turn round and its two satellites below the horizon.
                      Assets("Fundo", 380,
                       {{"spr_ui_inicial_disco_dia_2k", 1280, 1500},
                        {"spr_ui_inicial_satelite_2k", 700, 1100},
                        {"spr_ui_inicial_satelite_2k", 1860, 1100},
                        {"spr_ui_inicial_disco_noite_2k", 1280, 1500, 1, 180},
                        {"spr_ui_inicial_satelite_2k", 1860, 1900, 1, 180},
                        {"spr_ui_inicial_satelite_2k", 700, 1900, 1, 180}}),
                      Assets("Cenario_fundo", 400, {{"spr_ui_inicial_fundo_2k", 1280, 720, 2}})}});

    // Planning: the controller first of all (its layer lies under the popups' and over the rest,
    // so its veil and the blur cover what an open popup blocks), the camera on the room's view,
    // the two character banners (units 0 and 1: day, night), the views and the buttons, and the
    // backdrop under them all.
    rooms.push_back({"rm_planejamento",
                     {Instances("Instances", -250, {{"obj_planejamento_controller", 0, 0}, {"obj_camera", 1280, 720}}),
                      // The first-planning tutorial is a popup: over the blur, its button below the
                      // panel's texts (the panel itself is drawn from the view's top).
                      Instances("UI_Plano_2", -300, {{"obj_tutorial_planejamento_inicio", 1590, 1250}}),
                      Effect("Blur_UI", -260, {"_filter_large_blur", {{"g_Radius", 0}}}),
                      Instances("UI_Plano_1_select", -200),
                      Instances("UI_Plano_1", -100,
                       {{"obj_planejamento_banner_personagem", 400, 700, 0}, {"obj_planejamento_banner_personagem", 2160, 700, 1}}),
                      Instances("UI_Entalhes", 0,
                       {{"obj_planejamento_mao_cartas", 0, 0},
                        {"obj_planejamento_cartas_ofertadas", 0, 0},
                        {"obj_planejamento_visores", 0, 0},
                        {"obj_planejamento_botao_aceitar_cartas_ofertadas", 0, 0},
                        {"obj_planejamento_botao_rerroll", 0, 0},
                        {"obj_planejamento_botao_banir", 0, 0},
                        {"obj_planejamento_botao_ativar_cartas", 0, 0},
                        {"obj_planejamento_botao_voltar_a_peleja", 0, 0},
                        {"obj_planejamento_vezmora", 0, 0}}),
                      Instances("Fundo", 50, {{"obj_planejamento_background", 0, 0}}),
                      Backdrop(0x402820)}});

    rooms.push_back({"rm_tela_benzedeira",
                     {Instances("Submenu_lateral", -200),
                      Instances("UI", -100,
                       {{"obj_botao_benzedeira", 600, 1200, 0},
                        {"obj_botao_benzedeira", 1000, 1200, 1},
                        {"obj_botao_benzedeira", 1400, 1200, 2},
                        {"obj_texture_size_layer_asset_controller", 0, 0, 3},
                        {"obj_controle_tela_benzedeira", 0, 0},
                        {"obj_painel_bencaos_tela_benzedeira", 0, 0},
                        {"obj_camera", 1280, 720}}),
                      Effect("Blur_UI", 0, {"_filter_large_blur", {{"g_Radius", 0}}}),
                      Assets("Benzedeira", 100, {{"spr_acamp_Benzedeira_2k", 1900, 800}}),
                      Background("Fundo", 200, nullptr, 0x203030)}});

    rooms.push_back({"rm_tela_calango",
                     {Instances("UI", 0, {{"obj_tela_calango_botao", 2300, 120, 0}, {"obj_tela_calango_controle", 0, 0}}),
                      Backdrop(0x204020)}});

    // The launcher: its own camera first, so the view centre the panel lays its board out from is
    // the launcher's from the room's start, whichever room came before (the camp's camera follows
    // the avatar and would leave its centre behind).
    rooms.push_back(
        {"rm_badogue", {Instances("UI", 0, {{"obj_camera", 1280, 720}, {"obj_badogue_controle", 0, 0}}), Backdrop(0x102030)}});

    // The gunsmith's screen: the camera and the controller (it draws the background) made first
    // and drawn behind everything; the flags and slots (their creation code, units 0-3, sets their
    // ids), the preview, the switch, the list and the close button; the list's cards on "Armas".
    rooms.push_back({"rm_tela_armeira",
                     {Instances("Instances", 100, {{"obj_camera", 1280, 720}, {"obj_armeira_controle", 0, 0}}),
                      Instances("UI", -100,
                       {{"obj_armeira_bandeiras", 800, 400, 0},
                        {"obj_armeira_bandeiras", 1760, 400, 1},
                        {"obj_armeira_slots", 800, 900, 2},
                        {"obj_armeira_slots", 1760, 900, 3},
                        {"obj_armeira_personagem", 0, 0},
                        {"obj_armeira_switch", 0, 0},
                        {"obj_armeira_controle_armas", 0, 0},
                        {"obj_armeira_fechar", 0, 0}}),
                      Instances("Armas", 0),
                      Background("Fundo", 200, nullptr, 0x302018)}});

    // The feedback guide's pages and its end page, each in one 3840 x 2160 view; the controller's
    // creation code takes the view as the page's camera. The end page's feedback button starts at the
    // controller's place.
    rooms.push_back({"rm_vezmora_boas_vindas_1",
                     {Instances("UI", -100), Instances("Instances", 0, {{"obj_controle_tela_vezmora", 0, 0, 0}}), Backdrop(0xF2F4F6)},
                     3840, 2160});
    rooms.push_back({"rm_vezmora_boas_vindas_2",
                     {Instances("UI", -100), Instances("Instances", 0, {{"obj_controle_tela_vezmora", 3400, 80, 0}}), Backdrop(0xF2F4F6)},
                     3840, 2160});
    rooms.push_back({"rm_cutscene", {Instances("Instances", 0, {{"obj_cutscene_play", 0, 0}, {"obj_camera", 1280, 720}}), Backdrop(0x000000)}});
    rooms.push_back({"rm_importar_tabela", {Instances("Instances", 0, {{"obj_importar_tabela", 0, 0}}), Backdrop(0x000000)}});
    rooms.push_back({"rm_dev_ui", {Instances("Instances", 0, {{"obj_dev_ui", 600, 420}}), Backdrop(0x302820)}});
    rooms.push_back({"rm_data_analytics_view",
                     {Instances("Instances", 0, {{"obj_data_analytics_view", 0, 0}, {"obj_camera", 1280, 720}}), Backdrop(0x303030)}});
    // The developers' feedback viewer: it draws in the GUI only, over a dark backdrop.
    rooms.push_back({"rm_vezmora_show_all", {Instances("Instances", 0, {{"obj_vezmora_show_all", 0, 0}}), Backdrop(0x181818)}, 1920, 1080});
    return rooms;
}

}  // namespace

const std::vector<RoomLayout>& Rooms_Layouts()
{
    static const std::vector<RoomLayout> layouts = MakeLayouts();
    return layouts;
}

}  // namespace standin
