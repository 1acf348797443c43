// Sanitizer defaults of the ZU_SANITIZE build, compiled into each of its
// programs (zu_program). A finding aborts the program, so no exit status a
// test expects (1 for "errors were logged") can stand for it, and UBSan
// prints the stack of what it found. Options given in the environment
// (ASAN_OPTIONS, UBSAN_OPTIONS) still override these.
extern "C" const char* __asan_default_options() {
  return "abort_on_error=1:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}
