# The services start-up, the second analytics service, the watchdog starter and the test-error
# diagnostic.
target_sources(routeline_game PRIVATE
  services/AnalyticsInit.cpp
  services/InitializationFailedEvent.cpp
  services/PreemptANRs.cpp
  services/ServicesClasses.cpp
  services/ServicesInitialize.cpp
  services/Tester.cpp
)
