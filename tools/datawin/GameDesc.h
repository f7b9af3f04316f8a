// In-memory description of a game, the input of the data-file writer. The JSON reader fills it, and
// tests build it directly. Indices (code, object, sprite, texture ...) are positions in these vectors.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/datawin/ExtensionDesc.h"

namespace kztools {

// Strings of the STRG chunk in table order. Byte code refers to literals by their index here, so
// the pool is part of the game description and is filled while code is assembled.
class CStringPool {
 public:
  uint32_t Intern(const std::string& text);
  const std::vector<std::string>& All() const { return m_list; }
  std::optional<uint32_t> Find(const std::string& text) const;

 private:
  std::vector<std::string> m_list;
  std::map<std::string, uint32_t> m_index;
};

// Variable operands are grouped for the VARI chunk by name and by the class of their scope.
enum class EVarClass : int32_t { Instance = -1, Global = -5, Local = -7 };

struct SVarUse {
  uint32_t pos;  // byte offset of the instruction word inside the code
  std::string name;
  EVarClass cls;
};

struct SFuncUse {
  uint32_t pos;  // byte offset of the instruction word inside the code
  std::string name;
};

struct SCodeEntry {
  std::string name;
  std::vector<uint8_t> bytes;  // instruction words; reference operands hold 0 until the file is laid out
  std::vector<SVarUse> varUses;
  std::vector<SFuncUse> funcUses;
  uint16_t locals = 0;
  uint16_t args = 0;      // low 13 bits of the argument word
  uint16_t flags = 0;     // top 3 bits of the argument word (0..7)
  int32_t sharesWith = -1;  // code index whose instructions this entry runs (a function inside it)
  uint32_t entryOffset = 0; // byte offset of the first instruction to run
  std::string source;       // text written to the debug-information file
  // Code positions: pairs of words (byte offset of an instruction, the position in code points of
  // the start of the assembly line it came from in `source`), one pair where the line changes, in
  // offset order. Written when the game asks for line tables (LINE); the runner maps positions to
  // lines through the source text of the debug-information file.
  std::vector<uint32_t> lines;
};

struct SHeader {
  int formatVersion = 17;
  bool debug = false;  // release byte 0 when true
  std::string configName = "Default";
  std::string projectName = "game";
  std::string displayName = "game";
  uint32_t gameId = 0;
  std::optional<uint32_t> lastInstanceId;  // computed from the rooms when not given
  uint32_t lastTileId = 10000000;
  uint32_t windowWidth = 640;
  uint32_t windowHeight = 480;
  uint32_t windowFlags = 0;
  uint64_t featureMask = ~0ull;
  float gameSpeed = 60.0f;
  std::vector<int32_t> roomOrder;  // empty: every room in index order
};

struct SOptions {
  bool present = true;
  uint64_t flags = (1ull << 4) | (1ull << 9) | (1ull << 29);
  uint32_t windowColour = 0x000000;  // black unless a game asks for another
  std::vector<std::pair<std::string, std::string>> constants;
};

struct SScript {
  std::string name;
  int32_t code = -1;
  bool constructor = false;
};

struct SEvent {
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t code = -1;
};

struct SPhysics {
  bool enabled = false, sensor = false, awake = true, kinematic = false;
  int32_t shape = 1, group = 0;
  float density = 0.5f, restitution = 0.1f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
  std::vector<std::pair<float, float>> vertices;
};

struct SObject {
  std::string name;
  int32_t sprite = -1;
  bool visible = true, managed = false, solid = false, persistent = false;
  int32_t depth = 0;
  int32_t parent = -1;
  int32_t mask = -1;
  SPhysics physics;
  std::vector<SEvent> events;
};

struct SView {
  bool visible = false;
  int32_t viewX = 0, viewY = 0, viewW = 640, viewH = 480;
  int32_t portX = 0, portY = 0, portW = 640, portH = 480;
  int32_t borderH = 32, borderV = 32, speedH = -1, speedV = -1;
  int32_t follow = -1;
};

struct SInstance {
  int32_t x = 0, y = 0;
  int32_t object = -1;
  int32_t id = 0;
  int32_t code = -1;
  float scaleX = 1, scaleY = 1, imageSpeed = 1;
  int32_t imageIndex = 0;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
  int32_t preCreateCode = -1;
};

// Effect property of a layer record: type 0 number, 1 colour ("#AARRGGBB" in byte order
// A, B, G, R lowest first), 2 text; consecutive properties of one name form one parameter.
struct SEffectProperty {
  int32_t type = 0;
  std::string name, value;
};

// Records of an assets layer (type 3).
struct SLegacyTile {
  int32_t x = 0, y = 0, background = -1, sourceX = 0, sourceY = 0, width = 0, height = 0, depth = 0, id = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
};
struct SAssetSprite {
  std::string name;
  int32_t sprite = -1, x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float imageIndex = 0, angle = 0;
};
struct SAssetSequence {
  std::string name;
  int32_t sequence = -1, x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float headPosition = 0, angle = 0;
};
struct SAssetParticles {
  std::string name;
  int32_t system = -1, x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
};
struct SAssetText {
  std::string name;
  int32_t x = 0, y = 0, font = -1;
  float xscale = 1, yscale = 1, angle = 0;
  uint32_t colour = 0xFFFFFFFF;
  float xorigin = 0, yorigin = 0;
  std::string text;
  int32_t alignment = 0;  // horizontal in the low byte, vertical in the next
  float charSpacing = 0, lineSpacing = 0, frameWidth = -1, frameHeight = -1;
  bool wrap = false;
};

// A room layer record: type 1 background (the background fields), 2 instances (instance ids),
// 3 assets (legacy tiles, sprites, sequences, particle systems, texts), 4 tiles (a tilemap of
// tileset x cells, written run-length packed), 6 effect; other types are written with no content.
struct SLayer {
  std::string name;
  int32_t id = 0, type = 2, depth = 0;
  float xoffset = 0, yoffset = 0, hspeed = 0, vspeed = 0;
  bool visible = true;
  bool effectEnabled = true;
  std::string effectType;  // empty: no authored effect
  std::vector<SEffectProperty> effectProperties;
  std::vector<int32_t> instances;
  bool bgVisible = true, bgForeground = false, bgHTiled = false, bgVTiled = false, bgStretch = false;
  int32_t bgSprite = -1, bgSpeedType = 0;
  uint32_t bgColour = 0xFFFFFFFF;
  float bgImageIndex = 0, bgImageSpeed = 0;
  std::vector<SLegacyTile> legacyTiles;
  std::vector<SAssetSprite> sprites;
  std::vector<SAssetSequence> sequences;
  std::vector<SAssetParticles> particleSystems;
  std::vector<SAssetText> texts;
  int32_t tileset = -1, tilesWide = 0, tilesHigh = 0;
  std::vector<uint32_t> tiles;  // tilesWide x tilesHigh cell words, row-major
  std::optional<std::vector<uint8_t>> packedTiles;  // written as they are in place of the packed tiles
};

// The run-length packing of tilemap cells: a header byte with bit 7 set repeats the next word
// (h & 0x7F) + 1 times; with bit 7 clear, (h & 0x7F) words follow as they are.
std::vector<uint8_t> PackTileCells(const std::vector<uint32_t>& cells);

struct SRoom {
  std::string name;
  std::string caption;
  int32_t width = 640, height = 480, speed = 60;
  bool persistent = false;
  int32_t code = -1;
  bool enableViews = false, clearWindow = false, clearDisplay = true;
  bool physics = false;
  float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
  std::vector<SView> views;  // padded to 8 when written
  std::vector<SInstance> instances;
  std::optional<std::vector<int32_t>> creationOrder;  // instance ids; default: instance order
  std::vector<SLayer> layers;
};

struct SPathPoint {
  float x = 0, y = 0, speed = 100;
};

struct SPath {
  std::string name;
  int32_t kind = 0;  // 1 smooth
  bool closed = true;
  int32_t precision = 4;
  std::vector<SPathPoint> points;
};

struct SMoment {
  int32_t time = 0;
  int32_t code = -1;
};

struct STimeline {
  std::string name;
  std::vector<SMoment> moments;
};

struct STexture {
  // Encoded file embedded in TXTR (PNG, GIF, JPEG, fioq, 2zoq, DDS or a "RAW " block); empty: an
  // external texture whose pixels come from a file beside the data file.
  std::vector<uint8_t> image;
  uint32_t width = 0, height = 0;
  uint32_t flags = 0;
  uint32_t count = 0;  // per-texture count (mip levels)
  uint32_t group = 0;  // the page's file number within its texture group
  // An external page's encoded file, written beside the data file under its group's file name
  // (empty: none is written).
  std::vector<uint8_t> pageFile;
};

// A texture group (TGIN). Null texts are written as offset 0.
struct STextureGroup {
  std::string name;
  std::optional<std::string> directory;
  std::optional<std::string> extension;
  int32_t type = 0;  // 0 Default, 1 dynamic
  std::vector<int32_t> textures;  // texture indices (TXTR entries)
  std::vector<int32_t> sprites, fonts, tilesets;
};

// A filter or effect description (FEDS): the effect's name and its JSON text.
struct SEffectDesc {
  std::string name;
  std::string description;
};

struct SPageEntry {
  int16_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  int16_t drawX = 0, drawY = 0, drawW = 0, drawH = 0;
  int16_t frameW = 0, frameH = 0;
  uint16_t texture = 0;
};

// An embedded image (EMBI): a name and a texture page entry (the entry named "fallbacktexture" is
// lent while a page loads).
struct SEmbeddedImage {
  std::string name;
  int32_t entry = 0;  // page entry index
};

// Nine-slice data of an extended sprite record (version 3 and above).
struct SNineSlice {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool enabled = true;
  int32_t tileModes[5] = {0, 0, 0, 0, 0};  // left, top, right, bottom edge, centre
};

struct SSequence;

// A sprite record (SPRT). Version 0 writes the plain record; versions 1-3 the extended record of a
// bitmap sprite with its playback speed (2 and above add a sequence offset: 0, or the sprite's own
// sequence; 3 and above the nine-slice data).
struct SSprite {
  std::string name;
  int32_t width = 1, height = 1;
  int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
  bool transparent = true, smooth = false, preload = true;
  uint32_t bboxMode = 0, collisionKind = 0;
  int32_t originX = 0, originY = 0;
  std::vector<int32_t> frames;  // page entry indices; -1 writes a null entry
  // The plain record with frame count 0 and the real count after it (always so without frames).
  bool zeroCountForm = false;
  uint32_t version = 0;
  float speed = 30.0f;
  uint32_t speedType = 0;
  std::optional<SNineSlice> nineSlice;
  std::shared_ptr<SSequence> sequence;  // version 2 and above: the sprite's own sequence
  // Stored collision masks, each (bboxBottom - bboxTop + 1) rows of ((bboxRight - bboxLeft + 1) + 7)
  // / 8 bytes; one per frame, or one for all frames.
  std::vector<std::vector<uint8_t>> masks;
  // Skeleton sprites (type 2): the JSON and atlas texts; the frames are the atlas pages.
  bool skeleton = false;
  uint32_t skeletonVersion = 3;
  std::string skeletonJson, skeletonAtlas;
  // Vector sprites: type 1 (SWF) or 3 (SVG), the vector format version word and the encoded data
  // (VectorWrite.h); the frames are the page entries the data refer to.
  int32_t vectorType = 0;
  uint32_t vectorVersion = 0;
  std::vector<uint8_t> vectorData;
};

// A tile set (BGND record): an image (a page entry) cut into tiles. Version 2 and up carry the tile
// fields and the frame table (tile t, frame f at t x frameCount + f; empty: every tile shows itself).
struct STileset {
  std::string name;
  bool transparent = false, smooth = false, preload = true;
  int32_t pageEntry = -1;  // page entry index; -1 writes none
  uint32_t version = 2;
  int32_t tileWidth = 16, tileHeight = 16, separatorX = 0, separatorY = 0, columns = 1;
  int32_t frameCount = 1, tileCount = 1, collisionSprite = -1;
  int64_t frameLength = 0;  // microseconds
  std::vector<uint32_t> frames;
};

// Asset tags (TAGS chunk), written only when present. Every text is stored once (in STRG), so the
// tags of the asset records point at the same texts as the tag table.
struct STagAsset {
  int32_t key = 0;  // (asset type << 24) | asset index
  std::vector<std::string> tags;
};
struct STags {
  bool present = false;
  uint32_t version = 1;
  std::vector<std::string> tags;
  std::vector<STagAsset> assets;
};

// Language tables (LANG chunk), written only when present.
struct SLanguage {
  std::string name;
  std::string region;
  std::vector<std::string> texts;  // one per entry
};
struct SLanguages {
  bool present = false;
  std::vector<std::string> entries;
  std::vector<SLanguage> languages;
};

// Animation curves (ACRV chunk), written only when there are curves. Entry i becomes the curve
// with asset index i; an absent entry is written as offset 0 (the runner makes an empty curve).
struct SCurvePoint {
  float x = 0, value = 0;
  float inX = 0, inY = 0, outX = 0, outY = 0;  // bezier handles (offsets from the point)
};
struct SCurveChannel {
  std::string name;        // empty: no name (offset 0)
  int32_t type = 0;        // 0 linear, 1 smooth, 2 bezier
  int32_t iterations = 16;
  std::vector<SCurvePoint> points;
};
struct SAnimCurve {
  bool absent = false;
  std::string name;        // empty: no name (offset 0)
  std::vector<SCurveChannel> channels;
};

// Sequences (SEQN chunk), written only when there are sequences. A track's model is one of the
// runner's track model names ("GraphicTrack", "RealTrack", ...); it is stored with a two-character
// prefix. The key fields used depend on the track's model (see Chunk_WriteSEQN).
struct SSeqKey {
  int32_t channel = 0;
  // graphic: sprite; instance: object; particle: system; sequence: sequence; sprite frames: image;
  // bool: value; audio: sound; text: font.
  int32_t value = -1;
  std::string text;          // string and text keys; empty: none (offset 0)
  int32_t emitter = -1, mode = 0;      // audio
  int32_t wrap = 0, alignment = 0;     // text
  float real = 0;                      // real and audio effect
  uint32_t colour = 0xFFFFFFFFu;       // colour (red in the lowest byte)
  int32_t curveIndex = -1;             // real, colour, audio effect: a curve of the curve table
  bool embeddedCurve = false;          // ... or this embedded curve
  SAnimCurve curve;
  std::vector<std::string> messages;   // message event keys (an empty text: offset 0)
  std::string eventName;               // moment event keys; empty: no name
};
struct SSeqKeyframe {
  float position = 0, length = 1;
  bool stretch = false, disabled = false;
  std::vector<SSeqKey> keys;
};
struct SSeqTag {
  int32_t kind = 0;         // 0 link (with the track id), 1 invisible, 2 disable, others: nothing
  int32_t linkedTrack = 0;
};
struct SSeqTrack {
  std::string model;        // e.g. "GraphicTrack"
  std::string name;         // empty: no name (offset 0)
  int32_t subType = 0, traits = 0;
  bool inherit = false;
  std::vector<SSeqTag> tags;
  std::vector<SAnimCurve> ownedCurves;  // owned "VXAnimCurve" resources
  std::vector<SSeqTrack> subTracks;
  int32_t interpolation = 1;             // real, colour and audio effect tracks
  std::vector<SSeqKeyframe> keyframes;
};
struct SSeqEvent {
  int32_t kind = 0;
  std::string function;     // empty: no name
};
struct SSequence {
  bool absent = false;      // offset 0 in the record list
  std::string name;
  int32_t loopMode = 0;
  float speed = 30;
  int32_t speedType = 0;
  float length = 60;
  int32_t xOrigin = 0, yOrigin = 0;
  float volume = 1, width = 0, height = 0;
  std::vector<SSeqKeyframe> messageKeyframes;
  std::vector<SSeqTrack> tracks;
  std::vector<SSeqEvent> events;
  std::vector<SSeqKeyframe> momentKeyframes;
};

// A designed particle emitter (PSEM record) together with the particle type it emits. Floats and
// integers go into the record as given; the region is its centre and size.
struct SParticleEmitter {
  bool absent = false;     // offset 0 in the record list
  std::string name;        // empty: no name (offset 0)
  bool enabled = true;
  int32_t mode = 0;        // 0 stream, 1 burst
  float number = 1;
  bool relative = false;
  float delayMin = 0, delayMax = 0;
  int32_t delayUnit = 1;   // 0 seconds, 1 frames
  float intervalMin = 0, intervalMax = 0;
  int32_t intervalUnit = 1;
  int32_t distribution = 0, regionShape = 0;
  float regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
  int32_t sprite = -1;
  int32_t shape = 0;
  float frame = 0;
  bool animate = true, stretch = false, randomFrame = false;
  uint32_t colours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // 0xAABBGGRR
  bool additive = false;
  float lifeMin = 100, lifeMax = 100;
  float xScale = 1, yScale = 1;
  float size[8] = {1, 1, 1, 1, 0, 0, 0, 0};  // x min, x max, y min, y max, x incr, y incr, x wiggle, y wiggle
  float speed[4] = {0, 0, 0, 0};             // min, max, incr, wiggle
  float gravity[2] = {0, 270};               // amount, direction
  float direction[4] = {0, 0, 0, 0};
  float angle[4] = {0, 0, 0, 0};
  bool angleRelative = false;
  int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
};

// A designed particle system (PSYS record): a name, an origin, a draw order, the global-space flag
// and PSEM indices in the designed order (any index, so tests can name missing entries).
struct SParticleSystem {
  bool absent = false;
  std::string name;
  int32_t xOrigin = 0, yOrigin = 0;
  int32_t drawOrder = 0;  // 0 old to new
  bool globalSpace = false;
  std::vector<int32_t> emitters;
};

// Shaders (SHDR chunk), written only when there are some. Entry i is the shader with asset index
// i. With both GLSL sources the entry carries two compiled blobs (ShaderGlsl.h); with only
// "vertex_error" or only "fragment_error" it carries that one offset, read by the runner as the
// stage's compile-error text; with neither it carries no blob.
struct SShader {
  bool absent = false;  // offset 0 in the slot table
  std::string name;
  uint32_t type = 0;    // 1: matrix uniforms are written transposed
  std::string vertex, fragment;
  std::string vertexError, fragmentError;
  std::vector<std::string> attributes;
};

// Sounds (SOND) and audio groups (AGRP); the data of the sounds of group 0 goes into AUDO. Entry i
// of `sounds` is the sound with asset index i; an absent entry is an empty slot (offset 0).
struct SSound {
  bool absent = false;
  std::string name;
  uint32_t kind = 101;        // 100 streamed, 101 uncompressed in memory, 102/103 compressed
  float gain = 1.0f;
  int32_t group = 0;
  float length = -1.0f;       // seconds; -1 when not stored
  std::string file;           // streamed sounds: the file name
  std::vector<uint8_t> data;  // the encoded audio (a RIFF WAVE image); empty: no AUDO entry
};

// Fonts (FONT chunk), written only when there are some. Entry i is the font with asset index i; an
// absent entry is an empty slot (offset 0). The header's format version picks the record layout:
// 17 and above the layout with ascender, SDF spread and line height; below, the older one (integer
// size, no ascender or spread, line height from the glyphs).
struct SFontGlyph {
  uint16_t code = 0;
  int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0, yOffset = 0;
  std::vector<std::pair<int16_t, int16_t>> kerning;  // {preceding code, amount}, sorted by code
};
struct SFont {
  bool absent = false;
  std::string name;       // the asset name
  std::string fontName;   // the family name
  float size = 12.0f;
  bool bold = false, italic = false;
  uint32_t first = 32, last = 127;
  uint32_t charset = 0;
  int32_t antialias = -1;  // the antialias level; -1 writes 0 in the range word (none stored)
  int32_t pageEntry = -1;  // page entry index of the glyph image; -1 none
  float xScale = 1.0f, yScale = 1.0f;
  int32_t ascenderOffset = 0, ascender = 0;
  int32_t sdfSpread = 0;   // above 0: the glyph image holds distance fields
  int32_t lineHeight = 0;  // 0: the runner takes the tallest glyph
  std::vector<SFontGlyph> glyphs;
};

// UI layers (UILR). A length is a value with a unit: 0 undefined, 1 points, 2 percent, 3 auto.
struct SUILength {
  float value = 0;
  uint32_t unit = 0;
};
// The container flex record shared by layers and panels.
struct SUIFlex {
  int32_t alignItems = 4, flexDirection = 0, flexWrap = 0, alignContent = 1;
  float rowGap = 0, columnGap = 0;
  SUILength padding[4];  // left, right, top, bottom
  int32_t justifyContent = 0, direction = 0;
};
// A node under a layer: kind 1 a panel; 3 instance, 4 sequence, 5 sprite, 6 text elements; any other
// kind is written as a bare node header (for readers' tests).
struct SUINode {
  uint32_t kind = 1;
  std::string name;  // panel or element name; empty: none
  // Panels: width, height, min width, min height, max width, max height, left, right, top, bottom,
  // then margin left, right, top, bottom.
  SUILength sizes[14];
  bool clipContent = false;
  int32_t positionType = 1, alignSelf = 0;
  float flexGrow = 0, flexShrink = 0;
  SUIFlex flex;
  std::vector<SUINode> children;
  // Elements.
  int32_t asset = -1;  // object, sequence, sprite or font index
  int32_t x = 0, y = 0;
  float xscale = 1, yscale = 1, angle = 0;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1, imageIndex = 0;
  int32_t speedType = 0;
  std::string text;
  int32_t alignment = 0;
  float originX = 0, originY = 0, charSpacing = 0, lineSpacing = 0, frameWidth = 0, frameHeight = 0;
  bool wrap = false;
  bool flexVisible = true;
  int32_t flexAnchor = 0;
  bool stretchWidth = false, stretchHeight = false, tileH = false, tileV = false, keepAspect = false;
  int32_t instanceId = -1, creationCode = -1, preCreateCode = -1;
};
struct SUILayer {
  std::string name;
  int32_t type = 1;  // 1 GUI space, 2 view space, others plain
  bool visible = true;
  SUIFlex flex;
  std::vector<SUINode> children;
};

struct CGame {
  // Defined once in GameDesc.cpp: the description nests dozens of vector and string types whose
  // copy, move and destroy code every file that holds a CGame would otherwise compile again.
  CGame();
  ~CGame();
  CGame(const CGame&);
  CGame(CGame&&) noexcept;
  CGame& operator=(const CGame&);
  CGame& operator=(CGame&&) noexcept;

