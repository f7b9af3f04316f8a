// Text element built-ins: create, destroy, find and test text elements (kind 9) and read or change
// every field text drawing uses. A text set here is an owned copy; a text the room data placed in
// an element lies in the data image and is never freed.
#include "runner/font/Font_Main.h"
#include "runner/function/Function_Text.h"
#include "runner/layer/Layer_ElementArgs.h"
#include "runner/layer/Layer_ElementFunctions.h"
#include "runner/layer/Layer_Internal.h"

using namespace layer_args;

namespace {

// Null for an id that gives no text element in the target room; the getters and setters below then
// keep the result they have already set.
CLayerTextElement* TextOf(int32_t id)
{
    return ElementOfKind<CLayerTextElement>(LayerManager::GetTargetRoom(), id, kLayerElementText);
}

// The preset is the answer on success as well as on failure: -1 for most setters, and 0 for the
// alignments, the font and the text.
CLayerTextElement* SetterTarget(const char* name, RValue& result, int32_t argc, RValue* args, double preset)
{
    SetReal(result, preset);
    if (!Count(name, argc, 2)) return nullptr;
    int32_t id = KZGI32(args, 0);
    return TextOf(id);
}

// The initial result is -1 for most getters and 0 for the alignments, font and text; after the
// count the not-found value replaces it.
CLayerTextElement* GetterTarget(const char* name, RValue& result, int32_t argc, RValue* args, double preset,
                                double missing)
{
    // Seen by the script only if the count is wrong. With the right count, an unknown id gives the
    // second value: layer_text_get_xscale answers 1 and layer_text_get_framew answers -1.
    SetReal(result, preset);
    if (!Count(name, argc, 1)) return nullptr;
    SetReal(result, missing);
    int32_t id = KZGI32(args, 0);
    return TextOf(id);
}

// A font argument: a font reference or a number below the font count; -1 after the range or type
// error (a filled slot is not required).
int32_t FontArg(RValue* args, int index)
{
    // Serves both as the limit for KZGRef and for the test after it. With 3 fonts, 0 to 2 pass and
    // 3 gives -1. Callers depend on that single failure value: creation stops, and the font setter
    // keeps the old font.
    int32_t count = Font_Count();
    int32_t font = KZGRef(args, index, kRefTagFont, count);
    return font >= 0 && font < count ? font : -1;
}

// Gives the element its own copy of the text, so the caller's string need not outlive the call. A
// null text is stored as an empty one.
void ReplaceText(CLayerTextElement* e, const char* text)
{
    // Copied before the old text is freed, because the incoming pointer could be the element's
    // present text. Freeing first would then copy from released memory.
    char* copy = layer_detail::CopyText(text ? text : "");
    // The flag tells a heap copy from a text in the data image, which must not reach free.
    if (e->ownsText) free(e->text);
    e->text = copy;
    // Set together with the pointer: the next replacement relies on it to free this copy.
    e->ownsText = true;
}

}  // namespace

ELEMENT_BUILTIN(F_LayerTextCreate)
{
    // Remains the answer when the layer is not found or the font is refused.
    SetReal(result, -1);
    if (!Count("layer_textitem_create", argc, 5)) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        VM_Error("layer_textitem_create() - could not find specified layer in current room\n");
        return;
    }
    // The font is checked before the element is taken: a bad one adds nothing.
    int32_t font = FontArg(args, 3);
    // FontArg has already reported the error, so nothing more is raised here.
    if (font < 0) return;
    CLayerTextElement* e = LayerManager::GetNewTextElement();
    e->font_index = font;
    e->x = KZGF(args, 1);
    e->y = KZGF(args, 2);
    // The element gets an owned copy, so it does not depend on the lifetime of the script's
    // string.
    ReplaceText(e, KZGS(args, 4));
    // The element is complete by now; the returned id is what the other text built-ins take as
    // their first argument.
    SetReal(result, AddElement(room, layer, e));
}

ELEMENT_BUILTIN(F_LayerTextDestroy)
{
    SetReal(result, -1);
    if (!Count("layer_text_destroy", argc, 1)) return;
    // The result is not handed over, so the script reads -1 after a successful destroy as well.
    DestroyElement(args);
}

ELEMENT_BUILTIN(F_LayerTextExists)
{
    // Also the answer for a wrong count or an unknown layer.
    SetReal(result, 0);
    if (!Count("layer_text_exists", argc, 2)) return;
    CLayer* layer = LayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!layer) return;
    SetReal(result, LayerHolds(layer, KZGI32(args, 1), kLayerElementText) ? 1 : 0);
}

ELEMENT_BUILTIN(F_LayerTextGetId)
{
    SetReal(result, -1);
    if (!Count("layer_text_get_id", argc, 2)) return;
    CLayer* layer = LayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!layer) return;
    // Looks for the name among the text elements of the given layer only.
    SetReal(result, NamedElementId(layer, KZGS(args, 1), kLayerElementText));
}

// The statement is placed in its own braces, so it may declare variables and hold several
// statements, as layer_text_font does. Commas in it must stay inside parentheses, or the
// preprocessor would take them as separators between macro arguments.
#define TEXT_SETTER(fn, name, preset, stmt)                                                         \
    ELEMENT_BUILTIN(fn)                                                                             \
    {                                                                                               \
        if (CLayerTextElement* e = SetterTarget(name, result, argc, args, preset)) { stmt; } \
    }

