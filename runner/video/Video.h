// The video player: one video at a time, decoded on the main thread when the game asks for a frame
// (host/video/VideoDecoder.h underneath). Pictures come out as RGBA rows; the sound goes through a
// play queue of the audio layer on one voice. The game hears of a start and an end through the
// asynchronous social event (subtype 70) with "type" "video_start" or "video_end".
//
// States: 0 created, 1 opening, 2 playing, 5 paused, 8 closing, 9 closed. Times are in 100-ns
// units inside and in milliseconds at the script interface.
//
// Main thread only.
#pragma once
#include <cstdint>

// video_open: opens and starts (a second open while one is open or closing prints "Please close
// video player before attempting to play a new one\n"). A failed open prints the failing step with
// " Error: %.2X.\n" and its code, then "Video player being freed\n", and leaves no player.
void Video_Open(const char* path);
void Video_Close();               // state 8 from any state
void Video_Pause();               // 2 -> 5
void Video_Resume();              // 5 -> 2
void Video_EnableLoop(bool on);
bool Video_IsLooping();
void Video_SetVolume(double v);
double Video_GetVolume();
void Video_SeekTo(double ms);
double Video_GetDurationMs();
double Video_GetPositionMs();
int32_t Video_GetStatus();        // 0 closed or none, 1 opening, 2 playing, 3 paused
int32_t Video_GetWidth();
int32_t Video_GetHeight();
int32_t Video_HasEnded();         // -1 without a player or when closed, else 0
// 0 failure, 1 a new frame written (width x height x 4 bytes), 2 no new frame.
int32_t Video_ReadFrame(uint8_t* destination, int32_t width, int32_t height);
// Once per frame after the room has been drawn: the volume, the play clock, and a requested close.
void Video_Tick();
// The play clock's source: microseconds elapsed in the last frame (the runner's step delta unless a
// test installs its own; null restores it).
void Video_SetElapsedSource(int64_t (*elapsedMicroseconds)());
// The player's state (tests) and its end (game end).
int32_t Video_GetState();
void Video_Shutdown();

// What video_draw needs of surfaces: installed by the surface module when it starts.
struct VideoSurfaceServices {
    int32_t (*create)(int32_t width, int32_t height) = nullptr;  // a new RGBA8 surface, depth off
    void (*free)(int32_t surface) = nullptr;                      // forced
    bool (*exists)(int32_t surface) = nullptr;
};
void Video_SetSurfaceServices(const VideoSurfaceServices* services);

// The frame target of video_draw: reads a due frame into the frame buffer and its surface. Writes
// the three answers: the end flag (-1 or 0), the frame surface (-1 when none) and -1.
void Video_Draw(double* ended, int32_t* surface, int32_t* second);
// The frame buffer of video_draw (-1 when none): tests read the frame from it.
int32_t Video_DrawBuffer();
