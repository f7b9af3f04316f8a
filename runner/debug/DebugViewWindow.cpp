// The window of the game's debug views: one Dear ImGui window per view, a collapsing header per
// section with Copy and Paste of its values as JSON, and the controls, which read their references
// every frame and write edits straight back.
#include <algorithm>
#include <cstdio>
#include <string>

#include "host/window/Clipboard.h"
#include "runner/debug/DebugOverlayInternal.h"
#include "runner/debug/DebugRef.h"
#include "runner/debug/DebugView.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/TimeSource.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueConvert.h"

namespace {

// Whether the game's number conversions take the value without a script error: a text that is
// not a number, or an array, raises one, which inside the overlay's frame would end the game.
bool ConvertsQuietly(const RValue* v) {
    // These are the conversions the numeric controls apply to a reading, run once for their errors
    // with the results dropped. A control that starts using another conversion needs it added
    // here, or its error would surface while drawing.
    return VM_RunsWithoutError([v] {
        (void)RValue_AsReal(v);
        (void)RValue_ToInt32(v);
        (void)RValue_ToBool(v);
    });
}

// A reference's current value, freed with the reader; a numeric control takes one its
// conversions refuse as unreadable.
enum class ReadAs { kAny, kNumber };
// Reads on construction and frees on scope exit, so each draw function can return early without
// cleaning up. Check ok before using value.
struct Reading {
    explicit Reading(const DbgRef* ref, ReadAs as = ReadAs::kAny)
        : ok(ref && DbgRef_Read(ref, &value) && (as == ReadAs::kAny || ConvertsQuietly(&value))) {}
    // Runs whatever ok says, because a value can be read and then refused by the number check, and
    // it still has to be freed.
    ~Reading() { RValue_Free(&value); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    // Must stay declared before ok: members are initialised in declaration order, and the
    // initialiser of ok reads into value.
    RValue value;
    bool ok;
};

void WriteReal(const DbgRef* ref, double d) {
    RValue v;
    RValue_SetReal(&v, d);
    DbgRef_Write(ref, &v);
    RValue_Free(&v);
}

void WriteInt64(const DbgRef* ref, int64_t n) {
    RValue v;
    RValue_SetInt64(&v, n);
    DbgRef_Write(ref, &v);
    RValue_Free(&v);
}

// The lowest byte is red and the highest alpha: 0xFF0080FF gives red 1, green about 0.5, blue 0
// and alpha 1.
ImVec4 Unpack(uint32_t c) {
    return ImVec4(float(c & 0xFF) / 255, float((c >> 8) & 0xFF) / 255, float((c >> 16) & 0xFF) / 255,
                  float(c >> 24) / 255);
}

// A centred or aligned text between two lines (Dear ImGui 1.86 has no separator text).
void SeparatorText(const char* text, float alignment) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 size = ImGui::CalcTextSize(text);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float pad = ImGui::GetStyle().ItemSpacing.x;
    // With 200 available, a text 80 wide and alignment 0.5, the text starts 60 in. A text wider
    // than the space gives a negative difference, which max turns into a start at the left edge.
    const float x = at.x + std::max(0.0f, (width - size.x) * alignment);
    const float mid = at.y + size.y / 2;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Separator);
    // Each line is drawn only if some length is left after the padding, so alignment 0 has no left
    // line and alignment 1 no right one.
    if (x - pad > at.x) draw->AddLine(ImVec2(at.x, mid), ImVec2(x - pad, mid), colour);
    if (x + size.x + pad < at.x + width) draw->AddLine(ImVec2(x + size.x + pad, mid), ImVec2(at.x + width, mid), colour);
    draw->AddText(ImVec2(x, at.y), ImGui::GetColorU32(ImGuiCol_Text), text);
    // Drawing through the draw list does not move the layout cursor; this item reserves the row so
    // the next control does not land on top.
    ImGui::Dummy(ImVec2(width, size.y));
}

// The frame's picture: its page entry and texture, or false.
struct FramePicture {
    const CSprite* sprite = nullptr;
    const TexturePageEntry* entry = nullptr;
    TextureRecord* texture = nullptr;
    int32_t frame = 0;
};

