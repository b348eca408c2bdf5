#pragma once

namespace game {

// Registers this subsystem's component classes and process-wide fields under their scene-data names.
void registerAdsClasses();

} // namespace game
