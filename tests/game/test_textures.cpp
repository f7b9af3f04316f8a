// The texture memory, the sprite variants by texture size and by day period and the animation
// records, in the game running on the stand-in data file in this process (null GPU device,
// synchronous texture loads unless a test asks for the background ones). Expected sprites are the
// stand-in's by name; draws are compared by the vertices the null device was given against the
// same draw made directly with the runtime's built-in.
#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/ConsoleCapture.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"
#include "tests/game/NullDraws.h"

namespace {

using game::Arg;
namespace rooms = game::rooms;
namespace objects = game::objects;

game::Builtin tx_asset_get_index("asset_get_index"), tx_array_create("array_create"), tx_array_length("array_length");
game::Builtin tx_texturegroup_get_status("texturegroup_get_status"), tx_texturegroup_load("texturegroup_load");
game::Builtin tx_texturegroup_unload("texturegroup_unload"), tx_ini_open("ini_open"), tx_ini_close("ini_close");
game::Builtin tx_ini_read_string("ini_read_string"), tx_ini_write_real("ini_write_real"), tx_ini_key_delete("ini_key_delete");
game::Builtin tx_instance_create_depth("instance_create_depth"), tx_instance_destroy("instance_destroy");
game::Builtin tx_layer_get_id("layer_get_id"), tx_layer_sprite_create("layer_sprite_create");
game::Builtin tx_layer_sprite_get_sprite("layer_sprite_get_sprite"), tx_layer_sprite_get_xscale("layer_sprite_get_xscale");
game::Builtin tx_layer_sprite_get_yscale("layer_sprite_get_yscale"), tx_layer_sprite_xscale("layer_sprite_xscale");
game::Builtin tx_layer_sprite_destroy("layer_sprite_destroy"), tx_layer_get_all_elements("layer_get_all_elements");
game::Builtin tx_draw_sprite_ext("draw_sprite_ext"), tx_draw_sprite_stretched("draw_sprite_stretched");
game::Builtin tx_sprite_set_nineslice("sprite_set_nineslice"), tx_sprite_nineslice_create("sprite_nineslice_create");
game::Builtin tx_struct_get("struct_get"), tx_sprite_duplicate("sprite_duplicate"), tx_sprite_merge("sprite_merge");
game::Builtin tx_sprite_set_speed("sprite_set_speed"), tx_sprite_delete("sprite_delete"), tx_instance_number("instance_number");
game::Builtin tx_instance_find("instance_find"), tx_sprite_get_number("sprite_get_number");
game::Global tx_grupos("ram_gerenciamento_grupos"), tx_atual("ram_atual"), tx_size("ram_texture_size");
game::Global tx_time_line("linha_do_tempo"), tx_turn("linha_do_tempo_turno_atual"), tx_planning("in_planejamento");
game::Global tx_delta("delta_time_corrigido");
game::Variable tx_sprite_index("sprite_index"), tx_image_index("image_index"), tx_image_xscale("image_xscale");
game::Variable tx_image_yscale("image_yscale"), tx_texture_size_atual("texture_size_atual"), tx_pair("texture_size_sprite_index");
game::Variable tx_draw_xscale("draw_xscale"), tx_turno("sprite_peleja_turno_atual"), tx_peleja_turno("peleja_turno_atual");

class Textures : public GameFixture {
protected:
    // The progression, as the title screen loads it: the camp room needs it.
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        game::CallFn(Self(), nullptr, &game::load_game, {game::GetGlobal(game::saving_atual)});
    }
    void SetUp() override
    {
        GotoRoom(rooms::rm_tela_inicial);
        m_size = game::GetGlobal(tx_size);
        m_timeLine = game::GetGlobal(tx_time_line);
        m_turn = game::GetGlobal(tx_turn);
        // A one-turn time line whose period the tests set.
        m_entry = Call(tx_array_create, {1, "Dia"});
        game::SetGlobal(tx_time_line, Call(tx_array_create, {1, m_entry}));
        game::SetGlobal(tx_turn, 0);
    }
    void TearDown() override
    {
        game::SetGlobal(tx_size, m_size);
        game::SetGlobal(tx_time_line, m_timeLine);
        game::SetGlobal(tx_turn, m_turn);
        game::SetGlobal(tx_planning, false);
        TextureLoadManager_Get().asyncLoading = 0;
    }

