/*
 * Keeps the sound records in four tables, finds them by id or name, and turns a record's file
 * image into something playable. The slot a record is stored in fixes its id. AudioAsset_SetImage
 * attaches the bytes and drops what came from the old image; AudioAsset_Prepare then checks the
 * length prefix and, by the record's flags, decodes the stream whole, keeps it compressed or
 * builds a buffer from it. The duration found there limits the loop points, so while it is unknown
 * they can only be clipped. The tables own their records, and AudioAsset_FreeAll deletes them
 * together with their AL buffers.
 */
#include "runner/kzal/main/AudioAsset.h"

#include <cstring>
#include <unordered_map>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/stream/VorbisStream.h"

namespace {

std::vector<AudioAsset*> g_data;
// Runs parallel to g_data: both grow together and a reused slot is overwritten in both, so one
// slot number indexes either.
std::vector<std::string> g_dataNames;
std::unordered_map<std::string, int32_t> g_nameToSlot;
std::vector<AudioAsset*> g_buffers;
std::vector<AudioAsset*> g_queues;
std::vector<AudioAsset*> g_streams;

// Bounds are checked here, so callers may pass any slot, including -1. An empty slot also answers
// null.
AudioAsset* SlotOf(const std::vector<AudioAsset*>& table, int32_t slot)
{
    return slot >= 0 && size_t(slot) < table.size() ? table[size_t(slot)] : nullptr;
}

void FreeTable(std::vector<AudioAsset*>& table)
{
    for (AudioAsset*& a : table) {
        if (a) {
            // The AL buffer goes first because its id is stored only in the record about to be
            // deleted.
            FreeALBuffer(a);
            delete a;
        }
        a = nullptr;
    }
    table.clear();
}

void TakeInfo(AudioAsset* a, const VorbisInfo& info)
{
    // An info without a positive rate changes nothing. Otherwise the rate and channel count are
    // replaced, while a duration that is already known is kept.
    if (info.sampleRate <= 0) return;
    a->sampleRate = uint32_t(info.sampleRate);
    a->channelCount = uint32_t(info.channels);
    if (a->duration < 0.0) a->duration = info.duration;
}

// A buffer owning the whole decoded stream, or 0.
int32_t DecodeWhole(AudioAsset* a, const uint8_t* bytes, uint32_t length)
{
    PcmChunk* chunk = VorbisMemory_DecodeAll(bytes, length);
    if (!chunk) return 0;
    int32_t buffer = 0;
    kzalGenBuffers(1, &buffer);
    kzalBufferData(buffer, uint32_t(chunk->format), chunk->data, int32_t(chunk->used), chunk->sampleRate);
    const bool failed = Audio_CheckALError("Buffering decoded data", __FILE__, "DecodeMemoryStream", __LINE__);
    if (failed || buffer <= 0) {
        // Until the buffer owns the PCM, this path has to release all three: the buffer, the
        // samples and the chunk record.
        if (buffer > 0) kzalDeleteBuffers(1, &buffer);
        KZAL_Free(chunk->data);
        delete chunk;
        return 0;
    }
    // From here the samples belong to the buffer, so only the chunk record is deleted below;
    // freeing chunk->data as well would release memory the buffer owns.
    kzalBufferOwnData(buffer);
    VorbisInfo info;
    info.sampleRate = chunk->sampleRate;
    info.channels = Format_Channels(uint32_t(chunk->format));
    // A frame is 2 bytes per channel: 176400 bytes of stereo are 44100 frames, which at 44100 Hz
    // last 1.0 second. Without a usable rate or channel count the duration stays unknown (-1).
    info.duration = chunk->sampleRate > 0 && info.channels > 0
                        ? double(chunk->used / uint64_t(info.channels * 2)) / double(chunk->sampleRate)
                        : -1.0;
    TakeInfo(a, info);
    delete chunk;
    return buffer;
}

}  // namespace

// ---- Loop points ----

