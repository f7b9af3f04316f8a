// The shared runner block: window and display state that a runner started by game_change takes
// over from the runner that started it. Every runner opens it in pre-initialisation; the display
// code, the window code and the window built-ins read and write its fields at any time.
//
// The block lives in a memory file (host/system/SharedMemory.h, memfd) whose descriptor a child
// process inherits across exec; VEXLO_RUNNER_BLOCK_HANDLE names the descriptor in upper-case
// hexadecimal. Parent and child map the same bytes, so what one writes the other reads; the layout
// below is the hand-over format (136 bytes, little-endian 32-bit fields). The fields are plain or
// atomic 32-bit accesses; the shown counter is the only synchronisation between the two runners.
#pragma once
#include <cstddef>
#include <cstdint>

struct SharedRunnerBlock {
    int32_t clientWidth;           // 0   [640]
    int32_t clientHeight;          // 4   [480]
    int32_t windowWidth;           // 8   [640]
    int32_t windowHeight;          // 12  [480]
    int32_t windowX;               // 16  [0]
    int32_t windowY;               // 20  [0]
    int32_t windowedWidth;         // 24  remembered windowed size [-1 = none]
    int32_t windowedHeight;        // 28  [-1]
    uint32_t styleNoVisible;       // 32  [0]
    uint32_t styleCurrent;         // 36  [0]
    uint32_t styleBorderless;      // 40  [0]
    uint32_t styleCaptioned;       // 44  [0]
    int32_t minWidth;              // 48  [-1 = no limit]
    int32_t maxWidth;              // 52  [-1]
    int32_t minHeight;             // 56  [-1]
    int32_t maxHeight;             // 60  [-1]
    uint8_t active;                // 64  window has focus [1]
    uint8_t fullscreen;            // 65  [0]
    uint8_t fullscreenInEffect;    // 66  [0]
    uint8_t borderlessFullscreen;  // 67  borderless fullscreen enabled [0]
    uint8_t reserved68[12];        // 68
    uint32_t childMainThreadId;    // 80  main thread of the runner started by game_change [0]
    uint32_t reserved84;           // 84
    uint32_t shownCounter;         // 88  bumped by a runner's first visible present [0]
    uint8_t placement[44];         // 92  saved window placement record
};
static_assert(sizeof(SharedRunnerBlock) == 136, "the block is 136 bytes");
static_assert(offsetof(SharedRunnerBlock, active) == 64 && offsetof(SharedRunnerBlock, shownCounter) == 88 &&
                  offsetof(SharedRunnerBlock, placement) == 92,
              "field offsets are part of the hand-over format");

// Name of the environment variable that names an inherited block.
constexpr const char* kSharedBlockEnvVar = "VEXLO_RUNNER_BLOCK_HANDLE";

// Opens the block. With VEXLO_RUNNER_BLOCK_HANDLE set, the named block is mapped (the owns-window
// flag is cleared and the variable removed); when it cannot be, "Unable to map inherited
// SharedRunnerBlock (error %u)!\n" is printed and the process exits with code 1. Otherwise a new
// inheritable block is made and filled with the defaults; when that fails a line says game_change()
// will be unavailable and a process-local block with the defaults is used.
void SharedBlock_Open();
// The block (valid after SharedBlock_Open; before it, a block with the defaults).
SharedRunnerBlock* SharedBlock_Get();
// Whether the block is a mapping another process can inherit.
bool SharedBlock_IsMapped();
// The mapping's handle (the descriptor), -1 for a local block.
int64_t SharedBlock_GetHandle();
// Switches to a process-local block with the defaults (tests of the fallback).
void SharedBlock_UseLocal();
// False when this runner continues another runner's window (the block was inherited).
bool SharedBlock_OwnsWindow();
// Writes the mapping handle ("%llX") into VEXLO_RUNNER_BLOCK_HANDLE for a child; does nothing for a
// local block.
void SharedBlock_ExportHandle();
// Removes VEXLO_RUNNER_BLOCK_HANDLE from the environment (after a failed game_change).
void SharedBlock_ClearHandle();
// Fills a block with the defaults.
void SharedBlock_SetDefaults(SharedRunnerBlock* block);
