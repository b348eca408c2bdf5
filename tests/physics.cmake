# physics tests
routeline_test(physics_test
  SOURCES physics/BodiesTest.cpp physics/ContactsTest.cpp physics/QueriesTest.cpp physics/BusVehicleTest.cpp physics/WheelRaysTest.cpp
    physics/ClassesTest.cpp
  LIBS routeline_physics
  LABELS physics)
