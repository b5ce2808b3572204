# Sanitizer and fuzzing builds, each in its own build folder (tools/sanitizer_build.sh, tools/fuzz.sh).
# VORDANE_SANITIZE: AddressSanitizer (with leak checking) and UndefinedBehaviorSanitizer including
#   float-cast-overflow; undefined behaviour aborts, so it fails the test that reached it.
# VORDANE_FUZZ: the libFuzzer targets of tests/fuzz (clang only). Every library is instrumented for
#   coverage and built with the same sanitizers, so a fuzzer sees into the code it drives.
option(VORDANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VORDANE_FUZZ "Build the libFuzzer targets (clang only; implies the sanitizers)" OFF)

# Extra environment of every test case (vordane_test).
set(VORDANE_SANITIZER_ENV "")

if(VORDANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORDANE_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VORDANE_SANITIZE OR VORDANE_FUZZ)
  set(VORDANE_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${VORDANE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VORDANE_SANITIZERS})
  set(VORDANE_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
