// The showcase's asset generator: draws its sprite sheets and its bitmap font as PNG files,
// synthesises its sound effects as WAV files and writes the game description (game.json) that the
// data-file writer turns into data.win. Nothing is downloaded or copied: every pixel and sample is
// computed here. The description's objects and events follow SHOWCASE_UNITS, so the data file's code
// entries line up with the compiled units linked into the showcase executable.
//
//   showcase_gen <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "examples/showcase/ShowcaseIds.h"
#include "tools/datawin/Png.h"

using namespace showcase;

namespace {

// Pixels are stored row by row from the top, four bytes each in the order red, green, blue, alpha.
// A new image is all zero bytes, so it starts fully transparent, and the drawing functions and
// Outline rely on that: what nobody has set counts as empty.
struct Image {
    int w, h;
    std::vector<uint8_t> rgba;
    Image(int width, int height) : w(width), h(height), rgba(size_t(width) * size_t(height) * 4, 0) {}
    // Takes the colour as 0xRRGGBB, so 0x38C8F0 is stored as the bytes 38, C8, F0. Coordinates
    // outside the image are dropped silently, and a pixel set twice keeps the last colour, since
    // nothing is blended.
    void Set(int x, int y, uint32_t rgb, uint8_t a = 255)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = uint8_t(rgb >> 16);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb);
        p[3] = a;
    }
    // Positions outside the image count as transparent, which lets Outline ask for neighbours at
    // -1 or one past the edge without checks of its own. Partly transparent pixels count as
    // opaque.
    bool Opaque(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < w && y < h && rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] != 0;
    }
};

// Set once by main, and must be set before the first WriteFile call, which puts it in front of
// each file name.
std::string g_out;

// Replaces an existing file of that name. The folder must already exist, because nothing here
// creates it and fopen fails without it.
bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = g_out + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "showcase_gen: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands left of && so that the file is closed even after a short write. Its result
    // counts too, since buffered bytes may reach the disk only at this point.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool WritePng(const std::string& name, const Image& img)
{
    std::vector<uint8_t> png;
    if (!kztools::Png_EncodeRGBA(img.rgba, uint32_t(img.w), uint32_t(img.h), png)) return false;
    return WriteFile(name, png);
}

// A one-pixel outline in `rgb` around every opaque pixel of the image (drawn on transparent ones).
void Outline(Image& img, uint32_t rgb)
{
    // Neighbours are looked up in this untouched copy. Testing img itself would make fresh outline
    // pixels count as opaque, and the outline would smear on to the right and downwards. Diagonal
    // neighbours don't count, so corners stay open.
    Image copy = img;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (!copy.Opaque(x, y) && (copy.Opaque(x - 1, y) || copy.Opaque(x + 1, y) || copy.Opaque(x, y - 1) || copy.Opaque(x, y + 1)))
                img.Set(x, y, rgb);
}

// The ship points right (direction 0): a dart with a cockpit and an engine glow at its back.
Image Ship()
{
    Image img(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 2; x < 23; ++x) {
            // At x = 2 half is 9, which fills rows 3 to 20. At x = 20 it is 0.9, which leaves rows
            // 11 and 12 as the tip. Columns 21 and 22 stay empty because no whole row is closer
            // than 0.5 to 11.5, and that leaves room for the outline.
            double half = (22.0 - x) * 0.45;  // narrows towards the nose
            // The second test cuts a notch out of the back, columns 2 to 7 and rows 9 to 14, where
            // the engine glow is drawn below.
            if (std::fabs(y - 11.5) <= half && !(x < 8 && std::fabs(y - 11.5) < 3)) img.Set(x, y, 0x38C8F0);
        }
    for (int x = 12; x < 17; ++x) img.Set(x, 11, 0xE8FFFF), img.Set(x, 12, 0xE8FFFF);
    for (int y = 10; y < 14; ++y) img.Set(3, y, 0xFFA020), img.Set(4, y, 0xFFD040);
    // Comes last so that the glow in the notch is outlined together with the hull.
    Outline(img, 0x103050);
    return img;
}

