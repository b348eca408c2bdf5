# One switch puts every target of the build under the same sanitizers, so that the runtime, the game
# and the tests are all instrumented together.
if(ROUTELINE_SANITIZE)
  add_compile_options(-fsanitize=${ROUTELINE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ROUTELINE_SANITIZE})
  # clang 14 can't compile coroutines under UBSan's function-type check ("Cannot represent a
  # difference across sections"); the check only concerns calls through mistyped function pointers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND ROUTELINE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

# routeline_test_code(TARGET): TARGET holds the tests' own code (the cases, not the code they test).
# Under the sanitizers it is compiled without optimisation: instrumented, a file of test cases took
# a quarter of a minute at -O1 and a third less at -O0, with every check still in place. The game's
# code keeps its -O1, and the optimised build compiles the tests as it compiles the game.
function(routeline_test_code target)
  if(ROUTELINE_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
