#include "runner/debug/DebugView.h"

#include <cstdlib>
#include <cstring>

#include "runner/debug/DebugRef.h"

namespace {

std::vector<std::unique_ptr<DbgView>>& Views() {
    static auto* views = new std::vector<std::unique_ptr<DbgView>>();
    return *views;
}

}  // namespace

DbgControl::~DbgControl() {
    for (RValue& v : itemValues) RValue_Free(&v);
}

DbgView* DebugView_Create(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height) {
    auto v = std::make_unique<DbgView>();
    v->name = name ? name : "";
    v->visible = visible;
    v->x = x;
    v->y = y;
    v->width = width;
    v->height = height;
    Views().push_back(std::move(v));
    return Views().back().get();
}

DbgSection* DebugView_AddSection(const char* name, bool open) {
    if (Views().empty()) DebugView_Create("Default", true, -1, -1, 500, 400);
    auto s = std::make_unique<DbgSection>();
    s->name = name ? name : "";
    s->open = open;
    Views().back()->sections.push_back(std::move(s));
    return Views().back()->sections.back().get();
}

DbgControl* DebugView_AddControl(std::unique_ptr<DbgControl> control) {
    if (Views().empty()) DebugView_Create("Default", true, -1, -1, 500, 400);
    if (Views().back()->sections.empty()) DebugView_AddSection("Default", true);
    if (control->label.empty() && control->ref && control->kind != DbgControlKind::kText &&
        control->kind != DbgControlKind::kTextSeparator)
        control->label = control->ref->name;
    auto& controls = Views().back()->sections.back()->controls;
    controls.push_back(std::move(control));
    return controls.back().get();
}

bool DebugView_Delete(const void* view) {
    auto& views = Views();
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i].get() == view) {
            views.erase(views.begin() + std::ptrdiff_t(i));
            return true;
        }
    return false;
}

bool DebugView_DeleteSection(const void* section) {
    for (auto& v : Views())
        for (size_t i = 0; i < v->sections.size(); ++i)
            if (v->sections[i].get() == section) {
                v->sections.erase(v->sections.begin() + std::ptrdiff_t(i));
                return true;
            }
    return false;
}

bool DebugView_Exists(const void* view) {
    for (auto& v : Views())
        if (v.get() == view) return true;
    return false;
}

bool DebugView_SectionExists(const void* section) {
    for (auto& v : Views())
        for (auto& s : v->sections)
            if (s.get() == section) return true;
    return false;
}

const std::vector<std::unique_ptr<DbgView>>& DebugView_GetViews() { return Views(); }
void DebugView_Clear() { Views().clear(); }

void DebugView_ParseItems(const char* text, std::vector<std::string>* names, std::vector<int64_t>* values) {
    names->clear();
    values->clear();
    if (!text) return;
    int64_t next = 0;
    const char* p = text;
    for (;;) {
        const char* end = std::strchr(p, ',');
        std::string item = end ? std::string(p, size_t(end - p)) : std::string(p);
        const size_t colon = item.rfind(':');
        int64_t value = next;
        if (colon != std::string::npos) {
            value = std::strtoll(item.c_str() + colon + 1, nullptr, 10);
            item.resize(colon);
        }
        names->push_back(item);
        values->push_back(value);
        next = value + 1;
        if (!end) break;
        p = end + 1;
    }
}