// Both values must already have passed the number check, as they are converted here. *out may be
// partly filled when the result is false, so use it only on true.
bool ResolveFrame(const RValue& spriteValue, const RValue& frameValue, FramePicture* out) {
    const CSprite* s = Sprite_GetByIndex(RValue_ToInt32(&spriteValue));
    // The entries are tested apart from frameCount because the wrap below uses their count, and
    // wrapping by 0 would give index 0 into an empty list.
    if (!s || s->frameCount <= 0 || s->entries.empty()) return false;
    out->sprite = s;
    // A frame value of NaN or past the 64-bit range takes the indefinite integer rather than an
    // undefined conversion.
    out->frame = DebugView_WrapFrame(Real_TruncToInt64(RValue_AsReal(&frameValue)), int32_t(s->entries.size()));
    out->entry = s->entries[size_t(out->frame)];
    // The size check also protects DebugView_PictureSize, which divides by the cropped width.
    if (!out->entry || out->entry->srcW <= 0 || out->entry->srcH <= 0) return false;
    out->texture = Texture_Resolve(out->entry->page, false, false, false, true);
    return out->texture && out->texture->texture;
}

ImVec2 DisplaySize(const DbgControl& c, const TexturePageEntry& e) {
    int32_t w = 0, h = 0;
    DebugView_PictureSize(c, e.srcW, e.srcH, &w, &h);
    return ImVec2(float(w), float(h));
}

void DrawSprite(const DbgControl& c, bool button) {
    Reading sprite(c.sprite, ReadAs::kNumber), frame(c.frame, ReadAs::kNumber), callable(c.callable);
    FramePicture pic;
    // A plain picture has no need of a callable, so its reading may fail there without hiding the
    // picture.
    const bool callableOk = !button || (callable.ok && TimeSource_ScriptIsCallable(&callable.value));
    // A reference that does not read, or a frame with no picture, leaves the control empty: no
    // text in its place, nothing to press.
    if (!sprite.ok || !frame.ok || !callableOk || !ResolveFrame(sprite.value, frame.value, &pic)) return;
    const TexturePageEntry& e = *pic.entry;
    const ImVec2 size = DisplaySize(c, e);
    const float tw = pic.texture->texelWidth, th = pic.texture->texelHeight;
    const ImVec2 start = ImGui::GetCursorPos();
    if (!button) {
        // The number shown is the wrapped, zero-based frame, so a reference holding -1 on a
        // four-frame sprite prints 3.
        ImGui::Text("%s - frame %d/%d", pic.sprite->name ? pic.sprite->name : "", pic.frame, pic.sprite->frameCount);
        const ImVec2 below = ImGui::GetCursorPos();
        ImGui::SetCursorPos(ImVec2(below.x + e.drawX, below.y + e.drawY));
        // The corners are page pixels scaled by the texel size into texture coordinates: pixel 256
        // on a page 1024 wide becomes 0.25.
        ImGui::Image(DebugOverlay_TextureId(pic.texture->texture), size, ImVec2(e.srcX * tw, e.srcY * th),
                     ImVec2((e.srcX + e.srcW) * tw, (e.srcY + e.srcH) * th));
        ImGui::SetCursorPos(ImVec2(below.x + size.x, below.y + size.y));
        // The empty item ends the line, so the next control starts at the left again and not at
        // the picture's lower right corner.
        ImGui::Dummy(ImVec2(0, 0));
        return;
    }
    const DbgSourceRect source = DebugView_ButtonSource(c, e.srcW, e.srcH);
    const int32_t xo = source.x, yo = source.y, sw = source.w, sh = source.h;
    ImGui::SetCursorPos(ImVec2(start.x + e.drawX + xo, start.y + e.drawY + yo));
    // 1.86's image button takes its identity from the id stack.
    ImGui::PushID("#sprite");
    // The chosen source part is stretched over the full display size, which comes from the whole
    // crop. The -1 selects the style's own frame padding.
    const bool pressed = ImGui::ImageButton(
        DebugOverlay_TextureId(pic.texture->texture), size, ImVec2((e.srcX + xo) * tw, (e.srcY + yo) * th),
        ImVec2((e.srcX + xo + sw) * tw, (e.srcY + yo + sh) * th), -1, Unpack(c.background), Unpack(c.tint));
    ImGui::PopID();
    if (pressed) DebugView_QueueCall(&callable.value, nullptr);
    ImGui::SetCursorPos(ImVec2(start.x + size.x, start.y + size.y));
    ImGui::Dummy(ImVec2(0, 0));
}

