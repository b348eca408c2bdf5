# Tweens: numbers and interface opacity animated over scaled or real time, on tweeny (header-only,
# found on the system include path).
target_sources(routeline_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/tween/Tween.cpp)
