# The kill campaign: the real game killed at random moments; after each kill no returned write may be
# missing and no value torn. scripts/killtest.sh runs it long; the suite runs a short one.
add_executable(killcampaign reliability/KillCampaign.cpp)
target_link_libraries(killcampaign PRIVATE routeline_store)
routeline_warnings(killcampaign)
if(ROUTELINE_SANITIZE)
  set(ROUTELINE_SHORT_KILLS 12)
else()
  set(ROUTELINE_SHORT_KILLS 40)
endif()
add_test(NAME kill_campaign_short
         COMMAND killcampaign --game $<TARGET_FILE:routeline> --scenario ${CMAKE_CURRENT_SOURCE_DIR}/reliability/kill_writer.scn
                 --kills ${ROUTELINE_SHORT_KILLS} --seed 7)
set_tests_properties(kill_campaign_short PROPERTIES LABELS reliability COST 11)

# A short monkey on a few seeds: random taps, keys, background, network and ad fill, with the game's
# invariants checked after every event. `routeline monkey` runs it long (docs/reliability.md).
if(ROUTELINE_SANITIZE)
  set(ROUTELINE_MONKEY_EVENTS 1000)
else()
  set(ROUTELINE_MONKEY_EVENTS 3000)
endif()
foreach(seed 1 2 3)
  add_test(NAME monkey_seed_${seed} COMMAND routeline monkey --seed ${seed} --events ${ROUTELINE_MONKEY_EVENTS})
  set_tests_properties(monkey_seed_${seed} PROPERTIES LABELS reliability COST 6)
endforeach()

# The start and a level with the configuration server and the ads sandbox failing in each known way.
routeline_test(reliability_test SOURCES reliability/FaultRunsTest.cpp LIBS routeline_app LABELS reliability COST 30)
target_compile_definitions(reliability_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")

# The monkey's invariants on scenarios played as they are (`routeline monkey --play`): the wait panel
# of seed 111, up across two trips to the background, holds them (the time away is not time up); a
# wait panel no wait will take down, and a wait under a freeze nothing explains, break them; and the
# shrinker cuts the first of those down to the one event that matters.
set(MONKEY_SCENARIOS ${CMAKE_CURRENT_SOURCE_DIR}/reliability)
add_test(NAME monkey_play_rewarded_wait_across_background
         COMMAND routeline monkey --play ${MONKEY_SCENARIOS}/monkey_rewarded_wait_across_background.scn
                 --content ${PROJECT_SOURCE_DIR}/content)
add_test(NAME monkey_play_wait_panel_left_up
         COMMAND sh -c "out=$(\"$0\" monkey --play \"$1\" --content \"$2\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 1 && printf '%s\\n' \"$out\" | grep -q 'event 5: the rewarded ad.s wait panel is up with no wait running'"
                 $<TARGET_FILE:routeline> ${MONKEY_SCENARIOS}/monkey_wait_panel_left_up.scn ${PROJECT_SOURCE_DIR}/content)
add_test(NAME monkey_play_wait_under_a_freeze
         COMMAND sh -c "out=$(\"$0\" monkey --play \"$1\" --content \"$2\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 1 && printf '%s\\n' \"$out\" | grep -q 'event 11: the time scale has been 0 for 5 s of real time in front and no panel says why'"
                 $<TARGET_FILE:routeline> ${MONKEY_SCENARIOS}/monkey_wait_under_a_freeze.scn ${PROJECT_SOURCE_DIR}/content)
add_test(NAME monkey_shrink
         COMMAND sh -c "dir=$(mktemp -d) && out=$(\"$0\" monkey --play \"$1\" --content \"$2\" --shrink --replay-out \"$dir/min.scn\"); code=$?; printf '%s\\n' \"$out\"; cat \"$dir/min.scn\"; test $code -eq 0 && printf '%s\\n' \"$out\" | grep -q '1 of 6 events left' && grep -qx 'activate AdsManager/AdsCanvas/RewardedRequestPanel' \"$dir/min.scn\" && \"$0\" monkey --play \"$dir/min.scn\" --content \"$2\" | grep -q 'event 1: the rewarded ad.s wait panel is up with no wait running'; r=$?; rm -rf \"$dir\"; exit $r"
                 $<TARGET_FILE:routeline> ${MONKEY_SCENARIOS}/monkey_wait_panel_left_up.scn ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(monkey_play_rewarded_wait_across_background monkey_play_wait_panel_left_up
                     monkey_play_wait_under_a_freeze monkey_shrink PROPERTIES LABELS reliability)
