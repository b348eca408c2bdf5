# Recorded play, by the real executable: a drive of career level 1 recorded and replayed headless; a
# scenario recorded and replayed with the same timeline; a damaged recording refused with exit 2.
add_test(NAME replay_career_level_1_round_trip
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/replay/round_trip.sh $<TARGET_FILE:routeline>
                 ${PROJECT_SOURCE_DIR}/content)
foreach(scn replay/first_launch_drive driving/pause driving/drive)
  string(REPLACE "/" "_" name ${scn})
  add_test(NAME replay_scenario_${name}
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/replay/scenario_round_trip.sh $<TARGET_FILE:routeline>
                   ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/${scn}.scn ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(replay_scenario_${name} PROPERTIES LABELS replay)
endforeach()
add_test(NAME replay_damaged_file_exits_2
         COMMAND sh -c "d=$(mktemp -d) && printf 'routeline-replay 1\\nseed 1\\nbegin\\nframe 0.1\\n' >\"$d/x.rlr\" && out=$(\"$0\" replay \"$d/x.rlr\"); rc=$?; rm -rf \"$d\"; echo \"$out\"; test $rc -eq 2 && echo \"$out\" | grep -q 'x.rlr: line 3: the header has no content line'"
                 $<TARGET_FILE:routeline>)
set_tests_properties(replay_career_level_1_round_trip replay_damaged_file_exits_2
                     PROPERTIES LABELS replay)
# A free drive from another season's start than the first: recorded from the first scene, where the
# season's button puts the bus at its start, it replays the same; started straight in the driving scene,
# where that takes a call no recording holds, recording it is refused.
add_test(NAME replay_free_drive_snow_round_trip
         COMMAND sh -c "d=$(mktemp -d) && \"$0\" autoplay --track drive --level 3 --from-start --record \"$d/snow.rlr\" --content \"$1\" >\"$d/rec.txt\" && grep -q 'tapped Canvas/EnvrPanel/Snow' \"$d/rec.txt\" && out=$(\"$0\" replay \"$d/snow.rlr\" --content \"$1\"); rc=$?; rm -rf \"$d\"; echo \"$out\" | tail -n 2; test $rc -eq 0 && echo \"$out\" | grep -q '^SAME '"
                 $<TARGET_FILE:routeline> ${PROJECT_SOURCE_DIR}/content)
add_test(NAME replay_free_drive_later_start_needs_the_menus
         COMMAND sh -c "d=$(mktemp -d) && out=$(\"$0\" autoplay --track drive --level 2 --record \"$d/x.rlr\" --content \"$1\"); rc=$?; test ! -e \"$d/x.rlr\"; gone=$?; rm -rf \"$d\"; echo \"$out\"; test $rc -eq 2 && test $gone -eq 0 && echo \"$out\" | grep -q 'is recorded from the first scene only: add --from-start'"
                 $<TARGET_FILE:routeline> ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(replay_free_drive_snow_round_trip replay_free_drive_later_start_needs_the_menus
                     PROPERTIES LABELS replay)
