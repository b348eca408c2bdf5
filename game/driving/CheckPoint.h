#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/audio/AudioClip.h"

#include <memory>

namespace game {

// A gate of the route that the bus drives through: it switches on the next point, plays its sound on
// the level controller's click source and disappears.
class CheckPoint : public rl::Component {
public:
    rl::Ref<rl::GameObject> NextPoint; // may be empty
    std::shared_ptr<rl::AudioClip> Clip;

    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<CheckPoint>& c);
};

} // namespace game
