// Walking agents: they arrive, they walk rather than jump, they stand and walk on, they refuse
// destinations off the surface, and they freeze with game time.
#include "NavigationFixture.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace navtest;

namespace {

// A straight pavement 40 m long and 4 m wide, its top at y = 0, along x from -20 to 20. The surface
// keeps the agents' radius (0.5 m) from its edges: walkable z runs from -1.5 to 1.5.
class Walking : public NavigationFixture {
public:
    // Centre x and z, then the size along x and along z.
    Walking() { pavement("Pavement", 0, 0, 40, 4); }
};

struct ArriveCase {
    const char* name;
    float stoppingDistance;
    float speed;
    // Equal to the stopping distance, except where that is 0: then 0.1 m is allowed.
    float within; // how close to the destination it must end up
};

class Arriving : public Walking, public ::testing::WithParamInterface<ArriveCase> {};

TEST_P(Arriving, WalksToTheDestinationAndStopsWithinTheStoppingDistance) {
    const ArriveCase& c = GetParam();
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    agent->stoppingDistance = c.stoppingDistance;
    agent->speed = c.speed;
    const rl::Vec3 door{12, 0, 1};
    ASSERT_TRUE(agent->SetDestination(door));
    // The call takes the destination but leaves the path to be found in a later frame, so the path
    // is still pending here.
    EXPECT_TRUE(agent->pathPending());

    const float largestStep = walkUntilStill(agent);

    EXPECT_LE(distance(where(agent), door), c.within);
    // The door is about 27 m from the start, so even an agent stopping 2 m short has covered some
    // 25 m. An agent that never set off fails here.
    EXPECT_GT(distance(where(agent), {-15, 0, 0}), 20.0f);
    // It walks: no frame moves it further than its speed allows.
    EXPECT_LE(largestStep, c.speed * kFrame + 0.01f);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), rl::NavMeshPathStatus::PathComplete);
    // With a stopping distance of 0 the agent may still come to rest a little off the point, hence
    // the floor of 0.1 m.
    EXPECT_LE(agent->remainingDistance(), std::max(c.stoppingDistance, 0.1f));
    EXPECT_LT(agent->velocity().length(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Agents, Arriving,
                         ::testing::Values(ArriveCase{"ToTheDoor", 0.0f, 3.5f, 0.1f},
                                           ArriveCase{"StopsHalfAMetreShort", 0.5f, 3.5f, 0.5f},
                                           ArriveCase{"StopsTwoMetresShort", 2.0f, 3.5f, 2.0f},
                                           ArriveCase{"SlowWalker", 0.0f, 1.2f, 0.1f},
                                           ArriveCase{"Runner", 0.3f, 7.0f, 0.3f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Walking, EveryFrameMovesItSmoothlyAlongTheWay) {
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, -1});
    agent->SetDestination({15, 0, 1});
    rl::Vec3 last = where(agent);
    float lastStep = 0;
    // The way is about 30 m long, so the agent has to be still walking after the last frame; an
    // agent already braking would fail the full-speed check after the loop.
    for (int i = 0; i < 240; ++i) {
        frames(1);
        // Height is left out here and checked on its own. The next checks compare distances per
        // frame rather than speeds, which is why the acceleration is multiplied by the frame time
        // twice: once for the change of speed, once more for the change of step.
        const float step = flatDistance(last, where(agent));
        EXPECT_LE(step, agent->speed * kFrame + 0.01f) << "frame " << i;
        // Speed changes no faster than the acceleration allows.
        EXPECT_LE(std::abs(step - lastStep), agent->acceleration * kFrame * kFrame + 0.005f) << "frame " << i;
        EXPECT_NEAR(where(agent).y, 0.0f, 0.03f);
        lastStep = step;
        last = where(agent);
    }
    EXPECT_NEAR(lastStep, agent->speed * kFrame, 0.005f); // at full speed by now
}

TEST_F(Walking, StandsStillWhileStoppedAndWalksOnWhenLetGo) {
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    agent->SetDestination({15, 0, 0});
    frames(60);
    agent->isStopped = true;
    frames(60); // it brakes
    // Taken after the braking frames, because isStopped slows the agent down rather than halting
    // it on the spot.
    const rl::Vec3 stood = where(agent);
    frames(120);
    EXPECT_LT(flatDistance(where(agent), stood), 1e-4f);
    EXPECT_LT(agent->velocity().length(), 1e-3f);
    EXPECT_TRUE(agent->hasPath()); // the path is kept
    // Less than 10 m of the 30 m is walked by now, and the distance left is still reported while
    // the agent stands.
    EXPECT_GT(agent->remainingDistance(), 20.0f);

    agent->isStopped = false;
    walkUntilStill(agent);
    EXPECT_LT(distance(where(agent), {15, 0, 0}), 0.1f);
}

TEST_F(Walking, GivenADestinationAndStoppedAtOnceItNeverSetsOff) {
    // The boarding stop readies its passengers so: destination, then stop, in one go.
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
    // Set while the path is still pending: finding the path afterwards must not start the walk.
    agent->isStopped = true;
    frames(120);
    EXPECT_LT(flatDistance(where(agent), {-15, 0, 0}), 1e-3f);
    // Clearing the flag is enough to set off, with no second SetDestination, since the destination
    // was kept.
    agent->isStopped = false;
    frames(60);
    EXPECT_GT(where(agent).x, -14.0f);
}

TEST_F(Walking, ResetPathMakesItStand) {
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    agent->SetDestination({15, 0, 0});
    frames(60);
    // Unlike isStopped this drops the path, and it shows at once: the two checks below run before
    // another frame does.
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    // Frames for the agent to lose its speed before its resting place is noted.
    frames(60);
    const rl::Vec3 stood = where(agent);
    frames(60);
    EXPECT_LT(flatDistance(where(agent), stood), 1e-4f);
    EXPECT_FALSE(agent->hasPath());
}

struct TargetCase {
    const char* name;
    rl::Vec3 target;
    bool taken;
    rl::Vec3 destination; // where it is taken to (when taken)
};

class Targets : public Walking, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(Targets, OffTheSurfaceIsBroughtOntoItOrRefused) {
    const TargetCase& c = GetParam();
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    const rl::Vec3 first{-5, 0, 0};
    ASSERT_TRUE(agent->SetDestination(first));
    frames(10);

    // Given while the agent is already walking to first, so a refusal can be told from an
    // acceptance by the destination that remains.
    EXPECT_EQ(agent->SetDestination(c.target), c.taken);
    // A refused call must leave the earlier destination untouched, not clear it.
    const rl::Vec3 expected = c.taken ? c.destination : first;
    EXPECT_NEAR(agent->destination().x, expected.x, 0.25f);
    EXPECT_NEAR(agent->destination().y, expected.y, 0.03f);
    EXPECT_NEAR(agent->destination().z, expected.z, 0.25f);
    // Refused, it walks on to the destination it had.
    walkUntilStill(agent);
    EXPECT_LT(distance(where(agent), expected), 0.1f);
}

// NaN fails every ordered comparison, so a test for "too far" alone would let such a target
// through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The target at z = 3 lies 1.5 m beyond the walkable edge and is moved onto it, while z = 30 is
// 28.5 m beyond and refused. In height, 2.5 m above is bridged and 20 m below is not. The refused
// cases leave destination empty because the test then compares with first.
INSTANTIATE_TEST_SUITE_P(Agents, Targets,
                         ::testing::Values(TargetCase{"OnTheSurface", {5, 0, 1}, true, {5, 0, 1}},
                                           TargetCase{
                                               "BesideTheEdgeComesToTheEdge", {5, 0, 3}, true, {5, 0, 1.5f}},
                                           TargetCase{"AboveComesDown", {5, 2.5f, -1}, true, {5, 0, -1}},
                                           TargetCase{"FarBesideIsRefused", {5, 0, 30}, false, {}},
                                           TargetCase{"FarBelowIsRefused", {5, -20, 0}, false, {}},
                                           TargetCase{"NotANumberIsRefused", {kNaN, 0, 0}, false, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Walking, AnUnreachableDestinationLeadsAsCloseAsTheSurfaceGoes) {
    pavement("Island", 0, 10, 4, 4); // its own pavement, 6 m off: no way across
    rl::NavMeshAgent* agent = walker("Passenger", {-10, 0, 0});
    // Accepted although no path leads there: the result tells that the target is on a surface, not
    // that it can be reached. PathPartial tells the rest.
    ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
    walkUntilStill(agent);
    EXPECT_EQ(agent->pathStatus(), rl::NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(where(agent).x, 0.0f, 0.3f);
    // The walkable point nearest to (0, 0, 10) on this side is on the edge, at z = 1.5.
    EXPECT_NEAR(where(agent).z, 1.5f, 0.3f);
}

TEST_F(Walking, TimeScaleZeroFreezesTheWalk) {
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    agent->SetDestination({15, 0, 1});
    frames(30);
    world.setTimeScale(0);
    // Noted with no frame run since the time scale changed, so the comparisons below can be exact:
    // a frame of zero length may not alter position or rotation even by rounding.
    const rl::Vec3 frozen = where(agent);
    const rl::Quat facing = agent->gameObject()->transform().rotation();
    frames(120);
    EXPECT_EQ(where(agent), frozen);
    EXPECT_EQ(agent->gameObject()->transform().rotation(), facing);

    world.setTimeScale(1);
    frames(30);
    EXPECT_GT(where(agent).x, frozen.x + 0.5f);
}

TEST_F(Walking, AtHalfTimeScaleItTakesTwiceTheFrames) {
    rl::NavMeshAgent* normal = walker("Normal", {-15, 0, 0});
    normal->SetDestination({15, 0, 0});
    frames(120);
    const float walked = where(normal).x + 15;
    // Switched off so that the second agent walks the same way without the first one to steer
    // around.
    normal->gameObject()->SetActive(false);

    rl::NavMeshAgent* slow = walker("Slow", {-15, 0, 0});
    slow->SetDestination({15, 0, 0});
    world.setTimeScale(0.5f);
    // 240 frames at half scale hold as much game time as the 120 frames before.
    frames(240);
    EXPECT_NEAR(where(slow).x + 15, walked, 0.05f);
}

TEST_F(Walking, TurnsToFaceTheWayItWalksAtItsAngularSpeed) {
    rl::NavMeshAgent* agent = walker("Passenger", {0, 0, 0});
    agent->angularSpeed = 90;
    // From yaw 180 to yaw 90 is a quarter turn, which takes one second at 90 degrees a second.
    agent->gameObject()->transform().setEulerAngles({0, 180, 0}); // facing -z
    agent->SetDestination({15, 0, 0});                            // walks +x
    float lastYaw = 180;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        const rl::Vec3 f = agent->gameObject()->transform().forward();
        // Yaw is 0 along +z and 90 along +x, so x goes first in atan2.
        const float yaw = std::atan2(f.x, f.z) * rl::kRad2Deg;
        // remainder folds the difference into -180 to 180: from 180 to -179 counts as 1 degree,
        // not 359.
        const float turned = std::abs(std::remainder(yaw - lastYaw, 360.0f));
        EXPECT_LE(turned, 90 * kFrame + 0.01f) << "frame " << i;
        lastYaw = yaw;
    }
    const rl::Vec3 f = agent->gameObject()->transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 0.01f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
}

TEST_F(Walking, IsPlacedOnTheSurfaceBelowIt) {
    rl::NavMeshAgent* agent = walker("Passenger", {3, 0.8f, 0.5f});
    frames(1);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(where(agent).y, 0.0f, 0.01f);
    // Raises the object above the surface from y = 0 to y = 1 without shifting it sideways.
    agent->baseOffset = 1.0f; // the object's origin at the character's middle
    frames(1);
    EXPECT_NEAR(where(agent).y, 1.0f, 0.01f);
    EXPECT_NEAR(flatDistance(where(agent), {3, 0, 0.5f}), 0.0f, 1e-4f);
}

TEST_F(Walking, AnAgentFarFromAnySurfaceWaitsUntilItIsPutOnOne) {
    // 38.5 m beyond the walkable edge, too far to be placed on it.
    rl::NavMeshAgent* agent = walker("Passenger", {0, 0, 40});
    frames(1);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({10, 0, 0})); // kept for when it stands on the surface
    frames(10);
    // Exact, because an agent that is on no surface must not have its object moved at all.
    EXPECT_EQ(where(agent), (rl::Vec3{0, 0, 40}));

    // Moving the object is all it takes: the agent finds the surface and follows the destination
    // given earlier.
    agent->gameObject()->transform().setPosition({0, 0, 0});
    walkUntilStill(agent);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(distance(where(agent), {10, 0, 0}), 0.1f);
}

TEST_F(Walking, MovedByTheGameItWalksOnFromThere) {
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    agent->SetDestination({15, 0, 0});
    frames(30);
    // The agent takes over the new place instead of pulling the object back, and keeps its
    // destination; Warp, by contrast, drops the path.
    agent->gameObject()->transform().setPosition({10, 0, 1});
    frames(1);
    EXPECT_LT(flatDistance(where(agent), {10, 0, 1}), 0.1f);
    walkUntilStill(agent);
    EXPECT_LT(distance(where(agent), {15, 0, 0}), 0.1f);
}

TEST_F(Walking, WarpMovesAtOnceOrRefuses) {
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    agent->SetDestination({15, 0, 0});
    frames(10);
    // The height of 1 m is brought down to the surface, as the check of y shows.
    EXPECT_TRUE(agent->Warp({5, 1, 1}));
    EXPECT_NEAR(flatDistance(where(agent), {5, 0, 1}), 0.0f, 1e-4f);
    EXPECT_NEAR(where(agent).y, 0.0f, 0.01f);
    EXPECT_FALSE(agent->hasPath());

    // A refused warp changes nothing. The path went with the first warp, so the agent also stays
    // put through the frames that follow.
    EXPECT_FALSE(agent->Warp({5, 0, 50}));
    frames(30);
    EXPECT_LT(flatDistance(where(agent), {5, 0, 1}), 1e-3f);
}

TEST_F(NavigationFixture, ADestinationGivenBeforeTheSurfaceIsFollowedOnceItComes) {
    rl::NavMeshAgent* agent = walker("Passenger", {-5, 0, 0});
    // True with no surface at all, because a navigation is attached to the world; without one the
    // call is refused, as the NoNavigation test shows.
    EXPECT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_FALSE(agent->isOnNavMesh());
    frames(5);
    pavement("Pavement", 0, 0, 20, 4);
    walkUntilStill(agent);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(distance(where(agent), {5, 0, 0}), 0.1f);
}

TEST(NoNavigation, SetDestinationIsRefused) {
    rl::World world;
    // This world has no navigation attached, so requests return false and the object stays at the
    // origin.
    auto* agent = world.createObject("Passenger")->AddComponent<rl::NavMeshAgent>();
    EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
    EXPECT_FALSE(agent->Warp({1, 0, 0}));
    agent->ResetPath();
    world.runFrames(3);
    EXPECT_EQ(agent->gameObject()->transform().position(), rl::Vec3{});
}

TEST_F(Walking, OutOfRangeFieldsAreReportedOnceAndClamped) {
    LogCapture log;
    rl::NavMeshAgent* agent = walker("Passenger", {-15, 0, 0});
    // Two fields are out of range at once, and the radius stays so to the end, yet one warning is
    // expected over all 60 frames, even after the speed changes.
    agent->radius = -1;
    agent->speed = std::numeric_limits<float>::quiet_NaN();
    agent->SetDestination({15, 0, 0});
    frames(30);
    agent->speed = 2;
    frames(30);
    int warnings = 0;
    for (const auto& e : log.sink->entries()) {
        warnings += e.text.find("NavMeshAgent of 'Passenger'") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_GT(where(agent).x, -14.5f); // walking at the speed it got later
}

} // namespace
