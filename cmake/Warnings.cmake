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
endfunction()
