// The folders a test executable reads and writes, worked out when it runs rather than compiled in:
// the test objects then hold no path of the clone they were built in, so a compile cache shared
// between clones in different folders serves them as they are. tests/CMakeLists.txt includes this
// header into every test source (-include) and defines KZ_TEST_BINARY_DIR and KZ_SOURCE_DIR as
// calls of the functions below; they give the same text the build folders' paths used to.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The repository root, as the build folder's CMake cache records it (the nearest CMakeCache.txt
// at or above the executable's folder).
inline const char* SourceDir()
{
    static const std::string dir = [] {
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::filesystem::path p = BinaryDir(); !p.empty(); p = p.parent_path()) {
            std::ifstream cache(p / "CMakeCache.txt");
            for (std::string line; cache && std::getline(cache, line);)
                if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
            if (p == p.root_path()) break;
        }
        std::fprintf(stderr, "test paths: no CMakeCache.txt above %s names the source folder\n", BinaryDir());
        std::abort();
    }();
    return dir.c_str();
}

}  // namespace kz_test_paths
