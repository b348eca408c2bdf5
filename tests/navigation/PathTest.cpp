// The path finder: the corner list between two points (the guidance line's path) and the nearest
// surface point.
#include "NavigationFixture.h"

#include <limits>

using namespace navtest;

namespace {

constexpr float kCell = 0.25f; // corners sit within a cell or so of where the geometry puts them

void expectNear(const rl::Vec3& got, const rl::Vec3& want, float within) {
    EXPECT_NEAR(got.x, want.x, within);
    EXPECT_NEAR(got.y, want.y, 0.03f);
    EXPECT_NEAR(got.z, want.z, within);
}

// An L of two pavements, top at y = 0: the foot from x 0 to 10 (z 0 to 2), the upright from z 0 to 10
// (x 8 to 10). The surface keeps 0.5 m from the edges, so the inside corner of the L is at (8.5, 1.5).
class LShape : public NavigationFixture {
public:
    LShape() {
        pavement("Foot", 5, 1, 10, 2);
        pavement("Upright", 9, 5, 2, 10);
    }
};

TEST_F(LShape, ThePathTurnsAtTheInsideCorner) {
    rl::NavPath path;
    ASSERT_TRUE(navigation->calculatePath({1, 0, 1}, {9, 0, 9}, path));
    EXPECT_EQ(path.status, rl::NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners.size(), 3u);
    expectNear(path.corners[0], {1, 0, 1}, 1e-3f);
    expectNear(path.corners[1], {8.5f, 0, 1.5f}, kCell);
    expectNear(path.corners[2], {9, 0, 9}, 1e-3f);
}

TEST_F(LShape, TheWayBackTurnsAtTheSameCorner) {
    rl::NavPath path;
    ASSERT_TRUE(navigation->calculatePath({9, 0, 9}, {1, 0, 1}, path));
    ASSERT_EQ(path.corners.size(), 3u);
    expectNear(path.corners[1], {8.5f, 0, 1.5f}, kCell);
}

TEST_F(LShape, InSightThePathIsAStraightLine) {
    rl::NavPath path;
    ASSERT_TRUE(navigation->calculatePath({1, 0, 1}, {9, 0, 1}, path));
    ASSERT_EQ(path.corners.size(), 2u);
    expectNear(path.corners[0], {1, 0, 1}, 1e-3f);
    expectNear(path.corners[1], {9, 0, 1}, 1e-3f);
}

TEST_F(LShape, EndsAboveOrBelowTheSurfaceAreBroughtOntoIt) {
    // The guidance line asks from the height of the ground object's origin, often below its top.
    rl::NavPath path;
    ASSERT_TRUE(navigation->calculatePath({1, -2, 1}, {9, 1.5f, 9}, path));
    ASSERT_EQ(path.corners.size(), 3u);
    expectNear(path.corners.front(), {1, 0, 1}, 1e-3f);
    expectNear(path.corners.back(), {9, 0, 9}, 1e-3f);
}

TEST_F(LShape, AnAgentWalksTheSameCorner) {
    rl::NavMeshAgent* agent = walker("Passenger", {1, 0, 1});
    agent->SetDestination({9, 0, 9});
    float nearestToCorner = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 600; ++i) {
        frames(1);
        const rl::Vec3 p = where(agent);
        // Never off the L.
        EXPECT_FALSE(p.x < 8.0f && p.z > 2.0f) << "frame " << i;
        nearestToCorner = std::min(nearestToCorner, flatDistance(p, {8.5f, 0, 1.5f}));
    }
    EXPECT_LT(nearestToCorner, 1.0f);
    EXPECT_LT(distance(where(agent), {9, 0, 9}), 0.1f);
}

