# The game's suite reads the stand-in data file the build made (build/game), runs the game and the
# runner executables as a user does, and generates the stand-in once more to compare the bytes.
target_sources(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/tools/DataWinReader.cpp)
# The import tool's download test serves the sheets over TLS (tests/common/LoopbackHttpServer.h).
find_package(OpenSSL REQUIRED)
target_link_libraries(test_${name} PRIVATE game_units OpenSSL::SSL OpenSSL::Crypto)
add_dependencies(test_${name} game runner standin_gen mkdatawin game_data game_data_interno game_video example_check)
kz_test_paths(test_${name}
  KZ_EXAMPLE_CHECK $<TARGET_FILE:example_check>
  KZ_GAME_EXPECTED ${PROJECT_SOURCE_DIR}/tests/game/expected
  KZ_GAME_DIR ${KZ_GAME_DIR}
  KZ_GAME_EXE $<TARGET_FILE:game>
  KZ_RUNNER_EXE $<TARGET_FILE:runner>
  KZ_STANDIN_GEN $<TARGET_FILE:standin_gen>
  KZ_MKDATAWIN $<TARGET_FILE:mkdatawin>
  KZ_STANDIN_CONTENT ${PROJECT_SOURCE_DIR}/game/standin/content)

# A game started again in this process after real battle frames maps the pointer through its own
# rooms: the window module forgets the battle room's size with the window it belonged to (a move to
# 100 once read 2343 in the gunsmith's list).
add_test(NAME game_restart_pointer COMMAND test_${name} --gtest_color=no
  --gtest_filter=Camp.LauncherStartsTheBattleAndClosesAfterIt:Gunsmith.ListPointerHoverAndAnEmptyList)
set_tests_properties(game_restart_pointer PROPERTIES TIMEOUT 600 ENVIRONMENT KZ_HTTP_LOOPBACK_ONLY=1)

# The game's pictures: one line per scenario,
#   kz_game_test(<scenario> <frames> [SCRIPT <input script>] [AUDIO <envelope>] [ENV NAME=VALUE...])
# runs `game -scenario <scenario> -headless -frames <frames> -lastframe out.png` in a save area and
# settings folder of its own, emptied first (with SCRIPT, replaying the recording mkrec makes of
# the script, tests/game/<script>), and compares the last frame with tests/game/expected/<scenario>.png
# per channel within 2 (tests/examples/example_check.cpp; a mismatch leaves diff.png in
# build/tests/game_pictures/<scenario>/). With AUDIO the run records its mix too, whose loudness
# per channel and half second (its RMS) must lie within 3% + 1e-4 of tests/game/expected/<envelope>
# (example_check --audio).
# `KZ_UPDATE_EXPECTED=1 ctest -R game_<scenario>` rewrites the references: look at (and listen to)
# them before committing.
set(kz_game_tests_dir ${CMAKE_CURRENT_LIST_DIR})
function(kz_game_test scenario frames)
  cmake_parse_arguments(GT "" "SCRIPT;AUDIO" "ENV" ${ARGN})
  set(out ${PROJECT_BINARY_DIR}/tests/game_pictures/${scenario})
  set(cmd $<TARGET_FILE:example_check> --runner $<TARGET_FILE:game> --game ${KZ_GAME_DIR}/data.win
      --frames ${frames} --tolerance 2 --expected ${kz_game_tests_dir}/expected/${scenario}.png --out ${out} --fresh-home)
  if(GT_AUDIO)
    list(APPEND cmd --audio ${kz_game_tests_dir}/expected/${GT_AUDIO})
  endif()
  foreach(e ${GT_ENV})
    list(APPEND cmd --env ${e})
    # LANGUAGE and LC_ALL can choose the locale too: a test that sets LANG empties them, so the
    # machine's own settings cannot choose for it.
    if(e MATCHES "^LANG=")
      list(APPEND cmd --env LANGUAGE= --env LC_ALL=)
    endif()
  endforeach()
  set(switches -scenario ${scenario})
  if(GT_SCRIPT)
    set(recording ${out}.rec)
    add_custom_command(OUTPUT ${recording}
      COMMAND mkrec ${kz_game_tests_dir}/${GT_SCRIPT} -o ${recording}
      DEPENDS mkrec ${kz_game_tests_dir}/${GT_SCRIPT}
      COMMENT "Recording the input of the ${scenario} scenario" VERBATIM)
    add_custom_target(game_input_${scenario} ALL DEPENDS ${recording})
    list(APPEND switches -playback ${recording})
  endif()
  add_test(NAME game_${scenario} COMMAND ${cmd} -- ${switches})
  set_tests_properties(game_${scenario} PROPERTIES LABELS game TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT KZ_HTTP_LOOPBACK_ONLY=1)
