/*
 * Translates sign kinds to names and free-mode level indexes to kinds through two fixed tables,
 * and offers the names to scene data as the values of `kind`.
 */
#include "driving/RoadSign.h"

#include <array>

namespace game {

namespace {

// The order must match Kind: both name and describe take a name's position as the enum value, so a
// new kind needs its name at the same place.
constexpr std::array<const char*, 16> kNames = {"CentreLine", "Stop",      "TrafficLight", "Yield",
                                                "SpeedLimit", "Test",      "TurnRight",    "Slippery",
                                                "TurnLeft",   "RoadBend",  "SpeedBreaker", "RoadWork",
                                                "NoLeftTurn", "NoParking", "NoUTurn",      "RoadClosed"};

} // namespace

const char* RoadSign::name(Kind kind) {
    // A negative value turns into a huge unsigned one, so a single comparison catches both ends.
    const auto i = static_cast<std::size_t>(kind);
    return i < kNames.size() ? kNames[i] : "?";
}

RoadSign::Kind RoadSign::signOfFreeLevel(int index) {
    using K = Kind;
    static constexpr std::array<K, 20> kByLevel = {
        K::CentreLine, K::Stop,         K::TrafficLight, K::Yield,      K::SpeedLimit,
        K::Test,       K::TurnRight,    K::Slippery,     K::TurnLeft,   K::SpeedLimit,
        K::RoadBend,   K::SpeedBreaker, K::RoadWork,     K::NoLeftTurn, K::NoParking,
        K::SpeedLimit, K::NoUTurn,      K::RoadClosed,   K::NoLeftTurn, K::Test};
    // An index outside the table gives Test, which levels 5 and 19 also have, so the caller can't
    // tell the two cases apart.
    if (index < 0 || index >= static_cast<int>(kByLevel.size())) {
        return K::Test;
    }
    return kByLevel[static_cast<std::size_t>(index)];
}

void RoadSign::describe(rl::ClassBuilder<RoadSign>& c) {
    std::vector<std::pair<std::string, int>> members;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        members.emplace_back(kNames[i], static_cast<int>(i));
    }
    c.enumField("kind", &RoadSign::kind, members);
}

} // namespace game