    void SetPeriod(const char* period) { game::SetElement(m_entry, 0, period); }
    static double Sprite(const char* name) { return CallReal(tx_asset_get_index, {name}); }
    static std::vector<double> Reals(const RValue& array)
    {
        std::vector<double> out;
        for (int32_t i = 0; i < game::LengthOf(array); ++i) out.push_back(game::Real(game::ElementOf(array, i)));
        return out;
    }
    static std::vector<double> Sprites(std::initializer_list<const char*> names)
    {
        std::vector<double> out;
        for (const char* n : names) out.push_back(n ? Sprite(n) : -1);
        return out;
    }
    static double Status(const char* group) { return CallReal(tx_texturegroup_get_status, {group}); }
    static std::string Error(CompiledScriptFn fn, std::initializer_list<Arg> args = {}, CInstance* self = Self())
    {
        try {
            game::CallFn(self, nullptr, fn, args);
        } catch (KZVXLException& e) {
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            return m ? RValue_StringOrEmpty(m) : "<no message>";
        }
        return "";
    }
    // An instance of an object without events, showing the sprite at scale 1.
    static int32_t MakeInstance(const char* sprite)
    {
        const int32_t id = int32_t(CallReal(tx_instance_create_depth, {0, 0, 0, int(objects::obj_paralaxe)}));
        game::SetOn(id, tx_sprite_index, sprite ? Sprite(sprite) : -1);
        return id;
    }
    // Runs body(self) as the instance.
    template <class F>
    static void As(int32_t id, F&& body)
    {
        game::With(Self(), nullptr, id, [&](CInstance* self, CInstance*) { body(self); });
    }
    static std::string SpriteName(int32_t id)
    {
        const double s = game::GetRealOn(id, tx_sprite_index);
        for (const char* name : m_names)
            if (Sprite(name) == s) return name;
        return s == -1 ? "-1" : "?";
    }
    // The bytes of every vertex the null device was given by the draws `draw` makes.
    template <class F>
    static std::vector<uint8_t> Drawn(F&& draw)
    {
        std::vector<uint8_t> bytes;
        ForEachNullDraw(draw, [&](const GpuNullDrawRecord& d, const uint8_t* at) {
            if (at) bytes.insert(bytes.end(), at, at + size_t(d.vertexCount) * d.stride);
        });
        return bytes;
    }

    RValue m_size, m_timeLine, m_turn, m_entry;
    static inline std::vector<const char*> m_names;
};

// ---- The texture memory ----

// The start-up table: five logical groups, each texture group in its 1k and 2k form (the 1k first),
// no audio entries; with no settings file the 2k art is in use and the boot asked for 1, 3 and 0.
TEST_F(Textures, StartUpTableAndTheBootsGroups)
{
    const RValue table = game::GetGlobal(tx_grupos);
    ASSERT_EQ(game::LengthOf(table), 5);
    const std::vector<std::vector<const char*>> stems = {{"tela_inicial"},
                                                         {"hud_geral", "cartas", "ataques"},
                                                         {"acampamento"},
                                                         {"hud_peleja", "peleja_personagens"},
                                                         {"caatinga", "peleja_coletaveis_padrao", "peleja_comp_quebraveis_padrao"}};
    for (int32_t g = 0; g < 5; ++g) {
        const RValue cell = game::ElementOf(table, g);
        ASSERT_EQ(game::LengthOf(cell), int32_t(2 * stems[g].size())) << g;
        for (int32_t i = 0; i < game::LengthOf(cell); ++i) {
            const RValue entry = game::ElementOf(cell, i);
            EXPECT_EQ(game::Real(game::ElementOf(entry, 0)), i % 2) << g << " " << i;
            EXPECT_EQ(game::Text(game::ElementOf(entry, 1)),
                      std::string(i % 2 ? "txg_2k_" : "txg_1k_") + stems[g][size_t(i / 2)]);
        }
    }
    EXPECT_EQ(game::GetGlobalReal(tx_size), 1);
    EXPECT_EQ(Reals(game::GetGlobal(tx_atual)), (std::vector<double>{1, 3, 0}));
    EXPECT_EQ(TextureLoadManager_Get().implicitLoading, 0);  // only what the game asks for loads
    for (const char* g : {"txg_2k_hud_geral", "txg_2k_cartas", "txg_2k_hud_peleja", "txg_2k_tela_inicial"}) EXPECT_GE(Status(g), 2) << g;
    for (const char* g : {"txg_1k_hud_geral", "txg_1k_tela_inicial", "txg_2k_caatinga"}) EXPECT_EQ(Status(g), 0) << g;
}

// With the size 0 a group loads its 1k texture groups only, naming its entries in one debug line;
// asked for again it is listed again; unloading it frees both sizes and drops every listing.
TEST_F(Textures, LoadTheSizeInUseUnloadBoth)
{
    Fn(&game::ram_grupo_unload, {0});
    EXPECT_EQ(Reals(game::GetGlobal(tx_atual)), (std::vector<double>{1, 3}));
    EXPECT_EQ(Status("txg_2k_tela_inicial"), 0);
    Fn(&game::ram_texture_size_set, {0, false});
    {
        CConsoleCapture console;
        Fn(&game::ram_grupo_load, {0});
        Fn(&game::ram_grupo_load, {0});
        const std::string line = "carregando grupo ram: [ [ 0,\"txg_1k_tela_inicial\" ],[ 1,\"txg_2k_tela_inicial\" ] ]\n";
        EXPECT_EQ(console.Get(), line + line);
    }
    EXPECT_GE(Status("txg_1k_tela_inicial"), 2);
    EXPECT_EQ(Status("txg_2k_tela_inicial"), 0);
    EXPECT_EQ(Reals(game::GetGlobal(tx_atual)), (std::vector<double>{1, 3, 0, 0}));
    Call(tx_texturegroup_load, {"txg_2k_tela_inicial"});
    Fn(&game::ram_grupo_unload, {0});
    EXPECT_EQ(Status("txg_1k_tela_inicial"), 0);
    EXPECT_EQ(Status("txg_2k_tela_inicial"), 0);
    EXPECT_EQ(Reals(game::GetGlobal(tx_atual)), (std::vector<double>{1, 3}));
    // As the game was: the 2k title art in memory.
    Fn(&game::ram_texture_size_set, {1, false});
    Fn(&game::ram_grupo_load, {0});
    EXPECT_GE(Status("txg_2k_tela_inicial"), 2);
}

