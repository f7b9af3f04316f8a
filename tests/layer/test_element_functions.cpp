// The element built-in families called as scripts call them: backgrounds, sprites, single tiles and
// texts. Not-found results, defaults of new elements, the index wrapping rules, the count messages,
// kind tests, lookups by layer and name, destroying any kind, and elements of another target room.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "runner/shader/Shader.h"
#include "runner/datafile/DataImage.h"
#include "runner/font/Font_Main.h"
#include "runner/room/RoomTable.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "tests/layer/LayerFixture.h"

using namespace layertest;

namespace {

// Fixture for the element built-ins. SetUp loads a game with two rooms and two fonts, enters a
// room and gives it the layer "Assets", on which most tests create their elements. A typical test
// creates an element through a built-in or through LayerManager, calls functions by name with its
// id, and checks the returned value, the element's own fields or the logged text. TearDown runs
// the base teardown first and then drops the fonts and their shaders.
class ElementFunctionTest : public LayerTest {
protected:
    CRoom* room = nullptr;
    CLayer* assets = nullptr;

    void SetUp() override
    {
        LayerTest::SetUp();
        kztools::CGame g;
        kztools::SRoom a, b;
        a.name = "rm_a";
        b.name = "rm_b";
        // The second room is never entered; it serves as the other target room near the end.
        g.rooms = {a, b};
        g.header.roomOrder = {0, 1};
        // Two fonts make 0 and 1 the valid indices, so 2 is the first one out of range in the
        // error test.
        for (const char* n : {"fnt_a", "fnt_b"}) {
            kztools::SFont f;
            f.name = n;
            f.fontName = "Sans";
            g.fonts.push_back(f);
        }
        Load(g);
        room = EnterRoom();
        assets = Layer(room, 0, "Assets");
    }
    void TearDown() override
    {
        LayerTest::TearDown();
        // The fixture's fonts and the font shaders their load prepared.
        Font_ResetTable();
        Shader_FreeAll();
    }

    // A sprite slot with a frame count and no images (enough for the index rules).
    static int32_t SpriteWithFrames(int32_t frames)
    {
        int32_t index = Sprite_AddEmpty();
        Sprite_GetByIndex(index)->frameCount = frames;
        return index;
    }

