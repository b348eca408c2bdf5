# ads tests: the remote ad configuration, its service against a local HTTP server, and its records.
routeline_test(ads_test
  SOURCES ads/AdConfigReaderTest.cpp ads/RemoteConfigClientTest.cpp ads/RemoteConfigTest.cpp
  LIBS routeline_game routeline_net nlohmann_json::nlohmann_json
  LABELS ads)
target_compile_definitions(ads_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")

# The ads manager on the sandbox network: consent, banners, interstitials, rewarded ads, the countdown.
routeline_test(adsmanager_test
  SOURCES ads/AdsStartupTest.cpp ads/AdsInterstitialTest.cpp ads/AdsRewardedTest.cpp
  LIBS routeline_game routeline_ads
  LABELS ads)
