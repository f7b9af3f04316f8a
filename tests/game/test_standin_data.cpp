// The stand-in data file the build made (build/game/data.win), read back with the tests' own reader
// (tests/tools/DataWinReader.h, which shares no code with the writer): every number and name of
// game/core/GameIds.h names the asset at that number and no other, the code entries are the link's
// units in order, every object unit has its event, the per-instance units stand on the instances
// their rooms give them, and the rooms carry the layers and instances the game's code looks for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "tests/tools/DataWinReader.h"

namespace {

const kzread::File& DataFile()
{
    static const kzread::File file = [] {
        std::ifstream in(std::string(KZ_GAME_DIR) + "/data.win", std::ios::binary);
        return kzread::File(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }();
    return file;
}

// The names of a chunk whose records start with their name's offset (SOND, FONT, ...).
std::vector<std::string> RecordNames(const char* tag)
{
    std::vector<std::string> names;
    const kzread::File& f = DataFile();
    for (uint32_t off : f.List(f.Get(tag).data)) names.push_back(off ? f.Name(f.U32(off)) : std::string());
    return names;
}

// Checks that every (number, name) pair names the asset at that number, and that the name is found
// there only.
void ExpectBothWays(const char* kind, const std::vector<std::pair<int32_t, std::string>>& ids, const std::vector<std::string>& data)
{
    std::map<std::string, std::vector<int32_t>> byName;
    for (size_t i = 0; i < data.size(); ++i) byName[data[i]].push_back(int32_t(i));
    for (const auto& [index, name] : ids) {
        ASSERT_LT(size_t(index), data.size()) << kind << " " << name;
        EXPECT_EQ(data[size_t(index)], name) << kind << " " << index;
        EXPECT_EQ(byName[name], std::vector<int32_t>{index}) << kind << " " << name << " is not at its number alone";
    }
}

TEST(StandinData, EveryIdNamesItsAssetBothWays)
{
    const kzread::File& f = DataFile();
    std::vector<std::pair<int32_t, std::string>> ids;
    std::vector<std::string> names;

#define KZ_TEST_ROOM(index, name, w, h, persistent) ids.push_back({index, #name});
    KZ_GAME_ROOMS(KZ_TEST_ROOM)
#undef KZ_TEST_ROOM
    for (const kzread::Room& r : kzread::ReadRooms(f)) names.push_back(r.name);
    ExpectBothWays("room", ids, names);

    ids.clear(), names.clear();
#define KZ_TEST_OBJECT(index, name, parent, persistent, visible, sprite, depth) ids.push_back({index, #name});
    KZ_GAME_OBJECTS(KZ_TEST_OBJECT)
#undef KZ_TEST_OBJECT
    for (const auto& o : kzread::ReadObjects(f)) names.push_back(o ? o->name : std::string());
    ExpectBothWays("object", ids, names);

    ids.clear(), names.clear();
#define KZ_TEST_SPRITE(index, name, group, w, h, frames) ids.push_back({index, #name});
    KZ_GAME_SPRITES(KZ_TEST_SPRITE)
#undef KZ_TEST_SPRITE
    for (const kzread::Sprite& s : kzread::ReadSprites(f)) names.push_back(s.name);
    ExpectBothWays("sprite", ids, names);

    ids.clear();
#define KZ_TEST_SOUND(index, name, group) ids.push_back({index, #name});
    KZ_GAME_SOUNDS(KZ_TEST_SOUND)
#undef KZ_TEST_SOUND
    ExpectBothWays("sound", ids, RecordNames("SOND"));

    ids.clear();
#define KZ_TEST_FONT(index, name, file, size) ids.push_back({index, #name});
    KZ_GAME_FONTS(KZ_TEST_FONT)
#undef KZ_TEST_FONT
    ExpectBothWays("font", ids, RecordNames("FONT"));

    ids.clear(), names.clear();
#define KZ_TEST_CURVE(index, name) ids.push_back({index, #name});
    KZ_GAME_CURVES(KZ_TEST_CURVE)
#undef KZ_TEST_CURVE
    for (const kzread::AnimCurve& c : kzread::ReadAnimCurves(f)) names.push_back(c.name);
    ExpectBothWays("curve", ids, names);

    ids.clear(), names.clear();
#define KZ_TEST_PATH(index, name) ids.push_back({index, #name});
    KZ_GAME_PATHS(KZ_TEST_PATH)
#undef KZ_TEST_PATH
    for (const kzread::Path& p : kzread::ReadPaths(f)) names.push_back(p.name);
    ExpectBothWays("path", ids, names);
}

// The numbers the game's code uses, with what the code expects to find there.
TEST(StandinData, NumberedAssetsAreWhereTheCodeLooks)
{
    const kzread::File& f = DataFile();
    const auto objects = kzread::ReadObjects(f);
    const auto name = [&](int32_t o) { return objects.at(size_t(o))->name; };
    const auto parent = [&](int32_t o) { return name(objects.at(size_t(o))->parent); };
    // Objects named by number: the camp HUD, the NPCs, the camera, the enemy parent and its
    // excluded child, the other-type collectible, the camp avatar under the battle player, the
    // planning popup controller.
    EXPECT_EQ(name(19), "obj_acampamento_hud_controller");
    EXPECT_EQ(name(37), "obj_armeira");
    EXPECT_EQ(name(51), "obj_benzedeira");
    EXPECT_EQ(name(63), "obj_calango_barraca");
    EXPECT_EQ(name(65), "obj_camera");
    EXPECT_EQ(name(125), "obj_inimigo");
    EXPECT_EQ(name(90), "obj_comp_quebravel");
    EXPECT_EQ(parent(90), "obj_inimigo");
    EXPECT_EQ(parent(88), "obj_coletavel");
    EXPECT_EQ(objects.at(164)->parent, 165);
    EXPECT_EQ(name(168), "obj_popup_exibicao_eventos_controller");
    EXPECT_EQ(name(182), "obj_tonho");
    // The two equipment objects, the persistent services and the depth-sorted families.
    for (int32_t o : {28, 128}) EXPECT_TRUE(objects.at(size_t(o))->persistent) << name(o);
    std::map<std::string, int32_t> index;
    for (size_t i = 0; i < objects.size(); ++i) index[objects[i]->name] = int32_t(i);
    for (const char* o : {"obj_arma", "obj_carta", "obj_dj", "obj_ram_load", "obj_cutscene_load", "obj_cutscene_play",
                          "obj_controle_geral"})
        EXPECT_TRUE(objects.at(size_t(index.at(o)))->persistent) << o;
    for (const char* o : {"obj_player_peleja", "obj_inimigo", "obj_cenario_peleja", "obj_cenario_acampamento_pai"})
        EXPECT_EQ(parent(index.at(o)), "obj_pai_depth") << o;

    // Sprites: the numbered ranges are pictures (the 1k variant half the 2k one; 93-98 the camp
    // avatar, 180-204 the gunsmith's screen but 196-198, 205-219 the launcher's, 1054 and 1055 the
    // pointing hand), the gaps up to 1110 one texel, and the camp's 21 rocks are found by name.
    const auto sprites = kzread::ReadSprites(f);
    ASSERT_GT(sprites.size(), 1110u);
    std::set<int32_t> pictures;
    for (auto [first, last] : std::vector<std::pair<int32_t, int32_t>>{{93, 98}, {180, 195}, {199, 204}, {205, 211}, {213, 213},
                                                                       {218, 219}, {296, 331}, {434, 455}, {688, 711}, {872, 895},
                                                                       {1004, 1040}, {1054, 1055}})
        for (int32_t i = first; i <= last; ++i) pictures.insert(i);
    for (int32_t i = 0; i <= 1110; ++i) {
        const kzread::Sprite& s = sprites[size_t(i)];
        if (pictures.count(i)) {
            EXPECT_GT(s.width * s.height, 1) << s.name;
        } else if (i < 1003 || i > 1040) {
            EXPECT_EQ(s.width * s.height, 1) << s.name;
        }
    }
    for (int32_t k = 0; k < 6; ++k)
        for (int32_t t = 0; t < 2; ++t) {
            const kzread::Sprite &day = sprites[size_t(688 + 4 * k + t)], &night = sprites[size_t(690 + 4 * k + t)];
            EXPECT_NE(day.name.find("_dia_"), std::string::npos) << day.name;
            EXPECT_NE(night.name.find("_noite_"), std::string::npos) << night.name;
            EXPECT_EQ(day.width, t == 0 ? sprites[size_t(689 + 4 * k)].width / 2 : day.width) << day.name;
        }
    std::set<std::string> spriteNames;
    for (const kzread::Sprite& s : sprites) spriteNames.insert(s.name);
    for (int32_t i = 1; i <= 21; ++i) {
        char rock[32];
        std::snprintf(rock, sizeof rock, "spr_acamp_pedras_%03d", i);
        EXPECT_TRUE(spriteNames.count(rock)) << rock;
    }
    EXPECT_EQ(RecordNames("SOND").size(), 48u);

    // Curves 0-4, 3 with the channels "mov_x", "scale" and "rot", and the pseudo-cutscenes' curve of
    // three channels; path 0.
    const auto curves = kzread::ReadAnimCurves(f);
    ASSERT_GE(curves.size(), 6u);
    ASSERT_EQ(curves[3].channels.size(), 3u);
    EXPECT_EQ(curves[3].channels[0].name, "mov_x");
    EXPECT_EQ(curves[3].channels[1].name, "scale");
    EXPECT_EQ(curves[3].channels[2].name, "rot");
    EXPECT_EQ(curves[game::curves::ac_pseudo_cutscene_padrao].channels.size(), 3u);
    EXPECT_EQ(kzread::ReadPaths(f).size(), 1u);
}

TEST(StandinData, CodeEntriesAreTheLinkedUnitsInOrder)
{
    const auto code = kzread::ReadCode(DataFile());
    ASSERT_EQ(int32_t(code.size()), game::Game_UnitCount());
    for (int32_t i = 0; i < game::Game_UnitCount(); ++i) EXPECT_EQ(code[size_t(i)].name, game::Game_Unit(i).name) << i;
}

TEST(StandinData, EveryObjectUnitIsInItsObjectsEventMap)
{
    const kzread::File& f = DataFile();
    const auto objects = kzread::ReadObjects(f);
    const auto code = kzread::ReadCode(f);
    // Event names as the code entries spell them, by event type.
    const char* const events[] = {"Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard", "Mouse", "Other",
                                  "Draw", "KeyPress", "KeyRelease", "Trigger", "CleanUp", "Gesture", "PreCreate"};
    std::map<std::string, int32_t> entries;
    for (size_t i = 0; i < code.size(); ++i) entries[code[i].name] = int32_t(i);
    size_t objectUnits = 0;
    std::set<int32_t> found;
    for (const auto& o : objects)
        for (const kzread::Event& e : o->events) {
            ASSERT_GE(e.code, 0) << o->name;
            ASSERT_LT(e.type, 15) << o->name;
            const std::string unit = "vxl_Object_" + o->name + "_" + events[e.type] + "_" + std::to_string(e.subtype);
            EXPECT_EQ(code.at(size_t(e.code)).name, unit);
            found.insert(e.code);
        }
    for (const auto& [unit, index] : entries)
        if (unit.rfind("vxl_Object_", 0) == 0) {
            ++objectUnits;
            EXPECT_TRUE(found.count(index)) << unit << " is in no event map";
        }
    EXPECT_EQ(found.size(), objectUnits);
}

// The 56 per-instance units and the objects of the instances they override, by room and unit.
TEST(StandinData, InstanceUnitsStandOnTheirInstances)
{
    struct Row {
        const char* room;
        int32_t first, last;
        const char* object;
    };
    const Row rows[] = {
        {"rm_acampamento", 0, 31, "obj_pedra_grande"},
        {"rm_acampamento", 32, 32, "obj_texture_size_layer_asset_controller"},
        {"rm_acampamento", 33, 39, "obj_som"},
        {"rm_peleja", 0, 1, "obj_hud_peleja_botao"},
        {"rm_peleja", 2, 2, "obj_texture_size_layer_asset_controller"},
        {"rm_tela_inicial", 0, 0, "obj_texture_size_layer_asset_controller"},
        {"rm_tela_inicial", 1, 1, "obj_botao_tela_inicial"},
        {"rm_planejamento", 0, 1, "obj_planejamento_banner_personagem"},
        {"rm_tela_benzedeira", 0, 2, "obj_botao_benzedeira"},
        {"rm_tela_benzedeira", 3, 3, "obj_texture_size_layer_asset_controller"},
        {"rm_tela_calango", 0, 0, "obj_tela_calango_botao"},
        {"rm_tela_armeira", 0, 1, "obj_armeira_bandeiras"},
        {"rm_tela_armeira", 2, 3, "obj_armeira_slots"},
    };
    const kzread::File& f = DataFile();
    const auto rooms = kzread::ReadRooms(f);
    const auto objects = kzread::ReadObjects(f);
    const auto code = kzread::ReadCode(f);
    std::map<std::string, int32_t> entries;
    for (size_t i = 0; i < code.size(); ++i) entries[code[i].name] = int32_t(i);
    int32_t units = 0;
    for (const Row& row : rows)
        for (int32_t unit = row.first; unit <= row.last; ++unit, ++units) {
            const std::string name = "vxl_RoomCC_" + std::string(row.room) + "_" + std::to_string(unit) + "_PreCreate";
            ASSERT_TRUE(entries.count(name)) << name;
            int32_t holders = 0;
            for (const kzread::Room& r : rooms)
                for (const kzread::Instance& i : r.instances)
                    if (i.pre == entries[name]) {
                        ++holders;
                        EXPECT_EQ(r.name, row.room) << name;
                        EXPECT_EQ(objects.at(size_t(i.object))->name, row.object) << name;
                    }
            EXPECT_EQ(holders, 1) << name;
        }
    EXPECT_EQ(units, 56);
    int32_t instanceUnits = 0;
    for (const auto& [unit, index] : entries) instanceUnits += unit.rfind("vxl_RoomCC_", 0) == 0;
    EXPECT_EQ(instanceUnits, 56);
}

// What the rooms hold that the game's code names: the global controller in the first room, the
// camp's calangos, rocks and sounds, the battle room's size, auxiliary objects and layers, the
// planning room's layers and its blur filter.
TEST(StandinData, RoomsHoldWhatTheCodeLooksFor)
{
    const kzread::File& f = DataFile();
    const auto rooms = kzread::ReadRooms(f);
    const auto objects = kzread::ReadObjects(f);
    const auto count = [&](int32_t room, const char* object) {
        int32_t n = 0;
        for (const kzread::Instance& i : rooms.at(size_t(room)).instances) n += objects.at(size_t(i.object))->name == object;
        return n;
    };
    EXPECT_EQ(count(0, "obj_controle_geral"), 1);
    EXPECT_EQ(count(2, "obj_calango"), 2);
    EXPECT_EQ(count(2, "obj_pedra_grande"), 32);
    EXPECT_EQ(count(2, "obj_som"), 7);
    EXPECT_EQ(rooms.at(3).width, 30000);
    EXPECT_EQ(rooms.at(3).height, 30000);
    EXPECT_EQ(count(3, "obj_aux_cachaca"), 1);
    EXPECT_EQ(count(3, "obj_aux_pes_curupira"), 1);
    // The battle set-up is created before the other controllers of the battle room.
    const auto& battle = rooms.at(3);
    ASSERT_FALSE(battle.creationOrder.empty());
    std::vector<std::string> created;
    for (int32_t id : battle.creationOrder)
        for (const kzread::Instance& i : battle.instances)
            if (i.id == id) created.push_back(objects.at(size_t(i.object))->name);
    const auto at = [&](const char* o) { return std::find(created.begin(), created.end(), o) - created.begin(); };
    EXPECT_LT(at("obj_controle_peleja"), at("obj_spawn_inimigo_controller"));
    EXPECT_LT(at("obj_controle_peleja"), at("obj_geracao_procedural_controller"));

    const std::vector<std::pair<int32_t, std::vector<std::string>>> layers = {
        {3, {"Celulas_Procedural", "Cenario_Procedural", "Cenarios_chao", "Coletando", "Coletando_Destaque", "Ataques",
             "Player", "Efeito_Distorcao", "Efeito_Blur", "Background"}},
        {6, {"UI_Plano_1", "UI_Plano_1_select", "UI_Plano_2", "UI_Entalhes", "Blur_UI"}},
        {5, {"Cenario_frente", "Cenario_fundo", "Cenario_terreno", "Logo"}},
    };
    for (const auto& [room, names] : layers) {
        std::set<std::string> found;
        for (const kzread::Layer& l : rooms.at(size_t(room)).layerRecords) found.insert(l.name);
        for (const std::string& n : names) EXPECT_TRUE(found.count(n)) << rooms.at(size_t(room)).name << " lacks " << n;
    }
    // The filters the battle and planning code set parameters of.
    std::map<std::string, std::set<std::string>> parameters;
    for (int32_t room : {3, 6})
        for (const kzread::Layer& l : rooms.at(size_t(room)).layerRecords)
            for (const kzread::EffectProperty& p : l.properties) parameters[l.name + " " + l.effectType].insert(p.name);
    EXPECT_EQ(parameters["Blur_UI _filter_large_blur"], std::set<std::string>{"g_Radius"});
    EXPECT_EQ(parameters["Efeito_Distorcao _filter_distorcao"],
              (std::set<std::string>{"g_DistortAngle", "g_DistortRadius", "g_DistortOffset"}));
    EXPECT_EQ(parameters["Efeito_Blur _filter_desfoque_linear"], std::set<std::string>{"g_LinearBlurVector"});
}

}  // namespace
