// The battle HUD's units on the stand-in data file loaded in this process: the day-and-night
// stopwatch, the time-line strip and its markers, the temporary-effects column and the life bars,
// each run in the battle room as its Draw event runs there. What a Draw leaves behind (the period's
// time, planning opened, the drawing colour and font, an effect's place in the column) shows what
// it did. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/attributes/Equipment.h"
#include "game/battle/Enemies.h"
#include "game/battle/Hud.h"
#include "game/battle/Players.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/code/Code_Function.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"
#include "tests/game/NullDraws.h"

namespace {

game::Builtin h_instance_find("instance_find"), h_instance_destroy("instance_destroy"), h_instance_create_depth("instance_create_depth");
game::Builtin h_surface_exists("surface_exists"), h_surface_free("surface_free"), h_merge_colour("merge_colour");
game::Builtin h_draw_set_colour("draw_set_colour"), h_draw_get_colour("draw_get_colour"), h_draw_set_font("draw_set_font");
game::Builtin h_draw_get_font("draw_get_font"), h_array_create("array_create"), h_instance_number("instance_number");
game::Variable h_room_persistent("room_persistent"), h_faixa_surface("faixa_surface"), h_array_eventos("array_eventos");
game::Variable h_mouse_x("mouse_x"), h_mouse_y("mouse_y"), h_vida("vida"), h_vida_get_porcetagem("vida_get_porcetagem");
game::Variable h_y_draw_offset("y_draw_offset"), h_x("x"), h_y("y");
game::Global h_pontos("pontos_de_bencao"), h_players("multiplayer_n_jogadores"), h_inimigos_por_turno("inimigos_por_turno_array");
game::Builtin h_draw_rectangle_colour("draw_rectangle_colour"), h_draw_set_alpha("draw_set_alpha"), h_draw_get_alpha("draw_get_alpha");
game::Builtin h_lengthdir_x("lengthdir_x"), h_lengthdir_y("lengthdir_y"), h_draw_primitive_begin("draw_primitive_begin");
game::Builtin h_draw_vertex("draw_vertex"), h_draw_primitive_end("draw_primitive_end");

constexpr double kSentinel = 0x123456;

class Hud : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
    }
    // A battle of one player, its room's HUD made by the room; the day-and-night cycle 40 s long.
    void SetUp() override
    {
        game::SetGlobal(h_players, 1);
        game::SetGlobal(h_inimigos_por_turno, Call(h_array_create, {game::kTurns, 0}));  // no enemies listed
        GotoRoom(game::rooms::rm_peleja);
        ASSERT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_peleja);
        game::SetGlobal(game::cronometro_duracao_dia_e_noite, 40000000.0);
        game::SetGlobal(game::cronometro_proporcao, Call(h_array_create, {2, 0.5}));
        game::SetGlobal(game::delta_time_corrigido, 0);
    }
    void TearDown() override
    {
        game::Set(Self(), h_room_persistent, false);  // the period's end kept the room
        game::SetGlobal(game::in_planejamento, false);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(game::cronometro_time_atual, 0);
        GotoRoom(0);
    }
    static CInstance* First(int object)
    {
        return Instance_FindById(int32_t(CallReal(h_instance_find, {object, 0})));
    }
    // Runs a Draw event's unit; a script error it raises fails the test with the error's text.
    static void Draw(void (*unit)(CInstance*, CInstance*), CInstance* self)
    {
        ASSERT_NE(self, nullptr);
        try {
            unit(self, self);
        } catch (KZVXLException& e) {
            ADD_FAILURE() << RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
    }
    // The draws `draw` sends the device: each one's topology followed by its vertices' bytes. The
    // batch is flushed before and after, so they all come from one flush of the batcher's buffer.
    template <class F>
    static std::vector<uint8_t> Drawn(F draw)
    {
        std::vector<uint8_t> bytes;
        const bool onNull = ForEachNullDraw(draw, [&](const GpuNullDrawRecord& d, const uint8_t* at) {
            bytes.push_back(uint8_t(d.topology));
            if (at) bytes.insert(bytes.end(), at, at + size_t(d.vertexCount) * d.stride);
        });
        if (!onNull) ADD_FAILURE() << "the suite runs on the null device";
        return bytes;
    }
    static RValue Method(int32_t id, const game::Variable& var)
    {
        RValue method = game::GetOn(id, var), result;
        VM_CallMethod(Instance_FindById(id), nullptr, &result, 0, &method, nullptr);
        return result;
    }
};

