# navigation tests
routeline_test(navigation_test
  SOURCES navigation/AgentWalkTest.cpp navigation/CrowdTest.cpp navigation/PathTest.cpp navigation/SurfaceTest.cpp navigation/BakedSurfaceTest.cpp navigation/HeightsTest.cpp navigation/SurfaceSearchTest.cpp
  LIBS routeline_navigation
  LABELS navigation)
# The heights of the walkable tops are the backend's own; their test reads its header.
target_include_directories(navigation_test PRIVATE ${CMAKE_SOURCE_DIR}/backends/navigation/src)
# The path search's side-by-side test reads the shipped levels' surfaces.
target_compile_definitions(navigation_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
# ... and asks Detour itself beside it.
target_include_directories(navigation_test SYSTEM PRIVATE ${RECAST_INCLUDE_DIR})
