// The route line over the walkable surface, the checkpoint arrow and the spinning obstacle.
#include "SceneryFixture.h"
#include "driving/NavmeshPathDraw.h"
#include "driving/arrowPointer.h"
#include "driving/moveObstacle.h"
#include "rl/render/LineRenderer.h"
#include "rl/render/Material.h"

#include <cmath>
#include <vector>

using namespace scenerytest;

namespace {

// A road 20 wide and 200 long, its top at y = 0 and its origin there too, on layer 8; the line sits
// on a "bus" at the start of it and leads to a point above the far end.
class RouteLine : public SceneryFixture {
public:
    // The goal is 3 and the bus 1 above the road, so both ends of the route have to be brought
    // down to the surface before a path can join them.
    RouteLine() {
        ground("Road", {0, -0.5f, 100}, {20, 1, 200}, 0.0f, true, kGroundLayer);
        goal = world.createObject("Goal");
        goal->transform().setPosition({5, 3, 150});
        bus = world.createObject("Bus");
        bus->transform().setPosition({0, 1, 5});
    }
    // The line object stays off until its layers and destination are set, because the first draw
    // happens as it is switched on. It is a child of the bus, so local points would be carried
    // along with it; world space starts off to show that the drawing component turns it on.
    game::NavmeshPathDraw* makeLine(bool withDestination = true) {
        lineObject = world.createObject("RouteLine", bus);
        lineObject->SetActive(false);
        line = lineObject->AddComponent<rl::LineRenderer>();
        line->useWorldSpace = false;
        draw = lineObject->AddComponent<game::NavmeshPathDraw>();
        // The layers are a bit mask, so layer 8 is the bit 1 << 8 = 256, not the number 8.
        draw->groundLayers = 1 << kGroundLayer;
        if (withDestination) {
            draw->destination = goal;
        }
        lineObject->SetActive(true);
        return draw;
    }

