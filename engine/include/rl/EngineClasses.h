#pragma once

namespace rl {

// Registers the engine's own component classes under their scene-data names, with their editable
// fields: "Button", "Image", "Text", "Slider", "Canvas", "PointerTrigger", "AudioSource", "Animator",
// "ActivationAnimation", "Camera", "Bloom", "Light", "LineRenderer", "Visual",
// "Timer", "LogMessage". Safe to call more than once.
void registerEngineClasses();

} // namespace rl
