// The showcase's object events, written as compiled units: each calls built-ins and reads and
// writes variables only through the contract (Contract.h), and keeps its frame on the script trace.
//
// The game: a ship in an arena larger than the view (which follows it) shoots waves of chasers that
// plan their way round stone pillars. Shots that hit burst into particles and score; a chaser that
// reaches the ship costs a life; with no life left the game is over and the score enters the
// high-score table kept in the save area ("highscores.ini"), read back at the next start.
#include "examples/showcase/Showcase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/Contract.h"
#include "examples/showcase/ShowcaseIds.h"
#include "runner/code/CodePass.h"
#include "runner/code/VM_Entry.h"
#include "runner/value/ValueConvert.h"

namespace showcase {

using namespace game;

namespace {

bool g_autoplay = false;

// Built-ins.
Builtin fn_keyboard_check("keyboard_check"), fn_keyboard_check_pressed("keyboard_check_pressed");
Builtin fn_instance_create_depth("instance_create_depth"), fn_instance_destroy("instance_destroy");
Builtin fn_instance_number("instance_number"), fn_instance_nearest("instance_nearest");
Builtin fn_instance_exists("instance_exists"), fn_place_meeting("place_meeting");
Builtin fn_mp_potential_step("mp_potential_step"), fn_mp_potential_settings("mp_potential_settings");
Builtin fn_point_direction("point_direction"), fn_point_distance("point_distance");
Builtin fn_gamepad_is_connected("gamepad_is_connected"), fn_gamepad_axis_value("gamepad_axis_value");
Builtin fn_gamepad_button_check("gamepad_button_check");
Builtin fn_lengthdir_x("lengthdir_x"), fn_lengthdir_y("lengthdir_y");
Builtin fn_random("random"), fn_irandom("irandom"), fn_random_set_seed("random_set_seed");
Builtin fn_draw_self("draw_self"), fn_draw_sprite_ext("draw_sprite_ext");
Builtin fn_draw_text("draw_text"), fn_draw_text_transformed("draw_text_transformed");
Builtin fn_draw_set_font("draw_set_font"), fn_draw_set_colour("draw_set_colour");
Builtin fn_draw_set_halign("draw_set_halign"), fn_draw_set_alpha("draw_set_alpha");
Builtin fn_draw_rectangle("draw_rectangle"), fn_font_add_sprite_ext("font_add_sprite_ext");
Builtin fn_audio_play_sound("audio_play_sound"), fn_audio_stop_sound("audio_stop_sound");
Builtin fn_part_system_create("part_system_create"), fn_part_system_destroy("part_system_destroy");
Builtin fn_part_system_depth("part_system_depth"), fn_part_type_create("part_type_create");
Builtin fn_part_type_destroy("part_type_destroy"), fn_part_type_shape("part_type_shape");
Builtin fn_part_type_size("part_type_size"), fn_part_type_colour2("part_type_colour2");
Builtin fn_part_type_alpha2("part_type_alpha2"), fn_part_type_speed("part_type_speed");
Builtin fn_part_type_direction("part_type_direction"), fn_part_type_life("part_type_life");
Builtin fn_part_type_blend("part_type_blend"), fn_part_particles_create("part_particles_create");
Builtin fn_ini_open("ini_open"), fn_ini_close("ini_close");
Builtin fn_ini_read_real("ini_read_real"), fn_ini_write_real("ini_write_real");
Builtin fn_ds_list_create("ds_list_create"), fn_ds_list_destroy("ds_list_destroy");
Builtin fn_ds_list_add("ds_list_add"), fn_ds_list_sort("ds_list_sort");
Builtin fn_ds_list_find_value("ds_list_find_value"), fn_ds_list_size("ds_list_size");
Builtin fn_ds_list_delete("ds_list_delete"), fn_show_debug_message("show_debug_message");
Builtin fn_window_set_caption("window_set_caption"), fn_game_end("game_end");
Builtin fn_part_particles_count("part_particles_count");
Builtin fn_json_parse("json_parse"), fn_struct_get("struct_get"), fn_flexpanel_create_node("flexpanel_create_node");
Builtin fn_flexpanel_node_get_child("flexpanel_node_get_child"), fn_flexpanel_calculate_layout("flexpanel_calculate_layout");
Builtin fn_flexpanel_node_layout_get_position("flexpanel_node_layout_get_position");

// Built-in variables: the plain-number ones by their field, the others by name only.
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldImageSpeed> v_image_speed("image_speed");
Variable v_image_angle("image_angle"), v_image_alpha("image_alpha"), v_image_index("image_index");
// Instance variables (none named like a built-in variable: "score" and "lives" are the runner's own).
OwnVariable v_vx("vx"), v_vy("vy"), v_life("life"), v_cooldown("cooldown"), v_invuln("invuln"), v_facing("facing");
OwnVariable v_speed("spd"), v_score("points"), v_lives("ships"), v_wave("wave"), v_state("state"), v_menu("menu");
OwnVariable v_psys("psys"), v_spark("spark"), v_smoke("smoke"), v_hiscores("hiscores"), v_font("font");
OwnVariable v_frame("frame"), v_pause_wait("pause_wait"), v_autoplay("autoplay"), v_best("best"), v_cleared("cleared");
OwnVariable v_respawn("respawn"), v_banner("banner");
OwnVariable v_pause_ui("pause_ui");

// Key codes.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kSpace = 32, kEnter = 13, kEscape = 27;
constexpr int kKeyA = 65, kKeyD = 68, kKeyP = 80, kKeyS = 83, kKeyW = 87;
constexpr int kPlaying = 0, kPaused = 1, kOver = 2;
constexpr int kLives = 3, kTableSize = 5;
constexpr double kShipSpeed = 3.2, kShotSpeed = 9;
constexpr int kShotLife = 70, kShotCooldown = 9, kInvulnFrames = 120;

// Every unit keeps its frame on the script trace for error reports and call stacks.
#define SC_UNIT(name) ScriptTraceScope trace_(name, 1)

CInstance* const kNoOther = nullptr;

double Frame(CInstance* self) { return GetReal(self, v_frame); }
int State() { return int(GetRealOn(kObjGame, v_state)); }
bool Key(CInstance* self, int key) { return CallReal(self, kNoOther, fn_keyboard_check, {key}) != 0; }
bool Pressed(CInstance* self, int key) { return CallReal(self, kNoOther, fn_keyboard_check_pressed, {key}) != 0; }
void Message(CInstance* self, const std::string& text) { Call(self, kNoOther, fn_show_debug_message, {text.c_str()}); }

// A burst of particles of the game's spark (and optional smoke) at a point.
void Burst(CInstance* self, double x, double y, int sparks, int smoke)
{
    double sys = GetRealOn(kObjGame, v_psys);
    Call(self, kNoOther, fn_part_particles_create, {sys, x, y, GetRealOn(kObjGame, v_spark), sparks});
    if (smoke > 0) Call(self, kNoOther, fn_part_particles_create, {sys, x, y, GetRealOn(kObjGame, v_smoke), smoke});
}

void Sound(CInstance* self, int sound, bool loop = false)
{
    Call(self, kNoOther, fn_audio_play_sound, {sound, loop ? 10 : 1, loop});
}

// ---- High-score table: a sorted list of the best five scores, kept in "highscores.ini". ----

void LoadTable(CInstance* self)
{
    double list = GetReal(self, v_hiscores);
    Call(self, kNoOther, fn_ini_open, {"highscores.ini"});
    std::string line = "high scores:";
    for (int i = 0; i < kTableSize; ++i) {
        double s = CallReal(self, kNoOther, fn_ini_read_real, {"scores", std::to_string(i + 1).c_str(), 0});
        Call(self, kNoOther, fn_ds_list_add, {list, s});
        line += " " + std::to_string(int(s));
    }
    Call(self, kNoOther, fn_ini_close);
    Message(self, line);
}

void SaveTable(CInstance* self, int score)
{
    double list = GetReal(self, v_hiscores);
    Call(self, kNoOther, fn_ds_list_add, {list, score});
    Call(self, kNoOther, fn_ds_list_sort, {list, false});
    while (CallReal(self, kNoOther, fn_ds_list_size, {list}) > kTableSize) Call(self, kNoOther, fn_ds_list_delete, {list, kTableSize});
    Call(self, kNoOther, fn_ini_open, {"highscores.ini"});
    std::string line = "high scores saved:";
    for (int i = 0; i < kTableSize; ++i) {
        double s = CallReal(self, kNoOther, fn_ds_list_find_value, {list, i});
        Call(self, kNoOther, fn_ini_write_real, {"scores", std::to_string(i + 1).c_str(), s});
        line += " " + std::to_string(int(s));
    }
    Call(self, kNoOther, fn_ini_close);
    Message(self, line);
}

// ---- The controller: waves, the pause menu, game over. ----

void SpawnWave(CInstance* self, int wave)
{
    double px = GetRealOn(kObjPlayer, v_x), py = GetRealOn(kObjPlayer, v_y);
    int count = 2 + wave * 3;
    for (int i = 0; i < count; ++i) {
        // Around the ship at a distance, outside the view, inside the arena.
        double dir = i * 360.0 / count + CallReal(self, kNoOther, fn_random, {20});
        double dist = 380 + CallReal(self, kNoOther, fn_random, {120});
        double x = px + CallReal(self, kNoOther, fn_lengthdir_x, {dist, dir});
        double y = py + CallReal(self, kNoOther, fn_lengthdir_y, {dist, dir});
        x = std::fmin(std::fmax(x, 64), kRoomWidth - 64);
        y = std::fmin(std::fmax(y, 64), kRoomHeight - 64);
        Call(self, kNoOther, fn_instance_create_depth, {x, y, 0, int(kObjEnemy)});
    }
    Message(self, "wave " + std::to_string(wave) + ": " + std::to_string(count) + " chasers");
}

void MakeParticles(CInstance* self)
{
    double sys = CallReal(self, kNoOther, fn_part_system_create);
    Call(self, kNoOther, fn_part_system_depth, {sys, -20});
    double spark = CallReal(self, kNoOther, fn_part_type_create);
    Call(self, kNoOther, fn_part_type_shape, {spark, 9});  // spark
    Call(self, kNoOther, fn_part_type_size, {spark, 0.15, 0.35, -0.004, 0});
    Call(self, kNoOther, fn_part_type_colour2, {spark, 0x40E0FF, 0x2040FF});
    Call(self, kNoOther, fn_part_type_alpha2, {spark, 1, 0});
    Call(self, kNoOther, fn_part_type_speed, {spark, 1.5, 5, -0.08, 0});
    Call(self, kNoOther, fn_part_type_direction, {spark, 0, 360, 0, 0});
    Call(self, kNoOther, fn_part_type_life, {spark, 20, 40});
    Call(self, kNoOther, fn_part_type_blend, {spark, true});
    double smoke = CallReal(self, kNoOther, fn_part_type_create);
    Call(self, kNoOther, fn_part_type_shape, {smoke, 12});  // smoke
    Call(self, kNoOther, fn_part_type_size, {smoke, 0.2, 0.5, 0.01, 0});
    Call(self, kNoOther, fn_part_type_colour2, {smoke, 0x808080, 0x303030});
    Call(self, kNoOther, fn_part_type_alpha2, {smoke, 0.6, 0});
    Call(self, kNoOther, fn_part_type_speed, {smoke, 0.3, 1.2, 0, 0});
    Call(self, kNoOther, fn_part_type_direction, {smoke, 0, 360, 0, 0});
    Call(self, kNoOther, fn_part_type_life, {smoke, 40, 70});
    Set(self, v_psys, sys);
    Set(self, v_spark, spark);
    Set(self, v_smoke, smoke);
}

// The pause menu's layout: a screen-sized node centring a panel that stacks the title and the two
// choices, laid out by flex panel nodes; the GUI draw reads the rectangles back.
void MakePauseMenu(CInstance* self)
{
    const std::string desc =
        "{\"name\": \"pause\", \"width\": " + std::to_string(kWindowWidth) + ", \"height\": " + std::to_string(kWindowHeight) +
        ", \"justifyContent\": \"center\", \"alignItems\": \"center\", \"nodes\": ["
        "{\"name\": \"menu\", \"width\": 440, \"padding\": 28, \"rowGap\": 18, \"alignItems\": \"center\", \"nodes\": ["
        "{\"name\": \"title\", \"width\": \"100%\", \"height\": 72},"
        "{\"name\": \"resume\", \"width\": \"80%\", \"height\": 52},"
        "{\"name\": \"quit\", \"width\": \"80%\", \"height\": 52}]}]}";
    RValue tree = Call(self, kNoOther, fn_json_parse, {desc.c_str()});
    Set(self, v_pause_ui, Call(self, kNoOther, fn_flexpanel_create_node, {tree}));
}

void Game_Create(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_game_Create_0");
    Set(self, v_autoplay, g_autoplay);
    // The attract mode plays the same game every time.
    Call(self, kNoOther, fn_random_set_seed, {g_autoplay ? 54 : 20261214});
    Set(self, v_score, 0);
    Set(self, v_lives, kLives);
    Set(self, v_wave, 0);
    Set(self, v_state, kPlaying);
    Set(self, v_menu, 0);
    Set(self, v_frame, 0);
    Set(self, v_cleared, 0);
    Set(self, v_banner, 0);
    Set(self, v_font, CallReal(self, kNoOther, fn_font_add_sprite_ext,
                               {int(kSprFont), " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, 0}));
    Set(self, v_hiscores, CallReal(self, kNoOther, fn_ds_list_create));
    LoadTable(self);
    Set(self, v_best, CallReal(self, kNoOther, fn_ds_list_find_value, {GetReal(self, v_hiscores), 0}));
    MakeParticles(self);
    MakePauseMenu(self);
    // Pillars the chasers plan their way round.
    const int pillars[][2] = {{320, 288}, {1248, 288}, {320, 896}, {1248, 896}, {768, 224}, {768, 960}, {480, 608}, {1088, 608}};
    for (const auto& p : pillars) Call(self, kNoOther, fn_instance_create_depth, {p[0], p[1], 5, int(kObjWall)});
    Call(self, kNoOther, fn_instance_create_depth, {kRoomWidth / 2, kRoomHeight / 2, -10, int(kObjPlayer)});
    Sound(self, kMusLoop, true);
    Call(self, kNoOther, fn_window_set_caption, {g_autoplay ? "Showcase (attract mode)" : "Showcase"});
}

void Game_Over(CInstance* self)
{
    Set(self, v_state, kOver);
    Set(self, v_frame, 0);
    int score = int(GetReal(self, v_score));
    Message(self, "game over: score " + std::to_string(score) + ", wave " + std::to_string(int(GetReal(self, v_wave))));
    SaveTable(self, score);
}

void Game_Step(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_game_Step_0");
    Set(self, v_frame, Frame(self) + 1);
    int state = int(GetReal(self, v_state));
    if (state == kPaused) {
        // The pause menu: up and down choose, enter or space takes the choice.
        int menu = int(GetReal(self, v_menu));
        if (Pressed(self, kUp) || Pressed(self, kDown) || Pressed(self, kKeyW) || Pressed(self, kKeyS)) Set(self, v_menu, 1 - menu);
        bool take = Pressed(self, kEnter) || Pressed(self, kSpace);
        if (Pressed(self, kEscape) || Pressed(self, kKeyP) || (take && menu == 0)) Set(self, v_state, kPlaying);
        else if (take && menu == 1) Call(self, kNoOther, fn_game_end);
        return;
    }
    if (state == kOver) {
        // A new game on enter or space once the table has been on screen for a moment.
        if (Frame(self) > 60 && !GetReal(self, v_autoplay) && (Pressed(self, kEnter) || Pressed(self, kSpace))) {
            Set(self, v_score, 0);
            Set(self, v_lives, kLives);
            Set(self, v_wave, 0);
            Set(self, v_state, kPlaying);
            Set(self, v_best, CallReal(self, kNoOther, fn_ds_list_find_value, {GetReal(self, v_hiscores), 0}));
            Call(self, kNoOther, fn_instance_destroy, {int(kObjEnemy)});
            Call(self, kNoOther, fn_instance_create_depth, {kRoomWidth / 2, kRoomHeight / 2, -10, int(kObjPlayer)});
        }
        return;
    }
    if (Pressed(self, kEscape) || Pressed(self, kKeyP)) {
        Set(self, v_state, kPaused);
        Set(self, v_menu, 0);
        return;
    }
    if (GetReal(self, v_lives) <= 0) {
        Game_Over(self);
        return;
    }
    if (GetReal(self, v_banner) > 0) Set(self, v_banner, GetReal(self, v_banner) - 1);
    // A wave is cleared when its last chaser is gone; the next comes after a short breath.
    if (CallReal(self, kNoOther, fn_instance_number, {int(kObjEnemy)}) == 0 &&
        CallReal(self, kNoOther, fn_instance_exists, {int(kObjPlayer)})) {
        int wave = int(GetReal(self, v_wave));
        if (wave > 0 && GetReal(self, v_cleared) < wave) {
            Set(self, v_cleared, wave);
            Set(self, v_score, GetReal(self, v_score) + 100 * wave);
            Set(self, v_banner, 90);
            Message(self, "wave " + std::to_string(wave) + " cleared, score " + std::to_string(int(GetReal(self, v_score))));
        }
        if (GetReal(self, v_banner) <= 30) {
            Set(self, v_wave, wave + 1);
            SpawnWave(self, wave + 1);
        }
    }
}

// Text in the bitmap font at twice its size.
void DrawText(CInstance* self, double x, double y, const std::string& s, double scale = 1)
{
    Call(self, kNoOther, fn_draw_text_transformed, {x, y, s.c_str(), scale, scale, 0});
}

void Game_DrawGui(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_game_Draw_64");
    Call(self, kNoOther, fn_draw_set_font, {GetReal(self, v_font)});
    Call(self, kNoOther, fn_draw_set_colour, {0xFFFFFF});
    Call(self, kNoOther, fn_draw_set_halign, {0});
    int score = int(GetReal(self, v_score)), best = int(GetReal(self, v_best));
    DrawText(self, 24, 20, "SCORE " + std::to_string(score), 2);
    DrawText(self, 24, 60, "WAVE " + std::to_string(int(GetReal(self, v_wave))), 1.5);
    Call(self, kNoOther, fn_draw_set_halign, {2});
    DrawText(self, kWindowWidth - 24, 20, "BEST " + std::to_string(std::max(score, best)), 2);
    Call(self, kNoOther, fn_draw_set_halign, {0});
    // Lives as small ships.
    int lives = int(GetReal(self, v_lives));
    for (int i = 0; i < lives; ++i)
        Call(self, kNoOther, fn_draw_sprite_ext, {int(kSprShip), 0, 40 + i * 40, kWindowHeight - 36, 1.2, 1.2, 90, 0xFFFFFF, 1});
    if (GetReal(self, v_autoplay)) DrawText(self, 24, 96, "ATTRACT MODE", 1);
    Call(self, kNoOther, fn_draw_set_halign, {1});
    int state = int(GetReal(self, v_state));
    if (state == kPlaying && GetReal(self, v_banner) > 0)
        DrawText(self, kWindowWidth / 2, 200, "WAVE " + std::to_string(int(GetReal(self, v_cleared))) + " CLEARED", 3);
    if (state == kPaused) {
        // The pause menu: its panels laid out by flex panel nodes, each drawn in its rectangle.
        RValue root = Get(self, v_pause_ui);
        Call(self, kNoOther, fn_flexpanel_calculate_layout, {root, kWindowWidth, kWindowHeight, 1});
        const int menu = int(GetReal(self, v_menu));
        struct Box {
            double x0, y0, x1, y1;
        };
        auto box = [&](const char* name) {
            RValue node = Call(self, kNoOther, fn_flexpanel_node_get_child, {root, name});
            RValue pos = Call(self, kNoOther, fn_flexpanel_node_layout_get_position, {node, false});
            const double l = CallReal(self, kNoOther, fn_struct_get, {pos, "left"});
            const double t = CallReal(self, kNoOther, fn_struct_get, {pos, "top"});
            return Box{l, t, l + CallReal(self, kNoOther, fn_struct_get, {pos, "width"}) - 1,
                       t + CallReal(self, kNoOther, fn_struct_get, {pos, "height"}) - 1};
        };
        const Box panel = box("menu"), title = box("title");
        Call(self, kNoOther, fn_draw_set_alpha, {0.7});
        Call(self, kNoOther, fn_draw_set_colour, {0x301808});
        Call(self, kNoOther, fn_draw_rectangle, {panel.x0, panel.y0, panel.x1, panel.y1, false});
        Call(self, kNoOther, fn_draw_set_alpha, {1});
        Call(self, kNoOther, fn_draw_set_colour, {0xFFD080});
        Call(self, kNoOther, fn_draw_rectangle, {panel.x0, panel.y0, panel.x1, panel.y1, true});
        Call(self, kNoOther, fn_draw_set_colour, {0xFFFFFF});
        // Texts are centred in their boxes (the font's glyphs are kGlyphHeight high at scale 1).
        DrawText(self, (title.x0 + title.x1 + 1) / 2, (title.y0 + title.y1 + 1) / 2 - kGlyphHeight * 1.5, "PAUSED", 3);
        const char* names[2] = {"resume", "quit"};
        const char* labels[2] = {"RESUME", "QUIT"};
        for (int i = 0; i < 2; ++i) {
            const Box b = box(names[i]);
            const bool chosen = menu == i;
            Call(self, kNoOther, fn_draw_set_colour, {chosen ? 0x40FFFF : 0x806040});
            Call(self, kNoOther, fn_draw_rectangle, {b.x0, b.y0, b.x1, b.y1, true});
            Call(self, kNoOther, fn_draw_set_colour, {chosen ? 0x40FFFF : 0xA0A0A0});
            DrawText(self, (b.x0 + b.x1 + 1) / 2, (b.y0 + b.y1 + 1) / 2 - kGlyphHeight, labels[i], 2);
        }
    }
    if (state == kOver) {
        Call(self, kNoOther, fn_draw_set_alpha, {0.75});
        Call(self, kNoOther, fn_draw_set_colour, {0x100808});
        Call(self, kNoOther, fn_draw_rectangle, {kWindowWidth / 2 - 260, 140, kWindowWidth / 2 + 260, 600, false});
        Call(self, kNoOther, fn_draw_set_alpha, {1});
        Call(self, kNoOther, fn_draw_set_colour, {0x4040FF});
        DrawText(self, kWindowWidth / 2, 170, "GAME OVER", 4);
        Call(self, kNoOther, fn_draw_set_colour, {0xFFFFFF});
        DrawText(self, kWindowWidth / 2, 260, "HIGH SCORES", 2);
        double list = GetReal(self, v_hiscores);
        bool marked = false;
        for (int i = 0; i < kTableSize; ++i) {
            int s = int(CallReal(self, kNoOther, fn_ds_list_find_value, {list, i}));
            bool mine = !marked && s == score && score > 0;
            marked = marked || mine;
            Call(self, kNoOther, fn_draw_set_colour, {mine ? 0x40FFFF : 0xFFFFFF});
            DrawText(self, kWindowWidth / 2, 310 + i * 40, std::to_string(i + 1) + ".  " + std::to_string(s), 2);
        }
        Call(self, kNoOther, fn_draw_set_colour, {0xA0A0A0});
        if (!GetReal(self, v_autoplay)) DrawText(self, kWindowWidth / 2, 530, "PRESS ENTER TO PLAY AGAIN", 1.5);
    }
    Call(self, kNoOther, fn_draw_set_colour, {0xFFFFFF});
    Call(self, kNoOther, fn_draw_set_halign, {0});
}

void Game_CleanUp(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_game_CleanUp_0");
    // A game left while still being played (the window closed, Quit in the pause menu) enters its
    // score in the table too; a finished one did at its game over.
    const int score = int(GetReal(self, v_score));
    if (int(GetReal(self, v_state)) != kOver && score > 0) SaveTable(self, score);
    Call(self, kNoOther, fn_ds_list_destroy, {GetReal(self, v_hiscores)});
    Call(self, kNoOther, fn_part_type_destroy, {GetReal(self, v_spark)});
    Call(self, kNoOther, fn_part_type_destroy, {GetReal(self, v_smoke)});
    Call(self, kNoOther, fn_part_system_destroy, {GetReal(self, v_psys)});
}

// ---- The ship. ----

void Player_Create(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_player_Create_0");
    Set(self, v_cooldown, 0);
    Set(self, v_invuln, kInvulnFrames);
    Set(self, v_facing, 90);
    Set(self, v_frame, 0);
}

// The attract mode's pilot: circles the middle of the arena, swerves away from a chaser that
// comes close, and fires at the nearest one. It grows careless as it flies, so a run of 1,800
// frames sees waves cleared, lives lost and the game end.
void Autopilot(CInstance* self, double* mx, double* my, double* aim, bool* fire)
{
    double x = GetReal(self, v_x), y = GetReal(self, v_y), t = Frame(self);
    double angle = t * 0.9;
    double cx = kRoomWidth / 2 + CallReal(self, kNoOther, fn_lengthdir_x, {260, angle});
    double cy = kRoomHeight / 2 + CallReal(self, kNoOther, fn_lengthdir_y, {200, angle});
    double dir = CallReal(self, kNoOther, fn_point_direction, {x, y, cx, cy});
    double dist = CallReal(self, kNoOther, fn_point_distance, {x, y, cx, cy});
    *mx = dist > 4 ? CallReal(self, kNoOther, fn_lengthdir_x, {1, dir}) : 0;
    *my = dist > 4 ? CallReal(self, kNoOther, fn_lengthdir_y, {1, dir}) : 0;
    *fire = false;
    RValue nearest = Call(self, kNoOther, fn_instance_nearest, {x, y, int(kObjEnemy)});
    double id = RValue_ToReal(&nearest);
    if (id > 0) {
        int32_t target = int32_t(id);
        double ex = GetRealOn(target, v_x), ey = GetRealOn(target, v_y);
        double d = CallReal(self, kNoOther, fn_point_distance, {x, y, ex, ey});
        *aim = CallReal(self, kNoOther, fn_point_direction, {x, y, ex, ey});
        // Its attention runs out over its first 1,000 frames: its reach shrinks and it stops
        // swerving, so the chasers catch it.
        double attention = std::fmax(0.0, 1.0 - t / 1000.0);
        *fire = d < 40 + 380 * attention;
        if (attention < 0.25) *mx = *my = 0;  // it has stopped flying
        else if (attention > 0.4 && d < 110) {
            *mx = -CallReal(self, kNoOther, fn_lengthdir_x, {1, *aim});
            *my = -CallReal(self, kNoOther, fn_lengthdir_y, {1, *aim});
        }
    }
}

// The player's controls: a direction (each axis -1..1) and the fire button. The keyboard only for
// now; a gamepad's left stick and face button join here (added to the same three values) once the
// runner has its gamepad built-ins.
// Pad codes: the left stick's axes and the bottom face button.
constexpr int kPadAxisLeftH = 32785, kPadAxisLeftV = 32786, kPadFace1 = 32769;
constexpr int kPadSlots = 12;

void ReadControls(CInstance* self, double* mx, double* my, bool* fire)
{
    *mx = double(Key(self, kRight) || Key(self, kKeyD)) - double(Key(self, kLeft) || Key(self, kKeyA));
    *my = double(Key(self, kDown) || Key(self, kKeyS)) - double(Key(self, kUp) || Key(self, kKeyW));
    *fire = Key(self, kSpace);
    // The first connected pad steers with its left stick (past its dead zone) and fires with its
    // bottom face button; the keys win where both are used.
    for (int pad = 0; pad < kPadSlots; ++pad) {
        if (!CallReal(self, kNoOther, fn_gamepad_is_connected, {pad})) continue;
        if (*mx == 0 && *my == 0) {
            *mx = CallReal(self, kNoOther, fn_gamepad_axis_value, {pad, kPadAxisLeftH});
            // The vertical axis reads up as -1 on every pad: down the room is +y.
            *my = CallReal(self, kNoOther, fn_gamepad_axis_value, {pad, kPadAxisLeftV});
        }
        if (CallReal(self, kNoOther, fn_gamepad_button_check, {pad, kPadFace1})) *fire = true;
        break;
    }
}

void Player_Step(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_player_Step_0");
    if (State() != kPlaying) return;
    Set(self, v_frame, Frame(self) + 1);
    double mx = 0, my = 0, aim = GetReal(self, v_facing);
    bool fire = false;
    if (GetRealOn(kObjGame, v_autoplay) != 0) {
        Autopilot(self, &mx, &my, &aim, &fire);
    } else {
        ReadControls(self, &mx, &my, &fire);
        if (mx != 0 || my != 0) aim = CallReal(self, kNoOther, fn_point_direction, {0, 0, mx, my});
    }
    double len = std::sqrt(mx * mx + my * my);
    if (len > 0) {
        mx = mx / len * kShipSpeed;
        my = my / len * kShipSpeed;
    }
    // Move axis by axis so the ship slides along a pillar instead of sticking to it.
    double x = GetReal(self, v_x), y = GetReal(self, v_y);
    double nx = std::fmin(std::fmax(x + mx, 16), kRoomWidth - 16);
    if (!CallReal(self, kNoOther, fn_place_meeting, {nx, y, int(kObjWall)})) x = nx;
    double ny = std::fmin(std::fmax(y + my, 16), kRoomHeight - 16);
    if (!CallReal(self, kNoOther, fn_place_meeting, {x, ny, int(kObjWall)})) y = ny;
    Set(self, v_x, x);
    Set(self, v_y, y);
    Set(self, v_facing, aim);
    Set(self, v_image_angle, aim);
    double cooldown = GetReal(self, v_cooldown);
    if (cooldown > 0) Set(self, v_cooldown, cooldown - 1);
    else if (fire) {
        double sx = x + CallReal(self, kNoOther, fn_lengthdir_x, {14, aim});
        double sy = y + CallReal(self, kNoOther, fn_lengthdir_y, {14, aim});
        RValue shot = Call(self, kNoOther, fn_instance_create_depth, {sx, sy, -5, int(kObjShot)});
        int32_t id = RValue_ToInt32(&shot);
        SetOn(id, v_vx, CallReal(self, kNoOther, fn_lengthdir_x, {kShotSpeed, aim}));
        SetOn(id, v_vy, CallReal(self, kNoOther, fn_lengthdir_y, {kShotSpeed, aim}));
        Set(self, v_cooldown, kShotCooldown);
        Sound(self, kSndShoot);
    }
    double invuln = GetReal(self, v_invuln);
    if (invuln > 0) Set(self, v_invuln, invuln - 1);
}

void Player_HitEnemy(CInstance* self, CInstance* other)
{
    SC_UNIT("vxl_Object_obj_player_Collision_2");
    if (State() != kPlaying || GetReal(self, v_invuln) > 0) return;
    double x = GetReal(self, v_x), y = GetReal(self, v_y);
    Burst(self, x, y, 60, 20);
    Sound(self, kSndLose);
    Call(other, kNoOther, fn_instance_destroy);
    int lives = int(GetRealOn(kObjGame, v_lives)) - 1;
    SetOn(kObjGame, v_lives, lives);
    Message(self, "ship lost, " + std::to_string(lives) + " left");
    if (lives <= 0) {
        // The controller sees no life left and runs the game over (its table and ini file).
        Call(self, kNoOther, fn_instance_destroy);
    } else {
        Set(self, v_invuln, kInvulnFrames);
    }
}

void Player_Draw(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_player_Draw_0");
    // Blinks while it cannot be hit.
    double invuln = GetReal(self, v_invuln);
    if (invuln > 0 && int(invuln / 6) % 2 == 1) return;
    Call(self, kNoOther, fn_draw_self);
}

// ---- The chasers. ----

void Enemy_Create(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_enemy_Create_0");
    double wave = GetRealOn(kObjGame, v_wave);
    Set(self, v_speed, 1.1 + 0.35 * wave + CallReal(self, kNoOther, fn_random, {0.6}));
    Set(self, v_image_speed, 0.15);
    Set(self, v_life, 1 + (wave >= 3 ? 1 : 0));
}

void Enemy_Step(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_enemy_Step_0");
    if (State() != kPlaying) return;
    if (!CallReal(self, kNoOther, fn_instance_exists, {int(kObjPlayer)})) return;
    double px = GetRealOn(kObjPlayer, v_x), py = GetRealOn(kObjPlayer, v_y);
    // Planned steps towards the ship that go round the solid pillars.
    Call(self, kNoOther, fn_mp_potential_step, {px, py, GetReal(self, v_speed), false});
}

// ---- The shots. ----

void Shot_Create(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_shot_Create_0");
    Set(self, v_life, kShotLife);
    Set(self, v_vx, 0);
    Set(self, v_vy, 0);
}

void Shot_Step(CInstance* self, CInstance*)
{
    SC_UNIT("vxl_Object_obj_shot_Step_0");
    if (State() != kPlaying) return;
    double x = GetReal(self, v_x) + GetReal(self, v_vx), y = GetReal(self, v_y) + GetReal(self, v_vy);
    Set(self, v_x, x);
    Set(self, v_y, y);
    double life = GetReal(self, v_life) - 1;
    Set(self, v_life, life);
    if (life <= 0 || x < 0 || y < 0 || x > kRoomWidth || y > kRoomHeight ||
        CallReal(self, kNoOther, fn_place_meeting, {x, y, int(kObjWall)})) {
        Burst(self, x, y, 4, 0);
        Call(self, kNoOther, fn_instance_destroy);
    }
}

void Shot_HitEnemy(CInstance* self, CInstance* other)
{
    SC_UNIT("vxl_Object_obj_shot_Collision_2");
    double x = GetReal(self, v_x), y = GetReal(self, v_y);
    Call(self, kNoOther, fn_instance_destroy);
    double life = GetReal(other, v_life) - 1;
    Set(other, v_life, life);
    Sound(self, kSndHit);
    if (life > 0) {
        Burst(self, x, y, 10, 0);
        return;
    }
    Burst(self, GetReal(other, v_x), GetReal(other, v_y), 40, 12);
    Call(other, kNoOther, fn_instance_destroy);
    SetOn(kObjGame, v_score, GetRealOn(kObjGame, v_score) + 10 * GetRealOn(kObjGame, v_wave));
}

#define SHOWCASE_UNIT_ENTRY(obj, number, event, type, subtype, fn) \
    {"vxl_Object_" #obj "_" #event "_" #subtype, reinterpret_cast<void*>(&fn), nullptr},
CompiledFunctionEntry g_units[] = {SHOWCASE_UNITS(SHOWCASE_UNIT_ENTRY)};

// The step units' pass forms (the walk over an object's instances enters each once per run).
template <int Type, CompiledEventFn Unit>
constexpr CompiledPassFn StepPass()
{
    if constexpr (Type == 3) return &Code_EventPass<Unit>;
    else return nullptr;
}
#define SHOWCASE_UNIT_PASS(obj, number, event, type, subtype, fn) StepPass<type, &fn>(),
CompiledPassFn g_unitPasses[] = {SHOWCASE_UNITS(SHOWCASE_UNIT_PASS)};

ScriptTraceFrame* g_traceHead = nullptr;

void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    Contract_FillLink(link, g_units, int32_t(sizeof g_units / sizeof g_units[0]), g_unitPasses, &g_traceHead);
}

}  // namespace

void Showcase_SetAutoplay(bool on) { g_autoplay = on; }

// Tops the arena up to the crowd asked for, around the ship, and keeps the ship from being hit.
void Showcase_Crowd(CInstance* game, int enemies, int particles)
{
    if (!CallReal(game, kNoOther, fn_instance_exists, {int(kObjPlayer)})) return;
    SetOn(kObjPlayer, v_invuln, 2);
    double px = GetRealOn(kObjPlayer, v_x), py = GetRealOn(kObjPlayer, v_y);
    for (int n = int(CallReal(game, kNoOther, fn_instance_number, {int(kObjEnemy)})); n < enemies; ++n) {
        double x = std::fmin(std::fmax(px - 400 + CallReal(game, kNoOther, fn_random, {800}), 32), kRoomWidth - 32);
        double y = std::fmin(std::fmax(py - 300 + CallReal(game, kNoOther, fn_random, {600}), 32), kRoomHeight - 32);
        Call(game, kNoOther, fn_instance_create_depth, {x, y, 0, int(kObjEnemy)});
    }
    double sys = GetReal(game, v_psys);
    int alive = int(CallReal(game, kNoOther, fn_part_particles_count, {sys}));
    for (int n = alive; n < particles; n += 50)
        Call(game, kNoOther, fn_part_particles_create,
             {sys, px - 300 + CallReal(game, kNoOther, fn_random, {600}), py - 160 + CallReal(game, kNoOther, fn_random, {320}),
              GetReal(game, v_spark), 50});
}

void Showcase_RegisterLink() { CompiledCodeLink_Register(&CompiledCodeLink_Fill); }

}  // namespace showcase
