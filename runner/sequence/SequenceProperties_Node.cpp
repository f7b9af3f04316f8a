// Script properties of evaluation nodes ("SequenceEvalNode"): the values one track produced for
// the current frame, which scripts may read and override. A successful write ORs the bit of the
// parameter kind it sets into the node's setMask, so that evaluation combines the node with its
// parent as it does for a value a parameter track produced.
#include "runner/gc/WriteBarrier.h"
#include "runner/value/RealCast.h"
#include "runner/graphics/Matrix.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequencePropertyRoutines.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sequence/TrackEvalNode.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include <vector>

using namespace seqprop;

namespace {
using Routine = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

// The routines below receive the node typed as a CInstance. The cast checks nothing, so they may
// be registered only for evaluation nodes.
TrackEvalNode* Node(CInstance* self) { return reinterpret_cast<TrackEvalNode*>(self); }

// A node without a track matches no type. Typed getters then return their preset value and typed
// setters do nothing, without each having to test the track pointer.
bool OfType(const TrackEvalNode* n, int32_t type) { return n->track && n->track->type == type; }

// Bits are only added, here and in the rest of the setters: after writing posx and then gain, both
// kinds are marked. Evaluation reads a marked kind as a value that was supplied, so a setter that
// skips this stores a number without announcing it.
void Mark(TrackEvalNode* n, int32_t kind) { n->setMask |= SequenceParamBit(kind); }

// The local matrix again from position, scale, rotation and origin (a written matrix is lost).
// Unrotated nodes (the common case) skip the trigonometry: with cos 0 = 1 and sin 0 = 0 exact, the
// closed form below gives ComposeMatrix's result on an identity matrix bit for bit.
void Recompose(TrackEvalNode* n)
{
    // Needed by the short path below, which writes just six of the sixteen elements and relies on
    // the others being those of an identity matrix.
    Matrix_Identity(&n->matrix);
    if (n->rotation == 0.0f) {
        // A rotation of -0 also compares equal to 0, and its sine is -0. Taking s from the
        // rotation itself keeps that sign, which a literal 0 would lose in the products below.
        const float c = 1.0f, s = n->rotation; // +0 or -0, as the sine of either
        float* m = n->matrix.m;
        m[0] = n->scalex * c;
        m[1] = -n->scalex * s;
        m[4] = n->scaley * s;
        m[5] = n->scaley * c;
        // Moves the scaled origin onto the position: with posx 100, xorigin 8 and scalex 2 the
        // translation is 100 - 16 = 84, so the local point x = 8 lands at 84 + 16 = 100.
        m[12] = -n->xorigin * n->scalex * c - n->yorigin * n->scaley * s + n->posx;
        m[13] = n->xorigin * n->scalex * s - n->yorigin * n->scaley * c + n->posy;
        return;
    }
    TrackEvalNode::ComposeMatrix(&n->matrix, n->posx, n->posy, n->scalex, n->scaley, n->rotation, n->xorigin, n->yorigin);
}

// The setter counterpart of the getters' index test: the value is in args[0], the element index in
// args[1]. It refuses null arguments before looking at the index.
bool WriteArgs(const RValue* args) { return args && WholeOnly(IndexArg(args, 1)); }

// Gives a script a fresh array of n reals, so changing that array does not change the node. The
// old result is released first because Array_MakeValue then sets the value up anew.
void MakeRealArray(RValue& result, const double* values, int32_t n)
{
    RValue_Free(&result);
    Array_MakeValue(&result, GC_GetWriteContainer());
    // Runs from the last index down, so the first store already names the highest index. The
    // elements are plain reals that own no storage, so the temporary needs no release.
    for (int32_t i = n - 1; i >= 0; --i) {
        RValue e;
        RValue_InitReal(&e, values[i]);
        Array_StoreElement(&result, &e, nullptr, i);
    }
}

// ---- transform, audio and image values ----

#define KZ_NODE_FLOAT(prop, field, after)                                                                    \
    void Get_##prop(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)                      \
    {                                                                                                        \
        if (WholeOnly(IndexArg(args, 0))) SetReal(result, double(Node(self)->field));                        \
    }                                                                                                        \
    void Set_##prop(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)                             \
    {                                                                                                        \
        if (!WriteArgs(args)) return;                                                                        \
        TrackEvalNode* n = Node(self);                                                                       \
        n->field = float(RValue_AsReal(&args[0]));                                                           \
        after;                                                                                               \
    }

// The last argument runs after the field is stored, so Recompose already sees the new value; its
// outer parentheses keep the comma list a single macro argument. posx and posy share one parameter
// kind, so writing either marks the position as a whole. Transform and origin values need the
// matrix rebuilt, while the audio and image values below are no part of it and are only marked.
KZ_NODE_FLOAT(posx, posx, (Mark(n, PARAM_POSITION), Recompose(n)))
KZ_NODE_FLOAT(posy, posy, (Mark(n, PARAM_POSITION), Recompose(n)))
KZ_NODE_FLOAT(rotation, rotation, (Mark(n, PARAM_ROTATION), Recompose(n)))
KZ_NODE_FLOAT(scalex, scalex, (Mark(n, PARAM_SCALE), Recompose(n)))
KZ_NODE_FLOAT(scaley, scaley, (Mark(n, PARAM_SCALE), Recompose(n)))
// A script-set origin is also marked as an origin value (bit 16) beside its changed flag.
KZ_NODE_FLOAT(xorigin, xorigin, (n->changedFlags |= kNodeXOriginSet, Mark(n, PARAM_ORIGIN), Recompose(n)))
KZ_NODE_FLOAT(yorigin, yorigin, (n->changedFlags |= kNodeYOriginSet, Mark(n, PARAM_ORIGIN), Recompose(n)))
KZ_NODE_FLOAT(gain, gain, Mark(n, PARAM_GAIN))
KZ_NODE_FLOAT(pitch, pitch, Mark(n, PARAM_PITCH))
KZ_NODE_FLOAT(falloffRef, falloffRef, Mark(n, PARAM_FALLOFF))
KZ_NODE_FLOAT(falloffMax, falloffMax, Mark(n, PARAM_FALLOFF))
KZ_NODE_FLOAT(falloffFactor, falloffFactor, Mark(n, PARAM_FALLOFF))
KZ_NODE_FLOAT(imageindex, imageindex, (n->changedFlags |= kNodeImageIndexSet, Mark(n, PARAM_IMAGE_INDEX)))
KZ_NODE_FLOAT(imagespeed, imagespeed, (n->changedFlags |= kNodeImageSpeedSet, Mark(n, PARAM_IMAGE_SPEED)))
#undef KZ_NODE_FLOAT

void Get_matrix(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Reads the matrix as it stands, whether it was composed from the transform fields or written
    // by a script; nothing is recomputed here.
    const float* m = Node(self)->matrix.m;
    int64_t index = IndexArg(args, 0);
    if (index == kArrayWholeValue) {
        double values[16];
        for (int32_t i = 0; i < 16; ++i) values[i] = double(m[i]);
        MakeRealArray(result, values, 16);
        return;
    }
    if (index < 0 || index > 15) {
        VM_Error("trying to access index %d from an array with 16 elements", int32_t(index));
        return;
    }
    SetReal(result, double(m[index]));
}

// Writes the whole matrix or one element. The position, scale, rotation and origin fields are not
// derived back from it: posx still reads its old value afterwards, and the next write to one of
// those fields composes the matrix from them again.
void Set_matrix(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    TrackEvalNode* n = Node(self);
    int64_t index = IndexArg(args, 1);
    if (index == kArrayWholeValue) {
        const ScriptArray* a = ArrayOf(args[0], 16);
        if (!a) {
            VM_Error("Invalid array passed to matrix property");
            return;
        }
        // Starts only after the array was accepted, so a refused array leaves all sixteen elements
        // as they were.
        for (int32_t i = 0; i < 16; ++i) n->matrix.m[i] = float(RValue_ToReal(&a->items[i]));
    } else {
        if (index < 0 || index > 15) {
            VM_Error("Trying to access index %d from an array with 16 elements", int32_t(index));
            return;
        }
        // A single element replaces just that number; the other fifteen keep their values,
        // composed or written.
        n->matrix.m[index] = float(RValue_AsReal(&args[0]));
    }
    // One matrix carries rotation, position and scale together, so all three kinds are marked,
    // even when only one element was written.
    Mark(n, PARAM_ROTATION);
    Mark(n, PARAM_POSITION);
    Mark(n, PARAM_SCALE);
}

// Node colours are stored red, green, blue, alpha; scripts see alpha, red, green, blue.
constexpr int32_t kScriptToStored[4] = {3, 0, 1, 2};

// Shared by both node colours; c points at the four stored floats. The whole read returns a
// reordered copy, and a single index goes through the order table, so both forms agree on what
// element 0 is.
void GetNodeColour(RValue& result, const float* c, RValue* args)
{
    int64_t index = IndexArg(args, 0);
    if (index == kArrayWholeValue) {
        const double values[4] = {c[3], c[0], c[1], c[2]};
        MakeRealArray(result, values, 4);
        return;
    }
    if (index < 0 || index > 3) {
        VM_Error("trying to access index %d from an array with 4 elements", int32_t(index));
        return;
    }
    // Script index 0 reads stored slot 3, the alpha, and indices 1 to 3 read slots 0 to 2.
    SetReal(result, double(c[kScriptToStored[index]]));
}

// Shared by colormultiply and coloradd: c points into the node itself, and name serves only the
// error text. A whole value may be an array of four components or one packed number.
void SetNodeColour(TrackEvalNode* n, float* c, RValue* args, const char* name, int32_t kind)
{
    if (!args) return;
    int64_t index = IndexArg(args, 1);
    const RValue& v = args[0];
    if (index != kArrayWholeValue) {
        int32_t i = int32_t(index);
        if (i < 0 || i > 3) {
            VM_Error("Trying to access index %d from an array with 4 elements", i);
            return;
        }
        c[kScriptToStored[i]] = float(RValue_AsReal(&v));
        return;
    }
    if (v.Kind() == VALUE_ARRAY) {
        const ScriptArray* a = ArrayOf(v, 4);
        if (!a) {
            VM_Error("Invalid array passed to %s property", name);
            return;
        }
        // Components are stored as floats without clamping or rounding to bytes, so a multiply or
        // add colour can lie outside 0 .. 1, unlike the packed form below.
        for (int32_t i = 0; i < 4; ++i) c[kScriptToStored[i]] = float(RValue_ToReal(&a->items[i]));
    } else {
        // A packed number has alpha in the top byte, then red, green and blue, so red and blue sit
        // the other way round than in a colour key's stored word. 0x80FF0000 gives alpha 128/255,
        // about 0.502, red 1, and green and blue 0.
        uint32_t w = uint32_t(RValue_ToInt32(&v));
        c[3] = float(double(w >> 24) / 255.0);
        c[0] = float(double((w >> 16) & 0xFF) / 255.0);
        c[1] = float(double((w >> 8) & 0xFF) / 255.0);
        c[2] = float(double(w & 0xFF) / 255.0);
    }
    Mark(n, kind);
}

void Get_colormultiply(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    GetNodeColour(result, Node(self)->colormultiply, args);
}
void Set_colormultiply(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The name passed here is what scripts see in an error, and it is the same for the color and
    // colour spellings, since both table entries use this routine.
    SetNodeColour(Node(self), Node(self)->colormultiply, args, "colorMultiply", PARAM_BLEND_MULTIPLY);
}
void Get_coloradd(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    GetNodeColour(result, Node(self)->coloradd, args);
}
void Set_coloradd(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    SetNodeColour(Node(self), Node(self)->coloradd, args, "colorAdd", PARAM_BLEND_ADD);
}

// ---- links ----

void Get_track(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (WholeOnly(IndexArg(args, 0))) SetObjectOr(result, Node(self)->track);
}
void Get_parent(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (WholeOnly(IndexArg(args, 0))) SetObjectOr(result, Node(self)->parent);
}
void Get_activeTracks(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The children form a linked list starting at firstChild. Unlike the two links above, this
    // property also takes a single element index, which ReadLinked receives together with the list
    // head.
    ReadLinked(result, Node(self)->firstChild, IndexArg(args, 0));
}

// ---- values of one track type (preset first, then the type test) ----

#define KZ_NODE_TYPED(prop, type, expr)                                                                      \
    void Get_##prop(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)                      \
    {                                                                                                        \
        SetReal(result, -1.0);                                                                               \
        if (!WholeOnly(IndexArg(args, 0))) return;                                                           \
        TrackEvalNode* n = Node(self);                                                                       \
        if (OfType(n, type)) SetReal(result, double(expr));                                                  \
    }
// The preset makes -1 the answer for a node of another track type as well as for a refused element
// index. The type test matters because each of these fields is meaningful for one track type only.
KZ_NODE_TYPED(spriteIndex, TRACK_TYPE_GRAPHIC, n->spriteIndex)
KZ_NODE_TYPED(emitterIndex, TRACK_TYPE_AUDIO, n->emitterIndex)
KZ_NODE_TYPED(soundIndex, TRACK_TYPE_AUDIO, n->soundIndex)
KZ_NODE_TYPED(particleSystemID, TRACK_TYPE_PARTICLE, n->particleSystemID)
KZ_NODE_TYPED(sequenceID, TRACK_TYPE_SEQUENCE, n->sequenceID)
#undef KZ_NODE_TYPED

void Get_instanceID(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    TrackEvalNode* n = Node(self);
    // The old value is released before its kind and payload are overwritten by hand, since
    // whatever it held could not be found again afterwards.
    RValue_Free(&result);
    result.flags = 0;
    result.kind = VALUE_REF;
    // A reference has its type tag in the upper 32 bits and the id in the lower 32. The id passes
    // through uint32_t so that a negative one does not spread its sign over the tag: -4 becomes
    // 0xFFFFFFFC in the low half only. This preset remains for nodes that are not instance tracks.
    result.v64 = int64_t(uint64_t(kRefTagInstance) << 32 | uint32_t(-4));
    if (!WholeOnly(IndexArg(args, 0))) return;
    if (OfType(n, TRACK_TYPE_INSTANCE)) result.v64 = int64_t(uint64_t(kRefTagInstance) << 32 | uint32_t(n->instanceID));
}

void Get_sequence(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Preset as for the numeric ids, so another track type reads -1; only a sequence track's node
    // goes on to return its sequence object.
    SetReal(result, -1.0);
    if (!WholeOnly(IndexArg(args, 0))) return;
    TrackEvalNode* n = Node(self);
    if (OfType(n, TRACK_TYPE_SEQUENCE)) SetObjectOr(result, n->sequence);
}

// ---- text-track values ----

#define KZ_NODE_TEXT(prop, kind)                                                                             \
    void Get_##prop(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)                      \
    {                                                                                                        \
        SetReal(result, -1.0);                                                                               \
        if (!WholeOnly(IndexArg(args, 0))) return;                                                           \
        TrackEvalNode* n = Node(self);                                                                       \
        if (OfType(n, TRACK_TYPE_TEXT)) SetReal(result, double(n->prop));                                    \
    }                                                                                                        \
    void Set_##prop(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)                             \
    {                                                                                                        \
        if (!WriteArgs(args)) return;                                                                        \
        TrackEvalNode* n = Node(self);                                                                       \
        if (!OfType(n, TRACK_TYPE_TEXT)) return;                                                             \
        n->prop = float(RValue_AsReal(&args[0]));                                                            \
        Mark(n, kind);                                                                                       \
    }
// On a node of another track type these read -1, and writes are dropped without an error or a
// mark. frameSizeX and frameSizeY share one kind, so writing only the width also marks the height,
// which keeps its current value.
KZ_NODE_TEXT(frameSizeX, PARAM_FRAME_SIZE)
KZ_NODE_TEXT(frameSizeY, PARAM_FRAME_SIZE)
KZ_NODE_TEXT(characterSpacing, PARAM_CHARACTER_SPACING)
KZ_NODE_TEXT(lineSpacing, PARAM_LINE_SPACING)
KZ_NODE_TEXT(paragraphSpacing, PARAM_PARAGRAPH_SPACING)
#undef KZ_NODE_TEXT

// The text-effect block of a text node (null for other nodes and before the first write).
const SequenceTextEffects* Effects(const TrackEvalNode* n)
{
    // Lets readers look without creating anything: a getter that used TextEffects() instead would
    // allocate a block on a mere read.
    return OfType(n, TRACK_TYPE_TEXT) ? n->textEffects : nullptr;
}

// Effect values read 0 without a block; a write makes the block (with its defaults) first.
#define KZ_NODE_EFFECT(prop, convert, kind)                                                                  \
    void Get_##prop(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)                      \
    {                                                                                                        \
        SetReal(result, 0.0);                                                                                \
        if (!WholeOnly(IndexArg(args, 0))) return;                                                           \
        if (const SequenceTextEffects* e = Effects(Node(self))) SetReal(result, double(e->prop));            \
    }                                                                                                        \
    void Set_##prop(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)                             \
    {                                                                                                        \
        if (!WriteArgs(args)) return;                                                                        \
        TrackEvalNode* n = Node(self);                                                                       \
        if (!OfType(n, TRACK_TYPE_TEXT)) return;                                                             \
        n->TextEffects()->prop = convert(&args[0]);                                                          \
        if (kind >= 0) Mark(n, kind);                                                                        \
    }
// Gives the float conversion the same shape as RValue_ToBool, a function taking a const RValue*,
// so the macro below can use either as its converter.
float ToFloat(const RValue* v) { return float(RValue_AsReal(v)); }
// The kind -1 means that no parameter bit belongs to the value, and the macro then skips Mark. The
// four enabled switches use it; thickness, glow, outline and shadow values each mark their kind.
// As with the colours, the two shadow offsets share one.
KZ_NODE_EFFECT(effectsEnabled, RValue_ToBool, -1)
KZ_NODE_EFFECT(thickness, ToFloat, PARAM_TEXT_THICKNESS)
KZ_NODE_EFFECT(glowEnabled, RValue_ToBool, -1)
KZ_NODE_EFFECT(glowStart, ToFloat, PARAM_TEXT_GLOW_START)
KZ_NODE_EFFECT(glowEnd, ToFloat, PARAM_TEXT_GLOW_END)
KZ_NODE_EFFECT(outlineEnabled, RValue_ToBool, -1)
KZ_NODE_EFFECT(outlineDist, ToFloat, PARAM_TEXT_OUTLINE_DIST)
KZ_NODE_EFFECT(dropShadowEnabled, RValue_ToBool, -1)
KZ_NODE_EFFECT(shadowSoftness, ToFloat, PARAM_TEXT_SHADOW_SOFTNESS)
KZ_NODE_EFFECT(shadowOffsetX, ToFloat, PARAM_TEXT_SHADOW_OFFSET)
KZ_NODE_EFFECT(shadowOffsetY, ToFloat, PARAM_TEXT_SHADOW_OFFSET)
#undef KZ_NODE_EFFECT

// Effect colours: a 32-bit word with red in the lowest byte, then green and blue, and a separate
// alpha float. Scripts see alpha, red, green, blue in 0 .. 1.
void GetEffectColour(RValue& result, const TrackEvalNode* n, uint32_t SequenceTextEffects::*word,
                     float SequenceTextEffects::*alpha, RValue* args)
{
    // The two member pointers select which colour of the block is read, so one routine serves the
    // core, glow, outline and shadow colours. Without a block the four values stay 0.
    const SequenceTextEffects* e = Effects(n);
    double values[4] = {0, 0, 0, 0};
    if (e) {
        uint32_t c = e->*word;
        // Alpha comes from its own float and keeps its full precision, while the other three are
        // whole steps of 1/255. The top byte of the word is not consulted.
        values[0] = double(e->*alpha);
        values[1] = double(c & 0xFF) / 255.0;
        values[2] = double((c >> 8) & 0xFF) / 255.0;
        values[3] = double((c >> 16) & 0xFF) / 255.0;
    }
    int64_t index = IndexArg(args, 0);
    if (index == kArrayWholeValue) {
        MakeRealArray(result, values, 4);
        return;
    }
    // Tested before the range, so without a block a single element reads 0 whatever its index,
    // matching the array of zeros that a whole read returns.
    if (!e) {
        SetReal(result, 0.0);
        return;
    }
    if (index < 0 || index > 3) {
        VM_Error("trying to access index %d from an array with 4 elements", int32_t(index));
        return;
    }
    SetReal(result, values[index]);
}

// Truncates and keeps 8 bits, so out-of-range components wrap: 0.5 gives 127, and 1.5 gives 382 &
// 0xFF = 126. Alpha never passes through here, as it is stored as a float.
uint32_t NodeByte(double component) { return uint32_t(Real_TruncToInt64(component * 255.0)) & 0xFFu; }

void SetEffectColour(TrackEvalNode* n, uint32_t SequenceTextEffects::*word, float SequenceTextEffects::*alpha,
                     RValue* args, const char* name, int32_t kind)
{
    // Nodes of other track types are left alone without an error, which also keeps TextEffects()
    // from making a block for them.
    if (!args || !OfType(n, TRACK_TYPE_TEXT)) return;
    int64_t index = IndexArg(args, 1);
    const RValue& v = args[0];
    if (index != kArrayWholeValue) {
        int32_t i = int32_t(index);
        if (i < 0 || i > 3) {
            VM_Error("Trying to access index %d from an array with 4 elements", i);
            return;
        }
        // The block is requested only after the index has passed, here and likewise after the
        // checks of the array form, so a refused write does not create one.
        SequenceTextEffects* e = n->TextEffects();
        if (i == 0) {
            e->*alpha = float(RValue_AsReal(&v));
        } else {
            // Elements 1, 2 and 3 map to shifts 0, 8 and 16. The byte is cleared before the new
            // one goes in: writing 1.0 to element 2 of the word 0x00112233 gives 0x0011FF33, with
            // red and blue kept.
            int32_t shift = 8 * (i - 1);
            e->*word = (e->*word & ~(0xFFu << shift)) | NodeByte(RValue_AsReal(&v)) << shift;
        }
    } else if (v.Kind() == VALUE_ARRAY) {
        const ScriptArray* a = ArrayOf(v, 4);
        if (!a) {
            VM_Error("Invalid array passed to %s property", name);
            return;
        }
        SequenceTextEffects* e = n->TextEffects();
        // Alpha is stored as given, without scaling to a byte or clamping. The word is rebuilt
        // from the three other components, so its top byte ends up 0.
        e->*alpha = float(RValue_ToReal(&a->items[0]));
        e->*word = NodeByte(RValue_ToReal(&a->items[1])) | NodeByte(RValue_ToReal(&a->items[2])) << 8 |
                   NodeByte(RValue_ToReal(&a->items[3])) << 16;
    } else {
        uint32_t w = uint32_t(RValue_ToInt32(&v));
        SequenceTextEffects* e = n->TextEffects();
        // The packed number has red above green above blue, the reverse of the stored word, so red
        // and blue change places: 0x80FF4000 gives alpha 128/255 and the word 0x000040FF. Copying
        // the number straight into the word would swap the two colours.
        e->*alpha = float(double(w >> 24) / 255.0);
        e->*word = (w >> 16 & 0xFF) | (w >> 8 & 0xFF) << 8 | (w & 0xFF) << 16;
    }
    // Reached by the single element, array and packed forms alike, once their value is stored; the
    // refused ones have returned before this.
    Mark(n, kind);
}

// word and alpha are macro parameters here, replaced by the member names that pair a colour with
// its alpha. The property name is turned into text for the error message.
#define KZ_NODE_EFFECT_COLOUR(prop, word, alpha, kind)                                                       \
    void Get_##prop(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)                      \
    {                                                                                                        \
        GetEffectColour(result, Node(self), &SequenceTextEffects::word, &SequenceTextEffects::alpha, args);  \
    }                                                                                                        \
    void Set_##prop(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)                             \
    {                                                                                                        \
        SetEffectColour(Node(self), &SequenceTextEffects::word, &SequenceTextEffects::alpha, args, #prop, kind); \
    }
// Each line must pair a colour with its own alpha and kind, since nothing checks that the three
// belong together. The colour spellings in the table reuse these routines, so errors name the
// color form.
KZ_NODE_EFFECT_COLOUR(coreColor, coreColour, coreColourAlpha, PARAM_TEXT_CORE_COLOUR)
KZ_NODE_EFFECT_COLOUR(glowColor, glowColour, glowColourAlpha, PARAM_TEXT_GLOW_COLOUR)
KZ_NODE_EFFECT_COLOUR(outlineColor, outlineColour, outlineColourAlpha, PARAM_TEXT_OUTLINE_COLOUR)
KZ_NODE_EFFECT_COLOUR(shadowColor, shadowColour, shadowColourAlpha, PARAM_TEXT_SHADOW_COLOUR)
#undef KZ_NODE_EFFECT_COLOUR

#define KZ_RW(name, prop) {name, reinterpret_cast<void*>(&Get_##prop), reinterpret_cast<void*>(&Set_##prop)}
#define KZ_RO(name, prop) {name, reinterpret_cast<void*>(&Get_##prop), nullptr}

} // namespace

// Registration order is behaviour: the prototype's variables follow this order.
KZObjectBase::NativeAccessor g_SequenceNodeProperties[] = {
    KZ_RW("posx", posx),
    KZ_RW("posy", posy),
    KZ_RW("rotation", rotation),
    KZ_RW("scalex", scalex),
    KZ_RW("scaley", scaley),
    KZ_RW("xorigin", xorigin),
    KZ_RW("yorigin", yorigin),
    KZ_RW("gain", gain),
    KZ_RW("pitch", pitch),
    KZ_RW("falloffRef", falloffRef),
    KZ_RW("falloffMax", falloffMax),
    KZ_RW("falloffFactor", falloffFactor),
    KZ_RW("imageindex", imageindex),
    KZ_RW("imagespeed", imagespeed),
    KZ_RW("matrix", matrix),
    KZ_RW("colormultiply", colormultiply),
    KZ_RW("colourmultiply", colormultiply),
    KZ_RW("coloradd", coloradd),
    KZ_RW("colouradd", coloradd),
    KZ_RO("track", track),
    KZ_RO("parent", parent),
    KZ_RO("activeTracks", activeTracks),
    KZ_RO("spriteIndex", spriteIndex),
    KZ_RO("emitterIndex", emitterIndex),
    KZ_RO("soundIndex", soundIndex),
    KZ_RO("instanceID", instanceID),
    KZ_RO("particleSystemID", particleSystemID),
    KZ_RO("sequenceID", sequenceID),
    KZ_RO("sequence", sequence),
    KZ_RW("frameSizeX", frameSizeX),
    KZ_RW("frameSizeY", frameSizeY),
    KZ_RW("characterSpacing", characterSpacing),
    KZ_RW("lineSpacing", lineSpacing),
    KZ_RW("paragraphSpacing", paragraphSpacing),
    KZ_RW("effectsEnabled", effectsEnabled),
    KZ_RW("thickness", thickness),
    KZ_RW("coreColor", coreColor),
    KZ_RW("coreColour", coreColor),
    KZ_RW("glowEnabled", glowEnabled),
    KZ_RW("glowStart", glowStart),
    KZ_RW("glowEnd", glowEnd),
    KZ_RW("glowColor", glowColor),
    KZ_RW("glowColour", glowColor),
    KZ_RW("outlineEnabled", outlineEnabled),
    KZ_RW("outlineDist", outlineDist),
    KZ_RW("outlineColor", outlineColor),
    KZ_RW("outlineColour", outlineColor),
    KZ_RW("dropShadowEnabled", dropShadowEnabled),
    KZ_RW("shadowSoftness", shadowSoftness),
    KZ_RW("shadowOffsetX", shadowOffsetX),
    KZ_RW("shadowOffsetY", shadowOffsetY),
    KZ_RW("shadowColor", shadowColor),
    KZ_RW("shadowColour", shadowColor),
};
#undef KZ_RW
#undef KZ_RO
// Whoever registers this table relies on the constant for its length, so an added or removed row
// has to change the constant too or the build stops here. The color and colour spellings count as
// separate rows.
static_assert(sizeof(g_SequenceNodeProperties) / sizeof(g_SequenceNodeProperties[0]) == kSequenceNodePropertyCount);
