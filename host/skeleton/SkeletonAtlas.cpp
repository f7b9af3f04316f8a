// Atlas text: pages (an image name followed by "key: value" lines) and their regions (a name
// followed by indented "key: value" lines), pages separated by blank lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/skeleton/Skeleton.h"

namespace kzskel {

namespace {
// The hooks are shared by all atlases in the process, and both may be null.
AtlasPageHook g_pageHook = nullptr;
AtlasDisposeHook g_disposeHook = nullptr;

struct Line {
    std::string text;
    bool indented = false;
};

std::string Trim(const std::string& s) {
    // Dropping '\r' as well lets text with Windows line endings parse like text with plain
    // newlines.
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Splits "key: a, b, c" into the key and up to four trimmed values; false when there is no colon.
bool KeyValues(const std::string& line, std::string& key, std::string vals[4], int& count) {
    // Only the first colon separates, so later ones stay part of the value.
    size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = Trim(line.substr(0, colon));
    std::string rest = line.substr(colon + 1);
    count = 0;
    size_t pos = 0;
    while (count < 4) {
        size_t comma = rest.find(',', pos);
        // A key with nothing after the colon still counts as one empty value, so vals[0] is always
        // set on success. Values past the fourth are ignored.
        vals[count++] = Trim(rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return true;
}

bool ToInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The end check rejects trailing text such as "12px" and strings without digits. The range
    // limit keeps each value exactly representable as a float, which the coordinate maths relies
    // on.
    if (*end != 0 || v < -(1L << 24) || v > (1L << 24)) return false;
    out = int(v);
    return true;
}
}  // namespace

void Atlas_SetHooks(AtlasPageHook create, AtlasDisposeHook dispose) {
    g_pageHook = create;
    g_disposeHook = dispose;
}

CAtlas::~CAtlas() {
    for (CAtlasPage* p : pages) {
        // The hook runs before the page is deleted, so it can still read it. It can also receive a
        // page that the create hook never saw, because a bad page size ends the load first.
        if (g_disposeHook) g_disposeHook(p);
        delete p;
    }
    for (CAtlasRegion* r : regions) delete r;
}

CAtlasRegion* CAtlas::FindRegion(const std::string& name) const {
    for (CAtlasRegion* r : regions)
        if (r->name == name) return r;
    return nullptr;
}

CAtlas* Atlas_CreateFromMemory(const char* text, size_t length, const char* dir, void* owner, std::string* error) {
    auto fail = [&](CAtlas* a, const std::string& msg) -> CAtlas* {
        if (error) *error = msg;
        // Deleting the half-built atlas frees the pages and regions added so far, which is why
        // each is stored in it as soon as it is created.
        delete a;
        return nullptr;
    };
    if (!text) return fail(nullptr, "no atlas text");
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < length) {
        size_t e = pos;
        while (e < length && text[e] != '\n') ++e;
        Line l;
        // Only length bounds the text, so it needs no terminating null, and a last line without a
        // newline is kept.
        l.text.assign(text + pos, e - pos);
        l.indented = !l.text.empty() && (l.text[0] == ' ' || l.text[0] == '\t');
        l.text = Trim(l.text);
        lines.push_back(std::move(l));
        pos = e + 1;
    }
    CAtlas* atlas = new CAtlas();
    atlas->owner = owner;
    CAtlasPage* page = nullptr;
    std::string key, vals[4];
    int n = 0;
    size_t i = 0;
    auto finishPageHeader = [&]() {
        // Called once the header is read, so the page's size and alpha flag are set, and before
        // any of its regions is parsed.
        if (g_pageHook) g_pageHook(page, page->name.c_str(), owner);
    };
    while (i < lines.size()) {
        const Line& l = lines[i];
        if (l.text.empty()) {
            // A blank line ends the page, so the next line with text is taken as a new page name.
            page = nullptr;
            ++i;
            continue;
        }
        if (!page) {
            page = new CAtlasPage();
            // dir is put in front unchanged, so it must end with its own path separator.
            page->name = std::string(dir ? dir : "") + l.text;
            atlas->pages.push_back(page);
            ++i;
            // Header lines: "key: value" until a line without a colon (the first region).
            while (i < lines.size() && !lines[i].text.empty() && KeyValues(lines[i].text, key, vals, n)) {
                if (key == "size" && n >= 2) {
                    if (!ToInt(vals[0], page->width) || !ToInt(vals[1], page->height))
                        return fail(atlas, "bad page size at line " + std::to_string(i + 1));
                } else if (key == "pma") {
                    page->premultiplied = vals[0] == "true";
                }
                // Unknown header keys are skipped without an error.
                ++i;
            }
            finishPageHeader();
            continue;
        }
        // A region.
        auto* r = new CAtlasRegion();
        r->name = l.text;
        r->page = page;
        atlas->regions.push_back(r);
        ++i;
        bool haveOrig = false;
        while (i < lines.size() && !lines[i].text.empty() && KeyValues(lines[i].text, key, vals, n)) {
            bool ok = true;
            if (key == "rotate") {
                r->rotate = vals[0] == "true" || vals[0] == "90";
            } else if (key == "xy" && n >= 2) {
                ok = ToInt(vals[0], r->x) && ToInt(vals[1], r->y);
            } else if (key == "size" && n >= 2) {
                ok = ToInt(vals[0], r->width) && ToInt(vals[1], r->height);
            } else if (key == "bounds" && n >= 4) {
                // One line that carries the same four numbers as "xy" and "size" together.
                ok = ToInt(vals[0], r->x) && ToInt(vals[1], r->y) && ToInt(vals[2], r->width) && ToInt(vals[3], r->height);
            } else if (key == "orig" && n >= 2) {
                ok = ToInt(vals[0], r->originalWidth) && ToInt(vals[1], r->originalHeight);
                haveOrig = true;
            } else if (key == "offset" && n >= 2) {
                int ox = 0, oy = 0;
                ok = ToInt(vals[0], ox) && ToInt(vals[1], oy);
                r->offsetX = float(ox);
                r->offsetY = float(oy);
            } else if (key == "offsets" && n >= 4) {
                int ox = 0, oy = 0, ow = 0, oh = 0;
                ok = ToInt(vals[0], ox) && ToInt(vals[1], oy) && ToInt(vals[2], ow) && ToInt(vals[3], oh);
                r->offsetX = float(ox);
                r->offsetY = float(oy);
                r->originalWidth = ow;
                r->originalHeight = oh;
                haveOrig = true;
            } else if (key == "index") {
                ok = ToInt(vals[0], r->index);
            }
            if (!ok) return fail(atlas, "bad region value at line " + std::to_string(i + 1));
            ++i;
        }
        if (r->width < 0 || r->height < 0) return fail(atlas, "negative region size: " + r->name);
        // Without original size data the region counts as untrimmed, so its original size equals
        // its packed size.
        if (!haveOrig) {
            r->originalWidth = r->width;
            r->originalHeight = r->height;
        }
        // A page without a usable size divides by 1, which leaves the coordinates in pixels.
        float pw = page->width > 0 ? float(page->width) : 1.f, ph = page->height > 0 ? float(page->height) : 1.f;
        r->u = r->x / pw;
        r->v = r->y / ph;
        // A rotated region occupies height x width in the page.
        int w = r->rotate ? r->height : r->width, h = r->rotate ? r->width : r->height;
        // With a page 256 wide, x 64 and a 32 x 16 region, u is 0.25 and u2 0.375; when rotated it
        // is 16 wide in the page and u2 is 0.3125.
        r->u2 = (r->x + w) / pw;
        r->v2 = (r->y + h) / ph;
    }
    if (atlas->pages.empty()) return fail(atlas, "atlas has no pages");
    return atlas;
}

}  // namespace kzskel
