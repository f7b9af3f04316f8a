// Corrupt and missing data files given to the runner executable: each run ends with a message that
// says what was wrong and exit code 1, never with a crash or a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/datafile/LoadFixture.h"
#include "tests/common/ScratchFiles.h"

#ifdef KZ_RUNNER_EXE
namespace {

struct SRun {
    int status = -1;
    std::string output;
};

// Runs the runner on `path` without a window, collecting stdout and stderr. A runner that waits
// forever (on a FIFO, say) gets SIGTERM after `seconds` (exit status 124), then SIGKILL 5 s later.
SRun RunRunner(const std::string& path, int seconds = 60, const std::string& switches = "") {
    SRun r;
    const std::string command = "timeout -k 5 " + std::to_string(seconds) + " " + std::string(KZ_RUNNER_EXE) +
                                " -game '" + path + "' -headless " + switches + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) r.output.append(buffer, n);
    r.status = pclose(pipe);
    return r;
}

std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = kz_test_paths::ScratchPath(name);
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(RunnerExe, CorruptFilesEndWithAMessageAndExitCodeOne) {
    const auto good = kztools::DataWin_BuildOrThrow(loadtest::SampleGame());
    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<SCase> cases;
    {
        auto b = good;
        kztools::Corrupt_FormSize(b, 1);
        cases.push_back({"form_plus_one.win", b, "Error attempting to load wad file with unexpected size"});
    }
    cases.push_back({"truncated.win", std::vector<uint8_t>(good.begin(), good.begin() + (long)good.size() / 2),
                     "Error attempting to load wad file with unexpected size"});
    {
        kztools::SWriteOptions opt;
        opt.inject.push_back({"ZZZZ", {1, 2, 3, 4}, "PATH"});
        cases.push_back({"unknown_chunk.win", kztools::DataWin_BuildOrThrow(loadtest::SampleGame(), opt),
                         "unknown Chunk ZZZZ:"});
    }
    {
        // A chunk that claims more bytes than the container holds, inside a container of the right size.
        auto b = good;
        b[12] = 0xFF;
        b[13] = 0xFF;
        b[14] = 0xFF;
        b[15] = 0x7F;
        cases.push_back({"chunk_overrun.win", b, "claims"});
    }
    cases.push_back({"garbage.win", std::vector<uint8_t>(1000, 0xA5), "no FORM container"});
    cases.push_back({"empty.win", {}, "no FORM container"});
    for (const SCase& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        SRun r = RunRunner(path);
        ASSERT_TRUE(WIFEXITED(r.status)) << c.name << " status " << r.status << "\n" << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find("Failed to load the game"), std::string::npos) << c.name << "\n" << r.output;
        unlink(path.c_str());
    }
    SRun missing = RunRunner(std::string(KZ_TEST_BINARY_DIR) + "/no_such_game.win");
    ASSERT_TRUE(WIFEXITED(missing.status)) << missing.output;
    EXPECT_EQ(WEXITSTATUS(missing.status), 1);
    EXPECT_NE(missing.output.find("Unable to find game!!:"), std::string::npos) << missing.output;
}

// A FIFO (or any file that is not a regular one) as the game or as its debug companion is refused
// at once with a message and exit code 1; opening it for reading would wait for a writer forever.
TEST(RunnerExe, SpecialFilesAreRefused) {
    const std::string dir = kz_test_paths::ScratchPath("special");
    mkdir(dir.c_str(), 0755);
    const std::string fifoGame = dir + "/fifo.win";
    ASSERT_EQ(mkfifo(fifoGame.c_str(), 0600), 0);
    const std::string game = dir + "/game.win";
    const auto good = kztools::DataWin_BuildOrThrow(loadtest::SampleGame());
    std::ofstream(game, std::ios::binary).write((const char*)good.data(), (std::streamsize)good.size());
    const std::string fifoDebug = dir + "/game.kzdebug";
    ASSERT_EQ(mkfifo(fifoDebug.c_str(), 0600), 0);
    for (const std::string& path : {fifoGame, game}) {
        SRun r = RunRunner(path);
        ASSERT_TRUE(WIFEXITED(r.status)) << path << " status " << r.status << "\n" << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << path << "\n" << r.output;
        EXPECT_NE(r.output.find(": not a regular file"), std::string::npos) << path << "\n" << r.output;
        EXPECT_NE(r.output.find("Unable to find game!!:"), std::string::npos) << path << "\n" << r.output;
    }
    unlink(fifoGame.c_str());
    unlink(fifoDebug.c_str());
    unlink(game.c_str());
    rmdir(dir.c_str());
}

// The files the runner finds by a fixed name beside the game (options.ini, icon.png, splash.png)
// may be FIFOs too: each is refused with the same message and start-up goes on, well inside the
// bound (a runner still waiting on one when the bound passes ends with status 124).
TEST(RunnerExe, SpecialFilesBesideTheGameDoNotHoldStartUp) {
    const std::string dir = std::string(KZ_TEST_BINARY_DIR) + "/" + std::to_string(getpid()) + "_beside";
    mkdir(dir.c_str(), 0755);
    const std::string game = dir + "/game.win";
    const auto good = kztools::DataWin_BuildOrThrow(loadtest::SampleGame());
    std::ofstream(game, std::ios::binary).write((const char*)good.data(), (std::streamsize)good.size());
    const char* names[] = {"options.ini", "icon.png", "splash.png"};
    for (const char* name : names) ASSERT_EQ(mkfifo((dir + "/" + name).c_str(), 0600), 0) << name;
    SRun r = RunRunner(game, 10);
    ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status << "\n" << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    EXPECT_NE(r.output.find(dir + "/options.ini: not a regular file"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(dir + "/icon.png: not a regular file"), std::string::npos) << r.output;
    for (const char* name : names) unlink((dir + "/" + name).c_str());
    unlink(game.c_str());
    rmdir(dir.c_str());
}
// The start-up log says where the game file was looked for: a missing file is "not in bundle", and
// an options.ini beside a found one is announced before it is read.
TEST(RunnerExe, StartUpLogNamesWhereTheGameWasLookedFor) {
    const std::string dir = std::string(KZ_TEST_BINARY_DIR) + "/" + std::to_string(getpid()) + "_log";
    mkdir(dir.c_str(), 0755);
    const std::string log = dir + "/debug.txt";
    const std::string missing = dir + "/missing.win";
    SRun r = RunRunner(missing, 60, "-debugoutput '" + log + "'");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.output;
    std::string text = ReadText(log);
    const size_t notThere = text.find("not in bundle\n");
    EXPECT_NE(notThere, std::string::npos) << text;
    EXPECT_NE(text.find("RunnerLoadGame() - " + missing + "\n", notThere), std::string::npos) << text;
    unlink(log.c_str());

    const std::string game = dir + "/game.win";
    const auto good = kztools::DataWin_BuildOrThrow(loadtest::SampleGame());
    std::ofstream(game, std::ios::binary).write((const char*)good.data(), (std::streamsize)good.size());
    const std::string ini = dir + "/options.ini";
    std::ofstream(ini) << "[DEFAULT]\nTrace=0\n";
    r = RunRunner(game, 60, "-debugoutput '" + log + "'");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    text = ReadText(log);
    EXPECT_EQ(text.find("not in bundle"), std::string::npos) << text;
    EXPECT_NE(text.find("Checking if INIFile exists at " + ini + "\nINIFile " + ini + " Exists, loading....\n"),
              std::string::npos)
        << text;
    for (const std::string& f : {log, game, ini}) unlink(f.c_str());
    rmdir(dir.c_str());
}
#endif