// Shows the bound value as a slider and writes back only on an edit. Both kinds write a real, the
// integer slider included.
void DrawSlider(DbgControl& c) {
    Reading r(c.ref, ReadAs::kNumber);
    const bool integer = c.kind == DbgControlKind::kSliderInt;
    const double value = !r.ok ? 0 : integer ? double(RValue_ToInt32(&r.value)) : RValue_AsReal(&r.value);
    ImGui::BeginDisabled(!r.ok);
    bool changed = false;
    double written = value;
    // The widget slides over whole positions while the label shows the real value, preformatted
    // and passed as the format string. With minimum 0, maximum 1 and step 0.25, the value 0.6 sits
    // at position 2 and reads "0.600"; dragging to 3 writes 0.75.
    if (c.step > 0) {
        char text[64];
        if (integer) std::snprintf(text, sizeof text, "%d", int32_t(value));
        else std::snprintf(text, sizeof text, "%.3f", value);
        int32_t positions = 0;
        int32_t position = DebugView_SliderPosition(c, value, &positions);
        // Converting back only on a change keeps a value that lies between two steps, such as 0.6
        // above, from being snapped just by being displayed.
        if (ImGui::SliderInt("##v", &position, 0, positions, text)) {
            changed = true;
            written = DebugView_SliderValue(c, position);
        }
    } else if (integer) {
        int32_t v = int32_t(value);
        changed = ImGui::SliderInt("##v", &v, int32_t(c.minimum), int32_t(c.maximum), "%d");
        written = v;
    } else {
        float v = float(value);
        changed = ImGui::SliderFloat("##v", &v, float(c.minimum), float(c.maximum), "%.3f");
        written = v;
    }
    ImGui::EndDisabled();
    if (changed && r.ok) WriteReal(c.ref, written);
}

void DrawDropDown(DbgControl& c) {
    // Items from a text are numbers; items from an array of values compare as values.
    Reading r(c.ref, c.itemValues.empty() ? ReadAs::kNumber : ReadAs::kAny);
    // An unreadable reference passes null, which selects item 0 in a disabled box.
    int32_t selected = DebugView_DropDownSelected(c, r.ok ? &r.value : nullptr);
    std::vector<const char*> names;
    // These pointers borrow from itemNames, which must not change before Combo returns.
    for (const std::string& n : c.itemNames) names.push_back(n.c_str());
    ImGui::BeginDisabled(!r.ok);
    // The final 4 is the height of the popup in items; longer lists scroll.
    const bool changed = ImGui::Combo("##v", &selected, names.data(), int(names.size()), 4);
    ImGui::EndDisabled();
    if (!changed || !r.ok || selected < 0 || size_t(selected) >= c.itemNames.size()) return;
    if (!c.itemValues.empty()) {
        RValue v;
        // A temporary copy is written and freed, so the item keeps its own value for later frames
        // and comparisons.
        RValue_CopyFrom(&v, &c.itemValues[size_t(selected)]);
        DbgRef_Write(c.ref, &v);
        RValue_Free(&v);
    } else if (size_t(selected) < c.itemNumbers.size()) {
        WriteReal(c.ref, double(c.itemNumbers[size_t(selected)]));
    }
}