// Two frames of a pulsing spiky blob with two eyes.
Image Enemy()
{
    // Two 20 x 20 frames side by side, which has to match the "strip": 2 given for spr_enemy in
    // GameJson.
    Image img(40, 20);
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                double dx = x - 9.5, dy = y - 9.5, r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
                // The factor 6 gives the blob six spikes around its circle. Frame 1 has longer
                // spikes and a shifted phase, so switching frames looks like a pulse. The radius
                // never exceeds 8.2, which keeps the body and its outline inside their own
                // 20-pixel cell.
                double edge = 7.0 + (f ? 1.2 : 0.6) * std::sin(a * 6 + f);
                if (r <= edge) img.Set(f * 20 + x, y, r < 4 ? 0xFF7090 : 0xD02858);
            }
    for (int f = 0; f < 2; ++f) {
        img.Set(f * 20 + 7, 8, 0xFFFFFF), img.Set(f * 20 + 12, 8, 0xFFFFFF);
        img.Set(f * 20 + 7, 9, 0x200010), img.Set(f * 20 + 12, 9, 0x200010);
    }
    Outline(img, 0x400010);
    return img;
}

Image Shot()
{
    Image img(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The centre lies between pixels at 3.5, so the disc is symmetric. The limit 3.6 just
            // admits the two middle pixels on each side of the image (distance about 3.54) and
            // leaves the corners transparent.
            double r = std::hypot(x - 3.5, y - 3.5);
            if (r < 3.6) img.Set(x, y, r < 2 ? 0xFFFFE0 : 0xFFD020);
        }
    return img;
}

// A stone pillar block with a lit top-left bevel.
Image Wall()
{
    Image img(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t c = 0x6A6478;
            // The order of the tests decides the shared corners: pixel (0, 31) is light because
            // the light edge is tested before the dark one. Both edges are three pixels wide. The
            // last case draws the top and left lines of every other 8 x 8 cell.
            if (x < 3 || y < 3) c = 0xA8A2B8;
            else if (x > 28 || y > 28) c = 0x3A3448;
            else if (((x / 8) + (y / 8)) % 2 == 0 && (x % 8 == 0 || y % 8 == 0)) c = 0x5A5468;
            img.Set(x, y, c);
        }
    return img;
}

// The floor tile set: tile 0 is empty (as every tile set's first tile), 1-3 are floor plates with a
// little variation, 4 is the arena's rim.
Image Tiles()
{
    Image img(5 * kTile, kTile);
    // Indexed by tile number. Entry 0 only keeps the numbers aligned, because the loop starts at 1
    // and so leaves tile 0 transparent.
    const uint32_t base[] = {0, 0x1C2A3A, 0x1A2838, 0x203040, 0x4A3A20};
    for (int t = 1; t < 5; ++t)
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                // Each later test overrides the earlier ones, so the stripes of tile 4 also run
                // across its lighter top and left edge.
                uint32_t c = base[t];
                if (x == 0 || y == 0) c = t == 4 ? 0x7A6030 : 0x26384C;
                if (t == 2 && (x == 15 || y == 15)) c = 0x223446;
                // Marks diagonals on which x and y differ by a multiple of 16. As 64 is itself
                // such a multiple, adding it doesn't move the pattern.
                if (t == 3 && ((x - y + 64) % 16 == 0)) c = 0x253748;
                if (t == 4 && ((x + y) % 8 < 2)) c = 0x5A4828;
                img.Set(t * kTile + x, y, c);
            }
    return img;
}

// A 5 x 7 bitmap font, columns top bit first (bit 0 is the top row), for ' ' to 'Z'.
const uint8_t kFont5x7[][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
    {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x0C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43},
};
// Also used as the frame count of spr_font in GameJson, so the sheet and its description can't
// drift apart. Changing the character range without the table stops the build at the assertion
// below.
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;
static_assert(sizeof kFont5x7 / sizeof kFont5x7[0] == kGlyphCount, "one glyph per character");

