// The stand-in data-file generator: from the game's ids (game/core/GameIds.h), its room layouts
// (Rooms.cpp) and its content tables (game/standin/content) it draws a labelled placeholder for
// every sprite, packs them onto texture pages (the 20 texture groups' pages in files beside the data
// file, the rest in the data file), and writes the game description (game.json) that the data-file
// writer turns into data.win: rooms, layers and placed instances, objects with an event for each of
// their units, sounds in their audio groups (silent, or tones), the fonts, curves, paths, filter
// effects and their shaders. Beside the data file it writes the content tables, readable (content/)
// and enciphered as the game reads them (conteudos/<TABLE>.zkordi), and the language file.
//
// Nothing is downloaded or copied and every run writes the same bytes. It stops with a message when
// the lists disagree: two rows on one number, a unit whose object, room or event is unknown or that
// stands out of the writer's code order, a room's instance units that are not the list's.
//
//   standin_gen <content folder> <work folder> <game folder>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/Cipher.h"
#include "game/core/GameIds.h"
#include "game/core/Settings.h"
#include "game/standin/gen/Content.h"
#include "game/standin/gen/Placeholders.h"
#include "game/standin/gen/Rooms.h"
#include "tools/datawin/Png.h"

namespace fs = std::filesystem;
using namespace standin;

