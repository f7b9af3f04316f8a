// Runner-wide state owned by the global built-in variables (score, lives, health, captions, error
// state, the working directory). Start values are set by Variable_Global_ResetGameState.
//
// Main thread only.
#pragma once
#include <cstdint>

struct SharedString;

struct BuiltinGameState {
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    bool showScore = false, showLives = false, showHealth = false;
    bool scoreDisplaySet = false;
    SharedString* captionScore = nullptr;
    SharedString* captionLives = nullptr;
    SharedString* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t transitionKind = 0;
    bool errorOccurred = false;
    SharedString* errorLast = nullptr;
    int32_t fontTexturePageSize = 1024;
};
extern BuiltinGameState g_BuiltinGame;

// The game-start values (score 0, lives -1, transition kind 0, cursor sprite -1, the captions
// "Score: '", "Lives: " and "Health: "); the previous captions and the error text are released.
void Variable_Global_ResetGameState();

// The working directory from the game file's path: the folder part up to and including the last
// '/' (else the last '\\'); "" when the path has no folder. Only the first call of a run counts.
void Variable_BuiltIn_SetWorkingDirectory(const char* gameFilePath);
const char* Variable_BuiltIn_GetWorkingDirectory();
// Forgets the working directory (shutdown; a new run may set it again).
void Variable_BuiltIn_FreeWorkingDirectory();

// Frame statistics the main loop publishes for `fps` and `fps_real`: the frames counted in the
// last whole second, and the microseconds of the last frame's work. Null members read 0.
struct BuiltinFrameStats {
    int32_t (*framesLastSecond)() = nullptr;
    float (*frameRate)() = nullptr;  // fps_real: the overlay's measure of the last whole frame
};
void Variable_BuiltIn_SetFrameStats(const BuiltinFrameStats& stats);

// The application surface's id (0xFEEEDEAD until the surface exists), set by the drawing code.
extern int32_t g_ApplicationSurfaceId;
