// The SEQN chunk of the data file and the sequence record reader.
//
// Body (little-endian words): u32 (not read), i32 count, count u32 file offsets of sequence records
// (0 for an absent record). A sequence record holds its header, message keyframes, track records
// (each followed by its owned curves, its sub-track records and its keyframe block), event entries
// and moment keyframes, back to back. Texts are file offsets (0 for none).
//
// Every record is read twice by the same walk: the first pass only checks each word, count, text
// offset and model name against the data image and fails naming SEQN and the offset before
// anything is made; the second builds the objects from data that is known to be whole. Counts are
// bounded by the bytes left in the image (every entry takes at least one word), sub-tracks nest at
// most kMaxTrackDepth deep, and curve channels are bounded as the ACRV reader bounds them.
#include "runner/datafile/DataImage.h"
#include "runner/code/Code_Function.h"
#include "runner/gc/GC.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/value/SharedString.h"
#include <cstring>
#include <vector>

namespace {
// Top-level tracks have depth 0 and the test is greater-than, so depth 64 is still read and 65
// fails. This bounds the recursion of ReadTrack.
constexpr int32_t kMaxTrackDepth = 64;
constexpr int32_t kLoadMaxIterations = 65536;
// 4194304 samples for one curve channel, compared with the number worked out from its points and
// iterations before anything is made.
constexpr uint64_t kLoadMaxBakedSamples = 1u << 22;
// Position, value, and two coordinates for each of the two handles: 24 bytes a point.
constexpr uint64_t kPointWords = 6;

struct ModelRow {
    const char* name;
    int32_t type;
};
// Compared in this order; the stored name carries a two-character prefix.
const ModelRow kModels[] = {
    {"RealTrack", TRACK_TYPE_REAL},
    {"GraphicTrack", TRACK_TYPE_GRAPHIC},
    {"InstanceTrack", TRACK_TYPE_INSTANCE},
    {"ParticleTrack", TRACK_TYPE_PARTICLE},
    {"ColourTrack", TRACK_TYPE_COLOUR},
    {"SpriteFramesTrack", TRACK_TYPE_SPRITE_FRAMES},
    {"SequenceTrack", TRACK_TYPE_SEQUENCE},
    {"AudioTrack", TRACK_TYPE_AUDIO},
    {"TextTrack", TRACK_TYPE_TEXT},
    {"GroupTrack", TRACK_TYPE_GROUP},
    {"ClipMaskTrack", TRACK_TYPE_CLIP_MASK},
    {"ClipMask_Mask", TRACK_TYPE_CLIP_MASK_MASK},
    {"ClipMask_Subject", TRACK_TYPE_CLIP_MASK_SUBJECT},
    {"StringTrack", TRACK_TYPE_STRING},
    {"BoolTrack", TRACK_TYPE_BOOL},
    {"AudioEffectTrack", TRACK_TYPE_AUDIO_EFFECT},
};

// These types have no keyframe block in the file, so ReadTrackBody stops after their sub-tracks.
// The list must match the track classes that are constructed without a store.
bool HasNoBlock(int32_t type)
{
    return type == TRACK_TYPE_GROUP || type == TRACK_TYPE_CLIP_MASK || type == TRACK_TYPE_CLIP_MASK_MASK ||
           type == TRACK_TYPE_CLIP_MASK_SUBJECT;
}
// For these types the keyframe block starts with an extra interpolation word, and
// ReadKeyframeBlock casts the track to CSequenceParameterTrack. A type added here must satisfy
// both.
bool IsInterpolated(int32_t type)
{
    return type == TRACK_TYPE_REAL || type == TRACK_TYPE_COLOUR || type == TRACK_TYPE_AUDIO_EFFECT;
}
SequenceKeyClass KeyClassOf(int32_t type)
{
    switch (type) {
    case TRACK_TYPE_GRAPHIC: return KEY_CLASS_GRAPHIC;
    case TRACK_TYPE_AUDIO: return KEY_CLASS_AUDIO;
    case TRACK_TYPE_REAL: return KEY_CLASS_REAL;
    case TRACK_TYPE_COLOUR: return KEY_CLASS_COLOUR;
    case TRACK_TYPE_BOOL: return KEY_CLASS_BOOL;
    case TRACK_TYPE_STRING: return KEY_CLASS_STRING;
    case TRACK_TYPE_SEQUENCE: return KEY_CLASS_SEQUENCE;
    case TRACK_TYPE_SPRITE_FRAMES: return KEY_CLASS_SPRITE_FRAMES;
    case TRACK_TYPE_INSTANCE: return KEY_CLASS_INSTANCE;
    case TRACK_TYPE_TEXT: return KEY_CLASS_TEXT;
    case TRACK_TYPE_PARTICLE: return KEY_CLASS_PARTICLE;
    // Reached only for the audio-effect type: unknown models and the types without a block never
    // get as far as a keyframe block.
    default: return KEY_CLASS_AUDIO_EFFECT;
    }
}
// Words after the channel word of one key record (the embedded curve comes on top).
uint32_t KeyWords(int32_t type)
{
    switch (type) {
    case TRACK_TYPE_AUDIO: return 3;
    case TRACK_TYPE_TEXT: return 4;
    // The value or colour, the embedded-curve flag and the curve index.
    case TRACK_TYPE_REAL:
    case TRACK_TYPE_COLOUR:
    case TRACK_TYPE_AUDIO_EFFECT: return 3;
    default: return 1;
    }
}

// Keeps an absent text as null instead of passing null to String_Dup.
char* Copy(const char* text) { return text ? String_Dup(text) : nullptr; }

// One pass over sequence records: checking (build false) or building (build true, on data that a
// checking pass accepted).
class SeqnReader {
public:
    explicit SeqnReader(bool build) : build_(build) {}

