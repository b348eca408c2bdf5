#pragma once

namespace game {

// Registers the first scene's component classes under their scene-data names.
void registerStateClasses();

} // namespace game
