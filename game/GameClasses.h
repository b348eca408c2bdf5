#pragma once

namespace game {

// Registers every game component class under its scene-data name, and the process-wide fields that
// scenarios and tools may read and set by name. Safe to call more than once.
void registerGameClasses();

} // namespace game
