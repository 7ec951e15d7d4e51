# Sanitizer builds, each in a build folder of its own (./test.sh --asan, ./test.sh --tsan):
#   HARVEL_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer and leak checking
#   HARVEL_SANITIZE=thread   ThreadSanitizer
# and the fuzz build (HARVEL_BUILD_FUZZ, clang only, scripts/fuzz.sh), which is an address
# build with coverage for libFuzzer in everything the fuzz targets link.
#
# Sets HARVEL_SANITIZER_ENVIRONMENT (the options every test and the programs it starts run
# with: suppression files of the project, UBSan halting at its first report) and
# HARVEL_TIMEOUT_SCALE (what test time-outs are multiplied by); HARVEL_LONG_HISTORY_ENVIRONMENT
# is that environment for the tests that need ThreadSanitizer's longest history.
set(HARVEL_SANITIZE "" CACHE STRING "Sanitizer build: address, thread or empty for none")
set_property(CACHE HARVEL_SANITIZE PROPERTY STRINGS "" address thread)
option(HARVEL_BUILD_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)

if(HARVEL_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HARVEL_BUILD_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(HARVEL_SANITIZE STREQUAL "")
    set(HARVEL_SANITIZE address CACHE STRING "" FORCE)
  elseif(NOT HARVEL_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "HARVEL_BUILD_FUZZ is an address build, not HARVEL_SANITIZE=${HARVEL_SANITIZE}")
  endif()
endif()

set(HARVEL_SANITIZER_FLAGS)
set(HARVEL_SANITIZER_ENVIRONMENT)
set(HARVEL_LONG_HISTORY_ENVIRONMENT)
set(HARVEL_TIMEOUT_SCALE 1)
set(harvel_suppressions ${CMAKE_SOURCE_DIR}/tests/sanitizers)
if(HARVEL_SANITIZE STREQUAL "address")
  # A recovered UBSan report would leave the test passing.
  set(HARVEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
  # intercept_tls_get_addr=0: gcc 12's runtime takes a dynamic thread-local block that lands
  # 16 bytes past a page start for one of an old C library's, reads a range from the words
  # before it, and the leak check's tracer dies scanning that range at exit ("Tracer caught
  # signal 11" after a "DTLS" line). Where the blocks land differs from machine to machine;
  # Qt's printer plug-in brings libcups and gnutls, and their thread-locals, into every test
  # that prints a PDF. The leak check stays whole without the interception: it scans the
  # threads' stacks and static thread-locals, and it takes every block the dynamic linker
  # allocated, the dynamic thread-locals among them, as reachable and scans it in turn.
  set(HARVEL_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:malloc_context_size=2:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${harvel_suppressions}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  set(HARVEL_TIMEOUT_SCALE 3)
elseif(HARVEL_SANITIZE STREQUAL "thread")
  set(HARVEL_SANITIZER_FLAGS -fsanitize=thread)
  # die_after_fork=0: the platform library's forked children start threads of their own,
  # which the runtime refuses by default after a fork of a threaded process.
  set(harvel_tsan_options
    "suppressions=${harvel_suppressions}/tsan.supp:second_deadlock_stack=1:die_after_fork=0")
  set(HARVEL_SANITIZER_ENVIRONMENT "TSAN_OPTIONS=${harvel_tsan_options}")
  # history_size=7, the longest access history a thread keeps, for the tests that ask for it
  # (LONG_HISTORY): there the earlier access of a report made long before (the worker's module
  # loading, read later on the window's thread) must still be shown, or its Qt frames go
  # missing and a report that the Qt suppression takes away stands as a race of the project's
  # own. It costs every thread of the test about 30 MB more, so the others keep the default.
  set(HARVEL_LONG_HISTORY_ENVIRONMENT "TSAN_OPTIONS=${harvel_tsan_options}:history_size=7")
  set(HARVEL_TIMEOUT_SCALE 5)
elseif(NOT HARVEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "HARVEL_SANITIZE must be address, thread or empty, not ${HARVEL_SANITIZE}")
endif()

if(HARVEL_SANITIZER_FLAGS)
  list(APPEND HARVEL_SANITIZER_FLAGS -fno-omit-frame-pointer)
  add_compile_options(${HARVEL_SANITIZER_FLAGS})
  add_link_options(${HARVEL_SANITIZER_FLAGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc's may-be-uninitialised analysis misfires on instrumented code (std::function inside
    # std::regex); the ordinary build keeps the warning.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(HARVEL_BUILD_FUZZ)
  # Coverage for the fuzzer everywhere; only the fuzz targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# harvel_sanitizer_environment(<test> ...): the sanitizer options added to the tests'
# environment, beside what a test sets there itself.
function(harvel_sanitizer_environment)
  if(HARVEL_SANITIZER_ENVIRONMENT)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT ${HARVEL_SANITIZER_ENVIRONMENT})
  endif()
endfunction()

# harvel_scaled_timeout(<variable> <seconds>): the time-out of a test in this build.
function(harvel_scaled_timeout variable seconds)
  math(EXPR scaled "${seconds} * ${HARVEL_TIMEOUT_SCALE}")
  set(${variable} ${scaled} PARENT_SCOPE)
endfunction()