    bool ReadSequence(CSequence* sequence, uint32_t offset);

private:
    bool build_;
    // File offset of the next word to read. It is 64 bits wide so that moving past the 32-bit
    // range shows up in Words instead of wrapping round to a valid offset.
    uint64_t at_ = 0;

    // Returns false so that a reader can report and give up in one return statement.
    bool Fail(const char* what, uint64_t where)
    {
        KZ_ERROR_PRINTF("SEQN chunk: %s at offset %llu lies outside the data file or is corrupt\n", what,
                        (unsigned long long)where);
        return false;
    }
    bool Words(uint32_t* out, uint32_t n, const char* what)
    {
        // The range test comes before the cast to 32 bits. Offset 0 stands for no record, so it is
        // refused as a place to read from.
        if (at_ == 0 || at_ > UINT32_MAX || !DataImage_ReadWords(uint32_t(at_), out, n)) return Fail(what, at_);
        at_ += uint64_t(n) * 4;
        return true;
    }
    bool Word(uint32_t* out, const char* what) { return Words(out, 1, what); }
    bool Text(uint32_t offset, const char** out, const char* what)
    {
        // at_ has already moved past the word, so at_ - 4 names the last word read.
        if (!DataImage_NameChecked(offset, out)) return Fail(what, at_ - 4);
        return true;
    }
    // A count of entries of at least minWords words each that can still fit in the image.
    bool Count(uint32_t count, uint64_t minWords, const char* what)
    {
        // Counts are signed in the file, so a set top bit means a negative number.
        if (int32_t(count) < 0) return Fail(what, at_ - 4);
        // With 100 bytes left and entries of at least 5 words, 5 entries (100 bytes) pass and 6
        // (120 bytes) fail. The minimum keeps the subtraction from going below zero when at_ is
        // past the end. Since counts pass here before they size an allocation, a corrupt one
        // cannot ask for much more memory than the image could justify.
        if (uint64_t(count) * minWords * 4 > uint64_t(DataImage_Size()) - std::min<uint64_t>(at_, DataImage_Size()))
            return Fail(what, at_ - 4);
        return true;
    }

