#pragma once

#include "rl/World.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace app {

class GameHost;

// What must hold after every event of a monkey's run, whatever it pressed:
// - no component has thrown;
// - "cash" is never below 0; the level counters stay within the tracks' 20 levels and never fall;
// - the time scale is never left at 0 (for more than 5 s of real time in front) without a panel that
//   freezes the game and says why (the consent form, an interstitial's cover, the no-network panel,
//   the welcome panel) or the game in the background;
// - the rewarded ad's wait panel comes down within its wait's 10 s of game time, and is never up
//   without a wait running;
// - no interstitial cover or network answer wait stays up for 30 s of real time in front;
// - never two full-screen ads up at once;
// - the active scene is one of the game's three.
//
// "Real time in front" leaves out the time the game spent in the background: that time reaches the
// world's real-time clock all at once, on the first frame after the return.
class MonkeyChecks {
public:
    explicit MonkeyChecks(GameHost& host);
    ~MonkeyChecks();
    MonkeyChecks(const MonkeyChecks&) = delete;
    MonkeyChecks& operator=(const MonkeyChecks&) = delete;
    // The first invariant that broke, or an empty text.
    std::string check();
    // What the game is showing and holding right now, in a line: the scene, the time scale, the
    // background, the ads manager's panels and marks. Printed with a broken invariant.
    std::string describe() const;
    const std::set<std::string>& scenesSeen() const { return scenes_; }

private:
    // Counts the real time that passes while the game is in the background, and when it reaches the
    // world's clock.
    class AwayClock final : public rl::WorldSystem {
    public:
        void backgroundFrame(rl::World&, double realSeconds) override { pending_ += realSeconds; }
        void beginFrame(rl::World&) override {
            reached_ += pending_;
            pending_ = 0;
        }
        // The background time already in the world's real-time clock.
        double reached() const { return reached_; }

    private:
        double pending_ = 0;
        double reached_ = 0;
    };

    bool frozenForAReason() const;
    std::string rewardedWaitCheck();
    // The world's real time less the time spent in the background.
    double frontTime() const;
    GameHost& host_;
    rl::World* world_ = nullptr;
    AwayClock away_;
    std::uint64_t errorsAtStart_ = 0;
    std::map<std::string, std::int32_t> highest_;
    std::map<std::string, double> upSince_; // panel name -> time in front it came up
    std::optional<double> frozenSince_;     // time in front the game froze with nothing to say why
    std::uint64_t waitTimer_ = 0;           // the rewarded wait whose panel is up (its timer's id)
    double waitSince_ = 0;                  // game time that wait's panel was first seen up
    std::set<std::string> scenes_;
};

} // namespace app
