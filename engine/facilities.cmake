# Widgets, audio, animation, cameras and lights, device and application, resources, input.
target_sources(routeline_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/EngineClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Facilities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/anim/ActivationAnimation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/anim/Animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/audio/Audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/audio/AudioClip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/audio/AudioSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/audio/Synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/device/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/device/Device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/input/Input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/input/KeyCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/render/Bloom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/render/Camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/render/Light.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/render/LineRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/render/QualitySettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/resources/Resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ui/Button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ui/Canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ui/Image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ui/Pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ui/PointerTrigger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ui/Slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ui/Text.cpp
)
