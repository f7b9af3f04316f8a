// The start-up splash image: "splash.png" of the game's bundle, shown letterboxed on black for
// five frames (about two seconds) between "IO Init" and the first room, before anything of the
// game is drawn. Never shown headless, and not at all when the bundle has no "splash.png".
//
// The image goes through the graphics back end like any other draw (a texture, an orthographic
// projection, one triangle fan through the vertex batcher), so on the recording null device its
// draws can be inspected.
//
// Main thread only.
#pragma once
#include <cstdint>

// The quad, in back-buffer pixels, that shows an image of w x h letterboxed inside W x H.
struct SplashQuad {
    float x0, y0, x1, y1;
};
SplashQuad Splash_ComputeQuad(int32_t backWidth, int32_t backHeight, int32_t imageWidth, int32_t imageHeight);

// The folder that holds the game's bundled files ("splash.png" is looked up there).
void Splash_SetBundleFolder(const char* folder);
// True when the bundle holds "splash.png".
bool Splash_IsAvailable();
// Whether the start-up splash sequence runs: never headless, and only with "splash.png".
bool Splash_ShouldRun(bool headless);

// frame >= 0: draws the splash into the current frame (the file is read and its texture made on
// the first call); from the second call on, waits 500 ms before counting the call. A negative
// frame frees the file data and the texture. A missing or undecodable image draws nothing.
void Splash_Draw(int32_t frame);
// The start-up sequence: unless headless, with "splash.png" in the bundle and a graphics device:
// linear filtering for the duration, then five times start the frame, clear to opaque black, draw
// the splash, end and present the frame, pump the window's messages and flush the batch; then the
// filter is restored and the image freed. Returns how many frames were shown.
int32_t Splash_Show(bool headless);

// The start-up step "Splash!": the bundle is the folder of the game file; then Splash_Show.
int32_t Splash_RunAtStartup(const char* gameFile, bool headless);

// Calls of Splash_Draw with a non-negative frame since the image was last freed.
int32_t Splash_GetDrawCount();
// The wait between splash frames (milliseconds) and the message pump run after each frame; tests
// pass their own. Null restores the default (Timing_Sleep; the main window's pump).
void Splash_SetHooks(void (*sleepMs)(int32_t ms), int32_t (*pumpMessages)());
