# Scene data: the JSON format for scenes and prefabs and its loader.
target_sources(routeline_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/ContentCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/ContentFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/FieldParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/JsonDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/LinkResolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/QuickJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/SceneData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/SceneIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/SceneLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/SceneParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/scenedata/SceneTree.cpp
)
target_link_libraries(routeline_engine PRIVATE nlohmann_json::nlohmann_json)