namespace {

// The failure of a check: the message, and the generator stops with it.
struct Failure {
    // Printed by main after the program's name, before it returns 1. The struct does not derive
    // from std::exception, so main needs a catch of its own for it beside the one for library
    // errors.
    std::string message;
};
// Being noreturn lets KindRank and EventType end in a call to it without a return value after
// their loops. What was written to disk before the throw stays there.
[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

// The length is tested first because s.size() - n is unsigned: for a name shorter than the suffix
// it would wrap round to a huge position, and compare would throw.
bool EndsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Numbers as the description writes them: ten significant digits without trailing zeros, so a
// scale of 1 becomes "1", an angle of 180 "180" and 0.25 "0.25".
std::string Num(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// Writes a whole file, replacing one of the same name and making the folders above it first, so
// callers can name paths in folders that do not exist yet. The binary mode keeps line ends as they
// are in the text.
void WriteBytes(const fs::path& path, const void* data, size_t size)
{
    fs::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Fail("cannot write " + path.string());
    // The outcome of the write is kept aside so that the file is closed in either case. fclose is
    // checked too, since buffered bytes may reach the disk only then, and a full disk can show up
    // there first.
    const bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok) Fail("cannot write " + path.string());
}
void WriteText(const fs::path& path, const std::string& text) { WriteBytes(path, text.data(), text.size()); }

// ---- numbered lists ----

// The rows of a numbered list, with the gaps named "<stem><n>": numbers must rise.
template <class Row>
std::vector<Row> Numbered(const std::vector<std::pair<int32_t, Row>>& rows, int32_t count, const char* what,
                          Row (*filler)(int32_t))
{
    std::vector<Row> out;
    // The size of out is the next free number, so one comparison finds both a repeated and a
    // falling number. With rows 0 and 3, the second row first gets fillers 1 and 2, then takes
    // place 3; another row 3 would meet a size of 4 and stop the generator. A negative number
    // fails in the same way.
    for (const auto& [index, row] : rows) {
        if (index < int32_t(out.size())) Fail(std::string(what) + " " + std::to_string(index) + " comes twice or out of order");
        while (int32_t(out.size()) < index) out.push_back(filler(int32_t(out.size())));
        out.push_back(row);
    }
    // A negative count means the list ends at its last row, as for rooms and objects. Otherwise
    // the list is filled up to exactly count entries, so whatever is appended later starts at that
    // number.
    if (count >= 0) {
        if (int32_t(out.size()) > count) Fail(std::string("the ") + what + " list is longer than " + std::to_string(count));
        while (int32_t(out.size()) < count) out.push_back(filler(int32_t(out.size())));
    }
    return out;
}

// Maps each name to its position in the list, which is its number in the game. emplace refuses a
// name that is already there, so a repeated name stops the generator instead of hiding one of the
// two entries.
std::map<std::string, int32_t> IndexByName(const std::vector<std::string>& names, const char* what)
{
    std::map<std::string, int32_t> map;
    for (size_t i = 0; i < names.size(); ++i)
        if (!map.emplace(names[i], int32_t(i)).second) Fail("two " + std::string(what) + "s are named " + names[i]);
    return map;
}

// ---- sprites ----

const std::set<std::string>& PictureGroups()
{
    // Built once, from the texture group list. The set is sorted, and WriteSprites walks it to
    // write the texture groups, so their order in the description follows the names and not the
    // order of the list.
    static const std::set<std::string> groups = {
#define KZ_GAME_GROUP_NAME(g) #g,
        KZ_GAME_TEXTURE_GROUPS(KZ_GAME_GROUP_NAME)
#undef KZ_GAME_GROUP_NAME
    };
    return groups;
}

// One sprite of the game; its place in the vector is its number. Variant, SpriteFiller and the
// table loop fill it by position, so moving or inserting a member changes what their values land
// in.
struct SpriteDef {
    std::string name;
    std::string page;  // the texture group its pages belong to ("txg_2k_cartas"), "" for the data file's
    int32_t w = 1, h = 1, frames = 1;
    // Marks a gap in the numbering. WriteSprites draws no picture for it and points its one frame
    // at the shared texel.
    bool filler = false;
    // The mark for "not set" must be a value no origin takes: 0 is the top-left corner, and small
    // negative values occur too, as with the form switch's -89.
    static constexpr int32_t kCentre = INT32_MIN;
    int32_t originX = kCentre, originY = kCentre;  // kCentre: the centre; an origin may lie outside
};

// The texture group of a picture: a "_1k" variant of a picture set lies in that set's 1k group, a
// "_2k" variant and the plain name (drawn at the 2k size) in its 2k group.
std::string PageGroup(const std::string& name, const std::string& group)
{
    // Pictures without a group go on the data file's own pages, under the empty page name. The
    // group must be in the texture group list, as WriteSprites writes groups from that list only
    // and the sprite's pages would belong to none.
    if (group.empty() || group == "none") return "";
    if (!PictureGroups().count(group)) Fail("sprite " + name + ": no picture group \"" + group + "\"");
    // Example: with group "cartas", a name ending in "_1k" or "_1K" gives "txg_1k_cartas", and any
    // other ending gives "txg_2k_cartas".
    return (EndsWith(name, "_1k") || EndsWith(name, "_1K") ? "txg_1k_" : "txg_2k_") + group;
}

// A variant's size from the 2k size: a 1k variant is half as large.
SpriteDef Variant(const std::string& name, const std::string& group, int32_t w, int32_t h, int32_t frames)
{
    // Halving rounds down, so 301 becomes 150, and the max keeps a side of 1 from becoming 0,
    // which would leave a picture without pixels.
    const bool small = EndsWith(name, "_1k") || EndsWith(name, "_1K");
    return {name, PageGroup(name, group), small ? std::max(1, w / 2) : w, small ? std::max(1, h / 2) : h, frames};
}

// Fills a gap in the sprite list through Numbered. The number in the name keeps fillers distinct,
// as IndexByName accepts no name twice.
SpriteDef SpriteFiller(int32_t i) { return {"spr_vago_" + std::to_string(i), "", 1, 1, 1, true}; }

// Builds the sprite list in three parts: the numbered rows, the named sprites and the pictures the
// content asks for. Their order matters, because a sprite's position is its number: the later
// parts are appended behind the fixed count of the first, so adding to them never moves a numbered
// sprite.
std::vector<SpriteDef> Sprites(const Content& content)
{
    // The long lists are constant tables of plain rows, made into strings by one loop: one call
    // with its string temporaries per row made these functions so large that optimising them took
    // most of this program's compile time.
    struct Row {
        int32_t index;
        const char *name, *group;
        int32_t w, h, frames;
    };
    static const Row table[] = {
#define KZ_GAME_SPRITE_ROW(index, name, group, w, h, frames) {index, #name, #group, w, h, frames},
        KZ_GAME_SPRITES(KZ_GAME_SPRITE_ROW)
#undef KZ_GAME_SPRITE_ROW
    };
    std::vector<std::pair<int32_t, SpriteDef>> rows;
    // Numbered rows take their size as it stands in the table, also for names ending in "_1k".
    // Only the named and the content sprites go through Variant and are halved.
    for (const Row& r : table) rows.push_back({r.index, SpriteDef{r.name, PageGroup(r.name, r.group), r.w, r.h, r.frames}});
    std::vector<SpriteDef> sprites = Numbered(rows, game::sprites::kNumberedSpriteCount, "sprite", &SpriteFiller);
    // The gunsmith's screen places its pictures by their top-left corners; the form switch's
    // picture is its button alone, which lies 80 right of and 300 below its place (at its scale of
    // 0.9, or 1.8 for the half-size art).
    for (SpriteDef& s : sprites) {
        // Looks for the prefix at position 0 only, thus at the start of the name. The loop runs
        // before the named and content sprites are appended, so it reaches the numbered rows
        // alone.
        if (s.name.rfind("spr_armeira_", 0) != 0) continue;
        s.originX = s.originY = 0;
        if (s.name.rfind("spr_armeira_switch_", 0) == 0) {
            // The divisor is 2 for the half-size art, else 1. Integer division gives -44 and -166
            // for the half size. Drawn at 1.8, that puts the picture about 79 right and 299 below
            // its place; the full size at 0.9 gives about 80 and 300, so both sizes land on nearly
            // the same spot.
            const int32_t k = s.name.size() > 3 && s.name.compare(s.name.size() - 3, 3, "_1k") == 0 ? 2 : 1;
            s.originX = -89 / k;
            s.originY = -333 / k;
        }
    }
    // Turns one named row into its sprites. "exact" gives the plain name, "sizes" the _1k and _2k
    // names, "named" all three, and "periods" those three plus day and night in both sizes, seven
    // in all. Any other word stops the generator.
    auto named = [&](const std::string& name, const std::string& variants, const std::string& group, int32_t w, int32_t h,
                     int32_t frames) {
        std::vector<std::string> names;
        if (variants != "sizes") names.push_back(name);
        if (variants != "exact") names.insert(names.end(), {name + "_1k", name + "_2k"});
        if (variants == "periods")
            names.insert(names.end(), {name + "_dia_1k", name + "_dia_2k", name + "_noite_1k", name + "_noite_2k"});
        else if (variants != "exact" && variants != "sizes" && variants != "named")
            Fail("sprite " + name + ": no variants \"" + variants + "\"");
        // The row states the 2k size for all its names; Variant halves it for those ending in
        // "_1k", so one row serves both sizes.
        for (const std::string& n : names) sprites.push_back(Variant(n, group, w, h, frames));
    };
#define KZ_GAME_NAMED_ROW(name, variants, group, w, h, frames) named(#name, #variants, #group, w, h, frames);
    KZ_GAME_NAMED_SPRITES(KZ_GAME_NAMED_ROW)
#undef KZ_GAME_NAMED_ROW
    std::set<std::string> seen;
    // A content picture is added only if its name is new. A sprite from the lists above therefore
    // keeps its own size and frames, and a picture named by several content rows is made once,
    // from the first of them.
    for (const SpriteDef& s : sprites) seen.insert(s.name);
    for (const ContentSprite& c : content.sprites)
        if (seen.insert(c.name).second) sprites.push_back(Variant(c.name, c.group, c.width, c.height, 1));
    return sprites;
}

// ---- the game description ----

// Joins items as ",\n"-separated lines.
std::string Lines(const std::vector<std::string>& items, const char* indent)
{
    // Takes items that are finished JSON and starts each on a line of its own. The line after the
    // last item is indented one column less, for the caller's closing bracket. With no items the
    // result is blank space, so the brackets around it still form an empty list. The indent needs
    // at least one character, since substr(1) throws on an empty string.
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) s += (i ? ",\n" : "\n") + std::string(indent) + items[i];
    return s + "\n" + std::string(indent).substr(1);
}

std::string Strings(const std::vector<std::string>& items)
{
    // Unlike Lines, this takes raw names: it quotes and escapes them itself and adds the brackets,
    // all on one line.
    std::string s = "[";
    for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + JsonText(items[i]);
    return s + "]";
}

// Pictures, pages, page entries, sprites and texture groups.
void WriteSprites(std::vector<SpriteDef>& sprites, const fs::path& work, std::vector<std::string>& textures,
                  std::vector<std::string>& entries, std::vector<std::string>& spriteJson, std::vector<std::string>& groups)
{
    // Every 1 x 1 placeholder shows one texel of the data file's own page.
    const Image fillerImage = Placeholder("spr_vago", "", 1, 1);
    std::map<std::string, std::vector<std::pair<size_t, int32_t>>> byPage;  // page group -> (sprite, frame)
    // By sprite, then by frame. The packing below holds pointers into these vectors, so they must
    // be complete before the page loop starts and stay unchanged until it ends.
    std::vector<std::vector<Image>> images(sprites.size());
    // SIZE_MAX stands for the shared filler picture, which belongs to no sprite. Its place in the
    // list means the data file's own page exists even when every other picture lies in a texture
    // group.
    byPage[""].push_back({SIZE_MAX, 0});
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteDef& s = sprites[i];
        if (s.filler) continue;
        for (int32_t f = 0; f < s.frames; ++f) {
            Image drawn;
            // The origins go in by reference to the sprite itself, so a drawn picture can set
            // them. Only names DrawnPicture does not know become labelled boxes. Their label
            // carries the frame number when there are several frames, while the name passed for
            // the colour stays the same, so all frames share one colour.
            if (DrawnPicture(s.name, f, s.w, s.h, drawn, sprites[i].originX, sprites[i].originY)) images[i].push_back(drawn);
            else images[i].push_back(Placeholder(s.name, s.frames > 1 ? s.name + " #" + std::to_string(f) : s.name, s.w, s.h));
            // Called after DrawnPicture, so an origin given here wins over one set there or in
            // Sprites. The origin belongs to the sprite and not to the frame, so it is set again,
            // not added to, on each pass.
            PlaceholderOrigin(s.name, s.w, sprites[i].originX, sprites[i].originY);
            byPage[s.page].push_back({i, f});
        }
    }
    std::map<std::string, std::vector<std::string>> groupTextures, groupSprites;
    std::vector<std::vector<std::string>> frameEntries(sprites.size());  // by sprite, by frame
    // Sized beforehand because the entries come back in packing order, sorted by height and split
    // by page, and each is stored at its frame's place. That restores the frame order for the
    // sprite's frame list.
    for (size_t i = 0; i < sprites.size(); ++i) frameEntries[i].resize(size_t(sprites[i].frames));
    std::string fillerEntry;
    // The map is walked in order of page name, so the data file's pages, with the empty name, come
    // first as "pagina" and the groups follow alphabetically.
    for (auto& [page, items] : byPage) {
        const std::string stem = page.empty() ? "pagina" : page;
        // Tallest first, so that pictures sharing a shelf are of similar height and little room is
        // lost above them. The sort must be a stable one: pictures of equal height keep their
        // sprite and frame order, which makes every run give the same pages.
        std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
            const Image& ia = a.first == SIZE_MAX ? fillerImage : images[a.first][size_t(a.second)];
            const Image& ib = b.first == SIZE_MAX ? fillerImage : images[b.first][size_t(b.second)];
            return ia.h > ib.h;
        });
        std::vector<const Image*> pictures;
        // From here items, pictures and where run in parallel: index k is the same picture in all
        // three. Sorting or filtering one of them alone would cut the wrong rectangles out of the
        // pages.
        for (const auto& [i, f] : items) pictures.push_back(i == SIZE_MAX ? &fillerImage : &images[i][size_t(f)]);
        std::vector<Placement> where;
        std::vector<Image> pages = Pack(pictures, 2048, 2048, where);
        for (size_t p = 0; p < pages.size(); ++p) {
            const std::string texture = stem + "_" + std::to_string(p), file = "paginas/" + texture + ".png";
            std::vector<uint8_t> png;
            if (!kztools::Png_EncodeRGBA(pages[p].rgba, uint32_t(pages[p].w), uint32_t(pages[p].h), png)) Fail("cannot encode " + file);
            WriteBytes(work / file, png.data(), png.size());
            std::string t = "{\"name\": " + JsonText(texture) + ", \"file\": " + JsonText(file) + ", \"kind\": \"png\"";
            // Only the pages of a texture group are written as external, with their index within
            // that group. The data file's own pages get neither key.
            if (!page.empty()) t += ", \"external\": true, \"group\": " + std::to_string(p);
            textures.push_back(t + "}");
            if (!page.empty()) groupTextures[page].push_back(texture);
        }
        for (size_t k = 0; k < items.size(); ++k) {
            const auto& [i, f] = items[k];
            const Image& img = *pictures[k];
            const std::string entry = i == SIZE_MAX ? "pe_vago" : "pe_" + std::to_string(i) + "_" + std::to_string(f);
            // The rectangle joins the place Pack chose with the picture's own size, so a frame
            // shows its picture and none of its neighbours.
            entries.push_back("{\"name\": " + JsonText(entry) + ", \"texture\": " + JsonText(stem + "_" + std::to_string(where[k].page)) +
                              ", \"src\": [" + std::to_string(where[k].x) + ", " + std::to_string(where[k].y) + ", " +
                              std::to_string(img.w) + ", " + std::to_string(img.h) + "]}");
            // The filler's entry is remembered and not stored under a sprite, since SIZE_MAX is no
            // index into frameEntries. Every gap sprite uses it in the loop below.
            if (i == SIZE_MAX) fillerEntry = entry;
            else frameEntries[i][size_t(f)] = entry;
        }
    }
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteDef& s = sprites[i];
        // Sprites are written in list order, fillers included, since the position gives the
        // number. A filler's own frame list holds an empty name, so it is replaced by the shared
        // entry.
        const std::vector<std::string> frames = s.filler ? std::vector<std::string>{fillerEntry} : frameEntries[i];
        // The centre is worked out only now, after the picture functions had their chance to set
        // an origin. It rounds down: a sprite 301 wide gets 150.
        const int32_t ox = s.originX == SpriteDef::kCentre ? s.w / 2 : s.originX;
        const int32_t oy = s.originY == SpriteDef::kCentre ? s.h / 2 : s.originY;
        // The bounding box covers the whole picture and its right and bottom edges are inclusive,
        // hence the minus one: a 64 x 32 sprite gets [0, 0, 63, 31] and a single pixel [0, 0, 0,
        // 0].
        spriteJson.push_back("{\"name\": " + JsonText(s.name) + ", \"frames\": " + Strings(frames) + ", \"origin\": [" +
                             std::to_string(ox) + ", " + std::to_string(oy) + "], \"bbox\": [0, 0, " +
                             std::to_string(s.w - 1) + ", " + std::to_string(s.h - 1) + "]}");
        if (!s.page.empty()) groupSprites[s.page].push_back(s.name);
    }
    for (const std::string& g : PictureGroups())
        for (const char* size : {"txg_1k_", "txg_2k_"}) {
            const std::string name = size + g;
            // Looking up a name that is not there adds an empty list, so this finds a group
            // without sprites too. A group must hold sprites in both its 1k and its 2k form, so a
            // picture added in one size only is not enough for a new group.
            if (groupSprites[name].empty()) Fail("the texture group " + name + " holds no sprite");
            groups.push_back("{\"name\": " + JsonText(name) + ", \"type\": \"dynamic\", \"directory\": \"texturas\", \"extension\": \".png\"" +
                             ", \"textures\": " + Strings(groupTextures[name]) + ", \"sprites\": " + Strings(groupSprites[name]) + "}");
        }
}

