# Export the test's symbols (-rdynamic) so the crash report's backtrace names functions, as the
# runner executables should.
set_target_properties(test_crash PROPERTIES ENABLE_EXPORTS ON)
