// Description of extension packages for the EXTN chunk writer. Empty texts are written as "no
// text" (offset 0) where the reader accepts that: extra text, init and final function names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kztools {

struct SExtensionFunction {
  std::string name;
  std::string externalName;
  int32_t id = 0;
  int32_t kind = 0;
  int32_t returnType = 2;        // 1 text, 2 number
  std::vector<int32_t> argTypes; // 1 text, 2 number; the count written is argTypes.size()
};

struct SExtensionFile {
  std::string fileName;
  std::string initFunction;
  std::string finalFunction;
  int32_t kind = 1;
  std::vector<SExtensionFunction> functions;
};

struct SExtensionOption {
  std::string name;
  std::string value;  // the plain value: the writer stores it base64-encoded
  int32_t kind = 2;   // 0 boolean, 1 real, 2 text
};

struct SExtensionPackage {
  std::string name;
  std::string version = "1.0.0";
  std::string owner;
  std::string extra;
  std::vector<SExtensionFile> files;
  std::vector<SExtensionOption> options;
};

}  // namespace kztools