// Whether everything asked for is in memory, on a table of the test's own: an empty list passes; a
// texture group of the size in use holds it up while unloaded (0) or loading (1) and passes when
// loaded (2) or fetched (3); a name the runner lacks (-1) and entries of the other size never
// hold it up. A group never filled still lists its index.
TEST_F(Textures, CheckIsLoadedFollowsTheStatusOfTheSizeInUse)
{
    const RValue table = game::GetGlobal(tx_grupos), listed = game::GetGlobal(tx_atual);
    game::SetGlobal(tx_grupos, Call(tx_array_create, {5, 0}));
    game::SetGlobal(tx_atual, Call(tx_array_create, {0}));
    const auto loaded = [] { return Real(&game::ram_check_is_loaded) > 0.5; };
    EXPECT_TRUE(loaded());
    Fn(&game::ram_grupo_load, {4});  // never filled: nothing loads, the index is listed
    EXPECT_EQ(Reals(game::GetGlobal(tx_atual)), (std::vector<double>{4}));
    Fn(&game::ram_add_grupo, {0, 1, "txg_2k_sem_grupo"});
    Fn(&game::ram_add_grupo, {0, 0, "txg_1k_acampamento"});
    Fn(&game::ram_grupo_load, {0});
    EXPECT_EQ(Status("txg_2k_sem_grupo"), -1);
    EXPECT_EQ(Status("txg_1k_acampamento"), 0);
    EXPECT_TRUE(loaded());

    Call(tx_texturegroup_unload, {"txg_2k_acampamento"});
    Fn(&game::ram_add_grupo, {1, 1, "txg_2k_acampamento"});
    game::SetGlobalAt(tx_atual, 2, 1);  // listed without loading it
    EXPECT_EQ(Status("txg_2k_acampamento"), 0);
    EXPECT_FALSE(loaded());
    TextureLoadManager_Get().asyncLoading = 1;
    Fn(&game::ram_grupo_load, {1});
    EXPECT_EQ(Status("txg_2k_acampamento"), 1);
    EXPECT_FALSE(loaded());
    // The pages are read and decoded on the job workers: frames go on until they are in (10 s at most).
    for (int i = 0; i < 10000 && Status("txg_2k_acampamento") == 1; ++i) {
        RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(Status("txg_2k_acampamento"), 2);
    EXPECT_TRUE(loaded());
    game::SetGlobal(tx_grupos, table);
    game::SetGlobal(tx_atual, listed);
}

// A group outside the table stops the script with the runtime's bounds error, loading nothing and
// listing nothing.
TEST_F(Textures, GroupOutsideTheTableIsTheRuntimesBoundsError)
{
    const std::vector<double> before = Reals(game::GetGlobal(tx_atual));
    EXPECT_EQ(Error(&game::ram_grupo_load, {5}), "index out of bounds request 5 maximum size is 5");
    EXPECT_EQ(Error(&game::ram_grupo_unload, {-1}), "index out of bounds request -1 maximum size is 5");
    EXPECT_EQ(Error(&game::ram_add_grupo, {7, 0, "x"}), "index out of bounds request 7 maximum size is 5");
    EXPECT_EQ(Reals(game::GetGlobal(tx_atual)), before);
}

// The size goes to the settings file unless the flag says no; the start-up reads it back, and
// reads a missing key or a size other than 0 or 1 as 1 (the latter with a warning).
TEST_F(Textures, SizeSettingIsStoredOnAskAndReadBackAtStartUp)
{
    const auto stored = [] {
        Call(tx_ini_open, {"config_tiko.ini"});
        const std::string s = game::Text(Call(tx_ini_read_string, {"texture_size", "texture_size", "none"}));
        Call(tx_ini_close);
        return s;
    };
    const auto store = [](double v) {
        Call(tx_ini_open, {"config_tiko.ini"});
        if (v < 0) Call(tx_ini_key_delete, {"texture_size", "texture_size"});
        else Call(tx_ini_write_real, {"texture_size", "texture_size", v});
        Call(tx_ini_close);
    };
    store(-1);
    Fn(&game::ram_texture_size_set, {0, false});
    EXPECT_EQ(game::GetGlobalReal(tx_size), 0);
    EXPECT_EQ(stored(), "none");
    Fn(&game::ram_texture_size_set, {0});
    EXPECT_EQ(game::Real(Arg(stored().c_str()).v), 0);

    const RValue table = game::GetGlobal(tx_grupos), listed = game::GetGlobal(tx_atual);
    const struct {
        double stored, size;
        bool warned;
    } cases[] = {{0, 0, false}, {1, 1, false}, {-1, 1, false}, {2, 1, true}, {0.5, 1, true}};
    for (const auto& c : cases) {
        store(c.stored);
        CConsoleCapture console;
        Fn(&game::global_scr_gerenciamento_ram);
        EXPECT_EQ(game::GetGlobalReal(tx_size), c.size) << c.stored;
        EXPECT_EQ(console.Has("texture_size"), c.warned) << c.stored << console.Get();
    }
    store(-1);
    game::SetGlobal(tx_grupos, table);
    game::SetGlobal(tx_atual, listed);
}

// Each call puts up one more notice, and each goes at the first Draw End that finds everything in
// memory.
TEST_F(Textures, LoadScreenGoesOnceEverythingIsLoaded)
{
    Fn(&game::ram_load_screen__temp);
    Fn(&game::ram_load_screen__temp);
    EXPECT_EQ(CallReal(tx_instance_number, {int(objects::obj_ram_load)}), 2);
    RunFrames(1);
    EXPECT_EQ(CallReal(tx_instance_number, {int(objects::obj_ram_load)}), 0);
}

// ---- Variant pairs ----

TEST_F(Textures, PairSearchFromAnyVariantNameOrSprite)
{
    const double logo2k = Sprite("spr_ui_inicial_logo_2k");
    const struct {
        Arg x;
        std::vector<double> pair;
    } cases[] = {
        {"spr_ui_inicial_logo", Sprites({"spr_ui_inicial_logo_1k", "spr_ui_inicial_logo_2k"})},
        {"spr_ui_inicial_logo_1k", Sprites({"spr_ui_inicial_logo_1k", "spr_ui_inicial_logo_2k"})},
        {logo2k, Sprites({"spr_ui_inicial_logo_1k", "spr_ui_inicial_logo_2k"})},
        {"spr_ui_inicial_logo_2K", Sprites({"spr_ui_inicial_logo_1k", "spr_ui_inicial_logo_2k"})},
        // the 1k variant only with the upper-case suffix; the 2k one with both, the lower case first
        {"spr_variante_maiuscula", Sprites({"spr_variante_maiuscula_1K", "spr_variante_maiuscula_2k"})},
        {"spr_variante_maiuscula_2K", Sprites({"spr_variante_maiuscula_1K", "spr_variante_maiuscula_2k"})},
        {"spr_carta_310_1k", Sprites({"spr_carta_310_1k", nullptr})},
        {"spr_sem_variantes", Sprites({nullptr, nullptr})},
        // one suffix at most: "_1k_2k" loses "_2k" only
        {"spr_ui_inicial_logo_1k_2k", Sprites({nullptr, nullptr})},
    };
    for (const auto& c : cases) EXPECT_EQ(Reals(Fn(&game::texture_size_get_sprites, {c.x})), c.pair) << game::Text(c.x.v);
    const RValue pair = Call(tx_array_create, {2, 7});
    const RValue same = Fn(&game::texture_size_get_sprites, {pair});
    EXPECT_EQ(same.arr, pair.arr);
    // A number that is no sprite is kept as the base; appending the suffix fails as a unit's `+` does.
    EXPECT_EQ(Error(&game::texture_size_get_sprites, {-1}), "unable to convert string \"_1k\" to number");
}

// An instance set up at size 0 shows the 1k variant at twice its scale; the size back at 1, its next
// update shows the 2k variant at scale 1 with the same frame, and a second update changes nothing.
TEST_F(Textures, InstanceFollowsTheSizeKeepingItsFrame)
{
    m_names = {"spr_ui_inicial_botao_1k", "spr_ui_inicial_botao_2k", "spr_ui_inicial_logo_1k", "spr_ui_inicial_logo_2k"};
    const int32_t id = MakeInstance("spr_ui_inicial_botao_2k");
    game::SetGlobal(tx_size, 0);
    As(id, [](CInstance* self) { game::CallFn(self, nullptr, &game::texture_size_init); });
    EXPECT_EQ(SpriteName(id), "spr_ui_inicial_botao_1k");
    EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 2);
    EXPECT_EQ(game::GetRealOn(id, tx_image_yscale), 2);
    EXPECT_EQ(game::GetRealOn(id, tx_texture_size_atual), 0);
    game::SetOn(id, tx_image_index, 1);
    // A new sprite keeps the factor the instance carries.
    RValue pair;
    As(id, [&](CInstance* self) { pair = game::CallFn(self, nullptr, &game::texture_size_set_sprite, {"spr_ui_inicial_logo"}); });
    EXPECT_EQ(Reals(pair), Sprites({"spr_ui_inicial_logo_1k", "spr_ui_inicial_logo_2k"}));
    EXPECT_EQ(SpriteName(id), "spr_ui_inicial_logo_1k");
    EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 2);
    As(id, [](CInstance* self) { game::CallFn(self, nullptr, &game::texture_size_set_sprite, {"spr_ui_inicial_botao"}); });
    game::SetOn(id, tx_image_index, 1);

    game::SetGlobal(tx_size, 1);
    for (int pass = 0; pass < 2; ++pass) {
        As(id, [](CInstance* self) { game::CallFn(self, nullptr, &game::texture_size_update); });
        EXPECT_EQ(SpriteName(id), "spr_ui_inicial_botao_2k");
        EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 1);
        EXPECT_EQ(game::GetRealOn(id, tx_image_yscale), 1);
        EXPECT_EQ(game::GetRealOn(id, tx_image_index), 1);
    }
    // A size outside the pair is the runtime's bounds error.
    game::SetGlobal(tx_size, 2);
    std::string error;
    As(id, [&](CInstance* self) { error = Error(&game::texture_size_update, {}, self); });
    EXPECT_EQ(error, "index out of bounds request 2 maximum size is 2");
    // A size other than 0 halves the scales, as the game compares it; 0.5 reads the pair at 0.
    game::SetGlobal(tx_size, 0.5);
    As(id, [](CInstance* self) { game::CallFn(self, nullptr, &game::texture_size_update); });
    EXPECT_EQ(SpriteName(id), "spr_ui_inicial_botao_1k");
    EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 0.5);
    // NaN is no index: the bounds error for the index the runtime's conversion gives it.
    game::SetGlobal(tx_size, std::nan(""));
    As(id, [&](CInstance* self) { error = Error(&game::texture_size_update, {}, self); });
    EXPECT_EQ(error.rfind("index out of bounds request -2147483648", 0), 0u) << error;
    // Set up from the instance's own sprite; one without a sprite has no base to search from.
    game::SetGlobal(tx_size, 1);
    const int32_t own = MakeInstance("spr_ui_inicial_logo_1k"), none = MakeInstance(nullptr);
    As(own, [](CInstance* self) { game::CallFn(self, nullptr, &game::texture_size_init, {-1}); });
    EXPECT_EQ(SpriteName(own), "spr_ui_inicial_logo_2k");
    EXPECT_EQ(game::GetRealOn(own, tx_image_xscale), 1);
    // Its sprite (the reference -1) is the number -1 as a base: the suffix fails as a number's does.
    As(none, [&](CInstance* self) { error = Error(&game::texture_size_init, {}, self); });
    EXPECT_EQ(error, "unable to convert string \"_1k\" to number");
    As(none, [&](CInstance* self) { error = Error(&game::sprite_peleja_init, {-1}, self); });
    EXPECT_EQ(error, "unable to convert string \"_dia\" to number");
    for (int32_t i : {id, own, none}) Call(tx_instance_destroy, {i});
}