// The events of each object, from its units; and the writer's code order of the unit kinds.
struct UnitRow {
    // The owner is a script, an object or a room, depending on the kind. The event is read for
    // object and room units only.
    std::string kind, owner, event;
    // For an object's unit the event's subtype; for a room's unit the number of the placed
    // instance whose creation code it is.
    int32_t subtype;
};
// The units in the order of the list, without the column naming their function, which the
// description has no use for. Nothing is sorted here: GameJson, ObjectsJson and RoomsJson check
// the order and stop if it is wrong.
std::vector<UnitRow> Units()
{
    struct Row {
        const char *kind, *owner, *event;
        int32_t subtype;
    };
    static const Row table[] = {
#define KZ_GAME_UNIT_ROW(kind, owner, event, subtype, fn) {#kind, #owner, #event, subtype},
        KZ_GAME_UNITS(KZ_GAME_UNIT_ROW)
#undef KZ_GAME_UNIT_ROW
    };
    std::vector<UnitRow> units;
    for (const Row& r : table) units.push_back({r.kind, r.owner, r.event, r.subtype});
    return units;
}

// The place of a unit's kind in the code order: all Script units come first, then GlobalScript,
// Object and RoomCC. GameJson compares the ranks of neighbouring units.
int32_t KindRank(const std::string& kind)
{
    static const char* const order[] = {"Script", "GlobalScript", "Object", "RoomCC"};
    for (int32_t i = 0; i < 4; ++i)
        if (kind == order[i]) return i;
    Fail("unit kind \"" + kind + "\" is not Script, GlobalScript, Object or RoomCC");
}

