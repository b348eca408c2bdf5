# The services start-up, the second analytics service, the watchdog starter, the test-error
# diagnostic, the review prompt, sharing and the reminder panel.
target_sources(routeline_game PRIVATE
  services/AnalyticsInit.cpp
  services/InitializationFailedEvent.cpp
  services/Notify.cpp
  services/PreemptANRs.cpp
  services/RManager.cpp
  services/ServicesClasses.cpp
  services/ServicesInitialize.cpp
  services/ShareIT.cpp
  services/Tester.cpp
)
