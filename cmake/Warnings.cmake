# ink_target_warnings(target): the project's warning set, applied to every first-party target.
function(ink_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wdouble-promotion
    -Wformat=2 -Wimplicit-fallthrough -Wmisleading-indentation)
  # -Wsubobject-linkage guards types in headers; a unity build includes each
  # source, so it fires on every file's own anonymous-namespace types.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # GCC 12 false alarms from its own std::string (the memcpy of an inlined
  # _M_replace under "literal" + string at -O3), not from our code: GCC 13
  # no longer gives them, and the sanitizer runs check real bounds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-restrict -Wno-array-bounds)
  endif()
endfunction()

# ink_library(name SOURCES...): one static library per folder, warnings on,
# the repository root as include root.
function(ink_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${INK_ROOT})
  ink_target_warnings(${name})
  ink_precompile(${name})
endfunction()

# Heavy headers nearly every file includes, compiled once and shared: every
# library reuses the precompiled header of `ink_pch`, every test binary that
# of `ink_test_pch` (which adds GoogleTest). One header per target would cost
# about 130 MB of disk each, some 6 GB for a build tree. Targets that reuse a
# header must compile with the same options, which ink_target_warnings and the
# global sanitizer options give them.
set(INK_PCH_HEADERS <algorithm> <functional> <memory> <string> <string_view> <unordered_map> <vector>
    <nlohmann/json.hpp>)
if(INK_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/ink_pch.cpp "// the shared precompiled header's own translation unit\n")
  add_library(ink_pch OBJECT ${CMAKE_BINARY_DIR}/ink_pch.cpp)
  target_link_libraries(ink_pch PRIVATE nlohmann_json::nlohmann_json)
  ink_target_warnings(ink_pch)
  target_precompile_headers(ink_pch PRIVATE ${INK_PCH_HEADERS})
endif()

# ink_precompile(target [test]): use the shared precompiled header.
function(ink_precompile target)
  if(NOT INK_PCH)
    return()
  endif()
  if("${ARGN}" STREQUAL "test")
    target_precompile_headers(${target} REUSE_FROM ink_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM ink_pch)
  endif()
endfunction()
