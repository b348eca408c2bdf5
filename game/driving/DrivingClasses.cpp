#include "driving/DrivingClasses.h"

namespace game {

void registerDrivingClasses() {}

} // namespace game
