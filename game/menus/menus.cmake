# The menus: the menu controller, the level lists of both tracks, the bus store, the settings panel
# and the menu's sounds.
target_sources(routeline_game PRIVATE
  menus/ButtonPlaySounds.cpp
  menus/LevelButtons.cpp
  menus/LevelsPanel.cpp
  menus/LevelsPanel1.cpp
  menus/MenuClasses.cpp
  menus/MenuManager.cpp
  menus/MenuSounds.cpp
  menus/Setting_Script.cpp
  menus/ShareSheet.cpp
  menus/SoundControl.cpp
  menus/Store_Script.cpp
  menus/businfo.cpp
)