    // Reads the number without checking the kind, so it suits results that are reals. Integers,
    // references, strings and arrays are fetched with CallBuiltin and checked by kind.
    double Num(const char* name, std::vector<RValue> args) { return CallBuiltin(name, std::move(args)).val; }
    bool Logged(const std::string& text) const { return insttest::Log::Has(text); }
};

// ---- not-found results and fresh elements, as tables ------------------------------------------------

struct Expect {
    const char* name;
    double value;
};

// The results differ from family to family, so a shared default would break scripts: a missing
// background reads as visible but a missing tile does not, and a missing text has alpha 1 where
// the others have 0. Scales are 1 throughout, so code that multiplies by them keeps its size.
TEST_F(ElementFunctionTest, GettersOfAMissingElementGiveTheirOwnNotFoundValues)
{
    const Expect cases[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_sprite", -1}, {"layer_background_get_htiled", 0},
        {"layer_background_get_vtiled", 0},  {"layer_background_get_stretch", 0}, {"layer_background_get_xscale", 1},
        {"layer_background_get_yscale", 1},  {"layer_background_get_blend", 0},   {"layer_background_get_alpha", 0},
        {"layer_background_get_index", -1},  {"layer_background_get_speed", 0},   {"layer_sprite_get_sprite", -1},
        {"layer_sprite_get_index", -1},      {"layer_sprite_get_speed", 0},       {"layer_sprite_get_xscale", 1},
        {"layer_sprite_get_yscale", 1},      {"layer_sprite_get_angle", 0},       {"layer_sprite_get_blend", 0},
        {"layer_sprite_get_alpha", 0},       {"layer_sprite_get_x", 0},           {"layer_sprite_get_y", 0},
        {"layer_tile_get_sprite", -1},       {"layer_tile_get_region", -1},       {"layer_tile_get_xscale", 1},
        {"layer_tile_get_yscale", 1},        {"layer_tile_get_alpha", 0},         {"layer_tile_get_blend", 0},
        {"layer_tile_get_visible", 0},       {"layer_text_get_alpha", 1},         {"layer_text_get_blend", 16777215},
        {"layer_text_get_xscale", 1},        {"layer_text_get_yscale", 1},        {"layer_text_get_framew", -1},
        {"layer_text_get_frameh", -1},       {"layer_text_get_x", 0},             {"layer_text_get_halign", 0},
        {"layer_text_get_font", 0},          {"layer_text_get_text", 0},          {"layer_text_get_wrap", 0},
    };
    // A sprite element's id is "missing" for the other families too (kind test).
    int32_t sprite = AddSprite(room, assets, 0);
    // The first id belongs to no element. The second belongs to a live sprite, which the
    // background, tile and text getters have to treat as absent.
    for (double id : {12345678.0, (double)sprite}) {
        for (const Expect& c : cases) {
            // For its own family the sprite is present, and its getters would give real values.
            if (id == sprite && std::string(c.name).rfind("layer_sprite", 0) == 0) continue;
            RValue r = CallBuiltin(c.name, {Real(id)});
            // The kind counts as well: region, text and font give an array, a string and a
            // reference for a live element, but a plain real for a missing one.
            EXPECT_EQ(RValue_Kind(&r), (uint32_t)VALUE_REAL) << c.name;
            EXPECT_EQ(r.val, c.value) << c.name << " of " << id;
        }
    }
    EXPECT_EQ(Num("layer_text_get_id", {Str("Assets"), Str("nothing")}), -1);
    // Without any room the same values come back.
    g_RunRoom = nullptr;
    EXPECT_EQ(Num("layer_text_get_alpha", {Real(1)}), 1);
    EXPECT_EQ(Num("layer_sprite_get_xscale", {Real(1)}), 1);
}

TEST_F(ElementFunctionTest, FreshElementsCarryTheirDefaults)
{
    // The four calls name the same layer in different ways: by name in two spellings, by reference
    // and by numeric id. All four elements must end up on "Assets".
    int32_t bg = (int32_t)Num("layer_background_create", {Str("assets"), Real(3)});
    int32_t sp = (int32_t)Num("layer_sprite_create", {Str("ASSETS"), Real(10), Real(20), Real(2)});
    int32_t ti = (int32_t)Num("layer_tile_create",
                              {LayerRef(assets->id), Real(1), Real(2), Real(0), Real(4), Real(5), Real(6), Real(7)});
    int32_t tx = (int32_t)Num("layer_text_create", {Real(assets->id), Real(5), Real(6), Real(1), Str("hi")});
    // Create functions give -1 on failure, and the checks below would be meaningless with such an
    // id.
    ASSERT_GE(bg, 0);
    ASSERT_GE(sp, 0);
    ASSERT_GE(ti, 0);
    ASSERT_GE(tx, 0);
    EXPECT_EQ(ElementIds(assets).size(), 4u);
    // A blend of 4294967295 is 0xFFFFFFFF read back as unsigned. Texts start with 16777215, which
    // is 0xFFFFFF, so the families do not share one default.
    const struct {
        const char* name;
        int32_t id;
        double value;
    } cases[] = {
        {"layer_background_get_visible", bg, 1}, {"layer_background_get_sprite", bg, 3},
        {"layer_background_get_blend", bg, 4294967295.0}, {"layer_background_get_speed", bg, 1},
        {"layer_background_get_alpha", bg, 1},  {"layer_background_get_xscale", bg, 1},
        {"layer_background_get_index", bg, 0},  {"layer_background_get_htiled", bg, 0},
        {"layer_sprite_get_blend", sp, 4294967295.0}, {"layer_sprite_get_speed", sp, 1},
        {"layer_sprite_get_index", sp, 0},      {"layer_sprite_get_xscale", sp, 1},
        {"layer_sprite_get_yscale", sp, 1},     {"layer_sprite_get_alpha", sp, 1},
        {"layer_sprite_get_x", sp, 10},         {"layer_sprite_get_y", sp, 20},
        {"layer_sprite_get_sprite", sp, 2},     {"layer_tile_get_visible", ti, 1},
        {"layer_tile_get_blend", ti, 4294967295.0}, {"layer_tile_get_alpha", ti, 1},
        {"layer_tile_get_x", ti, 1},            {"layer_tile_get_sprite", ti, 0},
        {"layer_text_get_blend", tx, 16777215}, {"layer_text_get_framew", tx, -1},
        {"layer_text_get_frameh", tx, -1},      {"layer_text_get_wrap", tx, 0},
        {"layer_text_get_x", tx, 5},            {"layer_text_get_alpha", tx, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Num(c.name, {Real(c.id)}), c.value) << c.name;
    // The alignment getters return an int32, so the value is in v32 and Num would read the wrong
    // member.
    RValue h = CallBuiltin("layer_text_get_halign", {Real(tx)});
    EXPECT_EQ(RValue_Kind(&h), (uint32_t)VALUE_INT32);
    EXPECT_EQ(h.v32, 0);
    RValue f = CallBuiltin("layer_text_get_font", {Real(tx)});
    // The font comes back as a reference: the tag gives the kind of resource and the index is the
    // 1 passed at creation.
    EXPECT_EQ(RefTag(f), 0x1000006);
    EXPECT_EQ(RefIndex(f), 1);
    RValue t = CallBuiltin("layer_text_get_text", {Real(tx)});
    EXPECT_STREQ(RValue_StringOrNull(&t), "hi");
    RValue region = CallBuiltin("layer_tile_get_region", {Real(ti)});
    ASSERT_EQ(RValue_Kind(&region), (uint32_t)VALUE_ARRAY);
    ASSERT_EQ(region.arr->length, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(RValue_Kind(&region.arr->items[i]), (uint32_t)VALUE_REAL);
        // The region 4, 5, 6, 7 was passed as the last four arguments, so entry i holds 4 + i.
        EXPECT_EQ(region.arr->items[i].val, 4 + i);  // left, top, width, height
    }
    // The current room's new elements are realised at once.
    for (CLayerElementBase* e = assets->elements.first; e; e = e->next) EXPECT_TRUE(e->realised);
}

// ---- setters -----------------------------------------------------------------------------------------

TEST_F(ElementFunctionTest, SettersStoreWhatTheGettersReadBack)
{
    int32_t bg = (int32_t)Num("layer_background_create", {Str("Assets"), Real(0)});
    int32_t sp = AddSprite(room, assets, 0);
    int32_t ti = (int32_t)Num("layer_tile_create", {Str("Assets"), Real(0), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1)});
    int32_t tx = (int32_t)Num("layer_text_create", {Str("Assets"), Real(0), Real(0), Real(0), Str("")});
    // The rows run in order on the same four elements, so later rows see what earlier ones left.
    // That is why layer_tile_visible goes back to 0 between 0.2 and -1: each must turn the tile on
    // by itself, which shows that any nonzero value counts as visible and nothing is rounded. The
    // last four rows read x, since font, alignment and text getters do not return reals; they
    // check the setter's result and that x is untouched.
    const struct {
        const char* set;
        const char* get;
        int32_t id;
        RValue value;
        double result;  // what the setter returns
        double read;
    } cases[] = {
        {"layer_background_blend", "layer_background_get_blend", bg, Real(-1), -1, 4294967295.0},
        {"layer_background_htiled", "layer_background_get_htiled", bg, Real(1), -1, 1},
        {"layer_background_stretch", "layer_background_get_stretch", bg, Real(1), -1, 1},
        {"layer_background_yscale", "layer_background_get_yscale", bg, Real(2.5), -1, 2.5},
        {"layer_background_visible", "layer_background_get_visible", bg, Real(0), -1, 0},
        {"layer_sprite_blend", "layer_sprite_get_blend", sp, Real(-1), -1, 4294967295.0},
        {"layer_sprite_blend", "layer_sprite_get_blend", sp, Real(255), -1, 255},
        {"layer_sprite_angle", "layer_sprite_get_angle", sp, Real(90), -1, 90},
        {"layer_sprite_change", "layer_sprite_get_sprite", sp, Real(999), -1, 999},
        {"layer_sprite_index", "layer_sprite_get_index", sp, Real(5.5), 0, 5.5},  // no frames track: as given
        {"layer_tile_visible", "layer_tile_get_visible", ti, Real(0), -1, 0},
        {"layer_tile_visible", "layer_tile_get_visible", ti, Real(0.2), -1, 1},
        {"layer_tile_visible", "layer_tile_get_visible", ti, Real(0), -1, 0},
        {"layer_tile_visible", "layer_tile_get_visible", ti, Real(-1), -1, 1},
        {"layer_tile_blend", "layer_tile_get_blend", ti, Real(0x123456), -1, 0x123456},
        {"layer_text_framew", "layer_text_get_framew", tx, Real(120), -1, 120},
        {"layer_text_wrap", "layer_text_get_wrap", tx, Real(1), -1, 1},
        {"layer_text_blend", "layer_text_get_blend", tx, Real(-1), -1, 4294967295.0},
        {"layer_text_font", "layer_text_get_x", tx, Real(1), 0, 0},
        {"layer_text_halign", "layer_text_get_x", tx, Real(1), 0, 0},
        {"layer_text_valign", "layer_text_get_x", tx, Real(2), 0, 0},
        {"layer_text_text", "layer_text_get_x", tx, Str("a"), 0, 0},
    };
    for (const auto& c : cases) {
        // The return value belongs to each setter: -1 for most, but 0 for layer_sprite_index and
        // the text font, alignment and string setters.
        EXPECT_EQ(Num(c.set, {Real(c.id), c.value}), c.result) << c.set;
        EXPECT_EQ(Num(c.get, {Real(c.id)}), c.read) << c.set;
    }
    // Alignments are separate bytes: 258 keeps 2, and valign leaves it.
    Num("layer_text_halign", {Real(tx), Real(258)});
    Num("layer_text_valign", {Real(tx), Real(-1)});
    EXPECT_EQ(CallBuiltin("layer_text_get_halign", {Real(tx)}).v32, 2);
    EXPECT_EQ(CallBuiltin("layer_text_get_valign", {Real(tx)}).v32, 255);
    // A number as text is stored in its printed form.
    Num("layer_text_text", {Real(tx), Real(42)});
    RValue t = CallBuiltin("layer_text_get_text", {Real(tx)});
    EXPECT_STREQ(RValue_StringOrNull(&t), "42");
    // layer_background_change is layer_background_sprite under a second name.
    Num("layer_background_change", {Real(bg), Real(7)});
    EXPECT_EQ(Num("layer_background_get_sprite", {Real(bg)}), 7);
    Num("layer_background_sprite", {Real(bg), Real(8)});
    EXPECT_EQ(Num("layer_background_get_sprite", {Real(bg)}), 8);
}

TEST_F(ElementFunctionTest, SettersOnAnotherKindChangeNothingAndReadNoValue)
{
    // A sequence element belongs to none of the families called below, yet its id is found in the
    // room, so only the kind test can stop the setters.
    auto* seq = LayerManager::GetNewSequenceElement();
    int32_t id = LayerManager::AddNewElement(room, assets, seq, false);
    float before = seq->x;
    for (const char* name : {"layer_sprite_x", "layer_sprite_blend", "layer_tile_x", "layer_text_x", "layer_background_alpha"}) {
        // A string value would raise the number getter's error were it read.
        EXPECT_EQ(Num(name, {Real(id), Str("not a number")}), -1) << name;
    }
    // Had a setter treated the element as its own kind, the write could have landed in a field of
    // the sequence element.
    EXPECT_EQ(seq->x, before);
    EXPECT_FALSE(Logged("incorrect type"));
}

// ---- index wrapping ------------------------------------------------------------------------------------

TEST_F(ElementFunctionTest, BackgroundIndexWrapsByTheSpriteFrames)
{
    // With 5 frames the index is brought into 0 up to but not including 5: 7 - 5 = 2, -1 + 5 = 4,
    // and 5 itself gives 0. A fraction within the range is kept.
    int32_t five = SpriteWithFrames(5);
    int32_t bg = (int32_t)Num("layer_background_create", {Str("Assets"), Real(five)});
    const struct {
        double in, out;
    } cases[] = {{7, 2}, {-1, 4}, {3.5, 3.5}, {5, 0}};
    for (const auto& c : cases) {
        Num("layer_background_index", {Real(bg), Real(c.in)});
        EXPECT_FLOAT_EQ((float)Num("layer_background_get_index", {Real(bg)}), (float)c.out) << c.in;
    }
    // A sprite that does not exist keeps the value.
    Num("layer_background_sprite", {Real(bg), Real(4444)});
    Num("layer_background_index", {Real(bg), Real(7)});
    EXPECT_EQ(Num("layer_background_get_index", {Real(bg)}), 7);
}

// A sprite whose own sequence starts with a frames track of 4 keyframes at 0, 2, 4, 6 (2 long each).
TEST_F(ElementFunctionTest, SpriteIndexFollowsTheFramesTrack)
{
    int32_t spr = SpriteWithFrames(4);
    CSequence* seq = SequenceManager::CreateSequence();
    auto* track = new CSequenceSpriteFramesTrack();
    seq->AppendTrack(track);
    // Frame k covers the positions from 2k to 2k + 2, so the track is 8 long and a position is not
    // the same number as a frame index.
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(track->keyframes->AddKeyframe(2.0f * k, 2.0f, false, false, nullptr));
    // The sequence makes layer_sprite_index take the keyframe path; without it the index is stored
    // as given, as the setter table shows.
    Sprite_GetByIndex(spr)->sequence = seq;
    int32_t sp = AddSprite(room, assets, spr);
    auto* e = static_cast<CLayerSpriteElement*>(LayerManager::GetElementFromID(room, sp));
    const struct {
        // 5.5 wraps by 4 frames to 1.5. Frame 1 starts at 2 and lasts 2, and half of it is 1, so
        // the playhead is at 3. In the same way -0.5 wraps to 3.5 and gives 6 + 1 = 7, and 2 gives
        // the start of frame 2, which is 4.
        float in, index, framePos;
    } cases[] = {{5.5f, 1.5f, 3.0f}, {-0.5f, 3.5f, 7.0f}, {2.0f, 2.0f, 4.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(Num("layer_sprite_index", {Real(sp), Real(c.in)}), 0);
        EXPECT_FLOAT_EQ(e->image_index, c.index) << c.in;
        EXPECT_FLOAT_EQ(e->framePos, c.framePos) << c.in;
    }
    // A NaN or an infinity names no keyframe: stored as given, the playhead left alone.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        Num("layer_sprite_index", {Real(sp), Real(bad)});
        if (std::isnan(bad)) EXPECT_TRUE(std::isnan(e->image_index));
        else EXPECT_EQ(e->image_index, (float)bad);
        // 4 is the playhead left by the last row of the table, so any write to it would show.
        EXPECT_FLOAT_EQ(e->framePos, 4.0f);
    }
    // Detached before the sequence is destroyed, so the sprite keeps no pointer to freed memory.
    Sprite_GetByIndex(spr)->sequence = nullptr;
    SequenceManager::DestroySequence(seq);
}

// ---- lookups and destroying ----------------------------------------------------------------------------

TEST_F(ElementFunctionTest, ExistsAndGetIdLookOnlyAtTheFirstMatchOfTheLayer)
{
    CLayer* other = Layer(room, 10, "Other");
    int32_t here = AddSprite(room, assets);
    int32_t there = AddSprite(room, other);
    int32_t text = (int32_t)Num("layer_text_create", {Str("Other"), Real(0), Real(0), Real(0), Str("t")});
    EXPECT_EQ(Num("layer_sprite_exists", {Str("Assets"), Real(here)}), 1);
    // The element exists and is a sprite, but it is on "Other". The layer given limits the search.
    EXPECT_EQ(Num("layer_sprite_exists", {Str("Assets"), Real(there)}), 0);
    EXPECT_EQ(Num("layer_background_exists", {Str("Assets"), Real(here)}), 0);
    EXPECT_EQ(Num("layer_text_exists", {Str("Assets"), Real(text)}), 0);
    EXPECT_EQ(Num("layer_text_exists", {Str("Other"), Real(text)}), 1);
    EXPECT_EQ(Num("layer_sprite_exists", {Str("Nowhere"), Real(here)}), 0);
    // layer_tile_exists: one argument accepts any kind in the room, a layer only tiles.
    EXPECT_EQ(Num("layer_tile_exists", {Real(text)}), 1);
    EXPECT_EQ(Num("layer_tile_exists", {Str("Other"), Real(text)}), 0);
    EXPECT_EQ(Num("layer_tile_exists", {Real(987654)}), 0);

    // Names: the first named element (ignoring case) decides, even when a later one would fit.
    CLayer* named = Layer(room, 20, "Sky");
    // The elements are taken from the pool and filled by hand because the create functions take no
    // element name.
    auto* tm = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    tm->name = "sky";
    LayerManager::AddNewElement(room, named, tm, true);
    auto* bgE = static_cast<CLayerBackgroundElement*>(LayerManager::TakeElement(kLayerElementBackground));
    // The background's settings live in a separate object, which has to be there before the
    // element is added.
    bgE->background = new LayerBackground();
    bgE->name = "SKY";
    int32_t bgId = LayerManager::AddNewElement(room, named, bgE, true);
    // Elements are linked at the head unless ordered: find which comes first.
    bool tilemapFirst = named->elements.first == tm;
    // "Sky" matches the layer and, ignoring case, both elements on it. If the tilemap comes first
    // the search ends there, and since it is not a background the result is -1, although a
    // background of that name follows.
    EXPECT_EQ(Num("layer_background_get_id", {Str("Sky")}), tilemapFirst ? -1 : bgId);
    auto* sprE = LayerManager::GetNewSpriteElement();
    sprE->name = "Hero";
    int32_t heroId = LayerManager::AddNewElement(room, named, sprE, true);
    EXPECT_EQ(Num("layer_sprite_get_id", {Str("Sky"), Str("hero")}), heroId);
    // The name is found, but it belongs to a sprite, so the text lookup fails.
    EXPECT_EQ(Num("layer_text_get_id", {Str("Sky"), Str("hero")}), -1);
    // The names point at string literals, not at memory an element could own, so they are taken
    // off before the teardown deals with the elements.
    tm->name = nullptr;
    bgE->name = nullptr;
    sprE->name = nullptr;
}

TEST_F(ElementFunctionTest, EveryDestroyRemovesAnyKindAndAnEmptyDynamicLayer)
{
    // Each function is tried on a tilemap and a sequence, kinds outside all four families, so a
    // destroy that tested the kind would fail here.
    for (const char* destroy : {"layer_background_destroy", "layer_sprite_destroy", "layer_tile_destroy", "layer_text_destroy"}) {
        CLayer* dyn = LayerManager::AddDynamicLayer(room, 500);
        // Kept apart from the pointer, since the layer no longer exists after the second destroy.
        int32_t dynId = dyn->id;
        auto* tm = LayerManager::TakeElement(kLayerElementTilemap);
        int32_t a = LayerManager::AddNewElement(room, dyn, tm, true);
        auto* seq = LayerManager::GetNewSequenceElement();
        int32_t b = LayerManager::AddNewElement(room, dyn, seq, false);
        EXPECT_EQ(Num(destroy, {Real(a)}), -1);
        EXPECT_EQ(LayerManager::GetElementFromID(room, a), nullptr) << destroy;
        // The sequence element is still on the layer, so the layer has to stay; it goes only when
        // the last element is removed.
        EXPECT_NE(LayerManager::GetLayerFromID(room, dynId), nullptr) << destroy;
        Num(destroy, {Real(b)});
        EXPECT_EQ(LayerManager::GetLayerFromID(room, dynId), nullptr) << destroy;
    }
    // A room layer left empty stays.
    int32_t s = AddSprite(room, assets);
    Num("layer_sprite_destroy", {Real(s)});
    // Only dynamic layers are removed when they become empty, and "Assets" is not one.
    EXPECT_NE(LayerManager::GetLayerFromID(room, assets->id), nullptr);
}

// ---- errors --------------------------------------------------------------------------------------------

// A create call whose argument cannot be read stops with the error, as a game's error handler does,
// and takes no element from its pool (nor links one).
TEST_F(ElementFunctionTest, CreateWithAnUnreadableArgumentTakesNoElement)
{
    // The handler throws, so the error leaves the built-in at the point where the argument is
    // read. Anything taken from the pool before that point would never be given back.
    const VMErrorHandler previous = VM_SetErrorHandler([](const char* m) { throw std::runtime_error(m); });
    // An array cannot be converted to a number, so reading it raises the error.
    const RValue bad = ArrayOf({Real(1)});
    // The layer is valid in every row, so the failure comes from the value alone. The bad value
    // stands at different places, often last, which requires all arguments to be read before an
    // element is taken.
    const struct {
        const char* name;
        int32_t kind;
        std::vector<RValue> args;
    } cases[] = {
        {"layer_background_create", kLayerElementBackground, {Str("Assets"), bad}},
        {"layer_sprite_create", kLayerElementSprite, {Str("Assets"), Real(0), Real(0), bad}},
        {"layer_sprite_create", kLayerElementSprite, {Str("Assets"), bad, Real(0), Real(0)}},
        {"layer_tile_create", kLayerElementTile, {Str("Assets"), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), bad}},
        {"layer_tilemap_create", kLayerElementTilemap, {Str("Assets"), Real(0), Real(0), Real(0), Real(4), bad}},
    };
    for (const auto& c : cases) {
        const int32_t freeBefore = LayerManager::GetPoolStats(c.kind).free;
        const int32_t count = assets->elements.count;
        EXPECT_THROW(CallBuiltin(c.name, c.args), std::runtime_error) << c.name;
        // An element taken too early would make the free count drop, and one already linked would
        // raise the layer's count.
        EXPECT_EQ(LayerManager::GetPoolStats(c.kind).free, freeBefore) << c.name;
        EXPECT_EQ(assets->elements.count, count) << c.name;
    }
    // The handler is shared by the whole process; left in place, it would make later tests throw
    // on errors they only expect to be logged.
    VM_SetErrorHandler(previous);
}