// An event's number is its place in this table and goes into the description as it is: Create is
// 0, Step 3, Draw 8 and PreCreate 14. The names must therefore keep their order, and the loop's
// limit must equal their count.
int32_t EventType(const std::string& event)
{
    static const char* const names[] = {"Create", "Destroy", "Alarm",      "Step",    "Collision", "Keyboard", "Mouse",    "Other",
                                        "Draw",   "KeyPress", "KeyRelease", "Trigger", "CleanUp",   "Gesture",  "PreCreate"};
    for (int32_t i = 0; i < 15; ++i)
        if (event == names[i]) return i;
    Fail("no event \"" + event + "\"");
}

// The word "none" as parent or sprite means there is none: ObjectsJson then leaves the key out.
// Any other name must exist in its list.
struct ObjectDef {
    std::string name, parent, sprite;
    bool persistent = false, visible = true;
    int32_t depth = 0;
};
// A gap object has no parent and no sprite, and it gets no events unless the unit list names it.
ObjectDef ObjectFiller(int32_t i) { return {"obj_vago_" + std::to_string(i), "none", "none"}; }

std::string RoomFillerName(int32_t i) { return "rm_vago_" + std::to_string(i); }

struct RoomDef {
    std::string name;
    // A gap room takes these defaults, the size of the game's view, while listed rooms state their
    // own.
    int32_t w = game::kViewWidth, h = game::kViewHeight;
    bool persistent = false;
};
RoomDef RoomFiller(int32_t i) { return {RoomFillerName(i)}; }

// The objects with their events, checking the object units' order.
std::vector<std::string> ObjectsJson(const std::vector<ObjectDef>& objects, const std::vector<UnitRow>& units,
                                     const std::map<std::string, int32_t>& spriteIndex)
{
    const auto objectIndex = [&] {
        std::vector<std::string> names;
        for (const ObjectDef& o : objects) names.push_back(o.name);
        return IndexByName(names, "object");
    }();
    std::vector<std::vector<std::string>> events(objects.size());
    std::vector<std::set<std::pair<int32_t, int32_t>>> seen(objects.size());
    // The number of the last unit's object. Units must run in rising object order: those of
    // objects 2, 2, 5 pass, those of 2, 5, 2 stop the generator. One object's units therefore
    // stand together.
    int32_t last = -1;
    for (const UnitRow& u : units) {
        if (u.kind != "Object") continue;
        auto it = objectIndex.find(u.owner);
        if (it == objectIndex.end()) Fail("unit of " + u.owner + ": no such object");
        if (it->second < last) Fail("unit of " + u.owner + " stands after a unit of a later object");
        last = it->second;
        const int32_t type = EventType(u.event);
        // An object may have several units of one event as long as their subtypes differ, such as
        // two alarms. The set holds the pairs of type and subtype and refuses a repeated pair.
        if (!seen[size_t(last)].insert({type, u.subtype}).second) Fail(u.owner + " has its " + u.event + " " + std::to_string(u.subtype) + " unit twice");
        // Each event's body is the one instruction exit.e, so the event exists in the data file
        // but does nothing there.
        events[size_t(last)].push_back("{\"type\": " + std::to_string(type) + ", \"subtype\": " + std::to_string(u.subtype) +
                                       ", \"asm\": \"exit.e\"}");
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectDef& o = objects[i];
        std::string j = "{\"name\": " + JsonText(o.name);
        if (o.parent != "none") {
            if (!objectIndex.count(o.parent)) Fail(o.name + ": no parent object " + o.parent);
            j += ", \"parent\": " + JsonText(o.parent);
        }
        if (o.sprite != "none") {
            if (!spriteIndex.count(o.sprite)) Fail(o.name + ": no sprite " + o.sprite);
            j += ", \"sprite\": " + JsonText(o.sprite);
        }
        j += std::string(", \"persistent\": ") + (o.persistent ? "true" : "false") + ", \"visible\": " + (o.visible ? "true" : "false") +
             ", \"depth\": " + std::to_string(o.depth) + ", \"events\": [";
        for (size_t e = 0; e < events[i].size(); ++e) j += (e ? ", " : "") + events[i][e];
        out.push_back(j + "]}");
    }
    return out;
}

