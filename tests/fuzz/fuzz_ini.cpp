// Fuzz target for the ini reader: any text parses (malformed text only ends parsing early), and
// when every name and value is one the format can carry (the writer has no escaping), what the
// writer makes of the parse reads back to the same sections, keys and values.
#include <cstdint>
#include <string>

#include "runner/file/IniFile.h"

namespace fuzz_ini {

namespace {

bool Carried(const IniFile& ini)
{
    for (const auto& [sname, s] : ini.Sections()) {
        if (sname.find_first_of("\r\n") != std::string::npos) return false;
        for (const auto& [name, key] : s.keys) {
            if (name.empty() || name.find_first_of(" \t=#;[\"\r\n") != std::string::npos) return false;
            if (key.value.find_first_of("\"\r\n") != std::string::npos) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);  // the reader takes texts
    IniFile ini;
    ini.OpenFromString(text.c_str());
    const std::string written = ini.Serialise();
    if (!Carried(ini)) return 0;
    IniFile again;
    again.OpenFromString(written.c_str());
    if (again.SectionCount() != ini.SectionCount()) __builtin_trap();
    for (const auto& [sname, s] : ini.Sections()) {
        const auto it = again.Sections().find(sname);
        if (it == again.Sections().end() || it->second.keys.size() != s.keys.size()) __builtin_trap();
        for (const auto& [name, key] : s.keys) {
            const auto k = it->second.keys.find(name);
            if (k == it->second.keys.end() || k->second.value != key.value) __builtin_trap();
        }
    }
    if (again.Serialise() != written) __builtin_trap();
    return 0;
}

}  // namespace fuzz_ini
