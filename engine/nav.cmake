# Navigation as the engine sees it: walkable sources, obstacles, walking agents and the path finder's
# interface. No navigation library here; a backend provides rl::Navigation.
target_sources(routeline_engine PRIVATE
  src/nav/NavBox.cpp
  src/nav/NavMeshAgent.cpp
  src/nav/NavMeshObstacle.cpp
  src/nav/NavMeshSource.cpp
  src/nav/Navigation.cpp
  src/nav/NavigationClasses.cpp
)
