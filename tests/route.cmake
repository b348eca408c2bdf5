# route points, rule checks, bus controls and lamps
routeline_test(route_test
  SOURCES driving/route/RoutePointsTest.cpp driving/route/RuleChecksTest.cpp
    driving/route/BusControlsTest.cpp
  LIBS routeline_game routeline_physics routeline_navigation
  LABELS driving)
