# Third-party libraries, built by tools/build-deps.sh into a prefix outside
# the source tree that the toolchain file puts on the search path.

find_path(SQLITE3_INCLUDE_DIR sqlite3.h REQUIRED)
find_library(SQLITE3_LIBRARY NAMES libsqlite3.a sqlite3 REQUIRED)
add_library(quendo_sqlite3 INTERFACE)
target_include_directories(quendo_sqlite3 INTERFACE ${SQLITE3_INCLUDE_DIR})
target_link_libraries(quendo_sqlite3 INTERFACE ${SQLITE3_LIBRARY})

find_package(jsoncpp CONFIG REQUIRED)
add_library(quendo_jsoncpp INTERFACE)
target_link_libraries(quendo_jsoncpp INTERFACE jsoncpp_static)

find_package(CURL CONFIG REQUIRED)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_library(MINIZIP_LIBRARY NAMES libminizip.a minizip REQUIRED)
find_path(MINIZIP_INCLUDE_DIR minizip/zip.h REQUIRED)
add_library(quendo_minizip INTERFACE)
target_include_directories(quendo_minizip INTERFACE ${MINIZIP_INCLUDE_DIR})
target_link_libraries(quendo_minizip INTERFACE ${MINIZIP_LIBRARY} ZLIB::ZLIB)

if(QUENDO_TESTS OR NOT DEFINED QUENDO_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
