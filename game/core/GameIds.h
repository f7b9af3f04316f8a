// The game's asset numbering and its list of compiled units, shared by the stand-in data-file
// generator (game/standin/gen, which writes the game description from these lists) and the units
// themselves (which are linked in the order of KZ_GAME_UNITS). A code entry of the data file runs
// the unit at its own position, and the game's code names rooms, objects, sprites, sounds, fonts,
// curves and paths by number, so ids and data are made from one place and cannot disagree.
//
// Every list is an X-macro: a game area adds its rows where its assets belong. Numbers are fixed
// where the game's code names an asset by number; the generator fills the gaps of the numbered
// lists with placeholders ("rm_vago_11", "obj_vago_3", a 1 x 1 sprite "spr_vago_12") and fails
// when two rows claim one number, when numbers go down, or when a unit names an object, room or
// event the lists do not hold or stands out of the writer's code order.
//
// The constants are the asset names themselves, in one namespace per kind, so code reads as the
// game's own does: `rooms::rm_peleja`, `objects::obj_inimigo`, `sounds::snd_coletar`.
#pragma once
#include <cstdint>

// ---- Rooms ----
// R(index, name, width, height, persistent), in the data file's room order (index = position).
// The first room holds the global controller; 9 and 10 are the feedback feature's introduction
// pages; 13 is the expedition launcher's room; the cutscene room holds the video player; 16 is the
// developers' table import room (game -import-table); 17 the developers' room of the interface
// pieces (the selection highlight, outlined text, the pointing hand, the text box); 18 the
// developers' replay of stored matches; 19 the developers' viewer of the players' feedback.
#define KZ_GAME_ROOMS(R)                                   \
    R(0, rm_inicializacao, 2560, 1440, false)              \
    R(2, rm_acampamento, 5120, 2880, false)                \
    R(3, rm_peleja, 30000, 30000, false)                   \
    R(4, rm_teste, 2560, 1440, false)                      \
    R(5, rm_tela_inicial, 2560, 1440, false)               \
    R(6, rm_planejamento, 2560, 1440, false)               \
    R(7, rm_tela_benzedeira, 2560, 1440, false)            \
    R(8, rm_tela_calango, 2560, 1440, false)               \
    R(9, rm_vezmora_boas_vindas_1, 3840, 2160, false)      \
    R(10, rm_vezmora_boas_vindas_2, 3840, 2160, false)     \
    R(13, rm_badogue, 2560, 1440, false)                   \
    R(14, rm_tela_armeira, 2560, 1440, false)              \
    R(15, rm_cutscene, 2560, 1440, false)                  \
    R(16, rm_importar_tabela, 2560, 1440, false)           \
    R(17, rm_dev_ui, 2560, 1440, false)                    \
    R(18, rm_data_analytics_view, 2560, 1440, false)       \
    R(19, rm_vezmora_show_all, 1920, 1080, false)

// ---- Room layers the code names (by name; which rooms hold them is the room layout's) ----
#define KZ_GAME_LAYERS(L)                                                                                \
    L(Instances) L(UI) L(Player) L(Fundo) L(Chao)                                                        \
    L(Celulas_Procedural) L(Cenario_Procedural) L(Cenarios_chao) L(Coletando) L(Coletando_Destaque)      \
    L(Ataques) L(Efeito_Distorcao) L(Efeito_Blur) L(Background)                                          \
    L(Cenario_frente) L(Cenario_fundo) L(Cenario_terreno) L(Logo)                                        \
    L(UI_Plano_1) L(UI_Plano_1_select) L(UI_Plano_2) L(UI_Entalhes) L(Blur_UI)                           \
    L(Submenu_lateral) L(Benzedeira) L(Armas)

// ---- Objects ----
// O(index, name, parent, persistent, visible, sprite, depth), in object order. `none` stands for
// no parent / no sprite. Parents come before their children's use but may have any number.
#define KZ_GAME_OBJECTS(O)                                                                    \
    O(0, obj_controle_geral, none, true, true, none, 0)                                        \
    O(2, obj_efeitos_controle, none, true, true, none, 0)                                      \
    O(3, obj_fps_delta_time, none, true, true, none, 0)                                        \
    O(4, obj_inputs_controle, none, true, true, none, 0)                                       \
    O(5, obj_dj, none, true, true, spr_dj_som, 0)                                              \
    O(6, obj_ram_load, none, true, true, none, -10000)                                         \
    O(7, obj_cutscene_load, none, true, true, none, -10000)                                    \
    O(8, obj_cutscene_play, none, true, true, none, -10000)                                    \
    O(9, obj_cutscene_retorno_suave, none, true, true, none, -10000)                           \
    O(10, obj_pai_depth, none, false, true, none, 0)                                           \
    O(11, obj_depth_controller, none, false, true, none, 0)                                    \
    O(12, obj_texture_size_layer_asset_controller, none, false, true, none, 0)                 \
    O(13, obj_testes, none, false, true, none, 0)                                              \
    O(14, obj_debugger, none, true, true, none, 0)                                             \
    O(15, obj_paralaxe, none, false, true, none, 0)                                            \
    O(16, obj_pai_interativos, obj_pai_depth, false, true, none, 0)                            \
    O(17, obj_pai_npc, obj_pai_interativos, false, true, none, 0)                              \
    O(18, obj_cenario_acampamento_pai, obj_pai_depth, false, true, none, 0)                    \
    O(19, obj_acampamento_hud_controller, none, false, true, none, -1000)                      \
    O(20, obj_acampamento_vezmora, none, false, true, spr_acamp_vezmora_2k, 0)                 \
    O(21, obj_pedra_grande, obj_cenario_acampamento_pai, false, true, spr_acamp_pedras_001, 0) \
    O(22, obj_som, none, false, false, none, 0)                                                \
    O(23, obj_calango, obj_cenario_acampamento_pai, false, true, spr_acamp_calango_001, 0)     \
    O(24, obj_badogue, obj_pai_interativos, false, true, spr_acamp_badogue, 0)                 \
    O(25, obj_badogue_controle, none, true, true, none, -1000)                                \
    O(26, obj_mangaio, obj_cenario_acampamento_pai, false, true, spr_acamp_mangaio, 0)                         \
    O(27, obj_cozinha_001, obj_cenario_acampamento_pai, false, true, spr_acamp_cozinha_001_2k, 0)                  \
    O(28, obj_arma, none, true, true, none, 0)                                                 \
    O(29, obj_arma_projetil_pai, none, false, true, none, 0)                                   \
    O(30, obj_arma_projetil_chinelo, obj_arma_projetil_pai, false, true, none, 0)              \
    O(31, obj_arma_projetil_espingarda, obj_arma_projetil_pai, false, true, none, 0)           \
    O(32, obj_arma_projetil_espingarda_explosao_aux, none, false, true, none, 0)               \
    O(33, obj_arma_projetil_garras, obj_arma_projetil_pai, false, true, none, 0)               \
    O(34, obj_arma_projetil_peixeira, obj_arma_projetil_pai, false, true, none, 0)             \
    O(35, obj_arma_projetil_sanfona, obj_arma_projetil_pai, false, true, none, 0)              \
    O(36, obj_armeira_arma, none, false, true, none, 0)                                        \
    O(37, obj_armeira, obj_pai_npc, false, true, spr_acamp_armeira_2k, 0)                                      \
    O(38, obj_aux_cachaca, none, false, true, none, 0)                                         \
    O(39, obj_aux_pes_curupira, none, false, true, none, 0)                                    \
    O(40, obj_armeira_bandeiras, none, false, true, none, 0)                                   \
    O(41, obj_armeira_controle, none, false, true, none, 0)                                    \
    O(42, obj_armeira_controle_armas, none, false, true, none, 0)                              \
    O(43, obj_armeira_fechar, none, false, true, none, 0)                                      \
    O(44, obj_armeira_personagem, none, false, true, none, 0)                                  \
    O(45, obj_armeira_slots, none, false, true, none, 0)                                       \
    O(46, obj_armeira_switch, none, false, true, none, 0)                                      \
    O(47, obj_barraca_1, obj_cenario_acampamento_pai, false, true, spr_acamp_barrraca_001, 0)  \
    O(48, obj_barraca_2, obj_cenario_acampamento_pai, false, true, spr_acamp_barrraca_002, 0)  \
    O(49, obj_barraca_3, obj_cenario_acampamento_pai, false, true, spr_acamp_barrraca_003, 0)  \
    O(50, obj_barraca_armeira, obj_cenario_acampamento_pai, false, true, spr_acamp_barraca_armeira_2k, 0)              \
    O(51, obj_benzedeira, obj_pai_npc, false, true, spr_acamp_Benzedeira_2k, 0)                                   \
    O(52, obj_benzedeira_arvore, obj_cenario_acampamento_pai, false, true, none, 0)            \
    O(53, obj_bencao_tela_benzedeira, none, false, true, none, 0)                              \
    O(54, obj_botao_benzedeira, none, false, true, none, 0)                                    \
    O(55, obj_controle_tela_benzedeira, none, false, true, none, 0)                            \
    O(56, obj_painel_bencaos_tela_benzedeira, none, false, true, none, 0)                      \
    O(57, obj_botao_tela_inicial, none, false, true, spr_ui_inicial_botao_2k, -100)            \
    O(58, obj_tela_inicial_controle, none, false, true, none, 0)                               \
    O(59, obj_tela_inicial_nuvem, none, false, true, spr_ui_inicial_nuvem_001, 0)              \
    O(60, obj_tela_inicial_sol_lua, none, false, true, spr_ui_inicial_sol, 0)                  \
    O(61, obj_acamp_matos_001_pai, obj_cenario_acampamento_pai, false, true, none, 0)          \
    O(62, obj_acamp_matos_002, obj_acamp_matos_001_pai, false, true, spr_acamp_matos_002_2k, 0)                  \
    O(63, obj_calango_barraca, obj_pai_npc, false, true, spr_acamp_calango_001, 0)             \
    O(64, obj_acamp_matos_015, obj_acamp_matos_001_pai, false, true, spr_acamp_matos_015_2k, 0)                  \
    O(65, obj_camera, none, false, true, none, 0)                                              \
    O(66, obj_acamp_pedra_pequena_001_pai, obj_cenario_acampamento_pai, false, true, none, 0)  \
    O(67, obj_acamp_pedra_pequena_002, obj_acamp_pedra_pequena_001_pai, false, true, spr_acamp_pedra_pequena_002_2k, 0)  \
    O(68, obj_acamp_pedra_pequena_004, obj_acamp_pedra_pequena_001_pai, false, true, spr_acamp_pedra_pequena_004_2k, 0)  \
    O(69, obj_tela_calango_botao, none, false, true, spr_ui_calango_sair, 0)                   \
    O(70, obj_tela_calango_carta_slot, none, false, true, none, 0)                             \
    O(71, obj_tela_calango_controle, none, false, true, none, 0)                               \
    O(80, obj_coletavel_mamona, none, false, false, none, 0)                           \
    O(81, obj_coletavel_piao, obj_pai_depth, false, true, none, 0)                             \
    O(82, obj_coletavel_piao_fumaca, none, false, false, none, 0)                      \
    O(83, obj_coletando_auxiliar, none, false, true, none, 0)                                  \
    O(84, obj_cenario_peleja, obj_pai_depth, false, true, none, 0)                             \
    O(85, obj_cactos_001_pai, obj_cenario_acampamento_pai, false, true, none, 0)                        \
    O(86, obj_cactos_002, obj_cactos_001_pai, false, true, spr_acamp_cactos_002_2k, 0)                            \
    O(87, obj_coletavel, obj_pai_depth, false, true, none, 0)                                  \
    O(88, obj_coletavel_outro_tipo, obj_coletavel, false, true, none, 0)                       \
    O(89, obj_cactos_007, obj_cactos_001_pai, false, true, spr_acamp_cactos_007_2k, 0)                            \
    O(90, obj_comp_quebravel, obj_inimigo, false, true, none, 0)                               \
    O(91, obj_auxiliar_comp_quebravel, none, false, true, none, 0)                             \
    O(92, obj_cemiterio_lapide_001, obj_cenario_acampamento_pai, false, true, spr_acamp_lapide_001_2k, 0)                  \
    O(93, obj_chao, obj_cenario_acampamento_pai, false, true, none, 1000)                                             \
    O(94, obj_controle_peleja, none, false, true, none, 0)                                     \
    O(95, obj_spawn_inimigo_controller, none, false, true, none, 0)                            \
    O(96, obj_geracao_procedural_controller, none, false, true, none, 0)                       \
    O(97, obj_geracao_procedural_cell, none, false, false, none, 0)                             \
    O(98, obj_ui_cronometro_dia_noite, none, false, true, none, -1000)                         \
    O(99, obj_linha_do_tempo, none, false, true, none, -1000)                                  \
    O(100, obj_linha_do_tempo_evento, none, false, true, none, -1000)                          \
    O(101, obj_hud_peleja_efeitos_temporarios_controller, none, false, true, none, -1000)      \
    O(102, obj_hud_peleja_efeito_temporario, none, false, true, none, -1000)                   \
    O(103, obj_draw_barras_de_vida_player, none, false, true, none, -500)                      \
    O(104, obj_peleja_contador_pontos_de_bencao, none, false, true, none, -1000)               \
    O(105, obj_hud_peleja_botao, none, false, true, spr_hud_pause, -1000)                      \
    O(106, obj_efeito_temp, none, true, true, none, 0)                                         \
    O(107, obj_modificador, none, true, true, none, 0)                                         \
    O(108, obj_virtual_joystick, none, false, true, none, -1000)                               \
    O(109, obj_classes_em_destaque, none, false, true, none, 0)                                \
    O(110, obj_baralho_controller, none, true, true, none, 0)                                  \
    O(111, obj_carta, none, true, true, none, 0)                                               \
    O(112, obj_popup_equipados, none, false, true, none, -2000)                                \
    O(113, obj_planejamento_controller, none, true, true, none, 0)                             \
    O(114, obj_planejamento_ativar_carta, none, false, true, none, 0)                          \
    O(115, obj_planejamento_background, none, false, true, none, 0)                            \
    O(116, obj_planejamento_banner_icons_armas, none, false, false, spr_planejamento_banner_icone_2k, 0)                    \
    O(117, obj_planejamento_banner_icons_itens, none, false, false, spr_planejamento_banner_icone_itens_2k, 0)              \
    O(118, obj_planejamento_banner_icons_modificadores, none, false, false, spr_planejamento_banner_icone_modificadores_2k, 0) \
    O(119, obj_planejamento_banner_personagem, none, false, true, none, 0)                     \
    O(120, obj_planejamento_botao_aceitar_cartas_ofertadas, none, false, true, none, 0)        \
    O(121, obj_planejamento_botao_ativar_cartas, none, false, true, none, 0)                   \
    O(122, obj_planejamento_botao_banir, none, false, true, none, 0)                           \
    O(123, obj_planejamento_botao_banner_voltar, none, false, true, none, 0)                   \
    O(124, obj_planejamento_botao_rerroll, none, false, true, none, 0)                         \
    O(125, obj_inimigo, obj_pai_depth, false, true, none, 0)                                   \
    O(126, obj_planejamento_botao_sel_carta_duas_etapas_voltar, none, false, true, none, 0)    \
    O(127, obj_planejamento_botao_voltar_a_peleja, none, false, true, none, 0)                 \
    O(128, obj_item_passivo, none, true, true, none, 0)                                        \
    O(129, obj_planejamento_cartas_ofertadas, none, false, true, none, 0)                      \
    O(130, obj_planejamento_gerir_cartas_selecionadas, none, false, true, none, 0)             \
    O(131, obj_planejamento_mao_cartas, none, false, true, none, 0)                            \
    O(132, obj_planejamento_selecionar_carta_em_duas_etapas, none, false, true, none, 0)       \
    O(133, obj_planejamento_vezmora, none, false, true, spr_acamp_vezmora_2k, 0)               \
    O(134, obj_planejamento_visores, none, false, true, none, 0)                               \
    O(135, obj_tutorial_planejamento_confirmar_batalha, none, false, true, none, 0)            \
    O(136, obj_tutorial_planejamento_inicio, none, false, true, none, 0)                       \
    O(137, obj_controle_tela_vezmora, none, false, true, none, 0)                              \
    O(138, obj_botao_vezmora, none, false, true, none, 0)                                      \
    O(139, obj_botao_texto_vezmora, none, false, true, none, 0)                                \
    O(140, obj_vezmora_controller, none, true, true, none, 0)                                  \
    O(141, obj_vezmora_get, none, false, true, none, -5000)                                    \
    O(142, obj_vezmora_show_all, none, false, true, none, -5000)                               \
    O(143, obj_input_text, none, false, true, none, -5000)                                     \
    O(144, obj_data_analytics, none, true, true, none, 0)                                      \
    O(145, obj_data_analytics_view, none, false, true, none, 0)                                \
    O(146, obj_data_analytics_view_auxiliar, none, false, true, none, 0)                       \
    O(147, obj_steam, none, true, true, none, 0)                                               \
    O(148, obj_wishlist_steam, none, false, true, spr_wishlist_capa, -1000)                    \
    O(149, obj_planilha_conteudo_update, none, false, true, none, 0)                           \
    O(150, obj_localizacao_update_dados, none, false, true, none, 0)                           \
    O(151, obj_camera_ponto_de_zoom, none, false, true, none, 0)                               \
    O(152, obj_player, none, false, true, none, 0)                                             \
    O(153, obj_inimigo_terrestre_planeta_1, obj_inimigo, false, true, none, 0)                 \
    O(164, obj_player_acampamento, obj_player_peleja, false, true, none, 0)                    \
    O(165, obj_player_peleja, obj_pai_depth, false, true, none, 0)                             \
    O(168, obj_popup_exibicao_eventos_controller, none, false, true, none, 0)                  \
    O(182, obj_tonho, obj_pai_npc, false, true, spr_acamp_tonho_2k, 0)                        \
    O(183, obj_importar_tabela, none, false, false, none, 0)                                   \
    O(184, obj_dev_ui, none, false, true, spr_planejamento_popup_2k, 0)

