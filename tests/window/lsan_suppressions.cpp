// The system libraries behind SDL's video drivers (D-Bus, X11, Mesa) keep some allocations for the
// life of the process. The leak checker of sanitizer builds reads this list; other builds ignore it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libLLVM\n";
}
