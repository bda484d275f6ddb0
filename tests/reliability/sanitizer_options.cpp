// Options of the sanitizer runtimes, linked into every test program of a
// -DVUNDRAL_SANITIZE=ON build: every finding fails the test (leaks
// included), and leaks inside the third-party libraries listed in lsan.supp
// are not reported. ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS in the
// environment still take precedence.
#define VUNDRAL_SANITIZER_HOOK extern "C" __attribute__((used, visibility("default"), no_sanitize("address", "undefined")))

VUNDRAL_SANITIZER_HOOK const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1";
}

VUNDRAL_SANITIZER_HOOK const char* __lsan_default_options() {
  return "suppressions=" VUNDRAL_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

VUNDRAL_SANITIZER_HOOK const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