// Every widget uses the hidden label "##v"; they stay distinct because DrawSection pushes the
// control's id first. An unreadable reference shows a disabled widget and is never written.
void DrawWidget(DbgControl& c) {
    switch (c.kind) {
        case DbgControlKind::kCheckBox: {
            Reading r(c.ref, ReadAs::kNumber);
            bool on = r.ok && RValue_ToBool(&r.value);
            ImGui::BeginDisabled(!r.ok);
            const bool clicked = ImGui::Checkbox("##v", &on);
            ImGui::EndDisabled();
            if (clicked && r.ok) {
                RValue v;
                RValue_SetBool(&v, on);
                DbgRef_Write(c.ref, &v);
                RValue_Free(&v);
            }
            break;
        }
        case DbgControlKind::kColour: {
            Reading r(c.ref, ReadAs::kNumber);
            // An unreadable colour shows as white.
            const uint32_t packed = r.ok ? uint32_t(RValue_ToInt32(&r.value)) : 0xFFFFFFFFu;
            const ImVec4 f = Unpack(packed);
            float rgba[4] = {f.x, f.y, f.z, f.w};
            ImGui::BeginDisabled(!r.ok);
            const bool changed = ImGui::ColorEdit3("##v", rgba);
            ImGui::EndDisabled();
            if (changed && r.ok) {
                uint32_t out = 0;
                // ColorEdit3 edits three floats, so the fourth still comes from the top byte read
                // above and goes back into the same place.
                for (int k = 0; k < 4; ++k) out |= uint32_t(rgba[k] * 255) << (8 * k);
                // Written as 64 bits because a colour with its top bit set would be negative as a
                // 32-bit integer: 0xFFFFFFFF is stored as 4294967295.
                WriteInt64(c.ref, int64_t(out));
            }
            break;
        }
        case DbgControlKind::kDropDown: DrawDropDown(c); break;
        case DbgControlKind::kSlider:
        case DbgControlKind::kSliderInt: DrawSlider(c); break;
        case DbgControlKind::kSprite: DrawSprite(c, false); break;
        case DbgControlKind::kTextInput: {
            Reading r(c.ref);
            // Refilled each frame so the field follows the game's value. Typing is not undone,
            // since Dear ImGui keeps its own copy of the text while the field is active.
            DebugView_FillTextBuffer(c, r.ok ? &r.value : nullptr);
            ImGui::BeginDisabled(!r.ok);
            const bool edited = ImGui::InputText("##v", c.buffer.data(), c.buffer.size());
            ImGui::EndDisabled();
            if (edited && r.ok) DebugView_WriteTextBuffer(c);
            break;
        }
        case DbgControlKind::kWatch: {
            std::string text;
            ImGui::TextUnformatted(DebugView_ValueText(c.ref, &text) ? text.c_str() : "Unable to evaluate");
            break;
        }
        default: break;
    }
}

// Kinds that return from the switch lay themselves out; the others fall through to the label and
// widget columns, where DrawWidget handles them.
void DrawControl(DbgControl& c) {
    switch (c.kind) {
        case DbgControlKind::kButton: {
            if (!c.callable) return;
            Reading r(c.callable);
            const bool enabled = r.ok && TimeSource_ScriptIsCallable(&r.value);
            ImGui::BeginDisabled(!enabled);
            // A width or height of 0 lets Dear ImGui size the button to its label.
            const bool pressed = ImGui::Button(c.label.c_str(), ImVec2(float(c.width), float(c.height)));
            ImGui::EndDisabled();
            // Queued, not called: a callable that adds or deletes views here would change the
            // lists that are being drawn.
            if (pressed && enabled) DebugView_QueueCall(&r.value, nullptr);
            return;
        }
        case DbgControlKind::kSameLine: ImGui::SameLine(); return;
        case DbgControlKind::kSpriteButton: DrawSprite(c, true); return;
        case DbgControlKind::kText: {
            std::string text = c.label;
            // With a reference the label is only a starting value, replaced by the referenced text
            // or the message; it is shown itself only without one.
            if (c.ref && !DebugView_ValueText(c.ref, &text)) text = "Unable to evaluate";
            ImGui::TextUnformatted(text.c_str());
            return;
        }
        case DbgControlKind::kTextSeparator: {
            std::string text = c.label;
            if (c.ref && !DebugView_ValueText(c.ref, &text)) text = "Unable to evaluate";
            SeparatorText(text.c_str(), c.alignment);
            return;
        }
        default: break;
    }
    // A label in the left column, the widget in the right one.
    ImGui::TextUnformatted(c.label.c_str());
    ImGui::NextColumn();
    ImGui::SetNextItemWidth(-1);
    DrawWidget(c);
    // The second step returns to the left column, so each control has to advance exactly twice.
    ImGui::NextColumn();
}

