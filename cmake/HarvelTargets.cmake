# Helpers shared by every part of the tree.

set(HARVEL_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)

# harvel_install_program_file(<target>): installs a product into the program folder.
function(harvel_install_program_file target)
  install(TARGETS ${target}
    RUNTIME DESTINATION .
    LIBRARY DESTINATION .)
endfunction()

# harvel_add_gtest(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [SERIAL] [THREADED [LONG_HISTORY]])
# A GoogleTest executable outside build/bin; every test case is registered with CTest.
# THREADED: what it tests runs threads of its own (beyond the platform library's signal
# thread), so its tests carry the label "threads" that ./test.sh --tsan runs. LONG_HISTORY: they
# run with ThreadSanitizer's longest access history.
function(harvel_add_gtest name)
  cmake_parse_arguments(T "SERIAL;THREADED;LONG_HISTORY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} harvel_test_support GTest::gtest GTest::gtest_main
    GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HARVEL_TEST_BIN_DIR}
    BUILD_RPATH "${HARVEL_BIN_DIR};${HARVEL_TEST_BIN_DIR}")
  target_compile_definitions(${name} PRIVATE
    HARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    HARVEL_BIN_DIR="${HARVEL_BIN_DIR}"
    HARVEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  harvel_scaled_timeout(timeout ${T_TIMEOUT})
  harvel_scaled_timeout(discovery_timeout 30)
  set(props TIMEOUT ${timeout})
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(T_THREADED)
    list(APPEND props LABELS threads)
  endif()
  set(environment ${HARVEL_SANITIZER_ENVIRONMENT})
  if(T_LONG_HISTORY AND HARVEL_LONG_HISTORY_ENVIRONMENT)
    set(environment ${HARVEL_LONG_HISTORY_ENVIRONMENT})
  endif()
  if(environment)
    # The listing run at build time starts the program as well, so the sanitizer options come
    # in front of every run of it rather than in the tests' environment only.
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${environment}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${HARVEL_TEST_BIN_DIR}
    DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES ${props})
endfunction()

# harvel_no_undefined(<target>): the linker refuses a symbol that nothing the module links
# provides, so that a plug-in using a class of a library without its export mark fails to
# build rather than to load. gcc's sanitizer runtimes are shared libraries that every
# instrumented module links; clang's live in the executable that opens the module, so its
# sanitizer builds leave the check out.
function(harvel_no_undefined target)
  if(NOT (HARVEL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# harvel_unloadable_module(<target> [NO_UNDEFINED]): a module that is opened with dlopen and
# must really go again at dlclose (the driver builds, fixture plug-ins). gcc marks some
# template and inline statics as unique symbols, which pin a library in the process; clang
# makes none. NO_UNDEFINED: harvel_no_undefined.
function(harvel_unloadable_module target)
  cmake_parse_arguments(U "NO_UNDEFINED" "" "" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  if(U_NO_UNDEFINED)
    harvel_no_undefined(${target})
  endif()
endfunction()

find_package(Threads REQUIRED)
