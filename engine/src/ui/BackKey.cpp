/*
 * Registers the back key's event with reflection under its field name.
 */
#include "rl/ui/BackKey.h"

#include "rl/Reflection.h"

namespace rl::ui {

void BackKey::describe(ClassBuilder<BackKey>& c) {
    c.field("onBack", &BackKey::onBack);
}

} // namespace rl::ui
