// The rooms' per-instance creation code, the on-screen joystick and the developers' objects, in the
// game running on the stand-in data file in this process. The expected values come from the rooms'
// tables of overrides; the joystick is driven by pointer input through the runtime's gesture
// recognisers, at 100 DPI so that a few window pixels make a drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Textures.h"
#include "runner/io/IO_Gesture.h"
#include "host/window/Window.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
namespace rooms = game::rooms;
namespace objects = game::objects;

game::Builtin o_instance_number("instance_number"), o_instance_find("instance_find"), o_instance_exists("instance_exists");
game::Builtin o_instance_create_depth("instance_create_depth"), o_instance_destroy("instance_destroy");
game::Builtin o_display_set_gui_size("display_set_gui_size"), o_layer_get_all_elements("layer_get_all_elements");
game::Builtin o_layer_sprite_change("layer_sprite_change"), o_layer_sprite_get_sprite("layer_sprite_get_sprite");
game::Builtin o_layer_sprite_get_xscale("layer_sprite_get_xscale"), o_sprite_get_name("sprite_get_name");
game::Builtin o_asset_get_index("asset_get_index"), o_array_create("array_create");
game::Builtin o_variable_instance_exists("variable_instance_exists"), o_variable_instance_get("variable_instance_get");
game::Builtin o_struct_set("struct_set");
game::Variable o_x("x"), o_y("y"), o_xstart("xstart"), o_meu_index("meu_index"), o_raio_base("raio_base");
game::Variable o_layer_assets("layer_assets"), o_layer_asset_size("layer_asset_size"), o_tipo("tipo");
game::Variable o_botao_id("botao_id"), o_periodo_do_dia("periodo_do_dia"), o_conteudo("conteudo_para_analisar");
game::Variable o_idx_item("debug_index_item_para_testar"), o_idx_modificador("debug_index_modificador_para_testar");
game::Variable o_debug_log("debug_log_ativo"), o_texture_size_atual("texture_size_atual"), o_depth("depth");
game::Global o_instance_players("instance_players"), o_itens("conteudo_itens");
// A name no unit uses: only this suite and the creation struct below name it.
game::Variable o_test_only("campo_so_do_teste");

// The camp's rocks by unit (the stand-in lays unit i at column i % 8, row i / 8).
constexpr double kRockIndex[32] = {6, 7, 5, 6, 6, 5, 7, 6, 4, 5, 7, 4, 1, 6, 19, 6,
                                   20, 18, 18, 15, 3, 13, 21, 3, 11, 1, 18, 3, 20, 18, 17, 7};