  SHeader header;
  SOptions options;
  CStringPool strings;
  std::vector<SCodeEntry> code;
  std::vector<SScript> scripts;
  std::vector<int32_t> globalScripts;  // code indices, in run order
  std::vector<int32_t> gameEndScripts;  // code indices run once by the first game end (VXEN)
  std::vector<SObject> objects;
  std::vector<SRoom> rooms;
  std::vector<SPath> paths;
  std::vector<STimeline> timelines;
  std::vector<STexture> textures;
  std::vector<SPageEntry> pageEntries;
  std::vector<SEmbeddedImage> embeddedImages;  // EMBI is written only when there are some
  std::vector<STextureGroup> textureGroups;    // TGIN is written only when there are some
  std::vector<SEffectDesc> effects;            // FEDS is written only when there are some
  std::vector<SSprite> sprites;
  std::vector<STileset> tilesets;
  std::vector<SExtensionPackage> extensions;  // EXTN is written only when there are packages
  // options.ini beside the data file: section -> ordered key/value pairs; empty means none.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> optionsIni;
  STags tags;
  SLanguages languages;
  std::vector<SAnimCurve> animCurves;
  std::vector<SSequence> sequences;  // SEQN, written only when there are sequences
  std::vector<SParticleEmitter> particleEmitters;  // PSEM, written when there are emitters or systems
  std::vector<SParticleSystem> particleSystems;    // PSYS
  bool lineTables = false;  // LINE: each code entry's line table, for call stacks and error reports
  std::vector<SShader> shaders;
  // With fonts, the three SDF text shaders are added to SHDR after the game's own (SdfShaders.h);
  // false leaves them out.
  bool sdfShaders = true;
  std::vector<SFont> fonts;
  std::vector<SSound> sounds;
  std::vector<std::string> audioGroups;  // default: "audiogroup_default" when there are sounds
  std::vector<SUILayer> uiLayers;        // UILR, written only when there are UI layers
  // SWF vector files (".kzs") written beside the data file: name, bytes.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> vectorFiles;
};

}  // namespace kztools