    bool ReadEventKeyframes(IKeyframeStore* store, bool message, float sequenceLength);
    bool ReadCurve(CAnimCurve** out, bool registered);
    bool ReadTrack(CSequenceBaseTrack** out, int32_t depth);
    bool ReadTrackBody(CSequenceBaseTrack* track, const uint32_t header[8], int32_t type, int32_t depth);
    bool ReadKeyframeBlock(CSequenceBaseTrack* track, int32_t type);
    bool ReadKey(CTrackKeyBase* key, int32_t type);
};

// Serves both event stores, whose keyframe headers are alike. Only the channel entries differ: a
// message key has a list of texts, a moment key at most one name. store is null while checking and
// is used only when building.
bool SeqnReader::ReadEventKeyframes(IKeyframeStore* store, bool message, float sequenceLength)
{
    uint32_t count;
    if (!Word(&count, "an event keyframe count") || !Count(count, 5, "an event keyframe count")) return false;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t header[5];
        if (!Words(header, 5, "an event keyframe") || !Count(header[4], 2, "an event keyframe's channel count"))
            return false;
        // With a length of 60, a stored 59.9999 becomes 60, while 59.99 and positions past the end
        // stay as they are.
        float position = DataImage_WordAsFloat(header[0]);
        // A key stored a hair before the end belongs to the end.
        if (sequenceLength > position && position > sequenceLength - 0.0002f) position = sequenceLength;
        KeyChannelMap* map = build_ ? new KeyChannelMap(1) : nullptr;
        for (uint32_t c = 0; c < header[4]; ++c) {
            uint32_t head[2];
            if (!Words(head, 2, "an event key")) return false;
            if (message) {
                if (!Count(head[1], 1, "a message count")) return false;
                // Stays null while checking; the loop below still reads and tests each text, so
                // both passes consume the same words.
                CMessageEventKey* key = nullptr;
                if (build_) {
                    key = new CMessageEventKey();
                    key->channel = int32_t(head[0]);
                    key->eventCount = int32_t(head[1]);
                    key->events = head[1] ? static_cast<char**>(KZ_ALLOC(sizeof(char*) * head[1])) : nullptr;
                }
                for (uint32_t m = 0; m < head[1]; ++m) {
                    uint32_t offset;
                    const char* text;
                    if (!Word(&offset, "a message") || !Text(offset, &text, "a message text")) return false;
                    if (key) key->events[m] = Copy(text);
                }
                if (map) map->Insert(key->channel, key);
            } else {
                const char* text = nullptr;
                // Any positive number here is followed by exactly one name word; zero or less
                // means that no word follows.
                if (int32_t(head[1]) > 0) {
                    uint32_t offset;
                    if (!Word(&offset, "a moment name") || !Text(offset, &text, "a moment name text")) return false;
                }
                if (build_) {
                    auto* key = new CMomentEventKey();
                    key->channel = int32_t(head[0]);
                    key->eventName = Copy(text);
                    map->Insert(key->channel, key);
                }
            }
        }
        // An accepted map belongs to the store. A refused one is still ours and has to be deleted
        // here.
        if (build_ && !store->AddKeyframe(position, 0.0f, header[2] != 0, header[3] != 0, map)) delete map;
    }
    return true;
}

