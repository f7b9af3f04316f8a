#include "runner/function/Function_VertexFormat.h"

#include "runner/code/Code_Function.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// The builder returns the text to report, or null when it succeeded.
void Report(const char* error)
{
    if (error) VM_ErrorText(error);
}

// A format argument: a vertex-format reference or its plain id number.
uint32_t VertexFormatFormatArg(const RValue* args, int index)
{
    return uint32_t(KZGRefCheck(args, index, kRefTagVertexFormat, nullptr, true, false));
}

} // namespace

// ---- vertex-format built-ins -------------------------------------------------------------------

void F_VertexFormatBegin(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 0) {
        VM_ErrorText("vertex_format_begin(): Illegal argument count");
        return;
    }
    Report(VertexFormat_Begin());
}

void F_VertexFormatAddPosition(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    Report(VertexFormat_Add(VFA_POSITION));
}

void F_VertexFormatAddPosition3D(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    Report(VertexFormat_Add(VFA_POSITION_3D));
}

void F_VertexFormatAddColour(RValue&, CInstance*, CInstance*, int32_t, RValue*) { Report(VertexFormat_Add(VFA_COLOUR)); }

void F_VertexFormatAddNormal(RValue&, CInstance*, CInstance*, int32_t, RValue*) { Report(VertexFormat_Add(VFA_NORMAL)); }

void F_VertexFormatAddTextcoord(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    Report(VertexFormat_Add(VFA_TEXTCOORD));
}

// Checks the format being built and the element limit too, so a call outside begin/end is
// reported rather than writing through a missing record.
void F_VertexFormatAddCustom(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) {
        VM_ErrorText("vertex_format_add_custom(): Illegal argument count");
        return;
    }
    Report(VertexFormat_AddCustom(KZGU32(args, 0), KZGU32(args, 1)));
}

void F_VertexFormatEnd(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    uint32_t id = 0;
    const char* error = VertexFormat_End(&id);
    if (error) {
        VM_ErrorText(error);
        return;
    }
    RValue_Free(&result);
    result.v64 = int64_t((uint64_t(kRefTagVertexFormat) << 32) | uint64_t(id));
    result.flags = 0;
    result.kind = VALUE_REF;
}

void F_VertexFormatDelete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    VertexFormat_Delete(VertexFormatFormatArg(args, 0));
}

// {stride, num_elements, elements: [{usage, type, size, offset}...]}; undefined for an unknown id.
void F_VertexFormatGetInfo(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    const VertexFormat* f = VertexFormat_Find(VertexFormatFormatArg(args, 0));
    if (!f) return;
    KZObjectBase* info = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(info);
    // The struct is the result from here on, so it is reachable while its members are made.
    RValue_Free(&result);
    RValue_InitObject(&result, info);
    info->AddReal("stride", double(f->stride), 7);
    info->AddReal("num_elements", double(f->elements.size()), 7);
    RValue list;
    Array_MakeValue(&list, info);
    for (int32_t i = int32_t(f->elements.size()) - 1; i >= 0; --i) {
        const VertexElement& e = f->elements[size_t(i)];
        KZObjectBase* element = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_MakePlain(element);
        element->AddReal("usage", double(e.usage), 7);
        element->AddReal("type", double(e.type), 7);
        element->AddReal("size", double(VertexFormat_ElementSize(e.type)), 7);
        element->AddReal("offset", double(e.offset), 7);
        RValue ev;
        RValue_InitObject(&ev, element);
        Array_SetElement(&list, &ev, info, i);
    }
    info->AddValue("elements", &list, 7);
}

// The order is part of the behaviour: compiled code calls built-ins by index. Registered after
// the shader built-ins.
void VertexFormat_RegisterBuiltins()
{
    static const struct {
        const char* name;
        BuiltinRoutine routine;
        int32_t argc;
    } kTable[] = {
        {"vertex_format_begin", F_VertexFormatBegin, 0},
        {"vertex_format_add_position", F_VertexFormatAddPosition, 0},
        {"vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0},
        {"vertex_format_add_colour", F_VertexFormatAddColour, 0},
        {"vertex_format_add_color", F_VertexFormatAddColour, 0},
        {"vertex_format_add_normal", F_VertexFormatAddNormal, 0},
        {"vertex_format_add_textcoord", F_VertexFormatAddTextcoord, 0},
        {"vertex_format_add_texcoord", F_VertexFormatAddTextcoord, 0},
        {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
        {"vertex_format_end", F_VertexFormatEnd, 0},
        {"vertex_format_delete", F_VertexFormatDelete, 1},
        {"vertex_format_get_info", F_VertexFormatGetInfo, 1},
    };
    for (const auto& f : kTable) Code_Function_Add(f.name, f.routine, f.argc, false);
}
