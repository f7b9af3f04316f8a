// Corpus replay for the fuzz targets without libFuzzer: in a build that is not the clang fuzzing
// build (the sanitizer build), every target links into one program with this main, and
// `fuzz_replay <name> -runs=0 <folders>` runs the target <name> once on each saved input, the way
// `fuzz_<name> -runs=0 <folders>` does under libFuzzer. The target sees the command line without
// its name, as libFuzzer would pass it.
//
//   * LLVMFuzzerInitialize, when the target defines it, gets the whole command line first (it may
//     fill an empty generated seed folder named there);
//   * then one empty input, then every file below each folder argument (recursively) and every file
//     argument, smallest first; arguments starting with '-' are libFuzzer flags and are ignored;
//   * each input lives in its own heap block of exactly its size, so a read one byte past the end
//     is one the address sanitizer reports.
//
// A crash, sanitizer report or abort ends the process, failing the test; a folder argument that
// cannot be read is an error too, so a mistyped corpus path cannot pass by replaying nothing.
// libFuzzer's default limits hold here too (through the address sanitizer's own options): a single
// allocation over 2 GiB and a resident size over 2 GiB are failures, and leaks are reported at exit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// The targets' entry points (extern "C", so declared outside any unnamed namespace) and their table.
struct FuzzTarget {
    const char* name;
    int (*one)(const uint8_t* data, size_t size);
    int (*init)(int* argc, char*** argv);  // null when the target has none
};

#include "FuzzTargets.inc"

// Defaults under the address sanitizer; ASAN_OPTIONS from the environment still overrides them.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=2048:hard_rss_limit_mb=2048:detect_leaks=1";
}

namespace {

namespace fs = std::filesystem;

bool ReadFile(const fs::path& path, std::vector<char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void RunOne(const FuzzTarget& target, const char* bytes, size_t size)
{
    // new[] of the exact size (also for size 0): nothing after the input is addressable.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::copy(bytes, bytes + size, block.get());
    target.one(block.get(), size);
}

}  // namespace

int main(int argc, char** argv)
{
    const FuzzTarget* target = nullptr;
    if (argc >= 2)
        for (const FuzzTarget& t : kFuzzTargets)
            if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> [-flags] <corpus folder or input>...; targets:", argv[0]);
        for (const FuzzTarget& t : kFuzzTargets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target's own command line: the program, then the arguments after the target's name.
    argv[1] = argv[0];
    --argc;
    ++argv;
    if (target->init) target->init(&argc, &argv);

    std::vector<std::pair<uintmax_t, fs::path>> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] == '-') continue;
        std::error_code ec;
        const fs::path path(arg);
        if (fs::is_directory(path, ec)) {
            fs::recursive_directory_iterator it(path, ec), end;
            for (; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec)) inputs.emplace_back(it->file_size(ec), it->path());
            if (ec) {
                std::fprintf(stderr, "replay: cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
                return 2;
            }
        } else if (fs::is_regular_file(path, ec)) {
            inputs.emplace_back(fs::file_size(path, ec), path);
        } else {
            std::fprintf(stderr, "replay: no such corpus folder or input: %s\n", arg.c_str());
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());

    RunOne(*target, nullptr, 0);
    std::vector<char> bytes;
    for (const auto& [size, path] : inputs) {
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 2;
        }
        RunOne(*target, bytes.data(), bytes.size());
    }
    std::printf("replay: %zu inputs and the empty one ran\n", inputs.size());
    return 0;
}