void AudioAsset::SetLoopEnd(double x)
{
    // Zero or a negative end means "play to the end", so it is measured against 0 and not raised
    // to the loop start. With start 2 and duration 10, an end of 1 becomes 2, 12 becomes 10, and
    // -3 becomes 0, which GetLoopEnd reads as 10.
    const double lower = x <= 0.0 ? 0.0 : loopStart;
    const double dur = duration > 0.0 ? duration : 0.0;
    if (duration < 0.0) KZAL_Print(KZAL_LOG_WARNING, "Warning: Asset duration is not currently known - using %f\n", 0.0);
    double v = x;
    if (x < lower) {
        v = lower;
        KZAL_Print(KZAL_LOG_WARNING,
                   "Warning: Loop end (%f) was clipped to %f as it cannot be less than the loop start (%f)\n", x, lower,
                   lower);
    } else if (x > dur) {
        v = dur;
        KZAL_Print(KZAL_LOG_WARNING, "Warning: Loop end (%f) was clipped to %f as it cannot be greater than the duration\n",
                   x, dur);
    }
    loopEnd = v;
}

void AudioAsset::SetLoopStart(double x)
{
    double v = x;
    // The negated test also catches NaN, which would pass a plain x < 0.0.
    if (!(x >= 0.0)) {
        v = 0.0;
        KZAL_Print(KZAL_LOG_WARNING, "Warning: Loop start was clipped to %f as it cannot be negative (%f)\n", 0.0, x);
    } else {
        // The limit is the effective end, which is 0 while the duration is unknown, so any
        // positive start is then stored as 0. To move both points later, set the end first.
        const double end = GetLoopEnd();
        if (x > end) {
            v = end;
            KZAL_Print(KZAL_LOG_WARNING,
                       "Warning: Loop start (%f) was clipped to %f as it cannot be greater than the loop end (%f)\n", x,
                       end, end);
        }
    }
    loopStart = v;
}

double AudioAsset::GetLoopEnd() const
{
    if (duration < 0.0) return 0.0;
    return loopEnd > 0.0 ? loopEnd : duration;
}

// ---- Tables ----

AudioAsset* Audio_FindAsset(int32_t id)
{
    if (id < 0) return nullptr;
    // 200007 splits into table 2 and slot 7, the queue table.
    const int32_t slot = id % 100000;
    switch (id / 100000) {
        case 1: return SlotOf(g_buffers, slot);
        case 2: return SlotOf(g_queues, slot);
        case 3: return SlotOf(g_streams, slot);
        // Voice ids (400001 and up) also land here; they are turned into slot -1 and answer null
        // instead of reaching into the data table.
        default: return SlotOf(g_data, id < 100000 ? id : -1);
    }
}

std::vector<AudioAsset*>& AudioAsset_DataTable() { return g_data; }
std::vector<std::string>& AudioAsset_DataNames() { return g_dataNames; }
std::vector<AudioAsset*>& AudioAsset_BufferTable() { return g_buffers; }
std::vector<AudioAsset*>& AudioAsset_QueueTable() { return g_queues; }
std::vector<AudioAsset*>& AudioAsset_StreamTable() { return g_streams; }

int32_t AudioAsset_FindName(const char* name)
{
    if (!name) return -1;
    auto it = g_nameToSlot.find(name);
    return it == g_nameToSlot.end() ? -1 : it->second;
}

int32_t AudioAsset_AddDataSound(AudioAsset* asset)
{
    // Records are never shifted to close a gap, since the slot is the sound's id.
    size_t slot = 0;
    while (slot < g_data.size() && g_data[slot]) ++slot;
    if (slot == g_data.size()) {
        g_data.push_back(asset);
        g_dataNames.push_back(asset->name);
    } else {
        g_data[slot] = asset;
        g_dataNames[slot] = asset->name;
    }
    // The first sound of a name keeps it: a later duplicate is still reachable by its slot.
    g_nameToSlot.emplace(asset->name, int32_t(slot));
    return int32_t(slot);
}

// Appends to the list without clearing it; the number added equals AudioAsset_CountIds.
void AudioAsset_ListIds(std::vector<int32_t>* out)
{
    const struct {
        const std::vector<AudioAsset*>* table;
        int32_t base;
    } tables[] = {{&g_data, 0}, {&g_buffers, kAudioBufferSoundBase}, {&g_queues, kAudioQueueBase},
                  {&g_streams, kAudioStreamBase}};
    for (const auto& t : tables)
        for (size_t i = 0; i < t.table->size(); ++i)
            if ((*t.table)[i]) out->push_back(t.base + int32_t(i));
}

int32_t AudioAsset_CountIds()
{
    int32_t n = 0;
    for (const auto* table : {&g_data, &g_buffers, &g_queues, &g_streams})
        for (AudioAsset* a : *table) n += a ? 1 : 0;
    return n;
}

