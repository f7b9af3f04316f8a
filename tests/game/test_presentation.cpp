// The camera, frame-rate and in-view scripts, called as the game's units call them on the stand-in
// data file loaded in this process (view 0's camera, the ini built-ins and the globals are the
// game's own). Expected values are worked out by hand from the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "host/window/Window.h"
#include "runner/code/Exceptions.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/run/FramePacing.h"
#include "runner/variable/Variable_Global.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
using game::CallFn;

game::Builtin p_view_get_camera("view_get_camera"), p_camera_get_view_width("camera_get_view_width");
game::Builtin p_camera_get_view_height("camera_get_view_height"), p_camera_set_view_size("camera_set_view_size");
game::Builtin p_array_create("array_create"), p_array_push("array_push"), p_array_length("array_length");
game::Builtin p_ini_open("ini_open"), p_ini_read_string("ini_read_string"), p_ini_close("ini_close");
game::Builtin p_instance_create_depth("instance_create_depth"), p_instance_destroy("instance_destroy");
game::Builtin p_file_exists("file_exists"), p_file_delete("file_delete"), p_struct_get("struct_get");
game::Builtin p_window_get_height("window_get_height");
const game::Global &p_resolucao = game::camera::resolucao, &p_cam_zoom = game::camera::cam_zoom;
const game::Global &p_ps_array = game::camera::ps_array, &p_in_view = game::depth::depth_instances_in_view;
const game::Global &p_fps_atual = game::fps::fps_atual, &p_fps_mult = game::fps::fps_multiplicador;
const game::Global &p_cooldown = game::fps::fps_auto_cooldown, &p_teto = game::fps::fps_auto_teto_in_room;
const game::Global &p_fps_auto = game::fps::fps_auto;
game::Variable p_display_w("display_w"), p_display_h("display_h"), p_previa("resolucao_previa"), p_cam_w("cam_w");
game::Variable p_cam_h("cam_h"), p_x("x"), p_y("y"), p_mask("mask_index"), p_minha("pseudo_cutscene_array_minha");
game::Variable p_room_width("room_width"), p_room_height("room_height");
game::Global p_player_get_instancia("player_get_instancia");
game::Builtin p_camera_get_view_x("camera_get_view_x"), p_camera_get_view_y("camera_get_view_y");
game::Variable p_alarm("alarm");
game::Global p_ps_ativo("pseudo_cutscene_ativo");
game::Variable p_id("id"), p_visible("visible"), p_paralaxe("obj_paralaxe"), p_ac("ac_pseudo_cutscene"), p_cam_angle("cam_angle");

class Presentation : public GameFixture {
protected:
    static RValue Cam() { return game::Call(Self(), nullptr, p_view_get_camera, {0}); }
    static double ViewW() { return game::CallReal(Self(), nullptr, p_camera_get_view_width, {Cam()}); }
    static double ViewH() { return game::CallReal(Self(), nullptr, p_camera_get_view_height, {Cam()}); }
    // The camera object's Create: the next adaptation always applies.
    static void FreshCamera()
    {
        game::Set(Self(), p_display_w, 0);
        game::Set(Self(), p_display_h, 0);
        game::Set(Self(), p_previa, 0);
    }
    static int32_t Length(const RValue& a) { return int32_t(game::CallReal(Self(), nullptr, p_array_length, {a})); }
};

