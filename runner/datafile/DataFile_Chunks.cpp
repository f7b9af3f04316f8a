// The chunk dispatcher table: which loader reads which chunk of the data file.
//
// Each module that owns a chunk replaces the `Chunk_NotBuilt` of its row with its own loader (one
// line here, plus the include of its header). The order of rows does not matter; the order of the
// prelude and tail steps does.
#include <vector>

#include "runner/background/Background.h"
#include "runner/code/CodeLink.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/extension/Extension.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/effect/Effects.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/language/Language_Manager.h"
#include "runner/object/Object.h"
#include "runner/object/Timeline.h"
#include "runner/particle/ParticleAsset.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "runner/shader/Shader.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/sound/AudioInterface.h"
#include "runner/tags/TagManager.h"
#include "runner/ui/UILayer.h"

namespace {

// The embedded images, then the particle shapes the game brings its own images for.
bool EMBI_LoadWithShapes(const CChunk& chunk)
{
    const bool ok = EMBI_Load(chunk);
    Particle_FindShapeImages();
    return ok;
}

// First pass: only these chunks are read; everything else is passed over.
ChunkLoaderEntry s_firstPass[] = {
    {"STRG", Strings_LoadChunk, "strings"},
    {"GEN7", Header_FirstPass, "general header"},
    {"GEN8", Header_FirstPass, "general header"},
    {"GENL", Header_FirstPass, "general header"},
    {"CODE", CodeList_LoadChunk, "code list"},
    {"LINE", LineTables_LoadChunk, "code line tables"},
    {"VARI", Chunk_NotBuilt, "variable-reference chains of the compiled-code link"},
    {"EXTN", Extension_LoadChunk, "extension packages"},
};

// Second pass: every tag the runner knows. A tag outside this table fails the load.
std::vector<ChunkLoaderEntry> s_secondPass = {
    {"GEN8", GameHeader_LoadChunk, "general header"},
    {"GLOB", Glob_LoadChunk, "global-initialisation code list"},
    {"FUNC", Chunk_NotBuilt, "function-reference chains of the compiled-code link"},
    {"BGND", Background_LoadChunk, "backgrounds and tilesets"},
    {"SOND", Sound_Load, "sounds"},
    {"CODE", CodeList_Convert, "code list"},
    {"LINE", Chunk_Skip, "code line tables (first pass)"},
    {"NINE", NineSlice_LoadChunk, "nine-slice data"},
    {"TPAG", TexturePages_LoadChunk, "texture page entries"},
    {"LANG", Language_Load, "languages"},
    {"STRG", Chunk_Skip, "strings (first pass)"},
    {"VARI", Chunk_Skip, "variables (first pass)"},
    {"DAFL", Chunk_Skip, "unused"},
    {"EXTN", Chunk_Skip, "extensions (first pass)"},
    {"HELP", Chunk_Skip, "unused"},
    {"RASP", Chunk_Skip, "unused"},
    {"PSPS", Chunk_Skip, "unused"},
    {"STAT", Chunk_Skip, "unused"},
    {"PATH", Path_Load, "paths"},
    {"EMBI", EMBI_LoadWithShapes, "embedded images and particle shapes"},
    {"PSEM", PSEM_Load, "particle emitters"},
    {"ROOM", Room_Load, "rooms"},
    {"VXEN", GameEnd_LoadChunk, "game-end code list"},
    {"TGIN", TGIN_Load, "texture groups"},
    {"TMLN", TimeLine_Load, "timelines"},
    {"SEQN", SEQN_Load, "sequences"},
    {"OPTN", Options_LoadOPTN, "options"},
    {"AUDO", Audio_LoadData, "audio data"},
    {"AGRP", AudioGroup_Load, "audio groups"},
    {"SHDR", Shader_Load, "shaders"},
    {"UILR", UILayer_LoadChunk, "UI layers"},
    {"TXTR", TXTR_Load, "textures"},
    {"FEDS", FilterEffect_Load, "filter effects"},
    {"TAGS", Tags_Load, "asset tags"},
    {"PSYS", PSYS_Load, "particle systems"},
    {"FEAT", Features_LoadChunk, "feature names"},
    {"OBJT", Object_Load, "game objects"},
    {"FONT", Font_LoadChunk, "fonts"},
    {"SCPT", Chunk_NotBuilt, "scripts"},
    {"SPRT", Sprite_LoadChunk, "sprites"},
    {"ACRV", ACRV_Load, "animation curves"},
};

// Resets run at the start of the second pass, in this order. The background, script,
// camera and background-drawing resets join here as their modules arrive (in the order: sprites,
// backgrounds | paths | scripts, fonts, timelines, objects, rooms | options | cameras, background
// drawing).
// The chunk kinds skipped in the current load (each is reported once).
std::vector<uint32_t> s_skippedKinds;

void (*const kLoadPrelude[])() = {
    Sprite_ResetTable,
    // Tile sets point into the data file they came from: a file without BGND must not keep them.
    Background_Clear,
    ParticleAsset_FreeAll,
    Particle_ForgetShapeImages,
    Path_FreeAll,
    Font_ResetTable,
    TimeLine_Init,
    Object_CreateTable,
    Room_Init,
    Options_Reset,
    // Shader records name texts of the data file they came from: a file without SHDR must not keep
    // an earlier file's (the font shaders are looked up by name after every load).
    Shader_FreeAll,
    // UI layers keep texts of the data file they came from.
    UILayer_Clear,
    // With a compiled-code link: the globals' slots and the name tables sized from it, before any
    // chunk of this pass makes a code record.
    Link_PrepareVariables,
};

// Steps after the walk.
void (*const kLoadTail[])() = {
    Texture_SetFallback,
    Font_InitShaders,
    // With a compiled-code link: every variable and function reference of the compiled units gets
    // its slot or index by name, before any unit runs.
    Link_Resolve,
};

const ChunkLoaderEntry* FindEntry(uint32_t tag) {
    for (const ChunkLoaderEntry& e : s_secondPass)
        if (ChunkTag(e.tag) == tag) return &e;
    return nullptr;
}

}  // namespace

