// Start-up, game-end and shutdown steps of modules that are not part of the runner yet. The runner's
// life calls every step at its fixed place; each is a hook that does nothing while its module is
// missing, and the module installs its routine when it lands (one assignment in its set-up), so the
// order of the steps never has to be edited again.
//
// Main thread only.
#pragma once

using RunModuleStep = void (*)();

struct RunModuleHooks {
    // Pre-initialisation, in this order.
    RunModuleStep tileNotificationInit = nullptr;  // tile-notification stubs' state
    RunModuleStep tempFolderInit = nullptr;        // the temporary folder
    RunModuleStep primitivesInit = nullptr;        // drawing primitives' state
    RunModuleStep wallpaperInit = nullptr;         // live-wallpaper module
    RunModuleStep viewportTableInit = nullptr;     // the window's view-port table
    RunModuleStep particlesInit = nullptr;         // particle module
    RunModuleStep highscoreInit = nullptr;         // high-score table
    RunModuleStep cameraBuiltinsInit = nullptr;    // camera built-ins
    // Initialisation.
    RunModuleStep tilesetInitTextures = nullptr;   // "Tileset_InitTextures()"
    RunModuleStep spriteInitTextures = nullptr;    // "Sprite_InitTextures()"
    RunModuleStep particleCreateTextures = nullptr; // "Part Create Textures"
    RunModuleStep audioPostStatusEvent = nullptr;  // after Run_Start
    RunModuleStep skeletonErrorsReport = nullptr;  // skeleton load errors, last
    // Game start and end.
    RunModuleStep effectsInit = nullptr;           // effects manager, at each game start
    RunModuleStep cursorReset = nullptr;           // game end, after the extensions' finalisation
    RunModuleStep soundsStopAll = nullptr;
    RunModuleStep textureGroupsRelease = nullptr;
    RunModuleStep effectsReset = nullptr;
    RunModuleStep roomEndInput = nullptr;          // input's room end
    RunModuleStep roomEndParticles = nullptr;      // particles' room end
    RunModuleStep roomStartParticles = nullptr;    // particles' room start
    // After the main loop.
    RunModuleStep inputEnd = nullptr;              // IO_End
    RunModuleStep profilerDumpAtExit = nullptr;
    // Shutdown, in this order.
    RunModuleStep gesturesFree = nullptr;
    RunModuleStep socketsCloseAll = nullptr;
    RunModuleStep animCurvesFree = nullptr;
    RunModuleStep highscoreSave = nullptr;
    RunModuleStep motionGridsFree = nullptr;
    RunModuleStep camerasFree = nullptr;           // every camera, the rooms' included
    RunModuleStep particlesFree = nullptr;
    RunModuleStep spritesFree = nullptr;
    RunModuleStep tempFolderDelete = nullptr;
    RunModuleStep vertexBuffersFree = nullptr;
    RunModuleStep backgroundsFree = nullptr;
    RunModuleStep fontsFree = nullptr;
    RunModuleStep textureGroupsFree = nullptr;
    RunModuleStep fileSlotsCloseAll = nullptr;
    RunModuleStep profilerFree = nullptr;
    RunModuleStep audioQuit = nullptr;             // runs before the game data is unloaded: sounds play from its image
    RunModuleStep buffersFree = nullptr;
    RunModuleStep dataStructuresFree = nullptr;
};

RunModuleHooks& Run_ModuleHooks();

// Runs one step when its module has installed it.
inline void Run_ModuleStep(RunModuleStep step)
{
    if (step) step();
}
