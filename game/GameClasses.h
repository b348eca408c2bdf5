#pragma once

namespace game {

// Registers every game component class under its scene-data name, and the process-wide fields that
// scenarios and tools may read and set by name. Safe to call more than once.
void registerGameClasses();

// Puts the game's process-wide state (the play selection, the vehicle settings, the last known
// connection) back as a fresh launch finds it. Tools that play several runs in one process call it
// before each, so one run's choices never steer the next.
void resetProcessState();

} // namespace game