// The rooms with their layers and placed instances, checking the instance units against the list.
std::vector<std::string> RoomsJson(const std::vector<RoomDef>& rooms, const std::vector<UnitRow>& units,
                                   const std::map<std::string, int32_t>& objectIndex, const std::map<std::string, int32_t>& spriteIndex)
{
    std::vector<std::string> names;
    for (const RoomDef& r : rooms) names.push_back(r.name);
    const std::map<std::string, int32_t> roomIndex = IndexByName(names, "room");
    std::map<std::string, const RoomLayout*> layouts;
    // The map keeps pointers into the vector that Rooms_Layouts returns. It is static and
    // constant, so they stay valid.
    for (const RoomLayout& l : Rooms_Layouts()) {
        if (!roomIndex.count(l.room)) Fail("room layout of " + std::string(l.room) + ": no such room");
        if (!layouts.emplace(l.room, &l).second) Fail("room " + std::string(l.room) + " is laid out twice");
    }
    // The instance units by room, in the list's order, which must follow the room order.
    std::map<std::string, std::vector<int32_t>> listed;
    int32_t lastRoom = -1;
    for (const UnitRow& u : units) {
        if (u.kind != "RoomCC") continue;
        auto it = roomIndex.find(u.owner);
        if (it == roomIndex.end()) Fail("unit of " + u.owner + ": no such room");
        if (it->second < lastRoom) Fail("unit of " + u.owner + " stands after a unit of a later room");
        lastRoom = it->second;
        if (u.event != "PreCreate") Fail("unit of " + u.owner + ": an instance's creation code is a PreCreate unit");
        // Collects the unit numbers of each room as listed. The room loop below compares them with
        // the units its placed instances carry.
        listed[u.owner].push_back(u.subtype);
    }
    RoomLayer backdrop;
    backdrop.name = "Background";
    backdrop.type = "background";
    backdrop.depth = 1000;
    // Used for rooms without a layout: one background layer, black because the colour keeps its
    // default. Its room name is null, so the loop below takes names from the room list and not
    // from the layout.
    const RoomLayout fallback{nullptr, {backdrop}};
    std::vector<std::string> out;
    // Runs on through all rooms, so no two instances of the game share an id. Placing one more
    // instance shifts the ids of all that follow it, in its room and in later ones.
    int32_t nextId = 100000;
    for (const RoomDef& r : rooms) {
        const RoomLayout& layout = layouts.count(r.name) ? *layouts[r.name] : fallback;
        std::vector<std::string> instances, layers;
        std::vector<int32_t> placedUnits;
        for (const RoomLayer& l : layout.layers) {
            std::string j = "{\"name\": " + JsonText(l.name) + ", \"type\": " + JsonText(l.type) + ", \"depth\": " + std::to_string(l.depth);
            std::vector<std::string> ids, sprites;
            for (const PlacedInstance& p : l.instances) {
                if (!objectIndex.count(p.object)) Fail(r.name + ": no object " + p.object);
                // The id ties two lists together: the layer names its instances by id only, while
                // the room's list holds the object and the place. That list is filled layer by
                // layer, in the order the layout gives.
                const int32_t id = nextId++;
                ids.push_back(std::to_string(id));
                std::string in = "{\"object\": " + JsonText(p.object) + ", \"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) +
                                 ", \"id\": " + std::to_string(id);
                // Units are gathered in placement order across all layers of the room, ready for
                // the check after the layers.
                if (p.unit >= 0) {
                    in += ", \"pre_create_code\": \"exit.e\", \"unit\": " + std::to_string(p.unit);
                    placedUnits.push_back(p.unit);
                }
                instances.push_back(in + "}");
            }
            if (!ids.empty()) {
                j += ", \"instances\": [";
                for (size_t i = 0; i < ids.size(); ++i) j += (i ? ", " : "") + ids[i];
                j += "]";
            }
            for (const LayerSprite& s : l.sprites) {
                if (!spriteIndex.count(s.sprite)) Fail(r.name + " layer " + l.name + ": no sprite " + s.sprite);
                sprites.push_back("{\"sprite\": " + JsonText(s.sprite) + ", \"x\": " + std::to_string(s.x) + ", \"y\": " + std::to_string(s.y) +
                                  ", \"scale\": [" + Num(s.scale) + ", " + Num(s.scale) + "]" +
                                  (s.angle != 0 ? ", \"angle\": " + Num(s.angle) : std::string()) + "}");
            }
            if (!sprites.empty()) {
                j += ", \"sprites\": [";
                for (size_t i = 0; i < sprites.size(); ++i) j += (i ? ", " : "") + sprites[i];
                j += "]";
            }
            // A background's sprite wins over its colour, and the colour is written only when
            // there is no sprite. Six padded digits keep leading zeros, so 0 becomes "0x000000".
            if (std::strcmp(l.type, "background") == 0) {
                if (l.background && !spriteIndex.count(l.background)) Fail(r.name + " layer " + l.name + ": no sprite " + l.background);
                char colour[16];
                std::snprintf(colour, sizeof colour, "0x%06X", l.colour);
                j += l.background ? ", \"background\": {\"sprite\": " + JsonText(l.background) + ", \"stretch\": true}"
                                  : std::string(", \"background\": {\"colour\": \"") + colour + "\"}";
            }
            // Depends on the effect name and not on the layer's type. Every parameter entry gives
            // one property with its value as quoted text; a two-element vector such as
            // g_LinearBlurVector takes two entries in a row with the same name.
            if (l.filter.effect) {
                j += ", \"effect\": {\"type\": " + JsonText(l.filter.effect) + ", \"enabled\": true, \"properties\": [";
                for (size_t i = 0; i < l.filter.parameters.size(); ++i)
                    j += (i ? ", " : "") + std::string("{\"type\": 0, \"name\": ") + JsonText(l.filter.parameters[i].first) +
                         ", \"value\": " + JsonText(Num(l.filter.parameters[i].second)) + "}";
                j += "]}";
            }
            layers.push_back(j + "}");
        }
        // A room without units gets an empty list here, and then its instances may carry none.
        std::vector<int32_t> expected = listed[r.name];
        for (size_t i = 0; i < expected.size(); ++i)
            if (expected[i] != int32_t(i)) Fail(r.name + ": its units are not numbered 0, 1, 2, ... in the list");
        // Compares order as well as content, so a missing, extra or swapped unit stops the
        // generator. In rm_peleja the two buttons on "UI" carry 0 and 1 and the first instance on
        // "Player" carries 2, which matches a list of 0, 1, 2. Moving that layer above "UI" would
        // give 2, 0, 1 and fail.
        if (placedUnits != expected)
            Fail(r.name + ": the placed instances carry " + std::to_string(placedUnits.size()) + " units in some order, the list " +
                 std::to_string(expected.size()) + " numbered 0 up");
        // Width and height come from the room list, the view from the layout, each side falling
        // back to the game's when it is 0. The port is always the window's size, so a 3840 x 2160
        // view is scaled to fit the same window.
        std::string j = "{\"name\": " + JsonText(r.name) + ", \"caption\": " + JsonText(r.name) + ", \"width\": " + std::to_string(r.w) +
                        ", \"height\": " + std::to_string(r.h) + ", \"speed\": " + std::to_string(game::kGameSpeed) +
                        ", \"persistent\": " + (r.persistent ? "true" : "false") +
                        ",\n   \"views_enabled\": true, \"views\": [{\"visible\": true, \"view\": [0, 0, " + std::to_string(layout.viewWidth ? layout.viewWidth : game::kViewWidth) +
                        ", " + std::to_string(layout.viewHeight ? layout.viewHeight : game::kViewHeight) + "], \"port\": [0, 0, " + std::to_string(game::kWindowWidth) + ", " +
                        std::to_string(game::kWindowHeight) + "]}],\n   \"instances\": [" + Lines(instances, "    ") + "],\n   \"layers\": [" +
                        Lines(layers, "    ") + "]}";
        out.push_back(j);
    }
    return out;
}

// Filter shaders: GLSL 330 over the layer's picture (vx_BaseTexture), with the effect's parameters.
const char* const kFilterVertex = R"(uniform mat4 vx_Matrices[5];
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
out vec2 v_uv;
void main() {
  gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4];
  v_colour = in_Colour;
  v_uv = in_TextureCoord;
}
)";