    static constexpr int kGroundLayer = 8;
    rl::GameObject* goal = nullptr;
    rl::GameObject* bus = nullptr;
    rl::GameObject* lineObject = nullptr;
    rl::LineRenderer* line = nullptr;
    game::NavmeshPathDraw* draw = nullptr;
};

TEST_F(RouteLine, TheLineLiesOnTheGroundFromTheBusToTheDestination) {
    makeLine();
    ASSERT_GE(line->positionCount(), 2);
    EXPECT_TRUE(line->useWorldSpace);
    // Each point has to lie near y = 0. A line that merely joined the two objects would start at
    // height 1 and end at height 3.
    for (int i = 0; i < line->positionCount(); ++i) {
        EXPECT_NEAR(line->GetPosition(i).y, 0, 0.35) << "point " << i;
    }
    const rl::Vec3 first = line->GetPosition(0);
    const rl::Vec3 last = line->GetPosition(line->positionCount() - 1);
    EXPECT_NEAR(first.x, 0, 0.5);
    EXPECT_NEAR(first.z, 5, 0.5);
    EXPECT_NEAR(last.x, 5, 0.5);
    EXPECT_NEAR(last.z, 150, 0.5);
}

TEST_F(RouteLine, ItIsRedrawnAtItsIntervalAndFollowsTheBus) {
    makeLine();
    EXPECT_EQ(draw->draws(), 1);
    struct Case {
        float interval;
        int drawsPerSecond;
    };
    // 50 frames of 0.02 s a second: every frame, every sixth frame (0.12 s ≥ 0.11 s), every 25th.
    const Case table[] = {{0.0f, 50}, {0.11f, 8}, {0.49f, 2}};
    for (const Case& c : table) {
        draw->recalculationTime = c.interval;
        // Time gathered under the previous interval may trigger a draw at once, so one frame
        // passes before counting starts. The margin of one draw covers where in the interval the
        // second begins: six frames each give 50 / 6, about 8.3.
        frames(1);
        const int before = draw->draws();
        seconds(1);
        EXPECT_NEAR(draw->draws() - before, c.drawsPerSecond, 1) << "interval " << c.interval;
    }
    bus->transform().setPosition({0, 1, 60});
    // Longer than the 0.49 s interval left by the last row, so at least one redraw sees the new
    // position.
    seconds(0.6);
    EXPECT_NEAR(line->GetPosition(0).z, 60, 0.5);
}

TEST_F(RouteLine, WithoutRecalculationOnlyExplicitDrawsRedraw) {
    makeLine();
    draw->recalculatePath = false;
    bus->transform().setPosition({0, 1, 60});
    // The line keeps its old start at z = 5 although the bus has moved to 60. Switching
    // recalculation off stops the timed redraws, while a direct call to Draw still works.
    seconds(2);
    EXPECT_EQ(draw->draws(), 1);
    EXPECT_NEAR(line->GetPosition(0).z, 5, 0.5);
    draw->Draw();
    EXPECT_EQ(draw->draws(), 2);
    EXPECT_NEAR(line->GetPosition(0).z, 60, 0.5);
}

TEST_F(RouteLine, StopClearsTheLineUntilTheNextDraw) {
    makeLine();
    seconds(0.5);
    draw->Stop();
    EXPECT_EQ(line->positionCount(), 0);
    // Stopping halts the timer as well as the drawing: after a second both the count and the time
    // since the last draw are unchanged.
    const int draws = draw->draws();
    const float since = draw->sinceDraw();
    seconds(1);
    EXPECT_EQ(draw->draws(), draws);
    EXPECT_FLOAT_EQ(draw->sinceDraw(), since);
    // No destination: Draw does nothing, not even resume.
    draw->destination = nullptr;
    draw->Draw();
    EXPECT_TRUE(draw->isStopped());
    draw->destination = goal;
    draw->Draw();
    EXPECT_FALSE(draw->isStopped());
    EXPECT_GE(line->positionCount(), 2);
}

// While the bus stands, each redraw asks the same question; the moment either end moves, even by a
// centimetre, the line follows it, and a bus that leaves the walkable surface has no line.
TEST_F(RouteLine, AStandingBusKeepsItsLineAndAMovedEndOrBusIsFollowedAtOnce) {
    makeLine();
    seconds(0.5);
    const int before = draw->draws();
    // A copy of the corners, since the path itself is computed again while the bus stands.
    const std::vector<rl::Vec3> standing = draw->currentPath().corners;
    seconds(0.5);
    EXPECT_GT(draw->draws(), before);
    EXPECT_EQ(draw->currentPath().corners, standing);

    goal->transform().setPosition({5.01f, 3, 150});
    // These short waits rely on the default interval being below 0.15 s, so that a redraw falls
    // within each of them.
    seconds(0.15);
    ASSERT_GE(line->positionCount(), 2);
    // Compared almost exactly on purpose: a path kept for a nearly equal end would still finish at
    // x = 5.
    EXPECT_FLOAT_EQ(line->GetPosition(line->positionCount() - 1).x, 5.01f);

    bus->transform().setPosition({0.01f, 1, 5});
    seconds(0.15);
    ASSERT_GE(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->GetPosition(0).x, 0.01f);

    // The road reaches 10 to each side, so there is nothing to stand on at x = 500. The line has
    // to be emptied, and must come back when the bus returns.
    bus->transform().setPosition({500, 1, 5}); // off the road: nothing walkable below
    seconds(0.15);
    EXPECT_EQ(line->positionCount(), 0);
    bus->transform().setPosition({0.01f, 1, 5});
    seconds(0.15);
    ASSERT_GE(line->positionCount(), 2);
    EXPECT_EQ(draw->currentPath().corners.front(), line->GetPosition(0));
    EXPECT_FLOAT_EQ(line->GetPosition(0).x, 0.01f);
}

TEST_F(RouteLine, TheLineTakesThePathMaterialUnlessItHasOne) {
    auto pathMat = std::make_shared<rl::Material>("path_mat", rl::Color{0, 0.6f, 1, 1});
    // Registered before the line is made, because the material is chosen when the object is
    // switched on.
    world.facilities().resources.add("material/path_mat", pathMat);
    makeLine();
    EXPECT_EQ(line->material, pathMat);

    auto own = std::make_shared<rl::Material>("own", rl::Color{1, 0, 0, 1});
    rl::GameObject* other = world.createObject("Other");
    other->SetActive(false);
    rl::LineRenderer* otherLine = other->AddComponent<rl::LineRenderer>();
    // Assigned while the object is still off, so the component finds a material in place and
    // leaves it. No destination is needed for this choice.
    otherLine->material = own;
    other->AddComponent<game::NavmeshPathDraw>();
    other->SetActive(true);
    EXPECT_EQ(otherLine->material, own);
}

TEST_F(RouteLine, AMissingMaterialOrLineRendererOrPathIsNoFault) {
    makeLine();
    EXPECT_EQ(line->material, nullptr);
    // Nothing walkable near the destination: the line is empty, not stale.
    goal->transform().setPosition({500, 3, 500});
    draw->Draw();
    EXPECT_EQ(line->positionCount(), 0);
    rl::GameObject* bare = world.createObject("Bare");
    // This object has no line renderer: drawing, stopping and the timed updates must all cope with
    // that.
    game::NavmeshPathDraw* alone = bare->AddComponent<game::NavmeshPathDraw>();
    alone->destination = goal;
    alone->Draw();
    alone->Stop();
    seconds(0.5);
    // A destination destroyed under the line reads as none.
    world.destroy(goal);
    seconds(0.5);
    EXPECT_EQ(draw->destination.get(), nullptr);
    EXPECT_EQ(line->positionCount(), 0);
}

// Both points carry the tag, but just one is active at a time, and the active one becomes the
// destination. No destination is given at the start, so it has to be found by Draw; later the
// timed redraw notices the change without a call.
TEST_F(RouteLine, FollowingTheCheckpointsLeadsToTheActiveOne) {
    rl::GameObject* first = world.createObject("Gate");
    first->setTag("checkpoint");
    first->transform().setPosition({-5, 0, 40});
    rl::GameObject* second = world.createObject("Stop");
    second->setTag("checkpoint");
    second->transform().setPosition({5, 0, 120});
    second->SetActive(false);
    makeLine(false);
    draw->followCheckpoint = true;
    draw->Draw();
    EXPECT_EQ(draw->destination.get(), first);
    EXPECT_NEAR(line->GetPosition(line->positionCount() - 1).z, 40, 0.5);
    first->SetActive(false);
    second->SetActive(true);
    seconds(0.2);
    EXPECT_EQ(draw->destination.get(), second);
    EXPECT_NEAR(line->GetPosition(line->positionCount() - 1).z, 120, 0.5);
}

// ---- The arrow ----

float yawOf(const rl::GameObject& o) {
    // The heading in degrees from -180 to 180, with 0 along +Z and 90 along +X; the height of the
    // direction is left out. A direction with equal negative x and z gives -135.
    const rl::Vec3 f = o.transform().forward();
    return std::atan2(f.x, f.z) * rl::kRad2Deg;
}

TEST_F(SceneryFixture, TheArrowFacesEachActiveCheckpointInTurnAndKeepsTheLast) {
    rl::GameObject* arrow = world.createObject("Arrow");
    arrow->transform().setPosition({0, 4, 0});
    arrow->AddComponent<game::arrowPointer>();
    struct Point {
        rl::Vec3 at;
        float yaw;
    };
    // The expected headings follow from the arrow standing over the origin: (50, 0, 0) is due +X,
    // so 90, and (-30, 0, -30) lies behind to the left, so -135.
    const Point route[] = {{{0, 0, 50}, 0}, {{50, 0, 0}, 90}, {{-30, 0, -30}, -135}};
    std::vector<rl::GameObject*> points;
    for (const Point& p : route) {
        rl::GameObject* o = world.createObject("Point" + std::to_string(points.size()));
        o->setTag("checkpoint");
        o->transform().setPosition(p.at);
        // True for the first point alone, as the list is still empty then.
        o->SetActive(points.empty());
        points.push_back(o);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        frames(1);
        EXPECT_NEAR(yawOf(*arrow), route[i].yaw, 0.01) << "checkpoint " << i;
        // Passing it: the next comes on and this one goes.
        if (i + 1 < points.size()) {
            points[i + 1]->SetActive(true);
        }
        points[i]->SetActive(false);
    }
    // No checkpoint is active any more, and the arrow keeps its last heading instead of turning
    // back to 0.
    frames(3);
    EXPECT_NEAR(yawOf(*arrow), -135, 0.01);
}

TEST_F(SceneryFixture, TheObstacleSpinsAtItsSpeed) {
    rl::GameObject* o = world.createObject("Spinner");
    o->transform().setEulerAngles({0, 30, 0});
    o->AddComponent<game::moveObstacle>();
    frames(1);
    // Measured after the first frame, so the start-up does not count. Two seconds turn it by 10
    // degrees, 5 a second, and from about 30 that stays far from the jump at 180, so a plain
    // difference is enough.
    const float start = yawOf(*o);
    seconds(2);
    EXPECT_NEAR(yawOf(*o) - start, 10, 0.05);
}

} // namespace