// With registered set the curve comes from the curve table, as for a track's owned curves; without
// it the curve is a free-standing object, as for one embedded in a key. While checking, *out is
// set to null.
bool SeqnReader::ReadCurve(CAnimCurve** out, bool registered)
{
    uint32_t header[2];
    if (!Words(header, 2, "an embedded curve") || !Count(header[1], 4, "a curve's channel count")) return false;
    CAnimCurve* curve = nullptr;
    std::vector<CAnimCurveChannel*> channels;
    if (build_) {
        curve = registered ? AnimCurveManager::AddNewCurve() : new CAnimCurve();
        // The checking pass cannot foresee this failure, because it makes no curves.
        if (!curve) return Fail("a curve (the curve table is full)", at_);
        channels.reserve(header[1]);
    }
    for (uint32_t c = 0; c < header[1]; ++c) {
        uint32_t fields[4];
        const char* name;
        if (!Words(fields, 4, "a curve channel") || !Text(fields[0], &name, "a curve channel's name")) return false;
        const int32_t iterations = int32_t(fields[2]);
        // The channel's four words end at at_, so at_ - 8 is the offset of the iterations word.
        if (iterations < 0 || iterations > kLoadMaxIterations) return Fail("a curve channel's iterations", at_ - 8);
        if (!Count(fields[3], kPointWords, "a curve channel's point count")) return false;
        // n points bound n - 1 segments. The test keeps a count of 0 from wrapping to a huge
        // unsigned number.
        const uint64_t segments = fields[3] > 1 ? uint64_t(fields[3]) - 1 : 0;
        const int32_t type = int32_t(fields[1]);
        // For 5 points and 16 iterations: smooth gives 4 * 16 + 1 = 65 samples, Bezier 4 * 16 * 2
        // + 1 = 129, other types just the 5 points. At 65536 iterations a Bezier channel of 32
        // points still passes (4063233), while 33 points give 4194305, one over the limit.
        const uint64_t baked = type == ANIMCURVE_SMOOTH   ? segments * uint64_t(iterations) + 1
                               : type == ANIMCURVE_BEZIER ? segments * uint64_t(iterations) * 2 + 1
                                                          : uint64_t(fields[3]);
        if (baked > kLoadMaxBakedSamples) return Fail("a curve channel that bakes too many samples", at_ - 16);
        // One range check covers the whole block of points, so the loop below can read through the
        // pointer without further tests.
        const uint8_t* p = DataImage_At(uint32_t(at_), uint64_t(fields[3]) * kPointWords * 4);
        if (!p) return Fail("a curve channel's points", at_);
        at_ += uint64_t(fields[3]) * kPointWords * 4;
        // Must stay after the step over the points: the checking pass has to leave at_ where the
        // building pass does.
        if (!build_) continue;
        auto* channel = new CAnimCurveChannel();
        channels.push_back(channel);
        channel->SetName(name);
        channel->type = type;
        channel->iterations = iterations;
        std::vector<CCurvePoint*> points;
        points.reserve(fields[3]);
        for (uint32_t i = 0; i < fields[3]; ++i, p += kPointWords * 4) {
            auto* point = new CCurvePoint();
            point->posx = DataImage_WordAsFloat(ReadLE32(p));
            point->value = DataImage_WordAsFloat(ReadLE32(p + 4));
            point->inHandleX = DataImage_WordAsFloat(ReadLE32(p + 8));
            point->inHandleY = DataImage_WordAsFloat(ReadLE32(p + 12));
            point->outHandleX = DataImage_WordAsFloat(ReadLE32(p + 16));
            point->outHandleY = DataImage_WordAsFloat(ReadLE32(p + 20));
            point->MarkChanged();
            points.push_back(point);
        }
        channel->SetPoints(points.data(), int32_t(points.size()));
        channel->MarkChanged();
    }
    if (build_) {
        curve->SetChannels(channels.data(), int32_t(channels.size()));
        curve->MarkChanged();
    }
    *out = curve;
    return true;
}