// The layer switch halves or doubles the scales the sprite elements have and takes the variant of
// the size (the upper-case one where only that exists); to 0 and back to 1 gives the first sprites
// and scales back. Instance elements and a layer the room lacks change nothing.
TEST_F(Textures, LayerSwitchThereAndBackRestoresTheScales)
{
    m_names = {"spr_ui_inicial_logo_1k", "spr_ui_inicial_logo_2k", "spr_variante_maiuscula_1K", "spr_variante_maiuscula_2k"};
    const RValue logo = game::ElementOf(Call(tx_layer_get_all_elements, {"Logo"}), 0);
    const RValue probe = Call(tx_layer_sprite_create, {"Logo", 100, 100, Sprite("spr_variante_maiuscula_2k")});
    Call(tx_layer_sprite_xscale, {probe, 3});
    const int32_t controller = MakeInstance(nullptr);
    const auto sprite = [](const RValue& e) { return CallReal(tx_layer_sprite_get_sprite, {e}); };
    const auto run = [&](double size, const char* layer) {
        game::SetGlobal(tx_size, size);
        As(controller, [&](CInstance* self) { game::CallFn(self, nullptr, &game::texture_size_layer_assets_controller, {layer}); });
        EXPECT_EQ(game::GetRealOn(controller, tx_texture_size_atual), size);
    };
    run(0, "Logo");
    EXPECT_EQ(sprite(logo), Sprite("spr_ui_inicial_logo_1k"));
    EXPECT_EQ(CallReal(tx_layer_sprite_get_xscale, {logo}), 2);
    EXPECT_EQ(CallReal(tx_layer_sprite_get_yscale, {logo}), 2);
    EXPECT_EQ(sprite(probe), Sprite("spr_variante_maiuscula_1K"));
    EXPECT_EQ(CallReal(tx_layer_sprite_get_xscale, {probe}), 6);
    run(1, "Logo");
    EXPECT_EQ(sprite(logo), Sprite("spr_ui_inicial_logo_2k"));
    EXPECT_EQ(CallReal(tx_layer_sprite_get_xscale, {logo}), 1);
    EXPECT_EQ(CallReal(tx_layer_sprite_get_yscale, {logo}), 1);
    EXPECT_EQ(sprite(probe), Sprite("spr_variante_maiuscula_2k"));
    EXPECT_EQ(CallReal(tx_layer_sprite_get_xscale, {probe}), 3);

    const int32_t button = int32_t(CallReal(tx_instance_find, {int(objects::obj_botao_tela_inicial), 0}));
    const double buttonSprite = game::GetRealOn(button, tx_sprite_index);
    run(0, "Instances");
    EXPECT_EQ(game::GetRealOn(button, tx_sprite_index), buttonSprite);
    EXPECT_EQ(game::GetRealOn(button, tx_image_xscale), 1);
    run(0, "Camada_que_nao_existe");
    EXPECT_EQ(sprite(logo), Sprite("spr_ui_inicial_logo_2k"));
    Call(tx_layer_sprite_destroy, {probe});
    Call(tx_instance_destroy, {controller});
}

