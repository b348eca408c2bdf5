target_sources(routeline_game PRIVATE
  driving/BusInput.cpp
  driving/CoinSoundPlayer.cpp
  driving/DrivingClasses.cpp
  driving/DrivingSounds.cpp
  driving/FailedSound.cpp
  driving/Gameplay.cpp
  driving/LevelPanelStatus.cpp
  driving/LiveComponent.cpp
  driving/OnScreenControls.cpp
  driving/SpeedometerText.cpp
)
