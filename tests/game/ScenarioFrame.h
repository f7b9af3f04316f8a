// The last frame of a scenario run by the game executable as a user runs it: headless, drawing on
// the GL device to keep its last frame, with a save area and settings of its own, and without the
// address sanitizer's leak check (the GL driver keeps allocations to the end of the process).
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/RunnerProcess.h"
#include "tools/datawin/Png.h"

struct ScenarioFrame {
    int code = -1;           // the game's exit code (77: no GL device)
    std::string out;         // what it printed
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    std::string error;       // why the frame could not be read ("" when it was)
};

// Runs `scenario` for `frames` frames in a fresh folder `folder` of the test binary folder.
inline ScenarioFrame RunScenarioFrame(const char* scenario, int frames, const char* folder)
{
    const std::filesystem::path dir = std::filesystem::path(KZ_TEST_BINARY_DIR) / folder;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const std::string png = (dir / (std::string(scenario) + ".png")).string();
    ScenarioFrame f;
    f.out = RunRunnerProcess(KZ_GAME_EXE, {"-scenario", scenario, "-headless", "-frames", std::to_string(frames), "-lastframe", png},
                             &f.code, {"XDG_DATA_HOME=" + (dir / "data").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                       AsanOptionsWithoutLeakCheck()});
    if (f.code != 0) return f;
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!kztools::Png_DecodeRGBA(file, f.rgba, f.w, f.h, f.error) && f.error.empty()) f.error = png + " is no PNG";
    return f;
}