// Success with *out null is possible, both while checking and for a skipped model, so callers test
// the pointer before they keep it.
bool SeqnReader::ReadTrack(CSequenceBaseTrack** out, int32_t depth)
{
    *out = nullptr;
    // Kept for the messages, since at_ moves on as soon as the header is read.
    const uint64_t start = at_;
    if (depth > kMaxTrackDepth) return Fail("a track nested too deep", start);
    uint32_t header[8];
    if (!Words(header, 8, "a track record")) return false;
    const char* model;
    const char* name;
    // The comparison below starts at model + 2, which lies inside the string only when the name
    // has at least two characters.
    if (!DataImage_NameChecked(header[0], &model) || !model || strlen(model) < 2)
        return Fail("a track's model name", start);
    int32_t type = -1;
    for (const ModelRow& row : kModels)
        if (strcmp(model + 2, row.name) == 0) {
            type = row.type;
            break;
        }
    if (!DataImage_NameChecked(header[1], &name)) return Fail("a track's name", start + 4);
    if (type < 0) {
        // A model of no known kind yields no track: its header, tags, owned curves and sub-tracks
        // are consumed without making anything (it is taken to have no keyframe block, as group
        // tracks have none), so the records after it still line up.
        if (build_)
            KZ_DEBUG_PRINTF("SEQN chunk: the track at offset %llu has the unknown model \"%s\" and is skipped\n",
                            (unsigned long long)start, model);
        const bool build = build_;
        // Switched off for the whole body, so sub-tracks of known kinds inside a skipped track are
        // not made either and take no ids. The former value is restored on failure too.
        build_ = false;
        const bool ok = ReadTrackBody(nullptr, header, type, depth);
        build_ = build;
        return ok;
    }
    CSequenceBaseTrack* track = nullptr;
    if (build_) {
        // Made before its body is read, so ids follow the record order with a parent ahead of its
        // sub-tracks. Link tags name tracks by these ids, so creating tracks in another order
        // would make the links point elsewhere.
        track = Sequence_CreateTrack(type);
        if (name) track->SetName(name);
        track->subType = int32_t(header[2]);
        track->traits = int32_t(header[3]);
        track->inheritFlag = header[4] != 0;
    }
    if (!ReadTrackBody(track, header, type, depth)) return false;
    *out = track;
    return true;
}

// What follows a track record's header: tags, owned curves, sub-tracks and the keyframe block (none
// for the kinds without a store and for an unknown model, type -1). track is null while checking.
bool SeqnReader::ReadTrackBody(CSequenceBaseTrack* track, const uint32_t header[8], int32_t type, int32_t depth)
{
    // The three lists have not been read yet, so each count is only tested against the bytes left
    // after the header. A sub-track needs at least the 8 words of its own header.
    if (!Count(header[5], 1, "a track's tag count") || !Count(header[6], 1, "a track's resource count") ||
        !Count(header[7], 8, "a track's sub-track count"))
        return false;
    for (uint32_t i = 0; i < header[5]; ++i) {
        uint32_t kind;
        if (!Word(&kind, "a track tag")) return false;
        TrackTag* tag = nullptr;
        // Only a link tag carries a second word. A kind outside these three consumes its kind word
        // and makes nothing.
        if (kind == TAG_LINK) {
            uint32_t id;
            if (!Word(&id, "a link tag's track id")) return false;
            if (build_) tag = new TagLink(int32_t(id));
        } else if (kind == TAG_INVISIBLE) {
            if (build_) tag = new TagInvisible();
        } else if (kind == TAG_DISABLE) {
            if (build_) tag = new TagDisable();
        }
        // SetTag replaces a tag of the same kind, so the last one in the record wins.
        if (tag) track->SetTag(tag);
    }
    for (uint32_t i = 0; i < header[6]; ++i) {
        uint32_t offset;
        const char* className;
        if (!Word(&offset, "an owned resource") || !Text(offset, &className, "an owned resource's class name"))
            return false;
        // For any other class name only the name word is consumed.
        if (className && strcmp(className, "VXAnimCurve") == 0) {
            CAnimCurve* curve;
            if (!ReadCurve(&curve, true)) return false;
            if (track) track->AddOwnedCurve(curve);
        }
    }
    // Gathered first because the list is built back to front: records A, B, C end up as the list
    // C, B, A. Their ids still follow the record order.
    std::vector<CSequenceBaseTrack*> subTracks;
    for (uint32_t i = 0; i < header[7]; ++i) {
        CSequenceBaseTrack* sub;
        if (!ReadTrack(&sub, depth + 1)) return false;
        if (sub) subTracks.push_back(sub);
    }
    // The sub-track list holds the records in reverse order.
    if (track)
        for (size_t i = subTracks.size(); i-- > 0;) track->AppendSubTrack(subTracks[i]);
    // The keyframe block is stored after the sub-tracks, so their keys have been read before this
    // track's own.
    return type < 0 || HasNoBlock(type) || ReadKeyframeBlock(track, type);
}

