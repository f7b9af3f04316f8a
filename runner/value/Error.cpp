#include "runner/value/Error.h"
#include <cstdarg>
#include <cstdio>

namespace {

void DefaultHandler(const char* message) { std::fprintf(stderr, "ERROR!!! :: %s\n", message); }

VMErrorHandler g_handler = DefaultHandler;
bool g_muted = false;
bool g_seen = false;

// Hands a finished message to the handler unless the mute flag became set while it was made.
void Deliver(const char* message)
{
    if (g_muted) {
        g_seen = true;
        return;
    }
    g_handler(message);
}

} // namespace

void VM_Error(const char* format, ...)
{
    if (g_muted) {
        g_seen = true;
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Deliver(message);
}

void VM_ErrorText(const char* text)
{
    if (g_muted) {
        g_seen = true;
        return;
    }
    Deliver(text ? text : "");
}

VMErrorHandler VM_SetErrorHandler(VMErrorHandler handler)
{
    VMErrorHandler old = g_handler;
    g_handler = handler ? handler : DefaultHandler;
    return old == DefaultHandler ? nullptr : old;
}

bool VM_IsErrorMuted() { return g_muted; }
void VM_SetErrorMuted(bool muted) { g_muted = muted; }
bool VM_GetErrorSeen() { return g_seen; }
void VM_SetErrorSeen(bool seen) { g_seen = seen; }
