# Test programs are Windows programs: CTest runs them through Wine in a
# prefix that belongs to this build (never ~/.wine), with a virtual display
# and a persistent Wine server started by a fixture before the first test.
# The x86_64 build runs under wine64. The shipping 32-bit build runs under
# Wine's 32-bit loader in the same kind of 64-bit prefix, as a 32-bit program
# on 64-bit Windows; its loader is an i386 Linux program, which runs only
# inside tests/wine/i386-namespace.sh (tools/test.sh runs that lane there).

set(QUENDO_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
set(QUENDO_WINE_SCRIPTS ${PROJECT_SOURCE_DIR}/tests/wine)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QUENDO_BITS 32)
  set(QUENDO_WINE_LOADER /usr/lib/wine/wine)
else()
  set(QUENDO_BITS 64)
  set(QUENDO_WINE_LOADER /usr/lib/wine/wine64)
endif()
set(QUENDO_WINE_ENV "WINE64=${QUENDO_WINE_LOADER};QUENDO_BITS=${QUENDO_BITS}")
set(CMAKE_CROSSCOMPILING_EMULATOR env WINE64=${QUENDO_WINE_LOADER} ${QUENDO_WINE_SCRIPTS}/run.sh ${QUENDO_WINE_STATE})

include(GoogleTest)

add_test(NAME wine_session_start COMMAND ${QUENDO_WINE_SCRIPTS}/session.sh start ${QUENDO_WINE_STATE})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180 ENVIRONMENT "${QUENDO_WINE_ENV}")
add_test(NAME wine_session_stop COMMAND ${QUENDO_WINE_SCRIPTS}/session.sh stop ${QUENDO_WINE_STATE})
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${QUENDO_WINE_ENV}")

add_library(quendo_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/scratch.cpp)
quendo_defaults(quendo_test_support)
target_include_directories(quendo_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quendo_test_support PUBLIC GTest::gtest GTest::gmock quendo_infra quendo_sysinfo ole32)

# quendo_test(<name> <sources>...): a GoogleTest program run under Wine.
# Under the emulator of the 32-bit build every start costs seconds: there the
# program is one test, run once with all its cases (and nothing is run while
# building).
function(quendo_test name)
  add_executable(${name} ${ARGN})
  quendo_defaults(${name})
  target_link_libraries(${name} PRIVATE quendo_test_support)
  if(QUENDO_BITS EQUAL 32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 240
      PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
  endif()
endfunction()

# quendo_script_test(<name> <script> <args>...): a shell script that drives
# the built programs from outside, in the same Wine session. Such scripts
# share the prefix's data folder and the display: they never run together.
# tools/test.sh runs the other lane beside this one: a script that scans a
# large tree gets the time for it on a machine whose cores both lanes share.
function(quendo_script_test name script)
  add_test(NAME ${name} COMMAND bash ${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_LOCK quendo_profile
    ENVIRONMENT "QUENDO_WINE_STATE=${QUENDO_WINE_STATE};QUENDO_WINE_SCRIPTS=${QUENDO_WINE_SCRIPTS};QUENDO_BIN=${CMAKE_BINARY_DIR}/bin;${QUENDO_WINE_ENV}")
endfunction()