// Codes of the table, a text spelling one, an integer code (as enumerations hold it), and codes
// outside it (the window, 1280 x 720 headless).
TEST_F(Presentation, ResolutionCodesGiveTheViewOfTheirAspectClass)
{
    const auto int64 = [](int64_t n) {
        RValue v;
        RValue_SetInt64(&v, n);
        return v;
    };
    const struct {
        Arg code;
        double w, h;
        bool replaced;
    } cases[] = {{"1004", 2560, 1440, false}, {1001, 3440, 1440, false}, {"1006", 2560, 1600, false},
                 {"1007", 2560, 1600, false}, {1000, 2560, 1440, false}, {"1100", 2560, 1440, false},
                 {int64(1006), 2560, 1600, false}, {int64(1001), 3440, 1440, false},
                 {"abc", 2560, 1440, true},   {999, 2560, 1440, true}};
    for (const auto& c : cases) {
        game::SetGlobal(p_resolucao, c.code);
        FreshCamera();
        Fn(&game::camera_set_responsividade_de_tela);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(ViewW(), c.w);
        EXPECT_EQ(ViewH(), c.h);
        EXPECT_EQ(game::GetGlobalReal(game::xMAX), c.w);
        EXPECT_EQ(game::GetGlobalReal(game::yMEIO), c.h / 2);
        EXPECT_EQ(game::GetReal(Self(), p_cam_w), c.w);
        const RValue now = game::GetGlobal(p_resolucao);
        if (c.replaced) {
            EXPECT_EQ(RValue_Kind(&now), VALUE_REAL);
            EXPECT_EQ(game::Real(now), 1100);
        }
    }
    // "abc" was never written back: the settings file holds no code.
    game::SetGlobal(p_resolucao, "abc");
    FreshCamera();
    Fn(&game::camera_set_responsividade_de_tela);
    game::Call(Self(), nullptr, p_ini_open, {"config_tiko.ini"});
    EXPECT_STREQ(game::Text(game::Call(Self(), nullptr, p_ini_read_string, {"imagem", "resolucao", "none"})), "none");
    game::Call(Self(), nullptr, p_ini_close);
    // Unchanged display and code: the second call leaves the view alone.
    game::Call(Self(), nullptr, p_camera_set_view_size, {Cam(), 100, 100});
    Fn(&game::camera_set_responsividade_de_tela);
    EXPECT_EQ(ViewW(), 100);
    // The re-centre flag puts the caller at the view's centre; an integer 1 is as true.
    game::SetGlobal(p_resolucao, "1006");
    Fn(&game::camera_set_responsividade_de_tela, {true});
    EXPECT_EQ(game::GetReal(Self(), p_x), 1280);
    EXPECT_EQ(game::GetReal(Self(), p_y), 800);
    game::SetGlobal(p_resolucao, 1001);
    Fn(&game::camera_set_responsividade_de_tela, {int64(1)});
    EXPECT_EQ(game::GetReal(Self(), p_x), 1720);
    EXPECT_EQ(game::GetReal(Self(), p_y), 720);
}

// Under the window's own code a window minimised to no height has no aspect: the view keeps the
// size it had, and the camera step goes on with it (no NaN reaches the view or the globals).
TEST_F(Presentation, AWindowWithoutHeightKeepsTheLastView)
{
    const auto resize = [](int32_t w, int32_t h) {
        WindowEvent e;
        e.type = WindowEvent::kResize;
        e.width = w;
        e.height = h;
        Run_GetWindow()->PostEvent(e);
        Run_ProcessMessages();
    };
    game::SetGlobal(p_resolucao, "1100");
    FreshCamera();
    resize(1000, 1000);  // square: the view is 2560 wide and as high
    Fn(&game::camera_set_responsividade_de_tela);
    ASSERT_EQ(ViewW(), 2560);
    ASSERT_EQ(ViewH(), 2560);
    resize(1000, 0);
    ASSERT_EQ(game::CallReal(Self(), nullptr, p_window_get_height), 0);
    FreshCamera();  // the next adaptation would apply whatever it found
    game::Set(Self(), p_x, 3000);
    game::Set(Self(), p_y, 2000);
    Fn(&game::camera_update, {true});
    EXPECT_EQ(ViewW(), 2560);
    EXPECT_EQ(ViewH(), 2560);
    EXPECT_EQ(game::GetGlobalReal(game::xMAX), 2560);
    EXPECT_EQ(game::GetGlobalReal(game::yMEIO), 1280);
    EXPECT_EQ(game::GetReal(Self(), p_display_h), 0);  // the minimised size was not taken as the display's
    EXPECT_EQ(game::CallReal(Self(), nullptr, p_camera_get_view_x, {Cam()}), 3000 - 1280);
    EXPECT_EQ(game::CallReal(Self(), nullptr, p_camera_get_view_y, {Cam()}), 2000 - 1280);
    EXPECT_EQ(game::GetGlobalReal(game::cam_x), 3000);
    EXPECT_EQ(game::GetGlobalReal(game::borda_bottom), 2000 + 3 * 2560);
    // Restored: the window's aspect applies again (1280 x 720 is the headless window's own).
    resize(1280, 720);
    Fn(&game::camera_update, {true});
    EXPECT_EQ(ViewW(), 2560);
    EXPECT_EQ(ViewH(), 1440);
    EXPECT_EQ(game::GetReal(Self(), p_display_h), 720);
}

