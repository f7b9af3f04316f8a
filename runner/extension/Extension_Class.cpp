// The package model: packages own their files and options, files own their functions. All texts
// are private copies; setting a text frees the previous copy.
#include <cstdio>
#include <cstring>

#include "runner/extension/Extension.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Random.h"
#include "runner/value/SharedString.h"

namespace {

// Keeps the in-memory tree of extension data: deleting a package deletes its files and options,
// and deleting a file deletes its functions. The Resize methods share ResizeOwning, which keeps
// the count and the allocated objects in step, so a caller resizes first and then fills the fresh
// objects. FindFunction and FindOption are linear searches that hand back pointers still owned by
// the package, valid until a resize or delete removes the object.
void SetText(char** slot, const char* text)
{
    // The old copy is freed before the new one is made, so text must not point into this slot's
    // own string.
    if (*slot) KZ_FREE(*slot);
    *slot = String_Dup(text);
}

void FreeText(char** slot)
{
    if (*slot) KZ_FREE(*slot);
    *slot = nullptr;
}

// Resizes an owning pointer array: objects above n are deleted, new slots get fresh objects.
template <typename T>
void ResizeOwning(T*** items, int32_t* capacity, int32_t* count, int32_t n)
{
    if (n < 0) n = 0;
    // Objects are deleted before the array shrinks, while their pointers can still be read. Going
    // from 5 to 3 deletes slots 3 and 4; going from 3 to 5 deletes nothing here and creates slots
    // 3 and 4 below.
    for (int32_t i = n; i < *count; ++i) delete (*items)[i];
    // An empty array is stored as null, not as a zero-size block.
    if (n == 0) {
        if (*items) KZ_FREE(*items);
        *items = nullptr;
    } else {
        *items = static_cast<T**>(KZ_REALLOC(*items, sizeof(T*) * uint64_t(n)));
    }
    for (int32_t i = *count; i < n; ++i) (*items)[i] = new T;
    *capacity = n;
    *count = n;
}

} // namespace

CExtensionFunction::CExtensionFunction()
{
    // 2 differs from 1, the text type, so types the loader does not fill count as numbers.
    for (int32_t& t : argTypes) t = 2;
}

CExtensionFunction::~CExtensionFunction()
{
    FreeText(&name);
    FreeText(&externalName);
    FreeText(&extraText);
}

void CExtensionFunction::SetName(const char* text) { SetText(&name, text); }
void CExtensionFunction::SetExternalName(const char* text) { SetText(&externalName, text); }

CExtensionFile::~CExtensionFile()
{
    ResizeFunctions(0);
    FreeText(&fileName);
    FreeText(&initFunction);
    FreeText(&finalFunction);
}

void CExtensionFile::SetFileName(const char* text) { SetText(&fileName, text); }
void CExtensionFile::SetInitFunction(const char* text) { SetText(&initFunction, text); }
void CExtensionFile::SetFinalFunction(const char* text) { SetText(&finalFunction, text); }
void CExtensionFile::ResizeFunctions(int32_t n) { ResizeOwning(&functions, &functionCapacity, &functionCount, n); }

CExtensionOption::~CExtensionOption()
{
    FreeText(&name);
    FreeText(&value);
}

void CExtensionOption::SetName(const char* text) { SetText(&name, text); }
void CExtensionOption::SetValue(const char* text) { SetText(&value, text); }

CExtensionPackage::CExtensionPackage()
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "temp%u", unsigned(Random_Int(999)));
    SetOwner(buf);
}

CExtensionPackage::~CExtensionPackage()
{
    ResizeFiles(0);
    ResizeOptions(0);
    FreeText(&name);
    FreeText(&version);
    FreeText(&owner);
    FreeText(&extra);
}

void CExtensionPackage::SetName(const char* text) { SetText(&name, text); }
void CExtensionPackage::SetVersion(const char* text) { SetText(&version, text); }
void CExtensionPackage::SetOwner(const char* text) { SetText(&owner, text); }
void CExtensionPackage::SetExtra(const char* text) { SetText(&extra, text); }
void CExtensionPackage::ResizeFiles(int32_t n) { ResizeOwning(&files, &fileCapacity, &fileCount, n); }
void CExtensionPackage::ResizeOptions(int32_t n) { ResizeOwning(&options, &optionCapacity, &optionCount, n); }

// The first match in file order wins, so a later function of the same name cannot be reached by
// name.
CExtensionFunction* CExtensionPackage::FindFunction(const char* wanted) const
{
    if (!wanted) return nullptr;
    for (int32_t f = 0; f < fileCount; ++f) {
        CExtensionFile* file = files[f];
        for (int32_t i = 0; file && i < file->functionCount; ++i) {
            CExtensionFunction* fn = file->functions[i];
            if (fn && fn->name && std::strcmp(fn->name, wanted) == 0) return fn;
        }
    }
    return nullptr;
}

CExtensionOption* CExtensionPackage::FindOption(const char* wanted) const
{
    if (!wanted) return nullptr;
    for (int32_t i = 0; i < optionCount; ++i)
        if (options[i] && options[i]->name && std::strcmp(options[i]->name, wanted) == 0) return options[i];
    return nullptr;
}

// A package without an owner is not an engine package.
bool CExtensionPackage::IsEnginePackage() const { return owner && std::strcmp(owner, kExtensionEngineOwner) == 0; }