// ---- Sprites ----
// Numbered sprites: S(index, name, group, width, height, frames). A name ending in "_1k" lies in the
// texture group "txg_1k_<group>", any other in "txg_2k_<group>" (pages in files beside the data
// file); the group `none` puts a sprite on the data file's own pages. The 1k variant of a
// picture is drawn at twice the scale of its 2k variant, so it is half its size. Gaps up to
// kNumberedSpriteCount are 1 x 1 placeholders.
#define KZ_GAME_SPRITES(S)                                                       \
    S(93, spr_acamp_player_andando_1k, acampamento, 60, 90, 6)                   \
    S(94, spr_acamp_player_andando_2k, acampamento, 120, 180, 6)                 \
    S(95, spr_acamp_player_correndo_1k, acampamento, 60, 90, 3)                  \
    S(96, spr_acamp_player_correndo_2k, acampamento, 120, 180, 3)                \
    S(97, spr_acamp_player_parado_1k, acampamento, 60, 90, 1)                    \
    S(98, spr_acamp_player_parado_2k, acampamento, 120, 180, 1)                  \
    S(180, spr_armeira_bandeira_noite_1k, acampamento, 300, 400, 5)          \
    S(181, spr_armeira_bandeira_noite_2k, acampamento, 600, 800, 5)          \
    S(182, spr_armeira_bandeira_dia_1k, acampamento, 300, 400, 5)            \
    S(183, spr_armeira_bandeira_dia_2k, acampamento, 600, 800, 5)            \
    S(184, spr_armeira_botao_equipar_1k, acampamento, 240, 110, 13)          \
    S(185, spr_armeira_botao_equipar_2k, acampamento, 480, 220, 13)          \
    S(186, spr_armeira_slot_noite_1k, acampamento, 340, 550, 1)              \
    S(187, spr_armeira_slot_noite_2k, acampamento, 680, 1100, 1)             \
    S(188, spr_armeira_slot_dia_1k, acampamento, 340, 550, 1)                \
    S(189, spr_armeira_slot_dia_2k, acampamento, 680, 1100, 1)               \
    S(190, spr_armeira_switch_dia_1k, acampamento, 261, 222, 1)              \
    S(191, spr_armeira_switch_dia_2k, acampamento, 522, 444, 1)              \
    S(192, spr_armeira_switch_noite_1k, acampamento, 261, 222, 1)            \
    S(193, spr_armeira_switch_noite_2k, acampamento, 522, 444, 1)            \
    S(194, spr_armeira_carta_1k, acampamento, 320, 710, 1)                   \
    S(195, spr_armeira_carta_2k, acampamento, 640, 1420, 1)                  \
    S(199, spr_armeira_fundo_1k, acampamento, 1280, 720, 1)                  \
    S(200, spr_armeira_fundo_2k, acampamento, 2560, 1440, 1)                 \
    S(201, spr_armeira_fechar_1k, acampamento, 100, 85, 1)                   \
    S(202, spr_armeira_fechar_2k, acampamento, 200, 170, 1)                  \
    S(203, spr_armeira_personagem_1k, acampamento, 250, 320, 1)              \
    S(204, spr_armeira_personagem_2k, acampamento, 500, 640, 1)              \
    S(205, spr_badogue_notas_1k, acampamento, 400, 150, 1)                       \
    S(206, spr_badogue_notas_2k, acampamento, 800, 300, 1)                       \
    S(207, spr_badogue_mapa_1k, acampamento, 280, 140, 15)                       \
    S(208, spr_badogue_mapa_2k, acampamento, 560, 280, 15)                       \
    S(209, spr_badogue_voltar_1k, acampamento, 80, 80, 1)                        \
    S(210, spr_badogue_voltar_2k, acampamento, 160, 160, 1)                      \
    S(211, spr_badogue_fundo_1k, acampamento, 1000, 562, 1)                      \
    S(213, spr_badogue_fundo_2k, acampamento, 2000, 1125, 1)                     \
    S(218, spr_badogue_dificuldade_1k, acampamento, 300, 200, 4)                 \
    S(219, spr_badogue_dificuldade_2k, acampamento, 600, 400, 4)                 \
    S(296, spr_carta_bandeira_comum_1k, cartas, 50, 80, 1)                      \
    S(297, spr_carta_bandeira_comum_2k, cartas, 100, 160, 1)                     \
    S(298, spr_carta_bandeira_epico_1k, cartas, 50, 80, 1)                      \
    S(299, spr_carta_bandeira_epico_2k, cartas, 100, 160, 1)                     \
    S(300, spr_carta_bandeira_lendario_1k, cartas, 50, 80, 1)                   \
    S(301, spr_carta_bandeira_lendario_2k, cartas, 100, 160, 1)                  \
    S(302, spr_carta_bandeira_raro_1k, cartas, 50, 80, 1)                       \
    S(303, spr_carta_bandeira_raro_2k, cartas, 100, 160, 1)                      \
    S(304, spr_carta_classe_1k, cartas, 60, 25, 1)                               \
    S(305, spr_carta_classe_2k, cartas, 120, 50, 1)                              \
    S(306, spr_carta_boca_baixo_boa_1k, cartas, 303, 150, 1)                     \
    S(307, spr_carta_boca_baixo_boa_2k, cartas, 605, 300, 1)                     \
    S(308, spr_carta_boca_cima_boa_1k, cartas, 303, 100, 1)                      \
    S(309, spr_carta_boca_cima_boa_2k, cartas, 605, 200, 1)                      \
    S(310, spr_carta_310_1k, cartas, 64, 64, 1)                                  \
    S(311, spr_carta_311_2k, cartas, 128, 128, 1)                                \
    S(312, spr_carta_312_1k, cartas, 64, 64, 1)                                  \
    S(313, spr_carta_313_2k, cartas, 128, 128, 1)                                \
    S(314, spr_carta_314_1k, cartas, 64, 64, 1)                                  \
    S(315, spr_carta_315_2k, cartas, 128, 128, 1)                                \
    S(316, spr_carta_316_1k, cartas, 64, 64, 1)                                  \
    S(317, spr_carta_317_2k, cartas, 128, 128, 1)                                \
    S(318, spr_carta_318_1k, cartas, 64, 64, 1)                                  \
    S(319, spr_carta_319_2k, cartas, 128, 128, 1)                                \
    S(320, spr_carta_320_1k, cartas, 64, 64, 1)                                  \
    S(321, spr_carta_321_2k, cartas, 128, 128, 1)                                \
    S(322, spr_carta_boca_baixo_especial_1k, cartas, 303, 150, 1)                \
    S(323, spr_carta_boca_baixo_especial_2k, cartas, 605, 300, 1)                \
    S(324, spr_carta_boca_cima_especial_1k, cartas, 303, 100, 1)                 \
    S(325, spr_carta_boca_cima_especial_2k, cartas, 605, 200, 1)                 \
    S(326, spr_carta_326_1k, cartas, 64, 64, 1)                                  \
    S(327, spr_carta_327_2k, cartas, 128, 128, 1)                                \
    S(328, spr_carta_fundo_1k, cartas, 303, 429, 1)                              \
    S(329, spr_carta_fundo_2k, cartas, 605, 858, 1)                              \
    S(330, spr_carta_fundo_lendario_1k, cartas, 303, 429, 1)                     \
    S(331, spr_carta_fundo_lendario_2k, cartas, 605, 858, 1)                     \
    S(434, spr_carta_moldura_1k, cartas, 303, 429, 1)                            \
    S(435, spr_carta_moldura_2k, cartas, 605, 858, 1)                            \
    S(436, spr_carta_custo_1k, cartas, 50, 50, 1)                                \
    S(437, spr_carta_custo_2k, cartas, 100, 100, 1)                              \
    S(438, spr_carta_boca_baixo_ruim_1k, cartas, 303, 150, 1)                    \
    S(439, spr_carta_boca_baixo_ruim_2k, cartas, 605, 300, 1)                    \
    S(440, spr_carta_boca_cima_ruim_1k, cartas, 303, 100, 1)                     \
    S(441, spr_carta_boca_cima_ruim_2k, cartas, 605, 200, 1)                     \
    S(442, spr_carta_icone_arma_1k, cartas, 50, 50, 1)                           \
    S(443, spr_carta_icone_arma_2k, cartas, 100, 100, 1)                         \
    S(444, spr_carta_icone_arma_nivel_max_1k, cartas, 50, 50, 1)                 \
    S(445, spr_carta_icone_arma_nivel_max_2k, cartas, 100, 100, 1)               \
    S(446, spr_carta_icone_item_1k, cartas, 50, 50, 1)                           \
    S(447, spr_carta_icone_item_2k, cartas, 100, 100, 1)                         \
    S(448, spr_carta_icone_especial_1k, cartas, 50, 50, 1)                       \
    S(449, spr_carta_icone_especial_2k, cartas, 100, 100, 1)                     \
    S(450, spr_carta_icone_modificador_bom_1k, cartas, 50, 50, 1)                \
    S(451, spr_carta_icone_modificador_bom_2k, cartas, 100, 100, 1)              \
    S(452, spr_carta_icone_modificador_ruim_1k, cartas, 50, 50, 1)               \
    S(453, spr_carta_icone_modificador_ruim_2k, cartas, 100, 100, 1)             \
    S(454, spr_carta_icone_evento_1k, cartas, 50, 50, 1)                         \
    S(455, spr_carta_icone_evento_2k, cartas, 100, 100, 1)                       \
    KZ_GAME_GROUND_SPRITES(S, 0, 688)                                            \
    KZ_GAME_GROUND_SPRITES(S, 1, 692)                                            \
    KZ_GAME_GROUND_SPRITES(S, 2, 696)                                            \
    KZ_GAME_GROUND_SPRITES(S, 3, 700)                                            \
    KZ_GAME_GROUND_SPRITES(S, 4, 704)                                            \
    KZ_GAME_GROUND_SPRITES(S, 5, 708)                                            \
    S(872, spr_planejamento_banner_1k, hud_geral, 200, 225, 17)                  \
    S(873, spr_planejamento_banner_2k, hud_geral, 400, 450, 17)                  \
    S(874, spr_planejamento_botao_banir_1k, hud_geral, 90, 60, 1)                \
    S(875, spr_planejamento_botao_banir_2k, hud_geral, 90, 60, 1)              \
    S(876, spr_planejamento_botao_ativar_1k, hud_geral, 100, 30, 1)              \
    S(877, spr_planejamento_botao_ativar_2k, hud_geral, 200, 60, 1)             \
    S(878, spr_planejamento_botao_aceitar_1k, hud_geral, 335, 105, 1)             \
    S(879, spr_planejamento_botao_aceitar_2k, hud_geral, 670, 210, 1)            \
    S(880, spr_planejamento_botao_rerroll_1k, hud_geral, 90, 60, 1)              \
    S(881, spr_planejamento_botao_rerroll_2k, hud_geral, 90, 60, 1)            \
    S(882, spr_planejamento_botao_voltar_1k, hud_geral, 90, 60, 1)               \
    S(883, spr_planejamento_botao_voltar_2k, hud_geral, 90, 60, 1)             \
    S(884, spr_planejamento_884_1k, hud_geral, 64, 64, 1)                        \
    S(885, spr_planejamento_885_2k, hud_geral, 128, 128, 1)                      \
    S(886, spr_planejamento_886_1k, hud_geral, 64, 64, 1)                        \
    S(887, spr_planejamento_887_2k, hud_geral, 128, 128, 1)                      \
    S(888, spr_planejamento_888_1k, hud_geral, 64, 64, 1)                        \
    S(889, spr_planejamento_889_2k, hud_geral, 128, 128, 1)                      \
    S(890, spr_planejamento_fundo_1k, hud_geral, 1024, 720, 1)                    \
    S(891, spr_planejamento_fundo_2k, hud_geral, 2048, 1440, 1)                   \
    S(892, spr_planejamento_turno_noite_1k, hud_geral, 60, 60, 1)                \
    S(893, spr_planejamento_turno_noite_2k, hud_geral, 120, 120, 1)              \
    S(894, spr_planejamento_turno_dia_1k, hud_geral, 60, 60, 1)                  \
    S(895, spr_planejamento_turno_dia_2k, hud_geral, 120, 120, 1)                \
    S(1003, spr_planejamento_entalhe_1k, hud_geral, 320, 450, 1)                 \
    S(1004, spr_planejamento_entalhe_2k, hud_geral, 640, 900, 1)                 \
    S(1005, spr_planejamento_painel_direito_1k, hud_geral, 80, 45, 1)           \
    S(1006, spr_planejamento_painel_direito_2k, hud_geral, 160, 90, 1)          \
    KZ_GAME_RANGE_SPRITES_1007_1014(S)                                           \
    S(1015, spr_planejamento_painel_esquerdo_1k, hud_geral, 80, 45, 1)          \
    S(1016, spr_planejamento_painel_esquerdo_2k, hud_geral, 160, 90, 1)         \
    S(1017, spr_planejamento_tutorial_botao_1k, hud_geral, 40, 40, 1)            \
    S(1018, spr_planejamento_tutorial_botao_2k, hud_geral, 80, 80, 1)            \
    S(1019, spr_planejamento_tutorial_painel_1k, hud_geral, 180, 120, 1)         \
    S(1020, spr_planejamento_tutorial_painel_2k, hud_geral, 360, 240, 1)         \
    S(1021, spr_planejamento_popup_1k, hud_geral, 150, 100, 1)                   \
    S(1022, spr_planejamento_popup_2k, hud_geral, 300, 200, 1)                   \
    KZ_GAME_RANGE_SPRITES_1023_1036(S)                                           \
    S(1037, spr_planejamento_popup_ilustracao_1k, hud_geral, 60, 80, 1)        \
    S(1038, spr_planejamento_popup_ilustracao_2k, hud_geral, 120, 160, 1)        \
    S(1039, spr_planejamento_classe_1k, hud_geral, 60, 40, 1)                    \
    S(1040, spr_planejamento_classe_2k, hud_geral, 120, 80, 1)                   \
    S(1054, spr_maozinha_1k, hud_geral, 80, 80, 1)                               \
    S(1055, spr_maozinha_2k, hud_geral, 160, 160, 1)                             \
    KZ_GAME_BLESSING_SPRITES(S)

