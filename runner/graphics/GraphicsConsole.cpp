/*
 * Sends three kinds of diagnostic text through function pointers that are tested at every call, so
 * a newly set sink takes effect with the next text.
 */
#include "runner/graphics/GraphicsConsole.h"

#include <cstdarg>
#include <cstdio>

#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {
GraphicsTextSink g_debugSink = nullptr;
GraphicsTextSink g_messageSink = nullptr;
GraphicsTextSink g_scriptErrorSink = nullptr;
}  // namespace

void Graphics_DebugPrintf(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  // vsnprintf cuts a longer line at 1023 characters and still terminates it, so a sink gets a
  // valid string that lives only until this function returns.
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (g_debugSink)
    g_debugSink(buf);
  else
    KZ_DEBUG_PRINTF("%s", buf);
}

// Headless runs have no message box: the text goes to the console (stderr) and the run goes on.
void Graphics_ShowMessage(const char* text) {
  if (g_messageSink)
    g_messageSink(text);
  else
    fprintf(stderr, "%s\n", text);
}

void Graphics_SetDebugSink(GraphicsTextSink sink) { g_debugSink = sink; }
void Graphics_SetMessageSink(GraphicsTextSink sink) { g_messageSink = sink; }

void Graphics_ScriptError(const char* text) {
  if (g_scriptErrorSink)
    g_scriptErrorSink(text);
  else
    VM_ErrorText(text);
}

void Graphics_SetScriptErrorSink(GraphicsTextSink sink) { g_scriptErrorSink = sink; }