bool SeqnReader::ReadKeyframeBlock(CSequenceBaseTrack* track, int32_t type)
{
    // Rounds up to the next word boundary: 101 becomes 104, while 104 stays.
    at_ = (at_ + 3) & ~uint64_t(3);
    IKeyframeStore* store = nullptr;
    if (track) {
        // The keys of a linked track go into the store at the end of its chain. If the target is
        // not registered at this moment, GetLinkedTrack gives null and the keys go into the
        // track's own store.
        CSequenceBaseTrack* linked = track->GetLinkedTrack();
        store = linked ? linked->GetEffectiveKeyframeStore() : track->GetKeyframeStore();
    }
    if (IsInterpolated(type)) {
        uint32_t interpolation;
        if (!Word(&interpolation, "a track's interpolation")) return false;
        if (track) static_cast<CSequenceParameterTrack*>(track)->interpolation = int32_t(interpolation);
    }
    uint32_t count;
    if (!Word(&count, "a keyframe count")) return false;
    // Zero or a negative count ends the block as empty and successful. This has to come before
    // Count, which would fail a negative number.
    if (int32_t(count) < 1) return true;
    if (!Count(count, 5, "a keyframe count")) return false;
    const SequenceKeyClass keyClass = KeyClassOf(type);
    // The channel word plus the type's own words: 5 for a text key, 2 for a graphic key. Embedded
    // curves come on top, so this is a lower bound.
    const uint32_t keyWords = 1 + KeyWords(type);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t header[5];
        if (!Words(header, 5, "a keyframe") || !Count(header[4], keyWords, "a keyframe's channel count")) return false;
        KeyChannelMap* map = build_ ? new KeyChannelMap(1) : nullptr;
        for (uint32_t c = 0; c < header[4]; ++c) {
            CTrackKeyBase* key = build_ ? Sequence_CreateKey(keyClass) : nullptr;
            if (!ReadKey(key, type)) {
                delete map;
                return false;
            }
            // ReadKey has to run first, since it sets the channel that serves as the map key.
            if (map) map->Insert(key->channel, key);
        }
        if (!build_) continue;
        // Words 0 and 1 of the header are floats, 2 and 3 are flags. When the keyframe is not
        // taken, its words have already been consumed, so dropping the map is enough and reading
        // goes on with the next one.
        if (!store || !store->AddKeyframe(DataImage_WordAsFloat(header[0]), DataImage_WordAsFloat(header[1]),
                                          header[2] != 0, header[3] != 0, map)) {
            delete map;
            continue;
        }
        // Done only after the store has accepted the map. The barrier names the store as the
        // holder, because the keys that refer to the table curves now hang from it.
        if (type == TRACK_TYPE_REAL) {
            map->ForEach([&](auto& e) {
                CAnimCurve* curve = static_cast<CRealTrackKey*>(e.value)->GetTableCurve();
                if (curve) GC_WriteBarrier(store, curve);
            });
        }
    }
    return true;
}

