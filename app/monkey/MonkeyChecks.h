#pragma once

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
// - the time scale is never left at 0 (for more than 5 s of real time) without a panel that says why
//   (the consent form, an
//   interstitial's cover, a rewarded ad's wait, the no-network panel) or the game in the background;
// - no full-screen cover or wait panel stays up for 30 s of real time after its ad has gone;
// - never two full-screen ads up at once;
// - the active scene is one of the game's three.
class MonkeyChecks {
public:
    explicit MonkeyChecks(GameHost& host);
    // The first invariant that broke, or an empty text.
    std::string check();
    // What the game is showing and holding right now, in a line: the scene, the time scale, the
    // background, the ads manager's panels and marks. Printed with a broken invariant.
    std::string describe() const;
    const std::set<std::string>& scenesSeen() const { return scenes_; }

private:
    bool frozenForAReason() const;
    GameHost& host_;
    std::uint64_t errorsAtStart_ = 0;
    std::map<std::string, std::int32_t> highest_;
    std::map<std::string, double> upSince_; // panel name -> real time it came up
    std::optional<double> frozenSince_;     // real time the game froze with nothing to say why
    std::set<std::string> scenes_;
};

} // namespace app
