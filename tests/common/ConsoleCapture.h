// Collects everything the consoles print while alive (through the consoles' output hook). With
// `withDebug` the debug console, silent by default, prints too (into a scratch file in the build
// folder) so that its lines can be checked.
#pragma once
#include <string>

#include "runner/run/Console.h"

class CConsoleCapture {
public:
    explicit CConsoleCapture(bool withDebug = true) : m_debug(withDebug) {
        Text().clear();
#ifdef KZ_TEST_BINARY_DIR
        if (m_debug) Console_SetDebugOutputFile((std::string(KZ_TEST_BINARY_DIR) + "/console_capture.log").c_str());
#endif
        Console_SetOutputHook(&Hook);
    }
    ~CConsoleCapture() {
        Console_SetOutputHook(nullptr);
        if (m_debug) Console_SetDebugOutputFile(nullptr);
    }
    CConsoleCapture(const CConsoleCapture&) = delete;
    CConsoleCapture& operator=(const CConsoleCapture&) = delete;

    const std::string& Get() const { return Text(); }
    bool Has(const std::string& s) const { return Text().find(s) != std::string::npos; }

private:
    static std::string& Text() {
        static std::string text;
        return text;
    }
    static void Hook(const char* text) { Text() += text; }
    bool m_debug;
};
