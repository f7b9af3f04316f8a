// mkrec: turns a text script of key, text, mouse and pad events per frame into an input recording
// that `runner -playback FILE` replays (syntax in tools/README.md).
//
//   mkrec script.txt -o input.rec
//
// Exit codes: 0 written; 1 the script is wrong (the message names the line); 2 bad command line;
// 3 the recording could not be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/mkrec/InputScript.h"

int main(int argc, char** argv)
{
    std::string input, output;
    bool bad = false;
    for (int i = 1; i < argc && !bad; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc && output.empty()) output = argv[++i];
        else if (input.empty() && !a.empty() && a[0] != '-') input = a;
        else bad = true;
    }
    if (bad || input.empty() || output.empty()) {
        std::fprintf(stderr, "usage: mkrec script.txt -o input.rec\n");
        return 2;
    }
    std::ifstream in(input, std::ios::binary);
    // A folder opens as a stream but reads as nothing: it is not an empty script.
    std::error_code ec;
    if (!in || std::filesystem::is_directory(input, ec)) {
        std::fprintf(stderr, "mkrec: cannot read %s\n", input.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    kztools::SInputScript script;
    std::string error;
    if (!kztools::InputScript_Parse(text.str(), script, error)) {
        std::fprintf(stderr, "mkrec: %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    if (!kztools::InputScript_WriteRecording(script, output, error)) {
        std::fprintf(stderr, "mkrec: %s\n", error.c_str());
        return 3;
    }
    return 0;
}
