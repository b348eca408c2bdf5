#pragma once

namespace game {

// Registers the driving scene's cameras, guidance, environment and props for scene data: Orbit,
// CharacterControl, VehicleOptimized, NavmeshPathDraw, arrowPointer, moveObstacle, EnvrCheck,
// EnvrChecker, Move, PoolManager, Movement, seconanimation, animstop.
void registerSceneryClasses();

} // namespace game
