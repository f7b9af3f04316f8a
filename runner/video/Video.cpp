/*
 * Plays one video at a time through a single global player. Opening starts the decoder, each tick
 * moves a play clock forward, and each draw decodes until a picture ends past that clock, sending
 * the sound met on the way to an audio queue and the last picture to a buffer and surface.
 * Closing, or reaching the end without looping, just marks the player; the next tick releases
 * decoder and sound and posts the end event. Media times are in 100-ns units, and callers see
 * milliseconds.
 */
#include "runner/video/Video.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "host/video/VideoDecoder.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/sound/AudioInterface.h"

namespace {

constexpr int32_t kSubtypeSocial = 70;
constexpr int32_t kRingSlots = 16;
constexpr int32_t kSlotBytes = 4096;
constexpr int32_t kBufferFast = 3;
constexpr int32_t kBufferFixed = 0;
constexpr int32_t kBufferS16 = 4;

// Opening leads to playing, which alternates with paused; closing lasts until the next Video_Tick
// makes it closed, and a closed player can be opened again.
enum : int32_t { kCreated = 0, kOpening = 1, kPlaying = 2, kPaused = 5, kClosing = 8, kClosed = 9 };

struct VideoAudio {
    int32_t queue = -1;
    int32_t voice = -1;
    double gain = 1.0;
    int32_t ring[kRingSlots];
    // The slot to fill next. Slots are queued in ring order, so while the queue is not full this
    // one is not waiting in it.
    int32_t next = 0;

    VideoAudio()
    {
        for (int32_t& b : ring) b = Buffer_Create(kSlotBytes, kBufferFast, 2);
    }
    ~VideoAudio()
    {
        // The order matters: the voice plays the queue and the queue was handed the ring buffers,
        // so the user goes before what it uses.
        if (voice >= 0 && Audio_SoundIsPlaying(voice)) Audio_SoundStop(voice);
        if (queue >= 0) Audio_QueueFree(queue);
        for (int32_t b : ring) Buffer_Delete(b);
    }
};

struct VideoPlayer {
    std::atomic<int32_t> state{kCreated};
    int64_t duration = 0;
    bool loop = false;
    double appliedVolume = -1.0;
    double volume = 1.0;
    int32_t height = 720, width = 1280;
    bool canSeek = false;
    // Becomes 1 at the first decoded sample, sound or picture; until then Video_Tick holds the
    // play clock at 0.
    int32_t started = 0;
    // Position is the end time of the last picture read, target is the play clock; a new picture
    // is due once target reaches position.
    int64_t position = 0;
    int64_t target = 0;
    std::unique_ptr<CVideoDecoder> reader;
    std::unique_ptr<VideoAudio> audio;
};

std::unique_ptr<VideoPlayer> g_player;
int64_t (*g_elapsed)() = Run_GetStepDelta;
VideoSurfaceServices g_surfaces;
// The frame target of video_draw.
int32_t g_frameSurface = -1, g_frameBuffer = -1, g_frameWidth = -1, g_frameHeight = -1;

void PostType(const char* type)
{
    const DSMapPair pair = {"type", 0, type};
    Async_PostMapEvent(DS_MapCreateFromPairs(1, &pair), kSubtypeSocial);
}

// One audio sample into the play queue: spread over as many free ring slots as it needs (the rest
// is dropped when the queue is full), and the voice started when it is not playing.
void Feed(VideoAudio& a, const CVideoDecoder& d)
{
    const std::vector<uint8_t>& pcm = d.AudioBytes();
    if (pcm.empty()) return;
    // The queue takes its rate and channel layout from the first sample that has data, and keeps
    // them until the audio is destroyed.
    if (a.queue < 0) a.queue = Audio_QueueCreate(kBufferS16, d.AudioRate(), d.AudioChannels() == 1 ? 0 : 1);
    if (a.queue < 0) return;
    size_t at = 0;
    while (at < pcm.size()) {
        // A 10000-byte sample needs three slots, of 4096, 4096 and 1808 bytes; with two free, the
        // last 1808 bytes are dropped.
        if (kRingSlots - Audio_QueueGetNumBuffers(a.queue) <= 0) break;
        const int32_t length = int32_t(std::min<size_t>(kSlotBytes, pcm.size() - at));
        IBuffer* b = Buffer_Get(a.ring[a.next]);
        if (!b) break;
        memcpy(b->Data(), pcm.data() + at, size_t(length));
        b->m_UsedSize = length;
        if (Audio_QueueBuffer(a.queue, a.ring[a.next], 0, length) < 0) break;
        // Advanced after the queue accepted the chunk, so a refused slot is filled again next
        // time.
        a.next = (a.next + 1) % kRingSlots;
        at += size_t(length);
    }
    // A voice that has stopped is replaced by a new one on the same queue, with the stored gain so
    // that the volume carries over.
    if (a.voice < 0 || !Audio_SoundIsPlaying(a.voice)) {
        SoundPlayParams p;
        SoundPlayParams_Init(&p);
        p.sound = a.queue;
        p.priority = 100;
        p.gain = a.gain;
        a.voice = Audio_SoundPlay(p);
    }
}

void FreeFrameTarget()
{
    if (g_frameSurface >= 0 && g_surfaces.free) g_surfaces.free(g_frameSurface);
    if (g_frameBuffer >= 0) Buffer_Delete(g_frameBuffer);
    // A size of -1 matches no real video, so the next Video_Draw builds a new target.
    g_frameSurface = g_frameBuffer = g_frameWidth = g_frameHeight = -1;
}

}  // namespace

