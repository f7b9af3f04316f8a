// Collects everything the consoles print while alive (through the consoles' output hook). With
// `withDebug` the debug console, silent by default, prints too (into a scratch file in the build
// folder) so that its lines can be checked. Any thread may print (a socket's or a download's
// worker), so the text is taken and read under a lock.
#pragma once
#include <mutex>
#include <string>

#include "runner/run/Console.h"

class CConsoleCapture {
public:
    explicit CConsoleCapture(bool withDebug = true) : m_debug(withDebug) {
        {
            std::lock_guard<std::mutex> hold(Lock());
            Text().clear();
        }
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

    std::string Get() const {
        std::lock_guard<std::mutex> hold(Lock());
        return Text();
    }
    bool Has(const std::string& s) const {
        std::lock_guard<std::mutex> hold(Lock());
        return Text().find(s) != std::string::npos;
    }

private:
    static std::string& Text() {
        static std::string text;
        return text;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static void Hook(const char* text) {
        std::lock_guard<std::mutex> hold(Lock());
        Text() += text;
    }
    bool m_debug;
};