void DrawSection(DbgSection& s) {
    // Overlap is allowed so that Copy and Paste, placed on top of the header, get their own
    // clicks. DefaultOpen only sets the initial state; after that the user's choice holds.
    const ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_AllowItemOverlap | (s.open ? ImGuiTreeNodeFlags_DefaultOpen : 0);
    const bool expanded = ImGui::CollapsingHeader(s.name.c_str(), flags);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Copy spans right - 122 to right - 62 and Paste right - 60 to right: two buttons 60 wide with
    // a gap of 2.
    ImGui::SameLine(right - 122);
    if (ImGui::Button("Copy##foo", ImVec2(60, 20))) Clipboard_SetText(DebugView_CopySection(s).c_str());
    ImGui::SameLine(right - 60);
    if (ImGui::Button("Paste##foo", ImVec2(60, 20)) && Clipboard_HasText())
        DebugView_PasteSection(s, Clipboard_GetText().c_str());
    // Comes after the buttons, so Copy and Paste work on a collapsed section too.
    if (!expanded) return;
    bool fullWidth = true;
    for (auto& c : s.controls) {
        ImGui::PushID(int(c->id));
        // Columns are switched only when the layout changes, so neighbouring controls of one kind
        // share a column set. The flag starts true to match the single column in force before the
        // loop.
        if (c->fullWidth != fullWidth) {
            fullWidth = c->fullWidth;
            ImGui::Columns(fullWidth ? 1 : 2, nullptr, true);
        }
        DrawControl(*c);
        ImGui::PopID();
    }
    // Without this, a section ending in two columns would pass them on to the next header.
    ImGui::Columns(1);
}

void DrawView(DbgView& v) {
    // Position and size go together: a view with both coordinates at -1 also leaves its width and
    // height unused. Once applies them a single time, so the user can then move and resize the
    // window.
    if (v.x != -1 || v.y != -1) {
        ImGui::SetNextWindowPos(ImVec2(float(v.x), float(v.y)), ImGuiCond_Once);
        ImGui::SetNextWindowSize(ImVec2(float(v.width), float(v.height)), ImGuiCond_Once);
    }
    ImGui::SetNextWindowCollapsed(v.collapsed, ImGuiCond_Always);
    if (!v.visible) return;
    char title[256];
    // The handle after "##" is the hidden part of the identity, so views with equal names get
    // separate windows. Cutting the name at 200 guarantees it fits: 200 + 2 + at most 20 digits +
    // the terminator is 223 of 256.
    std::snprintf(title, sizeof title, "%.200s##%llu", v.name.c_str(), static_cast<unsigned long long>(v.handle));
    // The close button clears v.visible, so the view stays in the list but is not drawn on the
    // next frame.
    ImGui::Begin(title, &v.visible);
    if (!ImGui::IsWindowCollapsed()) {
        ImGui::BeginChild("##Sections");
        for (auto& s : v.sections) {
            // The section's address separates sections with the same name, and with them the
            // identical Copy and Paste ids.
            ImGui::PushID(static_cast<const void*>(s.get()));
            DrawSection(*s);
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    // Stores what the user did this frame; the forced collapse state above would otherwise undo a
    // click on the title bar.
    v.collapsed = ImGui::IsWindowCollapsed();
    ImGui::End();
}

class VXDebugViewControl : public VXDebugWindowBase {
public:
    VXDebugViewControl() : VXDebugWindowBase("DebugView", kOverlayDebugView) {}

    void Draw() override {
        // The list is const but the views it points to are not: drawing updates their visible and
        // collapsed flags.
        for (const auto& v : DebugView_GetViews()) DrawView(*v);
    }
};

}  // namespace

std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeDebugViewWindow() { return std::make_unique<VXDebugViewControl>(); }
