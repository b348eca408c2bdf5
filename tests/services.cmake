# services tests: the analytics start-up with its dependency check, the event log, the second analytics
# service, the test-error diagnostic, and the watchdog behind the host bridge with real stalls.
routeline_test(services_test
  SOURCES services/ServicesInitializeTest.cpp services/AnalyticsTest.cpp services/TesterTest.cpp
          services/WatchdogTest.cpp
  LIBS routeline_game routeline_services nlohmann_json::nlohmann_json
  LABELS services)