endfunction()

# The title screen's room after five frames: its backdrop (spr_ui_inicial_fundo_2k, stretched over
# the view), the ground strip (spr_ui_inicial_terreno_2k), the two front pieces
# (spr_ui_inicial_frente_2k) in front of it, the logo (spr_ui_inicial_logo_2k) at the top, the two
# buttons (spr_ui_inicial_botao_2k, first frame) on the right, each a box labelled with its name,
# and the scenario's caption "scenario: layers" at the bottom left (drawn over the logo layer from
# the second frame on).
# Over it, 20 units from the view's left and bottom edges, the large wish-list banner.
kz_game_test(layers 5)
# The plain start: the global controller's boot video plays in the cutscene room and its end goes on
# to the feedback guide's first page (room 9) behind a two-second fade from black; once the fade is
# over: on the light backdrop the page's bold title, its four texts in English (the last two
# overlapping, as the page's negative advance sets them), the "EN" and "PT" buttons at the right and
# the next button at the bottom right, selected (orange outline) with its label; the keys the page
# ignores change nothing, and the recorded Escape ends the run cleanly.
kz_game_test(boot 340 SCRIPT esc.txt)
# The title screen's room through the camera fitted to the 16:9 window: the 2560 x 1440 view covers
# the room exactly, so the whole frame shows the backdrop (spr_ui_inicial_fundo_2k) with the logo at
# the top, two clouds, the start button on the right (its label "[EN] BT_STARTGAME" over it), the ground strip, the two
# front pieces at the bottom (the night one upside down) and between them the top of the day disc.
# Over it, 20 units from the view's left and bottom edges, the large wish-list banner.
kz_game_test(title_view 60)
# The same room after the code of a 3440 x 1440 display was chosen: the 3440 x 1440 view around the
# room's centre shows the whole room narrower in the middle of the frame, black bands above, below
# and on both sides (the wider view scaled into the 16:9 window), the room's art as in title_view.
# Over it, 20 units from the view's left and bottom edges, the large wish-list banner.
kz_game_test(title_wide 60)
# The titles of the first twelve cards over room 0's black backdrop, each drawn once (in the
# normal Draw pass only), in four rows of three boxes over the upper two thirds of the frame, each
# box with its white debug outline and the lower third empty: with a Portuguese locale every title
# reads "[PT] CARTA_CA0NN_TITULO", at full size in the first column (boxes 40 wider than the title
# and 90 high, running past the frame's left edge, the title's end reaching into the second
# column's box), at half size in the second (as wide, half the title's height) and shrunk to the
# third's 260 x 90 boxes.
kz_game_test(cartas_pt 3 ENV LANG=pt_BR.UTF-8)
# The same boxes, each drawn once, with an English locale: every title reads
# "[EN] CARTA_CA0NN_TITULO".
kz_game_test(cartas_en 3 ENV LANG=en_US.UTF-8)
# One period of a battle run from room 0 (the run prints each step's room and the save): the last
# frame is the battle room at night, its "Background" backdrop darkened to near black by the night
# tint; five placeholder boxes labelled "spr_planejamento_popup_2k" on a diagonal from the upper
# left, made out of order and drawn by the depth controller in y order (each lower box over the one
# above it), the night form ("spr_tiko_noite_parado_noite_2k") standing at the view's centre between
# the second and third boxes in that order, an enemy with its life bar walking in at the top edge;
# and at the lower left the joystick the recorded drag
# holds (it steers no player: player 0 plays without the mouse), each piece the 2k variant of its
# plain pair (the same by night): its ring ("spr_hud_joystick_borda_2k") centred where the finger
# went down, the knob ("spr_hud_joystick_2k") moved down and right toward the finger, and the arrow
# ("spr_hud_direcao_joystick_2k") turned that way. At the top left the battle HUD by night: the
# stopwatch (its dial just turned from the night's start, "2/30" dark on the dark backdrop) and the
# strip, its night band ("spr_hud_faixa_noite_2k") and the markers moon, sun, moon, sun; the night
# form's life bar lies under the placeholders drawn over it; by them the blessing counter's plate and
# icon (its 0 cream on the dark plate).
kz_game_test(runflow 240 SCRIPT drag.txt)
# The attribute engine on one PE000 player by day with AR000 as its weapon, an item adding 30 to
# maximum life and a modifier multiplying weapon damage by 1.25: in white on room 0's black
# backdrop, the thirty final values one per line (maximum life 1030, healing 5, weapon damage
# 12.50, projectile speed 600, movement speed 500, pickup area 300, the slot counts 0 but the
# weapons' 2 ...), then the two change texts "item IT000, vida maxima +30: 30" and
# "modificador MO000, dano x1.25: 25".
kz_game_test(atributos 3)
# A multi-line text box at GUI (80, 80) over room 0's black backdrop: white text in three rows (the
# first wrapped after "quebra", the second ended by its newline, then "Segunda linha."), and the
# selection the recording makes (a click before "texto", a Shift+click after "Segunda"): a blue
# background from "texto" to the end of the first row (its breaking space included), over the whole
# second row with a small block after "palavras." for the selected newline, and under "Segunda";
# the selected text yellow (the selection shader), the rest white; no caret while a selection shows.
kz_game_test(textbox 20 SCRIPT textbox.txt)
# The same box and selection with shaders off: the same blue rectangles as a tinted overlay under
# the text, which stays white everywhere.
kz_game_test(textbox_flat 20 SCRIPT textbox.txt)
# The same box with focus and no selection, its caret in style 1 (fade-out) drawn at half its
# period, fully opaque: a thin white bar one row high right after "Segunda linha.".
kz_game_test(textbox_cursor 21)
# The camp as a run enters it (a frame after the start, the manager's first step done): the brown
# backdrop (0x284060), two rows of four large-rock boxes, the two small lizard boxes, and at the left
# and right edges the floor layer "Chao" with its 2k variants' labels ("spr_acamp_chao_001_2k",
# "spr_acamp_chao_007_2k"); the camera on the camp avatar's visual centre, 70 pixels above the
# room's centre where the avatar stands (its own picture is drawn by the camp's avatar object, not
# built yet). Its mix is the camp's three music
# tracks (tones of 220, 330 and 392 Hz): the first half second fades in from silence, the rest is
# steady at their full gain, alike on both channels; the placed sounds within range lie over 1,100
# pixels from the listener, near the falloff maximum, and add nothing audible.
# Over it, 20 units from the view's left and bottom edges, the small wish-list banner.
kz_game_test(camp_sound 180 AUDIO camp_sound_audio.txt)
# The camp reached from room 0 as the title screen's start button goes there, then switched to the
# 1k art while open: over the camp's brown backdrop, the two ground pieces of the "Chao" layer cut
# by the left and right edges show their "_1k" placeholders (salmon on the left, violet on the
# right, the right one's label ending in "1") at four times their scale, so each covers exactly
# the 256 x 256 pixels its "_2k" twin covers at twice its scale; between them the two rows of green
# rock placeholders and the two small lizard placeholders, which keep their 2k art; the camera, as
# in camp_sound, 70 pixels above the room's centre.
# Over it, 20 units from the view's left and bottom edges, the small wish-list banner.
kz_game_test(camp_sound_1k 180)
# A battle of player 0 as PE000 started from room 0, its day form walking right for three seconds,
# then up and left for two, then standing (battle_walk.txt): the form stays at the view's centre,
# where the camera follows it, with enemy placeholders (blue and violet) just left of it and sandals
# of its starting weapon (small pink placeholders, turned by their spin) flying off at the top,
# among the map's scenery (cyan "spr_peleja_chao_4" and "chao_1" ground above and below it, violet
# "spr_peleja_arvore_001" and "_002" trees at the right, lizards and stones), all over the battle's
# backdrop under the day tint; at the top right the HUD's feedback ("spr_hud_f_2k")
# and pause ("spr_hud_pause_2k") buttons. The battle HUD by day: at the top left the stopwatch
# 10 s into the 60 s day (the dial turned a sixth of its half turn, "1/30" under it) and the strip
# with its markers sun, moon, sun, moon; under the form its wide life bar, nearly full, dark-framed,
# and a thin bar under each enemy; at the top left too the blessing counter (a violet plate reading
# 0, the green blessing icon at its lower left corner), as in every battle picture below.
kz_game_test(battle 600 SCRIPT battle_walk.txt)
# The battle of player 0 (no input) with the drink's effect running from its third frame and 37
# blessing points collected: the whole picture smeared sideways by the blur filter and leaning by the
# distortion's sway at full strength (the day form, the red placeholder at the view's centre, its
# edges doubled left and right, a sandal below it); at the top left the blessing counter, its violet
# plate with the green blessing icon at its lower left corner and the number 37 on it.
kz_game_test(cachaca 240)
# The weapons, one battle each with player 0's day form armed with it (no input: it stands at the
# view's centre, facing right, while the scenario's enemies close in), each caught mid-attack:
# - garras: a claw swipe (the green spr_ataque_garras_dia_2k placeholder, its last frame "#5") on
#   the form, on its facing side;
# - peixeira: between stabs, the form alone at the centre, its stabs having pushed the enemies out
#   of the view (only scenery and a lizard around it);
# - chinelo: a sandal (the small pink placeholder, turned by its spin) flying from the form at the
#   enemy at the left, another at the bottom;
# - sanfona: a small accordion wave just above the form, circling it (no enemy near it yet);
# - espingarda: two shots' fans of four blasts (light blue placeholders) to the right of the form,
#   at -30, -15, 0 and +15 degrees.
# Each with the battle HUD by day: the stopwatch (dial barely turned, "1/30") and the strip at the
# top left, the form's life bar under it and a thin bar under each enemy.
kz_game_test(garras 240)
kz_game_test(peixeira 240)
kz_game_test(chinelo 240)
kz_game_test(sanfona 240)
kz_game_test(espingarda 240)
# Equipment in a battle of player 0 as PE000, started from room 0: two items and a modifier equipped
# by day and the armour effect ET002 (2.5 s) running. Over
# the battle's light backdrop the day form stands at the view's centre, two sandals of its starting
# weapon (spinning) flying down and to the left, an enemy walking in at the left edge toward the
# form, and the scenario's sheet, in black at the top left, reads: the 2
# starting weapons (0 free), 2 items (0 free), 1 good modifier (1 free), no bad one (2 free);
# "Bênção do Sol" in the good day list with about half a second left; the items' armour 12 and
# healing 11, the modifier's healing 20 (the sandal weapon is of its class, Couro, too), the
# effect's armour 10; final healing 36 and armour 0.90 (its ceiling). The battle HUD under the sheet:
# the stopwatch and the strip at the top left, the form's full life bar, and at the right edge the
# effect's disc with a small green pie (its fifth of time left) under its icon.
kz_game_test(equipar 120)
# The outline scripts over room 0's black backdrop (game/scenarios/outlines.cpp), the pointing-hand
# picture (a white glove pointing up over a blue cuff) outlined unless said otherwise. Top row: a
# red ring of six copies; the same mirrored (thumb on the right) with a green ring; the labelled box
# spr_planejamento_popup_2k turned 45 degrees with a blue ring, its top and bottom corners cut flat
# where they leave the scratch surface; at alpha 0.5 both hand and ring see-through, the ring a
# dull red (half the red, half the copies' white). Middle row: zero copies and width 0, the hand
# alone with no ring (width 0 leaves only a one-pixel dark-red fringe where the picture's soft edge
# adds up); "Contorno" in white at twice its size with a yellow ring; "Esticado" shrunk into its
# box with a magenta ring. Bottom row: the cyan selection ring at phase 0 (width 13) and at phase
# 0.5 (width 25, clearly thicker); the pointing hand at texture size 0 and 1, alike in size (the
# 80-pixel picture doubled, the 160-pixel one); a white frame of thick lines (no colour given).
kz_game_test(outlines 5)
# A hand of five cards over a battle of player 0 (game/scenarios/cards.cpp), key 2 at frame 60
# (cards.txt): the weapon card is played and four cards are left along the view's bottom, in the
# hand's order (the special card's pink jaws, the item, the legendary modifier's pink background,
# the bad effect's blue jaws), each inside its gold frame with its rarity flag at its top left,
# its type icon at its top right and its price badge under its top-left corner; the second (the
# item), under the pointer, has risen and is selected: its price badge outlined in orange, its lower
# half opened on small cyan class badges, each with its class name written on it; the day form stands at the view's centre, the battle HUD
# (stopwatch, strip, blessing counter, buttons) at the top.
kz_game_test(cards 180 SCRIPT cards.txt)
# The developers' interface room (rm_dev_ui) over its dark slate backdrop after the recording
# (ui.txt: a click into the text box, "Olá, mundo" typed, Enter, "Segunda linha", then a double
# click on "mundo"): on the left the labelled box spr_planejamento_popup_2k with the pulsing yellow
# selection outline, the pointing hand under it, its finger touching the box's lower edge (pulsing
# by now: it has rested past 1.5 s), and beneath them "Texto com contorno" in white with an orange
# ring; on the right the text box in its thin grey frame, two white rows "Olá, mundo" and "Segunda
# linha", the word "mundo" selected (yellow on a blue background) and no caret while it is.
kz_game_test(dev_ui 150 SCRIPT ui.txt)
# The camp (scenario camp, a second in, the avatar moved by the faith-healer): over the brown
# backdrop and the floor pieces, the props each a box labelled with its 2k picture's name (rocks,
# tents, the gunsmith's tent, bushes, small stones, the kitchen) and the lizards; the gunsmith
# ("spr_acamp_armeira_2k") on the left, the faith-healer left of the avatar ("spr_tiko_acamp_parado_dia_2k")
# at the centre, where the camera follows it; at the top the name plate stretched with "Benzedeira"
# on it and, to the right, the money "$ 1234"; in the top-right corner the feedback prop
# ("spr_acamp_vezmora_2k"). Over it, 20 units from the view's left and bottom edges, the small
# wish-list banner.
kz_game_test(camp 60)
# The gunsmith's screen (scenario gunsmith) after the recording gunsmith.txt: the pointer clicked the
# day flag, so the first page (its background, flags and preview) has slid away and the day form's
# page is in: the close button's box ("spr_armeira_fechar_2k") at the top left; below it the day
# slot ("spr_armeira_slot_dia_2k") with the new game's day weapon (AR003): its small card picture,
# the title "[EN] CARTA_CA003_TITULO" and its four black class chips in two rows of two; the switch
# ("spr_armeira_switch_dia_2k") under it with the night form's weapon picture; on the right four
# weapon cards ("spr_armeira_carta_2k", three in the first row, the fourth cut by the bottom edge),
# each with its weapon's picture and title; the second card, under the pointer, outlined in red with the equip
# button ("spr_armeira_botao_equipar_2k #12") and the pointing hand, the others with their chips.
kz_game_test(gunsmith 240 SCRIPT gunsmith.txt)
# The same with the half-size art (texture size 0): every picture, the weapons' card pictures and
# the chips included, is its "_1k" box (labelled so, in other colours) drawn at twice the scale, so
# the layout and the hand match gunsmith's.
kz_game_test(gunsmith_1k 240 SCRIPT gunsmith.txt)
# The whole battle screen (scenario hud: a 40 s day and night, a good and a bad 30 s effect of player
# 0 by day) 15 s in, the form walked right, then down (hud.txt), the pointer resting on the strip's
# second marker. At the top left the stopwatch: its body ("spr_hud_relogio_002_2k") over the dial
# turned to three quarters of the day (its corners out as a diamond), "1/30" in dark bold under it;
# to its right the strip: the small band and line on their surface, the frame, and four markers
# (sun, moon, sun, moon: "spr_hud_sol_2k", "spr_hud_lua_2k") with the tooltip box over the second
# and "PLACEHOLDER" twice in white under it, the first in bold. At the right edge the effects
# column: two discs ("spr_hud_fundo_cooldown_2k"), each with its pie half gone (the left half
# left), green over the good effect's icon above, red over the bad one's below. In the world the
# day form, tinted red by the enemies around it, with its wide bar under it (partly emptied), and
# a thin bar under each enemy, all framed dark by day.
kz_game_test(hud 900 SCRIPT hud.txt)

