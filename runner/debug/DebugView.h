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

struct DbgSection {
    std::string name;
    bool open = true;
    std::vector<std::unique_ptr<DbgControl>> controls;
};

struct DbgView {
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
bool DebugView_Delete(const void* view);
bool DebugView_DeleteSection(const void* section);
// Pointer comparisons only: a script may hold a deleted view's address.
bool DebugView_Exists(const void* view);
bool DebugView_SectionExists(const void* section);
const std::vector<std::unique_ptr<DbgView>>& DebugView_GetViews();
void DebugView_Clear();

// Drop-down items from a text: comma-separated labels, each optionally followed by ":" and an
// integer value; an item without one takes the previous value plus one (the first 0).
void DebugView_ParseItems(const char* text, std::vector<std::string>* names, std::vector<int64_t>* values);
