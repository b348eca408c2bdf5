target_sources(routeline_engine PRIVATE src/util/Timer.cpp)
