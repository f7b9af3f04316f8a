// Fuzz target: zip archives are outside input. Random bytes are read from memory (every entry's path
// handed to the visitor must lie inside the destination) and extracted from a file into a
// temporary folder (nothing may appear beside the destination, and no temporary file may stay).
//
// Seeds: on start-up an empty generated corpus folder (".../corpus/zip", the build folder's one)
// is filled with a few small archives made with libzip, hostile names included, and a few raw
// ones (ZIP64 records, a wrong CRC, an unknown method).
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/file/Zip.h"
#include "tests/file/ZipFixture.h"

namespace fuzz_zip {

namespace fs = std::filesystem;

namespace {

std::string g_work;  // per-process temporary folder
std::string g_dest;

// Lexical containment: the normalised path must start with the normalised destination.
bool Inside(const char* path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    const std::string n = fs::path(p).lexically_normal().generic_string();
    const std::string d = fs::path(g_dest).lexically_normal().generic_string() + "/";
    return n.size() > d.size() && n.compare(0, d.size(), d) == 0;
}

void Visit(void*, const char* path, const uint8_t*, size_t) {
    if (!Inside(path)) {
        std::fprintf(stderr, "zip extraction escaped the destination: %s\n", path);
        std::abort();
    }
}

// A temporary name the extraction writes through: the final name, then ".<pid>.<counter>.tmp"
// (FileSystem_OpenTemp). An entry of the archive may itself be named "x.tmp".
bool IsOurTemporary(const std::string& n) {
    const std::string pid = "." + std::to_string(getpid()) + ".";
    if (n.size() < pid.size() + 5 || n.compare(n.size() - 4, 4, ".tmp") != 0) return false;
    size_t at = n.size() - 4;
    while (at > 0 && std::isdigit(static_cast<unsigned char>(n[at - 1]))) --at;
    return at < n.size() - 4 && at >= pid.size() && n.compare(at - pid.size(), pid.size(), pid) == 0;
}

// After a real extraction: the work folder holds the archive and the destination only, and the
// destination no temporary file.
void CheckDisk() {
    for (const auto& e : fs::directory_iterator(g_work)) {
        const std::string n = e.path().filename().string();
        if (n != "in.zip" && n != "out") {
            std::fprintf(stderr, "zip extraction wrote beside the destination: %s\n", n.c_str());
            std::abort();
        }
    }
    if (!fs::exists(g_dest)) return;
    for (const auto& e : fs::recursive_directory_iterator(g_dest)) {
        const std::string n = e.path().filename().string();
        if (IsOurTemporary(n)) {
            std::fprintf(stderr, "zip extraction left a temporary file: %s\n", n.c_str());
            std::abort();
        }
    }
    fs::remove_all(g_dest);
}

bool IsEmptyDir(const std::string& d) { return fs::is_directory(d) && fs::is_empty(d); }

void MakeSeeds(const std::string& dir) {
    std::string big(5000, 'a');
    const std::vector<std::vector<ZipEntrySpec>> seeds = {
        {{"a.txt", "hello"}},
        {{"dir/b.txt", "bytes"}, {"empty", ""}, {"dir/", ""}},
        {{"../up.txt", "x"}, {"..\\up2.txt", "y"}, {"/abs", "z"}, {"C:\\drive", "w"}, {"ok/..x", "v"}},
        {{"big.txt", big}},
    };
    int n = 0;
    for (const auto& s : seeds) WriteTestZip(dir + "/seed_" + std::to_string(n++) + ".zip", s);
    // Raw ones: ZIP64 records, a wrong CRC, an unknown method, a folder and a name given twice.
    const std::string raws[] = {
        RawZip({{"big.bin", big, 0, false, true}, {"a", "b"}}, true),
        RawZip({{"a.txt", "alpha"}, {"b.txt", "beta", 0, true}, {"c.txt", "gamma", 77}}),
        RawZip({{"d/", ""}, {"d/e", "e"}, {"d/e", "again"}}),
    };
    for (const std::string& raw : raws) {
        if (FILE* f = std::fopen((dir + "/seed_" + std::to_string(n++) + ".zip").c_str(), "wb")) {
            std::fwrite(raw.data(), 1, raw.size(), f);
            std::fclose(f);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (!arg.empty() && arg.back() == '/') arg.pop_back();
        if (arg.size() >= 10 && arg.compare(arg.size() - 10, 10, "corpus/zip") == 0 && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    g_work = (fs::temp_directory_path() / ("fuzz_zip_" + std::to_string(getpid()))).string();
    fs::create_directories(g_work);
    g_dest = g_work + "/out";
    // Small limits keep a bomb among the inputs from filling memory or the disk.
    Zip_SetLimits(64u << 20, 4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zip_ExtractFromMemory(data, size, g_dest.c_str(), "fuzz.zip", Visit, nullptr);
    const std::string archive = g_work + "/in.zip";
    if (FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        char slots[4][64];
        Zip_Unzip(archive.c_str(), g_dest.c_str(), 4, 64, &slots[0][0]);
        CheckDisk();
    }
    return 0;
}

}  // namespace fuzz_zip
