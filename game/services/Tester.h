#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// A diagnostic that raises a test error at a fixed frame rhythm, to exercise error reporting: the
// first on the 101st frame, then every 61st. The error escapes the frame's call; the engine logs it
// and the component goes on.
class Tester : public rl::Component {
public:
    void Start() override;
    void Update() override;

    static void describe(rl::ClassBuilder<Tester>& c);

private:
    int updatesBeforeException = 0;
};

} // namespace game