TEST_F(ElementFunctionTest, CountAndLayerErrorsUseEachFamilysTexts)
{
    // Some texts do not carry the name that was called, and they have to stay that way:
    // layer_background_change reports layer_background_sprite, layer_text_create reports
    // layer_textitem_create, and some tile functions put their name in quotes.
    const struct {
        const char* name;
        int argc;
        const char* message;
    } cases[] = {
        {"layer_background_get_alpha", 0, "layer_background_get_alpha() - wrong number of arguments"},
        {"layer_background_change", 1, "layer_background_sprite() - wrong number of arguments"},
        {"layer_sprite_x", 3, "layer_sprite_x() - wrong number of arguments"},
        {"layer_tile_alpha", 1, "\"layer_tile_alpha\"() - wrong number of arguments"},
        {"layer_tile_get_x", 2, "\"layer_tile_get_x\"() - wrong number of arguments"},
        {"layer_tile_region", 2, "layer_tile_region() - wrong number of arguments"},
        {"layer_tile_create", 1, "layer_tile_create() - wrong number of arguments"},
        {"layer_tile_exists", 3, "layer_tile_exists() - takes one or two parameters"},
        {"layer_text_create", 2, "layer_textitem_create() - wrong number of arguments"},
        {"layer_text_halign", 1, "layer_text_halign() - wrong number of arguments"},
    };
    for (const auto& c : cases) {
        insttest::Log::Errors().clear();
        // The values do not matter, because the number of arguments is checked before any of them
        // is used.
        std::vector<RValue> args((size_t)c.argc, Real(0));
        CallBuiltin(c.name, args);
        EXPECT_TRUE(Logged(c.message)) << c.name;
    }
    insttest::Log::Errors().clear();
    EXPECT_EQ(Num("layer_sprite_create", {Str("missing"), Real(0), Real(0), Real(0)}), -1);
    EXPECT_TRUE(Logged("layer_sprite_create() - could not find specified layer in current room\n"));
    EXPECT_EQ(Num("layer_background_create", {Real(-1), Real(0)}), -1);
    EXPECT_TRUE(Logged("layer_background_create() - could not find specified layer in current room"));
    EXPECT_EQ(Num("layer_text_create", {Str("missing"), Real(0), Real(0), Real(0), Str("")}), -1);
    EXPECT_TRUE(Logged("layer_textitem_create() - could not find specified layer in current room\n"));
    // A missing layer for a tile is only a console line.
    size_t errors = insttest::Log::Errors().size();
    EXPECT_EQ(Num("layer_tile_create", {Str("missing"), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)}), -1);
    EXPECT_EQ(insttest::Log::Errors().size(), errors);
    EXPECT_TRUE(console.Has("layer_tile_create() - could not find specified layer in current room\n"));

    // Fonts are range checked before anything is added: the font count and -1 are out of range.
    ASSERT_EQ(Font_Count(), 2);
    int32_t count = assets->elements.count;
    for (double font : {2.0, -1.0}) {
        insttest::Log::Errors().clear();
        EXPECT_EQ(Num("layer_text_create", {Str("Assets"), Real(0), Real(0), Real(font), Str("x")}), -1);
        // The message counts arguments from 1: layer, x, y, then font as the fourth. "max" is the
        // number of fonts, not the highest valid index.
        EXPECT_TRUE(Logged("layer_text_create argument 4 invalid reference to (font) - requested " +
                           std::to_string((int)font) + " max is 2")) << insttest::Log::Errors().size();
    }
    EXPECT_EQ(assets->elements.count, count);
    int32_t tx = (int32_t)Num("layer_text_create", {Str("Assets"), Real(0), Real(0), Real(0), Str("x")});
    insttest::Log::Errors().clear();
    // The setter also refuses index 2. It logs an error, returns its usual 0 and leaves the font
    // at 0, so the return value does not tell success from failure.
    EXPECT_EQ(Num("layer_text_font", {Real(tx), Real(2)}), 0);
    EXPECT_FALSE(insttest::Log::Errors().empty());
    EXPECT_EQ(RefIndex(CallBuiltin("layer_text_get_font", {Real(tx)})), 0);

    // A bad fourth region value comes after three were stored.
    int32_t ti = (int32_t)Num("layer_tile_create", {Str("Assets"), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)});
    insttest::Log::Errors().clear();
    // A default-constructed RValue serves as the value that cannot be read as a number.
    RValue undef;
    CallBuiltin("layer_tile_region", {Real(ti), Real(1), Real(2), Real(3), undef});
    EXPECT_FALSE(insttest::Log::Errors().empty());
    auto* t = static_cast<CLayerTileElement*>(LayerManager::GetElementFromID(room, ti));
    // The setter reads and stores the four values one by one and takes nothing back on an error,
    // so the first three stay changed.
    EXPECT_EQ(t->xo, 1);
    EXPECT_EQ(t->yo, 2);
    EXPECT_EQ(t->width, 3);
}

