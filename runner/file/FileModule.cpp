/*
 * Registers temporary-folder and buffer functions as hooks, then has the high-score code install
 * its own.
 */
#include "runner/file/FileModule.h"

#include "runner/buffer/BufferTable.h"
#include "runner/file/Directory.h"
#include "runner/file/Highscore.h"
#include "runner/run/RunModules.h"

void File_InstallModuleHooks()
{
    // Must stay a reference, since assignments to a copy would be lost.
    RunModuleHooks& hooks = Run_ModuleHooks();
    hooks.tempFolderInit = File_MakeTempDirectory;
    hooks.tempFolderDelete = File_DeleteTempDirectory;
    hooks.buffersFree = Buffer_FreeTable;
    Highscore_InstallModuleHooks();
}
