// The particle built-ins: argument decoding around the particle engine, and the registration table.
#include "runner/function/Function_Particle.h"

#include <cmath>
#include <vector>

#include "runner/code/Builtin.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/gc/ScriptArray.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/Transform.h"
#include "runner/particle/Effect.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleAsset.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/particle/ParticleLayers.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// A built-in routine of this family (not every routine reads every parameter).
#define PART_BUILTIN(name)                                                                                  \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc,     \
              [[maybe_unused]] RValue* args)

// Used to decode the sprite argument of part_type_sprite and to label the sprite member of a
// type's info struct.
constexpr int64_t kRefTagSpriteAsset = 0x1000001;
constexpr uint32_t kMember = 7;  // member flags of the info structs' members

// Makes a reference value by packing the tag into the high 32 bits and the index into the low 32.
// Tag 0x4000004 with index 3 gives 0x0400000400000003. The index passes through uint32_t first, so
// -1 fills the low half with ones and does not sign-extend over the tag.
void SetRef(RValue& out, int64_t tag, int32_t index)
{
    // Whatever the value held is released before its kind and payload are overwritten; afterwards
    // the old payload could no longer be found to release it.
    RValue_Free(&out);
    out.flags = 0;
    out.kind = VALUE_REF;
    out.v64 = int64_t((uint64_t(tag) << 32) | uint64_t(uint32_t(index)));
}

// The same packing as SetRef, returned as a bare number for AddRef, which builds the member value
// itself.
int64_t RefPayload(int64_t tag, int32_t index) { return int64_t((uint64_t(tag) << 32) | uint64_t(uint32_t(index))); }

// A strict handle: an index outside [0, max) or naming an empty slot raises the getter's error.
// *ok is false when it did (the routine stops there).
int32_t Strict(const RValue* args, int i, int64_t tag, int32_t max, bool (*exists)(int32_t), bool* ok)
{
    // Read without the decoder's own range report, so the test below decides and raises a single
    // error that covers both a bad range and an empty slot.
    const int32_t ref = KZGRef(args, i, tag, max, nullptr, true);
    *ok = ref >= 0 && ref < max && exists(ref);
    // The position is printed counting from 1 and the limit is the table size: asking for system 5
    // in a table of 3 as the first argument reports argument 1, requested 5, max 3.
    if (!*ok)
        VM_Error("%s argument %d invalid reference to (%s) - requested %d max is %d", Code_CurrentFunctionName(), i + 1,
                 RValue_RefTypeName(tag), ref, max);
    // The decoded index is returned even after a failure, so callers must test *ok and not the
    // returned number.
    return ref;
}

// Never compares the index with a table. It serves the exists and destroy calls, where a stale
// handle is an ordinary input, and the secondary type of part_type_step and part_type_death.
int32_t Lenient(const RValue* args, int i, int64_t tag) { return KZGRef(args, i, tag, 0, nullptr, true); }

// The table size is fetched on every call, so systems created since the last call are within
// range.
int32_t SystemArg(const RValue* args, int i, bool* ok)
{
    return Strict(args, i, kRefTagParticleSystemInstance, ParticleSystem_Count(), ParticleSystem_Exists, ok);
}

// The counterpart of SystemArg for particle types: same rule, with the type table's size and
// existence test.
int32_t TypeArg(const RValue* args, int i, bool* ok)
{
    return Strict(args, i, kRefTagParticleTypeRef, ParticleType_Count(), ParticleType_Exists, ok);
}

// An emitter of the system named by argument 0 (checked against that system's emitter list).
int32_t EmitterArg(const RValue* args, int i, int32_t system, bool* ok)
{
    // An unknown system counts as having no emitters, so the error text would show a max of 0.
    // Callers here come through EMITTER_ARGS, which has already refused such a system.
    const CParticleSystem* s = ParticleSystem_Get(system);
    const int32_t max = s ? s->emitterCount : 0;
    // Unlike Strict, there is no separate bounds test: ParticleEmitter_Exists takes the system and
    // the raw index and decides alone. The max value is only for the decoder and the message.
    const int32_t ref = KZGRef(args, i, kRefTagParticleEmitter, max, nullptr, true);
    *ok = ParticleEmitter_Exists(system, ref);
    if (!*ok)
        VM_Error("%s argument %d invalid reference to (%s) - requested %d max is %d", Code_CurrentFunctionName(), i + 1,
                 RValue_RefTypeName(kRefTagParticleEmitter), ref, max);
    // Returned on failure as well; *ok is the answer to test.
    return ref;
}

// Emission numbers are whole: truncated toward zero.
float WholeNumber(const RValue* args, int i) { return std::trunc(KZGF(args, i)); }

// Colours travel as unsigned 32-bit values; the signed read is only reinterpreted, so -1 becomes
// 0xFFFFFFFF.
uint32_t Colour(const RValue* args, int i) { return uint32_t(KZGI32(args, i)); }

// Used for counts and also for the part_*_exists answers, which are therefore the reals 1.0 and
// 0.0 and not booleans.
void SetNumber(RValue& result, double d) { RValue_SetReal(&result, d); }

}  // namespace

// ---- layer arguments ---------------------------------------------------------------------------------

