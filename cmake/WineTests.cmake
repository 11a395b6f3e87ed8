# Test programs are Windows programs: CTest runs them through wine64 in a
# prefix that belongs to this build (never ~/.wine), with a virtual display
# and a persistent Wine server started by a fixture before the first test.

set(QUENDO_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
set(QUENDO_WINE_SCRIPTS ${PROJECT_SOURCE_DIR}/tests/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENDO_WINE_SCRIPTS}/run.sh ${QUENDO_WINE_STATE})

include(GoogleTest)

add_test(NAME wine_session_start COMMAND ${QUENDO_WINE_SCRIPTS}/session.sh start ${QUENDO_WINE_STATE})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
add_test(NAME wine_session_stop COMMAND ${QUENDO_WINE_SCRIPTS}/session.sh stop ${QUENDO_WINE_STATE})
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)

add_library(quendo_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/scratch.cpp)
quendo_defaults(quendo_test_support)
target_include_directories(quendo_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quendo_test_support PUBLIC GTest::gtest GTest::gmock quendo_infra quendo_sysinfo ole32)

# quendo_test(<name> <sources>...): a GoogleTest program run under Wine.
function(quendo_test name)
  add_executable(${name} ${ARGN})
  quendo_defaults(${name})
  target_link_libraries(${name} PRIVATE quendo_test_support)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 240
    PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
endfunction()

# quendo_script_test(<name> <script> <args>...): a shell script that drives
# the built programs from outside, in the same Wine session. Such scripts
# share the prefix's data folder and the display: they never run together.
function(quendo_script_test name script)
  add_test(NAME ${name} COMMAND bash ${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 RESOURCE_LOCK quendo_profile
    ENVIRONMENT "QUENDO_WINE_STATE=${QUENDO_WINE_STATE};QUENDO_WINE_SCRIPTS=${QUENDO_WINE_SCRIPTS};QUENDO_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()