// The glyphs at twice their size, white with a dark drop shadow, one frame each.
Image Font()
{
    Image img(kGlyphCount * kGlyphWidth, kGlyphHeight);
    // All shadows are drawn in the first pass and the white glyphs in the second, so a shadow
    // never covers a white pixel.
    for (int pass = 0; pass < 2; ++pass)
        for (int g = 0; g < kGlyphCount; ++g)
            for (int c = 0; c < 5; ++c)
                for (int r = 0; r < 7; ++r) {
                    if (!(kFont5x7[g][c] >> r & 1)) continue;
                    int shadow = pass == 0 ? 1 : 0;
                    // k runs over a 2 x 2 block, its low bit giving the column and its high bit
                    // the row. With the shadow a glyph reaches column 10 and row 15 of its cell,
                    // so a cell narrower than 11 pixels would spill into the next glyph, and one
                    // lower than 16 would lose its bottom row.
                    for (int k = 0; k < 4; ++k)
                        img.Set(g * kGlyphWidth + c * 2 + (k & 1) + shadow, r * 2 + (k >> 1) + shadow + 1,
                                pass == 0 ? 0x101018 : 0xFFFFFF);
                }
    return img;
}

// Mono 16-bit WAV at 48000 Hz.
std::vector<uint8_t> Wav(const std::vector<double>& samples)
{
    std::vector<uint8_t> b;
    // WAV fields are little-endian, so the bytes are pushed lowest first whatever the byte order
    // of the machine running this.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    const uint32_t rate = 48000, data = uint32_t(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes. For the 3840 samples of Zap, data is 7680,
    // this field is 7716 and the whole file is 7724 bytes.
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk in its fixed order: chunk length, PCM, one channel, sample rate, bytes per
    // second, bytes per sample frame, bits per sample.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // Clamping comes before scaling, so a loud sample flattens instead of wrapping round to the
    // opposite sign. A sample of -1.0 becomes -32767 and is stored as the bytes 01 80.
    for (double s : samples) u16(uint16_t(int16_t(std::lrint(std::fmax(-1.0, std::fmin(1.0, s)) * 32767))));
    return b;
}

// A falling square-wave zap.
std::vector<double> Zap()
{
    // 3840 samples, or 80 ms.
    std::vector<double> s(48000 * 8 / 100);
    double phase = 0;
    for (size_t n = 0; n < s.size(); ++n) {
        double t = double(n) / double(s.size());
        // The phase is summed in cycles, sample by sample, because the frequency slides from 1200
        // towards 500 Hz. Multiplying the current frequency by the time would give a different,
        // faster fall.
        phase += (1200 - 700 * t) / 48000.0;
        // The first half of each cycle is high and the second low. The linear fade brings the
        // level close to zero at the end, which avoids a click.
        s[n] = (std::fmod(phase, 1.0) < 0.5 ? 0.22 : -0.22) * (1 - t);
    }
    return s;
}

// A noise burst with a low thump, falling away: a hit.
std::vector<double> Burst()
{
    std::vector<double> s(48000 / 4);
    // The fixed seed makes the noise the same on each run. It must not be zero, since the shift
    // register would then stay at zero.
    uint32_t lfsr = 0xACE1u;
    for (size_t n = 0; n < s.size(); ++n) {
        // Negating the low bit gives a mask of all ones or all zeros, so the taps are applied only
        // when a 1 is shifted out. The first step turns 0xACE1 into 0x5670 and then, with the
        // taps, into 0xE270.
        lfsr = (lfsr >> 1) ^ (-(lfsr & 1u) & 0xB400u);
        double t = double(n) / 48000.0, env = std::exp(-t * 14);
        // Noise and thump add up to at most 0.75, so the clamp in Wav isn't reached. After the
        // quarter second the envelope is down to about 0.03.
        s[n] = env * (0.35 * ((lfsr & 1) ? 1 : -1) + 0.4 * std::sin(2 * M_PI * 90 * t));
    }
    return s;
}

// A sliding, wobbling tone that falls an octave: the ship is lost.
std::vector<double> Fall()
{
    std::vector<double> s(48000 * 7 / 10);
    double phase = 0;
    for (size_t n = 0; n < s.size(); ++n) {
        double t = double(n) / 48000.0;
        // The pitch goes from 440 to 220 Hz over the 0.7 seconds, with a wobble of 3 percent nine
        // times a second. As in Zap, the phase is summed in cycles because the pitch keeps
        // changing.
        phase += 440 * std::pow(0.5, t / 0.7) * (1 + 0.03 * std::sin(2 * M_PI * 9 * t)) / 48000.0;
        s[n] = 0.35 * std::sin(2 * M_PI * phase) * (1 - t / 0.7);
    }
    return s;
}

