// mkdatawin: builds a game data file from a JSON description.
//
//   mkdatawin game.json -o data.win [--kzdebug] [--depfile FILE] [--search DIR]...
//
// --search names a folder in which files the JSON names are looked for when they are not beside it
// (files the build generates, such as Ogg sounds).
//
// Exit codes: 0 written; 1 the description is wrong (bad JSON, bad reference, assembly error);
// 2 bad command line; 3 an output file could not be written. Page files of dynamic texture groups
// are written beside the output.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace {

int Usage(const char* msg) {
  std::fprintf(stderr, "mkdatawin: %s\nusage: mkdatawin game.json -o data.win [--kzdebug] [--depfile FILE] [--search DIR]...\n", msg);
  return 2;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(f);
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string DebugPath(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".kzdebug";
  return path.substr(0, dot) + ".kzdebug";
}

// Make-style depfile text: spaces in names are escaped.
std::string DepEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, depfile;
  bool kzdebug = false;
  std::vector<std::string> search;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" || a == "--depfile") {
      if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
      (a == "-o" ? output : depfile) = argv[++i];
    } else if (a == "--search") {
      if (i + 1 >= argc) return Usage("missing value after --search");
      search.push_back(argv[++i]);
    } else if (a == "--kzdebug") {
      kzdebug = true;
    } else if (a == "-h" || a == "--help") {
      Usage("builds a game data file from a JSON description");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (input.empty()) {
      input = a;
    } else {
      return Usage("more than one input file");
    }
  }
  if (input.empty()) return Usage("no input file");
  if (output.empty()) return Usage("no output file (-o)");

  kztools::CGame game;
  kztools::SJsonLoad load;
  load.searchDirs = search;
  std::string error;
  if (!kztools::GameJson_LoadFile(input, game, load, error)) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (!kztools::DataWin_Build(game, {}, bytes, error)) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  if (!WriteFile(output, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "mkdatawin: cannot write %s\n", output.c_str());
    return 3;
  }
  if (kzdebug || load.debugFile) {
    std::vector<uint8_t> dbg = kztools::DataWin_BuildDebugFile(game);
    if (!WriteFile(DebugPath(output), dbg.data(), dbg.size())) {
      std::fprintf(stderr, "mkdatawin: cannot write %s\n", DebugPath(output).c_str());
      return 3;
    }
  }
  // Pages of dynamic texture groups go beside the data file, in their groups' folders.
  for (const kztools::SPageFile& page : kztools::DataWin_BuildPageFiles(game)) {
    if (page.name.empty() || page.name[0] == '/' || page.name.find("..") != std::string::npos) {
      std::fprintf(stderr, "%s: the page file name %s leaves the data file's folder\n", input.c_str(), page.name.c_str());
      return 1;
    }
    const std::string path = DirOf(output) + "/" + page.name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!WriteFile(path, page.bytes.data(), page.bytes.size())) {
      std::fprintf(stderr, "mkdatawin: cannot write %s\n", path.c_str());
      return 3;
    }
  }
  // Audio-group files and streamed sounds' data go beside the data file too.
  for (const auto& [name, data] : kztools::DataWin_BuildAudioFiles(game)) {
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) {
      std::fprintf(stderr, "%s: the audio file name %s leaves the data file's folder\n", input.c_str(), name.c_str());
      return 1;
    }
    const std::string path = DirOf(output) + "/" + name;
    if (!WriteFile(path, data.data(), data.size())) {
      std::fprintf(stderr, "mkdatawin: cannot write %s\n", path.c_str());
      return 3;
    }
  }
  // Vector sprite files go beside the data file.
  for (const auto& [name, data] : game.vectorFiles) {
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) {
      std::fprintf(stderr, "%s: the vector file name %s leaves the data file's folder\n", input.c_str(), name.c_str());
      return 1;
    }
    if (!WriteFile(DirOf(output) + "/" + name, data.data(), data.size())) {
      std::fprintf(stderr, "mkdatawin: cannot write %s\n", name.c_str());
      return 3;
    }
  }
  if (!game.optionsIni.empty()) {
    std::string ini = kztools::DataWin_BuildOptionsIni(game);
    std::string path = DirOf(output) + "/options.ini";
    if (!WriteFile(path, ini.data(), ini.size())) {
      std::fprintf(stderr, "mkdatawin: cannot write %s\n", path.c_str());
      return 3;
    }
  }
  if (!depfile.empty()) {
    std::string text = DepEscape(output) + ":";
    text += " " + DepEscape(input);
    for (const std::string& d : load.dependencies) text += " \\\n  " + DepEscape(d);
    text += "\n";
    if (!WriteFile(depfile, text.data(), text.size())) {
      std::fprintf(stderr, "mkdatawin: cannot write %s\n", depfile.c_str());
      return 3;
    }
  }
  return 0;
}
