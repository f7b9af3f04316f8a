// Reads the JSON description of a game (format in tools/README.md) into a CGame, assembling every
// code text and reading the PNG files it names. The JSON is outside input: every error comes
// back as a message naming the place ("objects[0].events[1]: line 2: ..."), never as a crash.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datawin/GameDesc.h"

namespace kztools {

struct SJsonLoad {
  std::vector<std::string> dependencies;  // files read besides the JSON itself
  bool debugFile = false;                 // "debug_file": true
  // Folders searched, in order, for a file the description names that is not beside it (files
  // generated at build time, such as Ogg sounds).
  std::vector<std::string> searchDirs;
};

// Reads a file the description names (PNG, assembly); false when it cannot. The default reads
// regular files only.
using JsonFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& out)>;

bool GameJson_ReadRegularFile(const std::string& path, std::vector<uint8_t>& out);

bool GameJson_Parse(const std::string& text, const std::string& baseDir, CGame& game, SJsonLoad& load,
                    std::string& error, const JsonFileReader& readFile = GameJson_ReadRegularFile);
bool GameJson_LoadFile(const std::string& path, CGame& game, SJsonLoad& load, std::string& error);

// JSON text straight to data-file bytes, for test fixtures built in memory.
bool GameJson_BuildDataWin(const std::string& text, const std::string& baseDir, std::vector<uint8_t>& out,
                           std::string& error);

}  // namespace kztools
