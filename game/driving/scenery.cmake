# The driving scene's cameras, route guidance, environment and seasons, and scene props.
target_sources(routeline_game PRIVATE
  driving/CharacterControl.cpp
  driving/EnvrCheck.cpp
  driving/EnvrChecker.cpp
  driving/Move.cpp
  driving/Movement.cpp
  driving/NavmeshPathDraw.cpp
  driving/Orbit.cpp
  driving/PoolManager.cpp
  driving/SceneryClasses.cpp
  driving/VehicleOptimized.cpp
  driving/animstop.cpp
  driving/arrowPointer.cpp
  driving/moveObstacle.cpp
  driving/seconanimation.cpp
)
