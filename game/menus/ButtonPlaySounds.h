#pragma once

#include "rl/Component.h"

namespace game {

// Makes the button on its own object honk: each click plays a random horn through SoundControl.
class ButtonPlaySounds : public rl::Component {
public:
    void Start() override;
};

} // namespace game
