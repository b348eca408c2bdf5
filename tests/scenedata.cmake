# scenedata tests
routeline_test(scenedata_test
  SOURCES scenedata/BadFilesTest.cpp scenedata/GoodSceneTest.cpp scenedata/ContentCheckTest.cpp
          scenedata/LaterIncludeTest.cpp scenedata/MangledFilesTest.cpp scenedata/QuickJsonTest.cpp
          scenedata/JsonDocumentTest.cpp
  LIBS routeline_engine nlohmann_json::nlohmann_json)
# The game's own content folder, which the content check must find good.
target_compile_definitions(scenedata_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
# The quick JSON reader is the loader's own, tested against the library directly.
target_include_directories(scenedata_test PRIVATE ${PROJECT_SOURCE_DIR}/engine/src/scenedata)
