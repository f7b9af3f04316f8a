/*
 * Formats script errors and passes them to one settable handler, or while muted only records that
 * one occurred. Both report routines test the mute flag first and end in Deliver, which tests it
 * again before calling the handler.
 */
#include "runner/value/Error.h"
#include <cstdarg>
#include <cstdio>

bool g_VM_ErrorSeen = false;

namespace {

void DefaultHandler(const char* message) { std::fprintf(stderr, "ERROR!!! :: %s\n", message); }

// Never null, since VM_SetErrorHandler replaces a null argument with the default.
VMErrorHandler g_handler = DefaultHandler;
bool g_muted = false;

// Hands a finished message to the handler unless the mute flag became set while it was made.
void Deliver(const char* message)
{
    if (g_muted) {
        g_VM_ErrorSeen = true;
        return;
    }
    g_handler(message);
}

} // namespace

void VM_Error(const char* format, ...)
{
    if (g_muted) {
        g_VM_ErrorSeen = true;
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
        g_VM_ErrorSeen = true;
        return;
    }
    Deliver(text ? text : "");
}

VMErrorHandler VM_SetErrorHandler(VMErrorHandler handler)
{
    VMErrorHandler old = g_handler;
    g_handler = handler ? handler : DefaultHandler;
    // The default is returned as nullptr, so handing the result back reinstates it.
    return old == DefaultHandler ? nullptr : old;
}

bool VM_IsErrorMuted() { return g_muted; }
void VM_SetErrorMuted(bool muted) { g_muted = muted; }
