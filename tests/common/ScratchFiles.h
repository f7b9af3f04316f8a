// Scratch files a test process writes into its test binary folder, named after the process and
// removed when it ends, so repeated runs leave nothing behind in the build folder.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"

namespace kz_test_paths {

// "<binary folder>/<pid>_<name>", removed (with what it holds) when this process exits normally.
inline std::string ScratchPath(const std::string& name)
{
    struct SRemover {
        std::mutex mutex;
        std::vector<std::string> paths;
        pid_t owner = getpid();
        ~SRemover()
        {
            // A forked child that exits normally runs this too: the files are its parent's.
            if (getpid() != owner) return;
            std::error_code ec;
            for (const std::string& path : paths) std::filesystem::remove_all(path, ec);
        }
    };
    static SRemover remover;
    std::string path = std::string(BinaryDir()) + "/" + std::to_string(getpid()) + "_" + name;
    std::lock_guard<std::mutex> lock(remover.mutex);
    remover.paths.push_back(path);
    return path;
}

}  // namespace kz_test_paths