void AudioAsset_FreeAll()
{
    FreeTable(g_data);
    FreeTable(g_buffers);
    FreeTable(g_queues);
    FreeTable(g_streams);
    g_dataNames.clear();
    g_nameToSlot.clear();
}

// ---- Data ----

void FreeALBuffer(AudioAsset* a)
{
    // The id is checked with the source layer before deletion. As the field then becomes -1, a
    // second call does nothing.
    if (a->alBuffer > 0 && kzalIsBuffer(a->alBuffer)) kzalDeleteBuffers(1, &a->alBuffer);
    a->alBuffer = -1;
}

void AudioAsset_SetImage(AudioAsset* a, const uint8_t* image, uint64_t capacity)
{
    FreeALBuffer(a);
    a->image = image;
    a->imageCapacity = image ? capacity : 0;
    // This pointer leads into the old image, so it must not outlive it. The new image is stored as
    // a bare pointer: its memory has to stay valid as long as the record uses it, which for a
    // compressed sound includes playback.
    a->compressedData = nullptr;
    a->compressedSize = 0;
}

// The image's first 4 bytes count the bytes that follow; they must lie within what the reader
// vouched for. Then:
//   - decoded on load: the Ogg Vorbis bytes are decoded whole into a buffer that owns the PCM (a
//     failed decode leaves buffer 0);
//   - compressed: the bytes are kept for decoding while playing;
//   both take the duration, rate and channel count from the stream when the data file gave no
//   duration;
//   - otherwise a RIFF WAVE image becomes the sound's buffer; its duration, rate and channel count
//     are taken from it when the data file did not give a duration.
void AudioAsset_Prepare(AudioAsset* a)
{
    if (!a->image || a->streamed) return;
    if (a->imageCapacity < 4) {
        KZAL_LogTextArg("Error: Audio data of %s is cut short\n", a->name.c_str());
        return;
    }
    // The prefix is little-endian: bytes 10 27 00 00 (hex) give 10000.
    const uint32_t length = uint32_t(a->image[0]) | uint32_t(a->image[1]) << 8 | uint32_t(a->image[2]) << 16 |
             uint32_t(a->image[3]) << 24;
    // The 4 is subtracted from the capacity, which was just checked to be at least 4. Adding it to
    // a 32-bit length could wrap: 0xFFFFFFFF + 4 would give 3 and pass. A capacity of 104 admits a
    // length of up to 100.
    if (uint64_t(length) > a->imageCapacity - 4) {
        KZAL_LogTextArg("Error: Audio data of %s is longer than its entry\n", a->name.c_str());
        return;
    }
    const uint8_t* bytes = a->image + 4;
    // Tested before the compressed flag, so a sound with both set is decoded whole here.
    if (a->decompressOnLoad) {
        a->compressedData = bytes;
        a->compressedSize = length;
        KZAL_Print(KZAL_LOG_HINT, "Decoding %s...\n", a->name.c_str());
        a->alBuffer = DecodeWhole(a, bytes, length);
        return;
    }
    if (a->compressed) {
        a->compressedData = bytes;
        a->compressedSize = length;
        if (a->duration < 0.0) {
            VorbisInfo info;
            VorbisMemory_QueryInfo(bytes, length, &info);
            TakeInfo(a, info);
        }
        return;
    }
    const int32_t buffer = Wav_CreateBuffer(bytes, length);
    const bool alError = Audio_CheckALError("Creating buffer from file image", __FILE__, "Prepare", __LINE__);
    // An AL error can be reported although a buffer was made; that buffer is deleted so that it
    // does not leak.
    if (buffer == 0 || alError) {
        if (buffer > 0) {
            int32_t id = buffer;
            kzalDeleteBuffers(1, &id);
        }
        KZAL_LogText("Error: Failed to create AL buffer from file image\n");
        a->alBuffer = -1;
        return;
    }
    a->alBuffer = buffer;
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    // The lock is held while the buffer's fields are read through the pointer into the context.
    // Without a current context the sound keeps its buffer, but the rate, channel count and
    // duration stay as they were.
    HostLock lock(c->lock);
    if (const ALBuffer* b = ALContext_FindBuffer(c, uint32_t(buffer))) {
        a->sampleRate = uint32_t(b->frequency);
        a->channelCount = uint32_t(Format_Channels(b->format));
        if (a->duration < 0.0 && b->frequency > 0) a->duration = double(b->length) / double(b->frequency);
    }
}
