# driving tests
routeline_test(driving_test
  SOURCES driving/GameplayTest.cpp driving/BusDrivingTest.cpp driving/LiveComponentTest.cpp
    driving/OrbitSceneTest.cpp driving/DrivingScreenTest.cpp
  LIBS routeline_app
  LABELS driving
  COST 25)
target_compile_definitions(driving_test PRIVATE ROUTELINE_TEST_CONTENT="${PROJECT_SOURCE_DIR}/content")

# The driving scene played by the real executable against the game's own content.
foreach(scn career_level free_track free_drive drive controls cameras pause completion progress last_level
            leave_early test_next failure touch_controls bus_controls boarding_skip free_respawn
            finish_brake_lamps boarding_abreast next_level)
  add_test(NAME scenario_driving_${scn}
           COMMAND routeline sim ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/driving/${scn}.scn
                   --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(scenario_driving_${scn} PROPERTIES LABELS "scenario;driving")
endforeach()

# The cameras, route guidance, environment and scene props, each in a small world of its own.
routeline_test(scenery_test
  SOURCES driving/scenery/CamerasTest.cpp driving/scenery/GuidanceTest.cpp driving/scenery/PropsTest.cpp
    driving/scenery/EnvironmentTest.cpp
  LIBS routeline_game routeline_physics routeline_navigation
  LABELS driving)

# The cameras, guidance, seasons and props played by the real executable against the game's content.
foreach(scn intro_end bloom_gate menu_strip orbit_drag showroom finish_orbit guidance seasons_free_drive seasons_tracks)
  add_test(NAME scenario_scenery_${scn}
           COMMAND routeline sim ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/scenery/${scn}.scn
                   --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(scenario_scenery_${scn} PROPERTIES LABELS "scenario;driving")
endforeach()
