// Compiled only so that its target owns the tests' shared precompiled header (tests/CMakeLists.txt).