bool SeqnReader::ReadKey(CTrackKeyBase* key, int32_t type)
{
    // Sized for the longest key, a text key with 1 + 4 words; it must grow if KeyWords ever
    // returns more than 4.
    uint32_t w[5];
    const uint32_t n = 1 + KeyWords(type);
    if (!Words(w, n, "a key")) return false;
    if (key) key->channel = int32_t(w[0]);
    switch (type) {
    case TRACK_TYPE_STRING: {
        const char* text;
        if (!Text(w[1], &text, "a string key's text")) return false;
        if (key) static_cast<CStringTrackKey*>(key)->value = Copy(text);
        return true;
    }
    case TRACK_TYPE_TEXT: {
        const char* text;
        if (!Text(w[1], &text, "a text key's text")) return false;
        if (key) {
            auto* k = static_cast<CTextTrackKey*>(key);
            k->text = Copy(text);
            // Only the value 1 turns wrapping on; other nonzero words leave it off.
            k->wrap = w[2] == 1;
            k->alignment = int32_t(w[3]);
            k->fontIndex = int32_t(w[4]);
        }
        return true;
    }
    case TRACK_TYPE_AUDIO:
        if (key) {
            auto* k = static_cast<CAudioTrackKey*>(key);
            k->soundIndex = int32_t(w[1]);
            k->emitterIndex = int32_t(w[2]);
            k->playbackMode = int32_t(w[3]);
        }
        return true;
    case TRACK_TYPE_REAL:
    case TRACK_TYPE_COLOUR:
    case TRACK_TYPE_AUDIO_EFFECT: {
        CAnimCurve* curve = nullptr;
        // The curve's data follows the key's words directly, so it has to be read while checking
        // too, before the return for a null key below.
        if (w[2] != 0 && !ReadCurve(&curve, false)) return false;
        if (!key) return true;
        auto* k = static_cast<CCurveTrackKey*>(key);
        // The same word is read as a float for real and audio-effect keys, but kept as 32 raw bits
        // for a colour.
        if (type == TRACK_TYPE_REAL) static_cast<CRealTrackKey*>(key)->value = DataImage_WordAsFloat(w[1]);
        else if (type == TRACK_TYPE_AUDIO_EFFECT) static_cast<CAudioEffectTrackKey*>(key)->value = DataImage_WordAsFloat(w[1]);
        else static_cast<CColorTrackKey*>(key)->colour = w[1];
        k->hasEmbeddedCurve = int32_t(w[2]);
        k->curveIndex = int32_t(w[3]);
        if (curve) k->SetEmbeddedCurve(curve);
        return true;
    }
    default: break;
    }
    // The types left here have a single word after the channel, and it needs no check of its own.
    if (!key) return true;
    const int32_t v = int32_t(w[1]);
    switch (type) {
    case TRACK_TYPE_GRAPHIC: static_cast<CGraphicTrackKey*>(key)->spriteIndex = v; break;
    case TRACK_TYPE_INSTANCE: static_cast<CInstanceTrackKey*>(key)->objectIndex = v; break;
    case TRACK_TYPE_PARTICLE: static_cast<CParticleTrackKey*>(key)->particleSystemIndex = v; break;
    case TRACK_TYPE_SEQUENCE: static_cast<CSequenceTrackKey*>(key)->sequence = v; break;
    case TRACK_TYPE_SPRITE_FRAMES: static_cast<CSpriteFramesTrackKey*>(key)->imageIndex = v; break;
    // Only the low byte counts: 0x100 is read as false, 0x101 as true.
    case TRACK_TYPE_BOOL: static_cast<CBoolTrackKey*>(key)->value = (w[1] & 0xFFu) != 0; break;
    default: break;
    }
    return true;
}