TEST_F(Presentation, SetResolucaoStoresTheCodeOnlyWhenAsked)
{
    game::Call(Self(), nullptr, p_file_delete, {"config_tiko.ini"});
    Fn(&game::set_resolucao, {"1005"});
    EXPECT_EQ(game::CallReal(Self(), nullptr, p_file_exists, {"config_tiko.ini"}), 0);
    EXPECT_STREQ(game::Text(game::GetGlobal(p_resolucao)), "1005");
    Fn(&game::set_resolucao, {1005, true});
    game::Call(Self(), nullptr, p_ini_open, {"config_tiko.ini"});
    EXPECT_STREQ(game::Text(game::Call(Self(), nullptr, p_ini_read_string, {"imagem", "resolucao", ""})), "1005");
    game::Call(Self(), nullptr, p_ini_close);
    game::Call(Self(), nullptr, p_file_delete, {"config_tiko.ini"});
}

TEST_F(Presentation, FpsSetFixedRatesAndTheAutomaticSteps)
{
    auto reset = [](double atual, double cooldown, double teto) {
        game::SetGlobal(p_fps_atual, atual);
        game::SetGlobal(p_fps_mult, 60 / atual);
        game::SetGlobal(p_cooldown, cooldown);
        game::SetGlobal(p_teto, teto);
    };
    reset(60, 0, 240);
    Fn(&game::fps_set, {30});
    EXPECT_EQ(game::GetGlobalReal(p_fps_mult), 2);
    EXPECT_EQ(game::GetGlobalReal(p_cooldown), 0);
    EXPECT_EQ(game::GetGlobalReal(p_fps_auto), 0);
    Fn(&game::fps_set, {30});
    EXPECT_EQ(game::GetGlobalReal(p_cooldown), 1);
    // The rate is compared as a value: a numeric text names its rate; anything that names none
    // (left out, a word, an array) is the automatic mode, which waits here (cooldown 0).
    reset(60, 0, 240);
    Fn(&game::fps_set, {"30"});
    EXPECT_EQ(game::GetGlobalReal(p_fps_atual), 30);
    EXPECT_EQ(game::GetGlobalReal(p_fps_auto), 0);
    for (const game::Arg& other : {game::Arg(RValue{}), game::Arg("abc"), game::Arg(game::Call(Self(), nullptr, p_array_create, {1}))}) {
        reset(60, 0, 240);
        Fn(&game::fps_set, {other});
        EXPECT_EQ(game::GetGlobalReal(p_fps_auto), 1);
        EXPECT_EQ(game::GetGlobalReal(p_fps_atual), 60);
        EXPECT_EQ(game::GetGlobalReal(p_cooldown), 1);
    }
    // Automatic mode: no frames run here, so the measured rate is 0 and every re-examination steps down.
    const struct {
        double atual, cooldown, teto, rate, teto_after;
    } cases[] = {
        {60, 0, 240, 60, 240},     // cooldown not above the rate: no move
        {60, 61, 240, 40, 40},     // down, the ceiling follows
        {240, 241, 240, 165, 165}, // down from the top
        {25, 26, 240, 25, 25},     // the bottom stays, the ceiling comes down to it
    };
    for (const auto& c : cases) {
        reset(c.atual, c.cooldown, c.teto);
        Fn(&game::fps_set, {-1});
        SCOPED_TRACE(c.atual);
        EXPECT_EQ(game::GetGlobalReal(p_fps_atual), c.rate);
        EXPECT_EQ(game::GetGlobalReal(p_teto), c.teto_after);
        EXPECT_EQ(game::GetGlobalReal(p_fps_auto), 1);
        EXPECT_NEAR(game::GetGlobalReal(p_fps_mult), 60 / c.rate, 1e-12);
    }
    // A measured rate: the target is 1.2 times it; the step up needs the ceiling above the rate above.
    static int32_t measured = 0;
    BuiltinFrameStats stats;
    stats.framesLastSecond = [] { return measured; };
    Variable_BuiltIn_SetFrameStats(stats);
    const struct {
        double atual, teto;
        int32_t fps;
        double rate, teto_after;
    } measuredCases[] = {
        {60, 240, 45, 40, 40},    // target 54: down
        {60, 240, 60, 90, 240},   // target 72: up, the ceiling stays
        {60, 90, 60, 60, 90},     // the ceiling is not above 90: no move
        {165, 240, 160, 165, 240},// target 192: no down, and 240 is not above 240
        {240, 240, 300, 240, 240},// the top never climbs
        {25, 240, 15, 25, 25},    // the bottom stays
    };
    for (const auto& c : measuredCases) {
        measured = c.fps;
        reset(c.atual, c.atual + 1, c.teto);
        Fn(&game::fps_set, {-1});
        SCOPED_TRACE(c.atual * 1000 + c.fps);
        EXPECT_EQ(game::GetGlobalReal(p_fps_atual), c.rate);
        EXPECT_EQ(game::GetGlobalReal(p_teto), c.teto_after);
        EXPECT_EQ(game::GetGlobalReal(p_cooldown), c.rate == c.atual ? c.atual + 2 : 0);
    }
    stats.framesLastSecond = [] { return g_FramePacer.GetFPS(); };
    stats.frameRate = DebugOverlay_GetFrameRate;
    Variable_BuiltIn_SetFrameStats(stats);

    reset(30, 500, 240);
    Fn(&game::fps_set, {30});
    EXPECT_EQ(game::GetGlobalReal(p_cooldown), 500);  // stops counting at 500
    // Saving in automatic mode stores -1, at a fixed rate the rate.
    Fn(&game::fps_set, {-1, true});
    game::Call(Self(), nullptr, p_ini_open, {"config_tiko.ini"});
    EXPECT_STREQ(game::Text(game::Call(Self(), nullptr, p_ini_read_string, {"fps", "fps", ""})), "-1.000000");
    game::Call(Self(), nullptr, p_ini_close);
    Fn(&game::fps_set, {144, true});
    game::Call(Self(), nullptr, p_ini_open, {"config_tiko.ini"});
    EXPECT_STREQ(game::Text(game::Call(Self(), nullptr, p_ini_read_string, {"fps", "fps", ""})), "144.000000");
    game::Call(Self(), nullptr, p_ini_close);
    game::Call(Self(), nullptr, p_file_delete, {"config_tiko.ini"});
    reset(60, 0, 240);
    Fn(&game::fps_set, {60});
}

