# Our own targets build with every useful warning turned into an error. Third-party headers come in
# as system includes, so their warnings never fail our build.
function(routeline_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough
    # GCC 12 reports string concatenations like "'" + name + "'" as overlapping copies at -O3
    # (a known false positive of its -Wrestrict), so that one warning stays off.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