// The pair's variant of the size in use, always frame 0, at the draw scales the first draw after a
// size change sets; with a nine-slice description it is stretched to the given box with those
// borders, whatever the size.
TEST_F(Textures, DrawingAPairAlwaysDrawsFrameZero)
{
    const int32_t id = MakeInstance(nullptr);
    const RValue pair = Fn(&game::texture_size_get_sprites, {"spr_ui_inicial_botao"});
    const double large = Sprite("spr_ui_inicial_botao_2k"), small = Sprite("spr_ui_inicial_botao_1k");
    As(id, [&](CInstance* self) {
        game::CallFn(self, nullptr, &game::draw_sprite_texture_size_init);
        const auto viaPair = [&](int frame) {
            return Drawn([&] { game::CallFn(self, nullptr, &game::draw_sprite_texture_size, {pair, frame, 300, 200}); });
        };
        const auto direct = [&](double sprite, int frame, double scale) {
            return Drawn([&] { game::Call(self, nullptr, tx_draw_sprite_ext, {sprite, frame, 300, 200, scale, scale, 0, 16777215, 1}); });
        };
        const std::vector<uint8_t> frame0 = direct(large, 0, 1);
        ASSERT_FALSE(frame0.empty());
        EXPECT_NE(direct(large, 1, 1), frame0);
        EXPECT_EQ(viaPair(3), frame0);
        game::SetGlobal(tx_size, 0);
        EXPECT_EQ(viaPair(1), direct(small, 0, 2));
        EXPECT_EQ(game::GetReal(self, tx_draw_xscale), 2);

        RValue nineslice = game::Call(self, nullptr, tx_sprite_nineslice_create);
        const std::vector<uint8_t> stretched =
            Drawn([&] { game::CallFn(self, nullptr, &game::draw_sprite_texture_size, {pair, 1, 10, 20, 0, 16777215, 1, nineslice, 300, 100, 8, 9, 10, 11}); });
        EXPECT_EQ(game::Real(game::Call(self, nullptr, tx_struct_get, {nineslice, "enabled"})), 1);
        EXPECT_EQ(game::Real(game::Call(self, nullptr, tx_struct_get, {nineslice, "bottom"})), 11);
        game::Call(self, nullptr, tx_sprite_set_nineslice, {small, nineslice});
        EXPECT_EQ(stretched, Drawn([&] { game::Call(self, nullptr, tx_draw_sprite_stretched, {small, 0, 10, 20, 300, 100}); }));
        game::Call(self, nullptr, tx_sprite_set_nineslice, {small, game::Call(self, nullptr, tx_sprite_nineslice_create)});
    });
    Call(tx_instance_destroy, {id});
}