# The feedback guide (guide.txt, started in Portuguese): a tap on "EN", down, and three confirms
# walk its pages to the title screen, the last frame: the title room as in title_view with, in its
# bottom-left corner, the large wish-list banner: a pale yellow panel 20 units from the view's
# left and bottom edges, framed in dark, its request "[EN] PEDIR_WISHLIST" in dark at the top and
# below it the banner picture's placeholder ("spr_wishlist_capa").
kz_game_test(guide 240 SCRIPT guide.txt ENV LANG=pt_BR.UTF-8)
# The guide's end page (room 10): on the light backdrop, the thank-you title in bold at the top
# centre with the two lines below it, the community chat link in orange with a pulsing dark outline
# (selected) beside the chat icon's placeholder, the closing texts over and under it as their
# negative advances set them, the play-again button (its label shrunk into the button) at the
# bottom right and the feedback button's placeholder at the top right corner.
kz_game_test(guide_end 20)
# The feedback form's pictures (the form over the blurred camp, a report sent, the first capture)
# and the feedback viewer's need the endpoints a loopback server serves: their tests
# (GameExe.FeedbackSentFromTheCamp and GameExe.FeedbackViewerShowsTheListTheServerSends in
# test_online.cpp) start the server and run example_check with the recordings made here.
foreach(rec feedback feedback_viewer)
  set(kz_${rec}_rec ${PROJECT_BINARY_DIR}/tests/game_pictures/${rec}.rec)
  add_custom_command(OUTPUT ${kz_${rec}_rec}
    COMMAND mkrec ${kz_game_tests_dir}/${rec}.txt -o ${kz_${rec}_rec}
    DEPENDS mkrec ${kz_game_tests_dir}/${rec}.txt
    COMMENT "Recording the input of the ${rec} pictures" VERBATIM)
  add_custom_target(game_input_${rec} ALL DEPENDS ${kz_${rec}_rec})
  add_dependencies(test_${name} game_input_${rec})
