// The zip built-ins: unpacking (zip_unzip, zip_unzip_async) over the extraction of
// runner/file/Zip.h, and building archives (zip_create, zip_add_file, zip_save) over
// runner/file/ZipSave.h; script-facing argument handling and file-name resolution.
#pragma once
#include <string>

#include "runner/function/FunctionTable.h"

// Registered by the file module's table (BuiltinTables.h).
KZ_BUILTIN(F_zip_unzip);
KZ_BUILTIN(F_zip_unzip_async);
KZ_BUILTIN(F_zip_create);
KZ_BUILTIN(F_zip_add_file);
KZ_BUILTIN(F_zip_save);

// How the built-ins resolve their file names, through the file resolver (runner/file/FileResolve.h)
// and its sandbox: an archive is read from the save area when it is there, else from the bundle
// when it is there; the destination is in the save area ("" is its top). A name the sandbox
// refuses resolves to "" (with the resolver's console line), which the extraction refuses: 0 from
// zip_unzip, status -1 from zip_unzip_async.
std::string Zip_ResolveArchivePath(const char* name);
std::string Zip_ResolveDestination(const char* name);