// ---- Day-and-night sets ----

TEST_F(Textures, SetSearchFromAnyVariantName)
{
    const std::vector<double> pedra = Sprites({"spr_peleja_pedra_001_dia_1k", "spr_peleja_pedra_001_dia_2k",
                                               "spr_peleja_pedra_001_noite_1k", "spr_peleja_pedra_001_noite_2k"});
    const std::vector<double> sol = Sprites({"spr_hud_sol_1k", "spr_hud_sol_2k", "spr_hud_sol_1k", "spr_hud_sol_2k"});
    const std::vector<double> diurna = Sprites({"spr_variante_diurna_dia_1k", "spr_variante_diurna_dia_2k", nullptr, nullptr});
    const struct {
        Arg x;
        const std::vector<double>& set;
    } cases[] = {{"spr_peleja_pedra_001", pedra},
                 {"spr_peleja_pedra_001_dia_1k", pedra},
                 {"spr_peleja_pedra_001_noite_2k", pedra},
                 {Sprite("spr_peleja_pedra_001_noite_1k"), pedra},
                 {"spr_peleja_pedra_001_2k", pedra},
                 {"spr_hud_sol", sol},
                 {"spr_hud_sol_2k", sol},
                 {"spr_variante_diurna", diurna},
                 {"spr_variante_diurna_dia_2k", diurna}};
    for (const auto& c : cases) {
        const RValue set = Fn(&game::sprite_peleja_create, {c.x});
        ASSERT_EQ(game::LengthOf(set), 2);
        std::vector<double> flat = Reals(game::ElementOf(set, 0));
        for (double v : Reals(game::ElementOf(set, 1))) flat.push_back(v);
        EXPECT_EQ(flat, c.set) << game::Text(c.x.v);
    }
    EXPECT_EQ(Error(&game::sprite_peleja_create, {-1}), "unable to convert string \"_dia\" to number");
}