endforeach()
kz_test_paths(test_${name} KZ_FEEDBACK_REC ${kz_feedback_rec} KZ_FEEDBACK_VIEWER_REC ${kz_feedback_viewer_rec})
# The loop scenario's recording (GameExe.LoopScenarioGoesFromBattleToPlanningAndBack in
# test_game_exe.cpp compares the lines the run prints with the expected ones).
set(kz_loop_rec ${PROJECT_BINARY_DIR}/tests/game_pictures/loop.rec)
add_custom_command(OUTPUT ${kz_loop_rec}
  COMMAND mkrec ${kz_game_tests_dir}/loop.txt -o ${kz_loop_rec}
  DEPENDS mkrec ${kz_game_tests_dir}/loop.txt
  COMMENT "Recording the input of the loop scenario" VERBATIM)
add_custom_target(game_input_loop ALL DEPENDS ${kz_loop_rec})
add_dependencies(test_${name} game_input_loop)
kz_test_paths(test_${name} KZ_LOOP_REC ${kz_loop_rec})
# The replay scenario's picture needs the matches a loopback server serves: its test
# (GameExe.ReplayScenarioDrawsTheMatchesTheServerSends in test_game_exe.cpp) starts the server and
# runs example_check as kz_game_test does, against tests/game/expected/replay.png.
# The game played from its start from a recording (play_game.cpp): the room log's way from room 0
# through the boot video, the feedback guide, the title screen and the launcher to a battle, the
# planning room after its first period, the second period, in which the night's melee enemies
# defeat the idle player, and the camp; then from the camp's slingshot a second loop back to the camp.
set(kz_playthrough_rec ${PROJECT_BINARY_DIR}/tests/playthrough.rec)
add_custom_command(OUTPUT ${kz_playthrough_rec}
  COMMAND mkrec ${CMAKE_CURRENT_LIST_DIR}/playthrough.txt -o ${kz_playthrough_rec}
  DEPENDS mkrec ${CMAKE_CURRENT_LIST_DIR}/playthrough.txt
  COMMENT "Recording the play-through" VERBATIM)
