#include "game/standin/gen/Placeholders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/datawin/FontRaster.h"

namespace standin {
namespace {

struct LabelFont {
    kztools::SRasterFont raster;
    std::vector<const kztools::SRasterGlyph*> byCode;  // by character code, null where missing
};
// Small to large; the label takes the largest that fits.
std::vector<LabelFont> g_fonts;

uint32_t Fnv1a(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// A colour of the name's own: hue from its hash, kept light enough for dark text.
void NameColour(const std::string& name, uint8_t rgb[3])
{
    const uint32_t h = Fnv1a(name);
    const int hue = int(h % 360), sector = hue / 60, f = (hue % 60) * 255 / 60;
    const uint8_t hi = 230, lo = uint8_t(110 + (h >> 9) % 40), mid = uint8_t(lo + (hi - lo) * f / 255),
                  midDown = uint8_t(hi - (hi - lo) * f / 255);
    const uint8_t table[6][3] = {{hi, mid, lo}, {midDown, hi, lo}, {lo, hi, mid}, {lo, midDown, hi}, {mid, lo, hi}, {hi, lo, midDown}};
    for (int c = 0; c < 3; ++c) rgb[c] = table[sector][c];
}

// The box is clipped to the picture once and written a row at a time: the generator paints about
// ninety million texels, and the tests run it unoptimised under the sanitizers.
void Fill(Image& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t rgb[3])
{
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(img.w, x1), y1 = std::min(img.h, y1);
    if (x0 >= x1 || y0 >= y1) return;
    const uint8_t texel[4] = {rgb[0], rgb[1], rgb[2], 255};
    const size_t width = size_t(x1 - x0) * 4;
    uint8_t* first = img.rgba.data() + (size_t(y0) * size_t(img.w) + size_t(x0)) * 4;
    for (size_t i = 0; i < width; i += 4) std::memcpy(first + i, texel, 4);
    for (int32_t y = y0 + 1; y < y1; ++y) std::memcpy(first + size_t(y - y0) * size_t(img.w) * 4, first, width);
}

int32_t TextWidth(const LabelFont& f, const std::string& s)
{
    int32_t w = 0;
    for (unsigned char c : s)
        if (c < f.byCode.size() && f.byCode[c]) w += f.byCode[c]->shift;
    return w;
}

// The label in lines no wider than `width`, broken after underscores (a piece wider than the box
// stands on a line of its own).
std::vector<std::string> Wrap(const LabelFont& f, const std::string& text, int32_t width)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == '_' || c == ' ') pieces.push_back(piece), piece.clear();
    }
    if (!piece.empty()) pieces.push_back(piece);
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& p : pieces) {
        if (!line.empty() && TextWidth(f, line + p) > width) lines.push_back(line), line.clear();
        line += p;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Writes one line with its top at y, centred on cx, in `rgb` (coverage blended over the box).
void DrawLine(Image& img, const LabelFont& f, const std::string& s, int32_t cx, int32_t y, const uint8_t rgb[3])
{
    int32_t pen = cx - TextWidth(f, s) / 2;
    for (unsigned char c : s) {
        const kztools::SRasterGlyph* g = c < f.byCode.size() ? f.byCode[c] : nullptr;
        if (!g) continue;
        for (int32_t gy = 0; gy < g->h; ++gy)
            for (int32_t gx = 0; gx < g->w; ++gx) {
                const int32_t x = pen + g->offset + gx, yy = y + g->yOffset + gy;
                if (x < 0 || yy < 0 || x >= img.w || yy >= img.h) continue;
                const uint32_t a = f.raster.rgba[(size_t(g->y + gy) * f.raster.pageWidth + size_t(g->x + gx)) * 4 + 3];
                uint8_t* p = &img.rgba[(size_t(yy) * size_t(img.w) + size_t(x)) * 4];
                for (int k = 0; k < 3; ++k) p[k] = uint8_t((p[k] * (255 - a) + rgb[k] * a + 127) / 255);
            }
        pen += g->shift;
    }
}

}  // namespace

