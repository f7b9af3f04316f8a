// The debug views a game builds from script: views (windows) in creation order, sections inside
// them and controls inside the sections, each control bound to debug references (DebugRef.h). This
// file keeps the panel model; the overlay draws it.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/value/RValue.h"

struct DbgRef;

enum class DbgControlKind {
    kButton,
    kCheckBox,
    kColour,
    kDropDown,
    kSameLine,
    kSlider,
    kSliderInt,
    kSprite,
    kSpriteButton,
    kText,
    kTextInput,
    kTextSeparator,
    kWatch,
};

// Text fields write back as a string, an integer or a real.
enum DbgTextType : int32_t { kDbgTextString = 1, kDbgTextInteger = 2, kDbgTextReal = 3 };

struct DbgControl {
    DbgControlKind kind = DbgControlKind::kText;
    uint32_t id = 0;  // from a process-wide counter: the control's Dear ImGui id scope
    std::string label;  // labelled controls: the given label or the reference's name; texts: the text
    bool fullWidth = false;
    DbgRef* ref = nullptr;       // the value (checkbox, colour, slider, ...), or the text's reference
    DbgRef* callable = nullptr;  // buttons
    DbgRef* sprite = nullptr;    // sprite pictures and sprite buttons
    DbgRef* frame = nullptr;
    double minimum = 0, maximum = 0, step = -1;  // sliders
    int32_t width = 0, height = 0;               // buttons, pictures
    int32_t xOffset = 0, yOffset = 0, sourceWidth = 0, sourceHeight = 0;  // sprite buttons
    uint32_t background = 0xFF000000u, tint = 0xFFFFFFFFu;
    float alignment = 0;                         // separators: 0, 0.5 or 1
    int32_t textType = kDbgTextString;           // text fields
    std::vector<char> buffer;                    // text fields: 1024 bytes
    // Drop-downs: item names with either numeric values or copies of script values.
    std::vector<std::string> itemNames;
    std::vector<int64_t> itemNumbers;
    std::vector<RValue> itemValues;

    DbgControl() = default;
    DbgControl(const DbgControl&) = delete;
    DbgControl& operator=(const DbgControl&) = delete;
    ~DbgControl();
};

// Views and sections reach scripts as handles that are never reused, so a handle kept after its
// view is deleted names nothing even when the memory holds a new view.
struct DbgSection {
    uint64_t handle = 0;
    std::string name;
    bool open = true;
    std::vector<std::unique_ptr<DbgControl>> controls;
};

struct DbgView {
    uint64_t handle = 0;
    std::string name;
    bool visible = true, collapsed = false;
    int32_t x = -1, y = -1, width = 500, height = 400;  // x, y -1: placed by the overlay
    std::vector<std::unique_ptr<DbgSection>> sections;
};

DbgView* DebugView_Create(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
// Appends a section to the last view (a view "Default" is made first when there is none).
DbgSection* DebugView_AddSection(const char* name, bool open);
// Appends a control to the last section of the last view (making a view "Default" and a section
// "Default" first when needed). The label defaults to the reference's name.
DbgControl* DebugView_AddControl(std::unique_ptr<DbgControl> control);
// Deleting unlinks and destroys the view (section) with what it holds; false when not found.
bool DebugView_Delete(uint64_t view);
bool DebugView_DeleteSection(uint64_t section);
bool DebugView_Exists(uint64_t view);
bool DebugView_SectionExists(uint64_t section);
const std::vector<std::unique_ptr<DbgView>>& DebugView_GetViews();
void DebugView_Clear();

// ---- what the controls show and write (the overlay draws with these) ----

// The stepped slider (step above 0): *positions is the last position, the result the position of
// the value. A step of 0 or below has no positions (the continuous slider).
int32_t DebugView_SliderPosition(const DbgControl& c, double value, int32_t* positions);
// The value a position writes back.
double DebugView_SliderValue(const DbgControl& c, int32_t position);
// The drop-down item shown for a value: the last item equal to it, else item 0.
int32_t DebugView_DropDownSelected(const DbgControl& c, const RValue* value);
// A text field's buffer from the value's text ("unset" for an unset value), cut to the buffer on a
// character boundary.
void DebugView_FillTextBuffer(DbgControl& c, const RValue* value);
// Writes the text field's buffer through its reference as its type says.
void DebugView_WriteTextBuffer(const DbgControl& c);
// A picture's display size for a frame cropped to (cropW, cropH), both above 0: the control's
// width and height when above 0, else the cropped width and the cropped height scaled by the width
// used (a scaled height past the 32-bit range is the largest one).
void DebugView_PictureSize(const DbgControl& c, int32_t cropW, int32_t cropH, int32_t* w, int32_t* h);
// A sprite button's source rectangle inside a frame cropped to (cropW, cropH): the offsets (0 when
// past the cropped size) and the width and height, cut to what lies inside the cropped image.
struct DbgSourceRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};
DbgSourceRect DebugView_ButtonSource(const DbgControl& c, int32_t cropW, int32_t cropH);
// A frame number wrapped into 0 .. count - 1 (negative numbers too).
int32_t DebugView_WrapFrame(int64_t frame, int32_t count);
// A value as the runtime prints it.
std::string DebugView_TextOf(const RValue* value);
// The text of a value (watches, texts, separators); false when the reference does not read.
bool DebugView_ValueText(const DbgRef* ref, std::string* out);

// Copy: the section's readable references as pretty-printed JSON object text, under their names.
std::string DebugView_CopySection(const DbgSection& section);
// Paste: for every key of a JSON object text, in its order, each control's reference of that
// name is written. Text that is not a JSON object does nothing (false).
bool DebugView_PasteSection(const DbgSection& section, const char* text);

// Button presses: the callable is called with one argument (the JSON text's value, else the real
// 0) by the next asynchronous-event pass, with self and other the global object.
void DebugView_QueueCall(const RValue* callable, const char* argumentJson);
// Runs and empties the queue; the caller holds the asynchronous list's lock. Returns the calls.
int32_t DebugView_RunQueuedCalls();
int32_t DebugView_QueuedCallCount();

// Drop-down items from a text: comma-separated labels, each optionally followed by ":" and an
// integer value; an item without one takes the previous value plus one (the first 0).
void DebugView_ParseItems(const char* text, std::vector<std::string>* names, std::vector<int64_t>* values);
