target_sources(routeline_game PRIVATE
  ads/AdsManager.cpp ads/AdsManagerInterstitials.cpp ads/AdsManagerRewarded.cpp ads/AdsManagerReachability.cpp ads/AdsManagerWelcomeBack.cpp
  ads/Probes.cpp ads/CheckInternet.cpp ads/Connectivity.cpp ads/Returner.cpp ads/BannerLoader.cpp
  ads/BannerManager.cpp ads/InterstitialLoader.cpp ads/InterstitialManager.cpp ads/AdHandler.cpp ads/DummyManager.cpp ads/ConsentController.cpp
  ads/MainThreadDispatcher.cpp ads/AdChecker.cpp ads/AdsClasses.cpp ads/AdConfigReader.cpp ads/RemoteConfig.cpp)
target_link_libraries(routeline_game PRIVATE nlohmann_json::nlohmann_json)
