# Our own targets build with every useful warning turned into an error. Third-party headers come in
# as system includes, so their warnings never fail our build.
# The fuzzing build (clang) turns the errors off: clang warns about a few things GCC doesn't (coroutines
# that start themselves again look like endless recursion to it), and the fuzz build must not stop on
# a warning that the gcc builds, which stay strict, would not give.
option(ROUTELINE_WERROR "Warnings in our own code are errors" ON)
function(routeline_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic $<$<BOOL:${ROUTELINE_WERROR}>:-Werror>
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough
    # GCC 12 reports string concatenations like "'" + name + "'" as overlapping copies at -O3
    # (a known false positive of its -Wrestrict), so that one warning stays off.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
