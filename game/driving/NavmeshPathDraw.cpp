/*
 * Draws a navigation path as a line from this object to its destination. Awake prepares the line
 * and draws once; Update then counts game time and calls Draw at each interval. Draw drops both
 * ends to the ground, asks the navigation for a path and hands its corners to the line. Stop
 * empties the line and halts the timer until a Draw that has a destination starts it again.
 */
#include "driving/NavmeshPathDraw.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/physics/PhysicsWorld.h"
#include "rl/render/Material.h"

namespace game {

void NavmeshPathDraw::describe(rl::ClassBuilder<NavmeshPathDraw>& c) {
    c.field("destination", &NavmeshPathDraw::destination)
        .field("recalculatePath", &NavmeshPathDraw::recalculatePath)
        .field("recalculationTime", &NavmeshPathDraw::recalculationTime)
        .field("groundLayers", &NavmeshPathDraw::groundLayers)
        .field("followCheckpoint", &NavmeshPathDraw::followCheckpoint)
        .field("time", &NavmeshPathDraw::time)
        .field("stopped", &NavmeshPathDraw::stopped)
        .field("drawCount", &NavmeshPathDraw::drawCount);
    c.op("Draw", &NavmeshPathDraw::Draw).op("Stop", &NavmeshPathDraw::Stop);
}

void NavmeshPathDraw::Awake() {
    lr = GetComponent<rl::LineRenderer>();
    if (rl::LineRenderer* line = lr.get()) {
        // The path's corners are world positions; in local space the line would be carried along
        // as the object moves.
        line->useWorldSpace = true;
        if (!line->material) {
            // A missing resource, or one that isn't a material, leaves the line without one.
            line->material = world().facilities().resources.load<rl::Material>(kPathMaterial);
        }
    }
    path.clear();
    Draw();
}

// Keeps x and z and replaces only the height: a point at height 12 above a road whose origin is at
// 3 comes back at 3. Without physics or a hit the point is returned unchanged. The ray starts at
// the point, so ground above it is not found.
rl::Vec3 NavmeshPathDraw::groundBelow(const rl::Vec3& point) const {
    rl::PhysicsWorld* physics = rl::PhysicsWorld::of(world());
    if (!physics) {
        return point;
    }
    // The ground's height is its object's own origin, not where the ray meets its surface: road pieces
    // have their origin on their driving surface.
    const auto hit =
        physics->raycast(point, {0, -1, 0}, rl::PhysicsWorld::kUnlimited,
                         rl::LayerMask(static_cast<std::uint32_t>(groundLayers)), rl::TriggerQuery::Ignore);
    if (!hit || !hit->gameObject) {
        return point;
    }
    return {point.x, hit->gameObject->transform().position().y, point.z};
}

void NavmeshPathDraw::Draw() {
    if (followCheckpoint) {
        // When no checkpoint is found the previous destination stays in use.
        if (rl::GameObject* next = world().findWithTag("checkpoint")) {
            destination = next;
        }
    }
    const rl::GameObject* end = destination.get();
    if (!end) {
        return;
    }
    // Set only after the destination check, so a Draw without a destination does not undo an
    // earlier Stop.
    stopped = false;
    ++drawCount;
    const rl::Vec3 to = groundBelow(end->transform().position());
    const rl::Vec3 from = groundBelow(transform().position());
    // A failed search leaves no corners: the line is then empty rather than stale.
    if (rl::Navigation* navigation = rl::Navigation::of(world())) {
        navigation->calculatePath(from, to, path);
    } else {
        path.clear();
    }
    if (rl::LineRenderer* line = lr.get()) {
        line->SetPositions(path.corners);
    }
}

void NavmeshPathDraw::Stop() {
    // Only the line is emptied; currentPath still returns the corners of the last search.
    stopped = true;
    if (rl::LineRenderer* line = lr.get()) {
        line->setPositionCount(0);
    }
}

void NavmeshPathDraw::Update() {
    if (!recalculatePath) {
        return;
    }
    if (!stopped) {
        time += world().time().deltaTime;
    }
    if (time >= recalculationTime && !stopped) {
        // Time beyond the interval is dropped, not carried over. With an interval of 0.1 and
        // frames of 0.04 seconds, the redraw comes on every third frame, at 0.12.
        time = 0.0f;
        Draw();
    }
}

} // namespace game