int32_t Particle_LayerArgument(const RValue* args, int32_t i)
{
    // Both forms of the argument are looked up in this one room, so a name and an id given in the
    // same call sequence refer to the same set of layers.
    IParticleLayers* L = Particle_GetLayers();
    CRoom* room = L->TargetRoom();
    // The kind of the value alone picks the lookup. The string "5" is searched for as a layer name
    // and is never turned into layer id 5.
    if (RValue_Kind(&args[i]) == VALUE_STRING) {
        const char* name = RValue_StringOrEmpty(&args[i]);
        const int32_t id = L->FindLayerByName(room, name);
        if (id == -1)
            VM_Error("%s invalid argument %d layer name (%s) does not exist", Code_CurrentFunctionName(), i + 1, name);
        // A failed name lookup already yields -1, which is also this routine's failure value, so
        // one return serves both outcomes.
        return id;
    }
    // Decoded without a range report because layer ids are not checked against a table size;
    // GetLayer below is the real test.
    const int32_t id = KZGRef(args, i, kRefTagLayer, 0, nullptr, true);
    ParticleLayerInfo info;
    // Only the return value matters here; the filled-in layer info is dropped.
    if (!L->GetLayer(room, id, &info)) {
        VM_Error("%s invalid argument %d layer ID (%d) does not exist", Code_CurrentFunctionName(), i + 1, id);
        // The failing id itself, say 12, must not be returned: callers recognise failure by -1
        // alone and would go on to use it.
        return -1;
    }
    return id;
}

