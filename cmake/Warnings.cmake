# ink_target_warnings(target): the project's warning set, applied to every first-party target.
function(ink_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wdouble-promotion
    -Wformat=2 -Wimplicit-fallthrough -Wmisleading-indentation)
endfunction()

# ink_library(name SOURCES...): one static library per folder, warnings on,
# the repository root as include root.
function(ink_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${INK_ROOT})
  ink_target_warnings(${name})
  ink_precompile(${name})
endfunction()

# Heavy headers nearly every file includes, compiled once per target.
function(ink_precompile target)
  if(INK_PCH)
    target_precompile_headers(${target} PRIVATE
      <algorithm> <functional> <memory> <string> <string_view> <unordered_map> <vector>
      <nlohmann/json.hpp> ${ARGN})
  endif()
endfunction()
