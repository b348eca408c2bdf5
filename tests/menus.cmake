# menus tests: the menu, its level lists, store and settings, the first scene and the tweens it fills
# its bar with, on the game's own content.
routeline_test(menus_test
  SOURCES menus/MenuManagerTest.cpp menus/LevelsPanelTest.cpp menus/StoreTest.cpp menus/SettingsTest.cpp
          menus/StartupTest.cpp menus/MenuSoundsTest.cpp menus/TweenServiceTest.cpp
  LIBS routeline_game
  LABELS menus)
target_compile_definitions(menus_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")

# The menus and the first scene played by the real executable against the game's own content.
foreach(scn career_flow free_mode_flow free_drive first_run_2048 first_run_3072 first_run_3073 back_table
            level_panels level_nineteen level_twenty trial store settings restart_loading first_launch_scend
            menu_loads_once clicks focus)
  add_test(NAME scenario_menus_${scn}
           COMMAND routeline sim ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/menus/${scn}.scn
                   --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(scenario_menus_${scn} PROPERTIES LABELS "scenario;menus")
endforeach()
# A second launch on the saves of a first one: one save folder for both runs.
add_test(NAME scenario_menus_second_launch
         COMMAND sh -c "d=$(mktemp -d) && \"$0\" sim \"$1\" --data-dir \"$d\" --content \"$3\" && \"$0\" sim \"$2\" --data-dir \"$d\" --content \"$3\"; rc=$?; rm -rf \"$d\"; exit $rc"
                 $<TARGET_FILE:routeline> ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/menus/first_run_3073.scn
                 ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/menus/second_launch.scn ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(scenario_menus_second_launch PROPERTIES LABELS "scenario;menus")