// The dial turns half a turn per period and rests at the period's end once its time has run out.
TEST(HudDial, RotationOverTheDayAndTheNight)
{
    const struct {
        bool day;
        double elapsed, rotation;
    } cases[] = {{true, 0, 720}, {true, 10, 630}, {true, 20, 540}, {true, 35, 540},
                 {false, 0, 540}, {false, 10, 450}, {false, 20, 360}, {false, -5, 540}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << " " << c.elapsed);
        EXPECT_DOUBLE_EQ(game::Cronometro_Rotacao(c.day, c.elapsed, 20), c.rotation);
    }
}

// The texts the built-in draw_text_transformed is given while it is swapped for this recorder.
std::vector<std::string> g_shownTexts;
BuiltinRoutine g_drawTextTransformed = nullptr;
void RecordText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    for (int32_t i = 0; i < argc; ++i)
        if (RValue_Kind(&args[i]) == VALUE_STRING) g_shownTexts.push_back(RValue_StringOrEmpty(&args[i]));
    g_drawTextTransformed(result, self, other, argc, args);
}

// Puts RecordText in place of draw_text_transformed, with the list of shown texts emptied; the
// test puts the built-in back (StopRecordingShownTexts) once its draws are done.
bool RecordShownTexts()
{
    int32_t index = -1;
    if (!Code_Function_Find("draw_text_transformed", &index)) return false;
    const char* name = nullptr;
    int32_t argc = 0;
    Code_Function_GetInfo(index, &name, &g_drawTextTransformed, &argc);
    Code_Function_Replace("draw_text_transformed", &RecordText);
    g_shownTexts.clear();
    return true;
}

void StopRecordingShownTexts() { Code_Function_Replace("draw_text_transformed", g_drawTextTransformed); }

// The turn counter reads the 1-based turn over a fixed 30: "1/30" on the first turn, "30/30" on
// the last, and the text follows the turn from one frame to the next.
TEST_F(Hud, StopwatchCounterReadsTheTurnOfThirty)
{
    CInstance* watch = First(game::objects::obj_ui_cronometro_dia_noite);
    ASSERT_TRUE(RecordShownTexts());
    for (int32_t turn : {0, 29, 0}) {
        game::SetGlobal(game::linha_do_tempo_turno_atual, turn);
        Draw(&game::obj_ui_cronometro_dia_noite_draw, watch);
    }
    StopRecordingShownTexts();
    game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
    EXPECT_EQ(g_shownTexts, (std::vector<std::string>{"1/30", "30/30", "1/30"}));
}

// The blessing counter shows player 0's points (shortened, with the shortening's blank), whatever
// the other players have.
TEST_F(Hud, CounterShowsPlayerZerosPoints)
{
    CInstance* counter = First(game::objects::obj_peleja_contador_pontos_de_bencao);
    ASSERT_NE(counter, nullptr);
    game::SetGlobal(h_pontos, Call(h_array_create, {4, 0}));
    game::SetGlobalAt(h_pontos, 0, 7);
    game::SetGlobalAt(h_pontos, 1, 99);
    ASSERT_TRUE(RecordShownTexts());
    Draw(&game::obj_peleja_contador_pontos_de_bencao_draw, counter);
    StopRecordingShownTexts();
    game::SetGlobal(h_pontos, Call(h_array_create, {4, 0}));
    ASSERT_FALSE(g_shownTexts.empty());
    for (const std::string& text : g_shownTexts) EXPECT_EQ(text, "7 ");  // the outline's copies, then the text
}

// A Draw adds the frame's time unless planning or a pause is open, and opens planning when the
// time is above the period's limit (a day or a night of the 40 s cycle, by its share): a time equal
// to the limit does not end the period; entering above it ends it again at once.
TEST_F(Hud, StopwatchEndsThePeriodAboveItsLimit)
{
    CInstance* watch = First(game::objects::obj_ui_cronometro_dia_noite);
    const struct {
        const char* what;
        int32_t turn;
        double nightShare, time, frame;
        bool paused, planning;
        double after;
        bool planningAfter;
    } cases[] = {
        {"the limit reached", 0, 0.5, 19990000, 10000, false, false, 20000000, false},
        {"the first frame above it", 0, 0.5, 20000000, 1, false, false, 20000001, true},
        {"paused above it", 0, 0.5, 25000000, 40000, true, false, 25000000, true},
        {"planning open", 0, 0.5, 1000, 40000, false, true, 1000, true},
        {"a night of three quarters", 1, 0.75, 25000000, 40000, false, false, 25040000, false},
        {"its end", 1, 0.75, 30000000, 40000, false, false, 30040000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game::SetGlobal(game::linha_do_tempo_turno_atual, c.turn);
        game::SetGlobalAt(game::cronometro_proporcao, 0, 1 - c.nightShare);
        game::SetGlobalAt(game::cronometro_proporcao, 1, c.nightShare);
        game::SetGlobal(game::cronometro_time_atual, c.time);
        game::SetGlobal(game::delta_time_corrigido, c.frame);
        game::SetGlobal(game::in_pause_any, c.paused);
        game::SetGlobal(game::in_planejamento, c.planning);
        Draw(&game::obj_ui_cronometro_dia_noite_draw, watch);
        EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::cronometro_time_atual), c.after);
        EXPECT_EQ(game::Truthy(game::GetGlobal(game::in_planejamento)), c.planningAfter);
        // The stopwatch stands 250 right of and below the view's top-left corner.
        EXPECT_EQ(game::GetReal(watch, h_x), game::GetGlobalReal(game::cam_x) - game::GetGlobalReal(game::xMEIO) + 250);
        EXPECT_EQ(game::GetReal(watch, h_y), game::GetGlobalReal(game::cam_y) - game::GetGlobalReal(game::yMEIO) + 250);
    }
}

