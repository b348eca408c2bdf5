# The first levels of both tracks, played by the real executable with the autopilot at the wheel:
# driven by the rules they are completed (exit 0); breaking the rules on purpose, the driver is told so
# on the banner and the crash at the end fails the level (exit 1). Bad options exit 2.
set(AUTOPLAY_CONTENT ${PROJECT_SOURCE_DIR}/content)
foreach(track career free)
  add_test(NAME autoplay_${track}_level_1_completes
           COMMAND routeline autoplay --track ${track} --level 1 --content ${AUTOPLAY_CONTENT})
endforeach()
add_test(NAME autoplay_career_level_1_breaking_rules_fails
         COMMAND sh -c "out=$(\"$0\" autoplay --track career --level 1 --break-rules --content \"$1\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 1 && printf '%s\\n' \"$out\" | grep -q 'banner: You did not followed the rule.' && printf '%s\\n' \"$out\" | grep -q 'banner: You did not followed the Signal.' && printf '%s\\n' \"$out\" | grep -q 'level failed'"
                 $<TARGET_FILE:routeline> ${AUTOPLAY_CONTENT})
add_test(NAME autoplay_free_level_1_breaking_rules_fails
         COMMAND sh -c "out=$(\"$0\" autoplay --track free --level 1 --break-rules --content \"$1\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 1 && printf '%s\\n' \"$out\" | grep -q 'banner: You did not followed the rule.' && printf '%s\\n' \"$out\" | grep -q 'level failed'"
                 $<TARGET_FILE:routeline> ${AUTOPLAY_CONTENT})
add_test(NAME autoplay_bad_level_exits_2
         COMMAND sh -c "\"$0\" autoplay --track career --level 21 --content \"$1\"; test $? -eq 2"
                 $<TARGET_FILE:routeline> ${AUTOPLAY_CONTENT})
# A completed level runs on to its payout, 3 s after the panel, and the run ends with the keys it saved.
foreach(track career free)
  add_test(NAME autoplay_${track}_level_1_runs_to_the_payout
           COMMAND sh -c "out=$(\"$0\" autoplay --track $2 --level 1 --content \"$1\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 0 && printf '%s\\n' \"$out\" | grep -q 'payout: cash +2000' && printf '%s\\n' \"$out\" | tail -1 | grep -q '^saved: cash=2000 levels=[0-9]* levels_career=[0-9]* levels2=[0-9]* levels_free=[0-9]*$'"
                   $<TARGET_FILE:routeline> ${AUTOPLAY_CONTENT} ${track})
  set_tests_properties(autoplay_${track}_level_1_runs_to_the_payout PROPERTIES LABELS autoplay)
endforeach()
# The same level and seed give the same timeline, byte for byte.
add_test(NAME autoplay_repeats_byte_for_byte
         COMMAND sh -c "a=$(\"$0\" autoplay --track career --level 1 --seed 7 --content \"$1\") && b=$(\"$0\" autoplay --track career --level 1 --seed 7 --content \"$1\") && test \"$a\" = \"$b\""
                 $<TARGET_FILE:routeline> ${AUTOPLAY_CONTENT})
set_tests_properties(autoplay_career_level_1_completes autoplay_free_level_1_completes
                     autoplay_career_level_1_breaking_rules_fails autoplay_free_level_1_breaking_rules_fails
                     autoplay_bad_level_exits_2 autoplay_repeats_byte_for_byte
                     PROPERTIES LABELS autoplay)

# The autopilot itself, in the game's own driving scene.
routeline_test(autopilot_test SOURCES driving/AutopilotTest.cpp LIBS routeline_app LABELS driving)
target_compile_definitions(autopilot_test PRIVATE ROUTELINE_TEST_CONTENT="${PROJECT_SOURCE_DIR}/content")

# Every level of both tracks and free drive, played to its end by the real executable: completed
# keeping the rules, failed with a broken verdict breaking them. Two at a time, as on a 2-core machine.
# Under the sanitizers the sign track alone (short levels), so the instrumented build stays quick; the
# optimised build plays every level.
if(ROUTELINE_SANITIZE)
  set(ROUTELINE_PLAY_TRACKS --track free)
endif()
add_test(NAME check_content_plays_every_level
         COMMAND routeline check-content --play --jobs 2 ${ROUTELINE_PLAY_TRACKS} ${AUTOPLAY_CONTENT})
# A level without a route is refused at once, not driven for minutes.
add_test(NAME autoplay_level_without_a_route_says_so
         COMMAND sh -c "d=$(mktemp -d) && cp -r \"$1\" \"$d/c\" && printf '%s' '{\"objects\": [{\"name\": \"Level02\", \"active\": false, \"children\": [{\"name\": \"IntroCam\", \"active\": false}]}]}' > \"$d/c/levels/career/02.json\" && out=$(\"$0\" autoplay --track career --level 2 --content \"$d/c\"); code=$?; rm -rf \"$d\"; printf '%s\\n' \"$out\"; test $code -eq 1 && printf '%s\\n' \"$out\" | grep -q 'career level 2 has no route'"
                 $<TARGET_FILE:routeline> ${AUTOPLAY_CONTENT})
# Free drive from its first start: driven round the ring for a minute without a crash.
add_test(NAME autoplay_free_drive_goes_round_the_city
         COMMAND routeline autoplay --track drive --level 1 --content ${AUTOPLAY_CONTENT})
set_tests_properties(check_content_plays_every_level autoplay_level_without_a_route_says_so
                     autoplay_free_drive_goes_round_the_city PROPERTIES LABELS autoplay)
set_tests_properties(check_content_plays_every_level PROPERTIES COST 80)

# The baked walkable surfaces are those of the shipped levels: baking a copy of the content again
# changes no file, adds none and removes none. (A level edited without `routeline bake-surfaces`
# would still play, building its surface at every start, slowly.) The optimised build only: the bake
# starts every level.
if(NOT ROUTELINE_SANITIZE)
  add_test(NAME content_surfaces_are_baked
           COMMAND sh -c "d=$(mktemp -d) && cp -r \"$1\" \"$d/c\" && \"$0\" bake-surfaces \"$d/c\" >/dev/null; code=$?; out=$(diff -r \"$1/surfaces\" \"$d/c/surfaces\"); same=$?; rm -rf \"$d\"; test $code -eq 0 || exit 1; test $same -eq 0 && exit 0; printf '%s\\n' \"$out\" | sed 's/^/  /'; echo 'the baked walkable surfaces are not those of the levels: run routeline bake-surfaces'; exit 1"
                   $<TARGET_FILE:routeline> ${AUTOPLAY_CONTENT})
  set_tests_properties(content_surfaces_are_baked PROPERTIES LABELS autoplay)
endif()