// The blessing screen's pictures, each pair 1k then 2k: the side submenu's entries (normal, then
// highlighted), the entry's buy button, level pips, track and marker, the labels, the money panel,
// the list window (frame 0 the submenu's backdrop, 1 the list's mask, 2 its frame), the reset-all
// button, the close button and the row's three category buttons (the last numbered sprite is the
// neutral button's 1k variant: its 2k variant is named, spr_benzedeira_botao_neutro_2k).
#define KZ_GAME_BLESSING_SPRITES(S)                                                  \
    S(1058, spr_benzedeira_submenu_fechar_1k, hud_geral, 280, 110, 1) \
    S(1059, spr_benzedeira_submenu_fechar_2k, hud_geral, 560, 220, 1) \
    S(1060, spr_benzedeira_submenu_dia_1k, hud_geral, 280, 110, 1) \
    S(1061, spr_benzedeira_submenu_dia_2k, hud_geral, 560, 220, 1) \
    S(1062, spr_benzedeira_submenu_noite_1k, hud_geral, 280, 110, 1) \
    S(1063, spr_benzedeira_submenu_noite_2k, hud_geral, 560, 220, 1) \
    S(1064, spr_benzedeira_submenu_neutro_1k, hud_geral, 280, 110, 1) \
    S(1065, spr_benzedeira_submenu_neutro_2k, hud_geral, 560, 220, 1) \
    S(1066, spr_benzedeira_submenu_fechar_selecionado_1k, hud_geral, 280, 110, 1) \
    S(1067, spr_benzedeira_submenu_fechar_selecionado_2k, hud_geral, 560, 220, 1) \
    S(1068, spr_benzedeira_submenu_dia_selecionado_1k, hud_geral, 280, 110, 1) \
    S(1069, spr_benzedeira_submenu_dia_selecionado_2k, hud_geral, 560, 220, 1) \
    S(1070, spr_benzedeira_submenu_noite_selecionado_1k, hud_geral, 280, 110, 1) \
    S(1071, spr_benzedeira_submenu_noite_selecionado_2k, hud_geral, 560, 220, 1) \
    S(1072, spr_benzedeira_submenu_neutro_selecionado_1k, hud_geral, 280, 110, 1) \
    S(1073, spr_benzedeira_submenu_neutro_selecionado_2k, hud_geral, 560, 220, 1) \
    S(1074, spr_benzedeira_botao_comprar_1k, hud_geral, 105, 70, 2) \
    S(1075, spr_benzedeira_botao_comprar_2k, hud_geral, 210, 140, 2) \
    S(1076, spr_benzedeira_nivel_comprado_1k, hud_geral, 20, 20, 1) \
    S(1077, spr_benzedeira_nivel_comprado_2k, hud_geral, 40, 40, 1) \
    S(1078, spr_benzedeira_nivel_vazio_1k, hud_geral, 20, 20, 1) \
    S(1079, spr_benzedeira_nivel_vazio_2k, hud_geral, 40, 40, 1) \
    S(1082, spr_benzedeira_trilha_niveis_1k, hud_geral, 280, 15, 1) \
    S(1083, spr_benzedeira_trilha_niveis_2k, hud_geral, 560, 30, 1) \
    S(1084, spr_benzedeira_rotulo_noite_1k, hud_geral, 125, 40, 2) \
    S(1085, spr_benzedeira_rotulo_noite_2k, hud_geral, 250, 80, 2) \
    S(1086, spr_benzedeira_proximo_nivel_1k, hud_geral, 15, 15, 1) \
    S(1087, spr_benzedeira_proximo_nivel_2k, hud_geral, 30, 30, 1) \
    S(1088, spr_benzedeira_icone_reis_1k, hud_geral, 50, 50, 1) \
    S(1089, spr_benzedeira_icone_reis_2k, hud_geral, 100, 100, 1) \
    S(1090, spr_benzedeira_painel_reis_1k, hud_geral, 240, 100, 1) \
    S(1091, spr_benzedeira_painel_reis_2k, hud_geral, 480, 200, 1) \
    S(1092, spr_benzedeira_janela_1k, hud_geral, 1150, 990, 3) \
    S(1093, spr_benzedeira_janela_2k, hud_geral, 2300, 1980, 3) \
    S(1094, spr_benzedeira_ornamento_1k, hud_geral, 100, 150, 1) \
    S(1095, spr_benzedeira_ornamento_2k, hud_geral, 200, 300, 1) \
    S(1096, spr_benzedeira_resetar_tudo_1k, hud_geral, 100, 75, 2) \
    S(1097, spr_benzedeira_resetar_tudo_2k, hud_geral, 200, 150, 2) \
    S(1098, spr_benzedeira_botao_fechar_1k, hud_geral, 150, 60, 1) \
    S(1099, spr_benzedeira_botao_fechar_2k, hud_geral, 300, 120, 1) \
    S(1100, spr_benzedeira_rotulo_fechar_1k, hud_geral, 125, 40, 2) \
    S(1101, spr_benzedeira_rotulo_fechar_2k, hud_geral, 250, 80, 2) \
    S(1102, spr_benzedeira_rotulo_dia_1k, hud_geral, 125, 40, 2) \
    S(1103, spr_benzedeira_rotulo_dia_2k, hud_geral, 250, 80, 2) \
    S(1104, spr_benzedeira_rotulo_neutro_1k, hud_geral, 125, 40, 2) \
    S(1105, spr_benzedeira_rotulo_neutro_2k, hud_geral, 250, 80, 2) \
    S(1106, spr_benzedeira_botao_dia_1k, hud_geral, 200, 80, 1) \
    S(1107, spr_benzedeira_botao_dia_2k, hud_geral, 400, 160, 1) \
    S(1108, spr_benzedeira_botao_noite_1k, hud_geral, 200, 80, 1) \
    S(1109, spr_benzedeira_botao_noite_2k, hud_geral, 400, 160, 1) \
    S(1110, spr_benzedeira_botao_neutro_1k, hud_geral, 200, 80, 1)

