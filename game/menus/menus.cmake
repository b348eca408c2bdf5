target_sources(routeline_game PRIVATE menus/MenuManager.cpp menus/MenuClasses.cpp)
