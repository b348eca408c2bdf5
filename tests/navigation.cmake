# navigation tests
routeline_test(navigation_test
  SOURCES navigation/AgentWalkTest.cpp navigation/CrowdTest.cpp navigation/PathTest.cpp navigation/SurfaceTest.cpp navigation/BakedSurfaceTest.cpp navigation/HeightsTest.cpp
  LIBS routeline_navigation
  LABELS navigation)
# The heights of the walkable tops are the backend's own; their test reads its header.
target_include_directories(navigation_test PRIVATE ${CMAKE_SOURCE_DIR}/backends/navigation/src)