struct Filter {
    // Names the effect and, with "_shader" added, its shader. Room layouts refer to the effect by
    // this name, and nothing here checks that they match.
    const char* name;
    const char* display;
    const char* parameters;  // the description's parameter list
    const char* fragment;
};
// At rest, with parameters of 0, each filter passes the picture through unchanged apart from the
// vertex colour. In the box blur a radius of 20 spaces the places 5 texels apart and reaches 20 to
// each side. The linear blur reads 17 points from minus to plus its vector: for (16, 0) they lie 2
// texels apart. The names and element counts in the parameter lists must agree with the uniforms
// and with the entries in the room layouts.
const Filter kFilters[] = {
    {"_filter_large_blur", "Desfoque",
     R"([{"name": "g_Radius", "type": "float", "elements": 1, "defaults": [0]}])",
     R"(uniform sampler2D vx_BaseTexture;
uniform float g_Radius;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main() {
  // Under half a texel (the layer at rest, or a blur easing out toward 0) every tap would read the
  // texel under the pixel: read it once.
  if (abs(g_Radius) < 0.5) {
    o_colour = texture(vx_BaseTexture, v_uv) * v_colour;
    return;
  }
  // The box: 9 x 9 places a quarter of the radius apart, of which 27 are read: every third place
  // of each row, from the row's own start (0, 1 or 2), the starts zigzagging so that every column
  // holds three places too and the reads lie in no straight diagonal stripes. Across a horizontal
  // or a vertical edge the blur is then the whole box's, for a third of the reads.
  const int kRowStart[9] = int[9](0, 2, 1, 1, 0, 2, 2, 1, 0);
  vec2 step = g_Radius / vec2(textureSize(vx_BaseTexture, 0)) / 4.0;
  vec4 sum = vec4(0.0);
  for (int y = -4; y <= 4; ++y)
    for (int x = -4 + kRowStart[y + 4]; x <= 4; x += 3) sum += texture(vx_BaseTexture, v_uv + vec2(x, y) * step);
  o_colour = sum / 27.0 * v_colour;
}
)"},
    {"_filter_desfoque_linear", "Desfoque linear",
     R"([{"name": "g_LinearBlurVector", "type": "float", "elements": 2, "defaults": [0, 0]}])",
     R"(uniform sampler2D vx_BaseTexture;
uniform vec2 g_LinearBlurVector;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main() {
  vec2 step = g_LinearBlurVector / vec2(textureSize(vx_BaseTexture, 0)) / 8.0;
  // A zero vector (the layer at rest) reads the one texel every tap would read.
  int n = g_LinearBlurVector == vec2(0.0) ? 0 : 8;
  vec4 sum = vec4(0.0);
  for (int i = -n; i <= n; ++i) sum += texture(vx_BaseTexture, v_uv + float(i) * step);
  o_colour = sum / float(2 * n + 1) * v_colour;
}
)"},
    {"_filter_distorcao", "Distorção",
     R"([{"name": "g_DistortAngle", "type": "float", "elements": 1, "defaults": [0]},
  {"name": "g_DistortRadius", "type": "float", "elements": 1, "defaults": [0]},
  {"name": "g_DistortOffset", "type": "float", "elements": 1, "defaults": [0]}])",
     R"(uniform sampler2D vx_BaseTexture;
uniform float g_DistortAngle;
uniform float g_DistortRadius;
uniform float g_DistortOffset;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main() {
  vec2 size = vec2(textureSize(vx_BaseTexture, 0));
  float a = radians(g_DistortAngle) + g_DistortOffset + v_uv.y * 6.2831853;
  vec2 shift = vec2(sin(a), cos(a)) * g_DistortRadius / size;
  o_colour = texture(vx_BaseTexture, v_uv + shift) * v_colour;
}
)"},
};

// The text box's selection shader. It stays set for two draws of the box's size at one place, with
// the selection mask bound to "sf_selection": first the mask itself, which lays the background under
// the selection, then the text, which inside the selection takes the selection text colour (its
// coverage is its alpha over the text alpha). The mask draw is told from the text draw by the base
// picture being the mask around the point too: a texel of white text can equal the mask's, a solid
// 7 x 7 block of it that also matches the mask never occurs in text.
const char* const kSelectionFragment = R"(uniform sampler2D vx_BaseTexture;
uniform sampler2D sf_selection;
uniform vec4 selection_color_text;
uniform vec4 selection_color_background;
uniform float alpha;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
bool MaskAround(vec2 uv) {
  vec2 texel = 1.0 / vec2(textureSize(sf_selection, 0));
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      vec2 at = uv + vec2(x, y) * 3.0 * texel;
      if (texture(vx_BaseTexture, at) != texture(sf_selection, at)) return false;
    }
  return true;
}
void main() {
  vec4 base = texture(vx_BaseTexture, v_uv);
  float inside = texture(sf_selection, v_uv).a;
  if (MaskAround(v_uv)) {
    o_colour = vec4(selection_color_background.rgb, selection_color_background.a * inside) * v_colour;
  } else {
    float coverage = alpha > 0.0 ? min(base.a / alpha, 1.0) : 0.0;
    o_colour = mix(base, vec4(selection_color_text.rgb, selection_color_text.a * coverage), inside) * v_colour;
  }
}
)";