bool Labels_Init(std::string& error)
{
    const std::string path = kztools::Font_FindSystemFile("DejaVuSans.ttf");
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        error = "the DejaVu Sans face (DejaVuSans.ttf) is not installed";
        return false;
    }
    const std::vector<uint8_t> face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    g_fonts.clear();
    for (float points : {7.5f, 15.0f, 30.0f}) {
        LabelFont f;
        kztools::SRasterOptions options;
        options.size = points;
        options.first = 32;
        options.last = 126;
        options.kerning = false;
        if (!kztools::Font_Rasterise(face, options, f.raster, error)) return false;
        g_fonts.push_back(std::move(f));
    }
    // Pointers into the vectors only once they stop moving.
    for (LabelFont& f : g_fonts) {
        f.byCode.assign(128, nullptr);
        for (const kztools::SRasterGlyph& g : f.raster.glyphs)
            if (g.code < 128) f.byCode[g.code] = &g;
    }
    return true;
}

// The text cursor: a white bar two pixels wide down the middle, its origin at the bar's top.
void DrawTextCursor(int32_t w, int32_t h, Image& out, int32_t& originX, int32_t& originY)
{
    out = Image(w, h);
    const uint8_t white[3] = {255, 255, 255};
    Fill(out, w / 2 - 1, 0, w / 2 + 1, h, white);
    originX = w / 2;
    originY = 0;
}

Image Placeholder(const std::string& name, const std::string& label, int32_t w, int32_t h)
{
    Image img(w, h);
    uint8_t fill[3], rim[3], ink[3] = {16, 16, 24};
    NameColour(name, fill);
    for (int c = 0; c < 3; ++c) rim[c] = uint8_t(fill[c] / 2);
    const int32_t border = w >= 8 && h >= 8 ? std::max(1, std::min(w, h) / 40) : 0;
    // The rim's four strips, then the inside: each texel written once.
    Fill(img, 0, 0, w, border, rim);
    Fill(img, 0, h - border, w, h, rim);
    Fill(img, 0, border, border, h - border, rim);
    Fill(img, w - border, border, w, h - border, rim);
    Fill(img, border, border, w - border, h - border, fill);
    if (w < 8 || h < 8 || g_fonts.empty()) return img;
    const int32_t room = w - 2 * border - 4;
    // The largest size whose lines fit the box; else the smallest, cut at the box's edges.
    const LabelFont* font = &g_fonts.front();
    std::vector<std::string> lines = Wrap(*font, label, room);
    for (auto it = g_fonts.rbegin(); it != g_fonts.rend(); ++it) {
        std::vector<std::string> l = Wrap(*it, label, room);
        int32_t widest = 0;
        for (const std::string& s : l) widest = std::max(widest, TextWidth(*it, s));
        if (widest <= room && int32_t(l.size()) * it->raster.lineHeight <= h - 2 * border - 2) {
            font = &*it;
            lines = std::move(l);
            break;
        }
    }
    const int32_t lineHeight = font->raster.lineHeight;
    int32_t y = h / 2 - int32_t(lines.size()) * lineHeight / 2;
    for (const std::string& s : lines) {
        DrawLine(img, *font, s, w / 2, y, ink);
        y += lineHeight;
    }
    return img;
}

namespace {

// A capsule: the points within `r` of the segment from (ax, ay) to (bx, by), in units of the
// picture's size.
struct Capsule {
    float ax, ay, bx, by, r;
    // Signed distance: negative inside.
    float Distance(float x, float y) const
    {
        const float dx = bx - ax, dy = by - ay, px = x - ax, py = y - ay;
        const float len2 = dx * dx + dy * dy;
        const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        const float ex = px - t * dx, ey = py - t * dy;
        return std::sqrt(ex * ex + ey * ey) - r;
    }
};

}  // namespace

