// The ini built-ins over one process-wide current ini file (runner/file/IniFile.h).
#include "runner/function/Function_Ini.h"

#include <cstdio>
#include <cstdlib>

#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/file/IniFile.h"

namespace {

using R = RValue;
// Null while no ini is open, and the built-ins below test for that. This module owns the object:
// the two open functions create it and CloseCurrent is what deletes it.
IniFile* s_current = nullptr;

// Serialises the current file (writing it when changed and named) and ends it; its text.
std::string CloseCurrent()
{
    // Closing with nothing open is no error: ini_close then answers an empty string.
    if (!s_current) return {};
    std::string text = s_current->Serialise();
    delete s_current;
    s_current = nullptr;
    return text;
}

// Answers null after reporting the message, so a caller has to test the result before using it.
IniFile* Current(const char* message)
{
    if (!s_current) VM_ErrorText(message);
    return s_current;
}

constexpr const char* kRead = "Trying to read from undefined INI file";
constexpr const char* kWrite = "Trying to write to undefined INI file";
constexpr const char* kChange = "Trying to change undefined INI file";

}  // namespace

void F_ini_open(R&, CInstance*, CInstance*, int32_t, R* a) { Builtin_IniOpen(KZGS(a, 0)); }

void F_ini_open_from_string(R&, CInstance*, CInstance*, int32_t, R* a)
{
    const char* text = KZGS(a, 0);
    // The old file has to be ended before s_current is overwritten, or its changes would go
    // unwritten and the object would leak.
    CloseCurrent();
    s_current = new IniFile();
    s_current->OpenFromString(text);
}

void F_ini_close(R& r, CInstance*, CInstance*, int32_t, R*)
{
    const std::string text = CloseCurrent();
    RValue_SetString(&r, text.c_str());
}

void F_ini_read_string(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    IniFile* ini = Current(kRead);
    if (!ini) return;
    const IniKey* k = ini->FindKey(KZGS(a, 0), KZGS(a, 1));
    // The third argument is read only when the key is missing. A key that exists with an empty
    // value answers the empty string, not the default.
    RValue_SetString(&r, k ? k->value.c_str() : KZGS(a, 2));
}

void F_ini_read_real(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Set first so that the error path leaves 0 as the result.
    RValue_SetReal(&r, 0.0);
    if (!s_current) {
        VM_ErrorText(kRead);
        return;
    }
    const IniKey* k = s_current->FindKey(KZGS(a, 0), KZGS(a, 1));
    // The stored text goes through atof: "12abc" reads as 12, and text that starts with no number
    // reads as 0, since the default stands in only for a missing key.
    RValue_SetReal(&r, k ? std::atof(k->value.c_str()) : KZGR(a, 2));
}

void F_ini_write_string(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (IniFile* ini = Current(kWrite)) ini->WriteKey(KZGS(a, 0), KZGS(a, 1), KZGS(a, 2));
}

void F_ini_write_real(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (!s_current) {
        VM_ErrorText(kWrite);
        return;
    }
    Builtin_IniWriteReal(KZGS(a, 0), KZGS(a, 1), KZGR(a, 2));
}

void F_ini_key_exists(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetReal(&r, 0.0);
    if (IniFile* ini = Current(kRead)) RValue_SetReal(&r, ini->FindKey(KZGS(a, 0), KZGS(a, 1)) ? 1.0 : 0.0);
}

void F_ini_section_exists(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetReal(&r, 0.0);
    if (IniFile* ini = Current(kRead)) RValue_SetReal(&r, ini->FindSection(KZGS(a, 0)) ? 1.0 : 0.0);
}

void F_ini_key_delete(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (IniFile* ini = Current(kChange)) ini->DeleteKey(KZGS(a, 0), KZGS(a, 1));
}

void F_ini_section_delete(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (IniFile* ini = Current(kChange)) ini->DeleteSection(KZGS(a, 0));
}


void Builtin_IniOpen(const char* name)
{
    // Tested before the close, so a null or empty name leaves the current file open and unchanged.
    if (!name || !*name) return;
    CloseCurrent();
    s_current = new IniFile(name, false, false);
    s_current->Parse();
}

double Builtin_IniReadReal(const char* section, const char* key, double defaultValue)
{
    if (!s_current) {
        VM_ErrorText(kRead);
        // Here the caller's default comes back after the error, whereas ini_read_real answers 0 in
        // the same case.
        return defaultValue;
    }
    const IniKey* k = s_current->FindKey(section, key);
    return k ? std::atof(k->value.c_str()) : defaultValue;
}

void Builtin_IniWriteReal(const char* section, const char* key, double value)
{
    if (!s_current) {
        VM_ErrorText(kWrite);
        return;
    }
    char text[400];
    // "%f" keeps six decimals, so 0.1234567 is stored as "0.123457" and 0.0000001 as "0.000000".
    // The largest double needs 309 digits before the point, which fits the 400 characters.
    std::snprintf(text, sizeof text, "%f", value);
    s_current->WriteKey(section, key, text);
}

void Ini_CloseCurrent() { CloseCurrent(); }

