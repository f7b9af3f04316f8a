// A runner executable run the way a user runs it (no display, output and exit code captured), and
// the writer-built game files the tests hand it.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/datawin/GameJson.h"
#include "tests/common/ScratchFiles.h"

// Runs exe with args (each quoted as one argument) without a display, with env's NAME=VALUE
// settings added; returns what it printed on both streams and sets *exitCode (-1 when it did not
// exit normally).
inline std::string RunRunnerProcess(const std::string& exe, const std::vector<std::string>& args, int* exitCode,
                                    const std::vector<std::string>& env = {})
{
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY";
    for (const std::string& e : env) cmd += " '" + e + "'";
    cmd += " '" + exe + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>&1";
    std::string out;
    *exitCode = -1;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
    int status = pclose(p);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The environment setting for a run that draws on the GL device: under the address sanitizer the
// driver's own allocations still held at exit are not the runner's leaks, so leak checking is off.
inline std::string AsanOptionsWithoutLeakCheck()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
}

// Writes the game the JSON describes into the test binary folder as "<pid>_<file>"; its path, or ""
// (with a test failure) when the description is wrong.
inline std::string WriteJsonGameFile(const char* file, const std::string& json)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, KZ_TEST_BINARY_DIR, bytes, error)) {
        ADD_FAILURE() << error;
        return std::string();
    }
    std::string path = kz_test_paths::ScratchPath(file);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        ADD_FAILURE() << "cannot write " << path;
        return std::string();
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