// An instance follows the period and the size: night and size 0 show the night 1k variant at twice
// the scale; a second update changes nothing; day keeps the frame; size 1 halves the scales; the
// camp (its room) and planning show the day variants; a set without night variants shows none.
TEST_F(Textures, InstanceFollowsThePeriodAndTheSize)
{
    m_names = {"spr_peleja_pedra_001_dia_1k", "spr_peleja_pedra_001_dia_2k", "spr_peleja_pedra_001_noite_1k",
               "spr_peleja_pedra_001_noite_2k", "spr_variante_diurna_dia_1k", "spr_variante_diurna_dia_2k"};
    const int32_t id = MakeInstance("spr_peleja_pedra_001_dia_2k");
    game::SetOn(id, tx_image_index, 0);
    SetPeriod("Noite");
    game::SetGlobal(tx_size, 0);
    const auto update = [&] { As(id, [](CInstance* self) { game::CallFn(self, nullptr, &game::sprite_peleja_update); }); };
    As(id, [](CInstance* self) { game::CallFn(self, nullptr, &game::sprite_peleja_init); });
    EXPECT_EQ(SpriteName(id), "spr_peleja_pedra_001_noite_1k");
    EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 2);
    EXPECT_EQ(std::string(game::Text(game::GetOn(id, tx_turno))), "Noite");
    EXPECT_EQ(game::GetRealOn(id, tx_texture_size_atual), 0);
    game::SetOn(id, tx_sprite_index, -1);  // only a change puts a sprite back
    update();
    EXPECT_EQ(SpriteName(id), "-1");
    SetPeriod("Dia");
    game::SetOn(id, tx_image_index, 0.5);
    update();
    EXPECT_EQ(SpriteName(id), "spr_peleja_pedra_001_dia_1k");
    EXPECT_EQ(game::GetRealOn(id, tx_image_index), 0.5);
    EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 2);
    game::SetGlobal(tx_size, 1);
    update();
    EXPECT_EQ(SpriteName(id), "spr_peleja_pedra_001_dia_2k");
    EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 1);
    EXPECT_EQ(game::GetRealOn(id, tx_image_yscale), 1);

    // A new set keeps the scales and the recorded size.
    SetPeriod("Noite");
    const RValue diurna = Fn(&game::sprite_peleja_create, {"spr_variante_diurna"});
    game::SetGlobal(tx_size, 0);
    As(id, [&](CInstance* self) { game::CallFn(self, nullptr, &game::sprite_peleja_set_sprite, {diurna}); });
    EXPECT_EQ(SpriteName(id), "-1");
    EXPECT_EQ(game::GetRealOn(id, tx_image_xscale), 1);
    EXPECT_EQ(game::GetRealOn(id, tx_texture_size_atual), 1);
    game::SetGlobal(tx_size, 1);
    game::SetGlobal(tx_planning, true);
    update();
    EXPECT_EQ(SpriteName(id), "spr_variante_diurna_dia_2k");
    EXPECT_EQ(std::string(game::Text(game::GetOn(id, tx_turno))), "Planejamento");
    Call(tx_instance_destroy, {id});

    game::SetGlobal(tx_planning, false);
    GotoRoom(rooms::rm_acampamento);
    const int32_t camp = MakeInstance(nullptr);
    As(camp, [](CInstance* self) { game::CallFn(self, nullptr, &game::sprite_peleja_init, {"spr_peleja_pedra_001"}); });
    EXPECT_EQ(SpriteName(camp), "spr_peleja_pedra_001_dia_2k");
    EXPECT_EQ(std::string(game::Text(game::GetOn(camp, tx_turno))), "Acampamento");
}

// The first draw after the set-up at night records the night and draws the night variant; a plain
// pair draws the same variant by day and by night.
TEST_F(Textures, DrawingASetByPeriod)
{
    const int32_t id = MakeInstance(nullptr);
    const RValue set = Fn(&game::sprite_peleja_create, {"spr_peleja_pedra_001"});
    const RValue pair = Fn(&game::texture_size_get_sprites, {"spr_hud_sol"});
    SetPeriod("Noite");
    As(id, [&](CInstance* self) {
        game::CallFn(self, nullptr, &game::draw_sprite_peleja_init);
        EXPECT_EQ(std::string(game::Text(game::Get(self, tx_turno))), "Dia");
        const auto direct = [&](const char* sprite) {
            return Drawn([&] { game::Call(self, nullptr, tx_draw_sprite_ext, {Sprite(sprite), 0, 50, 60, 1, 1, 0, 16777215, 1}); });
        };
        const auto via = [&](const RValue& s) {
            return Drawn([&] { game::CallFn(self, nullptr, &game::draw_sprite_peleja, {s, 2, 50, 60}); });
        };
        EXPECT_EQ(via(set), direct("spr_peleja_pedra_001_noite_2k"));
        EXPECT_EQ(std::string(game::Text(game::Get(self, tx_turno))), "Noite");
        EXPECT_EQ(via(pair), direct("spr_hud_sol_2k"));
        SetPeriod("Dia");
        EXPECT_EQ(via(pair), direct("spr_hud_sol_2k"));
        EXPECT_EQ(via(set), direct("spr_peleja_pedra_001_dia_2k"));
    });
    Call(tx_instance_destroy, {id});
}

// The layer's sprite elements take their set's variant of the period and size; the scales stay; a
// base without a variant of the period loses its sprite; a missing layer changes nothing but the
// controller's record.
TEST_F(Textures, LayerFollowsThePeriod)
{
    const RValue pedra = Call(tx_layer_sprite_create, {"Logo", 10, 10, Sprite("spr_peleja_pedra_001_dia_2k")});
    const RValue diurna = Call(tx_layer_sprite_create, {"Logo", 10, 10, Sprite("spr_variante_diurna_dia_2k")});
    Call(tx_layer_sprite_xscale, {pedra, 3});
    const int32_t controller = MakeInstance(nullptr);
    const auto run = [&](const char* layer) {
        As(controller, [&](CInstance* self) { game::CallFn(self, nullptr, &game::dia_ou_noite_layer_assets_controller, {layer}); });
    };
    SetPeriod("Noite");
    run("Logo");
    EXPECT_EQ(CallReal(tx_layer_sprite_get_sprite, {pedra}), Sprite("spr_peleja_pedra_001_noite_2k"));
    EXPECT_EQ(CallReal(tx_layer_sprite_get_xscale, {pedra}), 3);
    EXPECT_EQ(CallReal(tx_layer_sprite_get_sprite, {diurna}), -1);
    EXPECT_EQ(std::string(game::Text(game::GetOn(controller, tx_peleja_turno))), "Noite");
    SetPeriod("Dia");
    run("Camada_que_nao_existe");
    EXPECT_EQ(CallReal(tx_layer_sprite_get_sprite, {pedra}), Sprite("spr_peleja_pedra_001_noite_2k"));
    EXPECT_EQ(std::string(game::Text(game::GetOn(controller, tx_peleja_turno))), "Dia");
    run("Logo");
    EXPECT_EQ(CallReal(tx_layer_sprite_get_sprite, {pedra}), Sprite("spr_peleja_pedra_001_dia_2k"));
    for (const RValue& e : {pedra, diurna}) Call(tx_layer_sprite_destroy, {e});
    Call(tx_instance_destroy, {controller});
}