add_custom_target(game_playthrough_input ALL DEPENDS ${kz_playthrough_rec})
# It runs the game executable only: it is a program of its own, not a case of the game's suite.
get_target_property(kz_game_suite_sources test_${name} SOURCES)
list(FILTER kz_game_suite_sources EXCLUDE REGEX "play_game\\.cpp$")
set_target_properties(test_${name} PROPERTIES SOURCES "${kz_game_suite_sources}")
add_executable(test_play_game ${CMAKE_CURRENT_LIST_DIR}/play_game.cpp)
target_link_libraries(test_play_game PRIVATE GTest::gtest GTest::gtest_main)
target_include_directories(test_play_game PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(test_play_game PRIVATE -include common/TestPaths.h)
kz_test_paths(test_play_game
  KZ_GAME_EXE $<TARGET_FILE:game>
  KZ_GAME_DIR ${KZ_GAME_DIR}
  KZ_PLAYTHROUGH_REC ${kz_playthrough_rec}
  KZ_TEST_BINARY_DIR ${PROJECT_BINARY_DIR}/tests)
add_dependencies(test_play_game game game_data game_video game_playthrough_input)
add_test(NAME game_playthrough COMMAND test_play_game)
set_tests_properties(game_playthrough PROPERTIES LABELS example TIMEOUT 600)

# The same play-through drawn on the offscreen GL device, one picture per screen it reaches, each
# compared per channel within 2 with tests/game/expected/playthrough_<screen>.png:
# - boot (frame 100): the boot video in the cutscene room, fitted to the window: its placeholder
#   frame, a dark blue field with five white boxes in a row above the middle and a wide white bar at
#   the left below them;
# - guide (415): the feedback guide's third page (room 9) on its light backdrop: the page's bold
#   title at the top centre, its texts at the left below it, the back button at the bottom left and
#   the play button at the bottom right, outlined in orange (selected);
# - title (495): the title screen (room 5) after up: the sky backdrop with the logo, two clouds, the
#   ground and the two front pieces (the night one upside down), the wish-list banner at the bottom
#   left and the start button on the right outlined in orange (selected);
# - launcher (575): the expedition launcher's board (room 13) slid in over the camp's dark backdrop,
#   the pointer hand over the start button at its bottom right (selected on entry);
# - battle (4170): the battle (room 3) in the last second of its first period, walked through to
#   the right: the HUD at the top left (the clock, day and night discs, the "1/30" count, the money
#   bar at 0), the pause and settings buttons at the top right, player 0's day form in the middle
#   over its olive health bar, pink enemy boxes with their own bars in a row at its left, tilted
#   ones spinning above it and at the right, the map's ground and tree placeholders around;
# - planning (4400): the planning room (room 6), 222 frames in, after the first
#   period (turn 0): the screen blurred (the backdrop's violet placeholder, the hand's card, the
#   character banner's tall green placeholder, the return button's yellow placeholder at the bottom
#   right) under the first-planning tutorial, which stays sharp: its panel's green placeholder
#   ("tutorial_painel_2k") at the top, its title and two paragraphs below the banner (the stand-in
#   language's labelled texts, "[EN] TUTORIAL_PLANEJAMENTO_TITULO", "..._TEXTO_01" and "..._TEXTO_02"),
#   and under them its small button with the pulsing orange outline (the lock is over);
# - night (5040): the battle's second period (turn 1) on its near-black night backdrop, 9 s in: the
#   idle night form (brown "spr_tiko_noite_parado_noite_2k") in the middle over its cream health
#   bar, hemmed in by enemies with their bars (a stack of violet boxes with a cyan one at its left,
#   two cyan ones at its right), the HUD with "2/30" half hidden by a spinning pink box;
# - camp (5270): the camp (room 2) after the defeat's `peleja_end`: the avatar
#   ("spr_tiko_acamp_parado_dia_2k") standing on the middle ground piece (pink) among the props
#   (stones, tents, the campfire), the money "$ 142" at the top right and the wish-list banner at
#   the bottom left;
# - launcher_again (5530, the last frame): the launcher (room 13) reached again by walking to the
#   camp's slingshot, 74 frames in: the same board as on the first entry, in the same place (the
#   launcher's own camera sets the view centre it is laid out from), the pointer hand over the
#   start button (selected on entry; the pointer left in planning rests on no button).
# The software renderer draws every frame of the 60 s period: this run is left to the plain build.
add_test(NAME game_playthrough_pictures COMMAND $<TARGET_FILE:example_check> --runner $<TARGET_FILE:game>
  --game ${KZ_GAME_DIR}/data.win --frames 5530 --tolerance 2 --fresh-home
  --out ${PROJECT_BINARY_DIR}/tests/game_pictures/playthrough
  --expected ${kz_game_tests_dir}/expected/playthrough_launcher_again.png
  --snapshot 100 ${kz_game_tests_dir}/expected/playthrough_boot.png
  --snapshot 415 ${kz_game_tests_dir}/expected/playthrough_guide.png
  --snapshot 495 ${kz_game_tests_dir}/expected/playthrough_title.png
  --snapshot 575 ${kz_game_tests_dir}/expected/playthrough_launcher.png
  --snapshot 4170 ${kz_game_tests_dir}/expected/playthrough_battle.png
  --snapshot 4400 ${kz_game_tests_dir}/expected/playthrough_planning.png
  --snapshot 5040 ${kz_game_tests_dir}/expected/playthrough_night.png
  --snapshot 5270 ${kz_game_tests_dir}/expected/playthrough_camp.png
  -- -fixedstep -playback ${kz_playthrough_rec} -roomlog)
set_tests_properties(game_playthrough_pictures PROPERTIES LABELS "example;game" TIMEOUT 1800 SKIP_RETURN_CODE 77
  ENVIRONMENT KZ_HTTP_LOOPBACK_ONLY=1)

# The faith-healer's screen (scenarios blessing and blessing_1k, 500 réis, keys from blessing.txt):
# up, down to the day button, confirm opens the side submenu on the day list over the blurred room,
# right moves the focus into the list. It must show: the submenu's dark backdrop from x 777, the four
# submenu entries at the left (the day entry in its highlighted picture), the list's heading and the
# reset-all button above the cyan-framed list window, the day blessings' cards in two columns inside
# it (titles, level tracks and pips, buy buttons), the first entry's buy button outlined with "100"
# on it, the fourth blessing's button (level 3, 800 réis) on frame 1, and at the right edge the money
# panel (its text and the ornament lie beyond the 2560-wide view). blessing_1k shows the same from
# the 1k pictures at twice the scale.
kz_game_test(blessing 150 SCRIPT blessing.txt)
kz_game_test(blessing_1k 150 SCRIPT blessing.txt)
# The planning screen after a battle's first period (scenario planning) with the pointer resting on
# the return button (planning_return.txt): the offer was accepted by itself, so the backdrop
# (spr_planejamento_fundo_2k, its mirrored copy on the right) has slid up to the second screen; the
# day and night card slots (spr_planejamento_entalhe_2k) stand side by side on the left, each with
# the character's marker on its top edge and its period marker on its left; the return button
# (spr_planejamento_botao_aceitar_2k with its label) has slid in at the bottom right under the
# pointer, with its pulsing orange outline; the day character banner (the tall green
# "spr_planejamento_banner_2k #16") closed at the backdrop's left edge; no veil (no popup is open).
kz_game_test(planning 220 SCRIPT planning_return.txt)
# The loadout view after the first battle turn (scenario loadout) with a recorded pointer
# (loadout.txt; the window is half the view): the pointer presses the closed day banner,
# which glides open to the top of the view (the green "spr_planejamento_banner_2k #0": its opening
# animation has run back to frame 0, the portrait "spr_..._avatar" in blue beside it) over the
# blurred screen, and then rests on the second weapon.
# Right of the banner its three rows: four weapon icons in two rows of two, the second (hovered)
# outlined in orange and drawn on top with its level "2"; the seven items in rows of 5 and 2; the
# good and the bad modifier side by side below them. The back button has slid in at the view's left
# edge; behind the veil the closed night banner with its two small weapon icons. At the upper left
# the hovered weapon's information popup (what it holds: the loadout_popup test).
kz_game_test(loadout 240 SCRIPT loadout.txt)
# The first planning of a time line (scenario first_planning, first_planning.txt): the tutorial slid
# down over the blurred screen and its button, clicked once its lock was over, closed it; the offer
# went to the hand by itself; the recorded pointer carried the good effect card (CA044) into the day
# slot and the bad effect card into the night slot. The last frame, unblurred: the backdrop slid up
# to the second screen; the two card slots (red spr_planejamento_entalhe_2k) on the left, each with
# its placed card (the day one's title "[EN] CARTA_CA044_TITULO") at the fitted size and cream rim;
# below the day slot the risen activate strip (yellow spr_planejamento_botao_ativar_2k) under the
# pointer with its pulsing orange outline (affordable), the blessing-point icon beside it and the
# cost "10" below; the four cards left in the hand at the bottom left; the day character banner
# closed at the backdrop's left edge and, at the bottom right, the return button ("[EN]
# BT_PLANEJAMENTO_FIM" on the accept button's sprite).
kz_game_test(first_planning 420 SCRIPT first_planning.txt)

# The battle map (scenario map: every third enemy drops its pickup; a castor bean and a spinning top
# 600 px right of the day form's start among six more enemies, an enchanted lasso 1500 px right),
# the day form walking right for 25 s (map_walk.txt) across the edge of the map cell it started in.
# It must show the form at the view's centre (the red placeholder, its wide life bar under it) among
# the scenery of the new cells (blue, violet and cyan placeholders "spr_peleja_arvore_...",
# "spr_peleja_casa_..."), breakable compartments ("spr_comp_quebravel_..."), ground sprites
# ("spr_peleja_chao_..."), enemies with their thin bars closing in from the left, and at the top left
# the blessing counter reading 2: the two pickups the plants' kills dropped, pulled in by the lasso.
kz_game_test(map 1800 SCRIPT map_walk.txt)
# 1,800 battle frames on the software renderer: about 6 CPU-minutes, so more than the default on two cores.
set_tests_properties(game_map PROPERTIES TIMEOUT 1500)


# The loadout view's information popup (scenario loadout_popup, loadout_popup.txt): the day banner
# opened by a click, its panel ("spr_planejamento_banner_2k #0") at the top with the portrait, the rest
# of the screen blurred; at the right its three icon rows: four weapons (the second, under the
# pointer, outlined in orange with its level "2"), seven items in rows of 5 and 2 and the good and
# the bad modifier on their two frames. At the upper left the popup of the selected weapon has slid
# down: the orange panel placeholder ("spr_planejamento_popup_2k"), the title, type and card text
# lines of the text column ("[EN] CARTA_CA000_TITULO", "[EN] POPUP_INFO_ARMA", "[EN]
# CARTA_CA000_TEXTO"), three class badges in one row below them ("spr_planejamento_classe_2k" with
# their labels) and at its right the illustration's backing with the card picture over it.
kz_game_test(loadout_popup 300 SCRIPT loadout_popup.txt)
