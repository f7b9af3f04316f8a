// The system loader (dlopen family) and the ELF header check used to explain a failed load.
#include "host/system/DynLib.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
thread_local std::string t_lastError;
thread_local int32_t t_lastCode = 0;

// Maps the loader's message to a small code, so the caller can print a number as well as text.
int32_t CodeFromMessage(const std::string& m)
{
    if (m.find("No such file") != std::string::npos) return 2;
    if (m.find("ermission denied") != std::string::npos) return 13;
    if (m.find("invalid ELF header") != std::string::npos || m.find("wrong ELF class") != std::string::npos ||
        m.find("too short") != std::string::npos)
        return 8;
    return 0;
}

const char* MachineName(uint16_t m)
{
    switch (m) {
    case 3: return "x86";
    case 8: return "MIPS";
    case 20: return "PowerPC";
    case 21: return "PowerPC64";
    case 40: return "ARM";
    case 50: return "IA-64";
    case 62: return "x86-64";
    case 183: return "AArch64";
    case 243: return "RISC-V";
    default: return "Unknown";
    }
}
} // namespace

DynLibHandle DynLib_Open(const char* path)
{
    t_lastError.clear();
    t_lastCode = 0;
    if (!path || !*path) {
        t_lastError = "empty library path";
        return nullptr;
    }
    // The loader reads whatever the name opens: a FIFO would block it until someone writes, a
    // device could feed it anything. Only an existing regular file, or a name for the system's own
    // search (no slash), is handed to it.
    struct stat st;
    if (std::strchr(path, '/') && stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        t_lastError = std::string(path) + ": not a regular file";
        t_lastCode = 1;
        return nullptr;
    }
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        t_lastError = e ? e : "";
        while (!t_lastError.empty() && (t_lastError.back() == '\n' || t_lastError.back() == '\r')) t_lastError.pop_back();
        t_lastCode = CodeFromMessage(t_lastError);
    }
    return h;
}

void* DynLib_Symbol(DynLibHandle module, const char* name)
{
    if (!module || !name) return nullptr;
    dlerror();
    return dlsym(module, name);
}

void DynLib_Close(DynLibHandle module)
{
    if (module) dlclose(module);
}

std::string DynLib_LastError() { return t_lastError; }
int32_t DynLib_LastErrorCode() { return t_lastCode; }

bool DynLib_FileExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Reads only the ELF identification and the machine field; a file that passes is one the loader
// should accept as far as its header goes (the loader's own message then says the rest).
std::string DynLib_Diagnose(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return "File doesn't exist.";
    if (S_ISDIR(st.st_mode)) return "Path points to a directory, not a file.";
    if (!S_ISREG(st.st_mode)) return "Path points to a special file (a FIFO, device or socket), not a regular file.";
    FILE* f = std::fopen(path, "rb");
    if (!f) return "Couldn't open the file for inspection.";
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    if (st.st_size == 0) return "The file is empty.";
    if (st.st_size <= 64) return "The file is too small to be a valid shared library.";
    unsigned char h[20];
    if (std::fread(h, 1, sizeof h, f) != sizeof h) return "Couldn't check the ELF signature for the file.";
    if (!(h[0] == 0x7F && h[1] == 'E' && h[2] == 'L' && h[3] == 'F')) {
        char buf[160];
        uint32_t got = uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
        std::snprintf(buf, sizeof buf, "The file is not a valid shared library (expected a 0x464c457f signature, got 0x%08x).", got);
        std::string text = buf;
        if (h[0] == 'M' && h[1] == 'Z')
            text += " Looks like a Windows binary (PE).";
        else if ((h[0] == 0xCF && h[1] == 0xFA && h[2] == 0xED && h[3] == 0xFE) ||
                 (h[0] == 0xCE && h[1] == 0xFA && h[2] == 0xED && h[3] == 0xFE) ||
                 (h[0] == 0xCA && h[1] == 0xFE && h[2] == 0xBA && h[3] == 0xBE))
            text += " Looks like a Mac binary (DyLib).";
        return text;
    }
    if (h[4] != 2) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "The file is not a 64-bit library (ELF class %d).", int(h[4]));
        return buf;
    }
    // e_machine at offset 18, in the byte order the file declares (byte 5: 1 little, 2 big).
    uint16_t machine = h[5] == 2 ? uint16_t(h[18] << 8 | h[19]) : uint16_t(h[18] | h[19] << 8);
    if (machine == 62) return "";
    bool known = std::strcmp(MachineName(machine), "Unknown") != 0;
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s mismatch - library is type %u (%s), game is type 62 (x86-64).",
                  known ? "Machine type" : "Possible machine type", unsigned(machine), MachineName(machine));
    return buf;
}