// A path asked again is the last one found only while the question is the same bit for bit and the
// surface unchanged: one end moved by a millimetre, within the same polygon, is searched again.
// Each answer, against a twin surface that searches every time.
TEST_F(LShape, APathAskedAgainIsSearchedAgainOnceAnEndMovesOrTheSurfaceChanges) {
    rl::World twinWorld;
    backends::NavigationSettings searchEveryTime;
    searchEveryTime.reuseKnownResults = false;
    backends::RecastNavigation twin(twinWorld, searchEveryTime);
    const auto twinPavement = [&](const std::string& name, float x, float z, float width, float depth) {
        rl::GameObject* o = twinWorld.createObject(name);
        o->transform().setPosition({x, -0.1f, z});
        o->AddComponent<rl::NavMeshSource>()->size = {width, 0.2f, depth};
        return o;
    };
    twinPavement("Foot", 5, 1, 10, 2);
    twinPavement("Upright", 9, 5, 2, 10);

    struct Ask {
        const char* what;
        rl::Vec3 from;
        rl::Vec3 to;
        bool found;
    };
    const Ask asks[] = {
        {"first", {1, 0, 1}, {9, 0, 9}, true},
        {"the same again", {1, 0, 1}, {9, 0, 9}, true},
        {"start a millimetre on", {1.001f, 0, 1}, {9, 0, 9}, true},
        {"end a millimetre on", {1.001f, 0, 1}, {9, 0, 9.001f}, true},
        {"end in sight", {1.001f, 0, 1}, {9, 0, 1}, true},
        {"end off the surface", {1.001f, 0, 1}, {50, 0, 50}, false},
        {"the same again", {1.001f, 0, 1}, {50, 0, 50}, false},
        {"back on", {1.001f, 0, 1}, {9, 0, 9.001f}, true},
    };
    rl::NavPath path;
    rl::NavPath expected;
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.what);
        EXPECT_EQ(navigation->calculatePath(ask.from, ask.to, path), ask.found);
        EXPECT_EQ(twin.calculatePath(ask.from, ask.to, expected), ask.found);
        EXPECT_EQ(path.status, expected.status);
        EXPECT_EQ(path.corners, expected.corners);
        if (ask.found) {
            ASSERT_GE(path.corners.size(), 2u);
            EXPECT_EQ(path.corners.front().x, ask.from.x);
            EXPECT_EQ(path.corners.back().z, ask.to.z);
        }
    }

    // A crate in a yard beside the L: the same question again goes round it on the rebuilt surface.
    pavement("Yard", 5, 20, 10, 6);
    twinPavement("Yard", 5, 20, 10, 6);
    ASSERT_TRUE(navigation->calculatePath({1, 0, 20}, {9, 0, 20}, path));
    EXPECT_EQ(path.corners.size(), 2u);
    const auto crate = [](rl::World& w) {
        rl::GameObject* o = w.createObject("Crate");
        o->transform().setPosition({5, 0.5f, 20});
        o->AddComponent<rl::NavMeshObstacle>()->size = {1, 1, 1};
    };
    crate(world);
    crate(twinWorld);
    ASSERT_TRUE(navigation->calculatePath({1, 0, 20}, {9, 0, 20}, path));
    ASSERT_TRUE(twin.calculatePath({1, 0, 20}, {9, 0, 20}, expected));
    EXPECT_GT(path.corners.size(), 2u);
    EXPECT_EQ(path.corners, expected.corners);
}

struct NoPathCase {
    const char* name;
    rl::Vec3 from;
    rl::Vec3 to;
};

class NoPath : public LShape, public ::testing::WithParamInterface<NoPathCase> {};

