target_sources(routeline_game PRIVATE driving/DrivingClasses.cpp)