// These setters store the converted value directly, without a clamp.
TEXT_SETTER(F_LayerTextX, "layer_text_x", -1, e->x = KZGF(args, 1))
TEXT_SETTER(F_LayerTextY, "layer_text_y", -1, e->y = KZGF(args, 1))
TEXT_SETTER(F_LayerTextXScale, "layer_text_xscale", -1, e->xscale = KZGF(args, 1))
TEXT_SETTER(F_LayerTextYScale, "layer_text_yscale", -1, e->yscale = KZGF(args, 1))
TEXT_SETTER(F_LayerTextAngle, "layer_text_angle", -1, e->angle = KZGF(args, 1))
TEXT_SETTER(F_LayerTextBlend, "layer_text_blend", -1, e->blend = KZGI32(args, 1))
TEXT_SETTER(F_LayerTextAlpha, "layer_text_alpha", -1, e->alpha = KZGF(args, 1))
TEXT_SETTER(F_LayerTextXOrigin, "layer_text_xorigin", -1, e->xorigin = KZGF(args, 1))
TEXT_SETTER(F_LayerTextYOrigin, "layer_text_yorigin", -1, e->yorigin = KZGF(args, 1))
TEXT_SETTER(F_LayerTextCharSpacing, "layer_text_charspacing", -1, e->char_spacing = KZGF(args, 1))
TEXT_SETTER(F_LayerTextLineSpacing, "layer_text_linespacing", -1, e->line_spacing = KZGF(args, 1))
TEXT_SETTER(F_LayerTextFrameW, "layer_text_framew", -1, e->frame_width = KZGF(args, 1))
TEXT_SETTER(F_LayerTextFrameH, "layer_text_frameh", -1, e->frame_height = KZGF(args, 1))
TEXT_SETTER(F_LayerTextWrap, "layer_text_wrap", -1, e->wrap = KZGB(args, 1))
// Each alignment is one byte of the alignment word; the other byte stays.
TEXT_SETTER(F_LayerTextHAlign, "layer_text_halign", 0,
            e->alignment = (e->alignment & ~0xFFu) | ((uint32_t)KZGI32(args, 1) & 0xFFu))
TEXT_SETTER(F_LayerTextVAlign, "layer_text_valign", 0,
            e->alignment = (e->alignment & ~0xFF00u) | (((uint32_t)KZGI32(args, 1) & 0xFFu) << 8))
TEXT_SETTER(F_LayerTextFont, "layer_text_font", 0, int32_t f = FontArg(args, 1); if (f >= 0) e->font_index = f)
TEXT_SETTER(F_LayerTextText, "layer_text_text", 0, ReplaceText(e, KZGS(args, 1)))

#define TEXT_GETTER(fn, name, missing, expr)                                                              \
    ELEMENT_BUILTIN(fn)                                                                                   \
    {                                                                                                     \
        if (CLayerTextElement* e = GetterTarget(name, result, argc, args, -1, missing)) SetReal(result, expr); \
    }

TEXT_GETTER(F_LayerTextGetX, "layer_text_get_x", 0, e->x)
TEXT_GETTER(F_LayerTextGetY, "layer_text_get_y", 0, e->y)
TEXT_GETTER(F_LayerTextGetXScale, "layer_text_get_xscale", 1, e->xscale)
TEXT_GETTER(F_LayerTextGetYScale, "layer_text_get_yscale", 1, e->yscale)
TEXT_GETTER(F_LayerTextGetAngle, "layer_text_get_angle", 0, e->angle)
TEXT_GETTER(F_LayerTextGetBlend, "layer_text_get_blend", 16777215, (double)(uint32_t)e->blend)
TEXT_GETTER(F_LayerTextGetAlpha, "layer_text_get_alpha", 1, e->alpha)
TEXT_GETTER(F_LayerTextGetXOrigin, "layer_text_get_xorigin", 0, e->xorigin)
TEXT_GETTER(F_LayerTextGetYOrigin, "layer_text_get_yorigin", 0, e->yorigin)
TEXT_GETTER(F_LayerTextGetCharSpacing, "layer_text_get_charspacing", 0, e->char_spacing)
TEXT_GETTER(F_LayerTextGetLineSpacing, "layer_text_get_linespacing", 0, e->line_spacing)
TEXT_GETTER(F_LayerTextGetFrameW, "layer_text_get_framew", -1, e->frame_width)
TEXT_GETTER(F_LayerTextGetFrameH, "layer_text_get_frameh", -1, e->frame_height)
TEXT_GETTER(F_LayerTextGetWrap, "layer_text_get_wrap", 0, e->wrap ? 1 : 0)

ELEMENT_BUILTIN(F_LayerTextGetHAlign)
{
    // The horizontal alignment is the low byte. An alignment word of 0x0201 gives 1 here.
    if (CLayerTextElement* e = GetterTarget("layer_text_get_halign", result, argc, args, 0, 0))
        SetInt32Value(result, (int32_t)(e->alignment & 0xFFu));
}

ELEMENT_BUILTIN(F_LayerTextGetVAlign)
{
    // The vertical alignment is the second byte, so it is shifted down before masking: 0x0201
    // gives 2. Bits above the two bytes are dropped.
    if (CLayerTextElement* e = GetterTarget("layer_text_get_valign", result, argc, args, 0, 0))
        SetInt32Value(result, (int32_t)((e->alignment >> 8) & 0xFFu));
}

ELEMENT_BUILTIN(F_LayerTextGetFont)
{
    // The answer is a reference with the font tag, the same tag FontArg reads, so it can be passed
    // back to layer_text_font. A missing element gives the plain number 0 instead.
    if (CLayerTextElement* e = GetterTarget("layer_text_get_font", result, argc, args, 0, 0))
        SetRef(result, kRefTagFont, e->font_index);
}

ELEMENT_BUILTIN(F_LayerTextGetText)
{
    // An element whose text is null reads as an empty string. A missing element leaves the number
    // 0, so a script can tell the two cases apart by type.
    if (CLayerTextElement* e = GetterTarget("layer_text_get_text", result, argc, args, 0, 0))
        RValue_SetString(&result, e->text ? e->text : "");
}
