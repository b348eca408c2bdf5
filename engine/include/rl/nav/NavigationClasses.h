#pragma once

namespace rl {

// Registers the navigation components for scene data: "NavMeshAgent" (speed, angularSpeed,
// acceleration, stoppingDistance, radius, height, baseOffset, isStopped, updatePosition,
// updateRotation; operation "ResetPath"), "NavMeshSource" (center, size, useBoxCollider),
// "NavMeshObstacle" (center, size, useBoxCollider). Safe to call more than once.
void registerNavigationClasses();

} // namespace rl