// ---- Animation records ----

// A 4-frame sprite at 10 frames a second: each update at 250,000 microseconds advances 2.5 frames
// and wraps into [0, 4), backwards too; per-game-frame sprites advance by their speed per call.
TEST_F(Textures, AnimationRecordsAdvanceAndWrap)
{
    const double sprite = CallReal(tx_sprite_duplicate, {Sprite("spr_vezmora_type_button")});
    Call(tx_sprite_merge, {sprite, Sprite("spr_vezmora_type_button")});
    ASSERT_EQ(CallReal(tx_sprite_get_number, {sprite}), 4);
    Call(tx_sprite_set_speed, {sprite, 10, 0});
    const RValue delta = game::GetGlobal(tx_delta);
    game::SetGlobal(tx_delta, 250000);
    RValue record = Fn(&game::anim_create, {sprite});
    EXPECT_EQ(Reals(record), (std::vector<double>{sprite, 0, 1}));
    const auto position = [&] { return game::Real(Fn(&game::anim_get_index, {Fn(&game::anim_update, {record})})); };
    EXPECT_EQ(position(), 2.5);
    EXPECT_EQ(position(), 1);
    Fn(&game::anim_set_speed, {record, -1});
    EXPECT_EQ(position(), 2.5);  // 1 - 2.5 wraps to just under 4 minus the rest
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(position(), 1.5);
    const struct {
        double start, factor, delta, end;
    } cases[] = {{0, 1, 250000 * 9, 2.5},  // 22.5 frames on
                 {7, 1, 0, 3},             // a position set outside the frames comes back in range
                 {-6, 1, 0, 2},
                 {0, -1, 250000 * 9, 1.5},
                 {0, 1e300, 250000, 0},    // a huge advance costs one remainder
                 {0, 1e308, 250000, 0}};   // past the largest number: restarts at 0
    for (const auto& c : cases) {
        game::SetGlobal(tx_delta, c.delta);
        Fn(&game::anim_set_index, {record, c.start});
        EXPECT_EQ(game::Real(game::ElementOf(record, 1)), c.start);
        Fn(&game::anim_set_speed, {record, c.factor});
        const double end = position();
        EXPECT_EQ(end, c.end) << c.start << " " << c.factor;
    }
    Call(tx_sprite_set_speed, {sprite, 0.5, 1});  // frames per game frame: the frame time does not count
    Fn(&game::anim_set_speed, {record, 2});
    Fn(&game::anim_set_index, {record, 3.5});
    EXPECT_EQ(position(), 0.5);
    game::SetGlobal(tx_delta, delta);
    Call(tx_sprite_delete, {sprite});
}

// Records without a sprite do not move; a sprite change keeps the position unless reset; the
// setters write into the array they are given and return it, and turn anything else into a new
// array; the getters and the update report the runtime's array errors.
TEST_F(Textures, AnimationRecordSettersAndErrors)
{
    RValue record = Fn(&game::anim_create, {-1});
    Fn(&game::anim_set_index, {record, 2.5});
    Fn(&game::anim_update, {record});
    EXPECT_EQ(Reals(record), (std::vector<double>{-1, 2.5, 1}));
    const double sol = Sprite("spr_hud_sol_2k");
    EXPECT_EQ(Fn(&game::anim_set_sprite, {record, sol}).arr, record.arr);
    EXPECT_EQ(Reals(record), (std::vector<double>{sol, 2.5, 1}));
    Fn(&game::anim_set_sprite, {record, sol, true});
    EXPECT_EQ(Reals(record), (std::vector<double>{sol, 0, 1}));
    EXPECT_EQ(game::Real(Fn(&game::anim_get_sprite, {record})), sol);
    EXPECT_EQ(game::Real(Fn(&game::anim_get_speed, {record})), 1);
    EXPECT_EQ(Reals(Fn(&game::anim_set_speed, {7, 3})), (std::vector<double>{0, 0, 3}));
    EXPECT_EQ(Reals(Fn(&game::anim_set_index, {"x", 4})), (std::vector<double>{0, 4}));
    EXPECT_EQ(Error(&game::anim_get_index, {5}), "trying to index variable that is not an array");
    EXPECT_EQ(Error(&game::anim_update, {Call(tx_array_create, {0})}), "index out of bounds request 0 maximum size is 0");
    EXPECT_EQ(Error(&game::anim_get_speed, {Call(tx_array_create, {2})}), "index out of bounds request 2 maximum size is 2");
}

}  // namespace
