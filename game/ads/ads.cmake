target_sources(routeline_game PRIVATE
  ads/AdsManager.cpp ads/AdsManagerInterstitials.cpp ads/AdsManagerRewarded.cpp ads/ConsentController.cpp
  ads/MainThreadDispatcher.cpp ads/AdChecker.cpp ads/AdsClasses.cpp ads/AdConfigReader.cpp ads/RemoteConfig.cpp)
target_link_libraries(routeline_game PRIVATE nlohmann_json::nlohmann_json)