void Video_SetSurfaceServices(const VideoSurfaceServices* services)
{
    g_surfaces = services ? *services : VideoSurfaceServices{};
}

void Video_Open(const char* path)
{
    if (!g_player) {
        // Any state but closed refuses a new video, including closing: after Video_Close a tick
        // has to pass before this succeeds.
        g_player = std::make_unique<VideoPlayer>();
    } else if (g_player->state.load() != kClosed) {
        KZ_DEBUG_PRINTF("Please close video player before attempting to play a new one\n");
        return;
    }
    VideoPlayer& p = *g_player;
    p.appliedVolume = -1.0;
    p.volume = 1.0;
    auto reader = std::make_unique<CVideoDecoder>();
    VideoOpenFailure failure;
    if (!reader->Open(path ? path : "", &failure)) {
        KZ_DEBUG_PRINTF("%s Error: %.2X.\n", failure.step.c_str(), unsigned(failure.code));
        if (failure.reader)
            KZ_DEBUG_PRINTF("Failed to get file video source. Error: %.2X.\n", unsigned(failure.code));
        KZ_DEBUG_PRINTF("Video player being freed\n");
        // Dropping the whole player makes the status read 0 and Video_HasEnded -1, and lets the
        // next open start afresh.
        g_player.reset();
        return;
    }
    p.state.exchange(kOpening);
    p.width = reader->Width();
    p.height = reader->Height();
    p.duration = reader->Duration();
    p.canSeek = reader->CanSeek();
    if (reader->HasAudio() && !p.audio) p.audio = std::make_unique<VideoAudio>();
    p.reader = std::move(reader);
    PostType("video_start");
    // With position and target both 0 the first read decodes at once instead of waiting for the
    // clock.
    p.target = 0;
    p.position = 0;
    p.started = 0;
    p.state.exchange(kPlaying);
}

void Video_Close()
{
    if (g_player) g_player->state.exchange(kClosing);
}
void Video_Pause()
{
    // The exchange succeeds from playing alone, so a pause cannot bring a closing or closed player
    // back. A failed exchange overwrites the expected value, hence the local.
    int32_t playing = kPlaying;
    if (g_player) g_player->state.compare_exchange_strong(playing, kPaused);
}
void Video_Resume()
{
    int32_t paused = kPaused;
    if (g_player) g_player->state.compare_exchange_strong(paused, kPlaying);
}
void Video_EnableLoop(bool on)
{
    if (g_player) g_player->loop = on;
}
bool Video_IsLooping() { return g_player && g_player->loop; }

