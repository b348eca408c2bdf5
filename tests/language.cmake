# The scenario language's own checks, played by the real executable.
# The tester's checks: readings by path, comparisons, waits until something holds, changing objects.
add_test(NAME scenario_language_components
         COMMAND routeline sim ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/language/components.scn --content ${SCENARIO_CONTENT})
# These two name their content folder in the script.
foreach(scn readings menu_readings)
  add_test(NAME scenario_language_${scn} COMMAND routeline sim ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/language/${scn}.scn)
endforeach()
add_test(NAME scenario_language_wait_until_times_out_exits_1
         COMMAND sh -c "\"$0\" sim \"$1\" --content \"$2\"; test $? -eq 1"
                 $<TARGET_FILE:routeline> ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/language/wait_until_times_out.scn ${SCENARIO_CONTENT})
# Misspelt names exit 2 before anything runs: no frame is logged.
add_test(NAME scenario_language_misspelt_names_exit_2
         COMMAND sh -c "out=$(\"$0\" sim \"$1\" --content \"$2\"); rc=$?; echo \"$out\"; test $rc -eq 2 && ! echo \"$out\" | grep -q '^\\['"
                 $<TARGET_FILE:routeline> ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/language/misspelt_names.scn ${SCENARIO_CONTENT})
set_tests_properties(scenario_language_components scenario_language_readings scenario_language_menu_readings
                     scenario_language_wait_until_times_out_exits_1 scenario_language_misspelt_names_exit_2
                     PROPERTIES LABELS scenario)