// A null sprite means that the object has none, and GameJson then leaves the field out.
struct ObjectDesc {
    const char* name;
    const char* sprite;
    int depth;
    bool solid;
};
// An entry's position is its object number, which GameJson compares with the object field of
// kUnits. Reordering this table would attach events to the wrong objects.
const ObjectDesc kObjects[kObjectCount] = {
    {"obj_game", nullptr, -100, false}, {"obj_player", "spr_ship", -10, false}, {"obj_enemy", "spr_enemy", 0, false},
    {"obj_shot", "spr_shot", -5, false}, {"obj_wall", "spr_wall", 5, true}};

struct UnitDesc {
    int object;
    const char* event;
    int type, subtype;
};
// Turns one entry of SHOWCASE_UNITS into one initialiser and ignores its obj and fn arguments. The
// trailing comma separates the entries.
#define SHOWCASE_UNIT_DESC(obj, number, event, type, subtype, fn) {number, #event, type, subtype},
const UnitDesc kUnits[] = {SHOWCASE_UNITS(SHOWCASE_UNIT_DESC)};

// The floor: the rim around the edge, plates elsewhere (a fixed pattern of the three kinds).
std::string TileCells(int wide, int high)
{
    std::string s;
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x) {
            // Cells are listed row by row. The added 1 keeps the plates in the range 1 to 3, so
            // the empty tile 0 is never placed. Cell (1, 1) gives 21 % 3 = 0 and so plate 1, while
            // cell (2, 1) gives 29 % 3 = 2 and so plate 3.
            int t = (x == 0 || y == 0 || x == wide - 1 || y == high - 1) ? 4 : 1 + int(uint32_t(x * 7 + y * 13 + x * y) % 3);
            s += (s.empty() ? "" : ",") + std::to_string(t);
        }
    return s;
}