// The ground of the caatinga map: picture k (0-5) in its texture variants t (0 1k, 1 2k), asset
// 688 + 4k + t by day and 690 + 4k + t by night.
#define KZ_GAME_GROUND_SPRITES(S, k, first)                          \
    S(first, spr_peleja_chao_##k##_dia_1k, caatinga, 128, 128, 1)     \
    S(first + 1, spr_peleja_chao_##k##_dia_2k, caatinga, 256, 256, 1) \
    S(first + 2, spr_peleja_chao_##k##_noite_1k, caatinga, 128, 128, 1) \
    S(first + 3, spr_peleja_chao_##k##_noite_2k, caatinga, 256, 256, 1)

// Planning pictures no code names yet, each pair 1k then 2k.
#define KZ_GAME_RANGE_SPRITES_1007_1014(S)                 \
    S(1007, spr_planejamento_1007_1k, hud_geral, 64, 64, 1) \
    S(1008, spr_planejamento_1008_2k, hud_geral, 128, 128, 1) \
    S(1009, spr_planejamento_1009_1k, hud_geral, 64, 64, 1) \
    S(1010, spr_planejamento_1010_2k, hud_geral, 128, 128, 1) \
    S(1011, spr_planejamento_1011_1k, hud_geral, 64, 64, 1) \
    S(1012, spr_planejamento_1012_2k, hud_geral, 128, 128, 1) \
    S(1013, spr_planejamento_1013_1k, hud_geral, 64, 64, 1) \
    S(1014, spr_planejamento_1014_2k, hud_geral, 128, 128, 1)
// Spliced into KZ_GAME_SPRITES between 1022 and 1037, so these rows can neither grow past 1036 nor
// start before 1023 without claiming a neighbour's number. Each name repeats its own index, so
// index and name have to change together. Odd numbers are the 64 x 64 1k pictures and even numbers
// their 128 x 128 2k partners. When a picture gets a real name, its row keeps the number and only
// the name and size change.
#define KZ_GAME_RANGE_SPRITES_1023_1036(S)                 \
    S(1023, spr_planejamento_1023_1k, hud_geral, 64, 64, 1) \
    S(1024, spr_planejamento_1024_2k, hud_geral, 128, 128, 1) \
    S(1025, spr_planejamento_1025_1k, hud_geral, 64, 64, 1) \
    S(1026, spr_planejamento_1026_2k, hud_geral, 128, 128, 1) \
    S(1027, spr_planejamento_1027_1k, hud_geral, 64, 64, 1) \
    S(1028, spr_planejamento_1028_2k, hud_geral, 128, 128, 1) \
    S(1029, spr_planejamento_1029_1k, hud_geral, 64, 64, 1) \
    S(1030, spr_planejamento_1030_2k, hud_geral, 128, 128, 1) \
    S(1031, spr_planejamento_1031_1k, hud_geral, 64, 64, 1) \
    S(1032, spr_planejamento_1032_2k, hud_geral, 128, 128, 1) \
    S(1033, spr_planejamento_1033_1k, hud_geral, 64, 64, 1) \
    S(1034, spr_planejamento_1034_2k, hud_geral, 128, 128, 1) \
    S(1035, spr_planejamento_1035_1k, hud_geral, 64, 64, 1) \
    S(1036, spr_planejamento_1036_2k, hud_geral, 128, 128, 1)

// Sprites the code finds by name, numbered after the numbered ones in this order:
// N(name, variants, group, width, height, frames). The variants are the names written:
//   exact     the name alone
//   sizes     name_1k and name_2k (what the texture-size lookups resolve a base name to)
//   named     the name and its two size variants
//   periods   the name, its size variants and name_dia_1k, name_dia_2k, name_noite_1k, name_noite_2k
// The width and height are the 2k size (the name alone takes it too). The sprites the content tables
// name follow these, made from the tables (game/standin/content).
#define KZ_GAME_NAMED_SPRITES(N)                                           \
    N(spr_ui_inicial_fundo, sizes, tela_inicial, 1280, 720, 1)            \
    N(spr_ui_inicial_terreno, sizes, tela_inicial, 1600, 300, 1)          \
    N(spr_ui_inicial_frente, sizes, tela_inicial, 1000, 300, 1)           \
    N(spr_ui_inicial_logo, sizes, tela_inicial, 900, 350, 1)               \
    N(spr_ui_inicial_botao, sizes, tela_inicial, 400, 120, 2)             \
    N(spr_ui_inicial_botao_config, sizes, tela_inicial, 200, 120, 1)      \
    N(spr_ui_inicial_disco_dia, sizes, tela_inicial, 900, 900, 1)         \
    N(spr_ui_inicial_disco_noite, sizes, tela_inicial, 900, 900, 1)       \
    N(spr_ui_inicial_satelite, sizes, tela_inicial, 240, 240, 1)          \
    N(spr_ui_inicial_sol, named, tela_inicial, 200, 200, 1)               \
    N(spr_ui_inicial_lua, named, tela_inicial, 200, 200, 1)               \
    KZ_GAME_NAMED_SERIES_5(N, spr_ui_inicial_nuvem, named, tela_inicial, 400, 160) \
    KZ_GAME_ROCK_SPRITES(N)                                                \
    N(spr_acamp_Benzedeira, sizes, acampamento, 120, 160, 1)               \
    N(spr_acamp_armeira, sizes, acampamento, 120, 160, 1)                  \
    N(spr_acamp_vezmora, sizes, acampamento, 160, 160, 1)                  \
    N(spr_acamp_barraca_armeira, sizes, acampamento, 260, 200, 1)          \
    N(spr_acamp_cozinha_001, sizes, acampamento, 200, 160, 1)              \
    N(spr_acamp_lapide_001, sizes, acampamento, 80, 100, 1)                \
    N(spr_acamp_matos_002, sizes, acampamento, 160, 100, 1)                \
    N(spr_acamp_matos_015, sizes, acampamento, 160, 100, 1)                \
    N(spr_acamp_pedra_pequena_002, sizes, acampamento, 80, 60, 1)          \
    N(spr_acamp_pedra_pequena_004, sizes, acampamento, 80, 60, 1)          \
    N(spr_acamp_cactos_002, sizes, acampamento, 80, 140, 1)                \
    N(spr_acamp_cactos_007, sizes, acampamento, 80, 140, 1)                \
    N(spr_acamp_tonho, sizes, acampamento, 120, 160, 1)                    \
    N(spr_acamp_badogue, named, acampamento, 120, 100, 1)                  \
    N(spr_acamp_barrraca_001, named, acampamento, 240, 180, 1)             \
    N(spr_acamp_barrraca_002, named, acampamento, 240, 180, 1)             \
    N(spr_acamp_barrraca_003, named, acampamento, 240, 180, 1)             \
    N(spr_acamp_benzedeira_002, named, acampamento, 120, 160, 1)           \
    N(spr_acamp_calango_001, named, acampamento, 100, 80, 1)              \
    N(spr_acamp_calango_001_in_range, named, acampamento, 100, 80, 1)     \
    N(spr_acamp_calango_001_interagindo, named, acampamento, 100, 80, 1)  \
    KZ_GAME_NAMED_SERIES_5(N, spr_acamp_chao, named, acampamento, 256, 256) \
    N(spr_acamp_chao_006, named, acampamento, 256, 256, 1)                 \
    N(spr_acamp_chao_007, named, acampamento, 256, 256, 1)                 \
    N(spr_acamp_mangaio, named, acampamento, 100, 150, 1)                  \
    N(spr_acampamento_hud_nome_npc, named, acampamento, 170, 68, 1)       \
    N(spr_acampamento_hud_placa_dinheiro, named, acampamento, 170, 68, 1) \
    N(spr_benzedeira_botao_neutro_2k, exact, hud_geral, 400, 160, 1)     \
    N(spr_hud_chefe_diurno, named, hud_peleja, 80, 80, 1)                  \
    N(spr_hud_chefe_noturno, named, hud_peleja, 80, 80, 1)                 \
    N(spr_hud_direcao_joystick, named, hud_peleja, 80, 80, 1)              \
    N(spr_hud_eclipse, named, hud_peleja, 80, 80, 1)                       \
    N(spr_hud_f, named, hud_peleja, 100, 100, 1)                           \
    N(spr_hud_faixa_borda, named, hud_peleja, 60, 60, 1)                   \
    N(spr_hud_faixa_dia, named, hud_peleja, 100, 30, 1)                    \
    N(spr_hud_faixa_noite, named, hud_peleja, 100, 30, 1)                  \
    N(spr_hud_fundo_cooldown, named, hud_peleja, 100, 100, 1)              \
    N(spr_hud_joystick, named, hud_peleja, 100, 100, 1)                    \
    N(spr_hud_joystick_borda, named, hud_peleja, 120, 120, 1)              \
    N(spr_hud_linha, named, hud_peleja, 100, 10, 1)                        \
    N(spr_hud_lua, named, hud_peleja, 80, 80, 1)                           \
    N(spr_hud_pause, named, hud_peleja, 100, 100, 1)                       \
    N(spr_hud_placa_bencao, named, hud_peleja, 150, 50, 1)                \
    N(spr_hud_relogio_001, named, hud_peleja, 160, 160, 1)                 \
    N(spr_hud_relogio_002, named, hud_peleja, 160, 160, 1)                 \
    N(spr_hud_setepele, named, hud_peleja, 80, 80, 1)                      \
    N(spr_hud_sol, named, hud_peleja, 80, 80, 1)                           \
    N(spr_hud_solsticio, named, hud_peleja, 80, 80, 1)                     \
    N(spr_hud_tooltip_001, named, hud_peleja, 150, 60, 1)                 \
    N(spr_hud_tooltip_002, named, hud_peleja, 150, 60, 1)                 \
    N(spr_peleja_armas_efeitos_espingarda_explosao, periods, ataques, 100, 100, 6) \
    KZ_GAME_WEAPON_SPRITES(N)                                              \
    KZ_GAME_NAMED_SERIES_4(N, spr_peleja_arvore, periods, caatinga, 150, 200)  \
    N(spr_peleja_bencao_001, periods, caatinga, 80, 80, 1)                 \
    N(spr_peleja_bloco_001, periods, caatinga, 100, 100, 1)                \
    KZ_GAME_NAMED_SERIES_5(N, spr_peleja_cacto, periods, caatinga, 80, 120)   \
    KZ_GAME_NAMED_SERIES_3(N, spr_peleja_calango, periods, caatinga, 80, 60) \
    KZ_GAME_NAMED_SERIES_4(N, spr_peleja_casa, periods, caatinga, 240, 200)    \
    N(spr_peleja_cranio_001, periods, caatinga, 80, 80, 1)                 \
    N(spr_peleja_mamona_002, periods, caatinga, 120, 160, 20)              \
    N(spr_peleja_mato_001, periods, caatinga, 160, 120, 1)                 \
    N(spr_peleja_mato_002, periods, caatinga, 160, 120, 1)                 \
    N(spr_peleja_osso_001, periods, caatinga, 80, 60, 1)                   \
    N(spr_peleja_pedra_001, periods, caatinga, 160, 120, 1)                \
    N(spr_peleja_pedra_002, periods, caatinga, 160, 120, 1)                \
    N(spr_peleja_piaogrande_001, periods, caatinga, 160, 160, 1)           \
    N(spr_peleja_piaogrande_002, periods, caatinga, 160, 160, 8)           \
    N(spr_ui_calango_sair, named, hud_geral, 160, 100, 1)                  \
    N(spr_vezmora_backdrop, exact, none, 128, 72, 1)                      \
    N(spr_vezmora_close_button, exact, none, 64, 64, 2)                    \
    N(spr_vezmora_field_message, exact, none, 200, 100, 2)                 \
    N(spr_vezmora_field_name, exact, none, 200, 30, 2)                     \
    N(spr_vezmora_field_short, exact, none, 100, 30, 2)                    \
    N(spr_vezmora_panel, exact, none, 240, 150, 1)                         \
    N(spr_vezmora_send_button, exact, none, 100, 30, 1)                    \
    N(spr_vezmora_type_button, exact, none, 100, 30, 2)                    \
    N(spr_input_text_cursor, exact, none, 4, 32, 1)                        \
    N(spr_dj_som, exact, none, 48, 48, 1)                                 \
    N(spr_vezmora_botao, sizes, none, 670, 210, 1)                         \
    N(spr_vezmora_botao_feedback, exact, none, 180, 180, 1)                \
    N(spr_vezmora_botao_idioma, exact, none, 200, 120, 1)                  \
    N(spr_vezmora_icone_chat, exact, none, 400, 400, 1)                    \
    N(spr_wishlist_capa, exact, none, 432, 432, 1)                         \
    N(spr_data_analytics_morte, exact, none, 64, 64, 1)                    \
    N(spr_4p_parado_a_p1, exact, none, 200, 300, 1)                        \
    N(spr_planejamento_banner_icone, sizes, hud_geral, 107, 115, 1)        \
    N(spr_planejamento_banner_icone_itens, sizes, hud_geral, 107, 115, 1)  \
    N(spr_planejamento_banner_icone_modificadores, sizes, hud_geral, 107, 115, 2) \
    KZ_GAME_VARIANT_PROBE_SPRITES(N)                                       \
    KZ_GAME_PLAYER_CYCLE_SPRITES(N)

// The weapons' attack pictures (the ARMAS table's attack column names them) with their animations:
// the knife stabs from frame 3, the claws swipe once, the blast and the wave loop frames 0 to 4;
// and the test weapon's projectile.
#define KZ_GAME_WEAPON_SPRITES(N)                                         \
    N(spr_ataque_peixeira, periods, ataques, 120, 60, 12)                  \
    N(spr_ataque_chinelo, periods, ataques, 60, 60, 1)                    \
    N(spr_ataque_sanfona, periods, ataques, 100, 100, 6)                  \
    N(spr_ataque_garras, periods, ataques, 160, 160, 6)                   \
    N(spr_ataque_espingarda, periods, ataques, 60, 30, 8)                 \
    N(spr_arma_projetil_teste, exact, none, 32, 32, 1)

// Pictures the variant searches meet besides the plain pairs: one whose 1k variant exists only with
// the upper-case suffix (and whose 2k variant exists with both), and one with day variants only.
#define KZ_GAME_VARIANT_PROBE_SPRITES(N)                       \
    N(spr_variante_maiuscula_1K, exact, none, 128, 64, 1)      \
    N(spr_variante_maiuscula_2K, exact, none, 128, 64, 1)      \
    N(spr_variante_maiuscula_2k, exact, none, 128, 64, 1)      \
    N(spr_variante_diurna_dia_1k, exact, none, 128, 64, 1)     \
    N(spr_variante_diurna_dia_2k, exact, none, 128, 64, 1)

// The battle forms' walking (six frames) and running (three frames) cycles, whose frames carry the
// footsteps; the characters' other sprites come from their table with one frame each.
#define KZ_GAME_PLAYER_CYCLE_SPRITES(N)                                    \
    N(spr_tiko_dia_andando, periods, peleja_personagens, 100, 150, 6)     \
    N(spr_tiko_dia_correndo, periods, peleja_personagens, 100, 150, 3)    \
    N(spr_tiko_noite_andando, periods, peleja_personagens, 100, 150, 6)   \
    N(spr_tiko_noite_correndo, periods, peleja_personagens, 100, 150, 3)

// Builds numbered names by pasting a suffix to the stem, and gives each picture one frame; an
// animated picture needs a row of its own. The list macro N is passed in as an argument, so one
// series serves every reader of the named list. For example, stem spr_peleja_calango gives
// spr_peleja_calango_001 to _003; with the variant kind periods each of these stands for seven
// names (the plain one, two sizes, two by day and two by night), 21 sprites in all.
#define KZ_GAME_NAMED_SERIES_3(N, stem, variants, group, w, h) \
    N(stem##_001, variants, group, w, h, 1) N(stem##_002, variants, group, w, h, 1) N(stem##_003, variants, group, w, h, 1)
// Extends the series of three instead of repeating it, so the suffixes come out in rising order.
// That order counts, because the named sprites take their numbers from their place in the list:
// lengthening a series moves each named sprite that follows it. For example, spr_peleja_casa gives
// _001 to _003 from the inner macro and then _004, which at seven names each is 28 sprites.
#define KZ_GAME_NAMED_SERIES_4(N, stem, variants, group, w, h) \
    KZ_GAME_NAMED_SERIES_3(N, stem, variants, group, w, h) N(stem##_004, variants, group, w, h, 1)
// The longest of the three series, resting on the one of four, which rests on the one of three; a
// change to the inner ones, such as the frame count, reaches all of them. A longer run continues
// with rows of its own: spr_acamp_chao takes _001 to _005 from here, and the list then adds _006
// and _007 by hand directly after, which keeps the run together in the numbering.
#define KZ_GAME_NAMED_SERIES_5(N, stem, variants, group, w, h) \
    KZ_GAME_NAMED_SERIES_4(N, stem, variants, group, w, h) N(stem##_005, variants, group, w, h, 1)

// The camp's large rocks: "spr_acamp_pedras_001" ... "spr_acamp_pedras_021", in order.
#define KZ_GAME_ROCK_SPRITES(N) \
    N(spr_acamp_pedras_001, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_002, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_003, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_004, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_005, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_006, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_007, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_008, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_009, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_010, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_011, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_012, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_013, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_014, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_015, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_016, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_017, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_018, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_019, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_020, named, acampamento, 160, 120, 1) \
    N(spr_acamp_pedras_021, named, acampamento, 160, 120, 1)

// ---- Sounds ----
// A(index, name, audio group), in the data file's sound order. Every sound is silence of a tenth of
// a second unless KZ_GAME_SOUND_TONES gives it a tone; gaps are further silent sounds
// ("snd_vago_<n>"). The music tracks lie in the default group: no script loads another group.
#define KZ_GAME_SOUNDS(A)                                  \
    A(0, mus_dia_1, audiogroup_default)                     \
    A(1, snd_ambiente_grilos, audiogroup_default)           \
    A(2, mus_dia_2, audiogroup_default)                     \
    A(3, snd_ambiente_fogueira, audiogroup_default)         \
    A(4, snd_ambiente_vento, audiogroup_default)            \
    A(5, mus_noite, audiogroup_default)                     \
    A(6, snd_ambiente_agua, audiogroup_default)             \
    A(7, mus_acampamento, audiogroup_default)               \
    A(8, snd_ambiente_passaros, audiogroup_default)         \
    A(9, snd_ambiente_galinhas, audiogroup_default)         \
    A(10, snd_ambiente_bode, audiogroup_default)            \
    A(12, snd_passos_dia_1, audiogroup_default)             \
    A(13, snd_passos_dia_2, audiogroup_default)             \
    A(14, snd_passos_dia_3, audiogroup_default)             \
    A(15, snd_passos_dia_4, audiogroup_default)             \
    A(16, snd_passos_dia_5, audiogroup_default)             \
    A(17, snd_passos_dia_6, audiogroup_default)             \
    A(19, snd_coletar, audiogroup_default)                  \
    A(20, snd_inimigo_movimento, audiogroup_default)        \
    A(24, snd_garras_hit_1, audiogroup_default)             \
    A(25, snd_garras_hit_2, audiogroup_default)             \
    A(26, snd_garras_hit_3, audiogroup_default)             \
    A(27, snd_passos_noite_1, audiogroup_default)           \
    A(28, snd_passos_noite_2, audiogroup_default)           \
    A(29, snd_passos_noite_3, audiogroup_default)           \
    A(30, snd_passos_noite_4, audiogroup_default)           \
    A(31, snd_passos_noite_5, audiogroup_default)           \
    A(32, snd_passos_noite_6, audiogroup_default)           \
    A(33, snd_garras_ataque_1, audiogroup_default)          \
    A(34, snd_garras_ataque_2, audiogroup_default)          \
    A(35, snd_garras_ataque_3, audiogroup_default)          \
    A(36, snd_garras_ataque_4, audiogroup_default)          \
    A(37, snd_chinelo_arremesso_1, audiogroup_default)      \
    A(38, snd_chinelo_arremesso_2, audiogroup_default)      \
    A(39, snd_chinelo_arremesso_3, audiogroup_default)      \
    A(40, snd_chinelo_arremesso_4, audiogroup_default)      \
    A(41, snd_chinelo_arremesso_5, audiogroup_default)      \
    A(42, snd_chinelo_arremesso_6, audiogroup_default)      \
    A(44, snd_chinelo_hit_1, audiogroup_default)            \
    A(45, snd_chinelo_hit_2, audiogroup_default)            \
    A(46, snd_chinelo_hit_3, audiogroup_default)            \
    A(47, snd_chinelo_hit_4, audiogroup_default)

// The audio groups, in order (the first holds its sounds' data in the data file itself).
#define KZ_GAME_AUDIO_GROUPS(G) G(audiogroup_default) G(audiogroup_musica)

// The stand-in's audible sounds, T(name, hz, amplitude): each a tone of half a second at 24000 Hz
// (whole cycles, so a looping voice is seamless). The music tracks, the camp's placed sounds and the
// enemies' moving sound each have a pitch of their own, so a recorded mix shows which of them play.
#define KZ_GAME_SOUND_TONES(T)                                                                       \
    T(mus_dia_1, 220, 0.15) T(mus_dia_2, 330, 0.15) T(mus_noite, 262, 0.15) T(mus_acampamento, 392, 0.15)  \
    T(snd_ambiente_grilos, 1800, 0.3) T(snd_ambiente_fogueira, 600, 0.3) T(snd_ambiente_vento, 700, 0.3)    \
    T(snd_ambiente_agua, 900, 0.3) T(snd_ambiente_passaros, 1400, 0.3) T(snd_ambiente_galinhas, 1000, 0.3) \
    T(snd_ambiente_bode, 500, 0.3)                                                                     \
    T(snd_inimigo_movimento, 150, 0.3)

// ---- Fonts ---- F(index, name, file, size in points), rendered from the installed DejaVu faces.
#define KZ_GAME_FONTS(F)                                 \
    F(0, fnt_debug, "DejaVuSans.ttf", 12)                \
    F(1, fnt_vezmora_ui, "DejaVuSans.ttf", 22)           \
    F(2, fnt_vezmora_input, "DejaVuSans.ttf", 18)        \
    F(3, fnt_texto, "DejaVuSans.ttf", 26)                \
    F(4, fnt_titulo, "DejaVuSans-Bold.ttf", 34)          \
    F(5, fnt_vezmora_titulo, "DejaVuSans-Bold.ttf", 72)  \
    F(6, fnt_vezmora_texto, "DejaVuSans.ttf", 56)

// ---- Animation curves ---- C(index, name): channels are the stand-in's (game/standin/gen).
// 0 the launcher panel's slide, 1 the spacing of card fans, 2 the castor-bean plant's drop, 3 the
// "mov_x" channel of flying pickups and the accordion wave's distance, size and turn ("mov_x",
// "scale", "rot"), 4 the selection's pulses (channel 0 the outline's width, 1 the hand's scale), 5
// the three moves (x, y, zoom) of a pseudo-cutscene.
#define KZ_GAME_CURVES(C)                     \
    C(0, ac_painel_badogue)                   \
    C(1, ac_espacamento_cartas)               \
    C(2, ac_mamona_queda)                     \
    C(3, ac_coletavel_movimento)              \
    C(4, ac_contorno_selecionado)             \
    C(5, ac_pseudo_cutscene_padrao)

// ---- Paths ---- P(index, name): 0 the title screen's sun and moon.
#define KZ_GAME_PATHS(P) P(0, pth_sol_lua)

// ---- Texture groups ---- the ten picture groups, each in a 1k and a 2k form ("txg_1k_<group>").
#define KZ_GAME_TEXTURE_GROUPS(T)                                                                      \
    T(tela_inicial) T(hud_geral) T(cartas) T(ataques) T(acampamento) T(hud_peleja) T(peleja_personagens) \
    T(caatinga) T(peleja_coletaveis_padrao) T(peleja_comp_quebraveis_padrao)

// ---- Compiled units ----
// U(kind, owner, event, subtype, function), in the writer's code order: scripts (Script), global
// scripts (GlobalScript, in GLOB order), then object events (Object) by object number and, within
// an object, in the order its events are given here, then per room in room order the creation code
// of its placed instances (RoomCC: subtype is the unit's number in its room). The unit's name is
// made from the row (KZ_GAME_UNIT_NAME). `none` is a unit not built yet: its code entry exists, and
// running it does nothing. The event names are the writer's (Create, Step, KeyPress, ...); the
// subtype of a Step is 0 normal, 1 begin, 2 end; of a Draw, 64 is Draw GUI.
#define KZ_GAME_UNITS(U)                                      \
    U(GlobalScript, scr_macros_e_globais, 0, 0, scr_macros_e_globais) \
    U(GlobalScript, scr_mapas_e_dificuldade, 0, 0, scr_mapas_e_dificuldade) \
    U(GlobalScript, scr_npc, 0, 0, scr_npc)               \
    U(GlobalScript, scr_utilitarios, 0, 0, global_scr_utilitarios) \
    U(GlobalScript, clamp2, 0, 0, global_clamp2) \
    U(GlobalScript, string_lettersdigits_universal, 0, 0, global_string_lettersdigits_universal) \
    U(GlobalScript, scr_acampamento, 0, 0, global_scr_acampamento) \
    U(GlobalScript, scr_funcoes_array_csv, 0, 0, global_scr_funcoes_array_csv) \
    U(GlobalScript, scr_planilha_conteudo_conexao, 0, 0, global_scr_planilha_conteudo_conexao) \
    U(GlobalScript, scr_planilha_conexao_armas, 0, 0, global_scr_planilha_conexao_armas) \
    U(GlobalScript, scr_planilha_conexao_armas_evolucao, 0, 0, global_scr_planilha_conexao_armas_evolucao) \
    U(GlobalScript, scr_planilha_conexao_personagens_jogaveis, 0, 0, global_scr_planilha_conexao_personagens_jogaveis) \
    U(GlobalScript, scr_planilha_conexao_benzedeira, 0, 0, global_scr_planilha_conexao_benzedeira) \
    U(GlobalScript, scr_planilha_conexao_cartas, 0, 0, global_scr_planilha_conexao_cartas) \
    U(GlobalScript, scr_planilha_conexao_itens, 0, 0, global_scr_planilha_conexao_itens) \
    U(GlobalScript, scr_planilha_conexao_modificadores, 0, 0, global_scr_planilha_conexao_modificadores) \
    U(GlobalScript, scr_planilha_conexao_efeitos_temporarios, 0, 0, global_scr_planilha_conexao_efeitos_temporarios) \
    U(GlobalScript, scr_planilha_conexao_inimigos, 0, 0, global_scr_planilha_conexao_inimigos) \
    U(GlobalScript, scr_planilha_conexao_comp_quebraveis, 0, 0, global_scr_planilha_conexao_comp_quebraveis) \
    U(GlobalScript, scr_planilha_conexao_coletaveis, 0, 0, global_scr_planilha_conexao_coletaveis) \
    U(GlobalScript, scr_conteudo_criptografia, 0, 0, global_scr_conteudo_criptografia) \
    U(GlobalScript, scr_hex_to_dec_fast, 0, 0, global_scr_hex_to_dec_fast) \
    U(GlobalScript, scr_ini_open_encrypted_zlib, 0, 0, global_scr_ini_open_encrypted_zlib) \
    U(GlobalScript, scr_ini_close_encrypted_zlib, 0, 0, global_scr_ini_close_encrypted_zlib) \
    U(GlobalScript, scr_safe_ini, 0, 0, global_scr_safe_ini) \
    U(GlobalScript, scr_saving, 0, 0, global_scr_saving) \
    U(GlobalScript, scr_gerenciamento_ram, 0, 0, global_scr_gerenciamento_ram) \
    U(GlobalScript, scr_draws_com_texture_size, 0, 0, global_scr_draws_com_texture_size) \
    U(GlobalScript, scr_draws_peleja, 0, 0, global_scr_draws_peleja) \
    U(GlobalScript, scr_draw_sprites_animadas_num_mesmo_objeto, 0, 0, global_scr_draw_sprites_animadas_num_mesmo_objeto) \
    U(GlobalScript, scr_camera, 0, 0, global_scr_camera) \
    U(GlobalScript, scr_fps, 0, 0, global_scr_fps) \
    U(GlobalScript, scr_dj, 0, 0, global_scr_dj) \
    U(GlobalScript, scr_depth, 0, 0, global_scr_depth) \
    U(GlobalScript, scr_player_definir_personagem, 0, 0, global_scr_player_definir_personagem) \
    U(GlobalScript, scr_player_movimento, 0, 0, global_scr_player_movimento) \
    U(GlobalScript, scr_player_sons, 0, 0, global_scr_player_sons) \
    U(GlobalScript, scr_cronometro_dia_noite, 0, 0, global_scr_cronometro_dia_noite) \
    U(GlobalScript, scr_linha_do_tempo, 0, 0, global_scr_linha_do_tempo) \
    U(GlobalScript, scr_peleja, 0, 0, global_scr_peleja) \
    U(GlobalScript, scr_planejamento, 0, 0, global_scr_planejamento) \
    U(GlobalScript, scr_economia, 0, 0, global_scr_economia) \
    U(GlobalScript, scr_cartas_em_maos, 0, 0, global_scr_cartas_em_maos) \
    U(GlobalScript, scr_cartas_ofertadas_planejamento, 0, 0, global_scr_cartas_ofertadas_planejamento) \
    U(GlobalScript, scr_gerenciamento_cartas_sorteio, 0, 0, global_scr_gerenciamento_cartas_sorteio) \
    U(GlobalScript, scr_carta_criar, 0, 0, global_scr_carta_criar) \
    U(GlobalScript, scr_classes_em_destaque, 0, 0, global_scr_classes_em_destaque) \
    U(GlobalScript, scr_baralho_player, 0, 0, global_scr_baralho_player) \
    U(GlobalScript, scr_tela_calango, 0, 0, global_scr_tela_calango) \
    U(GlobalScript, scr_carta_draw, 0, 0, global_scr_carta_draw) \
    U(GlobalScript, scr_inimigos_funcoes, 0, 0, global_scr_inimigos_funcoes) \
    U(GlobalScript, scr_inimigos_funcoes_spawn, 0, 0, global_scr_inimigos_funcoes_spawn) \
    U(GlobalScript, scr_geracao_procedural, 0, 0, global_scr_geracao_procedural) \
    U(GlobalScript, scr_coletaveis_funcoes, 0, 0, global_scr_coletaveis_funcoes) \
    U(GlobalScript, scr_coleta_automatica, 0, 0, global_scr_coleta_automatica) \
    U(GlobalScript, scr_coletavel_dropar, 0, 0, global_scr_coletavel_dropar) \
    U(GlobalScript, scr_configuracao_quebravel, 0, 0, global_scr_configuracao_quebravel) \
    U(GlobalScript, scr_arma_equipar, 0, 0, global_scr_arma_equipar) \
    U(GlobalScript, scr_armeira, 0, 0, global_scr_armeira) \
    U(GlobalScript, scr_arma_funcoes, 0, 0, global_scr_arma_funcoes) \
    U(GlobalScript, scr_estrutura_dados_armas, 0, 0, scr_estrutura_dados_armas) \
    U(GlobalScript, scr_estrutura_dados_benzedeira, 0, 0, scr_estrutura_dados_benzedeira) \
    U(GlobalScript, scr_estrutura_dados_cartas, 0, 0, scr_estrutura_dados_cartas) \
    U(GlobalScript, scr_estrutura_dados_coletaveis, 0, 0, scr_estrutura_dados_coletaveis) \
    U(GlobalScript, scr_estrutura_dados_comp_quebraveis, 0, 0, scr_estrutura_dados_comp_quebraveis) \
    U(GlobalScript, scr_estrutura_dados_efeitos_temporarios, 0, 0, scr_estrutura_dados_efeitos_temporarios) \
    U(GlobalScript, scr_estrutura_dados_inimigos, 0, 0, scr_estrutura_dados_inimigos) \
    U(GlobalScript, scr_estrutura_dados_itens, 0, 0, scr_estrutura_dados_itens) \
    U(GlobalScript, scr_estrutura_dados_modificadores, 0, 0, scr_estrutura_dados_modificadores) \
    U(GlobalScript, scr_estrutura_dados_personagens_jogaveis, 0, 0, scr_estrutura_dados_personagens_jogaveis) \
    U(GlobalScript, scr_funcoes_get_armas, 0, 0, scr_funcoes_get_armas) \
    U(GlobalScript, scr_funcoes_get_cartas, 0, 0, scr_funcoes_get_cartas) \
    U(GlobalScript, scr_funcoes_get_coletaveis, 0, 0, scr_funcoes_get_coletaveis) \
    U(GlobalScript, scr_funcoes_get_comp_quebraveis, 0, 0, scr_funcoes_get_comp_quebraveis) \
    U(GlobalScript, scr_funcoes_get_efeitos_temporarios, 0, 0, scr_funcoes_get_efeitos_temporarios) \
    U(GlobalScript, scr_funcoes_get_inimigos, 0, 0, scr_funcoes_get_inimigos) \
    U(GlobalScript, scr_funcoes_get_itens, 0, 0, scr_funcoes_get_itens) \
    U(GlobalScript, scr_funcoes_get_modificadores, 0, 0, scr_funcoes_get_modificadores) \
    U(GlobalScript, scr_funcoes_get_personagens_jogaveis, 0, 0, scr_funcoes_get_personagens_jogaveis) \
    U(GlobalScript, scr_funcoes_get_benzedeira, 0, 0, scr_funcoes_get_benzedeira) \
    U(GlobalScript, scr_funcoes_set_benzedeira, 0, 0, scr_funcoes_set_benzedeira) \
    U(GlobalScript, scr_funcoes_saving_benzedeira, 0, 0, scr_funcoes_saving_benzedeira) \
    U(GlobalScript, scr_localizacao, 0, 0, scr_localizacao) \
    U(GlobalScript, scr_comandos, 0, 0, scr_comandos)     \
    U(GlobalScript, scr_multiplayer_local, 0, 0, scr_multiplayer_local) \
    U(GlobalScript, scr_virtual_joystick, 0, 0, scr_virtual_joystick) \
    U(GlobalScript, input_text_create, 0, 0, global_input_text_create) \
    U(GlobalScript, input_text_create_multiline, 0, 0, global_input_text_create_multiline) \
    U(GlobalScript, input_text_create_multiline_ext, 0, 0, global_input_text_create_multiline_ext) \
    U(GlobalScript, input_text_create_singleline, 0, 0, global_input_text_create_singleline) \
    U(GlobalScript, input_text_create_singleline_ext, 0, 0, global_input_text_create_singleline_ext) \
    U(GlobalScript, input_text_get_text, 0, 0, global_input_text_get_text) \
    U(GlobalScript, input_text_get_text_height, 0, 0, global_input_text_get_text_height) \
    U(GlobalScript, input_text_get_text_width, 0, 0, global_input_text_get_text_width) \
    U(GlobalScript, input_text_set_enabled, 0, 0, global_input_text_set_enabled) \
    U(GlobalScript, input_text_set_misc, 0, 0, global_input_text_set_misc) \
    U(GlobalScript, input_text_set_offset, 0, 0, global_input_text_set_offset) \
    U(GlobalScript, input_text_set_text, 0, 0, global_input_text_set_text) \
    U(GlobalScript, input_text_set_transformation, 0, 0, global_input_text_set_transformation) \
    U(GlobalScript, GUIDE, 0, 0, global_GUIDE) \
    U(GlobalScript, README, 0, 0, global_README) \
    U(GlobalScript, scr_item_atributos, 0, 0, global_scr_item_atributos) \
    U(GlobalScript, scr_efeitos_temp_atributos, 0, 0, global_scr_efeitos_temp_atributos) \
    U(GlobalScript, scr_modificador_atributos, 0, 0, global_scr_modificador_atributos) \
    U(GlobalScript, scr_funcoes_get_atributos, 0, 0, global_scr_funcoes_get_atributos) \
    U(GlobalScript, scr_valores_atributos_em_string, 0, 0, global_scr_valores_atributos_em_string) \
    U(GlobalScript, scr_mochila, 0, 0, global_scr_mochila) \
    U(GlobalScript, scr_item_funcoes, 0, 0, global_scr_item_funcoes) \
    U(GlobalScript, scr_item_equipar, 0, 0, global_scr_item_equipar) \
    U(GlobalScript, scr_modificador_funcoes, 0, 0, global_scr_modificador_funcoes) \
    U(GlobalScript, scr_modificador_equipar, 0, 0, global_scr_modificador_equipar) \
    U(GlobalScript, scr_efeitos_temp_ativar, 0, 0, global_scr_efeitos_temp_ativar) \
    U(GlobalScript, scr_efeitos_temp_funcoes, 0, 0, global_scr_efeitos_temp_funcoes) \
    U(GlobalScript, scr_efeito_outline, 0, 0, global_scr_efeito_outline) \
    U(GlobalScript, scr_efeito_outline_selecionado, 0, 0, global_scr_efeito_outline_selecionado) \
    U(GlobalScript, scr_maozinha, 0, 0, global_scr_maozinha) \
    U(GlobalScript, draw_enable_alphablend, 0, 0, global_draw_enable_alphablend) \
    U(GlobalScript, draw_set_alpha_test_ref_value, 0, 0, global_draw_set_alpha_test_ref_value) \
    U(GlobalScript, draw_set_alpha_test, 0, 0, global_draw_set_alpha_test) \
    U(GlobalScript, scr_draws_para_debugs, 0, 0, global_scr_draws_para_debugs) \
    U(GlobalScript, scr_popup_equipados, 0, 0, global_scr_popup_equipados) \
    U(GlobalScript, scr_cores_gnc, 0, 0, global_scr_cores_gnc) \
    U(GlobalScript, scr_hud_efeito_temporario, 0, 0, global_scr_hud_efeito_temporario) \
    U(GlobalScript, scr_cutscenes, 0, 0, global_scr_cutscenes) \
    U(GlobalScript, scr_tela_inicial, 0, 0, global_scr_tela_inicial) \
    U(GlobalScript, scr_botoes_tela_inicial, 0, 0, global_scr_botoes_tela_inicial) \
    U(GlobalScript, scr_botoes_benzedeira, 0, 0, global_scr_botoes_benzedeira) \
    U(GlobalScript, scr_botoes_vezmo, 0, 0, global_scr_botoes_vezmo) \
    U(GlobalScript, scr_botoes_badogue, 0, 0, global_scr_botoes_vazio) \
    U(GlobalScript, scr_botoes_peleja, 0, 0, global_scr_botoes_vazio) \
    U(GlobalScript, scr_botoes_planejamento, 0, 0, global_scr_botoes_vazio) \
    U(GlobalScript, scr_tela_calango_botoes, 0, 0, global_scr_botoes_vazio) \
    U(GlobalScript, scr_steam, 0, 0, global_scr_steam) \
    U(GlobalScript, scr_data_analytics, 0, 0, global_scr_data_analytics) \
    U(GlobalScript, scr_vezmora, 0, 0, global_scr_vezmora) \
    U(Object, obj_controle_geral, Create, 0, obj_controle_geral_create)            \
    U(Object, obj_controle_geral, Step, 0, obj_controle_geral_step)              \
    U(Object, obj_controle_geral, Keyboard, 67, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, Keyboard, 79, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, Keyboard, 102, obj_controle_geral_nothing)        \
    U(Object, obj_controle_geral, Keyboard, 105, obj_controle_geral_nothing)        \
    U(Object, obj_controle_geral, Keyboard, 107, obj_controle_geral_nothing)        \
    U(Object, obj_controle_geral, Keyboard, 109, obj_controle_geral_nothing)        \
    U(Object, obj_controle_geral, Draw, 64, obj_controle_geral_nothing)             \
    U(Object, obj_controle_geral, KeyPress, 27, obj_controle_geral_escape)         \
    U(Object, obj_controle_geral, KeyPress, 48, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 49, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 50, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 51, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 52, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 53, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 56, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 57, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 65, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 66, obj_controle_geral_nothing)         \
    U(Object, obj_controle_geral, KeyPress, 80, obj_controle_geral_nothing)         \
    U(Object, obj_efeitos_controle, Create, 0, obj_efeitos_controle_create)          \
    U(Object, obj_efeitos_controle, Step, 0, obj_efeitos_controle_step)            \
    U(Object, obj_fps_delta_time, Create, 0, obj_fps_delta_time_create)            \
    U(Object, obj_fps_delta_time, Step, 1, obj_fps_delta_time_begin_step)              \
    U(Object, obj_inputs_controle, Create, 0, obj_inputs_controle_create)           \
    U(Object, obj_inputs_controle, Step, 1, obj_inputs_controle_begin_step)             \
    U(Object, obj_dj, Create, 0, obj_dj_create)           \
    U(Object, obj_dj, Alarm, 0, obj_dj_alarm_0)           \
    U(Object, obj_dj, Alarm, 1, obj_dj_alarm_1)           \
    U(Object, obj_dj, Step, 0, obj_dj_step)               \
    U(Object, obj_dj, Other, 4, obj_dj_room_start)        \
    U(Object, obj_dj, Other, 5, obj_dj_room_end)          \
    U(Object, obj_dj, Draw, 0, obj_dj_draw)               \
    U(Object, obj_dj, Draw, 64, obj_dj_draw_gui)          \
    U(Object, obj_dj, KeyPress, 83, obj_dj_keypress_s)    \
    U(Object, obj_ram_load, Create, 0, obj_ram_load_create)  \
    U(Object, obj_ram_load, Draw, 73, obj_ram_load_draw_end) \
    U(Object, obj_cutscene_load, Create, 0, obj_cutscene_load_create) \
    U(Object, obj_cutscene_load, Alarm, 0, obj_cutscene_load_alarm_0) \
    U(Object, obj_cutscene_load, Alarm, 1, obj_cutscene_load_alarm_1) \
    U(Object, obj_cutscene_load, Other, 70, obj_cutscene_load_async_social) \
    U(Object, obj_cutscene_play, Create, 0, obj_cutscene_play_create) \
    U(Object, obj_cutscene_play, Step, 0, obj_cutscene_play_step) \
    U(Object, obj_cutscene_play, Other, 70, obj_cutscene_play_async_social) \
    U(Object, obj_cutscene_play, Other, 5, obj_cutscene_play_room_end) \
    U(Object, obj_cutscene_play, Draw, 0, obj_cutscene_play_draw) \
    U(Object, obj_cutscene_retorno_suave, Create, 0, obj_cutscene_retorno_suave_create) \
    U(Object, obj_cutscene_retorno_suave, Draw, 64, obj_cutscene_retorno_suave_draw_gui) \
    U(Object, obj_pai_depth, Create, 0, obj_pai_depth_create)                    \
    U(Object, obj_pai_depth, Destroy, 0, obj_pai_depth_destroy)                  \
    U(Object, obj_pai_depth, Draw, 0, obj_pai_depth_draw)                        \
    U(Object, obj_depth_controller, Create, 0, obj_depth_controller_create)      \
    U(Object, obj_depth_controller, Alarm, 0, obj_depth_controller_alarm_0)      \
    U(Object, obj_depth_controller, Draw, 0, obj_depth_controller_draw)          \
    U(Object, obj_depth_controller, CleanUp, 0, obj_depth_controller_cleanup)    \
    U(Object, obj_texture_size_layer_asset_controller, PreCreate, 0, obj_texture_size_layer_asset_controller_pre_create) \
    U(Object, obj_texture_size_layer_asset_controller, Create, 0, obj_texture_size_layer_asset_controller_create) \
    U(Object, obj_texture_size_layer_asset_controller, Draw, 0, obj_texture_size_layer_asset_controller_draw) \
    U(Object, obj_testes, Create, 0, obj_testes_create)      \
    U(Object, obj_testes, KeyPress, 32, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 16, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 80, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 79, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 73, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 77, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 67, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 65, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 68, obj_testes_nothing)  \
    U(Object, obj_testes, KeyPress, 96, obj_testes_nothing)  \
    U(Object, obj_debugger, Create, 0, obj_debugger_create)  \
    U(Object, obj_debugger, KeyPress, 112, obj_debugger_nothing) \
    U(Object, obj_debugger, KeyPress, 113, obj_debugger_f2)  \
    U(Object, obj_debugger, KeyPress, 116, obj_debugger_nothing) \
    U(Object, obj_debugger, KeyPress, 117, obj_debugger_nothing) \
    U(Object, obj_debugger, KeyPress, 118, obj_debugger_f7)  \
    U(Object, obj_debugger, KeyPress, 119, obj_debugger_f8)  \
    U(Object, obj_debugger, KeyPress, 122, obj_debugger_nothing) \
    U(Object, obj_debugger, KeyPress, 123, obj_debugger_f12) \
    U(Object, obj_pai_interativos, Create, 0, obj_pai_interativos_create) \
    U(Object, obj_pai_interativos, Step, 0, obj_pai_interativos_step) \
    U(Object, obj_pai_interativos, Gesture, 0, obj_pai_interativos_tap) \
    U(Object, obj_pai_npc, Create, 0, obj_pai_npc_create) \
    U(Object, obj_pai_npc, Step, 0, obj_pai_npc_step) \
    U(Object, obj_pai_npc, Draw, 0, obj_pai_npc_draw) \
    U(Object, obj_pai_npc, Gesture, 64, obj_pai_npc_global_tap) \
    U(Object, obj_cenario_acampamento_pai, Draw, 0, obj_cenario_acampamento_pai_draw) \
    U(Object, obj_acampamento_hud_controller, Create, 0, obj_acampamento_hud_controller_create) \
    U(Object, obj_acampamento_hud_controller, Step, 1, obj_acampamento_hud_controller_begin_step) \
    U(Object, obj_acampamento_hud_controller, Draw, 0, obj_acampamento_hud_controller_draw) \
    U(Object, obj_acampamento_vezmora, Create, 0, obj_acampamento_vezmora_create) \
    U(Object, obj_acampamento_vezmora, Draw, 0, obj_acampamento_vezmora_draw) \
    U(Object, obj_pedra_grande, PreCreate, 0, obj_pedra_grande_pre_create) \
    U(Object, obj_pedra_grande, Create, 0, obj_pedra_grande_create) \
    U(Object, obj_som, PreCreate, 0, obj_som_pre_create)  \
    U(Object, obj_som, Create, 0, obj_som_create)         \
    U(Object, obj_calango, Create, 0, obj_calango_create) \
    U(Object, obj_badogue, Create, 0, obj_badogue_create) \
    U(Object, obj_badogue, Draw, 0, obj_badogue_draw) \
    U(Object, obj_badogue_controle, Create, 0, obj_badogue_controle_create) \
    U(Object, obj_badogue_controle, Draw, 0, obj_badogue_controle_draw) \
    U(Object, obj_mangaio, Create, 0, obj_mangaio_create) \
    U(Object, obj_mangaio, Draw, 0, obj_cenario_proprio_draw) \
    U(Object, obj_cozinha_001, Create, 0, obj_cenario_proprio_create) \
    U(Object, obj_cozinha_001, Draw, 0, obj_cenario_proprio_draw) \
    U(Object, obj_arma, Create, 0, obj_arma_create)     \
    U(Object, obj_arma, Destroy, 0, obj_arma_destroy)   \
    U(Object, obj_arma, Step, 0, obj_arma_step)         \
    U(Object, obj_arma_projetil_pai, Create, 0, obj_arma_projetil_pai_create) \
    U(Object, obj_arma_projetil_pai, Alarm, 0, obj_arma_projetil_pai_alarm_0) \
    U(Object, obj_arma_projetil_pai, Step, 0, obj_arma_projetil_pai_step) \
    U(Object, obj_arma_projetil_pai, Collision, 125, obj_arma_projetil_pai_collision_inimigo) \
    U(Object, obj_arma_projetil_pai, Draw, 0, obj_arma_projetil_pai_draw) \
    U(Object, obj_arma_projetil_chinelo, Create, 0, obj_arma_projetil_chinelo_create) \
    U(Object, obj_arma_projetil_chinelo, Step, 0, obj_arma_projetil_chinelo_step) \
    U(Object, obj_arma_projetil_chinelo, Collision, 125, obj_arma_projetil_chinelo_collision_inimigo) \
    U(Object, obj_arma_projetil_chinelo, Draw, 0, obj_arma_projetil_chinelo_draw) \
    U(Object, obj_arma_projetil_espingarda, Create, 0, obj_arma_projetil_espingarda_create) \
    U(Object, obj_arma_projetil_espingarda, Step, 0, obj_arma_projetil_espingarda_step) \
    U(Object, obj_arma_projetil_espingarda, Collision, 125, obj_arma_projetil_espingarda_collision_inimigo) \
    U(Object, obj_arma_projetil_espingarda, Other, 7, obj_arma_projetil_animation_end) \
    U(Object, obj_arma_projetil_espingarda_explosao_aux, Create, 0, obj_arma_projetil_espingarda_explosao_aux_create) \
    U(Object, obj_arma_projetil_espingarda_explosao_aux, Other, 7, obj_arma_projetil_animation_end) \
    U(Object, obj_arma_projetil_espingarda_explosao_aux, Draw, 0, obj_arma_projetil_espingarda_explosao_aux_draw) \
    U(Object, obj_arma_projetil_garras, Create, 0, obj_arma_projetil_garras_create) \
    U(Object, obj_arma_projetil_garras, Step, 0, obj_arma_projetil_garras_step) \
    U(Object, obj_arma_projetil_garras, Collision, 125, obj_arma_projetil_garras_collision_inimigo) \
    U(Object, obj_arma_projetil_garras, Other, 7, obj_arma_projetil_animation_end) \
    U(Object, obj_arma_projetil_peixeira, Create, 0, obj_arma_projetil_peixeira_create) \
    U(Object, obj_arma_projetil_peixeira, Step, 0, obj_arma_projetil_peixeira_step) \
    U(Object, obj_arma_projetil_peixeira, Other, 7, obj_arma_projetil_animation_end) \
    U(Object, obj_arma_projetil_sanfona, Create, 0, obj_arma_projetil_sanfona_create) \
    U(Object, obj_arma_projetil_sanfona, Step, 0, obj_arma_projetil_sanfona_step) \
    U(Object, obj_armeira_arma, PreCreate, 0, obj_armeira_arma_pre_create) \
    U(Object, obj_armeira_arma, Create, 0, obj_armeira_arma_create) \
    U(Object, obj_armeira, Create, 0, obj_armeira_create) \
    U(Object, obj_aux_cachaca, Create, 0, obj_aux_cachaca_create) \
    U(Object, obj_aux_cachaca, Draw, 0, obj_aux_cachaca_draw) \
    U(Object, obj_aux_pes_curupira, Create, 0, obj_aux_pes_curupira_create) \
    U(Object, obj_armeira_bandeiras, PreCreate, 0, obj_armeira_bandeiras_pre_create) \
    U(Object, obj_armeira_bandeiras, Create, 0, obj_armeira_bandeiras_create) \
    U(Object, obj_armeira_bandeiras, Step, 0, obj_armeira_bandeiras_step) \
    U(Object, obj_armeira_bandeiras, Draw, 0, obj_armeira_bandeiras_draw) \
    U(Object, obj_armeira_controle, Create, 0, obj_armeira_controle_create) \
    U(Object, obj_armeira_controle, Step, 2, obj_armeira_controle_end_step) \
    U(Object, obj_armeira_controle, Draw, 0, obj_armeira_controle_draw) \
    U(Object, obj_armeira_controle_armas, Create, 0, obj_armeira_controle_armas_create) \
    U(Object, obj_armeira_controle_armas, Draw, 0, obj_armeira_controle_armas_draw) \
    U(Object, obj_armeira_fechar, Create, 0, obj_armeira_fechar_create) \
    U(Object, obj_armeira_fechar, Step, 0, obj_armeira_fechar_step) \
    U(Object, obj_armeira_fechar, Draw, 0, obj_armeira_fechar_draw) \
    U(Object, obj_armeira_personagem, Create, 0, obj_armeira_personagem_create) \
    U(Object, obj_armeira_personagem, Draw, 0, obj_armeira_personagem_draw) \
    U(Object, obj_armeira_slots, PreCreate, 0, obj_armeira_slots_pre_create) \
    U(Object, obj_armeira_slots, Create, 0, obj_armeira_slots_create) \
    U(Object, obj_armeira_slots, Draw, 0, obj_armeira_slots_draw) \
    U(Object, obj_armeira_switch, Create, 0, obj_armeira_switch_create) \
    U(Object, obj_armeira_switch, Step, 0, obj_armeira_switch_step) \
    U(Object, obj_armeira_switch, Draw, 0, obj_armeira_switch_draw) \
    U(Object, obj_barraca_1, Create, 0, obj_barraca_1_create) \
    U(Object, obj_barraca_2, Create, 0, obj_barraca_2_create) \
    U(Object, obj_barraca_3, Create, 0, obj_barraca_3_create) \
    U(Object, obj_barraca_armeira, Create, 0, obj_cenario_proprio_create) \
    U(Object, obj_benzedeira, Create, 0, obj_benzedeira_create) \
    U(Object, obj_benzedeira_arvore, Create, 0, obj_benzedeira_arvore_create) \
    U(Object, obj_benzedeira_arvore, Draw, 0, obj_cenario_proprio_draw) \
    U(Object, obj_bencao_tela_benzedeira, PreCreate, 0, obj_bencao_tela_benzedeira_pre_create) \
    U(Object, obj_bencao_tela_benzedeira, Create, 0, obj_bencao_tela_benzedeira_create) \
    U(Object, obj_bencao_tela_benzedeira, Draw, 0, obj_bencao_tela_benzedeira_draw) \
    U(Object, obj_botao_benzedeira, PreCreate, 0, obj_botao_benzedeira_pre_create) \
    U(Object, obj_botao_benzedeira, Create, 0, obj_botao_benzedeira_create) \
    U(Object, obj_botao_benzedeira, Step, 0, obj_botao_benzedeira_step) \
    U(Object, obj_botao_benzedeira, Mouse, 10, obj_botao_benzedeira_mouse_enter) \
    U(Object, obj_botao_benzedeira, Draw, 0, obj_botao_benzedeira_draw) \
    U(Object, obj_botao_benzedeira, Gesture, 0, obj_botao_benzedeira_tap) \
    U(Object, obj_controle_tela_benzedeira, Create, 0, obj_controle_tela_benzedeira_create) \
    U(Object, obj_controle_tela_benzedeira, Step, 0, obj_controle_tela_benzedeira_step) \
    U(Object, obj_controle_tela_benzedeira, Draw, 0, obj_controle_tela_benzedeira_draw) \
    U(Object, obj_controle_tela_benzedeira, Draw, 64, obj_controle_tela_benzedeira_draw_gui) \
    U(Object, obj_painel_bencaos_tela_benzedeira, Create, 0, obj_painel_bencaos_tela_benzedeira_create) \
    U(Object, obj_painel_bencaos_tela_benzedeira, Draw, 0, obj_painel_bencaos_tela_benzedeira_draw) \
    U(Object, obj_painel_bencaos_tela_benzedeira, CleanUp, 0, obj_painel_bencaos_tela_benzedeira_cleanup) \
    U(Object, obj_botao_tela_inicial, PreCreate, 0, obj_botao_tela_inicial_pre_create) \
    U(Object, obj_botao_tela_inicial, Create, 0, obj_botao_tela_inicial_create) \
    U(Object, obj_botao_tela_inicial, Draw, 0, obj_botao_tela_inicial_draw) \
    U(Object, obj_botao_tela_inicial, Gesture, 0, obj_botao_tela_inicial_tap) \
    U(Object, obj_tela_inicial_controle, Create, 0, obj_tela_inicial_controle_create) \
    U(Object, obj_tela_inicial_controle, Step, 0, obj_tela_inicial_controle_step) \
    U(Object, obj_tela_inicial_nuvem, Create, 0, obj_tela_inicial_nuvem_create) \
    U(Object, obj_tela_inicial_nuvem, Draw, 0, obj_tela_inicial_nuvem_draw) \
    U(Object, obj_tela_inicial_sol_lua, Create, 0, obj_tela_inicial_sol_lua_create) \
    U(Object, obj_tela_inicial_sol_lua, Step, 0, obj_tela_inicial_sol_lua_step) \
    U(Object, obj_tela_inicial_sol_lua, Draw, 0, obj_tela_inicial_sol_lua_draw) \
    U(Object, obj_acamp_matos_001_pai, Create, 0, obj_acamp_grupo_create) \
    U(Object, obj_calango_barraca, Create, 0, obj_calango_barraca_create) \
    U(Object, obj_camera, Create, 0, obj_camera_create)   \
    U(Object, obj_camera, Step, 2, obj_camera_end_step)   \
    U(Object, obj_acamp_pedra_pequena_001_pai, Create, 0, obj_acamp_grupo_create) \
    U(Object, obj_tela_calango_botao, PreCreate, 0, obj_tela_calango_botao_pre_create) \
    U(Object, obj_tela_calango_botao, Create, 0, obj_tela_calango_botao_create) \
    U(Object, obj_tela_calango_botao, Step, 0, obj_tela_calango_botao_step) \
    U(Object, obj_tela_calango_botao, Gesture, 0, obj_tela_calango_botao_tap) \
    U(Object, obj_tela_calango_carta_slot, Create, 0, obj_tela_calango_carta_slot_create) \
    U(Object, obj_tela_calango_controle, Create, 0, obj_tela_calango_controle_create) \
    U(Object, obj_coletavel_mamona, Create, 0, obj_coletavel_mamona_create) \
    U(Object, obj_coletavel_mamona, Step, 0, obj_coletavel_mamona_step) \
    U(Object, obj_coletavel_piao, Create, 0, obj_coletavel_piao_create) \
    U(Object, obj_coletavel_piao, Step, 0, obj_coletavel_piao_step) \
    U(Object, obj_coletavel_piao, Collision, 125, obj_coletavel_piao_collision_inimigo) \
    U(Object, obj_coletavel_piao, Draw, 0, obj_coletavel_piao_draw) \
    U(Object, obj_coletavel_piao_fumaca, Create, 0, obj_coletavel_piao_fumaca_create) \
    U(Object, obj_coletavel_piao_fumaca, Step, 0, obj_coletavel_piao_fumaca_step) \
    U(Object, obj_coletando_auxiliar, Create, 0, obj_coletando_auxiliar_create) \
    U(Object, obj_coletando_auxiliar, Step, 0, obj_coletando_auxiliar_step) \
    U(Object, obj_cenario_peleja, Create, 0, obj_cenario_peleja_create) \
    U(Object, obj_cenario_peleja, Draw, 0, obj_cenario_peleja_draw) \
    U(Object, obj_cactos_001_pai, Create, 0, obj_cactos_001_pai_create) \
    U(Object, obj_coletavel, Create, 0, obj_coletavel_create) \
    U(Object, obj_coletavel, Alarm, 0, obj_coletavel_alarm_0) \
    U(Object, obj_coletavel, Draw, 0, obj_coletavel_draw) \
    U(Object, obj_comp_quebravel, Create, 0, obj_comp_quebravel_create) \
    U(Object, obj_comp_quebravel, Step, 0, obj_comp_quebravel_step) \
    U(Object, obj_comp_quebravel, Collision, 29, obj_comp_quebravel_collision_projetil) \
    U(Object, obj_comp_quebravel, Collision, 81, obj_comp_quebravel_collision_piao) \
    U(Object, obj_comp_quebravel, Other, 7, obj_comp_quebravel_animation_end) \
    U(Object, obj_comp_quebravel, Draw, 0, obj_comp_quebravel_draw) \
    U(Object, obj_auxiliar_comp_quebravel, Create, 0, obj_auxiliar_comp_quebravel_create) \
    U(Object, obj_cemiterio_lapide_001, Create, 0, obj_cenario_proprio_create) \
    U(Object, obj_cemiterio_lapide_001, Draw, 0, obj_cenario_proprio_draw) \
    U(Object, obj_chao, Create, 0, obj_chao_create) \
    U(Object, obj_controle_peleja, Create, 0, obj_controle_peleja_create) \
    U(Object, obj_spawn_inimigo_controller, Create, 0, obj_spawn_inimigo_controller_create) \
    U(Object, obj_spawn_inimigo_controller, Step, 0, obj_spawn_inimigo_controller_step) \
    U(Object, obj_geracao_procedural_controller, Create, 0, obj_geracao_procedural_controller_create) \
    U(Object, obj_geracao_procedural_controller, Alarm, 0, obj_geracao_procedural_controller_alarm_0) \
    U(Object, obj_geracao_procedural_cell, Create, 0, obj_geracao_procedural_cell_create) \
    U(Object, obj_geracao_procedural_cell, Alarm, 0, obj_geracao_procedural_cell_alarm_0) \
    U(Object, obj_geracao_procedural_cell, Draw, 0, obj_geracao_procedural_cell_draw) \
    U(Object, obj_geracao_procedural_cell, Draw, 73, obj_geracao_procedural_cell_draw_end) \
    U(Object, obj_ui_cronometro_dia_noite, Create, 0, obj_ui_cronometro_dia_noite_create) \
    U(Object, obj_ui_cronometro_dia_noite, Draw, 0, obj_ui_cronometro_dia_noite_draw) \
    U(Object, obj_linha_do_tempo, Create, 0, obj_linha_do_tempo_create) \
    U(Object, obj_linha_do_tempo, Draw, 0, obj_linha_do_tempo_draw) \
    U(Object, obj_linha_do_tempo, CleanUp, 0, obj_linha_do_tempo_cleanup) \
    U(Object, obj_linha_do_tempo_evento, Create, 0, obj_linha_do_tempo_evento_create) \
    U(Object, obj_linha_do_tempo_evento, Draw, 0, obj_linha_do_tempo_evento_draw) \
    U(Object, obj_hud_peleja_efeitos_temporarios_controller, Create, 0, obj_hud_peleja_efeitos_temporarios_controller_create) \
    U(Object, obj_hud_peleja_efeitos_temporarios_controller, Draw, 0, obj_hud_peleja_efeitos_temporarios_controller_draw) \
    U(Object, obj_draw_barras_de_vida_player, Draw, 0, obj_draw_barras_de_vida_player_draw) \
    U(Object, obj_peleja_contador_pontos_de_bencao, Create, 0, obj_peleja_contador_pontos_de_bencao_create) \
    U(Object, obj_peleja_contador_pontos_de_bencao, Draw, 0, obj_peleja_contador_pontos_de_bencao_draw) \
    U(Object, obj_hud_peleja_botao, PreCreate, 0, obj_hud_peleja_botao_pre_create) \
    U(Object, obj_hud_peleja_botao, Create, 0, obj_hud_peleja_botao_create) \
    U(Object, obj_hud_peleja_botao, Draw, 0, obj_hud_peleja_botao_draw) \
    U(Object, obj_efeito_temp, Create, 0, obj_efeito_temp_create) \
    U(Object, obj_efeito_temp, Destroy, 0, obj_efeito_temp_destroy) \
    U(Object, obj_efeito_temp, Step, 0, obj_efeito_temp_step) \
    U(Object, obj_modificador, Create, 0, obj_modificador_create) \
    U(Object, obj_modificador, Destroy, 0, obj_modificador_destroy) \
    U(Object, obj_virtual_joystick, Create, 0, obj_virtual_joystick_create) \
    U(Object, obj_virtual_joystick, Gesture, 66, obj_virtual_joystick_drag_start) \
    U(Object, obj_virtual_joystick, Gesture, 67, obj_virtual_joystick_dragging) \
    U(Object, obj_virtual_joystick, Gesture, 68, obj_virtual_joystick_drag_end) \
    U(Object, obj_virtual_joystick, Other, 5, obj_virtual_joystick_room_end) \
    U(Object, obj_virtual_joystick, Draw, 64, obj_virtual_joystick_draw_gui) \
    U(Object, obj_classes_em_destaque, Step, 1, obj_classes_em_destaque_begin_step) \
    U(Object, obj_baralho_controller, Create, 0, obj_baralho_controller_create) \
    U(Object, obj_baralho_controller, KeyPress, 96, obj_baralho_controller_nothing) \
    U(Object, obj_carta, Create, 0, obj_carta_create) \
    U(Object, obj_carta, CleanUp, 0, obj_carta_cleanup) \
    U(Object, obj_popup_equipados, PreCreate, 0, obj_popup_equipados_pre_create) \
    U(Object, obj_popup_equipados, Create, 0, obj_popup_equipados_create) \
    U(Object, obj_popup_equipados, Step, 0, obj_popup_equipados_step) \
    U(Object, obj_popup_equipados, Draw, 0, obj_popup_equipados_draw) \
    U(Object, obj_planejamento_controller, Create, 0, obj_planejamento_controller_create) \
    U(Object, obj_planejamento_controller, Step, 1, obj_planejamento_controller_begin_step) \
    U(Object, obj_planejamento_controller, Draw, 0, obj_planejamento_controller_draw) \
    U(Object, obj_planejamento_ativar_carta, Create, 0, obj_planejamento_ativar_carta_create) \
    U(Object, obj_planejamento_ativar_carta, Alarm, 0, obj_planejamento_ativar_carta_alarm_0) \
    U(Object, obj_planejamento_ativar_carta, Step, 0, obj_planejamento_ativar_carta_step) \
    U(Object, obj_planejamento_ativar_carta, Draw, 0, obj_planejamento_ativar_carta_draw) \
    U(Object, obj_planejamento_background, Create, 0, obj_planejamento_background_create) \
    U(Object, obj_planejamento_background, Draw, 0, obj_planejamento_background_draw) \
    U(Object, obj_planejamento_background, CleanUp, 0, obj_planejamento_background_cleanup) \
    U(Object, obj_planejamento_banner_icons_armas, PreCreate, 0, obj_planejamento_banner_icons_armas_pre_create) \
    U(Object, obj_planejamento_banner_icons_armas, Create, 0, obj_planejamento_banner_icons_armas_create) \
    U(Object, obj_planejamento_banner_icons_armas, Step, 0, obj_planejamento_banner_icons_armas_step) \
    U(Object, obj_planejamento_banner_icons_armas, Draw, 0, obj_planejamento_banner_icons_armas_draw) \
    U(Object, obj_planejamento_banner_icons_itens, PreCreate, 0, obj_planejamento_banner_icons_itens_pre_create) \
    U(Object, obj_planejamento_banner_icons_itens, Create, 0, obj_planejamento_banner_icons_itens_create) \
    U(Object, obj_planejamento_banner_icons_itens, Step, 0, obj_planejamento_banner_icons_itens_step) \
    U(Object, obj_planejamento_banner_icons_itens, Draw, 0, obj_planejamento_banner_icons_itens_draw) \
    U(Object, obj_planejamento_banner_icons_modificadores, PreCreate, 0, obj_planejamento_banner_icons_modificadores_pre_create) \
    U(Object, obj_planejamento_banner_icons_modificadores, Create, 0, obj_planejamento_banner_icons_modificadores_create) \
    U(Object, obj_planejamento_banner_icons_modificadores, Step, 0, obj_planejamento_banner_icons_modificadores_step) \
    U(Object, obj_planejamento_banner_icons_modificadores, Draw, 0, obj_planejamento_banner_icons_modificadores_draw) \
    U(Object, obj_planejamento_banner_personagem, PreCreate, 0, obj_planejamento_banner_personagem_pre_create) \
    U(Object, obj_planejamento_banner_personagem, Create, 0, obj_planejamento_banner_personagem_create) \
    U(Object, obj_planejamento_banner_personagem, Step, 0, obj_planejamento_banner_personagem_step) \
    U(Object, obj_planejamento_banner_personagem, Draw, 0, obj_planejamento_banner_personagem_draw) \
    U(Object, obj_planejamento_botao_aceitar_cartas_ofertadas, Create, 0, obj_planejamento_botao_aceitar_cartas_ofertadas_create) \
    U(Object, obj_planejamento_botao_aceitar_cartas_ofertadas, Alarm, 0, obj_planejamento_botao_aceitar_cartas_ofertadas_alarm_0) \
    U(Object, obj_planejamento_botao_aceitar_cartas_ofertadas, Step, 0, obj_planejamento_botao_aceitar_cartas_ofertadas_step) \
    U(Object, obj_planejamento_botao_aceitar_cartas_ofertadas, Draw, 0, obj_planejamento_botao_aceitar_cartas_ofertadas_draw) \
    U(Object, obj_planejamento_botao_ativar_cartas, Create, 0, obj_planejamento_botao_ativar_cartas_create) \
    U(Object, obj_planejamento_botao_ativar_cartas, Step, 0, obj_planejamento_botao_ativar_cartas_step) \
    U(Object, obj_planejamento_botao_ativar_cartas, Draw, 0, obj_planejamento_botao_ativar_cartas_draw) \
    U(Object, obj_planejamento_botao_banir, Create, 0, obj_planejamento_botao_banir_create) \
    U(Object, obj_planejamento_botao_banir, Step, 0, obj_planejamento_botao_banir_step) \
    U(Object, obj_planejamento_botao_banir, Draw, 0, obj_planejamento_botao_banir_draw) \
    U(Object, obj_planejamento_botao_banner_voltar, PreCreate, 0, obj_planejamento_botao_banner_voltar_pre_create) \
    U(Object, obj_planejamento_botao_banner_voltar, Create, 0, obj_planejamento_botao_banner_voltar_create) \
    U(Object, obj_planejamento_botao_banner_voltar, Step, 0, obj_planejamento_botao_banner_voltar_step) \
    U(Object, obj_planejamento_botao_banner_voltar, Draw, 0, obj_planejamento_botao_banner_voltar_draw) \
    U(Object, obj_planejamento_botao_rerroll, Create, 0, obj_planejamento_botao_rerroll_create) \
    U(Object, obj_planejamento_botao_rerroll, Step, 0, obj_planejamento_botao_rerroll_step) \
    U(Object, obj_planejamento_botao_rerroll, Draw, 0, obj_planejamento_botao_rerroll_draw) \
    U(Object, obj_inimigo, Create, 0, obj_inimigo_create)   \
    U(Object, obj_inimigo, Step, 0, obj_inimigo_step)       \
    U(Object, obj_inimigo, Draw, 0, obj_inimigo_draw)       \
    U(Object, obj_planejamento_botao_sel_carta_duas_etapas_voltar, PreCreate, 0, obj_planejamento_botao_sel_carta_duas_etapas_voltar_pre_create) \
    U(Object, obj_planejamento_botao_sel_carta_duas_etapas_voltar, Create, 0, obj_planejamento_botao_sel_carta_duas_etapas_voltar_create) \
    U(Object, obj_planejamento_botao_sel_carta_duas_etapas_voltar, Step, 0, obj_planejamento_botao_sel_carta_duas_etapas_voltar_step) \
    U(Object, obj_planejamento_botao_sel_carta_duas_etapas_voltar, Draw, 0, obj_planejamento_botao_sel_carta_duas_etapas_voltar_draw) \
    U(Object, obj_planejamento_botao_voltar_a_peleja, Create, 0, obj_planejamento_botao_voltar_a_peleja_create) \
    U(Object, obj_planejamento_botao_voltar_a_peleja, Step, 0, obj_planejamento_botao_voltar_a_peleja_step) \
    U(Object, obj_planejamento_botao_voltar_a_peleja, Draw, 0, obj_planejamento_botao_voltar_a_peleja_draw) \
    U(Object, obj_item_passivo, Create, 0, obj_item_passivo_create) \
    U(Object, obj_item_passivo, Destroy, 0, obj_item_passivo_destroy) \
    U(Object, obj_planejamento_cartas_ofertadas, Create, 0, obj_planejamento_cartas_ofertadas_create) \
    U(Object, obj_planejamento_cartas_ofertadas, Draw, 0, obj_planejamento_cartas_ofertadas_draw) \
    U(Object, obj_planejamento_cartas_ofertadas, KeyPress, 67, obj_planejamento_cartas_ofertadas_nothing) \
    U(Object, obj_planejamento_gerir_cartas_selecionadas, Create, 0, obj_planejamento_gerir_cartas_selecionadas_create) \
    U(Object, obj_planejamento_gerir_cartas_selecionadas, Step, 0, obj_planejamento_gerir_cartas_selecionadas_step) \
    U(Object, obj_planejamento_mao_cartas, Create, 0, obj_planejamento_mao_cartas_create) \
    U(Object, obj_planejamento_mao_cartas, Draw, 0, obj_planejamento_mao_cartas_draw) \
    U(Object, obj_planejamento_selecionar_carta_em_duas_etapas, Create, 0, obj_planejamento_selecionar_carta_em_duas_etapas_create) \
    U(Object, obj_planejamento_selecionar_carta_em_duas_etapas, Draw, 0, obj_planejamento_selecionar_carta_em_duas_etapas_draw) \
    U(Object, obj_planejamento_vezmora, Create, 0, obj_planejamento_vezmora_create) \
    U(Object, obj_planejamento_vezmora, Draw, 0, obj_planejamento_vezmora_draw) \
    U(Object, obj_planejamento_visores, Draw, 0, obj_planejamento_visores_draw) \
    U(Object, obj_tutorial_planejamento_confirmar_batalha, Create, 0, obj_tutorial_planejamento_confirmar_batalha_create) \
    U(Object, obj_tutorial_planejamento_confirmar_batalha, Alarm, 0, obj_tutorial_planejamento_confirmar_batalha_alarm_0) \
    U(Object, obj_tutorial_planejamento_confirmar_batalha, Step, 0, obj_tutorial_planejamento_confirmar_batalha_step) \
    U(Object, obj_tutorial_planejamento_confirmar_batalha, Draw, 0, obj_tutorial_planejamento_confirmar_batalha_draw) \
    U(Object, obj_tutorial_planejamento_inicio, Create, 0, obj_tutorial_planejamento_inicio_create) \
    U(Object, obj_tutorial_planejamento_inicio, Step, 0, obj_tutorial_planejamento_inicio_step) \
    U(Object, obj_tutorial_planejamento_inicio, Draw, 0, obj_tutorial_planejamento_inicio_draw) \
    U(Object, obj_controle_tela_vezmora, Create, 0, obj_controle_tela_vezmora_create) \
    U(Object, obj_controle_tela_vezmora, Step, 0, obj_controle_tela_vezmora_step) \
    U(Object, obj_controle_tela_vezmora, Draw, 0, obj_controle_tela_vezmora_draw) \
    U(Object, obj_botao_vezmora, PreCreate, 0, obj_botao_vezmora_pre_create) \
    U(Object, obj_botao_vezmora, Create, 0, obj_botao_vezmora_create) \
    U(Object, obj_botao_vezmora, Mouse, 10, obj_botao_vezmora_mouse_enter) \
    U(Object, obj_botao_vezmora, Gesture, 0, obj_botao_vezmora_tap) \
    U(Object, obj_botao_vezmora, Draw, 0, obj_botao_vezmora_draw) \
    U(Object, obj_botao_texto_vezmora, PreCreate, 0, obj_botao_texto_vezmora_pre_create) \
    U(Object, obj_botao_texto_vezmora, Create, 0, obj_botao_texto_vezmora_create) \
    U(Object, obj_botao_texto_vezmora, Draw, 0, obj_botao_texto_vezmora_draw) \
    U(Object, obj_vezmora_controller, Create, 0, obj_vezmora_controller_create) \
    U(Object, obj_vezmora_controller, Alarm, 0, obj_vezmora_controller_alarm_0) \
    U(Object, obj_vezmora_controller, KeyPress, 70, obj_vezmora_controller_key_f) \
    U(Object, obj_vezmora_get, Create, 0, obj_vezmora_get_create) \
    U(Object, obj_vezmora_get, Destroy, 0, obj_vezmora_get_destroy) \
    U(Object, obj_vezmora_get, Alarm, 0, obj_vezmora_get_alarm_0) \
    U(Object, obj_vezmora_get, Alarm, 1, obj_vezmora_get_alarm_1) \
    U(Object, obj_vezmora_get, Step, 0, obj_vezmora_get_step) \
    U(Object, obj_vezmora_get, Other, 62, obj_vezmora_get_async_http) \
    U(Object, obj_vezmora_get, Other, 72, obj_vezmora_get_async_save_load) \
    U(Object, obj_vezmora_get, Draw, 64, obj_vezmora_get_draw_gui) \
    U(Object, obj_vezmora_get, KeyPress, 27, obj_vezmora_get_key_escape) \
    U(Object, obj_vezmora_show_all, Create, 0, obj_vezmora_show_all_create) \
    U(Object, obj_vezmora_show_all, Alarm, 0, obj_vezmora_show_all_alarm_0) \
    U(Object, obj_vezmora_show_all, Mouse, 60, obj_vezmora_show_all_wheel_up) \
    U(Object, obj_vezmora_show_all, Mouse, 61, obj_vezmora_show_all_wheel_down) \
    U(Object, obj_vezmora_show_all, Other, 62, obj_vezmora_show_all_async_http) \
    U(Object, obj_vezmora_show_all, Draw, 64, obj_vezmora_show_all_draw_gui) \
    U(Object, obj_vezmora_show_all, CleanUp, 0, obj_vezmora_show_all_cleanup) \
    U(Object, obj_input_text, Create, 0, obj_input_text_create) \
    U(Object, obj_input_text, Destroy, 0, obj_input_text_destroy) \
    U(Object, obj_input_text, Step, 0, obj_input_text_step) \
    U(Object, obj_input_text, Draw, 64, obj_input_text_draw_gui) \
    U(Object, obj_data_analytics, Create, 0, obj_data_analytics_create) \
    U(Object, obj_data_analytics, Alarm, 0, obj_data_analytics_alarm_0) \
    U(Object, obj_data_analytics, Other, 4, obj_data_analytics_room_start) \
    U(Object, obj_data_analytics, Other, 5, obj_data_analytics_room_end) \
    U(Object, obj_data_analytics, Other, 62, obj_data_analytics_http) \
    U(Object, obj_data_analytics_view, Create, 0, obj_data_analytics_view_create) \
    U(Object, obj_data_analytics_view, Step, 0, obj_data_analytics_view_step) \
    U(Object, obj_data_analytics_view, Other, 62, obj_data_analytics_view_http) \
    U(Object, obj_data_analytics_view_auxiliar, Create, 0, obj_data_analytics_view_auxiliar_create) \
    U(Object, obj_data_analytics_view_auxiliar, Draw, 72, obj_data_analytics_view_auxiliar_draw_begin) \
    U(Object, obj_data_analytics_view_auxiliar, Draw, 0, obj_data_analytics_view_auxiliar_draw) \
    U(Object, obj_data_analytics_view_auxiliar, Draw, 73, obj_data_analytics_view_auxiliar_draw_end) \
    U(Object, obj_steam, Step, 0, obj_steam_step) \
    U(Object, obj_steam, Other, 3, obj_steam_game_end) \
    U(Object, obj_steam, Other, 69, obj_steam_async_steam) \
    U(Object, obj_wishlist_steam, Create, 0, obj_wishlist_steam_create) \
    U(Object, obj_wishlist_steam, Draw, 0, obj_wishlist_steam_draw) \
    U(Object, obj_planilha_conteudo_update, Create, 0, obj_planilha_conteudo_update_create) \
    U(Object, obj_planilha_conteudo_update, Step, 0, obj_planilha_conteudo_update_step) \
    U(Object, obj_planilha_conteudo_update, Other, 62, obj_planilha_conteudo_update_http) \
    U(Object, obj_localizacao_update_dados, Create, 0, obj_localizacao_update_dados_create) \
    U(Object, obj_localizacao_update_dados, Other, 62, obj_localizacao_update_dados_http) \
    U(Object, obj_player_acampamento, Create, 0, obj_player_acampamento_create) \
    U(Object, obj_player_acampamento, Step, 0, obj_player_acampamento_step) \
    U(Object, obj_player_acampamento, Draw, 0, obj_player_acampamento_draw) \
    U(Object, obj_player_peleja, Create, 0, obj_player_peleja_create) \
    U(Object, obj_player_peleja, Step, 0, obj_player_peleja_step) \
    U(Object, obj_player_peleja, Draw, 0, obj_player_peleja_draw) \
    U(Object, obj_popup_exibicao_eventos_controller, Create, 0, obj_popup_exibicao_eventos_controller_create) \
    U(Object, obj_tonho, Create, 0, obj_tonho_create) \
    U(Object, obj_importar_tabela, Create, 0, obj_importar_tabela_create) \
    U(Object, obj_dev_ui, Create, 0, obj_dev_ui_create) \
    U(Object, obj_dev_ui, Draw, 0, obj_dev_ui_draw) \
    U(Object, obj_dev_ui, Draw, 64, obj_dev_ui_draw_gui) \
    U(RoomCC, rm_acampamento, PreCreate, 0, rm_acampamento_0_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 1, rm_acampamento_1_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 2, rm_acampamento_2_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 3, rm_acampamento_3_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 4, rm_acampamento_4_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 5, rm_acampamento_5_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 6, rm_acampamento_6_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 7, rm_acampamento_7_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 8, rm_acampamento_8_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 9, rm_acampamento_9_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 10, rm_acampamento_10_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 11, rm_acampamento_11_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 12, rm_acampamento_12_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 13, rm_acampamento_13_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 14, rm_acampamento_14_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 15, rm_acampamento_15_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 16, rm_acampamento_16_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 17, rm_acampamento_17_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 18, rm_acampamento_18_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 19, rm_acampamento_19_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 20, rm_acampamento_20_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 21, rm_acampamento_21_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 22, rm_acampamento_22_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 23, rm_acampamento_23_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 24, rm_acampamento_24_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 25, rm_acampamento_25_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 26, rm_acampamento_26_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 27, rm_acampamento_27_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 28, rm_acampamento_28_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 29, rm_acampamento_29_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 30, rm_acampamento_30_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 31, rm_acampamento_31_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 32, rm_acampamento_32_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 33, rm_acampamento_33_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 34, rm_acampamento_34_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 35, rm_acampamento_35_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 36, rm_acampamento_36_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 37, rm_acampamento_37_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 38, rm_acampamento_38_cc) \
    U(RoomCC, rm_acampamento, PreCreate, 39, rm_acampamento_39_cc) \
    U(RoomCC, rm_peleja, PreCreate, 0, rm_peleja_0_cc) \
    U(RoomCC, rm_peleja, PreCreate, 1, rm_peleja_1_cc) \
    U(RoomCC, rm_peleja, PreCreate, 2, rm_peleja_2_cc) \
    U(RoomCC, rm_tela_inicial, PreCreate, 0, rm_tela_inicial_0_cc) \
    U(RoomCC, rm_tela_inicial, PreCreate, 1, rm_tela_inicial_1_cc) \
    U(RoomCC, rm_planejamento, PreCreate, 0, rm_planejamento_0_cc) \
    U(RoomCC, rm_planejamento, PreCreate, 1, rm_planejamento_1_cc) \
    U(RoomCC, rm_tela_benzedeira, PreCreate, 0, rm_tela_benzedeira_0_cc) \
    U(RoomCC, rm_tela_benzedeira, PreCreate, 1, rm_tela_benzedeira_1_cc) \
    U(RoomCC, rm_tela_benzedeira, PreCreate, 2, rm_tela_benzedeira_2_cc) \
    U(RoomCC, rm_tela_benzedeira, PreCreate, 3, rm_tela_benzedeira_3_cc) \
    U(RoomCC, rm_tela_calango, PreCreate, 0, rm_tela_calango_0_cc) \
    U(RoomCC, rm_vezmora_boas_vindas_1, PreCreate, 0, rm_vezmora_boas_vindas_1_0_cc) \
    U(RoomCC, rm_vezmora_boas_vindas_2, PreCreate, 0, rm_vezmora_boas_vindas_2_0_cc) \
    U(RoomCC, rm_tela_armeira, PreCreate, 0, rm_tela_armeira_0_cc) \
    U(RoomCC, rm_tela_armeira, PreCreate, 1, rm_tela_armeira_1_cc) \
    U(RoomCC, rm_tela_armeira, PreCreate, 2, rm_tela_armeira_2_cc) \
    U(RoomCC, rm_tela_armeira, PreCreate, 3, rm_tela_armeira_3_cc)

// A unit's name, as the data-file writer names its code entry.
#define KZ_GAME_UNIT_NAME(kind, owner, event, subtype) KZ_GAME_UNIT_NAME_##kind(owner, event, subtype)
// Chosen by KZ_GAME_UNIT_NAME, which pastes the kind to its own name; a kind without a macro here
// fails to compile. All four macros take the same three arguments so that one call fits every
// kind, and this one drops event and subtype. The adjacent literals join into one string: owner
// clamp2 would give "vxl_Script_clamp2". The outer macro expands its arguments before they are
// quoted here, so an owner or event that is also a macro somewhere would change the text.
#define KZ_GAME_UNIT_NAME_Script(owner, event, subtype) "vxl_Script_" #owner
// Only the owner enters the name, so a global script may appear just once in the list. The
// function column plays no part: scr_botoes_badogue and scr_botoes_peleja both run
// global_scr_botoes_vazio, yet are named "vxl_GlobalScript_scr_botoes_badogue" and
// "vxl_GlobalScript_scr_botoes_peleja". Likewise the row of GUIDE, whose function is global_GUIDE,
// is named "vxl_GlobalScript_GUIDE". Renaming a C++ function therefore leaves the data file's
// names alone, while renaming an owner changes them.
#define KZ_GAME_UNIT_NAME_GlobalScript(owner, event, subtype) "vxl_GlobalScript_" #owner
// Owner, event and subtype are all needed to tell an object's units apart: obj_dj has two alarms
// that differ only in the subtype, and obj_vezmora_get has both an Alarm 0 and a Step 0. For
// example, the Escape row of obj_controle_geral becomes
// "vxl_Object_obj_controle_geral_KeyPress_27". The subtype is quoted as it is written in the row,
// so it has to be a plain decimal number: an expression or a named constant would put other text
// into the name.
#define KZ_GAME_UNIT_NAME_Object(owner, event, subtype) "vxl_Object_" #owner "_" #event "_" #subtype
// The order differs from an object's name: the unit's number comes before the event, and the event
// is fixed text here, so the row's event argument is ignored. Row 2 of rm_peleja becomes
// "vxl_RoomCC_rm_peleja_2_PreCreate". The numbers restart at 0 in each room, so only room and
// number together are unique. A room name that itself ends in a number keeps both: the row of
// rm_vezmora_boas_vindas_1 gives "vxl_RoomCC_rm_vezmora_boas_vindas_1_0_PreCreate".
#define KZ_GAME_UNIT_NAME_RoomCC(owner, event, subtype) "vxl_RoomCC_" #owner "_" #subtype "_PreCreate"

namespace game {

namespace rooms {
// Turns a row of the room list into one enumerator and drops size and persistence, which matter
// only to the data. The number is written out instead of left to counting, because the list has
// gaps: R(2, rm_acampamento, ...) becomes "rm_acampamento = 2,", where counting would give 1. The
// macro takes as many parameters as a row has columns, so a new column in the list has to be added
// here too. The comma after the last row is allowed in an enum.
#define KZ_GAME_ROOM_ID(index, name, w, h, persistent) name = index,
// A plain enum inside its own namespace: the names need the rooms:: prefix but still convert to
// integers, which is what the runtime's functions take, as in room_goto with
// rm_vezmora_boas_vindas_1, number 9. The fixed type lets a Room also hold a number without a
// name, such as the gap 11. The compiler refuses a name used twice but accepts two names with one
// number, so a clash of numbers does not show here.
enum Room : int32_t { KZ_GAME_ROOMS(KZ_GAME_ROOM_ID) };
#undef KZ_GAME_ROOM_ID
}  // namespace rooms

namespace layers {
// Layers have no number: the constant's value is its own name as text, so layers::UI_Plano_1 is
// "UI_Plano_1". Identifier and text cannot drift apart, and a rename makes old uses fail to
// compile instead of failing to find the layer at run time. It also means that a layer listed here
// must have a name that is a valid identifier, spelled in the exact case of the room layout.
// Compare these strings by content: equal text need not have an equal address.
#define KZ_GAME_LAYER_ID(name) constexpr const char* name = #name;
// Each row ends in its own semicolon, so the expansion is a run of complete declarations and needs
// none after it. The order of the layer list has no effect on these constants, unlike the lists of
// assets and units, where position or number identifies the entry. Similar names are separate
// entries: Cenarios_chao stands beside Cenario_frente and Cenario_fundo, and the compiler catches
// a mistyped one only when it is written through this namespace.
KZ_GAME_LAYERS(KZ_GAME_LAYER_ID)
#undef KZ_GAME_LAYER_ID
}  // namespace layers

namespace objects {
// Keeps the number and the name. The dropped columns disappear before the compiler sees them,
// which is why a row can say none without such a name existing, and can give a sprite that has no
// enumerator: O(5, obj_dj, none, true, true, spr_dj_som, 0) becomes "obj_dj = 5,", though
// spr_dj_som is found by name only. For the same reason a misspelled parent or sprite compiles
// here without complaint.
#define KZ_GAME_OBJECT_ID(index, name, parent, persistent, visible, sprite, depth) name = index,
// Parent and child need no order here: obj_player_acampamento is 164 and its parent
// obj_player_peleja 165. These numbers also stand as bare literals in the unit list, where the
// subtype of a Collision is the other object's number: 125 is obj_inimigo, 29
// obj_arma_projetil_pai and 81 obj_coletavel_piao. Renumbering one of them means changing those
// rows by hand, as nothing here links the two. Unnamed numbers, such as 72 to 79 and 154 to 163,
// are gaps and have no constant.
enum Object : int32_t { KZ_GAME_OBJECTS(KZ_GAME_OBJECT_ID) };
#undef KZ_GAME_OBJECT_ID
}  // namespace objects

namespace sprites {
// The index column may be an expression, since an enumerator accepts any constant one. The ground
// rows rely on this: KZ_GAME_GROUND_SPRITES(S, 1, 692) passes 692 + 1 for its second picture, so
// spr_peleja_chao_1_dia_2k is 693, and 692 + 3 makes the night 2k picture 695. Group, size and
// frame count are dropped, so a wrong size in a row cannot be noticed in this enum.
#define KZ_GAME_SPRITE_ID(index, name, group, w, h, frames) name = index,
// The list pulls in the ground, range and blessing macros, which are defined below it; that works
// because they are expanded only here, so this enum has to stay after them. A 2k picture usually
// follows its 1k partner directly, but not always: spr_badogue_fundo_1k is 211 and
// spr_badogue_fundo_2k is 213, so use the names and not "plus one". Sprites of the named list have
// no constant, among them spr_benzedeira_botao_neutro_2k, the partner of the last one here.
enum Sprite : int32_t { KZ_GAME_SPRITES(KZ_GAME_SPRITE_ID) };
#undef KZ_GAME_SPRITE_ID
// The numbered sprites end here: the sprites found by name come after.
constexpr int32_t kNumberedSpriteCount = 1111;
}  // namespace sprites

namespace sounds {
// Drops the audio group and keeps the number, so A(19, snd_coletar, audiogroup_default) becomes
// "snd_coletar = 19,". The written number is needed here too: 11, 18, 21 to 23 and 43 are gaps,
// and counting would shift each sound after the first of them. The tone list refers to sounds by
// name, so a renumbered sound keeps its tone, while a renamed one has to be renamed there as well.
#define KZ_GAME_SOUND_ID(index, name, group) name = index,
// Number 0 is a real sound, mus_dia_1, so zero cannot be used to mean "no sound". Variations of
// one effect lie side by side, for example snd_passos_dia_1 to _6 at 12 to 17 and
// snd_chinelo_arremesso_1 to _6 at 37 to 42; keep such runs unbroken, or code that adds an offset
// to the first one would reach a different sound. The music is not such a run: mus_dia_1 is 0 and
// mus_dia_2 is 2, with the crickets between them.
enum Sound : int32_t { KZ_GAME_SOUNDS(KZ_GAME_SOUND_ID) };
#undef KZ_GAME_SOUND_ID
// One more than the highest sound number, 47, so the valid indices are 0 to 47. It counts the gaps
// as well: the list has 42 rows, and the six unlisted numbers make up the rest. It is written by
// hand and not derived from the list, so a row numbered 48 or higher needs this raised with it.
constexpr int32_t kSoundCount = 48;
}  // namespace sounds

namespace fonts {
// File and point size are dropped, so this header needs no font to be present, and changing a size
// in the list leaves each constant as it was. F(3, fnt_texto, "DejaVuSans.ttf", 26) becomes
// "fnt_texto = 3,".
#define KZ_GAME_FONT_ID(index, name, file, size) name = index,
// A font number stands for a face and a size together: fnt_texto and fnt_vezmora_texto share one
// file and differ only in their 26 and 56 points, so another size of the same face needs a row and
// a number of its own. The numbers run from 0 to 6 without a gap, and 0 is a usable font,
// fnt_debug, not a mark for "none".
enum Font : int32_t { KZ_GAME_FONTS(KZ_GAME_FONT_ID) };
#undef KZ_GAME_FONT_ID
}  // namespace fonts

namespace curves {
// The rows hold only number and name, so nothing about a curve's channels can be checked through
// these constants. C(4, ac_contorno_selecionado) becomes "ac_contorno_selecionado = 4,". Code that
// reads a curve has to agree with the generator on the channels, by name or by position, apart
// from this list.
#define KZ_GAME_CURVE_ID(index, name) name = index,
// Numbers 0 to 5 without a gap, and 0 is a real curve, ac_painel_badogue. As with the other enums,
// a value converts to an integer by itself but an integer does not convert back without a cast, so
// a parameter of type Curve refuses a bare number, while one of type int32_t would also take a
// font or a room by mistake.
enum Curve : int32_t { KZ_GAME_CURVES(KZ_GAME_CURVE_ID) };
#undef KZ_GAME_CURVE_ID
}  // namespace curves

namespace paths {
// The same shape as the curve rows. The macro is removed again right after the enum, like the
// others of its kind, so these helpers do not leak into the files that include this header; the
// lists themselves stay defined, because other readers expand them with macros of their own.
#define KZ_GAME_PATH_ID(index, name) name = index,
// With a single row this expands to "pth_sol_lua = 0,"; a further path takes the next number in
// the list and appears here without any change to this line.
enum Path : int32_t { KZ_GAME_PATHS(KZ_GAME_PATH_ID) };
#undef KZ_GAME_PATH_ID
}  // namespace paths

// The view every room shows and the window it is drawn into.
constexpr int32_t kViewWidth = 2560, kViewHeight = 1440;
// Half of the view in both directions: 2560 / 1280 and 1440 / 720 are both 2, so the picture keeps
// its 16:9 shape and one window pixel covers 2 x 2 units of the view. If one of the four numbers
// changes, the others have to follow in the same proportion, or the view and the window no longer
// have the same shape. A position in window pixels is therefore not a position in the view: the
// window's centre, 640 by 360, lies at 1280 by 720 in it.
constexpr int32_t kWindowWidth = 1280, kWindowHeight = 720;
// As steps per second, this makes a normal step about 16667 microseconds long. The frame-time
// limit of 40000 set in Frame.cpp is then 2.4 steps, so short delays still pass through in full.
// Motion scaled by the corrected time keeps its speed if this number changes, whereas anything
// counted in steps would run faster or slower with it.
constexpr int32_t kGameSpeed = 60;

}  // namespace game
