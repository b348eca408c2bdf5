# services tests: the analytics start-up with its dependency check, the event log, the second analytics
# service, the test-error diagnostic, and the watchdog behind the host bridge with real stalls.
routeline_test(services_test
  SOURCES services/ServicesInitializeTest.cpp services/AnalyticsTest.cpp services/TesterTest.cpp
          services/WatchdogTest.cpp services/ReviewShareReminderTest.cpp
  LIBS routeline_game routeline_services nlohmann_json::nlohmann_json
  LABELS services)

# The review prompt once per installation and sharing through the desktop's share dialog, played by
# the real executable on the game's own content.
foreach(scn review_once share share_reminder answers)
  add_test(NAME scenario_services_${scn}
           COMMAND routeline sim ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/services/${scn}.scn
                   --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(scenario_services_${scn} PROPERTIES LABELS "scenario;services")
endforeach()
