// Where the graphics back end's diagnostics go: printf-style lines for the debug console, and
// message-box texts (failed device calls, oversized textures). Debug lines go to the debug console,
// messages to standard error and script errors to the runtime's error report unless a sink is
// installed (tests install capturing sinks).
#pragma once
#include <string>

using GraphicsTextSink = void (*)(const char* text);

void Graphics_DebugPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Graphics_ShowMessage(const char* text);

// Script errors raised by back-end calls made on a script's behalf (the script runtime installs
// its error report here).
void Graphics_ScriptError(const char* text);

// Pass null to go back to the console.
void Graphics_SetDebugSink(GraphicsTextSink sink);
void Graphics_SetMessageSink(GraphicsTextSink sink);
void Graphics_SetScriptErrorSink(GraphicsTextSink sink);
