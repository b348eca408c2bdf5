# scenedata tests
routeline_test(scenedata_test
  SOURCES scenedata/BadFilesTest.cpp scenedata/GoodSceneTest.cpp scenedata/ContentCheckTest.cpp
          scenedata/LaterIncludeTest.cpp
          scenedata/MangledFilesTest.cpp
  LIBS routeline_engine nlohmann_json::nlohmann_json)
# The game's own content folder, which the content check must find good.
target_compile_definitions(scenedata_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
