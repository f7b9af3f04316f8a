// The console interface the runner prints through, and the null console. The consoles that print
// (and the error-collecting console) live with the runner's output code; this is the interface
// they implement.
#pragma once

struct tagIConsole {
    virtual ~tagIConsole() {}
    // The test operation: every console answers true.
    virtual bool IsReady() = 0;
    // printf-style output of one text.
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Ignores everything printed on it (the debug console unless "-debugoutput" is given).
class DummyConsole final : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char*, ...) override {}
};