TEST_P(NoPath, AnEndWithNoSurfaceNearGivesAnEmptyInvalidPath) {
    const NoPathCase& c = GetParam();
    rl::NavPath path;
    path.corners.push_back({1, 2, 3}); // left over from before: cleared
    EXPECT_FALSE(navigation->calculatePath(c.from, c.to, path));
    EXPECT_TRUE(path.corners.empty());
    EXPECT_EQ(path.status, rl::NavMeshPathStatus::PathInvalid);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Paths, NoPath,
                         ::testing::Values(NoPathCase{"EndFarAway", {1, 0, 1}, {50, 0, 50}},
                                           NoPathCase{"StartFarAway", {-30, 0, 1}, {9, 0, 9}},
                                           NoPathCase{"EndHighAbove", {1, 0, 1}, {9, 30, 9}},
                                           NoPathCase{"NotANumber", {kNaN, 0, 1}, {9, 0, 9}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LShape, AnEndOnAnotherIslandGivesAPartialPathToTheNearestReachablePoint) {
    pavement("Island", 14, 9, 4, 4); // x 12 to 16: 2 m of nothing beside the upright
    rl::NavPath path;
    ASSERT_TRUE(navigation->calculatePath({1, 0, 1}, {14, 0, 9}, path));
    EXPECT_EQ(path.status, rl::NavMeshPathStatus::PathPartial);
    ASSERT_GE(path.corners.size(), 2u);
    expectNear(path.corners.back(), {9.5f, 0, 9}, kCell);
}

TEST_F(NavigationFixture, ThePathGoesAroundAnObstacle) {
    pavement("Pavement", 0, 0, 20, 6);
    rl::GameObject* crate = world.createObject("Crate");
    crate->transform().setPosition({0, 0.5f, 0});
    crate->AddComponent<rl::NavMeshObstacle>()->size = {2, 1, 2};
    rl::NavPath path;
    ASSERT_TRUE(navigation->calculatePath({-8, 0, 0}, {8, 0, 0}, path));
    EXPECT_EQ(path.status, rl::NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    // Every leg keeps clear of the crate (1 m half size) by the agents' radius, 0.5 m, less what the
    // surface's outline cuts off at the crate's corners.
    for (std::size_t i = 0; i + 1 < path.corners.size(); ++i) {
        for (int s = 0; s <= 20; ++s) {
            const rl::Vec3 p = rl::lerp(path.corners[i], path.corners[i + 1], static_cast<float>(s) / 20);
            const float dx = std::max(std::abs(p.x) - 1.0f, 0.0f);
            const float dz = std::max(std::abs(p.z) - 1.0f, 0.0f);
            EXPECT_GE(std::sqrt(dx * dx + dz * dz), 0.25f) << "leg " << i << " at " << p.x << ", " << p.z;
        }
    }

    // Gone, the way is straight again.
    crate->SetActive(false);
    ASSERT_TRUE(navigation->calculatePath({-8, 0, 0}, {8, 0, 0}, path));
    EXPECT_EQ(path.corners.size(), 2u);
}

struct SampleCase {
    const char* name;
    rl::Vec3 position;
    float maxDistance;
    bool hit;
    rl::Vec3 found;
};

class Sampling : public LShape, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(Sampling, FindsTheNearestSurfacePointWithinTheDistance) {
    const SampleCase& c = GetParam();
    rl::NavHit hit;
    EXPECT_EQ(navigation->samplePosition(c.position, hit, c.maxDistance), c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
        expectNear(hit.position, c.found, kCell);
        EXPECT_NEAR(hit.distance, distance(c.position, hit.position), 1e-4f);
        EXPECT_LE(hit.distance, c.maxDistance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Sampling,
    ::testing::Values(SampleCase{"OnTheSurface", {3, 0, 1}, 0.5f, true, {3, 0, 1}},
                      SampleCase{"AboveIt", {3, 1, 1}, 2.0f, true, {3, 0, 1}},
                      SampleCase{"BesideTheEdge", {3, 0, 3}, 2.0f, true, {3, 0, 1.5f}},
                      SampleCase{"BelowIt", {3, -1.5f, 1}, 2.0f, true, {3, 0, 1}},
                      SampleCase{"TooFarBeside", {3, 0, 6}, 2.0f, false, {}},
                      SampleCase{"FarButLookingFar", {3, 0, 21.5f}, 25.0f, true, {8.5f, 0, 9.5f}},
                      SampleCase{"NegativeDistance", {3, 0, 1}, -1.0f, false, {}},
                      SampleCase{"NotANumber", {kNaN, 0, 1}, 2.0f, false, {}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