TEST_F(Presentation, GradientZoomAndAngles)
{
    RValue points = game::Call(Self(), nullptr, p_array_create, {0});
    for (auto [x, v] : {std::pair{0, 1}, {100, 2}}) {
        RValue p = game::Call(Self(), nullptr, p_array_create, {0});
        game::SetElement(p, 0, x), game::SetElement(p, 1, 0), game::SetElement(p, 2, v);
        game::Call(Self(), nullptr, p_array_push, {points, p});
    }
    EXPECT_NEAR(Real(&game::CalcularGradiente, {points, 25, 0}), 1.25, 1e-12);
    EXPECT_EQ(Real(&game::CalcularGradiente, {points, 100, 0}), 2);
    EXPECT_EQ(Real(&game::CalcularGradiente, {game::Call(Self(), nullptr, p_array_create, {0}), 5, 5}), 1);
    // Each value is multiplied by its weight 1 / d: at (17, 0) between the values 1 and 3 that is
    // exactly 1.34, where dividing each value by its distance gives 1.3399999999999999.
    RValue uneven = game::Call(Self(), nullptr, p_array_create, {0});
    for (auto [x, v] : {std::pair{0, 1}, {100, 3}}) {
        RValue p = game::Call(Self(), nullptr, p_array_create, {0});
        game::SetElement(p, 0, x), game::SetElement(p, 1, 0), game::SetElement(p, 2, v);
        game::Call(Self(), nullptr, p_array_push, {uneven, p});
    }
    EXPECT_EQ(Real(&game::CalcularGradiente, {uneven, 17, 0}), 1.34);

    const std::pair<double, double> angles[] = {{190, -170}, {-190, 170}, {540, 180}, {-180, -180}, {725, 5}, {1000190, 110}};
    for (auto [in, out] : angles) EXPECT_EQ(Real(&game::angle_180, {in}), out) << in;
    // An angle too large for whole turns to come off one by one still comes into range; an infinite
    // one has no angle; one left out stays undefined.
    const double huge = Real(&game::angle_180, {1e300});
    EXPECT_TRUE(huge >= -180 && huge <= 180) << huge;
    EXPECT_TRUE(std::isnan(Real(&game::angle_180, {HUGE_VAL})));
    const RValue none = Fn(&game::angle_180);
    EXPECT_EQ(RValue_Kind(&none), VALUE_UNDEFINED);

    // The zoom kept as it is and applied to the base size.
    game::Set(Self(), p_cam_w, 2560);
    game::Set(Self(), p_cam_h, 1440);
    game::SetGlobal(p_cam_zoom, 1.5);
    Fn(&game::zoom_camera, {true});
    EXPECT_EQ(ViewW(), 3840);
    EXPECT_EQ(ViewH(), 2160);
    EXPECT_EQ(game::GetGlobalReal(game::xMEIO), 1920);
    game::SetGlobal(p_cam_zoom, 1);
}