// The strip re-creates a surface lost behind its back in the same Draw and frees its own when it
// goes; its Create made the markers of the first four turns.
TEST_F(Hud, StripSurfaceLostAndFreed)
{
    CInstance* strip = First(game::objects::obj_linha_do_tempo);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(game::LengthOf(game::Get(strip, h_array_eventos)), 4);
    EXPECT_EQ(CallReal(h_instance_number, {game::objects::obj_linha_do_tempo_evento}), 4);
    const RValue lost = game::Get(strip, h_faixa_surface);
    Call(h_surface_free, {lost});
    ASSERT_EQ(CallReal(h_surface_exists, {lost}), 0);
    Draw(&game::obj_linha_do_tempo_draw, strip);
    const RValue remade = game::Get(strip, h_faixa_surface);
    EXPECT_EQ(CallReal(h_surface_exists, {remade}), 1);
    game::Call(strip, strip, h_instance_destroy);
    EXPECT_EQ(CallReal(h_surface_exists, {remade}), 0);
}

// A marker draws its tooltip (the box, then both texts, white, the second in the text font) while
// the pointer is inside the icon's box, and nothing of it once the pointer is off it.
TEST_F(Hud, MarkerTooltipOnHover)
{
    CInstance* strip = First(game::objects::obj_linha_do_tempo);
    ASSERT_NE(strip, nullptr);
    CInstance* second = Instance_FindById(int32_t(game::Real(game::ElementOf(game::Get(strip, h_array_eventos), 1))));
    ASSERT_NE(second, nullptr);
    const double mx = game::Real(game::GetBuiltinGlobal(h_mouse_x)), my = game::Real(game::GetBuiltinGlobal(h_mouse_y));
    // The second marker stands 880 - 265 right of the view's left edge and 135 below its top.
    for (const double away : {0.0, 1000.0}) {
        SCOPED_TRACE(away);
        game::SetGlobal(game::cam_x, mx + game::GetGlobalReal(game::xMEIO) - 615 + away);
        game::SetGlobal(game::cam_y, my + game::GetGlobalReal(game::yMEIO) - 135);
        Call(h_draw_set_font, {game::fonts::fnt_debug});
        Call(h_draw_set_colour, {kSentinel});
        Draw(&game::obj_linha_do_tempo_evento_draw, second);
        EXPECT_EQ(game::GetReal(second, h_x), mx + away);
        const bool hover = away == 0;
        EXPECT_EQ(CallReal(h_draw_get_font, {}), hover ? game::fonts::fnt_texto : game::fonts::fnt_debug);
        EXPECT_EQ(CallReal(h_draw_get_colour, {}), hover ? 16777215 : kSentinel);
    }
}

