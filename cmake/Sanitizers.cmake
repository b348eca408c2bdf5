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
