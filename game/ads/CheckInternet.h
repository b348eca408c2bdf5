#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

namespace game {

// A stand-alone connection check for a scene that wants one: from its first run it probes the main
// address back to back, and each answer freezes (no network) or runs (network) the game. Every answer
// overwrites whatever time scale another part of the game set, so it belongs only in scenes that
// freeze for no other reason.
class CheckInternet : public rl::Component {
public:
    // The result of the last probe; nothing in the game reads it.
    static bool isinternet;
    static rl::LiveRef<CheckInternet> instance;

    void Start() override;

    // For a retry control: asks the second address 2 s from now.
    void retry_internet_check();
    // For scene events.
    void panel_show();
    void panel_close();

    int probesAnswered = 0; // for tests and scenarios

    static void describe(rl::ClassBuilder<CheckInternet>& c);

private:
    rl::Routine probeLoop();
    rl::Routine retryCheck();
};

} // namespace game