// The hand is a union of capsules (finger, palm, folded fingers, thumb) over a blue cuff, each with
// a dark rim, sampled 4 x 4 per pixel for smooth edges.
// The pointing hand: a white glove with a dark rim pointing up, on a clear background.
void DrawHand(int32_t w, int32_t h, Image& out)
{
    static const Capsule glove[] = {
        {0.47f, 0.10f, 0.47f, 0.55f, 0.085f},  // the pointing finger
        {0.44f, 0.66f, 0.60f, 0.66f, 0.19f},   // the palm
        {0.62f, 0.47f, 0.70f, 0.49f, 0.075f},  // folded fingers
        {0.65f, 0.60f, 0.75f, 0.62f, 0.075f},
        {0.64f, 0.73f, 0.73f, 0.75f, 0.07f},
        {0.30f, 0.64f, 0.19f, 0.50f, 0.07f},   // the thumb
    };
    static const Capsule cuff = {0.38f, 0.90f, 0.64f, 0.90f, 0.07f};
    const float rim = 0.035f;
    const uint8_t gloveRgb[3] = {250, 250, 245}, cuffRgb[3] = {70, 110, 200}, rimRgb[3] = {28, 28, 36};
    out = Image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float sum[3] = {0, 0, 0}, cover = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float u = (float(x) + (float(sx) + 0.5f) / 4) / float(w);
                    const float v = (float(y) + (float(sy) + 0.5f) / 4) / float(h);
                    float g = 1e9f;
                    for (const Capsule& c : glove) g = std::min(g, c.Distance(u, v));
                    const float d = std::min(g, cuff.Distance(u, v));
                    if (d > 0) continue;
                    const uint8_t* rgb = d > -rim ? rimRgb : g <= d ? gloveRgb : cuffRgb;
                    for (int c = 0; c < 3; ++c) sum[c] += rgb[c];
                    cover += 1;
                }
            if (cover == 0) continue;
            uint8_t* p = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(sum[c] / cover + 0.5f);
            p[3] = uint8_t(cover * 255 / 16 + 0.5f);
        }
}

bool PlaceholderOrigin(const std::string& name, int32_t w, int32_t& originX, int32_t& originY)
{
    // The planning screen places its buttons, card slots, period markers and backdrop by their top
    // left corner (a button's label, a slot's fit point and drop circle are offsets from there).
    for (const char* stem : {"spr_planejamento_botao_", "spr_planejamento_entalhe_", "spr_planejamento_turno_", "spr_planejamento_fundo_"})
        if (name.rfind(stem, 0) == 0) {
            originX = originY = 0;
            return true;
        }
    if (name == "spr_vezmora_botao_1k" || name == "spr_vezmora_botao_2k" || name == "spr_vezmora_botao_feedback") {
        originX = originY = 0;
        return true;
    }
    if (name == "spr_wishlist_capa") {
        originX = w / 2;
        originY = 0;
        return true;
    }
    return false;
}

// The blessing screen's list window (origin at its top left): frame 0 the side submenu's backdrop, a
// dark panel; frame 1 the list's mask, opaque over the list's place only; frame 2 the list's frame,
// a cyan-white rim around that place. The list lies 43/2300 of the width in and 847/1980 of the height
// down, 2200 x 1100 at the 2k size.
void DrawListWindow(int32_t frame, int32_t w, int32_t h, Image& out)
{
    out = Image(w, h);
    const int32_t lx = w * 43 / 2300, ly = h * 847 / 1980, lw = w * 2200 / 2300, lh = h * 1100 / 1980;
    const int32_t rim = std::max(2, w / 190);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool inside = x >= lx && x < lx + lw && y >= ly && y < ly + lh;
            const bool onRim = !inside && x >= lx - rim && x < lx + lw + rim && y >= ly - rim && y < ly + lh + rim;
            uint8_t* p = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const uint8_t backdrop[4] = {52, 36, 30, 235}, mask[4] = {255, 255, 255, 255}, edge[4] = {235, 250, 255, 255};
            const uint8_t* c = frame == 0 ? backdrop : frame == 1 ? (inside ? mask : nullptr) : (onRim ? edge : nullptr);
            if (c) std::copy(c, c + 4, p);
        }
}

// The card's frame: a gold rim around a clear middle, so the card's body shows through it.
void DrawCardFrame(int32_t w, int32_t h, Image& out)
{
    out = Image(w, h);
    const int32_t rim = std::max(2, w / 40);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (x >= rim && x < w - rim && y >= rim && y < h - rim) continue;
            uint8_t* p = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = 200, p[1] = 160, p[2] = 60, p[3] = 255;
        }
}