class CoreObjects : public GameFixture {
protected:
    // The progression loaded as the title screen loads it (the camp's test object saves it).
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        game::CallFn(Self(), nullptr, &game::load_game, {game::GetGlobal(game::saving_atual)});
    }
    static std::vector<int32_t> Instances(int32_t object)
    {
        std::vector<int32_t> ids;
        const int32_t n = int32_t(CallReal(o_instance_number, {object}));
        for (int32_t i = 0; i < n; ++i) ids.push_back(int32_t(CallReal(o_instance_find, {object, i})));
        return ids;
    }
    // The one instance of the object standing or placed at x (the banners move in their Create), and
    // standing at y when given.
    static int32_t At(int32_t object, double x, double y = -1)
    {
        for (int32_t id : Instances(object))
            if ((game::GetRealOn(id, o_x) == x || game::GetRealOn(id, o_xstart) == x) && (y < 0 || game::GetRealOn(id, o_y) == y)) return id;
        ADD_FAILURE() << "no instance of object " << object << " at x " << x;
        return -4;
    }
    static std::vector<std::string> Texts(const RValue& array)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < game::LengthOf(array); ++i) out.push_back(game::Text(game::ElementOf(array, i)));
        return out;
    }
    static bool Exists(int32_t id) { return CallReal(o_instance_exists, {id}) > 0.5; }
    static int32_t Count(const std::string& text, const std::string& part)
    {
        int32_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// Each change of the texture size or of the battle's day period switches the listed layers once;
// the camp and planning never do. The period is the time line's: a one-turn line whose entry's
// period the test sets. A switch shows on the faith-healer's picture: the size switch gives it the
// variant of the new size at the scale of that size; a period switch gives an element showing the
// other size's variant the variant of the size in use again.
TEST_F(CoreObjects, LayerControllerSwitchesOncePerChange)
{
    game::Global timeLine("linha_do_tempo"), turn("linha_do_tempo_turno_atual"), textureSize("ram_texture_size");
    const RValue realTimeLine = game::GetGlobal(timeLine), realTurn = game::GetGlobal(turn), size = game::GetGlobal(textureSize);
    RValue entry = Call(o_array_create, {1, "Dia"}), line = Call(o_array_create, {1, entry});
    game::SetGlobal(timeLine, line);
    game::SetGlobal(turn, 0);
    GotoRoom(rooms::rm_tela_benzedeira);
    const int32_t controller = At(objects::obj_texture_size_layer_asset_controller, 0);
    EXPECT_EQ(game::GetRealOn(controller, o_layer_asset_size), 2);
    const RValue picture = game::ElementOf(Call(o_layer_get_all_elements, {"Benzedeira"}), 0);
    const auto scaleAfterFrame = [&] {
        RunFrames(1);
        return CallReal(o_layer_sprite_get_xscale, {picture});
    };
    EXPECT_EQ(scaleAfterFrame(), 1);
    const bool small = game::Real(size) == 1;
    game::SetGlobal(textureSize, small ? 0 : 1);
    EXPECT_EQ(scaleAfterFrame(), small ? 2 : 0.5);
    EXPECT_EQ(game::Text(Call(o_sprite_get_name, {Call(o_layer_sprite_get_sprite, {picture})})),
              std::string("spr_acamp_Benzedeira") + (small ? "_1k" : "_2k"));
    EXPECT_EQ(scaleAfterFrame(), small ? 2 : 0.5);
    EXPECT_EQ(game::GetRealOn(controller, o_texture_size_atual), small ? 0 : 1);

    const RValue otherSize = Call(o_asset_get_index, {small ? "spr_acamp_Benzedeira_2k" : "spr_acamp_Benzedeira_1k"});
    const auto periodSwitched = [&] {
        Call(o_layer_sprite_change, {picture, otherSize});
        RunFrames(1);
        return !game::Equal(Call(o_layer_sprite_get_sprite, {picture}), otherSize);
    };
    const std::pair<const char*, bool> periods[] = {{"Dia", false},          {"Noite", true},         {"Noite", false},
                                                    {"Acampamento", false}, {"Planejamento", false}, {"Dia", true}};
    for (const auto& [period, expected] : periods) {
        game::SetElement(entry, 0, period);
        EXPECT_EQ(periodSwitched(), expected) << period;
    }
    game::SetGlobal(textureSize, size);
    game::SetGlobal(timeLine, realTimeLine);
    game::SetGlobal(turn, realTurn);
}

// With every group loaded the notice goes in its first Draw End.
TEST_F(CoreObjects, LoadingNoticeGoesOnceAllIsLoaded)
{
    GotoRoom(rooms::rm_tela_calango);
    Fn(&game::ram_load_screen__temp);
    const std::vector<int32_t> notices = Instances(objects::obj_ram_load);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(game::GetRealOn(notices[0], o_depth), -100000);
    RunFrames(1);
    EXPECT_EQ(CallReal(o_instance_number, {int(objects::obj_ram_load)}), 0);
}

// The joystick's global state: element i of virtual_joystick, and whether a finger holds it.
double Joy(int32_t i) { return game::Real(game::GetGlobalAt(game::virtual_joystick, i)); }
bool Held() { return game::Real(game::GetGlobal(game::virtual_joystick_dragging)) > 0.5; }

class Joystick : public CoreObjects {
protected:
    void SetUp() override
    {
        GotoRoom(rooms::rm_tela_calango);
        Call(o_display_set_gui_size, {game::kWindowWidth, game::kWindowHeight});
        Gesture_SetDpi(100, 100);
        CallReal(o_instance_create_depth, {0, 0, 0, int(objects::obj_virtual_joystick)});
        RunFrames(1);
    }
    void TearDown() override
    {
        for (int32_t finger : {0, 1}) Post(WindowEvent::kPointerUp, finger, 0, 0);
        RunFrames(2);
        Gesture_SetDpi(0, 0);
        game::SetGlobal(game::in_vezmora_get, false);
        RunFrames(1);
    }
    // Pointer input as the window delivers it. A finger goes down at (x, y) and, a frame later,
    // moves 0.2 inch, which starts a drag at the touch-down point (the move itself is no dragging).
    static void Post(WindowEvent::Type type, int32_t finger, int32_t x, int32_t y)
    {
        WindowEvent e;
        e.type = type;
        e.pointerId = finger;
        e.x = x;
        e.y = y;
        Run_GetWindow()->PostEvent(e);
        Run_ProcessMessages();
    }
    static void Press(int32_t finger, int32_t x, int32_t y)
    {
        Post(WindowEvent::kPointerDown, finger, x, y);
        RunFrames(1);
        Move(finger, x + 20, y);
    }
    static void Move(int32_t finger, int32_t x, int32_t y)
    {
        Post(WindowEvent::kPointerMove, finger, x, y);
        RunFrames(2);
    }
    static void Lift(int32_t finger)
    {
        Post(WindowEvent::kPointerUp, finger, 0, 0);
        RunFrames(2);
    }
};

TEST_F(CoreObjects, CampInstancesTakeTheirRocksSoundsAndLayers)
{
    GotoRoom(rooms::rm_acampamento);
    const std::vector<int32_t> rocks = Instances(objects::obj_pedra_grande);
    ASSERT_EQ(rocks.size(), 32u);
    for (int32_t id : rocks) {
        const int32_t unit = int32_t(game::GetRealOn(id, o_x) - 320) / 600 + 8 * (int32_t(game::GetRealOn(id, o_y) - 400) / 640);
        const RValue v = game::GetOn(id, o_meu_index);
        EXPECT_EQ(RValue_Kind(&v), VALUE_REAL) << unit;
        EXPECT_EQ(game::Real(v), kRockIndex[unit]) << unit;
    }
    // The placed sounds hand their values to the sound manager and leave (the sound tests, which run
    // with audio, read the values in the manager's registry).
    EXPECT_TRUE(Instances(objects::obj_som).empty());
    const int32_t controller = At(objects::obj_texture_size_layer_asset_controller, 0);
    EXPECT_EQ(Texts(game::GetOn(controller, o_layer_assets)), std::vector<std::string>{"Chao"});
    EXPECT_EQ(game::GetRealOn(controller, o_layer_asset_size), 1);
}

// The fields of a creation struct land in the variables the units and this suite name, a name
// only this suite uses included.
TEST_F(CoreObjects, CreationStructFieldsAreTheNamedVariables)
{
    GotoRoom(rooms::rm_acampamento);
    RValue fields;
    VM_NewStruct(&fields);
    Call(o_struct_set, {fields, "raio_base", 900});
    Call(o_struct_set, {fields, "campo_so_do_teste", 7});
    const int32_t id = int32_t(CallReal(o_instance_create_depth, {0, 0, 0, int(objects::obj_pedra_grande), fields}));
    EXPECT_EQ(game::GetRealOn(id, o_raio_base), 900);
    EXPECT_EQ(game::GetRealOn(id, o_test_only), 7);
    // The variable built-ins find by name what the compiled code stored through its reference.
    EXPECT_TRUE(CallReal(o_variable_instance_exists, {id, "raio_base"}) > 0.5);
    EXPECT_EQ(CallReal(o_variable_instance_get, {id, "raio_base"}), 900);
    Call(o_instance_destroy, {id});
}

// Each room's overridden instances, found by their place in the stand-in's rooms: the kind and the
// value their unit stores.
TEST_F(CoreObjects, ButtonsBannersAndLayerListsByRoom)
{
    struct Case {
        int32_t room, object;
        double x;
        const game::Variable* var;
        int32_t kind;
        double number;
        std::vector<std::string> texts;  // a text, or the layer list
    };
    const int32_t kController = objects::obj_texture_size_layer_asset_controller;
    const Case cases[] = {
        {rooms::rm_peleja, objects::obj_hud_peleja_botao, 2400, &o_tipo, VALUE_INT64, 0, {}},
        {rooms::rm_peleja, objects::obj_hud_peleja_botao, 2280, &o_tipo, VALUE_INT64, 1, {}},
        {rooms::rm_peleja, kController, 0, &o_layer_assets, VALUE_ARRAY, 0, {"Cenarios_chao"}},
        {rooms::rm_tela_inicial, kController, 0, &o_layer_assets, VALUE_ARRAY, 0, {"Cenario_frente", "Cenario_fundo", "Cenario_terreno", "Logo"}},
        {rooms::rm_planejamento, objects::obj_planejamento_banner_personagem, 400, &o_periodo_do_dia, VALUE_STRING, 0, {"Dia"}},
        {rooms::rm_planejamento, objects::obj_planejamento_banner_personagem, 2160, &o_periodo_do_dia, VALUE_STRING, 0, {"Noite"}},
        {rooms::rm_tela_benzedeira, objects::obj_botao_benzedeira, 600, &o_tipo, VALUE_INT64, 4, {}},
        {rooms::rm_tela_benzedeira, objects::obj_botao_benzedeira, 1000, &o_tipo, VALUE_INT64, 2, {}},
        {rooms::rm_tela_benzedeira, objects::obj_botao_benzedeira, 1400, &o_tipo, VALUE_INT64, 3, {}},
        {rooms::rm_tela_benzedeira, kController, 0, &o_layer_assets, VALUE_ARRAY, 0, {"Fundo", "Benzedeira"}},
        {rooms::rm_tela_calango, objects::obj_tela_calango_botao, 2300, &o_tipo, VALUE_INT64, 1, {}},
        // The flags take their places by their ids (the slots' ids are the gunsmith suite's).
        {rooms::rm_tela_armeira, objects::obj_armeira_bandeiras, 431, &o_botao_id, VALUE_INT64, 2, {}},
        {rooms::rm_tela_armeira, objects::obj_armeira_bandeiras, 2011, &o_botao_id, VALUE_INT64, 3, {}},
    };
    // With no players the battle room's camera follows nobody.
    const RValue players = game::GetGlobal(game::multiplayer_n_jogadores);
    game::SetGlobal(game::multiplayer_n_jogadores, 0);
    int32_t room = -1;
    for (const Case& c : cases) {
        if (c.room != room) GotoRoom(room = c.room);
        const RValue v = game::GetOn(At(c.object, c.x), *c.var);
        ASSERT_EQ(RValue_Kind(&v), c.kind) << c.room << " " << c.object << " at " << c.x;
        if (c.kind == VALUE_ARRAY) EXPECT_EQ(Texts(v), c.texts) << c.room;
        else if (c.kind == VALUE_STRING) EXPECT_EQ(game::Text(v), c.texts[0]);
        else EXPECT_EQ(game::Real(v), c.number) << c.room << " " << c.object << " at " << c.x;
    }
    game::SetGlobal(game::multiplayer_n_jogadores, players);
    // The title screen's lower button is the settings button.
    GotoRoom(rooms::rm_tela_inicial);
    const RValue settings = game::GetOn(At(objects::obj_botao_tela_inicial, 2150, 720), o_tipo);
    EXPECT_EQ(RValue_Kind(&settings), VALUE_INT64);
    EXPECT_EQ(game::Real(settings), 2);
    // A controller that no unit overrides lists the one layer "Fundo".
    const int32_t plain = int32_t(CallReal(o_instance_create_depth, {0, 0, 0, int(objects::obj_texture_size_layer_asset_controller)}));
    EXPECT_EQ(Texts(game::GetOn(plain, o_layer_assets)), std::vector<std::string>{"Fundo"});
    EXPECT_EQ(game::GetRealOn(plain, o_layer_asset_size), 1);
}

TEST_F(CoreObjects, TestObjectSetsUpThePlayerInTheCampOnly)
{
    game::SetGlobalAt(game::personagem_jogador, 0, "PE999");
    GotoRoom(rooms::rm_tela_calango);
    CallReal(o_instance_create_depth, {0, 0, 0, int(objects::obj_testes)});
    EXPECT_EQ(CallReal(o_instance_number, {int(objects::obj_testes)}), 0);
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::personagem_jogador, 0)), "PE999");

    GotoRoom(rooms::rm_acampamento);
    EXPECT_EQ(CallReal(o_instance_number, {int(objects::obj_testes)}), 0);
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::personagem_jogador, 0)), "PE000");
    const RValue player = game::ElementOf(game::GetGlobalAt(o_instance_players, 0), 0);
    EXPECT_TRUE(Exists(int32_t(game::Real(player))));
}

