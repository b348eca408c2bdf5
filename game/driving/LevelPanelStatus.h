#pragma once

namespace game {

// Whether the level being played is a trial: a locked level played once after a rewarded video,
// which the career (or free-mode) level panel marks with its status `ride`. The panels' status stays
// readable after the menu scene is gone, through their live-instance references; with no panel ever
// made (a level started straight in the driving scene), every level is ordinary play.
bool careerLevelIsTrial();
bool freeLevelIsTrial();

} // namespace game