// The card's background, which is also its shape: a labelled box with round corners.
void DrawCardShape(const std::string& name, int32_t w, int32_t h, Image& out)
{
    out = Placeholder(name, name, w, h);
    const int32_t r = w / 10;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t cx = x < r ? r : x >= w - r ? w - r - 1 : x, cy = y < r ? r : y >= h - r ? h - r - 1 : y;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = 0;
        }
}

bool DrawnPicture(const std::string& name, int32_t frame, int32_t w, int32_t h, Image& out, int32_t& originX, int32_t& originY)
{
    if (name == "spr_benzedeira_janela_1k" || name == "spr_benzedeira_janela_2k") {
        DrawListWindow(frame, w, h, out);
        originX = originY = 0;
        return true;
    }
    // The card's parts lie on the card's 605 x 858 (2k) face from its top-left corner: the frame,
    // background and jaws from the corner itself, the rarity flag near it and the type icon at the
    // top right. A 1k part is half the size and so has half the offsets.
    if (name.rfind("spr_carta_", 0) == 0) {
        const bool small = name.size() > 3 && name.compare(name.size() - 3, 3, "_1k") == 0;
        const int32_t half = small ? 2 : 1;
        auto is = [&](const char* stem) { return name.rfind(stem, 0) == 0; };
        if (is("spr_carta_moldura")) DrawCardFrame(w, h, out);
        else if (is("spr_carta_fundo")) DrawCardShape(name, w, h, out);
        else if (is("spr_carta_boca") || is("spr_carta_bandeira") || is("spr_carta_icone")) out = Placeholder(name, name, w, h);
        else return false;
        originX = originY = 0;
        if (is("spr_carta_bandeira")) originX = -40 / half, originY = -20 / half;
        if (is("spr_carta_icone")) originX = -475 / half, originY = -20 / half;
        return true;
    }
    if (name == "spr_input_text_cursor") {
        DrawTextCursor(w, h, out, originX, originY);
        return true;
    }
    if (name == "spr_maozinha_1k" || name == "spr_maozinha_2k") {
        DrawHand(w, h, out);
        return true;
    }
    return false;
}

std::vector<Image> Pack(const std::vector<const Image*>& items, int32_t pageWidth, int32_t maxHeight,
                        std::vector<Placement>& placements)
{
    // A texel of space between pictures: the runner samples one beyond a box's edge.
    constexpr int32_t kPad = 1;
    placements.assign(items.size(), Placement());
    struct Shelf {
        int32_t page, y, height, x;
    };
    std::vector<int32_t> heights;  // per page, the height its shelves use
    std::vector<int32_t> widths;
    std::vector<Shelf> shelves;
    for (size_t i = 0; i < items.size(); ++i) {
        const Image& img = *items[i];
        bool placed = false;
        for (Shelf& s : shelves) {
            if (img.h > s.height || s.x + img.w > widths[size_t(s.page)]) continue;
            placements[i] = {s.page, s.x, s.y};
            s.x += img.w + kPad;
            placed = true;
            break;
        }
        if (placed) continue;
        // A new shelf on the last page when it still has the height, else on a new page.
        int32_t page = int32_t(heights.size()) - 1;
        if (page < 0 || img.w > widths[size_t(page)] || heights[size_t(page)] + img.h > maxHeight) {
            heights.push_back(0);
            widths.push_back(std::max(pageWidth, img.w));
            page = int32_t(heights.size()) - 1;
        }
        shelves.push_back({page, heights[size_t(page)], img.h, img.w + kPad});
        placements[i] = {page, 0, heights[size_t(page)]};
        heights[size_t(page)] += img.h + kPad;
    }
    std::vector<Image> pages;
    for (size_t p = 0; p < heights.size(); ++p) pages.emplace_back(widths[p], std::max(1, heights[p]));
    for (size_t i = 0; i < items.size(); ++i) {
        const Image& img = *items[i];
        Image& page = pages[size_t(placements[i].page)];
        for (int32_t y = 0; y < img.h; ++y)
            std::copy_n(&img.rgba[size_t(y) * size_t(img.w) * 4], size_t(img.w) * 4,
                        &page.rgba[(size_t(placements[i].y + y) * size_t(page.w) + size_t(placements[i].x)) * 4]);
    }
    return pages;
}

}  // namespace standin
