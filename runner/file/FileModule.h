// The file and buffer modules' places in the runner's life: the temporary folder made at
// pre-initialisation and deleted at shutdown, the script file ids closed at shutdown, and every
// buffer freed at shutdown.
#pragma once

// Installs the steps in the runner's module hooks (runner/run/RunModules.h).
void File_InstallModuleHooks();
