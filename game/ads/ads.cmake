target_sources(routeline_game PRIVATE ads/AdsManager.cpp ads/AdsClasses.cpp)
