// The runner interface table handed to a native extension's entry point.
#pragma once

#include "runner/extension/KZExtensionApi.h"

// Fills a table with the runner's services. Slots whose service this runner does not have yet are
// null (the public header tells libraries to test a slot before calling it).
void ExtensionInterface_Fill(KZRunnerInterface* table);
// Builds a table in temporary storage and calls an entry point with (table, 800).
void ExtensionInterface_CallEntryPoint(void* entry);
