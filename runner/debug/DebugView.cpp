/*
 * Holds the tree of views, sections and controls behind the game's debug panels, does the
 * arithmetic and text conversion the controls need, and keeps a queue of button calls. New
 * sections and controls go to the end of the newest view, so the order of the creating calls
 * decides the layout. Drawing code asks here for the position, item or buffer that stands for a
 * value, then turns an edit back into a value here, so both directions have to agree. A button
 * press only enters the queue; a later pass runs it, away from the drawing loop that recorded it.
 */
#include "runner/debug/DebugView.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/debug/DebugRef.h"
#include "runner/function/TimeSource.h"
#include "runner/gc/GC.h"
#include "runner/json/Json.h"
#include "runner/value/Compare.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueText.h"

namespace {

// Allocated once and never destroyed, so the list stays usable while other statics are torn down
// at exit. It holds pointers, so growing it moves no view and a DbgView* handed out stays valid
// until that view is deleted or the list is cleared.
std::vector<std::unique_ptr<DbgView>>& Views() {
    static auto* views = new std::vector<std::unique_ptr<DbgView>>();
    return *views;
}

// Handles and control ids only grow.
uint64_t s_nextHandle = 1;
uint32_t s_nextControlId = 0;

struct QueuedCall {
    RValue callable;
    RValue argument;
};
std::vector<QueuedCall>& Queue() {
    static auto* q = new std::vector<QueuedCall>();
    return *q;
}

}  // namespace

// The item values belong to the control, which is why copying one is deleted: two copies would
// free the same values. The references it points to are not released here.
DbgControl::~DbgControl() {
    for (RValue& v : itemValues) RValue_Free(&v);
}

DbgView* DebugView_Create(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height) {
    auto v = std::make_unique<DbgView>();
    // Views and sections draw from one counter that starts at 1, so a view never shares a handle
    // with a section and 0 names neither.
    v->handle = s_nextHandle++;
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
    s->handle = s_nextHandle++;
    s->name = name ? name : "";
    s->open = open;
    Views().back()->sections.push_back(std::move(s));
    return Views().back()->sections.back().get();
}

DbgControl* DebugView_AddControl(std::unique_ptr<DbgControl> control) {
    if (Views().empty()) DebugView_Create("Default", true, -1, -1, 500, 400);
    if (Views().back()->sections.empty()) DebugView_AddSection("Default", true);
    // The text kinds are left out because their label is the text they show: an empty one has to
    // stay empty, not turn into a reference name.
    if (control->label.empty() && control->ref && control->kind != DbgControlKind::kText &&
        control->kind != DbgControlKind::kTextSeparator)
        control->label = control->ref->name;
    control->id = s_nextControlId++;
    auto& controls = Views().back()->sections.back()->controls;
    controls.push_back(std::move(control));
    return controls.back().get();
}

bool DebugView_Delete(uint64_t view) {
    auto& views = Views();
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i]->handle == view) {
            views.erase(views.begin() + std::ptrdiff_t(i));
            return true;
        }
    return false;
}

bool DebugView_DeleteSection(uint64_t section) {
    for (auto& v : Views())
        for (size_t i = 0; i < v->sections.size(); ++i)
            if (v->sections[i]->handle == section) {
                v->sections.erase(v->sections.begin() + std::ptrdiff_t(i));
                return true;
            }
    return false;
}

bool DebugView_Exists(uint64_t view) {
    for (auto& v : Views())
        if (v->handle == view) return true;
    return false;
}

bool DebugView_SectionExists(uint64_t section) {
    for (auto& v : Views())
        for (auto& s : v->sections)
            if (s->handle == section) return true;
    return false;
}

const std::vector<std::unique_ptr<DbgView>>& DebugView_GetViews() { return Views(); }
void DebugView_Clear() { Views().clear(); }

// "A:5,B,C:2,D" gives the values 5, 6, 2, 3. An empty text still makes one item, with an empty
// name and value 0, and a trailing comma adds one more such name.
void DebugView_ParseItems(const char* text, std::vector<std::string>* names, std::vector<int64_t>* values) {
    names->clear();
    values->clear();
    if (!text) return;
    int64_t next = 0;
    const char* p = text;
    for (;;) {
        const char* end = std::strchr(p, ',');
        std::string item = end ? std::string(p, size_t(end - p)) : std::string(p);
        // The last colon splits the item, so a label may contain colons itself: "a:b:3" is the
        // label "a:b" with value 3. Without digits after it, as in "a:b", strtoll yields 0 and the
        // label is "a".
        const size_t colon = item.rfind(':');
        int64_t value = next;
        if (colon != std::string::npos) {
            value = std::strtoll(item.c_str() + colon + 1, nullptr, 10);
            item.resize(colon);
        }
        names->push_back(item);
        values->push_back(value);
        // A value at the top of the range gives the next item the same value, not an overflow.
        next = value < INT64_MAX ? value + 1 : value;
        if (!end) break;
        p = end + 1;
    }
}

