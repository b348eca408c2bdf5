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
set_tests_properties(kill_campaign_short PROPERTIES LABELS reliability)

# A short monkey on a few seeds: random taps, keys, background, network and ad fill, with the game's
# invariants checked after every event. `routeline monkey` runs it long (docs/reliability.md).
if(ROUTELINE_SANITIZE)
  set(ROUTELINE_MONKEY_EVENTS 1000)
else()
  set(ROUTELINE_MONKEY_EVENTS 3000)
endif()
foreach(seed 1 2 3)
  add_test(NAME monkey_seed_${seed} COMMAND routeline monkey --seed ${seed} --events ${ROUTELINE_MONKEY_EVENTS})
  set_tests_properties(monkey_seed_${seed} PROPERTIES LABELS reliability)
endforeach()

# The start and a level with the configuration server and the ads sandbox failing in each known way.
routeline_test(reliability_test SOURCES reliability/FaultRunsTest.cpp LIBS routeline_app LABELS reliability)
target_compile_definitions(reliability_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