// Player 0's effects of the current period's form, good ones first: the first stays at the top, a
// later one slides down towards its place 150 below by 99.9 % of the way per second; an effect of
// the other form, or of another player, is not placed; when the first one ends the second slides up.
TEST_F(Hud, EffectsColumnSlidesIntoPlace)
{
    CInstance* column = First(game::objects::obj_hud_peleja_efeitos_temporarios_controller);
    ASSERT_NE(column, nullptr);
    const int32_t bad = int32_t(Real(&game::efeito_temp_ativar, {"ET008", "Dia", 0}));
    const int32_t good = int32_t(Real(&game::efeito_temp_ativar, {"ET000", "Dia", 0}));
    const int32_t night = int32_t(Real(&game::efeito_temp_ativar, {"ET001", "Noite", 0}));
    const int32_t player1 = int32_t(Real(&game::efeito_temp_ativar, {"ET002", "Dia", 1}));
    game::SetGlobal(game::delta_time_corrigido, 1000000);
    Draw(&game::obj_hud_peleja_efeitos_temporarios_controller_draw, column);
    EXPECT_EQ(game::GetRealOn(good, h_y_draw_offset), 0);
    EXPECT_NEAR(game::GetRealOn(bad, h_y_draw_offset), 149.85, 1e-9);
    Draw(&game::obj_hud_peleja_efeitos_temporarios_controller_draw, column);
    EXPECT_NEAR(game::GetRealOn(bad, h_y_draw_offset), 149.99985, 1e-9);
    EXPECT_EQ(game::GetRealOn(night, h_y_draw_offset), 0) << "an effect of the other form stays where its Create put it";
    EXPECT_EQ(game::GetRealOn(player1, h_y_draw_offset), 0) << "nor does another player's effect";
    // The good effect ends: its day list is empty again.
    RValue goodLists = game::GetGlobalAt(game::efeitos_temp_ativos_bons, 0);
    game::StoreElement(goodLists, 0, Call(h_array_create, {0}));
    Draw(&game::obj_hud_peleja_efeitos_temporarios_controller_draw, column);
    EXPECT_NEAR(game::GetRealOn(bad, h_y_draw_offset), 149.99985 * 0.001, 1e-9);
    // The column's top indicator stands at the camera's centre + (1114, -308).
    EXPECT_EQ(game::GetReal(column, h_x), game::GetGlobalReal(game::cam_x) + 1114);
    EXPECT_EQ(game::GetReal(column, h_y), game::GetGlobalReal(game::cam_y) - 308);
    Fn(&game::efeito_temp_limpar_todos);
    for (int32_t e : {bad, good, night, player1}) Call(h_instance_destroy, {e});
}

