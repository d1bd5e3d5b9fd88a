# One place for the flags every target of the project gets.
#
# The geometry must give the same bits on every build: no fused multiply-add
# (-ffp-contract=off), no -ffast-math, no -march=native, and SSE2 doubles on
# x86-64 (never x87 for our own arithmetic). -fno-math-errno changes no value:
# the program never reads errno after a math function, so sqrt is its one
# correctly rounded instruction without a test and a call for errno's sake.
add_library(discveil_options INTERFACE)
target_compile_options(discveil_options INTERFACE
  -Wall -Wextra -Wpedantic -ffp-contract=off -fno-math-errno
  $<$<BOOL:${DISCVEIL_WERROR}>:-Werror>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  target_compile_options(discveil_options INTERFACE -msse2 -mfpmath=sse)
endif()

# Invariants (DISCVEIL_INVARIANT) are checked in debug builds and with the
# sanitizers.
if(DISCVEIL_SANITIZE)
  target_compile_definitions(discveil_options INTERFACE DISCVEIL_CHECK_INVARIANTS)
  target_compile_options(discveil_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(discveil_options INTERFACE -fsanitize=address,undefined)
endif()

# The thread sanitizer, for the worker threads that lay a whole drawing's
# groups (the tsan preset builds and runs their tests).
if(DISCVEIL_TSAN)
  target_compile_definitions(discveil_options INTERFACE DISCVEIL_CHECK_INVARIANTS)
  target_compile_options(discveil_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(discveil_options INTERFACE -fsanitize=thread)
endif()

# Coverage-guided fuzzing (DISCVEIL_FUZZ, clang only). The layers of the
# program are compiled with the coverage instrumentation of libFuzzer on top
# of the flags above (discveil_fuzz_instrument, called for each layer);
# tests and checkers are not, so the coverage figures are the program's.
# Every executable links the coverage runtime; the fuzz targets themselves
# also link libFuzzer (-fsanitize=fuzzer, tests/fuzz).
if(DISCVEIL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DISCVEIL_FUZZ needs clang's libFuzzer (CMAKE_CXX_COMPILER=clang++)")
  endif()
  target_link_options(discveil_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

function(discveil_fuzz_instrument target)
  if(DISCVEIL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