// ---- other rooms and room data -------------------------------------------------------------------------

TEST_F(ElementFunctionTest, AnElementOfAnotherTargetRoomWaitsForThatRoomToStart)
{
    // The record of the room that is not running; the layer made on it is reached only through the
    // target room.
    CRoom* record = Room_GetByIndex(1);
    ASSERT_NE(record, nullptr);
    CLayer* far = Layer(record, 0, "Far");
    // While a target room is set, layer names and new elements refer to that room. It is reset
    // straight after the create so that later calls use the running room again.
    Num("layer_set_target_room", {Real(1)});
    int32_t id = (int32_t)Num("layer_sprite_create", {Str("far"), Real(3), Real(4), Real(0)});
    Num("layer_reset_target_room", {});
    ASSERT_GE(id, 0);
    CLayerElementBase* e = LayerManager::GetElementFromID(record, id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, far);
    // The element is linked to its layer but not yet set up, unlike new elements of the running
    // room, which are realised at once.
    EXPECT_FALSE(e->realised);
    // The id is looked up per room, so the running room does not know it.
    EXPECT_EQ(LayerManager::GetElementFromID(room, id), nullptr);
    // Starting the layers is the step that realises elements created while the room was not
    // running.
    LayerManager::RoomStartLayers(record);
    EXPECT_TRUE(e->realised);
}