// The bars leave the drawing colour at the last filling's: an enemy's after the players'; a player
// of the count without its form of the period stops the drawing, enemies included.
TEST_F(Hud, LifeBarsStopAtAMissingForm)
{
    CInstance* bars = First(game::objects::obj_draw_barras_de_vida_player);
    const int32_t form = int32_t(Real(&game::player_get_instancia, {0, "Dia"}));
    game::SetOn(form, h_vida, game::GetRealOn(form, h_vida) / 2);
    const double f = game::Real(Method(form, h_vida_get_porcetagem));
    ASSERT_NEAR(f, 0.5, 1e-9);
    const double red = 4274122, green = 3774599;
    const double half = CallReal(h_merge_colour, {red, green, f});
    Fn(&game::criar_inimigo_unitario, {0, 0, 0});  // at full life
    const struct {
        const char* what;
        int32_t players, turn;
        double colour;
    } cases[] = {{"player 0, then the enemy", 1, 0, green},
                 {"player 1 has no form", 2, 0, half},
                 {"player 0's night form still deactivated at a night turn", 1, 1, kSentinel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game::SetGlobal(h_players, c.players);
        game::SetGlobal(game::linha_do_tempo_turno_atual, c.turn);
        Call(h_draw_set_colour, {kSentinel});
        Draw(&game::obj_draw_barras_de_vida_player_draw, bars);
        EXPECT_EQ(CallReal(h_draw_get_colour, {}), c.colour);
    }
    game::SetGlobal(h_players, 1);
    game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
}

// The drawing the bars and the pies make without the built-ins' calls sends the device the same
// bytes, and answers the same numbers, as the built-ins: coordinates and amounts narrowed to single
// precision (past the float range an infinity), colours truncated to their low 32 bits (a colour past
// the 64-bit range or NaN is the indefinite integer's, black), the draw alpha on every vertex.
TEST_F(Hud, DrawingWithoutTheBuiltinsMatchesThem)
{
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const double nan = std::nan("");
    const double colours[] = {987415, 13626879, -1, 4294967296.0 + 255, 1e20, nan, 16777216 + 0.75};
    const double alphas[] = {1, 0.5};
    const struct {
        double x1, y1, x2, y2;
    } boxes[] = {{10.25, 20.5, 110.75, 26.5}, {-98, 54, 102, 60}, {300, 300, 200, 250}, {1e39, 0, -1e39, 5}, {15000.1, 15060.7, nan, 15080}};
    for (const double alpha : alphas) {
        Call(h_draw_set_alpha, {alpha});
        for (const auto& b : boxes)
            for (const double c : colours)
                for (const bool outline : {false, true}) {
                    SCOPED_TRACE(std::to_string(b.x1) + "," + std::to_string(b.y1) + " colour " + std::to_string(c) + " alpha " +
                                 std::to_string(alpha) + (outline ? " outline" : ""));
                    const auto ours = Drawn([&] { game::DrawRectangleColour(b.x1, b.y1, b.x2, b.y2, c, outline); });
                    const auto theirs = Drawn([&] { Call(h_draw_rectangle_colour, {b.x1, b.y1, b.x2, b.y2, c, c, c, c, outline}); });
                    EXPECT_FALSE(ours.empty());
                    EXPECT_EQ(ours, theirs);
                }
        for (const double c : colours) {
            game::DrawSetColour(c);
            const double ours = CallReal(h_draw_get_colour, {});
            Call(h_draw_set_colour, {c});
            EXPECT_TRUE(same(ours, CallReal(h_draw_get_colour, {}))) << c;
        }
    }
    for (const double alpha : {0.5, 0.3333333333, -1.0, 2.0, 1e39, nan}) {
        game::DrawSetAlpha(alpha);
        const double ours = CallReal(h_draw_get_alpha, {});
        Call(h_draw_set_alpha, {alpha});
        EXPECT_TRUE(same(ours, CallReal(h_draw_get_alpha, {}))) << alpha;
    }
    for (const double a : colours)
        for (const double b : {3774599.0, -5.0, 1e20})
            for (const double amount : {0.0, 0.5, 1.0, 1.0 / 3, 0.123456789012, -0.5, 2.0, 1e39, nan}) {
                const double ours = game::MergeColour(a, b, amount), theirs = CallReal(h_merge_colour, {a, b, amount});
                EXPECT_TRUE(same(ours, theirs)) << a << " " << b << " " << amount << ": " << ours << " vs " << theirs;
            }
    for (const double length : {60.0, -60.0, 0.1, 1e39})
        for (const double direction : {90.0, 96.0, 450.0, -30.0, 1e10, 123.456789}) {
            EXPECT_TRUE(same(game::LengthdirX(length, direction), CallReal(h_lengthdir_x, {length, direction}))) << length << " " << direction;
            EXPECT_TRUE(same(game::LengthdirY(length, direction), CallReal(h_lengthdir_y, {length, direction}))) << length << " " << direction;
        }
    const auto ours = Drawn([&] {
        game::DrawPrimitiveBegin(6.7);
        for (const auto& b : boxes) game::DrawVertex(b.x1, b.y1);
        game::DrawPrimitiveEnd();
    });
    const auto theirs = Drawn([&] {
        Call(h_draw_primitive_begin, {6.7});
        for (const auto& b : boxes) Call(h_draw_vertex, {b.x1, b.y1});
        Call(h_draw_primitive_end);
    });
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
    Call(h_draw_set_alpha, {1});
}

// A cooldown pie of numbers is drawn without the built-ins' calls; the same pie with its colour,
// radius and alpha given as texts goes through the built-ins, which read the numbers the texts
// spell: both send the same vertices and leave the same colour and alpha (1). A pie of one section
// or less, and one of no time left, draws nothing.
TEST_F(Hud, PieOfNumbersDrawsAsThroughTheBuiltins)
{
    const struct {
        double value, max;
        bool draws;
    } cases[] = {{15, 30, true}, {30, 30, true}, {45, 30, true}, {29.7, 30, true}, {0.4, 30, false}, {-1, 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.max));
        Call(h_draw_set_colour, {kSentinel});
        Call(h_draw_set_alpha, {0.25});
        const double quarter = CallReal(h_draw_get_alpha, {});  // 63 / 255
        const auto ours = Drawn([&] { Fn(&game::draw_pie, {1514.5, 692.25, c.value, c.max, 3774599, 60, 0.75}); });
        const double colour = CallReal(h_draw_get_colour, {}), alpha = CallReal(h_draw_get_alpha, {});
        Call(h_draw_set_colour, {kSentinel});
        Call(h_draw_set_alpha, {0.25});
        const auto theirs = Drawn([&] { Fn(&game::draw_pie, {1514.5, 692.25, c.value, c.max, "3774599", "60", "0.75"}); });
        EXPECT_EQ(ours.empty(), !c.draws);
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(colour, CallReal(h_draw_get_colour, {}));
        EXPECT_EQ(alpha, CallReal(h_draw_get_alpha, {}));
        EXPECT_EQ(colour, c.draws ? 3774599 : kSentinel);
        EXPECT_EQ(alpha, c.value > 0 ? 1 : quarter);
    }
    Call(h_draw_set_alpha, {1});
}

}  // namespace
