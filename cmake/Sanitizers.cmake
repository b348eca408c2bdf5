# One switch puts every target of the build under the same sanitizers, so that the runtime, the game
# and the tests are all instrumented together.
if(ROUTELINE_SANITIZE)
  add_compile_options(-fsanitize=${ROUTELINE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ROUTELINE_SANITIZE})
endif()
