/*
 * Shows the bus's speed as a whole number on a label late in the frame, rewriting the text when
 * that number changes.
 */
#include "driving/SpeedometerText.h"

#include "driving/Gameplay.h"

#include <cmath>
#include <string>

namespace game {

void SpeedometerText::describe(rl::ClassBuilder<SpeedometerText>& c) {
    c.field("label", &SpeedometerText::label).field("vehicle", &SpeedometerText::vehicle);
}

void SpeedometerText::LateUpdate() {
    rl::ui::Text* text = label.get();
    if (!text) {
        return;
    }
    CarController* bus = vehicle.get();
    if (!bus) {
        if (Gameplay* level = Gameplay::instance.get()) {
            bus = level->myPlayer.get();
        }
    }
    // Backing up reads as a speed too; a body that has not woken reads 0.
    const float kmh = bus ? bus->speed() : 0.0f;
    // The sign is dropped before rounding, so -12.5 shows 13. NaN and infinity are turned into 0
    // first, as lround has no usable result for them.
    const int figure = std::isfinite(kmh) ? static_cast<int>(std::lround(std::fabs(kmh))) : 0;
    if (figure != shown_) {
        shown_ = figure;
        text->text = std::to_string(figure);
    }
}

} // namespace game
