#include "services/ServicesClasses.h"

namespace game {

void registerServicesClasses() {}

} // namespace game
