# The unattended driver of the player's bus.
target_sources(routeline_game PRIVATE
  driving/Autopilot.cpp
)