// ---- what the controls show and write ----

int32_t DebugView_SliderPosition(const DbgControl& c, double value, int32_t* positions) {
    *positions = 0;
    // The negated test also turns away a NaN step, which "step <= 0" would let through to the
    // divisions below.
    if (!(c.step > 0)) return 0;
    auto clampInt = [](double d) {
        if (std::isnan(d)) return 0;
        return int32_t(std::clamp(d, double(INT32_MIN), double(INT32_MAX)));
    };
    *positions = clampInt((c.maximum - c.minimum) / c.step);
    // Truncates to the step at or below the value: with minimum 0, maximum 10 and step 2.5 there
    // are positions 0 to 4, and the value 6 gives 2.4, so position 2.
    return clampInt((value - c.minimum) / c.step);
}

double DebugView_SliderValue(const DbgControl& c, int32_t position) {
    // The minimum and the offset are truncated separately: minimum 1.5, step 0.5 and position 3
    // give 1 + 1 = 2, not 3.
    if (c.kind == DbgControlKind::kSliderInt) return std::trunc(c.minimum) + std::trunc(double(position) * c.step);
    return double(float(double(position) * c.step + c.minimum));
}

int32_t DebugView_DropDownSelected(const DbgControl& c, const RValue* value) {
    int32_t selected = 0;
    if (!value) return 0;
    if (!c.itemValues.empty()) {
        // No early exit, so a later equal item replaces an earlier one.
        for (size_t k = 0; k < c.itemValues.size(); ++k)
            if (RValue_Compare(&c.itemValues[k], value, Math_Epsilon, false) == 0) selected = int32_t(k);
        return selected;
    }
    // Reached only when the items are numbers. The conversion can raise a script error, so the
    // caller has to pass a value that converts.
    const double d = RValue_AsReal(value);
    for (size_t k = 0; k < c.itemNumbers.size(); ++k)
        if (double(c.itemNumbers[k]) == d) selected = int32_t(k);
    return selected;
}

std::string DebugView_TextOf(const RValue* v) {
    char start[128];
    start[0] = 0;
    char* buffer = start;
    char* cursor = start;
    int32_t capacity = sizeof start;
    RValue_AppendText(&cursor, &buffer, &capacity, v, start);
    std::string s = buffer;
    // The text starts in the stack array; a buffer that no longer points there was allocated for a
    // longer text and is released here, after the copy into s.
    if (buffer != start) KZ_FREE(buffer);
    return s;
}

bool DebugView_ValueText(const DbgRef* ref, std::string* out) {
    RValue v;
    // On failure *out keeps what it held, so callers put their own message in its place.
    if (!ref || !DbgRef_Read(ref, &v)) return false;
    *out = DebugView_TextOf(&v);
    RValue_Free(&v);
    return true;
}

void DebugView_FillTextBuffer(DbgControl& c, const RValue* value) {
    // Anything under 2 bytes has no room for a character plus the terminator, which includes a
    // control whose buffer was never set up.
    if (c.buffer.size() < 2) c.buffer.assign(1024, 0);
    const std::string text = !value || value->Kind() == VALUE_UNSET ? std::string("unset") : DebugView_TextOf(value);
    // One byte is kept for the terminator. If a two-byte character fills bytes 1022 and 1023 of
    // the text, n starts at 1023 on its second byte and steps back to 1022, dropping the whole
    // character.
    size_t n = std::min(text.size(), c.buffer.size() - 1);
    // Never end inside a character: step back over continuation bytes to a lead byte.
    if (n < text.size())
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(c.buffer.data(), text.data(), n);
    c.buffer[n] = 0;
}

void DebugView_WriteTextBuffer(const DbgControl& c) {
    if (!c.ref || c.buffer.empty()) return;
    RValue v;
    bool failed = false;
    if (c.textType == kDbgTextInteger) RValue_SetInt64(&v, String_ToInt64(c.buffer.data(), false, &failed));
    else if (c.textType == kDbgTextReal) RValue_SetReal(&v, String_ToReal(c.buffer.data(), false, &failed));
    else RValue_SetString(&v, c.buffer.data());
    DbgRef_Write(c.ref, &v);
    RValue_Free(&v);
}

void DebugView_PictureSize(const DbgControl& c, int32_t cropW, int32_t cropH, int32_t* w, int32_t* h) {
    *w = c.width > 0 ? c.width : cropW;
    if (c.height > 0) {
        *h = c.height;
        return;
    }
    // The crop width is the divisor, hence the need for it to be above 0. A 64 x 32 crop shown 128
    // wide becomes 32 * 128 / 64 = 64 high.
    const double scaled = std::trunc(double(float(cropH) * float(*w) / float(cropW)));
    *h = scaled >= double(INT32_MAX) ? INT32_MAX : int32_t(scaled);
}