ChunkLoader DataFile_FindLoader(uint32_t tag, bool* known) {
    const ChunkLoaderEntry* e = FindEntry(tag);
    *known = e != nullptr;
    return e ? e->load : nullptr;
}

ChunkLoader DataFile_FindFirstPassLoader(uint32_t tag) {
    for (const ChunkLoaderEntry& e : s_firstPass)
        if (ChunkTag(e.tag) == tag) return e.load;
    return nullptr;
}

ChunkLoader DataFile_SetChunkLoader(uint32_t tag, ChunkLoader load) {
    for (ChunkLoaderEntry& e : s_secondPass) {
        if (ChunkTag(e.tag) == tag) {
            ChunkLoader old = e.load;
            e.load = load;
            return old;
        }
    }
    s_secondPass.push_back({{(char)tag, (char)(tag >> 8), (char)(tag >> 16), (char)(tag >> 24), 0}, load, "added"});
    return nullptr;
}

// Only the tags of the first pass have a slot there; the first pass reads nothing else.
ChunkLoader DataFile_SetFirstPassLoader(uint32_t tag, ChunkLoader load) {
    for (ChunkLoaderEntry& e : s_firstPass) {
        if (ChunkTag(e.tag) == tag) {
            ChunkLoader old = e.load;
            e.load = load;
            return old;
        }
    }
    return nullptr;
}

void DataFile_RunLoadPrelude() {
    s_skippedKinds.clear();
    for (auto step : kLoadPrelude)
        if (step) step();
}

void DataFile_RunLoadTail() {
    for (auto step : kLoadTail)
        if (step) step();
}

// A chunk whose loader is not built is skipped, and the output says so once per kind and load: a
// game that needs those assets then shows why they are missing without -debugoutput.
bool Chunk_NotBuilt(const CChunk& chunk) {
    const char* owner = "its module";
    for (const ChunkLoaderEntry& e : s_secondPass)
        if (ChunkTag(e.tag) == chunk.tag) owner = e.owner;
    for (const ChunkLoaderEntry& e : s_firstPass)
        if (ChunkTag(e.tag) == chunk.tag && e.load == Chunk_NotBuilt) owner = e.owner;
    if (DataFile_FirstSkipOfKind(chunk.tag))
        KZ_INFO_PRINTF("Chunk %s (%u bytes) skipped: the loader of %s is not in this runner yet\n", chunk.tagText,
                       chunk.size, owner);
    return true;
}

bool DataFile_FirstSkipOfKind(uint32_t tag) {
    for (uint32_t t : s_skippedKinds)
        if (t == tag) return false;
    s_skippedKinds.push_back(tag);
    return true;
}
