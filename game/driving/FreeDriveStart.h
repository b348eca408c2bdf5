#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

#include <vector>

namespace rl {
class GameObject;
}

namespace game {

class DrivingLine;

// Where free drive begins: free drive has no level and no spawn points of its own in the level
// controller, so this puts the bus at one of the city's free-drive starts when the driving scene
// comes up in free drive — the start of the season chosen in the menu (day, night, snow, autumn, in
// that order; no season takes the first). Each start has a tour (a driving line once round the ring
// road) for an unattended drive of the city.
class FreeDriveStart : public rl::Component {
public:
    std::vector<rl::Ref<rl::GameObject>> points;
    std::vector<rl::Ref<rl::GameObject>> tours;

    void Start() override;

    // Puts the bus the player drives at start i (out of range: nothing happens).
    void PlaceBus(int i);
    // The start the menu's season gives.
    static int startOfSeason();
    // The tour of the start the bus was last put at, or null.
    const DrivingLine* tour() const;
    int placed() const { return placed_; }

    static rl::LiveRef<FreeDriveStart> instance;

    static void describe(rl::ClassBuilder<FreeDriveStart>& c);

private:
    int placed_ = -1;
};

} // namespace game