TEST_F(Presentation, PseudoCutsceneFramesTheOwnersStepsWithTheCamera)
{
    RValue step = Fn(&game::pseudo_cutscene_create_step, {10, 20, 270, 1, 1, 0, 0, 2, 1});
    EXPECT_EQ(game::Real(game::Call(Self(), nullptr, p_struct_get, {step, "angle_destino"})), -90);
    EXPECT_EQ(game::Real(game::Call(Self(), nullptr, p_struct_get, {step, "path"})), -4);
    // Arguments left out are undefined fields, the angle's included.
    const RValue bare = Fn(&game::pseudo_cutscene_create_step, {10, 20});
    for (const char* field : {"angle_destino", "zoom_destino", "timer_no_destino"}) {
        const RValue v = game::Call(Self(), nullptr, p_struct_get, {bare, field});
        EXPECT_EQ(RValue_Kind(&v), VALUE_UNDEFINED) << field;
    }
    Fn(&game::pseudo_cutscene_init);
    game::Set(Self(), p_ac, int(game::curves::ac_pseudo_cutscene_padrao));
    RValue mine = game::Get(Self(), p_minha);
    game::Call(Self(), nullptr, p_array_push, {mine, step});
    game::Call(Self(), nullptr, p_array_push, {mine, Fn(&game::pseudo_cutscene_create_step, {30, 40, 0})});
    // The camera object, whose own cam_angle the user of pseudo-cutscenes supplies; it stands in for
    // the parallax too, whose first alarm the start sets.
    const RValue camera =
        game::Call(Self(), nullptr, p_instance_create_depth, {300, 400, 0, int(game::objects::obj_camera)});
    game::SetOn(int32_t(game::Real(camera)), p_cam_angle, 0);
    game::Set(Self(), p_paralaxe, camera);
    Fn(&game::pseudo_cutscene_start);
    double alarm0 = -1;
    game::With(Self(), nullptr, camera, [&](CInstance* s, CInstance*) { alarm0 = game::Real(game::GetAt(s, p_alarm, 0)); });
    EXPECT_EQ(alarm0, 2);
    RValue list = game::GetGlobal(p_ps_array);
    ASSERT_EQ(Length(list), 4);
    EXPECT_EQ(game::Real(game::Call(Self(), nullptr, p_struct_get, {game::ElementOf(list, 1), "x_destino"})), 10);
    EXPECT_EQ(game::Real(game::Call(Self(), nullptr, p_struct_get, {game::ElementOf(list, 3), "timer_no_destino"})), 0.04);
    // Started once: a second start changes nothing.
    game::SetGlobal(p_ps_array, 0);
    Fn(&game::pseudo_cutscene_start);
    EXPECT_EQ(game::GetGlobalReal(p_ps_array), 0);
    game::Call(Self(), nullptr, p_instance_destroy, {camera});

    // An owner that never set its parallax: the start stops at that read, after it has raised the
    // flag and replaced the global list with a new empty one.
    const RValue owner = game::Call(Self(), nullptr, p_instance_create_depth, {0, 0, 0, int(game::objects::obj_camera)});
    game::SetGlobal(p_ps_array, 7);
    game::SetGlobal(p_ps_ativo, false);
    bool stopped = false;
    game::With(Self(), nullptr, owner, [&](CInstance* s, CInstance*) {
        game::CallFn(s, nullptr, &game::pseudo_cutscene_init);
        try {
            game::CallFn(s, nullptr, &game::pseudo_cutscene_start);
        } catch (KZVXLException&) {
            stopped = true;
        }
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(game::GetGlobalReal(p_ps_ativo), 1);
    const RValue emptied = game::GetGlobal(p_ps_array);
    ASSERT_EQ(RValue_Kind(&emptied), VALUE_ARRAY);
    EXPECT_EQ(Length(emptied), 0);
    game::SetGlobal(p_ps_ativo, false);
    game::Call(Self(), nullptr, p_instance_destroy, {owner});
}

// The safety area's edges count as inside; a second registration lists the instance again, and one
// removal takes out both entries.
TEST_F(Presentation, InViewEdgesAndTheListedIds)
{
    game::SetGlobal(game::borda_left, -7480);
    game::SetGlobal(game::borda_right, 7880);
    game::SetGlobal(game::borda_top, -4020);
    game::SetGlobal(game::borda_bottom, 4620);
    // Instances without a mask sprite take a 2 x 2 box around their position.
    const std::pair<double, bool> xs[] = {{7881, true}, {7882, false}, {-7481, true}, {-7482, false}};
    game::Set(Self(), p_mask, -1);
    for (auto [x, in] : xs) {
        game::Set(Self(), p_x, x);
        game::Set(Self(), p_y, 0);
        EXPECT_EQ(Real(&game::is_instance_in_view) > 0.5, in) << x;
        EXPECT_EQ(Real(&game::is_instance_in_view, {-4}) > 0.5, in) << x;
        EXPECT_EQ(Real(&game::is_instance_in_view, {-4.000001}) > 0.5, in) << x;  // -4 within the epsilon
    }
    game::Set(Self(), p_x, 0);
    game::SetGlobal(p_in_view, game::Call(Self(), nullptr, p_array_create, {0}));
    const double id = game::GetReal(Self(), p_id);
    Fn(&game::depth_add_instance, {id});
    Fn(&game::depth_add_instance, {id});
    EXPECT_EQ(Length(game::GetGlobal(p_in_view)), 2);
    EXPECT_EQ(game::GetReal(Self(), p_visible), 0);
    Fn(&game::depth_remove_instance, {id + 1000});
    EXPECT_EQ(Length(game::GetGlobal(p_in_view)), 2);
    Fn(&game::depth_remove_instance, {id});
    EXPECT_EQ(Length(game::GetGlobal(p_in_view)), 0);
    // Out of the area: hidden, not listed.
    game::Set(Self(), p_x, 9000);
    Fn(&game::depth_add_instance, {id});
    EXPECT_EQ(Length(game::GetGlobal(p_in_view)), 0);
    game::Set(Self(), p_visible, true);
    game::Set(Self(), p_x, 0);
    // Another instance registered by this one is the one hidden.
    const RValue other = game::Call(Self(), nullptr, p_instance_create_depth, {0, 0, 0, int(game::objects::obj_camera)});
    Fn(&game::depth_add_instance, {other});
    EXPECT_EQ(game::GetRealOn(int32_t(game::Real(other)), p_visible), 0);
    EXPECT_EQ(game::GetReal(Self(), p_visible), 1);
    game::Call(Self(), nullptr, p_instance_destroy, {other});
    game::SetGlobal(p_in_view, game::Call(Self(), nullptr, p_array_create, {0}));
}

// The battle players stand-in: player i is the i-th instance of this list, whatever the period.
std::vector<double> g_players;
RValue& PlayerDouble(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, g_players.at(size_t(game::Real(argc > 0 ? *args[0] : RValue{}))));
    return result;
}

// The globals camera_update publishes, against the camera object's centre (cx, cy) in a 2560 x 1440 view.
void ExpectCentre(double cx, double cy)
{
    EXPECT_EQ(game::GetGlobalReal(game::cam_x), cx);
    EXPECT_EQ(game::GetGlobalReal(game::cam_y), cy);
    EXPECT_EQ(game::GetGlobalReal(game::borda_left), cx - 3 * 2560);
    EXPECT_EQ(game::GetGlobalReal(game::borda_right), cx + 3 * 2560);
    EXPECT_EQ(game::GetGlobalReal(game::borda_top), cy - 3 * 1440);
    EXPECT_EQ(game::GetGlobalReal(game::borda_bottom), cy + 3 * 1440);
}

TEST_F(Presentation, CameraFollowsThePlayersMeanInBattleAndStaysInsideTheCamp)
{
    // The battle room's camera follows from its Create on: no players until the cases add them.
    game::BindGlobal(p_player_get_instancia, &PlayerDouble);
    game::SetGlobal(game::multiplayer_n_jogadores, 0);
    GotoRoom(game::rooms::rm_peleja);
    game::SetGlobal(p_resolucao, "1003");  // a 2560 x 1440 view whatever the window
    FreshCamera();
    const struct {
        std::vector<std::pair<double, double>> players;
        double x, y;  // the camera object afterwards
    } battles[] = {{{{100, 100}, {300, 500}}, 200, 300}, {{{300, 500}}, 300, 500}, {{}, 777, 888}};
    for (const auto& b : battles) {
        SCOPED_TRACE(b.players.size());
        g_players.clear();
        for (auto [x, y] : b.players)
            g_players.push_back(game::Real(game::Call(Self(), nullptr, p_instance_create_depth, {x, y, 0, int(game::objects::obj_pai_depth)})));
        game::SetGlobal(game::multiplayer_n_jogadores, double(b.players.size()));
        game::Set(Self(), p_x, 777);  // with no players the camera stays here
        game::Set(Self(), p_y, 888);
        Fn(&game::camera_update, {true});
        EXPECT_EQ(game::GetReal(Self(), p_x), b.x);
        EXPECT_EQ(game::GetReal(Self(), p_y), b.y);
        EXPECT_EQ(game::CallReal(Self(), nullptr, p_camera_get_view_x, {Cam()}), b.x - 1280);
        EXPECT_EQ(game::CallReal(Self(), nullptr, p_camera_get_view_y, {Cam()}), b.y - 720);
        ExpectCentre(b.x, b.y);
        for (double id : g_players) game::Call(Self(), nullptr, p_instance_destroy, {id});
    }
    g_players.clear();
    game::SetGlobal(game::multiplayer_n_jogadores, 1);

    // The camp: the view follows its character freely, the centre is held inside the room.
    Fn(&game::load_game, {game::GetGlobal(game::saving_atual)});  // the camp's objects read the progression
    GotoRoom(game::rooms::rm_acampamento);
    FreshCamera();
    const RValue avatar =
        game::Call(Self(), nullptr, p_instance_create_depth, {0, 700, 0, int(game::objects::obj_player_acampamento)});
    game::Set(Self(), p_room_height, 3000);
    const struct {
        double room_width, player_x, view_x, cam_x;
    } camps[] = {{4000, 100, -1180, 1280}, {4000, 3900, 2620, 2720}, {4000, 2000, 720, 2000}, {1000, 500, -780, -280},
                 {1000, 100, -1180, -280}};
    for (const auto& c : camps) {
        SCOPED_TRACE(c.room_width + c.player_x / 1e4);
        game::Set(Self(), p_room_width, c.room_width);
        for (CInstance* i = Self(); i; i = i->next)
            if (i->object_index == int(game::objects::obj_player_acampamento)) {
                game::SetOn(i->id, p_x, c.player_x);
                game::SetOn(i->id, p_y, 700);
            }
        Fn(&game::camera_update, {true});
        EXPECT_EQ(game::CallReal(Self(), nullptr, p_camera_get_view_x, {Cam()}), c.view_x);
        ExpectCentre(c.cam_x, 720);
    }
    game::Call(Self(), nullptr, p_instance_destroy, {avatar});
    GotoRoom(0);
}

}  // namespace
