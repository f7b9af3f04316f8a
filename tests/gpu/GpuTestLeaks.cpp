// Mesa's llvmpipe worker threads allocate bookkeeping that the driver never frees, and those
// allocations cannot be told apart from ours by stack (the unwinder stops inside the driver).
// Binaries that create GL contexts therefore run without the leak checker under ASan; the
// null-device tests (test_graphics) keep it and count device objects themselves.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