// sequence is null in the checking pass, and each section below is still walked so that its words
// are tested. The sections carry no offsets of their own; each begins where the one before it
// stopped, so their order here is the file format.
bool SeqnReader::ReadSequence(CSequence* sequence, uint32_t offset)
{
    at_ = offset;
    uint32_t h[10];
    if (!Words(h, 10, "a sequence record")) return false;
    const char* name;
    if (!DataImage_NameChecked(h[0], &name)) return Fail("a sequence's name", offset);
    // Needed in both passes, since the event keyframe readers compare positions with it.
    const float length = DataImage_WordAsFloat(h[4]);
    if (sequence) {
        sequence->SetName(name);
        sequence->loopmode = int32_t(h[1]);
        sequence->playbackSpeed = DataImage_WordAsFloat(h[2]);
        sequence->playbackSpeedType = int32_t(h[3]);
        sequence->length = length;
        // The two origins are stored as integers and converted, unlike the volume and sizes after
        // them, whose words already hold floats.
        sequence->xorigin = float(int32_t(h[5]));
        sequence->yorigin = float(int32_t(h[6]));
        sequence->volume = DataImage_WordAsFloat(h[7]);
        sequence->width = DataImage_WordAsFloat(h[8]);
        sequence->height = DataImage_WordAsFloat(h[9]);
    }
    if (!ReadEventKeyframes(sequence ? sequence->messageEventKeyframes : nullptr, true, length)) return false;
    uint32_t trackCount;
    if (!Word(&trackCount, "a track count") || !Count(trackCount, 8, "a track count")) return false;
    // Gathered first for the same reason as sub-tracks: the loop below appends them from the last
    // record to the first.
    std::vector<CSequenceBaseTrack*> tracks;
    for (uint32_t i = 0; i < trackCount; ++i) {
        CSequenceBaseTrack* track;
        if (!ReadTrack(&track, 0)) return false;
        if (track) tracks.push_back(track);
    }
    // The track list holds the records in reverse order.
    if (sequence)
        for (size_t i = tracks.size(); i-- > 0;) sequence->AppendTrack(tracks[i]);
    uint32_t eventCount;
    if (!Word(&eventCount, "an event entry count") || !Count(eventCount, 2, "an event entry count")) return false;
    // Set to zero because the loop below counts up from here.
    if (sequence) sequence->eventFunctionCount = 0;
    for (uint32_t i = 0; i < eventCount; ++i) {
        uint32_t entry[2];
        const char* function;
        if (!Words(entry, 2, "an event entry") || !Text(entry[1], &function, "an event function's name")) return false;
        // An entry without a function name has had its two words consumed and is not counted.
        if (!sequence || !function || !*function) continue;
        int32_t index;
        // Names are looked up at this moment, so the code functions must be known before sequences
        // are built. An entry with event -1 or an unknown function gets no map entry but is still
        // counted, so the count can exceed the size of the map.
        if (int32_t(entry[0]) != -1 && Code_Function_Find(function, &index))
            sequence->eventFunctions.Insert(int32_t(entry[0]), index);
        sequence->eventFunctionCount++;
    }
    return ReadEventKeyframes(sequence ? sequence->momentKeyframes : nullptr, false, length);
}
} // namespace

bool Sequence_CheckRecord(uint32_t offset)
{
    SeqnReader check(false);
    return check.ReadSequence(nullptr, offset);
}

bool Sequence_ReadRecord(CSequence* sequence, uint32_t offset)
{
    // Offset 0 means an absent record: this counts as success and leaves the sequence as it was.
    if (!sequence || offset == 0) return true;
    // Runs the whole check first, so a corrupt record is refused before any field of the sequence
    // changes.
    if (!Sequence_CheckRecord(offset)) return false;
    SeqnReader build(true);
    return build.ReadSequence(sequence, offset);
}

bool SEQN_Load(const CChunk& chunk)
{
    uint32_t count = 0;
    // The count sits at byte 4 and the offsets start at byte 8, so a count of 3 needs bytes 8 to
    // 19. The limit on count keeps the int32_t index below from overflowing.
    if (!chunk.U32(4, &count) || count > 0x7FFFFFFFu || !chunk.Has(8, uint64_t(count) * 4)) {
        KZ_ERROR_PRINTF("SEQN chunk at offset %u: the sequence count does not fit the chunk's %u bytes\n",
                        chunk.fileOffset, chunk.size);
        return false;
    }
    // A separate loop over the whole table, so that one corrupt record fails the load before the
    // first sequence is made.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadLE32(chunk.data + 8 + 4 * uint64_t(i));
        if (offset != 0 && !Sequence_CheckRecord(offset)) return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Made for an absent record too, so that each table position has its sequence and later
        // ones keep their numbers.
        CSequence* sequence = SequenceManager::CreateSequence();
        const uint32_t offset = ReadLE32(chunk.data + 8 + 4 * uint64_t(i));
        if (offset != 0) {
            // A new reader for each record; ReadSequence sets its position from the offset.
            SeqnReader build(true);
            build.ReadSequence(sequence, offset);
        }
        sequence->index = int32_t(i);
        sequence->fromDataFile = true;
    }
    return true;
}
