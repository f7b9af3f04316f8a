// The system libraries behind SDL's video drivers (D-Bus, X11, Mesa) keep some allocations for the
// life of the process. The leak checker of sanitizer builds reads this list; other builds ignore it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libLLVM\n";
}

// Mesa's software driver is unloaded when the last GL window closes. The fast unwinder stops at
// the first frame of an unloaded library, so a block that driver kept shows an "<unknown module>"
// stack no entry above can match; the full unwinder reaches the frames of the libraries still
// loaded (libGLX_mesa, libLLVM). This executable makes few allocations, so the slower unwinder costs
// little here.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