void Video_SetVolume(double v)
{
    if (!g_player || v == g_player->appliedVolume) return;
    g_player->volume = v;
    if (VideoAudio* a = g_player->audio.get()) {
        a->gain = v;
        if (a->voice >= 0 && Audio_SoundIsPlaying(a->voice)) Audio_SoundSetGain(a->voice, float(v), 0);
    }
}

double Video_GetVolume()
{
    if (!g_player || !g_player->audio) return 1.0;
    const VideoAudio& a = *g_player->audio;
    // Also 0 before the first sound has been fed, whatever volume was set.
    if (a.voice < 0 || !Audio_SoundIsPlaying(a.voice)) return 0.0;
    return a.gain;
}

void Video_SeekTo(double ms)
{
    if (!g_player) return;
    VideoPlayer& p = *g_player;
    if (p.canSeek && p.reader) {
        // Milliseconds to 100-ns units; a negative or NaN time seeks to the start and a huge one
        // saturates (the plain cast is undefined outside the target's range).
        const double units = ms * 10000.0;
        // 1500 ms becomes 15000000 units. The comparison is negated so that NaN, which fails every
        // comparison, lands on 0.
        const int64_t at = !(units > 0.0) ? 0 : units >= 9.2e18 ? INT64_MAX : int64_t(units);
        const int r = p.reader->Seek(at);
        if (r != 0) KZ_DEBUG_PRINTF("Error seeking video Error: %.2X.\n", unsigned(r));
    } else {
        KZ_DEBUG_PRINTF("Error seeking video (No capability)\n");
    }
}

double Video_GetDurationMs() { return g_player ? double(g_player->duration) / 10000.0 : 0.0; }
double Video_GetPositionMs() { return g_player ? double(g_player->position) / 10000.0 : 0.0; }
int32_t Video_GetStatus()
{
    if (!g_player) return 0;
    switch (g_player->state.load()) {
        case kOpening: return 1;
        case kPlaying: return 2;
        case kPaused: return 3;
        default: return 0;
    }
}
int32_t Video_GetWidth() { return g_player ? g_player->width : 0; }
int32_t Video_GetHeight() { return g_player ? g_player->height : 0; }
// -1 means ended or no player, 0 means not ended; a closing player still counts as not ended.
int32_t Video_HasEnded() { return !g_player || g_player->state.load() == kClosed ? -1 : 0; }
int32_t Video_GetState() { return g_player ? g_player->state.load() : -1; }

// Returns 1 when a new picture was copied, 2 when the previous one should stay, and 0 when there
// is no player or reader or the destination does not fit.
int32_t Video_ReadFrame(uint8_t* destination, int32_t width, int32_t height)
{
    if (!g_player) return 0;
    VideoPlayer& p = *g_player;
    if (!p.reader) return 0;
    if (p.state.load() == kPaused) return 2;
    // With 40 ms pictures and 16 ms steps, position is 400000 after the first picture; the clock
    // passes 160000 and 320000 without a read, and at 480000 the next picture is decoded.
    if (p.position > p.target) return 2;
    bool kept = false, done = false;
    // A rewind sets the play clock to 0, so the first frame after it ends the read; an end met again
    // in the same read means a whole pass held no frame to show, and looping would never return:
    // that clip ends as one without loop does.
    bool rewound = false;
    while (!done) {
        int64_t time = 0, duration = 0;
        const EVideoSample s = p.reader->Read(&time, &duration);
        // A picture kept before the failure is still delivered below.
        if (s == EVideoSample::Failed) break;
        if (s == EVideoSample::EndOfStream) {
            if (!p.loop || rewound) {
                p.state.exchange(kClosing);
                break;
            }
            const int r = p.reader->Seek(0);
            if (r != 0) KZ_DEBUG_PRINTF("Failed to reset source reader position. Error: %.2X.\n", unsigned(r));
            p.position = 0;
            p.target = 0;
            rewound = true;
            if (r != 0) break;
            continue;
        }
        if (!p.started) p.started = 1;
        if (s == EVideoSample::Video) {
            // Later pictures replace this one while the clock is ahead, so a slow step skips
            // pictures, yet the sound between them is still fed.
            p.position = time + duration;
            kept = true;
            if (p.position > p.target) break;
        } else if (p.audio) {
            Feed(*p.audio, *p.reader);
        }
    }
    if (!kept) return 2;
    // The frame's size is the decoder's: the destination must match it exactly.
    if (!destination || width != p.reader->Width() || height != p.reader->Height()) return 0;
    // Four bytes per pixel, multiplied in 64 bits so the product cannot overflow int32.
    memcpy(destination, p.reader->Pixels(), size_t(int64_t(width) * int64_t(height) * 4));
    return 1;
}

