# Settings every Quendo target shares: warnings as errors, Unicode Win32 at
# the Windows 7 SP1 API, the project root on the include path, fully static
# run-time libraries, and 6.1 as the OS and subsystem versions of every
# program and library, so that an older Windows refuses them in plain words
# rather than on a missing entry point (tools/pe_imports_floor.py checks it).

function(quendo_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-cast-function-type>)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE NOMINMAX
    _WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0800)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE" OR kind STREQUAL "SHARED_LIBRARY")
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
      -Wl,--major-os-version,6,--minor-os-version,1,--major-subsystem-version,6,--minor-subsystem-version,1)
  endif()
endfunction()

# A subsystem library: static, linked into quendo.exe and the tests.
function(quendo_library target)
  add_library(${target} STATIC ${ARGN})
  quendo_defaults(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A GUI program with a wWinMain entry.
function(quendo_gui_program target)
  add_executable(${target} WIN32 ${ARGN})
  quendo_defaults(${target})
  target_link_options(${target} PRIVATE -municode)
endfunction()
