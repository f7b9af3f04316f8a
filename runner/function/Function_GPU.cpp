/*
 * Scripts read and change the render and sampler states, fog, scissor rectangle, draw depth and
 * sprite culling here, and flush pending drawing. Four constant tables describe the simple
 * built-ins, and the templates RenderGet, RenderSet, SamplerGet and SamplerSet take a row number
 * as template argument, so each instance is a plain routine that the registration table can name.
 * State values pass through the shared g_RenderStateManager as 32-bit numbers, with floats kept as
 * their raw bits. Saving and restoring states through a script map needs the hooks that
 * GPUState_SetMapServices installs; without them those two calls only report.
 */
#include "runner/function/Function_GPU.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/debug/DebugEvents.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/room/Room_View.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

// GetState writes one map entry for each row and ApplyStateEntry looks names up in the same rows,
// so a state travels through a map only if it is listed here. The last field marks slots that hold
// float bits, here fogstart and fogend, and both directions must honour it.
const GpuStateKey kGpuRenderStateKeys[26] = {
    {"blendenable", RS_ALPHABLENDENABLE, false}, {"ztestenable", RS_ZENABLE, false},
    {"zfunc", RS_ZFUNC, false},                  {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},          {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},             {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},            {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},          {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false}, {"sepalphaenable", RS_SEPARATEALPHABLENDENABLE, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false}, {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHAREF, false},        {"alphatestfunc", RS_ALPHAFUNC, false},
    {"stencilenable", RS_STENCILENABLE, false},  {"stencilfunc", RS_STENCILFUNC, false},
    {"stencilref", RS_STENCILREF, false},        {"stencilreadmask", RS_STENCILMASK, false},
    {"stencilwritemask", RS_STENCILWRITEMASK, false}, {"stencilfail", RS_STENCILFAIL, false},
    {"stencilzfail", RS_STENCILZFAIL, false},    {"stencilpass", RS_STENCILPASS, false},
};
// These keys are prefixes: the map holds them with the stage number added, such as "magfilter0".
// No key here begins with another one, and a new key has to keep that true, because
// ApplyStateEntry stops at the first prefix that matches.
const GpuStateKey kGpuSamplerStateKeys[10] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"addressu", SS_ADDRESSU, false},
    {"addressv", SS_ADDRESSV, false},   {"mipfilter", SS_MIPFILTER, false}, {"mipmip", SS_MINMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},      {"maxaniso", SS_MAXANISO, false},
    {"mipenable", SS_MIPENABLE, false},
};