DbgSourceRect DebugView_ButtonSource(const DbgControl& c, int32_t cropW, int32_t cropH) {
    DbgSourceRect r;
    r.x = c.xOffset > cropW ? 0 : std::max(c.xOffset, 0);
    r.y = c.yOffset > cropH ? 0 : std::max(c.yOffset, 0);
    // Compared as what is left of the image: offset + size may pass the 32-bit range.
    r.w = c.sourceWidth > 0 ? c.sourceWidth : cropW;
    // With a crop 64 wide, offset 48 and source width 32, only 64 - 48 = 16 remain. An offset of
    // exactly 64 is kept and leaves a width of 0.
    if (r.w > cropW - r.x) r.w = cropW - r.x;
    r.h = c.sourceHeight > 0 ? c.sourceHeight : cropH;
    if (r.h > cropH - r.y) r.h = cropH - r.y;
    return r;
}

int32_t DebugView_WrapFrame(int64_t frame, int32_t count) {
    if (count <= 0) return 0;
    // The remainder takes the sign of the frame: -1 with 4 frames gives -1, then 3, while -4 gives
    // 0 and needs no correction.
    const int64_t m = frame % count;
    return int32_t(m < 0 ? m + count : m);
}

namespace {
// The references whose values Copy and Paste carry.
std::vector<const DbgRef*> CopiedRefs(const DbgControl& c) {
    // Only kinds that show an editable value or pick a picture take part. A button's callable,
    // watches and texts yield nothing, so Paste cannot overwrite them.
    switch (c.kind) {
        case DbgControlKind::kCheckBox:
        case DbgControlKind::kColour:
        case DbgControlKind::kDropDown:
        case DbgControlKind::kSlider:
        case DbgControlKind::kSliderInt:
        case DbgControlKind::kTextInput: return {c.ref};
        case DbgControlKind::kSprite:
        case DbgControlKind::kSpriteButton: return {c.sprite, c.frame};
        default: return {};
    }
}
}  // namespace

std::string DebugView_CopySection(const DbgSection& section) {
    json_object* object = json_object_new_object();
    for (const auto& c : section.controls)
        for (const DbgRef* ref : CopiedRefs(*c)) {
            RValue v;
            if (!ref || !DbgRef_Read(ref, &v)) continue;
            // The object takes ownership of the new JSON value. Adding a name twice replaces the
            // earlier entry, so references sharing a name leave one entry, from the last readable
            // one.
            json_object_object_add(object, ref->name.c_str(), Json_FromRValue(&v));
            RValue_Free(&v);
        }
    // The returned characters belong to the object, so they are copied into the string before the
    // object is released.
    std::string text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
    json_object_put(object);
    return text;
}

bool DebugView_PasteSection(const DbgSection& section, const char* text) {
    if (!text) return false;
    const char* error = nullptr;
    int32_t used = 0;
    json_object* tree = Json_Tokenize(text, int32_t(std::strlen(text)), &error, &used);
    if (!tree) return false;
    if (!json_object_is_type(tree, json_type_object)) {
        json_object_put(tree);
        return false;
    }
    json_object_object_foreach(tree, key, child) {
        // The search does not stop at the first match: every control bound to that name is
        // written.
        for (const auto& c : section.controls)
            for (const DbgRef* ref : CopiedRefs(*c)) {
                if (!ref || ref->name != key) continue;
                RValue v;
                Json_ToRValue(&v, key, child);
                DbgRef_Write(ref, &v);
                RValue_Free(&v);
            }
    }
    json_object_put(tree);
    return true;
}

void DebugView_QueueCall(const RValue* callable, const char* argumentJson) {
    QueuedCall call;
    RValue_CopyFrom(&call.callable, callable);
    if (!argumentJson || !Json_ParseText(&call.argument, argumentJson)) RValue_SetReal(&call.argument, 0);
    // The queue's element takes over both values, so call is not freed here;
    // DebugView_RunQueuedCalls frees them after the call.
    Queue().push_back(call);
}

int32_t DebugView_RunQueuedCalls() {
    // Calls may press more buttons (queue more): those wait for the next pass.
    std::vector<QueuedCall> calls;
    // Swapping also keeps the loop valid: a callable that queues another call grows the shared
    // vector, not the one being walked.
    calls.swap(Queue());
    for (QueuedCall& call : calls) {
        RValue result;
        RValue* args[] = {&call.argument};
        TimeSource_ScriptCallMethod(&result, &call.callable, 1, args);
        RValue_Free(&result);
        RValue_Free(&call.callable);
        RValue_Free(&call.argument);
    }
    return int32_t(calls.size());
}

int32_t DebugView_QueuedCallCount() { return int32_t(Queue().size()); }