// Returns the whole description as text, but also writes the texture pages into the work folder on
// the way, through WriteSprites. The lists are numbered and indexed first, because objects refer
// to sprites, and rooms to both. Most checks happen while the pieces are built.
std::string GameJson(const Content& content, const fs::path& work)
{
    std::vector<std::pair<int32_t, RoomDef>> roomRows;
#define KZ_GAME_ROOM_ROW(index, name, w, h, persistent) roomRows.push_back({index, RoomDef{#name, w, h, persistent}});
    KZ_GAME_ROOMS(KZ_GAME_ROOM_ROW)
#undef KZ_GAME_ROOM_ROW
    const std::vector<RoomDef> rooms = Numbered(roomRows, -1, "room", &RoomFiller);

    struct ObjectRow {
        int32_t index;
        const char *name, *parent, *sprite;
        bool persistent, visible;
        int32_t depth;
    };
    // The list gives the sprite after the two flags, while this struct puts the three names
    // together; the macro does the reordering. Both flags are bools, so swapping them by mistake
    // would still compile.
    static const ObjectRow objectTable[] = {
#define KZ_GAME_OBJECT_ROW(index, name, parent, persistent, visible, sprite, depth) \
    {index, #name, #parent, #sprite, persistent, visible, depth},
        KZ_GAME_OBJECTS(KZ_GAME_OBJECT_ROW)
#undef KZ_GAME_OBJECT_ROW
    };
    std::vector<std::pair<int32_t, ObjectDef>> objectRows;
    for (const ObjectRow& r : objectTable)
        objectRows.push_back({r.index, ObjectDef{r.name, r.parent, r.sprite, r.persistent, r.visible, r.depth}});
    const std::vector<ObjectDef> objects = Numbered(objectRows, -1, "object", &ObjectFiller);
    std::vector<std::string> objectNames;
    for (const ObjectDef& o : objects) objectNames.push_back(o.name);
    const std::map<std::string, int32_t> objectIndex = IndexByName(objectNames, "object");

    // Not const, because WriteSprites fills in origins. Names and order must not change after
    // this, as the index is made from them now and used for the objects and rooms later.
    std::vector<SpriteDef> sprites = Sprites(content);
    std::vector<std::string> spriteNames;
    for (const SpriteDef& s : sprites) spriteNames.push_back(s.name);
    const std::map<std::string, int32_t> spriteIndex = IndexByName(spriteNames, "sprite");

    const std::vector<UnitRow> units = Units();
    // Comparing neighbours is enough to prove the whole order. The loop starts at 1, so an empty
    // list passes. Order within the object and room units is checked in ObjectsJson and RoomsJson.
    for (size_t i = 1; i < units.size(); ++i)
        if (KindRank(units[i].kind) < KindRank(units[i - 1].kind))
            Fail("unit " + std::to_string(i) + " (" + units[i].kind + " " + units[i].owner + ") stands after a later kind of unit");
    std::vector<std::string> scripts, globalScripts;
    for (const UnitRow& u : units) {
        if (u.kind == "Script") scripts.push_back("{\"name\": " + JsonText(u.owner) + ", \"asm\": \"exit.e\"}");
        if (u.kind == "GlobalScript") globalScripts.push_back("{\"name\": " + JsonText(u.owner) + ", \"asm\": \"exit.e\"}");
    }

    std::vector<std::string> textures, entries, spriteJson, groups;
    WriteSprites(sprites, work, textures, entries, spriteJson, groups);

    // Sounds in their audio groups: a tenth of a second of silence each, or their tone.
    struct SoundDef {
        std::string name, group;
    };
    std::vector<std::pair<int32_t, SoundDef>> soundRows;
#define KZ_GAME_SOUND_ROW(index, name, group) soundRows.push_back({index, SoundDef{#name, #group}});
    KZ_GAME_SOUNDS(KZ_GAME_SOUND_ROW)
#undef KZ_GAME_SOUND_ROW
    const std::vector<SoundDef> soundDefs = Numbered<SoundDef>(
        soundRows, game::sounds::kSoundCount, "sound", [](int32_t i) { return SoundDef{"snd_vago_" + std::to_string(i), "audiogroup_default"}; });
    std::vector<std::string> audioGroups = {
#define KZ_GAME_AUDIO_GROUP_NAME(g) #g,
        KZ_GAME_AUDIO_GROUPS(KZ_GAME_AUDIO_GROUP_NAME)
#undef KZ_GAME_AUDIO_GROUP_NAME
    };
    struct Tone {
        // Frequency and amplitude stay as text from the sound list and go into the description
        // unquoted, so they must be written there as plain JSON numbers, without a suffix such as
        // f.
        std::string name, hz, amplitude;
    };
    const std::vector<Tone> tones = {
#define KZ_GAME_SOUND_TONE(name, hz, amplitude) {#name, #hz, #amplitude},
        KZ_GAME_SOUND_TONES(KZ_GAME_SOUND_TONE)
#undef KZ_GAME_SOUND_TONE
    };
    std::vector<std::string> sounds;
    size_t toned = 0;
    for (const SoundDef& s : soundDefs) {
        if (std::find(audioGroups.begin(), audioGroups.end(), s.group) == audioGroups.end()) Fail(s.name + ": no audio group " + s.group);
        auto tone = std::find_if(tones.begin(), tones.end(), [&](const Tone& t) { return t.name == s.name; });
        // An amplitude of 0 makes the wave silent whatever its frequency; at 48000 samples a
        // second it holds 4800 samples. A sound with a tone gets half a second at 24000, which is
        // 12000 samples.
        std::string wave = "\"hz\": 440, \"seconds\": 0.1, \"rate\": 48000, \"channels\": 1, \"bits\": 16, \"amplitude\": 0";
        if (tone != tones.end()) {
            wave = "\"hz\": " + tone->hz + ", \"seconds\": 0.5, \"rate\": 24000, \"channels\": 1, \"bits\": 16, \"amplitude\": " + tone->amplitude;
            ++toned;
        }
        sounds.push_back("{\"name\": " + JsonText(s.name) + ", \"group\": " + JsonText(s.group) + ", \"tone\": {" + wave + "}}");
    }
    // Each tone should have been used by one sound. A misspelt name leaves the count short, and so
    // does a second tone for the same sound, since the search above stops at the first.
    if (toned != tones.size()) Fail("a tone names a sound the sound list does not hold");

    std::vector<std::string> fonts;
    int32_t fontNext = 0;
// Fonts get no fillers: their numbers must run 0, 1, 2, ... without a gap, and the counter moves
// on with each row. The file must be a string literal in the list, because it is joined to the
// text around it when compiling.
#define KZ_GAME_FONT_ROW(index, name, file, size)                                                                          \
    if (index != fontNext++) Fail("font " #name " is not numbered in order");                                              \
    fonts.push_back("{\"name\": \"" #name "\", \"file\": \"" file "\", \"size\": " #size ", \"first\": 32, \"last\": 255}");
    KZ_GAME_FONTS(KZ_GAME_FONT_ROW)
#undef KZ_GAME_FONT_ROW

    // The curves' channels: two falls from 2560 to 0 for the launcher panel's opening and closing (its
    // position is minus the value), even spacing, a fall from 1 to 0, the "mov_x" factor with the
    // accordion wave's "scale" pulse and "rot" turn, the selection's two pulses (the outline's width,
    // the hand's scale: each 0 at both ends of the phase and 1 halfway), and three moves.
    std::map<std::string, std::string> curveChannels = {
        {"ac_painel_badogue",
         R"([{"name": "abrir", "type": "smooth", "points": [[0, 2560], [1, 0]]}, {"name": "fechar", "type": "smooth", "points": [[0, 2560], [1, 0]]}])"},
        {"ac_espacamento_cartas", R"([{"name": "espacamento", "type": "linear", "points": [[0, 1], [0.5, 1.5], [1, 1]]}])"},
        {"ac_mamona_queda", R"([{"name": "queda", "type": "smooth", "points": [[0, 1], [1, 0]]}])"},
        {"ac_coletavel_movimento",
         R"([{"name": "mov_x", "type": "smooth", "points": [[0, 1], [1, 0]]}, {"name": "scale", "type": "linear", "points": [[0, 0.8], [0.5, 1.2], [1, 0.8]]}, {"name": "rot", "type": "linear", "points": [[0, 0], [1, 360]]}])"},
        {"ac_contorno_selecionado",
         R"([{"name": "pulso", "type": "smooth", "points": [[0, 0], [0.5, 1], [1, 0]]}, {"name": "maozinha", "type": "smooth", "points": [[0, 0], [0.5, 1], [1, 0]]}])"},
        {"ac_pseudo_cutscene_padrao",
         R"([{"name": "x", "type": "smooth", "points": [[0, 0], [1, 1]]}, {"name": "y", "type": "smooth", "points": [[0, 0], [1, 1]]}, {"name": "zoom", "type": "smooth", "points": [[0, 0], [1, 1]]}])"},
    };
    std::vector<std::string> curves;
// Curves also run without gaps, the size of the vector being the next number expected. A curve
// added to the game's list needs its channels in the map above, or the generator stops here.
#define KZ_GAME_CURVE_ROW(index, name)                                                        \
    if (index != int32_t(curves.size())) Fail("curve " #name " is not numbered in order");    \
    if (!curveChannels.count(#name)) Fail("curve " #name " has no channels in the generator"); \
    curves.push_back("{\"name\": \"" #name "\", \"channels\": " + curveChannels[#name] + "}");
    KZ_GAME_CURVES(KZ_GAME_CURVE_ROW)
#undef KZ_GAME_CURVE_ROW

    std::vector<std::string> paths;
// Every path gets the same five points, an open arc symmetric about x = 1280: it starts at the
// left edge's outside (-200, 900), climbs to y = 150 in the middle and comes down at (2760, 900).
#define KZ_GAME_PATH_ROW(index, name)                                                    \
    if (index != int32_t(paths.size())) Fail("path " #name " is not numbered in order"); \
    paths.push_back("{\"name\": \"" #name "\", \"smooth\": true, \"closed\": false, \"points\": [[-200, 900], [640, 300], [1280, 150], [1920, 300], [2760, 900]]}");
    KZ_GAME_PATHS(KZ_GAME_PATH_ROW)
#undef KZ_GAME_PATH_ROW

    std::vector<std::string> shaders, effects;
    for (const Filter& f : kFilters) {
        // The effect's entry does not mention its shader, so in this description the shared name
        // is their only link. The parameters are JSON already and go in as they are, while the
        // shader sources must be escaped by JsonText.
        shaders.push_back("{\"name\": " + JsonText(std::string(f.name) + "_shader") + ", \"vertex\": " + JsonText(kFilterVertex) +
                          ", \"fragment\": " + JsonText(f.fragment) + "}");
        effects.push_back("{\"name\": " + JsonText(f.name) + ", \"description\": {\"name\": " + JsonText(f.name) +
                          ", \"displayname\": " + JsonText(f.display) + ", \"type\": \"filter\", \"parameters\": " + f.parameters + "}}");
    }

    shaders.push_back("{\"name\": \"shd_input_text_selection\", \"vertex\": " + JsonText(kFilterVertex) +
                      ", \"fragment\": " + JsonText(kSelectionFragment) + "}");

    std::string j;
    // The name must stay the first key, with this exact spacing: main checks for that opening
    // before it puts the configuration in front of it.
    j += "{\n \"name\": \"zkordi\", \"display_name\": \"Zkordi\",\n";
    // Display flags: 16 keeps the picture's aspect (letterboxed on windows of another shape).
    j += " \"window\": {\"width\": " + std::to_string(game::kWindowWidth) + ", \"height\": " + std::to_string(game::kWindowHeight) + ", \"flags\": 16},\n";
    j += " \"speed\": " + std::to_string(game::kGameSpeed) + ",\n";
    j += " \"textures\": [" + Lines(textures, "  ") + "],\n";
    j += " \"page_entries\": [" + Lines(entries, "  ") + "],\n";
    j += " \"sprites\": [" + Lines(spriteJson, "  ") + "],\n";
    j += " \"texture_groups\": [" + Lines(groups, "  ") + "],\n";
    j += " \"effects\": [" + Lines(effects, "  ") + "],\n";
    j += " \"shaders\": [" + Lines(shaders, "  ") + "],\n";
    j += " \"fonts\": [" + Lines(fonts, "  ") + "],\n";
    j += " \"sdf_shaders\": false,\n";
    j += " \"animation_curves\": [" + Lines(curves, "  ") + "],\n";
    j += " \"paths\": [" + Lines(paths, "  ") + "],\n";
    j += " \"audio_groups\": " + Strings(audioGroups) + ",\n";
    j += " \"sounds\": [" + Lines(sounds, "  ") + "],\n";
    // The two script lists are left out altogether when there are none, unlike the other lists,
    // which are written even if empty.
    if (!scripts.empty()) j += " \"scripts\": [" + Lines(scripts, "  ") + "],\n";
    if (!globalScripts.empty()) j += " \"global_scripts\": [" + Lines(globalScripts, "  ") + "],\n";
    // Objects and rooms are checked only here, after the pages were written. A failure in them
    // leaves new pages in the work folder but no new description, as main writes that after this
    // function returns.
    j += " \"objects\": [" + Lines(ObjectsJson(objects, units, spriteIndex), "  ") + "],\n";
    j += " \"rooms\": [" + Lines(RoomsJson(rooms, units, objectIndex, spriteIndex), "  ") + "]\n}\n";
    return j;
}

}  // namespace

// Runs the steps in the order they need each other: labels before any placeholder is drawn,
// content before the sprites it adds. Returns 2 for a wrong number of arguments, 1 when a step
// fails and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: standin_gen <content folder> <work folder> <game folder>\n");
        return 2;
    }
    try {
        std::string error;
        if (!Labels_Init(error)) Fail(error);
        Content content;
        if (!Content_Load(argv[1], content, error)) Fail(error);
        const fs::path work = argv[2], gameDir = argv[3];
        const std::string json = GameJson(content, work);
        WriteText(work / "game.json", json);
        // The developers' data file: the same game in the 'Interno' configuration, the only one whose
        // content import runs.
        const std::string head = "{\n \"name\": ";
        // The next line cuts off the opening brace and writes a new one with the configuration key
        // behind it. That gives valid JSON only if a brace and a first key stand there, which this
        // comparison makes certain.
        if (json.compare(0, head.size(), head) != 0) Fail("the description does not start with its name");
        WriteText(work / "game_interno.json", "{\n \"config\": \"Interno\"," + json.substr(1));
        // Names and texts are parallel lists. Both files of a table are made from the same text,
        // so the readable copy shows what the game reads from the enciphered one.
        for (size_t i = 0; i < content.tables.size(); ++i) {
            WriteText(gameDir / "content" / (content.tables[i] + ".json"), content.tableTexts[i]);
            // The game reads the tables enciphered, under the default content key.
            WriteText(gameDir / "conteudos" / (content.tables[i] + ".zkordi"),
                      game::Cipher_Seal(content.tableTexts[i], game::kDefaultContentKey));
        }
        WriteText(gameDir / "strings.array", Content_StringsArray(content));
    } catch (const Failure& f) {
        std::fprintf(stderr, "standin_gen: %s\n", f.message.c_str());
        return 1;
    } catch (const std::exception& e) {
        // Reached by errors the standard library throws, such as a folder that create_directories
        // cannot make.
        std::fprintf(stderr, "standin_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
