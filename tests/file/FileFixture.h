// A temporary tree for the file tests: a bundle (the game's folder) and a save area of the test's
// own, the sandbox on, and helpers to make and read files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/file/Directory.h"
#include "runner/file/FileResolve.h"
#include "runner/datafile/Options.h"

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::path(KZ_TEST_BINARY_DIR) / "file_tree" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(Bundle());
        fs::create_directories(Save());
        File_SetRoots(Bundle().c_str(), Save().c_str());
        File_WhitelistClear();
        Options_Get().allowLeavingSandbox = false;
    }
    void TearDown() override
    {
        File_SetRoots(nullptr, nullptr);
        File_WhitelistClear();
        Options_Get().allowLeavingSandbox = false;
    }
    std::string Bundle() const { return (root / "game").string(); }
    std::string Save() const { return (root / "save").string(); }
    static void Write(const fs::path& p, const std::string& bytes)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    fs::path root;
};
