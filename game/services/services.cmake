target_sources(routeline_game PRIVATE services/ServicesClasses.cpp)
