# The sandbox ads network and consent flow. Its answers cross a real thread, so the whole executable
# is cheap enough to run under ThreadSanitizer as well (the tsan preset builds it).
routeline_test(adsdk_test
  SOURCES ads/SandboxLoadTest.cpp ads/SandboxShowTest.cpp ads/SandboxBannerTest.cpp
          ads/SandboxThreadsTest.cpp ads/SandboxConsentTest.cpp ads/SandboxPlayerTest.cpp
  LIBS routeline_ads
  LABELS threads)
# Reachability probes as real GET requests against a server on 127.0.0.1, each on a worker thread, and
# the priority loaders' events whose listeners come and go on any thread;
# also run under ThreadSanitizer (the tsan preset builds it).
routeline_test(probe_test
  SOURCES ads/HttpProbeTest.cpp ads/SharedEventTest.cpp
  LIBS routeline_game routeline_ads routeline_net
  LABELS threads)