TEST_F(CoreObjects, DebuggerGoesInItsCreateAndItsKeysWalkTheTables)
{
    GotoRoom(rooms::rm_acampamento);
    CallReal(o_instance_create_depth, {0, 0, 0, int(objects::obj_debugger)});
    EXPECT_EQ(CallReal(o_instance_number, {int(objects::obj_debugger)}), 0);

    // The key handlers, run on an instance holding the debugger's variables as its Create sets them.
    CInstance* self = Self();
    game::Set(self, o_conteudo, 0);
    game::Set(self, o_debug_log, false);
    {
        CConsoleCapture console;
        for (int i = 0; i < 3; ++i) game::obj_debugger_f8(self, self);
        const std::string bar(30, '-');
        EXPECT_LT(console.Get().find(bar + " Debugando ITENS " + bar), console.Get().find(bar + " Debugando ARMAS (N\xc3\xa3o funciona ainda) " + bar));
        EXPECT_LT(console.Get().find("Debugando ARMAS"), console.Get().find(bar + " Debugando MODIFICADORES " + bar));
        EXPECT_EQ(game::GetReal(self, o_conteudo), 0);
    }
    // F7 on items stops at the table's last entry.
    const int32_t items = game::LengthOf(game::GetGlobal(o_itens));
    ASSERT_GE(items, 2);
    game::Set(self, o_conteudo, 1);
    game::Set(self, o_idx_item, items - 2);
    {
        CConsoleCapture console;
        game::obj_debugger_f7(self, self);
        game::obj_debugger_f7(self, self);
        EXPECT_EQ(game::GetReal(self, o_idx_item), items - 1);
        EXPECT_EQ(Count(console.Get(), "Selecionado item "), 1);
    }
    // A kind that is none of the three (a script set it) takes no case: nothing is printed, no
    // index moves, and F8 steps it on without a banner.
    {
        struct Case {
            double kind, afterF8;
        };
        for (const Case& c : {Case{-5, -4}, Case{0.5, 1.5}, Case{-1.5, -0.5}}) {
            SCOPED_TRACE(c.kind);
            game::Set(self, o_conteudo, c.kind);
            game::Set(self, o_idx_item, 0);
            CConsoleCapture console;
            game::obj_debugger_f7(self, self);
            EXPECT_EQ(game::GetReal(self, o_idx_item), 0);
            game::obj_debugger_f8(self, self);
            EXPECT_EQ(game::GetReal(self, o_conteudo), c.afterF8);
            EXPECT_EQ(console.Get().find("Selecionado"), std::string::npos);
            EXPECT_EQ(console.Get().find("Debugando"), std::string::npos);
        }
    }
    game::obj_debugger_f12(self, self);
    EXPECT_TRUE(game::GetReal(self, o_debug_log) > 0.5);
    game::obj_debugger_f12(self, self);
    EXPECT_FALSE(game::GetReal(self, o_debug_log) > 0.5);
}

