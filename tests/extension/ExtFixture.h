// Shared set-up of the extension tests: a writer-built game with extension packages, loaded through
// the data file's first pass, and a clean extension/native state around each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/datafile/DataFile.h"
#include "runner/extension/DLL.h"
#include "runner/extension/Extension.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/datawin/DataWinWriter.h"

namespace exttest {

inline kztools::SExtensionFunction Fn(const std::string& name, int32_t id, std::vector<int32_t> args, int32_t ret = 2,
                                      const std::string& external = "")
{
    kztools::SExtensionFunction f;
    f.name = name;
    f.externalName = external.empty() ? name : external;
    f.id = id;
    f.argTypes = std::move(args);
    f.returnType = ret;
    return f;
}

inline kztools::CGame BaseGame()
{
    kztools::CGame g;
    g.header.formatVersion = 17;
    g.header.projectName = "ext";
    return g;
}

// Loads bytes through the first pass (which reads EXTN and loads the libraries). Answers its result.
inline bool LoadFirstPass(const std::vector<uint8_t>& bytes)
{
    Game_Unload();
    DataFile_SetImageCopy(bytes.data(), uint32_t(bytes.size()));
    return Code_Load(DataImage_Start(), DataImage_Size());
}

class ExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Extension_Free();
        DLL_Reset();
        DLL_SetGameFolder(KZ_TESTEXT_DIR);
        DLL_SetNoNativeCalls(false);
        Code_Function_SetResolvers(nullptr, Extension_FindFunctionId);
        m_errors.clear();
        m_oldHandler = VM_SetErrorHandler([](const char* m) { Errors() += std::string(m) + "\n"; });
        Errors().clear();
    }
    void TearDown() override
    {
        VM_SetErrorHandler(m_oldHandler);
        Extension_Free();
        DLL_Reset();
        Game_Unload();
        Code_Function_SetResolvers(nullptr, nullptr);
    }
    static std::string& Errors()
    {
        static std::string e;
        return e;
    }
    std::string m_errors;
    VMErrorHandler m_oldHandler = nullptr;
};

// A value for out parameters (RValue frees itself at scope end).
struct CValue {
    RValue v;
    RValue* p() { return &v; }
    uint32_t Kind() const { return RValue_Kind(&v); }
    double Real() const { return v.val; }
    std::string Text() const { return RValue_StringOrEmpty(&v); }
};

}  // namespace exttest
