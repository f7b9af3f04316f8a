// Shared by the image fuzz targets: an empty generated corpus folder named on the command line
// (".../corpus/<name>", the build folder's one) is filled with writer-made seeds at start-up.
#pragma once
#include <dirent.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fuzzseeds {

inline bool IsEmptyDir(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    closedir(d);
    return empty;
}

// Calls make(folder) for the folder ".../corpus/<name>" among the arguments when it is empty.
template <class Make>
void FromArguments(int argc, char** argv, const std::string& name, Make make) {
    const std::string tail = "corpus/" + name;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        while (!arg.empty() && arg.back() == '/') arg.pop_back();
        if (arg.size() >= tail.size() && arg.compare(arg.size() - tail.size(), tail.size(), tail) == 0 && IsEmptyDir(arg))
            make(arg);
    }
}

inline void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A small picture with runs, steps, repeats and half-transparent texels.
inline std::vector<uint8_t> Picture(uint32_t w, uint32_t h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(y < h / 2 ? 40 : x * y);
            p[2] = uint8_t((x / 2) % 3 * 90);
            p[3] = uint8_t(x % 4 == 3 ? 0 : 255);
        }
    return px;
}

}  // namespace fuzzseeds
