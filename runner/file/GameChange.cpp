#include "runner/file/GameChange.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/system/FileSystem.h"
#include "host/system/Process.h"
#include "runner/buffer/BufferTable.h"
#include "runner/gc/GC.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/RunModules.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SharedBlock.h"

namespace {

uint32_t ShownCounter(const SharedRunnerBlock* b)
{
    return reinterpret_cast<const std::atomic<uint32_t>*>(&b->shownCounter)->load(std::memory_order_acquire);
}

}  // namespace

void Game_Change(const char* program, const char* parameters, const char* workingFolder)
{
    if (!program) return;
    std::string exe = program;
    std::string folder = workingFolder ? workingFolder : "";
    if (exe.empty()) {
        exe = FileSystem_ExecutablePath();
        if (exe.empty()) return;
        folder = FileSystem_CurrentFolder() + folder;
        KZ_DEBUG_PRINTF("Setting workingdir to %s\n", folder.c_str());
    }
    SharedRunnerBlock* block = SharedBlock_Get();
    // The window as the new runner should take it over.
    block->clientWidth = Window_GetClientWidth();
    block->clientHeight = Window_GetClientHeight();
    block->windowX = Window_GetX();
    block->windowY = Window_GetY();
    SharedBlock_ExportHandle();
    const uint32_t counter = ShownCounter(block);
    uint32_t error = 0;
    // The new runner reads its parameters as a runner reads its command line: split at bytes up to
    // the space outside double quotes, the quotes removed, a backslash an ordinary byte.
    const int64_t pid = Process_Spawn(exe, Runner_SplitCommandLine(parameters ? parameters : ""), folder, &error);
    if (pid < 0) {
        KZ_ERROR_PRINTF("CreateProcess() failed with error code: 0x%x\n", error);
        SharedBlock_ClearHandle();
        return;
    }
    block->childMainThreadId = uint32_t(pid);
    if (block->fullscreen && !block->borderlessFullscreen) {
        KZ_ERROR_PRINTF("WARNING: game_change() called while in full-screen mode! This will not transition cleanly "
                        "due to mode switching. Use of windowed/borderless full-screen is suggested instead.");
        Window_SetFullscreen(false);
        Window_SetShowBorder(false);
        Graphics_ResetDisplay();
        const WindowRect monitor = Graphics_GetMonitorRect();
        Window_SetPosition(0, 0);
        Window_SetSize(monitor.right - monitor.left, monitor.bottom - monitor.top);
        block->fullscreen = 1;
    }
    // This runner's part ends here: everything it holds is released before the hand-over.
    RunModuleHooks& modules = Run_ModuleHooks();
    Run_ModuleStep(modules.audioQuit);
    Graphics_Shutdown();
    Buffer_FreeAll();
    GC_ReleaseRoots();
    Run_ModuleStep(modules.dataStructuresFree);
    GC_CollectAll();
    GC_Reset();
    // The new runner bumps the counter once it has taken over. One that ends first never will:
    // this one then ends with its exit code rather than waiting for ever.
    int code = 0;
    while (ShownCounter(block) == counter) {
        if (Process_HasEnded(pid, &code)) {
            KZ_ERROR_PRINTF("game_change(): the new runner ended before taking over (exit code %d)\n", code);
            std::fflush(nullptr);
            std::_Exit(code == 0 ? 1 : code);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