void Video_Tick()
{
    if (!g_player) return;
    VideoPlayer& p = *g_player;
    if (p.volume != p.appliedVolume && p.audio) {
        p.audio->gain = p.volume;
        if (p.audio->voice >= 0 && Audio_SoundIsPlaying(p.audio->voice))
            Audio_SoundSetGain(p.audio->voice, float(p.audio->gain), 0);
    }
    // Microseconds times 10 give 100-ns units. The clock stands still while paused, so resuming
    // goes on from the same picture.
    if (p.state.load() == kPlaying && p.started) p.target += g_elapsed() * 10;
    if (p.state.load() == kClosing) {
        p.state.exchange(kClosed);
        // Destroying the audio stops its voice. The player object itself stays, so its closed
        // state can be reported and Video_Open can reuse it.
        p.audio.reset();
        p.reader.reset();
        PostType("video_end");
    }
}

void Video_SetElapsedSource(int64_t (*elapsedMicroseconds)())
{
    g_elapsed = elapsedMicroseconds ? elapsedMicroseconds : Run_GetStepDelta;
}

void Video_Shutdown()
{
    FreeFrameTarget();
    // The destructors call into the audio and buffer modules, so those must still be running here.
    // No end event is posted.
    g_player.reset();
}

void Video_Draw(double* ended, int32_t* surface, int32_t* second)
{
    *second = -1;
    // Without an exists service, a surface handle is taken to be live.
    const bool exists = g_frameSurface >= 0 && (!g_surfaces.exists || g_surfaces.exists(g_frameSurface));
    if (Video_GetStatus() == 3) {
        *ended = Video_HasEnded();
        *surface = exists ? g_frameSurface : -1;
        return;
    }
    if (Video_HasEnded() == -1) {
        FreeFrameTarget();
        *ended = -1;
        *surface = -1;
        return;
    }
    // A 1x1 target guarantees a buffer even if the video reports no size; otherwise the next step
    // replaces it at once.
    if (g_frameBuffer < 0 || (g_surfaces.create && !exists)) {
        FreeFrameTarget();
        g_frameWidth = g_frameHeight = 1;
        if (g_surfaces.create) g_frameSurface = g_surfaces.create(1, 1);
        g_frameBuffer = Buffer_Create(4, kBufferFixed, 1);
    }
    const int32_t w = Video_GetWidth(), h = Video_GetHeight();
    if (w != 0 && h != 0 && (w != g_frameWidth || h != g_frameHeight)) {
        FreeFrameTarget();
        g_frameWidth = w;
        g_frameHeight = h;
        if (g_surfaces.create) g_frameSurface = g_surfaces.create(w, h);
        g_frameBuffer = Buffer_Create(int32_t(int64_t(w) * h * 4), kBufferFixed, 1);
    }
    // Looked up after the target may have been rebuilt, since rebuilding deletes the old buffer.
    IBuffer* b = Buffer_Get(g_frameBuffer);
    const int32_t r = b ? Video_ReadFrame(b->Data(), g_frameWidth, g_frameHeight) : 0;
    if (r == 0) {
        *ended = -1;
        *surface = -1;
        return;
    }
    // On 2 nothing is uploaded, and the surface keeps the picture it had.
    if (r == 1) {
        b->m_UsedSize = b->Size();
        if (g_frameSurface >= 0) b->SetSurface(g_frameSurface, 0);
    }
    *ended = Video_HasEnded();
    *surface = g_frameSurface;
}

int32_t Video_DrawBuffer() { return g_frameBuffer; }
