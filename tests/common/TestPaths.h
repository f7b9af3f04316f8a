// The folders a test executable reads and writes, worked out when it runs rather than compiled in:
// the test objects then hold no path of the clone they were built in, so a compile cache shared
// between clones in different folders serves them as they are. tests/CMakeLists.txt includes this
// header into every test source (through the precompiled headers forced ahead of each) and defines
// KZ_TEST_BINARY_DIR and KZ_SOURCE_DIR as calls of the functions below; they give the same text the
// build folders' paths used to.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace kz_test_paths {

// The folder of the running executable: the build folder of its tests (build/tests).
inline const char* BinaryDir()
{
    static const std::string dir = [] {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) {
            std::fprintf(stderr, "test paths: cannot read /proc/self/exe: %s\n", ec.message().c_str());
            std::abort();
        }
        return exe.parent_path().string();
    }();
    return dir.c_str();
}

// The top of the build folder: the nearest folder at or above the executable's that holds the
// build's CMakeCache.txt, and the repository root as that cache records it.
struct BuildTree {
    std::string root;
    std::string source;
};

inline const BuildTree& Tree()
{
    static const BuildTree tree = [] {
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::filesystem::path p = BinaryDir(); !p.empty(); p = p.parent_path()) {
            std::ifstream cache(p / "CMakeCache.txt");
            for (std::string line; cache && std::getline(cache, line);)
                if (line.compare(0, key.size(), key) == 0) return BuildTree{p.string(), line.substr(key.size())};
            if (p == p.root_path()) break;
        }
        std::fprintf(stderr, "test paths: no CMakeCache.txt above %s names the source folder\n", BinaryDir());
        std::abort();
    }();
    return tree;
}

inline const char* SourceDir() { return Tree().source.c_str(); }

// The text of a path, kept for as long as the process runs.
inline const char* KeptPath(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> paths;
    std::lock_guard<std::mutex> lock(mutex);
    return paths.try_emplace(path, path).first->second.c_str();
}

// A file or folder of the build, or of the repository, given relative to its top ("app/runner"):
// the programs and data files a test folder uses (their defines in the folder's extra.cmake,
// written by kz_test_paths in tests/CMakeLists.txt).
inline const char* BuildPath(const char* relative) { return KeptPath(Tree().root + "/" + relative); }
inline const char* SourcePath(const char* relative) { return KeptPath(Tree().source + "/" + relative); }

}  // namespace kz_test_paths