// The drag of the example: from (100, 400) to (130, 440) is 50 from the centre, past the radius
// 48, so the knob stops on the circle at (128.8, 438.4): axes 0.6 and 0.8. Inside the circle the
// knob follows the finger; on the circle it stays where it is.
TEST_F(Joystick, KnobFollowsTheFingerWithinTheRadius)
{
    EXPECT_EQ(Joy(0), -1);
    EXPECT_EQ(Joy(5), 48);
    Press(0, 100, 400);
    ASSERT_TRUE(Held());
    EXPECT_EQ(Joy(0), 0);
    EXPECT_EQ(Joy(3), 100);
    EXPECT_EQ(Joy(4), 400);
    EXPECT_EQ(Joy(1), 100);
    EXPECT_EQ(Joy(2), 400);
    Move(0, 130, 440);
    // The runtime's angles are single precision.
    EXPECT_NEAR(Joy(1), 128.8, 1e-4);
    EXPECT_NEAR(Joy(2), 438.4, 1e-4);
    EXPECT_NEAR((Joy(1) - Joy(3)) / Joy(5), 0.6, 1e-6);
    EXPECT_NEAR((Joy(2) - Joy(4)) / Joy(5), 0.8, 1e-6);

    const struct {
        int32_t x, y;
        double knobX, knobY;
    } moves[] = {{110, 400, 110, 400}, {148, 400, 148, 400}, {100, 352, 100, 352}, {40, 400, 52, 400}};
    for (const auto& m : moves) {
        Move(0, m.x, m.y);
        EXPECT_NEAR(Joy(1), m.knobX, 1e-4) << m.x << "," << m.y;
        EXPECT_NEAR(Joy(2), m.knobY, 1e-4) << m.x << "," << m.y;
    }
    Lift(0);
    EXPECT_FALSE(Held());
    EXPECT_EQ(Joy(0), -1);
    EXPECT_NEAR(Joy(1), 52, 1e-4);  // the last knob position stays
}

