# navigation tests
routeline_test(navigation_test
  SOURCES navigation/AgentWalkTest.cpp navigation/CrowdTest.cpp navigation/PathTest.cpp navigation/SurfaceTest.cpp navigation/BakedSurfaceTest.cpp
  LIBS routeline_navigation
  LABELS navigation)