namespace {

using R = RValue;
RenderStateManager& RSM() { return g_RenderStateManager; }
// The hooks into the script map implementation, empty until GPUState_SetMapServices fills them in.
// Any of them may be null, so each user tests the ones it needs before calling.
GpuStateMapServices g_map;

// Reinterprets the bits and does not convert the number: 0x3F800000 becomes 1.0, whereas a cast
// would give 1065353216. The copy through memcpy avoids breaking the aliasing rules.
float BitsToFloat(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

// A new array of reals as the result (filled from the end so it grows once).
void SetRealArray(R& result, const double* values, int count) {
  // Callers have already put a default number in the result, so that is released before the slot
  // becomes an array.
  RValue_Free(&result);
  Array_MakeValue(&result, nullptr);
  for (int i = count - 1; i >= 0; --i) {
    R v;
    RValue_SetReal(&v, values[i]);
    Array_SetElement(&result, &v, nullptr, i);
  }
}

// Arrays given in place of separate arguments: the elements as values, or null when the argument
// is not an array.
const ScriptArray* ArrayOf(const R* args, int32_t argc) {
  if (argc != 1 || RValue_Kind(&args[0]) != VALUE_ARRAY) return nullptr;
  return args[0].arr;
}
// There is no bounds check, so callers compare the array's length with what they need before
// reading elements.
int32_t ElementI32(const ScriptArray* a, int i) { return RValue_AsInt32(&a->items[i]); }

// ---- render-state getters ----

enum class EGet { Bool, Number, Equation, EquationSep, BlendMode, Ext, ExtSep, ColourWrite, Fog };
// One row describes one getter: the state to read, how its bits become a script value, and the
// text for a wrong argument count. Kinds that return several values read the further states by
// name in RenderGet.
struct RenderGetter {
  int state;
  EGet kind;
  const char* message;
};
// Rows are addressed by position, and the number in front of each is the template argument used in
// the registration table. Inserting a row in the middle would shift the later ones onto the wrong
// built-ins, so new rows belong at the end. The fog row has no message because its argument count
// is not checked.
constexpr RenderGetter kRenderGetters[] = {
    /*0*/ {RS_ALPHATESTENABLE, EGet::Bool, "gpu_get_alphatestenable() - shouldn't take any arguments"},
    /*1*/ {RS_ALPHAREF, EGet::Number, "gpu_get_alphatestref() - shouldn't take any arguments"},
    /*2*/ {RS_ALPHABLENDENABLE, EGet::Bool, "gpu_get_blendenable() - shouldn't take any arguments"},
    /*3*/ {RS_BLENDOP, EGet::Equation, "gpu_get_blendequation() - shouldn't take any arguments"},
    /*4*/ {RS_BLENDOP, EGet::EquationSep, "gpu_get_blendequation_sepalpha() - shouldn't take any arguments"},
    /*5*/ {RS_SRCBLEND, EGet::BlendMode, "gpu_get_blendmode() - shouldn't take any arguments"},
    /*6*/ {RS_SRCBLEND, EGet::Number, "gpu_get_blendmode_src() - shouldn't take any arguments"},
    /*7*/ {RS_DESTBLEND, EGet::Number, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
    /*8*/ {RS_SRCBLENDALPHA, EGet::Number, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
    /*9*/ {RS_DESTBLENDALPHA, EGet::Number, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
    /*10*/ {RS_SRCBLEND, EGet::Ext, "gpu_get_blendmode_ext() - shouldn't take any arguments"},
    /*11*/ {RS_SRCBLEND, EGet::ExtSep, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"},
    /*12*/ {RS_COLORWRITEENABLE, EGet::ColourWrite, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
    /*13*/ {RS_CULLMODE, EGet::Number, "gpu_get_cullmode() - shouldn't take any arguments"},
    /*14*/ {RS_FOGENABLE, EGet::Fog, ""},
    /*15*/ {RS_STENCILENABLE, EGet::Bool, "gpu_get_stencil_enable() - shouldn't take any arguments"},
    /*16*/ {RS_STENCILFAIL, EGet::Number, "gpu_get_stencil_fail() - shouldn't take any arguments"},
    /*17*/ {RS_STENCILZFAIL, EGet::Number, "gpu_get_stencil_depth_fail() - shouldn't take any arguments"},
    /*18*/ {RS_STENCILPASS, EGet::Number, "gpu_get_stencil_pass() - shouldn't take any arguments"},
    /*19*/ {RS_STENCILFUNC, EGet::Number, "gpu_get_stencil_func() - shouldn't take any arguments"},
    /*20*/ {RS_STENCILREF, EGet::Number, "gpu_get_stencil_ref() - shouldn't take any arguments"},
    /*21*/ {RS_STENCILMASK, EGet::Number, "gpu_get_stencil_read_mask() - shouldn't take any arguments"},
    /*22*/ {RS_STENCILWRITEMASK, EGet::Number, "gpu_get_stencil_write_mask() - shouldn't take any arguments"},
    /*23*/ {RS_ZFUNC, EGet::Number, "gpu_get_zfunc() - shouldn't take any arguments"},
    /*24*/ {RS_ZENABLE, EGet::Bool, "gpu_get_ztestenable() - shouldn't take any arguments"},
    /*25*/ {RS_ZWRITEENABLE, EGet::Bool, "gpu_get_zwriteenable() - shouldn't take any arguments"},
};

// The state's equation number (0 add ... 4 max) as the script constant.
double EquationToScript(uint32_t e) {
  // Scripts number the equations from 1 and in another order, so neither an offset nor a cast will
  // do: 0, 1, 2, 3 and 4 become 1, 3, 5, 4 and 2. Any other stored number reads as 1, the same as
  // add.
  switch (e) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 4;
    case 4: return 2;
    default: return 1;
  }
}
uint32_t EquationFromScript(int32_t e) {
  // The inverse of EquationToScript: script value 2 is stored as 4 and reads back as 2. A value
  // outside 2 to 5 is stored as 0, so passing 9 later reads back as 1.
  switch (e) {
    case 2: return 4;
    case 3: return 1;
    case 4: return 3;
    case 5: return 2;
    default: return 0;
  }
}

// Each instance serves the one row given by I. It sets the failure value, checks that no arguments
// came in, reads the state and converts it by the row's kind.
template <int I>
void RenderGet(R& result, CInstance*, CInstance*, int32_t argc, R*) {
  const RenderGetter& g = kRenderGetters[I];
  // After a wrong argument count these two kinds leave -1 and all the others leave 0, including
  // the two that otherwise return four-element arrays.
  const bool arrayOnError = g.kind == EGet::EquationSep || g.kind == EGet::Ext;
  RValue_SetReal(&result, arrayOnError ? -1.0 : 0.0);
  if (g.kind != EGet::Fog && argc != 0) {
    VM_ErrorText(g.message);
    return;
  }
  const RenderStateManager& s = RSM();
  // This read serves the single-state kinds and the colour mask. The other kinds fetch their
  // states again by name, so for them the row's state is not what decides the result.
  const uint32_t v = s.GetState(g.state);
  switch (g.kind) {
    case EGet::Bool: RValue_SetReal(&result, v ? 1.0 : 0.0); break;
    case EGet::Number: RValue_SetReal(&result, double(v)); break;
    case EGet::Equation: RValue_SetReal(&result, EquationToScript(v)); break;
    case EGet::EquationSep: {
      // The colour equation comes first and the alpha equation second, the same order in which
      // gpu_set_blendequation_sepalpha takes them.
      const double a[2] = {EquationToScript(s.GetState(RS_BLENDOP)), EquationToScript(s.GetState(RS_BLENDOPALPHA))};
      SetRealArray(result, a, 2);
      break;
    }
    case EGet::BlendMode: {
      const uint32_t src = s.GetState(RS_SRCBLEND), dst = s.GetState(RS_DESTBLEND);
      double mode = -1;
      // A preset is recognised only when the alpha factors equal the colour factors; the equations
      // are not compared. Factors 5 and 4 on both sides give mode 2, while any pair not listed, or
      // alpha factors that differ, give -1.
      if (src == s.GetState(RS_SRCBLENDALPHA) && dst == s.GetState(RS_DESTBLENDALPHA)) {
        if (src == 5 && dst == 6) mode = 0;
        else if (src == 5 && dst == 2) mode = 1;
        else if (src == 5 && dst == 4) mode = 2;
        else if (src == 1 && dst == 4) mode = 3;
      }
      RValue_SetReal(&result, mode);
      break;
    }
    case EGet::Ext: {
      const double a[2] = {double(s.GetState(RS_SRCBLEND)), double(s.GetState(RS_DESTBLEND))};
      SetRealArray(result, a, 2);
      break;
    }
    case EGet::ExtSep: {
      const double a[4] = {double(s.GetState(RS_SRCBLEND)), double(s.GetState(RS_DESTBLEND)),
                           double(s.GetState(RS_SRCBLENDALPHA)), double(s.GetState(RS_DESTBLENDALPHA))};
      SetRealArray(result, a, 4);
      break;
    }
    case EGet::ColourWrite: {
      // The mask is split into one number per channel, lowest bit first: a mask of 5 gives 1, 0,
      // 1, 0. SetColourWriteEnable packs the bits in the same order.
      const double a[4] = {double(v & 1), double((v >> 1) & 1), double((v >> 2) & 1), double((v >> 3) & 1)};
      SetRealArray(result, a, 4);
      break;
    }
    case EGet::Fog: {
      // Enable is reduced to 0 or 1 whatever number was stored. The colour goes out as the stored
      // number, top byte included, while start and end hold float bits and have to be decoded.
      const double a[4] = {s.GetState(RS_FOGENABLE) ? 1.0 : 0.0, double(s.GetState(RS_FOGCOLOR)),
                           double(BitsToFloat(s.GetState(RS_FOGSTART))), double(BitsToFloat(s.GetState(RS_FOGEND)))};
      SetRealArray(result, a, 4);
      break;
    }
  }
}

// ---- simple render-state setters ----

enum class ESet { Bool, Int, StencilOp, CompareFunc };
// The setter counterpart of RenderGetter. The kind decides how the one argument is converted and
// whether its range is checked before it reaches the state.
struct RenderSetter {
  int state;
  ESet kind;
  const char* message;
};
// The position is again the template argument, but the numbering is separate from the getters'
// table: cullmode is row 3 here and row 13 there.
constexpr RenderSetter kRenderSetters[] = {
    /*0*/ {RS_ALPHATESTENABLE, ESet::Bool,
           "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)"},
    /*1*/ {RS_ALPHAREF, ESet::Int,
           "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
    /*2*/ {RS_ALPHABLENDENABLE, ESet::Int,
           "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
    /*3*/ {RS_CULLMODE, ESet::Int, "gpu_set_cullmode() - should be passed a single parameter"},
    /*4*/ {RS_STENCILENABLE, ESet::Bool, "gpu_set_stencil_enable() - should be passed a single parameter"},
    /*5*/ {RS_STENCILFAIL, ESet::StencilOp, "gpu_set_stencil_fail() - should be passed a single parameter"},
    /*6*/ {RS_STENCILZFAIL, ESet::StencilOp, "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
    /*7*/ {RS_STENCILPASS, ESet::StencilOp, "gpu_set_stencil_pass() - should be passed a single parameter"},
    /*8*/ {RS_STENCILFUNC, ESet::CompareFunc, "gpu_set_stencil_func() - should be given a single parameter"},
    /*9*/ {RS_STENCILREF, ESet::Int, "gpu_set_stencil_ref() - should be given a single parameter"},
    /*10*/ {RS_STENCILMASK, ESet::Int, "gpu_set_stencil_read_mask() - should be given a single parameter"},
    /*11*/ {RS_STENCILWRITEMASK, ESet::Int, "gpu_set_stencil_write_mask() - should be given a single parameter"},
    /*12*/ {RS_ZFUNC, ESet::Int, "gpu_set_zfunc() - should be passed a single parameter"},
    /*13*/ {RS_ZENABLE, ESet::Int,
            "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
    /*14*/ {RS_ZWRITEENABLE, ESet::Bool,
            "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
};

// The result is -1 on success as well as on failure, so a script cannot tell from it whether the
// state changed.
template <int I>
void RenderSet(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  const RenderSetter& s = kRenderSetters[I];
  RValue_SetReal(&result, -1.0);
  if (argc != 1) {
    VM_ErrorText(s.message);
    return;
  }
  switch (s.kind) {
    // Any true value is stored as exactly 1, unlike the Int kind, which stores the number it is
    // given.
    case ESet::Bool: RSM().SetState(s.state, KZGB(args, 0) ? 1 : 0); break;
    // The cast keeps the bit pattern of a negative number: -1 becomes 0xFFFFFFFF, which for a
    // stencil mask means every bit set.
    case ESet::Int: RSM().SetState(s.state, uint32_t(KZGI32(args, 0))); break;
    case ESet::StencilOp:
    case ESet::CompareFunc: {
      const int32_t v = KZGI32(args, 0);
      // Both kinds of constant run from 1 to 8. A value such as 0 or 9 is reported and the state
      // keeps its old value.
      if (v < 1 || v > 8) {
        VM_ErrorText(s.kind == ESet::StencilOp ? "Invalid argument stencil_op - should be one of the stencilop_* constants"
                                               : "Invalid argument cmp_func - should be one of the cmpfunc_* constants");
        return;
      }
      RSM().SetState(s.state, uint32_t(v));
      break;
    }
  }
}

void SetBlendEquation(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  if (argc != 1) {
    VM_ErrorText("gpu_set_blendequation() - should be passed a single parameter");
    return;
  }
  // One equation is used for colour and alpha alike, so it is written to both slots and the
  // separate-alpha flag is cleared. The blend factor setters write that same flag, so the latest
  // call decides it for factors and equations together.
  const uint32_t e = EquationFromScript(KZGI32(args, 0));
  RSM().SetState(RS_BLENDOP, e);
  RSM().SetState(RS_BLENDOPALPHA, e);
  RSM().SetState(RS_SEPARATEALPHABLENDENABLE, 0);
}

void SetBlendEquationSepAlpha(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  if (argc != 2) {
    VM_ErrorText("gpu_set_blendequation() - should be passed two parameters");
    return;
  }
  // Colour and alpha are converted on their own and the flag is raised so that they may differ.
  // Arguments 1 and 2 store 0 for colour and 4 for alpha.
  RSM().SetState(RS_BLENDOP, EquationFromScript(KZGI32(args, 0)));
  RSM().SetState(RS_BLENDOPALPHA, EquationFromScript(KZGI32(args, 1)));
  RSM().SetState(RS_SEPARATEALPHABLENDENABLE, 1);
}

// Seven states in a fixed order: 6, 7, 36, 34, 35, 37, 33.
void SetBlendMode(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  if (argc != 1) {
    VM_ErrorText("gpu_set_blendmode() - should be passed a single parameter");
    return;
  }
  // These starting values are mode 0, and an unknown mode number falls back to them. The cases
  // change only what differs: mode 2 gives 5, 4 with equation 0, mode 4 gives 2, 2 with equation
  // 3, and mode 5 gives 5, 2 with equation 2. The equations are the stored numbers, not the script
  // constants.
  uint32_t src = 5, dst = 6, eq = 0;
  switch (KZGI32(args, 0)) {
    case 1: dst = 2; break;
    case 2: dst = 4; break;
    case 3: src = 1; dst = 4; break;
    case 4: src = 2; dst = 2; eq = 3; break;
    case 5: dst = 2; eq = 2; break;
    default: break;
  }
  RenderStateManager& s = RSM();
  s.SetState(RS_SRCBLEND, src);
  s.SetState(RS_DESTBLEND, dst);
  s.SetState(RS_BLENDOP, eq);
  s.SetState(RS_SRCBLENDALPHA, src);
  s.SetState(RS_DESTBLENDALPHA, dst);
  s.SetState(RS_BLENDOPALPHA, eq);
  s.SetState(RS_SEPARATEALPHABLENDENABLE, 0);
}

void SetBlendModeExt(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  int32_t v[2];
  if (const ScriptArray* a = ArrayOf(args, argc)) {
    // Two elements are enough and further ones are ignored, unlike FourInts, which insists on the
    // exact length.
    if (!a || a->length < 2) {
      VM_ErrorText("gpu_set_blendmode_ext() - invalid array (must be 2 values)");
      return;
    }
    for (int i = 0; i < 2; ++i) v[i] = ElementI32(a, i);
  } else if (argc == 2) {
    for (int i = 0; i < 2; ++i) v[i] = KZGI32(args, i);
  } else {
    VM_ErrorText("gpu_set_blendmode_ext() - should be passed two parameters");
    return;
  }
  RenderStateManager& s = RSM();
  s.SetState(RS_SRCBLEND, uint32_t(v[0]));
  s.SetState(RS_DESTBLEND, uint32_t(v[1]));
  // The alpha side repeats the colour factors, which is why the separate flag can be cleared and
  // why gpu_get_blendmode can match the pair to a preset. The blend equations are left as they
  // were, whereas gpu_set_blendmode resets them too.
  s.SetState(RS_SRCBLENDALPHA, uint32_t(v[0]));
  s.SetState(RS_DESTBLENDALPHA, uint32_t(v[1]));
  s.SetState(RS_SEPARATEALPHABLENDENABLE, 0);
}

// Four values as separate arguments or one array of exactly four; false after reporting.
bool FourInts(int32_t argc, const R* args, const char* countMessage, const char* arrayMessage, int32_t out[4]) {
  // A single argument that is not an array falls through to the count check and gets the count
  // message. When false is returned `out` may be unset, so callers must return without reading it.
  if (argc == 1 && RValue_Kind(&args[0]) == VALUE_ARRAY) {
    const ScriptArray* a = args[0].arr;
    if (!a || a->length != 4) {
      VM_ErrorText(arrayMessage);
      return false;
    }
    for (int i = 0; i < 4; ++i) out[i] = ElementI32(a, i);
    return true;
  }
  if (argc != 4) {
    VM_ErrorText(countMessage);
    return false;
  }
  for (int i = 0; i < 4; ++i) out[i] = KZGI32(args, i);
  return true;
}

void SetBlendModeExtSepAlpha(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  int32_t v[4];
  if (!FourInts(argc, args, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", v))
    return;
  RenderStateManager& s = RSM();
  // The order is source, destination, alpha source, alpha destination, the same as
  // gpu_get_blendmode_ext_sepalpha returns, so its array can be passed straight back. The
  // equations are not touched.
  s.SetState(RS_SRCBLEND, uint32_t(v[0]));
  s.SetState(RS_DESTBLEND, uint32_t(v[1]));
  s.SetState(RS_SRCBLENDALPHA, uint32_t(v[2]));
  s.SetState(RS_DESTBLENDALPHA, uint32_t(v[3]));
  s.SetState(RS_SEPARATEALPHABLENDENABLE, 1);
}

void SetColourWriteEnable(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  int32_t v[4];
  if (!FourInts(argc, args, "gpu_set_colourwriteenable() - should be passed four parameters",
                "gpu_set_colourwriteenable() - invalid array (must be 4 values)", v))
    return;
  // Any nonzero number switches a channel on, and each channel has its own bit: 1, 0, 1, 1 becomes
  // 1 + 4 + 8 = 13. All four bits are rewritten by each call, so a channel cannot be left as it
  // was.
  RSM().SetState(RS_COLORWRITEENABLE, (v[0] != 0 ? 1u : 0u) | (v[1] != 0 ? 2u : 0u) | (v[2] != 0 ? 4u : 0u) |
                                          (v[3] != 0 ? 8u : 0u));
}

// (enable, colour, start, end) or one array of four. Switching fog off keeps the colour and range.
void SetFog(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  int32_t enable = 0, colour = 0;
  float start = 0, end = 0;
  // FourInts is not used here because start and end may have fractions, which reading them as
  // integers would lose. Only enable and colour are read as whole numbers.
  if (argc == 1 && RValue_Kind(&args[0]) == VALUE_ARRAY) {
    const ScriptArray* a = args[0].arr;
    if (!a || a->length != 4) {
      VM_ErrorText("gpu_set_fog() - invalid array (must be 4 values)");
      return;
    }
    enable = ElementI32(a, 0);
    colour = ElementI32(a, 1);
    start = float(RValue_AsReal(&a->items[2]));
    end = float(RValue_AsReal(&a->items[3]));
  } else if (argc == 4) {
    enable = KZGI32(args, 0);
    colour = KZGI32(args, 1);
    start = KZGF(args, 2);
    end = KZGF(args, 3);
  } else {
    VM_ErrorText("gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))");
    return;
  }
  RenderStateManager& s = RSM();
  // The number is stored as given, so 2 also switches fog on; the getter still reports it as 1.
  s.SetState(RS_FOGENABLE, uint32_t(enable));
  if (enable) {
    // Only the low 24 bits come from the script and the top byte is forced to full: 0x0000FF is
    // stored as 0xFF0000FF. Whatever the script put in the top byte is dropped.
    s.SetState(RS_FOGCOLOR, (uint32_t(colour) & 0xFFFFFF) | 0xFF000000u);
    // The float setter is needed because the getter and the state map decode these two slots with
    // BitsToFloat; a plain integer stored here would be read back as a different number.
    s.SetStateFloat(RS_FOGSTART, start);
    s.SetStateFloat(RS_FOGEND, end);
  }
}

// ---- sampler states ----

enum class ESamp { Filter, Repeat, Int, Float, Aniso };
// Getter and setter tables share this row type. Only SamplerGet uses `initial`, since SamplerSet
// starts from -1 whatever the row says, and the Aniso kind appears only among the setters.
struct SamplerBuiltin {
  int state;
  ESamp kind;
  double initial;  // a getter's result before anything else
  const char* message;
};
// Rows come in pairs, the plain form at an even number and its `_ext` form right after it, and a
// new state has to keep to that because the template reads the form from the row number. Filter
// and repeat look at one state only, which stands for its partner since the setters write both
// alike.
constexpr SamplerBuiltin kSamplerGetters[] = {
    /*0*/ {SS_MAGFILTER, ESamp::Filter, 0, "gpu_get_texfilter() - shouldn't take any arguments"},
    /*1*/ {SS_MAGFILTER, ESamp::Filter, 0, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    /*2*/ {SS_ADDRESSU, ESamp::Repeat, 0, "gpu_get_texrepeat() - shouldn't take any arguments"},
    /*3*/ {SS_ADDRESSU, ESamp::Repeat, 0, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    /*4*/ {SS_MIPFILTER, ESamp::Int, -1, "gpu_get_texmipfilter() - shouldn't take any arguments"},
    /*5*/ {SS_MIPFILTER, ESamp::Int, -1, "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    /*6*/ {SS_MINMIP, ESamp::Float, -1, "gpu_get_texminmip() - shouldn't take any parameters"},
    /*7*/ {SS_MINMIP, ESamp::Float, -1, "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    /*8*/ {SS_MAXMIP, ESamp::Float, -1, "gpu_get_texmaxmip() - shouldn't take any parameters"},
    /*9*/ {SS_MAXMIP, ESamp::Float, -1, "gpu_get_texmaxmip_ext() - should take stage index"},
    /*10*/ {SS_MIPBIAS, ESamp::Float, -1, "gpu_get_texmipbias() - shouldn't take any parameters"},
    /*11*/ {SS_MIPBIAS, ESamp::Float, -1, "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    /*12*/ {SS_MAXANISO, ESamp::Int, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
    /*13*/ {SS_MAXANISO, ESamp::Int, -1, "gpu_get_texmaxaniso_ext() - should take stage index"},
    /*14*/ {SS_MIPENABLE, ESamp::Int, -1, "gpu_get_texmipenable() - shouldn't take any parameters"},
    /*15*/ {SS_MIPENABLE, ESamp::Int, -1, "gpu_get_texmipenable_ext() - should take stage index"},
};
// The numbering follows the getters' table, so row 8 concerns the same state in both. The table
// differs in kind for the anisotropy rows, which need a range check when set but not when read.
constexpr SamplerBuiltin kSamplerSetters[] = {
    /*0*/ {SS_MAGFILTER, ESamp::Filter, 0, "gpu_set_texfilter() - should be passed a single parameter"},
    /*1*/ {SS_MAGFILTER, ESamp::Filter, 0, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    /*2*/ {SS_ADDRESSU, ESamp::Repeat, 0, "gpu_set_texrepeat() - should be passed a single parameter"},
    /*3*/ {SS_ADDRESSU, ESamp::Repeat, 0, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
    /*4*/ {SS_MIPFILTER, ESamp::Int, 0, "gpu_set_texmipfilter() - should be passed a single parameter"},
    /*5*/ {SS_MIPFILTER, ESamp::Int, 0, "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
    /*6*/ {SS_MINMIP, ESamp::Float, 0, "gpu_set_texminmip() - should be passed a single parameter"},
    /*7*/ {SS_MINMIP, ESamp::Float, 0, "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
    /*8*/ {SS_MAXMIP, ESamp::Float, 0, "gpu_set_texmaxmip() - should be passed a single parameter"},
    /*9*/ {SS_MAXMIP, ESamp::Float, 0, "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
    /*10*/ {SS_MIPBIAS, ESamp::Float, 0, "gpu_set_texmipbias() - should be passed a single parameter"},
    /*11*/ {SS_MIPBIAS, ESamp::Float, 0, "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
    /*12*/ {SS_MAXANISO, ESamp::Aniso, 0, "gpu_set_texmaxaniso() - should be passed a single parameter"},
    /*13*/ {SS_MAXANISO, ESamp::Aniso, 0, "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
    /*14*/ {SS_MIPENABLE, ESamp::Int, 0, "gpu_set_texmipenable() - should be passed a single parameter"},
    /*15*/ {SS_MIPENABLE, ESamp::Int, 0, "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
};

// Odd rows are the `_ext` forms: a stage argument first.
template <int I>
void SamplerGet(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  const SamplerBuiltin& g = kSamplerGetters[I];
  // The lowest bit of the row number selects the form at compile time. Row 4 takes no argument and
  // reads stage 0; row 5 takes one argument and reads that stage.
  constexpr bool ext = (I & 1) != 0;
  RValue_SetReal(&result, g.initial);
  if (argc != (ext ? 1 : 0)) {
    VM_ErrorText(g.message);
    return;
  }
  // Only a stage above the last keeps the initial value; a negative one is read from the manager,
  // which answers 0 for it, converted as any value is (so a repeat getter answers 1).
  const int32_t stage = ext ? KZGI32(args, 0) : 0;
  if (stage >= kSamplerStages) return;
  const uint32_t v = RSM().GetSamplerState(stage, g.state);
  switch (g.kind) {
    case ESamp::Filter: RValue_SetReal(&result, v == 1 ? 1.0 : 0.0); break;
    // Address mode 0 is the repeating one, so the test is the reverse of the filter's: a stored 0
    // answers 1 and a stored 1 answers 0.
    case ESamp::Repeat: RValue_SetReal(&result, v == 0 ? 1.0 : 0.0); break;
    case ESamp::Float: RValue_SetReal(&result, double(BitsToFloat(v))); break;
    default: RValue_SetReal(&result, double(v)); break;
  }
}

// The plain form writes the value to every stage, while the `_ext` form writes one stage. The
// matching plain getter reads stage 0 alone, so it does not show stages that were later set one by
// one.
template <int I>
void SamplerSet(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  const SamplerBuiltin& s = kSamplerSetters[I];
  constexpr bool ext = (I & 1) != 0;
  RValue_SetReal(&result, -1.0);
  if (argc != (ext ? 2 : 1)) {
    VM_ErrorText(s.message);
    return;
  }
  const int vi = ext ? 1 : 0;
  // The anisotropy range is checked before the stage.
  int32_t aniso = 0;
  if (s.kind == ESamp::Aniso) {
    aniso = KZGI32(args, vi);
    // The limits are inclusive: 1 and 16 pass, while 0 and 17 are logged to the graphics console
    // and change nothing. This is a console line and not a VM_Error, unlike a wrong argument
    // count.
    if (aniso < 1 || aniso > 16) {
      Graphics_DebugPrintf("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
      return;
    }
  }
  int first = 0, last = kSamplerStages - 1;
  if (ext) {
    const int32_t stage = KZGI32(args, 0);
    // A stage outside the range is ignored without a message. The test is needed on both sides, as
    // the stage becomes the only index of the loop below.
    if (stage < 0 || stage >= kSamplerStages) return;
    first = last = stage;
  }
  RenderStateManager& m = RSM();
  for (int st = first; st <= last; ++st) {
    switch (s.kind) {
      case ESamp::Filter: {
        // One switch drives both the magnifying and the minifying filter, which lets the getter
        // look at the magnifying one alone.
        const uint32_t linear = KZGB(args, vi) ? 1 : 0;
        m.SetSamplerState(st, SS_MAGFILTER, linear);
        m.SetSamplerState(st, SS_MINFILTER, linear);
        break;
      }
      case ESamp::Repeat: {
        // The script passes "repeat" but the state stores the opposite sense: true is written as 0
        // and false as 1, for both axes.
        const uint32_t clamp = KZGB(args, vi) ? 0 : 1;
        m.SetSamplerState(st, SS_ADDRESSU, clamp);
        m.SetSamplerState(st, SS_ADDRESSV, clamp);
        break;
      }
      case ESamp::Int: m.SetSamplerState(st, s.state, uint32_t(KZGI32(args, vi))); break;
      // Stored as float bits, which SamplerGet and GetState decode again for the mip limits and
      // the bias.
      case ESamp::Float: m.SetSamplerStateFloat(st, s.state, KZGF(args, vi)); break;
      case ESamp::Aniso: m.SetSamplerState(st, s.state, uint32_t(aniso)); break;
    }
  }
}

// ---- the state stack and the state map ----

void PushState(R&, CInstance*, CInstance*, int32_t, R*) { RSM().PushState(); }
void PopState(R&, CInstance*, CInstance*, int32_t, R*) { RSM().PopState(false); }

// Holds the map lock for the life of a scope, so early returns in GetState and SetState release it
// as well. A missing hook is skipped, which lets a runner without locking use the same code.
struct MapLock {
  MapLock() {
    if (g_map.lock) g_map.lock();
  }
  ~MapLock() {
    if (g_map.unlock) g_map.unlock();
  }
};

void GetState(R& result, CInstance*, CInstance*, int32_t, R*) {
  RValue_SetReal(&result, -1.0);
  // Both hooks are tested before the lock is taken and before a map is made, so a runner without
  // maps gets a console message and the result -1.
  if (!g_map.create || !g_map.addReal) {
    Graphics_DebugPrintf("gpu_get_state() - data structures are not available in this runner\n");
    return;
  }
  MapLock lock;
  // A negative index means no map could be made, and -1 stays the result. Otherwise the index is
  // handed to the script at the end, and nothing here destroys the map.
  const int32_t map = g_map.create();
  if (map < 0) return;
  const RenderStateManager& s = RSM();
  for (const GpuStateKey& k : kGpuRenderStateKeys) {
    const uint32_t v = s.GetState(k.state);
    // Float states are decoded so that the script sees the real value, such as 1.5, and not its
    // bit pattern as a large whole number.
    g_map.addReal(map, k.key, k.isFloat ? double(BitsToFloat(v)) : double(v));
  }
  // Room enough: the longest sampler key has 9 characters, and an int takes at most 11 more plus
  // the terminator, 21 in all. A much longer key would be cut short by snprintf and no longer
  // match on the way back.
  char key[32];
  for (const GpuStateKey& k : kGpuSamplerStateKeys)
    for (int st = 0; st < kSamplerStages; ++st) {
      snprintf(key, sizeof key, "%s%d", k.key, st);
      const uint32_t v = s.GetSamplerState(st, k.state);
      g_map.addReal(map, key, k.isFloat ? double(BitsToFloat(v)) : double(v));
    }
  RValue_SetReal(&result, double(map));
}

// One entry of a state map: a render-state key sets that state; a key that begins with a sampler
// key sets that sampler state of the stage whose number follows; anything else is ignored.
void ApplyStateEntry(const R* key, const R* value, void*) {
  // A key that is not a string cannot name a state, so such an entry is skipped and the walk goes
  // on with the next one.
  const char* name = RValue_Kind(key) == VALUE_STRING ? RValue_StringOrNull(key) : nullptr;
  if (!name) return;
  RenderStateManager& s = RSM();
  for (const GpuStateKey& k : kGpuRenderStateKeys) {
    // Render-state keys must match in full, while the sampler keys below match as prefixes.
    if (strcmp(name, k.key) != 0) continue;
    // KZGF and KZGI32 take an argument array and an index, so the single map value is passed as an
    // array of one.
    if (k.isFloat)
      s.SetStateFloat(k.state, KZGF(value, 0));
    else
      s.SetState(k.state, uint32_t(KZGI32(value, 0)));
    return;
  }
  for (const GpuStateKey& k : kGpuSamplerStateKeys) {
    const size_t n = strlen(k.key);
    if (strncmp(name, k.key, n) != 0) continue;
    // The digits after the key give the stage: "addressu3" sets stage 3. With no digits strtol
    // returns 0, so the bare key addresses stage 0.
    const long stage = strtol(name + n, nullptr, 10);
    // The number comes from script data, so it is checked before it is used as a stage; an entry
    // outside the range is dropped without a message.
    if (stage < 0 || stage >= kSamplerStages) return;
    if (k.isFloat)
      s.SetSamplerStateFloat(int(stage), k.state, KZGF(value, 0));
    else
      s.SetSamplerState(int(stage), k.state, uint32_t(KZGI32(value, 0)));
    return;
  }
}

void SetState(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  if (argc != 1) {
    VM_ErrorText("gpu_set_state() - wrong number of arguments - should take ds_map");
    return;
  }
  const int32_t map = KZGI32(args, 0);
  // The lock is taken before the existence test and held through the walk, so both happen under
  // the same lock.
  MapLock lock;
  // The hooks are tested first, so `exists` is never called through a null pointer. A runner
  // without these services reports the same message as a bad index.
  if (!g_map.exists || !g_map.forEach || !g_map.exists(map)) {
    VM_ErrorText("gpu_set_state() - ds_map index is invalid");
    return;
  }
  // Each entry is applied on its own, so a map with only some of the keys changes just those
  // states and the rest keep their values.
  g_map.forEach(map, ApplyStateEntry, nullptr);
}

// ---- scissor, depth, culling, flushes ----

void GetScissor(R& result, CInstance*, CInstance*, int32_t, R*) {
  int x = 0, y = 0, w = 0, h = 0;
  Graphics_GetScissor(&x, &y, &w, &h);
  // The result is a plain struct with x, y, w and h, the names SetScissor looks up, so a rectangle
  // can be saved and passed back unchanged. The members are added through `rect` after the result
  // has taken the object; both refer to the same one.
  KZObjectBase* rect = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Struct_MakePlain(rect);
  RValue_Free(&result);
  RValue_InitObject(&result, rect);
  rect->AddReal("x", x, 7);
  rect->AddReal("y", y, 7);
  rect->AddReal("w", w, 7);
  rect->AddReal("h", h, 7);
}

void SetScissor(R&, CInstance*, CInstance*, int32_t argc, R* args) {
  // Geometry already queued is flushed before the rectangle changes, so that it is drawn under the
  // old one. This happens before the arguments are examined, so even a call that ends up changing
  // nothing flushes.
  VertexBuilder_Flush();
  if (argc >= 1 && RValue_Kind(&args[0]) == VALUE_OBJECT) {
    KZObjectBase* o = args[0].obj;
    const char* names[4] = {"x", "y", "w", "h"};
    // The members convert as the arguments of the other form do (a NaN or huge one included).
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
      RValue* m = o ? KZObjectBase_FindVarByName(o, names[i]) : nullptr;
      // The values are collected first and applied together, so a struct lacking one of the four
      // members leaves the scissor wholly unchanged. No message is given.
      if (!m) return;
      v[i] = KZGI32(m, 0);
    }
    Graphics_SetScissor(v[0], v[1], v[2], v[3]);
    return;
  }
  // Too few separate arguments are ignored silently, since this built-in is registered as taking a
  // variable number.
  if (argc < 4) return;
  Graphics_SetScissor(KZGI32(args, 0), KZGI32(args, 1), KZGI32(args, 2), KZGI32(args, 3));
}

void GetDepth(R& result, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&result, double(g_GraphicsDrawDepth)); }

void SetDepth(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  if (argc != 1) {
    VM_ErrorText("gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)");
    return;
  }
  // The depth lives in a global and not in a state slot, so it has no key in the map that
  // gpu_get_state returns.
  g_GraphicsDrawDepth = KZGF(args, 0);
}

void GetSpriteCull(R& result, CInstance*, CInstance*, int32_t, R*) {
  RValue_SetReal(&result, GR_Draw_GetSpriteCull() ? 1.0 : 0.0);
}

void SetSpriteCull(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  if (argc != 1) {
    VM_ErrorText("gpu_set_sprite_cull() - should be given a single parameter");
    return;
  }
  // Culling of sprites is a switch of the drawing code and separate from gpu_set_cullmode, which
  // sets a render state.
  GR_Draw_SetSpriteCull(KZGB(args, 0));
}

void DrawFlush(R& result, CInstance*, CInstance*, int32_t, R*) {
  RValue_SetReal(&result, 0.0);
  VertexBuilder_Flush();
}

void DrawTextureFlush(R& result, CInstance*, CInstance*, int32_t, R*) {
  RValue_SetReal(&result, 0.0);
  // Queued vertices go out first because they may still need the textures that the next call
  // flushes.
  VertexBuilder_Flush();
  Graphics_FlushAllTextures(false);
  Graphics_DebugPrintf("Flushed all textures\n");
  // The console line is written on every call, but the debug event is added only while events are
  // enabled.
  if (Debug_EventsEnabled()) Debug_AddEvent(4, "Flushed all textures");
}

}  // namespace

// The struct is copied, so the caller's own need not outlive the call, though the functions it
// points to must. Passing null empties the hooks again, after which gpu_get_state and
// gpu_set_state only report.
void GPUState_SetMapServices(const GpuStateMapServices* services) { g_map = services ? *services : GpuStateMapServices{}; }

// The order is part of the behaviour: compiled code calls built-ins by index. Rows follow the
// getters and setters of the render states, then of the sampler states (the spelling without the
// underscore after "tex" first where both exist), then the stack, map, scissor, depth, culling and
// flush built-ins.
void GPUState_RegisterBuiltins() {
  // The last field is the argument count, with -1 for routines that accept more than one form,
  // such as separate values or one array. Two spellings of a name share a routine but have a row,
  // and therefore an index, each.
  static const BuiltinRow kTable[] = {
      {"gpu_get_alphatestenable", RenderGet<0>, 0},
      {"gpu_get_alphatestref", RenderGet<1>, 0},
      {"gpu_get_blendenable", RenderGet<2>, 0},
      {"gpu_get_blendequation", RenderGet<3>, 0},
      {"gpu_get_blendequation_sepalpha", RenderGet<4>, 0},
      {"gpu_get_blendmode", RenderGet<5>, 0},
      {"gpu_get_blendmode_src", RenderGet<6>, 0},
      {"gpu_get_blendmode_dest", RenderGet<7>, 0},
      {"gpu_get_blendmode_srcalpha", RenderGet<8>, 0},
      {"gpu_get_blendmode_destalpha", RenderGet<9>, 0},
      {"gpu_get_blendmode_ext", RenderGet<10>, 0},
      {"gpu_get_blendmode_ext_sepalpha", RenderGet<11>, 0},
      {"gpu_get_colorwriteenable", RenderGet<12>, 0},
      {"gpu_get_colourwriteenable", RenderGet<12>, 0},
      {"gpu_get_cullmode", RenderGet<13>, 0},
      {"gpu_get_fog", RenderGet<14>, 0},
      {"gpu_get_stencil_enable", RenderGet<15>, 0},
      {"gpu_get_stencil_fail", RenderGet<16>, 0},
      {"gpu_get_stencil_depth_fail", RenderGet<17>, 0},
      {"gpu_get_stencil_pass", RenderGet<18>, 0},
      {"gpu_get_stencil_func", RenderGet<19>, 0},
      {"gpu_get_stencil_ref", RenderGet<20>, 0},
      {"gpu_get_stencil_read_mask", RenderGet<21>, 0},
      {"gpu_get_stencil_write_mask", RenderGet<22>, 0},
      {"gpu_get_zfunc", RenderGet<23>, 0},
      {"gpu_get_ztestenable", RenderGet<24>, 0},
      {"gpu_get_zwriteenable", RenderGet<25>, 0},
      {"gpu_set_alphatestenable", RenderSet<0>, 1},
      {"gpu_set_alphatestref", RenderSet<1>, 1},
      {"gpu_set_blendenable", RenderSet<2>, 1},
      {"gpu_set_blendequation", SetBlendEquation, 1},
      {"gpu_set_blendequation_sepalpha", SetBlendEquationSepAlpha, 2},
      {"gpu_set_blendmode", SetBlendMode, 1},
      {"gpu_set_blendmode_ext", SetBlendModeExt, -1},
      {"gpu_set_blendmode_ext_sepalpha", SetBlendModeExtSepAlpha, -1},
      {"gpu_set_colorwriteenable", SetColourWriteEnable, -1},
      {"gpu_set_colourwriteenable", SetColourWriteEnable, -1},
      {"gpu_set_cullmode", RenderSet<3>, 1},
      {"gpu_set_fog", SetFog, -1},
      {"gpu_set_stencil_enable", RenderSet<4>, 1},
      {"gpu_set_stencil_fail", RenderSet<5>, 1},
      {"gpu_set_stencil_depth_fail", RenderSet<6>, 1},
      {"gpu_set_stencil_pass", RenderSet<7>, 1},
      {"gpu_set_stencil_func", RenderSet<8>, 1},
      {"gpu_set_stencil_ref", RenderSet<9>, 1},
      {"gpu_set_stencil_read_mask", RenderSet<10>, 1},
      {"gpu_set_stencil_write_mask", RenderSet<11>, 1},
      {"gpu_set_zfunc", RenderSet<12>, 1},
      {"gpu_set_ztestenable", RenderSet<13>, 1},
      {"gpu_set_zwriteenable", RenderSet<14>, 1},
      {"gpu_get_texfilter", SamplerGet<0>, 0},
      {"gpu_get_tex_filter", SamplerGet<0>, 0},
      {"gpu_get_texfilter_ext", SamplerGet<1>, 1},
      {"gpu_get_tex_filter_ext", SamplerGet<1>, 1},
      {"gpu_get_texrepeat", SamplerGet<2>, 0},
      {"gpu_get_tex_repeat", SamplerGet<2>, 0},
      {"gpu_get_texrepeat_ext", SamplerGet<3>, 1},
      {"gpu_get_tex_repeat_ext", SamplerGet<3>, 1},
      {"gpu_get_tex_mip_filter", SamplerGet<4>, 0},
      {"gpu_get_tex_mip_filter_ext", SamplerGet<5>, 1},
      {"gpu_get_tex_min_mip", SamplerGet<6>, 0},
      {"gpu_get_tex_min_mip_ext", SamplerGet<7>, 1},
      {"gpu_get_tex_max_mip", SamplerGet<8>, 0},
      {"gpu_get_tex_max_mip_ext", SamplerGet<9>, 1},
      {"gpu_get_tex_mip_bias", SamplerGet<10>, 0},
      {"gpu_get_tex_mip_bias_ext", SamplerGet<11>, 1},
      {"gpu_get_tex_max_aniso", SamplerGet<12>, 0},
      {"gpu_get_tex_max_aniso_ext", SamplerGet<13>, 1},
      {"gpu_get_tex_mip_enable", SamplerGet<14>, 0},
      {"gpu_get_tex_mip_enable_ext", SamplerGet<15>, 1},
      {"gpu_set_texfilter", SamplerSet<0>, 1},
      {"gpu_set_tex_filter", SamplerSet<0>, 1},
      {"gpu_set_texfilter_ext", SamplerSet<1>, 2},
      {"gpu_set_tex_filter_ext", SamplerSet<1>, 2},
      {"gpu_set_texrepeat", SamplerSet<2>, 1},
      {"gpu_set_tex_repeat", SamplerSet<2>, 1},
      {"gpu_set_texrepeat_ext", SamplerSet<3>, 2},
      {"gpu_set_tex_repeat_ext", SamplerSet<3>, 2},
      {"gpu_set_tex_mip_filter", SamplerSet<4>, 1},
      {"gpu_set_tex_mip_filter_ext", SamplerSet<5>, 2},
      {"gpu_set_tex_min_mip", SamplerSet<6>, 1},
      {"gpu_set_tex_min_mip_ext", SamplerSet<7>, 2},
      {"gpu_set_tex_max_mip", SamplerSet<8>, 1},
      {"gpu_set_tex_max_mip_ext", SamplerSet<9>, 2},
      {"gpu_set_tex_mip_bias", SamplerSet<10>, 1},
      {"gpu_set_tex_mip_bias_ext", SamplerSet<11>, 2},
      {"gpu_set_tex_max_aniso", SamplerSet<12>, 1},
      {"gpu_set_tex_max_aniso_ext", SamplerSet<13>, 2},
      {"gpu_set_tex_mip_enable", SamplerSet<14>, 1},
      {"gpu_set_tex_mip_enable_ext", SamplerSet<15>, 2},
      {"gpu_push_state", PushState, 0},
      {"gpu_pop_state", PopState, 0},
      {"gpu_get_state", GetState, 0},
      {"gpu_set_state", SetState, 1},
      {"gpu_get_scissor", GetScissor, 0},
      {"gpu_set_scissor", SetScissor, -1},
      {"gpu_get_depth", GetDepth, 0},
      {"gpu_set_depth", SetDepth, 1},
      {"gpu_get_sprite_cull", GetSpriteCull, 0},
      {"gpu_set_sprite_cull", SetSpriteCull, 1},
      {"draw_flush", DrawFlush, 0},
      {"draw_texture_flush", DrawTextureFlush, 0},
  };
  // Catches a row added or lost by accident at compile time, but not two rows that changed places;
  // the order has to be watched by hand.
  static_assert(sizeof kTable / sizeof kTable[0] == 102, "the GPU family has 102 built-ins");
  // Rows are registered strictly from first to last, which is what turns their order in the table
  // into the order of the indices.
  for (const BuiltinRow& f : kTable) Code_Function_Add(f.name, f.routine, f.argc, false);
}
