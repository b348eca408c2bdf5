#pragma once

#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/nav/Navigation.h"
#include "rl/render/LineRenderer.h"

namespace game {

// The route line: the path finder's way over the walkable surface from this object (a child of the bus)
// to `destination`, drawn by the line renderer beside it and redrawn every `recalculationTime` seconds
// of game time while `recalculatePath` is set. With `followCheckpoint` the destination is the route's
// active checkpoint, taken afresh at every redraw, so one line on the bus serves every level.
class NavmeshPathDraw : public rl::Component {
public:
    static constexpr const char* kPathMaterial = "material/path_mat";

    rl::Ref<rl::GameObject> destination;
    bool recalculatePath = true;
    float recalculationTime = 0.1f;
    int groundLayers = -1; // layer mask of what counts as ground; -1: every layer
    bool followCheckpoint = false;

    void Awake() override;
    void Update() override;

    void Draw();
    void Stop();

    bool isStopped() const { return stopped; }
    float sinceDraw() const { return time; }
    int draws() const { return drawCount; }
    const rl::NavPath& currentPath() const { return path; }

    static void describe(rl::ClassBuilder<NavmeshPathDraw>& c);

private:
    rl::Vec3 groundBelow(const rl::Vec3& point) const;

    rl::NavPath path;
    rl::Ref<rl::LineRenderer> lr;
    float time = 0.0f;
    bool stopped = false;
    int drawCount = 0;
};

} // namespace game
