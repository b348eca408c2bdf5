# The window: scenarios played in it under a virtual X server with Mesa's software OpenGL, pictures
# checked by regions and tolerances. Registered only when the desktop front end is built.
set(WINDOW_SCENARIOS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/window)

# Headless, a script with window steps is refused before anything runs (exit 2).
add_test(NAME scenario_window_steps_refused_headless
         COMMAND sh -c "\"$0\" sim \"$1\"; test $? -eq 2" $<TARGET_FILE:routeline> ${WINDOW_SCENARIOS}/career_day.scn)
set_tests_properties(scenario_window_steps_refused_headless PROPERTIES LABELS scenario)

if(NOT TARGET routeline_desktop)
  return()
endif()

# The window's module missing, not a library or another library: one line naming the file and what is
# wrong, exit code 2; headless runs don't need it. (No display is needed: nothing gets that far.)
add_test(NAME window_module_missing
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/window/module_missing.sh $<TARGET_FILE:routeline>
                 ${WINDOW_SCENARIOS}/career_day.scn ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(window_module_missing PROPERTIES LABELS app TIMEOUT 60)

# The renderer's meshes, welded before they are uploaded (no window needed).
add_executable(window_meshes_test window/MeshesTest.cpp ${PROJECT_SOURCE_DIR}/backends/desktop/src/Meshes.cpp)
target_include_directories(window_meshes_test PRIVATE ${PROJECT_SOURCE_DIR}/backends/desktop/src)
target_link_libraries(window_meshes_test PRIVATE routeline_engine GTest::gtest GTest::gtest_main)
routeline_warnings(window_meshes_test)
add_test(NAME window_meshes COMMAND window_meshes_test)
set_tests_properties(window_meshes PROPERTIES LABELS window TIMEOUT 60)

find_program(XVFB_SERVER Xvfb)
if(NOT XVFB_SERVER)
  message(STATUS "Xvfb is missing: the window tests are left out (bash scripts/setup.sh installs it)")
  return()
endif()

# The tests registered from here on, to start them early (their COST at the end of the file).
get_property(tests_before_the_window DIRECTORY PROPERTY TESTS)

set(WINDOW_OUT ${CMAKE_CURRENT_BINARY_DIR}/window)
file(MAKE_DIRECTORY ${WINDOW_OUT})
set(XVFB_SH ${CMAKE_CURRENT_SOURCE_DIR}/window/xvfb.sh)
set(XVFB sh ${XVFB_SH} 1280x720x24)

foreach(scn career_day seasons career_traffic_light showroom)
  add_test(NAME window_${scn}
           COMMAND ${XVFB} $<TARGET_FILE:routeline> sim ${WINDOW_SCENARIOS}/${scn}.scn --window
           WORKING_DIRECTORY ${WINDOW_OUT})
  set_tests_properties(window_${scn} PROPERTIES LABELS window ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 300)
endforeach()

# What is drawn on the canvases over the 3D view, and pressed as a player presses it: the first scene,
# the consent form, the menus, the driving screen, the sandbox's ads, the store's rating card, the share
# dialog with the system clipboard and the network's key at 1280x720, and the same
# layout in a tall phone-shaped window (on a square virtual screen that can hold it).
foreach(scn ui_first_scene ui_consent ui_menus ui_driving ui_ads ui_review ui_share ui_network)
  add_test(NAME window_${scn}
           COMMAND ${XVFB} $<TARGET_FILE:routeline> sim ${WINDOW_SCENARIOS}/${scn}.scn --window
           WORKING_DIRECTORY ${WINDOW_OUT})
  set_tests_properties(window_${scn} PROPERTIES LABELS window ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 300)
endforeach()
add_test(NAME window_ui_tall
         COMMAND sh ${XVFB_SH} 1280x1280x24 $<TARGET_FILE:routeline> sim
                 ${WINDOW_SCENARIOS}/ui_tall.scn --window
         WORKING_DIRECTORY ${WINDOW_OUT})
set_tests_properties(window_ui_tall PROPERTIES LABELS window ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 300)
add_test(NAME window_ui_services_tall
         COMMAND sh ${XVFB_SH} 1280x1280x24 $<TARGET_FILE:routeline> sim
                 ${WINDOW_SCENARIOS}/ui_services_tall.scn --window
         WORKING_DIRECTORY ${WINDOW_OUT})
set_tests_properties(window_ui_services_tall PROPERTIES LABELS window ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 300)

# Without a display the game says so in one line and stops at once.
add_test(NAME window_no_display_exits_2
         COMMAND sh -c "out=$(env -u DISPLAY -u WAYLAND_DISPLAY \"$0\" --data-dir \"$1\" 2>&1); code=$?; echo \"$out\"; test $code -eq 2 && test $(echo \"$out\" | wc -l) -eq 1"
                 $<TARGET_FILE:routeline> ${WINDOW_OUT}/no-display)
set_tests_properties(window_no_display_exits_2 PROPERTIES LABELS window TIMEOUT 20)

# The devices against the real game in a window: a virtual game controller (SDL's virtual joystick)
# drives, steers, rumbles, pauses and is pulled out; fingers become touches; the tilt falls back to the
# stick and the mouse; the mix reaches an SDL audio device (its disk driver writes a file to measure).
add_executable(devices_test window/DevicesTest.cpp)
target_link_libraries(devices_test PRIVATE routeline_app_window GTest::gtest GTest::gtest_main)
target_compile_definitions(devices_test PRIVATE ROUTELINE_TEST_CONTENT="${PROJECT_SOURCE_DIR}/content")
routeline_warnings(devices_test)
add_test(NAME window_devices COMMAND ${XVFB} $<TARGET_FILE:devices_test> WORKING_DIRECTORY ${WINDOW_OUT})
set_tests_properties(window_devices PROPERTIES LABELS window TIMEOUT 300
                     ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;SDL_AUDIODRIVER=disk")

# Keys, the mouse and the window's focus, pushed into SDL's queue of a real window.
add_executable(window_test window/WindowDevicesTest.cpp)
target_link_libraries(window_test PRIVATE routeline_app_window GTest::gtest GTest::gtest_main)
target_compile_definitions(window_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
routeline_warnings(window_test)
add_test(NAME window_keys_and_focus COMMAND ${XVFB} $<TARGET_FILE:window_test>)
set_tests_properties(window_keys_and_focus PROPERTIES LABELS window ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 300)

# Every frame of these is drawn in software: they are the suite's longest tests, so they start first,
# the longest of them before the rest (their seconds in the optimised build on two cores).
get_property(window_tests DIRECTORY PROPERTY TESTS)
list(REMOVE_ITEM window_tests ${tests_before_the_window})
set_tests_properties(${window_tests} PROPERTIES COST 20)
set_tests_properties(window_keys_and_focus PROPERTIES COST 95)
set_tests_properties(window_career_traffic_light PROPERTIES COST 75)
set_tests_properties(window_career_day window_devices window_seasons window_ui_ads window_ui_driving
                     PROPERTIES COST 40)
