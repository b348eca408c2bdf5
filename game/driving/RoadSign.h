#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// Marks a road sign of a level (the post and plate under it show it): which sign it is. A free-mode
// level is built around the sign its briefing describes, and the content check makes sure that sign
// stands in it. It does nothing while the game runs.
class RoadSign : public rl::Component {
public:
    enum class Kind {
        CentreLine,
        Stop,
        TrafficLight,
        Yield,
        SpeedLimit,
        Test,
        TurnRight,
        Slippery,
        TurnLeft,
        RoadBend,
        SpeedBreaker,
        RoadWork,
        NoLeftTurn,
        NoParking,
        NoUTurn,
        RoadClosed,
    };
    Kind kind = Kind::CentreLine;

    static const char* name(Kind kind);
    // The sign each free-mode level is built around, by level index (0 to 19): the sign its briefing
    // describes.
    static Kind signOfFreeLevel(int index);

    static void describe(rl::ClassBuilder<RoadSign>& c);
};

} // namespace game