// The text is put together by hand without any escaping, so names added to the tables must not
// contain quotes or backslashes.
std::string GameJson()
{
    std::string j = "{\n \"name\": \"showcase\", \"display_name\": \"Showcase\",\n";
    j += " \"window\": {\"width\": " + std::to_string(kWindowWidth) + ", \"height\": " + std::to_string(kWindowHeight) + "},\n";
    j += " \"speed\": " + std::to_string(kGameSpeed) + ",\n";
    // The PNG names must match those main writes, and each strip count the number of frames drawn
    // side by side in that sheet.
    j += " \"sprites\": [\n"
         "  {\"name\": \"spr_ship\", \"png\": \"ship.png\", \"origin\": [12, 12]},\n"
         "  {\"name\": \"spr_enemy\", \"png\": \"enemy.png\", \"strip\": 2, \"origin\": [10, 10]},\n"
         "  {\"name\": \"spr_shot\", \"png\": \"shot.png\", \"origin\": [4, 4]},\n"
         "  {\"name\": \"spr_wall\", \"png\": \"wall.png\"},\n"
         "  {\"name\": \"spr_tiles\", \"png\": \"tiles.png\"},\n"
         "  {\"name\": \"spr_font\", \"png\": \"font.png\", \"strip\": " + std::to_string(kGlyphCount) + "}\n ],\n";
    // The tile size is written out as 32 here, while Tiles and the room's grid use kTile, so a
    // change of kTile has to be repeated in this line. The five columns are the five tiles drawn
    // by Tiles.
    j += " \"tilesets\": [{\"name\": \"ts_floor\", \"sprite\": \"spr_tiles\", \"tile_width\": 32, \"tile_height\": 32,"
         " \"columns\": 5, \"tile_count\": 5}],\n";
    j += " \"sounds\": [\n"
         "  {\"name\": \"snd_shoot\", \"wav\": \"shoot.wav\"},\n"
         "  {\"name\": \"snd_hit\", \"wav\": \"hit.wav\"},\n"
         "  {\"name\": \"snd_lose\", \"wav\": \"lose.wav\"},\n"
         "  {\"name\": \"mus_loop\", \"ogg\": \"music.ogg\", \"kind\": 102}\n ],\n";
    j += " \"objects\": [\n";
    for (int o = 0; o < kObjectCount; ++o) {
        const ObjectDesc& d = kObjects[o];
        j += std::string("  {\"name\": \"") + d.name + "\"";
        if (d.sprite) j += std::string(", \"sprite\": \"") + d.sprite + "\"";
        j += ", \"depth\": " + std::to_string(d.depth) + (d.solid ? ", \"solid\": true" : "") + ", \"events\": [";
        bool first = true;
        // The whole list is searched for each object, so events keep their list order within an
        // object. An object without units gets an empty array.
        for (const UnitDesc& u : kUnits) {
            if (u.object != o) continue;
            j += std::string(first ? "" : ",") + "\n   {\"type\": " + std::to_string(u.type) + ", \"subtype\": " +
                 std::to_string(u.subtype) + ", \"asm\": \"exit.e\"}";
            first = false;
        }
        j += std::string(first ? "" : "\n  ") + "]}" + (o + 1 < kObjectCount ? ",\n" : "\n");
    }
    j += " ],\n";
    // Whole-number division: if the room size weren't a multiple of kTile, a strip at the right or
    // bottom would get no tiles.
    const int wide = kRoomWidth / kTile, high = kRoomHeight / kTile;
    j += " \"rooms\": [{\"name\": \"rm_arena\", \"caption\": \"Showcase\", \"width\": " + std::to_string(kRoomWidth) +
         ", \"height\": " + std::to_string(kRoomHeight) + ", \"speed\": " + std::to_string(kGameSpeed) + ",\n";
    // The view starts centred in the room, with half of the spare width and height on either side.
    j += "  \"views_enabled\": true, \"views\": [{\"visible\": true, \"view\": [" +
         std::to_string((kRoomWidth - kViewWidth) / 2) + ", " + std::to_string((kRoomHeight - kViewHeight) / 2) + ", " +
         std::to_string(kViewWidth) + ", " + std::to_string(kViewHeight) + "], \"port\": [0, 0, " +
         std::to_string(kWindowWidth) + ", " + std::to_string(kWindowHeight) +
         "], \"border\": [280, 150], \"speed\": [-1, -1], \"follow\": \"obj_player\"}],\n";
    // The id must be the same as the one in the Instances layer below, which refers to this
    // instance by number.
    j += "  \"instances\": [{\"object\": \"obj_game\", \"x\": 0, \"y\": 0, \"id\": 100001}],\n";
    j += "  \"layers\": [\n"
         "   {\"name\": \"Instances\", \"type\": \"instances\", \"depth\": 0, \"instances\": [100001]},\n"
         "   {\"name\": \"Floor\", \"type\": \"tiles\", \"depth\": 500, \"tilemap\": {\"tileset\": 0, \"width\": " +
         std::to_string(wide) + ", \"height\": " + std::to_string(high) + ", \"cells\": [" + TileCells(wide, high) + "]}},\n"
         "   {\"name\": \"Backdrop\", \"type\": \"background\", \"depth\": 1000, \"background\": {\"colour\": \"0x201008\"}}\n"
         "  ]}]\n}\n";
    return j;
}

}  // namespace

// Returns 0 on success, 2 for wrong arguments, 1 for a badly ordered unit list and 3 when encoding
// or writing a file fails.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: showcase_gen <output folder>\n");
        return 2;
    }
    g_out = argv[1];
    // Units of one object together, objects in order: the description lists them object by object.
    for (size_t i = 1; i < sizeof kUnits / sizeof kUnits[0]; ++i)
        if (kUnits[i].object < kUnits[i - 1].object) {
            // Equal neighbours and skipped numbers pass; only a step back, such as object 2
            // followed by 1, ends the run, and it does so before any file is written.
            std::fprintf(stderr, "showcase_gen: the unit list is not in object order\n");
            return 1;
        }
    std::string json = GameJson();
    // The chain stops at the first failure and leaves the files already written in place. Since
    // game.json comes last, it is written only after all the images and sounds have succeeded.
    bool ok = WritePng("ship.png", Ship()) && WritePng("enemy.png", Enemy()) && WritePng("shot.png", Shot()) &&
              WritePng("wall.png", Wall()) && WritePng("tiles.png", Tiles()) && WritePng("font.png", Font()) &&
              WriteFile("shoot.wav", Wav(Zap())) && WriteFile("hit.wav", Wav(Burst())) &&
              WriteFile("lose.wav", Wav(Fall())) && WriteFile("game.json", std::vector<uint8_t>(json.begin(), json.end()));
    return ok ? 0 : 3;
}
