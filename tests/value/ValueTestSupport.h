// Test support for the value core: an error log that records every VM_Error report (or throws),
// and small stand-ins for script arrays and objects plugged in through the value hooks.
#pragma once
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueHooks.h"
#include "tests/value/FakeValues.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

struct ReportedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Records reports; with throwing set, a report throws ReportedError like a script exception does.
struct ErrorLog {
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> m;
        return m;
    }
    static bool& Throwing()
    {
        static bool t = false;
        return t;
    }
    static void Handler(const char* message)
    {
        Messages().push_back(message);
        if (Throwing()) throw ReportedError(message);
    }
    static std::string Last() { return Messages().empty() ? std::string() : Messages().back(); }
};

// A test fixture whose reports are recorded; hooks are reset around each test.
class ValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorLog::Messages().clear();
        ErrorLog::Throwing() = false;
        previous_ = VM_SetErrorHandler(&ErrorLog::Handler);
        g_ValueArrayHooks = {};
        g_ValueObjectHooks = {};
        g_AssetNameLookup = nullptr;
    }
    void TearDown() override
    {
        VM_SetErrorHandler(previous_);
        VM_SetErrorMuted(false);
        VM_SetErrorSeen(false);
        g_ValueArrayHooks = {};
        g_ValueObjectHooks = {};
        g_AssetNameLookup = nullptr;
    }
    static std::vector<std::string>& Errors() { return ErrorLog::Messages(); }

private:
    VMErrorHandler previous_ = nullptr;
};

