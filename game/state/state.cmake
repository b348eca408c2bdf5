# The first scene's components: the splash with the privacy notice, the loading bar, the scene step.
target_sources(routeline_game PRIVATE
  state/FloatText.cpp
  state/Helper.cpp
  state/Splash.cpp
  state/StateClasses.cpp
  state/helperScene.cpp
)