// A text placed by the room data lies in the data image: replacing or destroying it frees nothing.
TEST_F(ElementFunctionTest, ReplacingRoomDataTextLeavesTheDataAlone)
{
    // Any address inside the data image would serve; the assertion makes sure the start counts as
    // one.
    const char* inImage = reinterpret_cast<const char*>(DataImage_Start());
    ASSERT_TRUE(Wad_ContainsPointer(inImage));
    // A full copy of the image, so a stray write anywhere in it is found and not only one at the
    // text.
    std::vector<uint8_t> before(DataImage_Start(), DataImage_Start() + DataImage_Size());
    CLayerTextElement* e = LayerManager::GetNewTextElement();
    e->text = const_cast<char*>(inImage);
    // Marks the text as borrowed. Without this, replacing it would free a pointer into the middle
    // of the game data.
    e->ownsText = false;
    int32_t id = LayerManager::AddNewElement(room, assets, e, true);
    // The new string is the element's own, so the destroy below releases that one, while the data
    // image must still match the copy byte for byte.
    Num("layer_text_text", {Real(id), Str("new")});
    RValue t = CallBuiltin("layer_text_get_text", {Real(id)});
    EXPECT_STREQ(RValue_StringOrNull(&t), "new");
    Num("layer_text_destroy", {Real(id)});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), DataImage_Start()));
}

}  // namespace
