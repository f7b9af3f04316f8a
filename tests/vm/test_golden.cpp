// Golden runner tests: a data file whose object events and scripts are byte code runs in the runner
// executable for a few frames, and what its show_debug_message calls print must match the text kept
// beside it. golden/ holds one folder per family (the interpreter itself, math, random numbers,
// arrays, methods, handles, the built-in registry); each <name>.json there is one case, built into
// vm_golden/<family>/<name>.win, with its expected output in <name>.out.
//
// The game frames its output with "vm-golden begin" and "vm-golden end"; the runner's own log lines
// inside that span (start-up banners and the like) are recognised by running the demo game, whose
// output is the runner's log plus one known game line. Runs are deterministic: fixed seeds in the
// games, TZ=UTC and LC_ALL=C here, and no addresses in the expected texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> RunRunner(const std::string& game, int frames, int* exitCode)
{
    std::string cmd = "TZ=UTC LC_ALL=C " + std::string(KZ_RUNNER_EXE) + " -game '" + game + "' -frames " +
                      std::to_string(frames) + " 2>&1";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string cur;
    int c;
    while ((c = fgetc(p)) != EOF) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    int status = pclose(p);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lines;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

std::string Join(const std::vector<std::string>& v)
{
    std::ostringstream o;
    for (auto& l : v) o << l << "\n";
    return o.str();
}

// "family/name" of every case, sorted.
std::vector<std::string> Cases()
{
    std::vector<std::string> cases;
    for (const auto& family : fs::directory_iterator(KZ_VM_GOLDEN_SRC)) {
        if (!family.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(family.path()))
            if (file.path().extension() == ".json")
                cases.push_back(family.path().filename().string() + "/" + file.path().stem().string());
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

// The runner's own log lines, which may appear between the markers.
const std::set<std::string>& RunnerLog()
{
    static const std::set<std::string> log = [] {
        int code = 0;
        std::vector<std::string> hello = RunRunner(KZ_HELLO_DATA, 10, &code);
        EXPECT_EQ(code, 0) << Join(hello);
        std::set<std::string> s(hello.begin(), hello.end());
        s.erase("Hello from the demo game");
        return s;
    }();
    return log;
}

class VMGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(VMGolden, PrintsItsExpectedOutput)
{
    const std::string name = GetParam();
    int code = 0;
    std::vector<std::string> out = RunRunner(std::string(KZ_VM_GOLDEN_BIN) + "/" + name + ".win", 10, &code);
    EXPECT_EQ(code, 0) << Join(out);
    std::vector<std::string> got;
    bool inside = false;
    for (auto& l : out) {
        if (l == "vm-golden begin") inside = true;
        if (inside && !RunnerLog().count(l)) got.push_back(l);
        if (l == "vm-golden end") inside = false;
    }
    std::vector<std::string> expect = ReadLines(std::string(KZ_VM_GOLDEN_SRC) + "/" + name + ".out");
    EXPECT_EQ(Join(got), Join(expect)) << name << "\nfull output:\n" << Join(out);
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string n = info.param;
    std::replace(n.begin(), n.end(), '/', '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Families, VMGolden, ::testing::ValuesIn(Cases()), CaseName);

} // namespace
