#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

#include <vector>

namespace game {

// The finish line: the bus stops dead, the confetti goes off, the orbit camera circles the bus and the
// level is complete. From here on a crash no longer fails the level.
class FinishPoint : public rl::Component {
public:
    static rl::LiveRef<FinishPoint> Instance; // the most recently created one

    bool IsFinish = false; // the finish line doesn't use it

    void Awake() override;
    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<FinishPoint>& c);

private:
    std::vector<rl::Ref<rl::GameObject>> confettiObject; // the two confetti effects
};

} // namespace game