namespace {

// ---- types ---------------------------------------------------------------------------------------------

#define TYPE_ARG(n)                        \
    BuiltinArgs<n> in(argc, args);         \
    bool ok = false;                       \
    const int32_t t = TypeArg(in.args, 0, &ok); \
    if (!ok) return;

PART_BUILTIN(F_PartTypeCreate)
{
    // The new index goes back tagged as a particle type, the same tag TypeArg asks for when the
    // script passes the handle in again.
    SetRef(result, kRefTagParticleTypeRef, ParticleType_Create());
}

PART_BUILTIN(F_PartTypeDestroy)
{
    // TYPE_ARG declares in, ok and t in this scope and returns after the error if argument 0 is
    // not a live type. The statements after it can rely on t, and may reuse ok for further checks.
    // Destroying is strict for types, so destroying the same type twice raises an error, whereas
    // systems and emitters take the lenient path.
    TYPE_ARG(1)
    ParticleType_Destroy(t);
}

PART_BUILTIN(F_PartTypeExists)
{
    BuiltinArgs<1> in(argc, args);
    // Lenient on purpose: a strict read would raise an error for exactly the handles that should
    // be answered with 0.
    SetNumber(result, ParticleType_Exists(Lenient(in.args, 0, kRefTagParticleTypeRef)) ? 1.0 : 0.0);
}

PART_BUILTIN(F_PartTypeClear)
{
    TYPE_ARG(1)
    ParticleType_Clear(t);
}

PART_BUILTIN(F_PartTypeShape)
{
    TYPE_ARG(2)
    ParticleType_Shape(t, KZGI32(in.args, 1));
}

// Two strict handles are checked in turn, type first. If both are bad, only the type's error is
// raised.
PART_BUILTIN(F_PartTypeSprite)
{
    TYPE_ARG(5)
    const int32_t sprite = Strict(in.args, 1, kRefTagSpriteAsset, Sprite_Count(), Sprite_Exists, &ok);
    // Leaving here means the type keeps its old sprite and flags: nothing is written until both
    // handles have passed.
    if (!ok) return;
    ParticleType_Sprite(t, sprite, KZGB(in.args, 2), KZGB(in.args, 3), KZGB(in.args, 4));
}

PART_BUILTIN(F_PartTypeSubimage)
{
    TYPE_ARG(2)
    ParticleType_Subimage(t, KZGI32(in.args, 1));
}

// Generates a complete built-in from a name and an engine routine, for the setters whose arguments
// are a type followed by four floats. A setter with another shape, such as the orientation one
// with its trailing flag, has to be written out.
#define TYPE_FOUR_FLOATS(fn, routine)                                                                  \
    PART_BUILTIN(fn)                                                                                   \
    {                                                                                                  \
        TYPE_ARG(5)                                                                                    \
        routine(t, KZGF(in.args, 1), KZGF(in.args, 2), KZGF(in.args, 3), KZGF(in.args, 4));            \
    }

// The first name of each pair is the function placed in the registration table below; the second
// is the engine routine it forwards to.
TYPE_FOUR_FLOATS(F_PartTypeSize, ParticleType_Size)
TYPE_FOUR_FLOATS(F_PartTypeSizeX, ParticleType_SizeX)
TYPE_FOUR_FLOATS(F_PartTypeSizeY, ParticleType_SizeY)
TYPE_FOUR_FLOATS(F_PartTypeSpeed, ParticleType_Speed)
TYPE_FOUR_FLOATS(F_PartTypeDirection, ParticleType_Direction)

PART_BUILTIN(F_PartTypeScale)
{
    TYPE_ARG(3)
    ParticleType_Scale(t, KZGF(in.args, 1), KZGF(in.args, 2));
}

PART_BUILTIN(F_PartTypeLife)
{
    TYPE_ARG(3)
    ParticleType_Life(t, KZGI32(in.args, 1), KZGI32(in.args, 2));
}

// Only argument 0 is checked strictly. The second type is read leniently, so a number that names
// no type is handed to the engine without an error being raised here.
PART_BUILTIN(F_PartTypeStep)
{
    TYPE_ARG(3)
    ParticleType_Step(t, KZGI32(in.args, 1), Lenient(in.args, 2, kRefTagParticleTypeRef));
}

// Follows the same rule as part_type_step: the type being changed must exist, the type it refers
// to is passed on as given.
PART_BUILTIN(F_PartTypeDeath)
{
    TYPE_ARG(3)
    ParticleType_Death(t, KZGI32(in.args, 1), Lenient(in.args, 2, kRefTagParticleTypeRef));
}

PART_BUILTIN(F_PartTypeOrientation)
{
    TYPE_ARG(6)
    ParticleType_Orientation(t, KZGF(in.args, 1), KZGF(in.args, 2), KZGF(in.args, 3), KZGF(in.args, 4),
                             KZGB(in.args, 5));
}

PART_BUILTIN(F_PartTypeGravity)
{
    TYPE_ARG(3)
    ParticleType_Gravity(t, KZGF(in.args, 1), KZGF(in.args, 2));
}

PART_BUILTIN(F_PartTypeColourMix)
{
    TYPE_ARG(3)
    ParticleType_ColourMix(t, Colour(in.args, 1), Colour(in.args, 2));
}

// The six components are separate signed integers, not packed colours, so they are read directly
// and not through Colour. The HSV version works the same way.
PART_BUILTIN(F_PartTypeColourRGB)
{
    TYPE_ARG(7)
    ParticleType_ColourRGB(t, KZGI32(in.args, 1), KZGI32(in.args, 2), KZGI32(in.args, 3), KZGI32(in.args, 4),
                           KZGI32(in.args, 5), KZGI32(in.args, 6));
}

PART_BUILTIN(F_PartTypeColourHSV)
{
    TYPE_ARG(7)
    ParticleType_ColourHSV(t, KZGI32(in.args, 1), KZGI32(in.args, 2), KZGI32(in.args, 3), KZGI32(in.args, 4),
                           KZGI32(in.args, 5), KZGI32(in.args, 6));
}

PART_BUILTIN(F_PartTypeColour1)
{
    TYPE_ARG(2)
    ParticleType_Colour1(t, Colour(in.args, 1));
}

PART_BUILTIN(F_PartTypeColour2)
{
    TYPE_ARG(3)
    ParticleType_Colour2(t, Colour(in.args, 1), Colour(in.args, 2));
}

PART_BUILTIN(F_PartTypeColour3)
{
    TYPE_ARG(4)
    ParticleType_Colour3(t, Colour(in.args, 1), Colour(in.args, 2), Colour(in.args, 3));
}

PART_BUILTIN(F_PartTypeAlpha1)
{
    TYPE_ARG(2)
    ParticleType_Alpha1(t, KZGF(in.args, 1));
}

PART_BUILTIN(F_PartTypeAlpha2)
{
    TYPE_ARG(3)
    ParticleType_Alpha2(t, KZGF(in.args, 1), KZGF(in.args, 2));
}

PART_BUILTIN(F_PartTypeAlpha3)
{
    TYPE_ARG(4)
    ParticleType_Alpha3(t, KZGF(in.args, 1), KZGF(in.args, 2), KZGF(in.args, 3));
}

PART_BUILTIN(F_PartTypeBlend)
{
    TYPE_ARG(2)
    ParticleType_Blend(t, KZGB(in.args, 1));
}

// ---- systems ---------------------------------------------------------------------------------------------

#define SYSTEM_ARG(n)                              \
    BuiltinArgs<n> in(argc, args);                 \
    bool ok = false;                               \
    const int32_t ps = SystemArg(in.args, 0, &ok); \
    if (!ok) return;

// The asset argument of the creation functions: decoded strictly, and a missing asset raises the
// resource error. *ok is false when it did.
int32_t AssetForCreation(const RValue* args, int i, bool* ok)
{
    // No existence test is given to the decoder here; it is made on the next line so that the
    // failure is worded as a missing resource.
    const int32_t asset = KZGRefCheck(args, i, kRefTagParticleSystemAsset, nullptr, true);
    *ok = ParticleAsset_Exists(asset);
    // This message carries the resource number but no argument position, unlike the one raised by
    // Strict.
    if (!*ok) VM_Error("%s particle system resource %d does not exist", Code_CurrentFunctionName(), asset);
    return asset;
}

// Has two forms chosen by the number of arguments: none makes an empty system, one instantiates a
// designed asset. Its table row has -1 as the argument count, as does part_system_create_layer,
// because the count varies.
PART_BUILTIN(F_PartSystemCreate)
{
    int32_t ps;
    // The raw argument array is used here, so it is read only after argc shows that there is
    // something in it.
    if (argc >= 1) {
        bool ok = false;
        const int32_t asset = AssetForCreation(args, 0, &ok);
        // On a missing asset no system is made and the result is left as it was.
        if (!ok) return;
        // The -1 stands where part_system_create_layer passes a layer id, so no layer is named.
        // The true stands where that function passes its own argument 1.
        ps = ParticleSystem_InstantiateAsset(asset, -1, true, -1, nullptr);
    } else {
        ps = ParticleSystem_Create(-1, true);
    }
    SetRef(result, kRefTagParticleSystemInstance, ps);
}

// Accepts one to three arguments. With one, the flag given to ParticleSystem_Create is false; with
// two, it is argument 1; with three, argument 2 is an asset to instantiate with that same flag.
PART_BUILTIN(F_PartSystemCreateLayer)
{
    BuiltinArgs<3> in(argc, args);
    const int32_t layer = Particle_LayerArgument(in.args, 0);
    // The layer is settled before the asset is looked at, so a bad layer raises only its own error
    // and creates nothing.
    if (layer == -1) return;
    int32_t ps;
    if (argc >= 3) {
        bool ok = false;
        const int32_t asset = AssetForCreation(in.args, 2, &ok);
        if (!ok) return;
        ps = ParticleSystem_InstantiateAsset(asset, layer, KZGB(in.args, 1), -1, nullptr);
    } else {
        // argc, not the decoded value, tells whether the flag was given. Note the default is false
        // here, while part_system_create passes true.
        ps = ParticleSystem_Create(layer, argc >= 2 ? KZGB(in.args, 1) : false);
    }
    SetRef(result, kRefTagParticleSystemInstance, ps);
}

PART_BUILTIN(F_PartSystemDestroy)
{
    BuiltinArgs<1> in(argc, args);
    // Lenient, so destroying a system that is already gone raises no error here; the engine
    // ignores a bad index.
    ParticleSystem_Destroy(Lenient(in.args, 0, kRefTagParticleSystemInstance));
}

PART_BUILTIN(F_PartSystemExists)
{
    BuiltinArgs<1> in(argc, args);
    SetNumber(result, ParticleSystem_Exists(Lenient(in.args, 0, kRefTagParticleSystemInstance)) ? 1.0 : 0.0);
}

PART_BUILTIN(F_PartSystemClear)
{
    // SYSTEM_ARG works like TYPE_ARG: it declares in, ok and ps, and returns after the error when
    // argument 0 is not a live system. This built-in then calls the reset routine, not
    // ParticleSystem_ClearParticles, which belongs to part_particles_clear.
    SYSTEM_ARG(1)
    ParticleSystem_Reset(ps, true);
}

PART_BUILTIN(F_PartSystemDrawOrder)
{
    SYSTEM_ARG(2)
    ParticleSystem_DrawOrder(ps, KZGB(in.args, 1));
}

PART_BUILTIN(F_PartSystemDepth)
{
    // The depth is read as a float, so a fraction such as 10.5 reaches the engine.
    SYSTEM_ARG(2)
    ParticleSystem_SetDepth(ps, KZGF(in.args, 1));
}

PART_BUILTIN(F_PartSystemColour)
{
    SYSTEM_ARG(3)
    ParticleSystem_Colour(ps, Colour(in.args, 1), KZGF(in.args, 2));
}

PART_BUILTIN(F_PartSystemPosition)
{
    SYSTEM_ARG(3)
    ParticleSystem_Position(ps, KZGF(in.args, 1), KZGF(in.args, 2));
}

PART_BUILTIN(F_PartSystemAngle)
{
    SYSTEM_ARG(2)
    ParticleSystem_Angle(ps, KZGF(in.args, 1));
}

PART_BUILTIN(F_PartSystemAutomaticUpdate)
{
    SYSTEM_ARG(2)
    ParticleSystem_AutomaticUpdate(ps, KZGB(in.args, 1));
}

PART_BUILTIN(F_PartSystemAutomaticDraw)
{
    SYSTEM_ARG(2)
    ParticleSystem_AutomaticDraw(ps, KZGB(in.args, 1));
}

PART_BUILTIN(F_PartSystemUpdate)
{
    SYSTEM_ARG(1)
    ParticleSystem_Update(ps);
}

// Draws the system rotated by its angle about its position, whatever its automatic-draw flag, with
// the world matrix put back afterwards.
PART_BUILTIN(F_PartSystemDrawit)
{
    SYSTEM_ARG(1)
    const CParticleSystem* s = ParticleSystem_Get(ps);
    Matrix4x4 saved, m, rotation, world;
    // The current world matrix is needed twice: as the base the system's own transform is combined
    // with, and to restore the state at the end.
    Graphics_GetMatrix(MATRIX_WORLD, &saved);
    Matrix_Identity(&m);
    // Builds "move the position to the origin, rotate, move back". Elements 12 and 13 hold the
    // translation. For a system at (100, 50) turned by half a turn, the translation (-100, -50)
    // becomes (100, 50) after the rotation and (200, 100) after the last step; the point (100, 50)
    // then maps to (-100, -50) + (200, 100), which is itself.
    m.m[12] = -s->x;
    m.m[13] = -s->y;
    Matrix_BuildRotationZ(&rotation, s->angle);
    // The order of the operands matters: the translation must come before the rotation, otherwise
    // the system would turn about the world origin and not about its position.
    Matrix_MultiplyInto(&m, &m, &rotation);
    // Adding to the translation elements equals multiplying by a second translation after the
    // rotation, and saves that multiplication.
    m.m[12] += s->x;
    m.m[13] += s->y;
    // The caller's world transform is applied after the system's own, so a matrix the script has
    // set still moves the whole drawing.
    Matrix_Multiply(&world, &m, &saved);
    Graphics_SetMatrix(MATRIX_WORLD, world);
    // The system gets the same combined matrix as the graphics state, before the draw, so that the
    // two agree.
    ParticleSystem_SetMatrix(ps, world.m);
    // White and 1.0 ask for no extra tint or fading on top of the system's own.
    ParticleSystem_Draw(ps, 0xFFFFFF, 1.0f);
    // Without this, whatever the script draws next would be turned along with the particles. No
    // return lies between the change and this line.
    Graphics_SetMatrix(MATRIX_WORLD, saved);
}

PART_BUILTIN(F_PartSystemGetLayer)
{
    // The layer id is answered as a plain number, not as a tagged layer reference;
    // Particle_LayerArgument accepts layer ids too.
    SYSTEM_ARG(1)
    SetNumber(result, ParticleSystem_GetLayer(ps));
}

PART_BUILTIN(F_PartSystemLayer)
{
    SYSTEM_ARG(2)
    const int32_t layer = Particle_LayerArgument(in.args, 1);
    // An unknown layer has already raised its error; the system stays on the layer it is on.
    if (layer == -1) return;
    ParticleSystem_SetLayer(ps, layer);
}

PART_BUILTIN(F_PartSystemGlobalSpace)
{
    SYSTEM_ARG(2)
    ParticleSystem_GlobalSpace(ps, KZGB(in.args, 1));
}

// ---- info structs ------------------------------------------------------------------------------------------

void AddStructMember(KZObjectBase* into, const char* name, KZObjectBase* member)
{
    // AddValue takes a value and not an object pointer, so the nested struct is wrapped in a
    // temporary one first.
    RValue v;
    RValue_InitObject(&v, member);
    into->AddValue(name, &v, kMember);
}

// Describes a particle type as a new struct. The member names are what scripts read, so renaming
// one breaks those scripts. The values are copies taken now; changing the struct does not change
// the type.
KZObjectBase* TypeInfo(int32_t type)
{
    const CParticleType* t = ParticleType_Get(type);
    KZObjectBase* o = Struct_NewPlain();
    o->AddRef("ind", RefPayload(kRefTagParticleTypeRef, type), kMember);
    // An emitter may refer to a type that does not exist. The struct then holds only "ind", so a
    // script still gets a struct and can see which index was meant.
    if (!t) return o;
    // The index is tagged whatever it holds, so this member is a sprite reference in every case.
    o->AddRef("sprite", RefPayload(kRefTagSpriteAsset, t->sprite), kMember);
    o->AddReal("frame", t->subimage, kMember);
    o->AddBool("animate", t->animate, kMember);
    o->AddBool("stretch", t->stretch, kMember);
    o->AddBool("random", t->random, kMember);
    o->AddReal("shape", t->shape, kMember);
    o->AddReal("size_xmin", t->sizeXMin, kMember);
    o->AddReal("size_xmax", t->sizeXMax, kMember);
    o->AddReal("size_ymin", t->sizeYMin, kMember);
    o->AddReal("size_ymax", t->sizeYMax, kMember);
    o->AddReal("size_xincr", t->sizeXIncr, kMember);
    o->AddReal("size_yincr", t->sizeYIncr, kMember);
    o->AddReal("size_xwiggle", t->sizeXWiggle, kMember);
    o->AddReal("size_ywiggle", t->sizeYWiggle, kMember);
    o->AddReal("xscale", t->xScale, kMember);
    o->AddReal("yscale", t->yScale, kMember);
    o->AddReal("life_min", t->lifeMin, kMember);
    o->AddReal("life_max", t->lifeMax, kMember);
    // The types for death and step go out as plain numbers, unlike "ind", which is a tagged
    // reference.
    o->AddReal("death_type", t->deathType, kMember);
    o->AddReal("death_number", t->deathNumber, kMember);
    o->AddReal("step_type", t->stepType, kMember);
    o->AddReal("step_number", t->stepNumber, kMember);
    o->AddReal("speed_min", t->speedMin, kMember);
    o->AddReal("speed_max", t->speedMax, kMember);
    o->AddReal("speed_incr", t->speedIncr, kMember);
    o->AddReal("speed_wiggle", t->speedWiggle, kMember);
    o->AddReal("dir_min", t->dirMin, kMember);
    o->AddReal("dir_max", t->dirMax, kMember);
    o->AddReal("dir_incr", t->dirIncr, kMember);
    o->AddReal("dir_wiggle", t->dirWiggle, kMember);
    o->AddReal("grav_amount", t->gravAmount, kMember);
    o->AddReal("grav_dir", t->gravDir, kMember);
    o->AddReal("ang_min", t->angMin, kMember);
    o->AddReal("ang_max", t->angMax, kMember);
    o->AddReal("ang_incr", t->angIncr, kMember);
    o->AddReal("ang_wiggle", t->angWiggle, kMember);
    o->AddBool("ang_relative", t->angRelative, kMember);
    // The array counts from 0 and the member names from 1. A double holds every 32-bit colour
    // exactly, so nothing is lost in the conversion.
    o->AddReal("color1", double(t->colour[0]), kMember);
    o->AddReal("color2", double(t->colour[1]), kMember);
    o->AddReal("color3", double(t->colour[2]), kMember);
    o->AddReal("alpha1", t->alpha1, kMember);
    o->AddReal("alpha2", t->alpha2, kMember);
    o->AddReal("alpha3", t->alpha3, kMember);
    o->AddBool("additive", t->additive, kMember);
    return o;
}

// The position is the emitter's place in the list being described and becomes its "ind". For a
// live system that is its slot in the system; for an asset it is only the place in the reported
// list.
KZObjectBase* EmitterInfo(const CParticleEmitter* e, int32_t position)
{
    KZObjectBase* o = Struct_NewPlain();
    o->AddRef("ind", RefPayload(kRefTagParticleEmitter, position), kMember);
    // An unnamed emitter reports an empty string, so scripts can treat the member as a string
    // without a test.
    o->AddString("name", e->name ? e->name : "", kMember);
    o->AddReal("mode", e->mode, kMember);
    o->AddReal("number", e->number, kMember);
    o->AddBool("relative", e->relative, kMember);
    o->AddReal("delay_min", e->delayMin, kMember);
    o->AddReal("delay_max", e->delayMax, kMember);
    o->AddReal("delay_unit", e->delayUnit, kMember);
    o->AddReal("interval_min", e->intervalMin, kMember);
    o->AddReal("interval_max", e->intervalMax, kMember);
    o->AddReal("interval_unit", e->intervalUnit, kMember);
    o->AddReal("xmin", e->xMin, kMember);
    o->AddReal("xmax", e->xMax, kMember);
    o->AddReal("ymin", e->yMin, kMember);
    o->AddReal("ymax", e->yMax, kMember);
    o->AddReal("distribution", e->distribution, kMember);
    o->AddReal("shape", e->shape, kMember);
    o->AddBool("enabled", e->enabled, kMember);
    // Each emitter gets its own nested type struct, even when two emitters share one type.
    AddStructMember(o, "parttype", TypeInfo(e->particleType));
    return o;
}

// "emitters": an array of emitter structs, or the number 0 when there are none.
void AddEmitters(KZObjectBase* info, const std::vector<const CParticleEmitter*>& emitters)
{
    if (emitters.empty()) {
        info->AddReal("emitters", 0.0, kMember);
        return;
    }
    RValue list;
    Array_MakeValue(&list, info);
    for (size_t e = 0; e < emitters.size(); ++e) {
        RValue v;
        // The same counter gives both the emitter's "ind" and its array slot, so the struct found
        // at emitters[2] carries index 2.
        RValue_InitObject(&v, EmitterInfo(emitters[e], int32_t(e)));
        Array_SetElement(&list, &v, info, int32_t(e));
    }
    // The array is attached once it is complete; scripts never see it half filled.
    info->AddValue("emitters", &list, kMember);
}

// Expects a live system, since the pointer is used without a null test. Both callers have passed
// the index through SystemArg first.
void InstanceInfo(RValue& result, int32_t ps)
{
    const CParticleSystem* s = ParticleSystem_Get(ps);
    KZObjectBase* info = Struct_NewPlain();
    RValue_Free(&result);
    RValue_InitObject(&result, info);  // reachable while its members are made
    // A system need not come from an asset. The name is then empty, as it is for an asset that has
    // none.
    const CParticleSystemAsset* asset = ParticleAsset_Get(s->asset);
    info->AddString("name", asset && asset->name ? asset->name : "", kMember);
    info->AddReal("xorigin", s->x, kMember);
    info->AddReal("yorigin", s->y, kMember);
    info->AddBool("oldtonew", s->oldToNew, kMember);
    info->AddBool("global_space", s->globalSpace, kMember);
    // Copies only the pointers, to give AddEmitters the same list type that AssetInfo builds. The
    // emitters still belong to the system.
    std::vector<const CParticleEmitter*> emitters(s->emitters, s->emitters + s->emitterCount);
    AddEmitters(info, emitters);
}

// Expects an existing asset, which its caller tests. It yields the same members as InstanceInfo,
// so scripts can read either struct with the same code.
void AssetInfo(RValue& result, int32_t index)
{
    const CParticleSystemAsset* a = ParticleAsset_Get(index);
    KZObjectBase* info = Struct_NewPlain();
    RValue_Free(&result);
    RValue_InitObject(&result, info);
    info->AddString("name", a->name ? a->name : "", kMember);
    info->AddReal("xorigin", a->xOrigin, kMember);
    info->AddReal("yorigin", a->yOrigin, kMember);
    // The asset stores an order number and the struct a flag: order 0 reads as true, any other
    // order as false.
    info->AddBool("oldtonew", a->drawOrder == 0, kMember);
    info->AddBool("global_space", a->globalSpace, kMember);
    std::vector<const CParticleEmitter*> emitters;
    // Walks the asset's list from last to first. The test compares k before lowering it, so three
    // entries give 2, 1, 0 and the unsigned counter never goes below zero inside the loop. Entries
    // without a template are skipped and leave no gap: for ids 7, 9, 4 with 9 missing, the list is
    // 4, 7, reported as "ind" 0 and 1.
    for (size_t k = a->emitters.size(); k-- > 0;)
        if (const CParticleEmitter* t = ParticleTemplate_Get(a->emitters[k])) emitters.push_back(t);
    AddEmitters(info, emitters);
}

PART_BUILTIN(F_PartSystemGetInfo)
{
    SYSTEM_ARG(1)
    InstanceInfo(result, ps);
}

// Describes either a live system or a designed asset, depending on the kind of reference it is
// given.
PART_BUILTIN(F_ParticleGetInfo)
{
    BuiltinArgs<1> in(argc, args);
    const RValue* v = &in.args[0];
    // The tag sits in the upper half of the payload, as packed by SetRef. Only a real system
    // reference takes this branch; a plain number 3 is taken as an asset index, even when a live
    // system 3 exists.
    if (RValue_Kind(v) == VALUE_REF && int64_t(uint64_t(v->v64) >> 32) == kRefTagParticleSystemInstance) {
        bool ok = false;
        const int32_t ps = SystemArg(in.args, 0, &ok);
        if (ok) InstanceInfo(result, ps);
        return;
    }
    const int32_t asset = KZGRefCheck(in.args, 0, kRefTagParticleSystemAsset, ParticleAsset_Exists);
    // The decoder hands back an index even for a missing asset, so existence is tested again
    // before AssetInfo uses the pointer. Otherwise the result is left untouched.
    if (ParticleAsset_Exists(asset)) AssetInfo(result, asset);
}

// Asks about designed assets, not live systems, and answers with a true boolean, unlike
// part_system_exists with its 1.0 or 0.0.
PART_BUILTIN(F_ParticleExists)
{
    BuiltinArgs<1> in(argc, args);
    const int32_t asset = KZGRefCheck(in.args, 0, kRefTagParticleSystemAsset, nullptr, true);
    RValue_SetBool(&result, ParticleAsset_Exists(asset));
}

// ---- emitters ----------------------------------------------------------------------------------------------

#define EMITTER_ARGS(n)                                 \
    SYSTEM_ARG(n)                                       \
    const int32_t em = EmitterArg(in.args, 1, ps, &ok); \
    if (!ok) return;

PART_BUILTIN(F_PartEmitterCreate)
{
    // The returned reference holds the emitter's index but not its system. Two systems can give
    // out equal emitter references, which is why the other emitter calls take the system as well.
    SYSTEM_ARG(1)
    SetRef(result, kRefTagParticleEmitter, ParticleEmitter_Create(ps));
}

PART_BUILTIN(F_PartEmitterDestroy)
{
    // Both handles are lenient, so destroying an emitter twice, or one whose system is gone,
    // raises no error here.
    BuiltinArgs<2> in(argc, args);
    ParticleEmitter_Destroy(Lenient(in.args, 0, kRefTagParticleSystemInstance),
                            Lenient(in.args, 1, kRefTagParticleEmitter));
}

PART_BUILTIN(F_PartEmitterDestroyAll)
{
    SYSTEM_ARG(1)
    ParticleEmitter_DestroyAll(ps);
}

PART_BUILTIN(F_PartEmitterEnable)
{
    // EMITTER_ARGS first runs SYSTEM_ARG, then checks argument 1 against that system's own
    // emitters. Past this line both ps and em are valid; a bad system stops the routine before the
    // emitter is read.
    EMITTER_ARGS(3)
    ParticleEmitter_Enable(ps, em, KZGB(in.args, 2));
}

PART_BUILTIN(F_PartEmitterExists)
{
    BuiltinArgs<2> in(argc, args);
    // Both reads are lenient so that a missing system simply answers 0.
    const bool exists = ParticleEmitter_Exists(Lenient(in.args, 0, kRefTagParticleSystemInstance),
                                               Lenient(in.args, 1, kRefTagParticleEmitter));
    SetNumber(result, exists ? 1.0 : 0.0);
}

PART_BUILTIN(F_PartEmitterClear)
{
    EMITTER_ARGS(2)
    ParticleEmitter_Clear(ps, em);
}

PART_BUILTIN(F_PartEmitterRegion)
{
    EMITTER_ARGS(8)
    ParticleEmitter_Region(ps, em, KZGF(in.args, 2), KZGF(in.args, 3), KZGF(in.args, 4), KZGF(in.args, 5),
                           KZGI32(in.args, 6), KZGI32(in.args, 7));
}

PART_BUILTIN(F_PartEmitterBurst)
{
    EMITTER_ARGS(4)
    const int32_t t = TypeArg(in.args, 2, &ok);
    // The third handle is also settled before anything is emitted, so a bad type leaves the system
    // unchanged.
    if (!ok) return;
    // The count is truncated but stays signed: 2.9 becomes 2 and -2.9 becomes -2.
    ParticleEmitter_Burst(ps, em, t, WholeNumber(in.args, 3));
    Particle_ReportRefused();
}

PART_BUILTIN(F_PartEmitterStream)
{
    EMITTER_ARGS(4)
    const int32_t t = TypeArg(in.args, 2, &ok);
    if (!ok) return;
    // Uses the same truncated, signed count as part_emitter_burst.
    ParticleEmitter_Stream(ps, em, t, WholeNumber(in.args, 3));
}

// Units 0 (seconds) and 1 (frames); anything else, negatives included, is refused before the setter.
bool UnitArg(const RValue* args, int i, int32_t* unit)
{
    *unit = KZGI32(args, i);
    // Viewed as unsigned, -1 becomes 4294967295, so a single comparison refuses negatives as well
    // as 2 and above.
    if (uint32_t(*unit) > 1u) {
        VM_Error("%s invalid argument %d expecting a time source unit", Code_CurrentFunctionName(), i + 1);
        // The unit has already been written at this point, so callers must go by the return value.
        return false;
    }
    return true;
}

PART_BUILTIN(F_PartEmitterDelay)
{
    EMITTER_ARGS(5)
    int32_t unit;
    // The unit is the last argument but is checked first, so a wrong one leaves the emitter's
    // delay as it was.
    if (!UnitArg(in.args, 4, &unit)) return;
    ParticleEmitter_Delay(ps, em, KZGF(in.args, 2), KZGF(in.args, 3), unit);
}

PART_BUILTIN(F_PartEmitterInterval)
{
    EMITTER_ARGS(5)
    int32_t unit;
    // Checked ahead of the setter for the same reason as in part_emitter_delay.
    if (!UnitArg(in.args, 4, &unit)) return;
    ParticleEmitter_Interval(ps, em, KZGF(in.args, 2), KZGF(in.args, 3), unit);
}

PART_BUILTIN(F_PartEmitterRelative)
{
    EMITTER_ARGS(3)
    ParticleEmitter_Relative(ps, em, KZGB(in.args, 2));
}

// ---- particles -------------------------------------------------------------------------------------------------

PART_BUILTIN(F_PartParticlesCreate)
{
    SYSTEM_ARG(5)
    const int32_t t = TypeArg(in.args, 3, &ok);
    // The type comes after the coordinates in the argument list, yet both handles are checked
    // before any other argument is read. The count is an integer here, not the truncated float of
    // the emitter calls.
    if (!ok) return;
    ParticleSystem_CreateParticles(ps, KZGF(in.args, 1), KZGF(in.args, 2), t, KZGI32(in.args, 4));
}

PART_BUILTIN(F_PartParticlesCreateColour)
{
    // The colour takes position 4 and moves the count to position 5, compared with
    // part_particles_create.
    SYSTEM_ARG(6)
    const int32_t t = TypeArg(in.args, 3, &ok);
    if (!ok) return;
    ParticleSystem_CreateParticlesColour(ps, KZGF(in.args, 1), KZGF(in.args, 2), t, Colour(in.args, 4),
                                         KZGI32(in.args, 5));
}

PART_BUILTIN(F_PartParticlesBurst)
{
    SYSTEM_ARG(4)
    const int32_t asset = KZGRefCheck(in.args, 3, kRefTagParticleSystemAsset, ParticleAsset_Exists);
    // Burst takes a whole asset and no particle type. A missing asset ends the call here with
    // nothing spawned.
    if (!ParticleAsset_Exists(asset)) return;
    ParticleSystem_BurstAsset(ps, KZGF(in.args, 1), KZGF(in.args, 2), asset);
}

PART_BUILTIN(F_PartParticlesClear)
{
    // Calls the particle-only routine, where part_system_clear calls the reset routine.
    SYSTEM_ARG(1)
    ParticleSystem_ClearParticles(ps);
}

PART_BUILTIN(F_PartParticlesCount)
{
    SYSTEM_ARG(1)
    SetNumber(result, ParticleSystem_ParticleCount(ps));
}

// ---- legacy effects ------------------------------------------------------------------------------------------

PART_BUILTIN(F_EffectCreateBelow)
{
    // The effect calls name no system or type, so there is no handle to check and the arguments go
    // straight to the engine.
    BuiltinArgs<5> in(argc, args);
    Effect_CreateBelow(KZGI32(in.args, 0), KZGF(in.args, 1), KZGF(in.args, 2), KZGI32(in.args, 3), Colour(in.args, 4));
}

PART_BUILTIN(F_EffectCreateAbove)
{
    BuiltinArgs<5> in(argc, args);
    Effect_CreateAbove(KZGI32(in.args, 0), KZGF(in.args, 1), KZGF(in.args, 2), KZGI32(in.args, 3), Colour(in.args, 4));
}

PART_BUILTIN(F_EffectCreateDepth)
{
    BuiltinArgs<6> in(argc, args);
    // The extra first argument moves the rest along by one place. It is read as an integer, while
    // part_system_depth reads a float.
    Effect_CreateDepth(KZGI32(in.args, 0), KZGI32(in.args, 1), KZGF(in.args, 2), KZGF(in.args, 3), KZGI32(in.args, 4),
                       Colour(in.args, 5));
}

PART_BUILTIN(F_EffectCreateLayer)
{
    BuiltinArgs<6> in(argc, args);
    const int32_t layer = Particle_LayerArgument(in.args, 0);
    // An unknown layer has raised its error already; no effect is created.
    if (layer == -1) return;
    Effect_CreateOnLayer(layer, KZGI32(in.args, 1), KZGF(in.args, 2), KZGF(in.args, 3), KZGI32(in.args, 4),
                         Colour(in.args, 5));
}

PART_BUILTIN(F_EffectClear) { Effect_Clear(); }

// The order is behaviour: compiled code calls built-ins by index.
constexpr BuiltinRow kParticle[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_subimage", F_PartTypeSubimage, 2},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_size_x", F_PartTypeSizeX, 5},
    {"part_type_size_y", F_PartTypeSizeY, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, -1},
    {"part_system_create_layer", F_PartSystemCreateLayer, -1},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_color", F_PartSystemColour, 3},
    {"part_system_colour", F_PartSystemColour, 3},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_angle", F_PartSystemAngle, 2},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1},
    {"part_system_get_layer", F_PartSystemGetLayer, 1},
    {"part_system_layer", F_PartSystemLayer, 2},
    {"part_system_global_space", F_PartSystemGlobalSpace, 2},
    {"part_system_get_info", F_PartSystemGetInfo, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_enable", F_PartEmitterEnable, 3},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"part_emitter_delay", F_PartEmitterDelay, 5},
    {"part_emitter_interval", F_PartEmitterInterval, 5},
    {"part_emitter_relative", F_PartEmitterRelative, 3},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_burst", F_PartParticlesBurst, 4},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"particle_exists", F_ParticleExists, 1},
    {"particle_get_info", F_ParticleGetInfo, 1},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_create_depth", F_EffectCreateDepth, 6},
    {"effect_create_layer", F_EffectCreateLayer, 6},
    {"effect_clear", F_EffectClear, 0},
};
// Catches a row added or removed without changing the count in the header. It cannot notice two
// rows that have been swapped, though that changes the indices just the same. Both spellings of a
// colour function have their own row and so count separately.
static_assert(sizeof(kParticle) / sizeof(kParticle[0]) == kParticleBuiltinCount, "78 particle built-ins");

}  // namespace

// The table is a template argument, so its rows and their number are known at compile time.
void Particle_RegisterBuiltins() { FunctionTable_Register<kParticle>(); }