TEST_F(Joystick, ASecondFingerChangesNothing)
{
    Press(0, 100, 400);
    Move(0, 110, 400);
    Press(1, 600, 300);
    Move(1, 700, 300);
    EXPECT_EQ(Joy(0), 0);
    EXPECT_EQ(Joy(3), 100);
    EXPECT_NEAR(Joy(1), 110, 1e-9);
    Lift(1);
    EXPECT_TRUE(Held());
    EXPECT_EQ(Joy(0), 0);
}

TEST_F(Joystick, RoomEndAndADragEndDuringAPauseRelease)
{
    Press(0, 100, 400);
    ASSERT_TRUE(Held());
    GotoRoom(rooms::rm_tela_armeira);
    EXPECT_FALSE(Held());
    EXPECT_EQ(Joy(0), -1);
    Lift(0);

    GotoRoom(rooms::rm_tela_calango);
    CallReal(o_instance_create_depth, {0, 0, 0, int(objects::obj_virtual_joystick)});
    Press(0, 100, 400);
    ASSERT_TRUE(Held());
    game::SetGlobal(game::in_vezmora_get, true);
    RunFrames(1);
    ASSERT_TRUE(game::Real(game::GetGlobal(game::in_pause_any)) > 0.5);
    // Paused: the knob stands still and no new drag starts, but the holding finger's lift releases.
    Move(0, 130, 400);
    EXPECT_NEAR(Joy(1), 100, 1e-9);
    Lift(0);
    EXPECT_FALSE(Held());
    EXPECT_EQ(Joy(0), -1);
    Press(0, 100, 400);
    EXPECT_FALSE(Held());
}

}  // namespace
