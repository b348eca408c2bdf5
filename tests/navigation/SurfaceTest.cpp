// The walkable surface: built from the active sources, once per change, with kerbs, walls, the
// object's own box collider and its place in the world.
#include "NavigationFixture.h"
#include "rl/Reflection.h"
#include "rl/nav/NavigationClasses.h"
#include "rl/physics/BoxCollider.h"

#include <string>
#include <vector>

using namespace navtest;

namespace {

// The hit itself is dropped; what counts is whether the surface has a point within 0.3 m of p. A
// spot meant to fail must therefore lie more than 0.3 m from any ground. Sampling is a query, so
// it builds a changed surface by itself and callers need no frame in between.
bool walkable(backends::RecastNavigation& navigation, const rl::Vec3& p) {
    rl::NavHit hit;
    return navigation.samplePosition(p, hit, 0.3f);
}

TEST_F(NavigationFixture, ALevelsSourcesBuildTheSurfaceOncePerChange) {
    rl::GameObject* level = world.createObject("Level1");
    level->SetActive(false);
    // The arguments are the centre in x and z, the lengths along x and z, the height of the top
    // and the parent object.
    pavement("Ground", 0, 0, 40, 40, 0, level);
    pavement("PavementA", -10, 0, 4, 30, 0.15f, level);
    pavement("PavementB", 10, 0, 4, 30, 0.15f, level);
    frames(2);
    EXPECT_FALSE(navigation->hasSurface());
    // Later counts are compared with this one, so it doesn't matter what the setup frames have
    // built.
    const std::uint64_t before = navigation->buildCount();

    level->SetActive(true); // three sources at once
    frames(1);
    EXPECT_EQ(navigation->buildCount(), before + 1);
    EXPECT_TRUE(navigation->hasSurface());
    frames(5);
    EXPECT_EQ(navigation->buildCount(), before + 1); // nothing changed

    level->SetActive(false);
    frames(1);
    // Losing the last sources counts as a build too, although its result is no surface.
    EXPECT_EQ(navigation->buildCount(), before + 2);
    EXPECT_FALSE(navigation->hasSurface());
    // Without a surface the call itself returns false; a path that merely falls short returns true
    // with a partial status, as in the wall case of Steps.
    rl::NavPath path;
    EXPECT_FALSE(navigation->calculatePath({-10, 0.15f, 0}, {10, 0.15f, 0}, path));

    level->SetActive(true);
    EXPECT_TRUE(navigation->calculatePath({-10, 0.15f, 0}, {10, 0.15f, 0}, path)); // a query builds at once
    EXPECT_EQ(path.status, rl::NavMeshPathStatus::PathComplete);
    frames(3);
    // The query did the third build, and the frames after it must find nothing left to do.
    EXPECT_EQ(navigation->buildCount(), before + 3);
}

// Four strips lie 10 m apart and are 4 m deep, which leaves gaps of 6 m, so each passenger can
// walk on its own strip alone. Sources and agents alternate under one inactive parent, so agents
// come up while later sources are still to come. That must not cost a build for each source.
TEST_F(NavigationFixture, ASceneComingUpWithSourcesAndPassengersInTurnBuildsOnce) {
    rl::GameObject* level = world.createObject("Level");
    level->SetActive(false);
    std::vector<rl::NavMeshAgent*> passengers;
    for (int i = 0; i < 4; ++i) {
        const float z = 10.0f * static_cast<float>(i);
        pavement("Pavement" + std::to_string(i), 0, z, 20, 4, 0, level);
        rl::GameObject* p = world.createObject("Passenger" + std::to_string(i), level);
        p->transform().setPosition({-5, 0, z});
        passengers.push_back(p->AddComponent<rl::NavMeshAgent>());
    }
    frames(1);
    const std::uint64_t before = navigation->buildCount();

    level->SetActive(true);
    for (std::size_t i = 0; i < passengers.size(); ++i) {
        // A boarding stop readies its passengers as it comes up.
        EXPECT_TRUE(passengers[i]->SetDestination({5, 0, 10.0f * static_cast<float>(i)}));
        // Set after the destination, so passengers 1 and 3 have somewhere to go but are held,
        // while 0 and 2 walk.
        passengers[i]->isStopped = i % 2 == 1;
    }
    frames(1);
    EXPECT_EQ(navigation->buildCount(), before + 1);
    EXPECT_EQ(navigation->crowdAgents().size(), passengers.size());
    frames(240);
    for (std::size_t i = 0; i < passengers.size(); ++i) {
        // Each starts at x = -5, so adding 5 gives the distance walked: 10 for a walker that
        // reached x = 5, 0 for a held one.
        const float walked = where(passengers[i]).x + 5;
        if (i % 2 == 1) {
            EXPECT_LT(walked, 1e-3f) << i;
        } else {
            EXPECT_NEAR(walked, 10.0f, 0.1f) << i;
        }
    }
    // Walking agents change no source, so they must not set off another build.
    EXPECT_EQ(navigation->buildCount(), before + 1);
}

// The strip ends at z = 2 and the destination is at z = 50, far off the surface. The first
// SetDestination accepts it because there is nothing to check against; the build then has to turn
// the waiting request into an invalid path, not leave it pending for good. The same call is
// refused once the surface exists.
TEST_F(NavigationFixture, AnOffSurfaceDestinationGivenBeforeTheBuildEndsWithNoPath) {
    pavement("Pavement", 0, 0, 20, 4);
    rl::NavMeshAgent* agent = walker("Passenger", {-5, 0, 0});
    EXPECT_TRUE(agent->SetDestination({0, 0, 50})); // can't be judged before the build
    frames(5);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_EQ(agent->pathStatus(), rl::NavMeshPathStatus::PathInvalid);
    EXPECT_LT(flatDistance(where(agent), {-5, 0, 0}), 1e-4f);
    EXPECT_FALSE(agent->SetDestination({0, 0, 50})); // now it can
}

TEST_F(NavigationFixture, DisablingOrDestroyingASourceTakesItsGroundAway) {
    rl::GameObject* a = pavement("A", 0, 0, 10, 4);
    rl::GameObject* b = pavement("B", 0, 20, 10, 4);
    EXPECT_TRUE(walkable(*navigation, {0, 0, 0}));
    EXPECT_TRUE(walkable(*navigation, {0, 0, 20}));

    // Switching the component off shows in the very next query, without a frame. Destroying an
    // object is given a frame to take effect before the surface is asked again.
    a->GetComponent<rl::NavMeshSource>()->setEnabled(false);
    EXPECT_FALSE(walkable(*navigation, {0, 0, 0}));
    world.destroy(b);
    frames(1);
    EXPECT_FALSE(walkable(*navigation, {0, 0, 20}));
    // B was the last source left, so the surface as a whole is gone, not just B's part.
    EXPECT_FALSE(navigation->hasSurface());
}

struct StepCase {
    const char* name;
    float pavementTop; // beside a road whose top is at 0
    rl::NavMeshPathStatus status;
};

class Steps : public NavigationFixture, public ::testing::WithParamInterface<StepCase> {};

// The road spans x = -5 to 5 and the pavement x = 5 to 11, so they share an edge and differ in
// height alone. Even for the wall calculatePath returns true, since a path towards the goal
// exists; the status tells whether it arrives.
TEST_P(Steps, AKerbIsWalkedUpAWallIsNot) {
    const StepCase& c = GetParam();
    pavement("Road", 0, 0, 10, 20);
    pavement("Pavement", 8, 0, 6, 20, c.pavementTop);
    rl::NavPath path;
    ASSERT_TRUE(navigation->calculatePath({0, 0, 0}, {9, c.pavementTop, 0}, path));
    EXPECT_EQ(path.status, c.status);
}

// The cases pin the climbing limit between 0.35 m and 1 m. The names become part of the test
// names, so they must be plain letters and digits.
INSTANTIATE_TEST_SUITE_P(Surface, Steps,
                         ::testing::Values(StepCase{"Kerb", 0.15f, rl::NavMeshPathStatus::PathComplete},
                                           StepCase{"HighKerb", 0.35f, rl::NavMeshPathStatus::PathComplete},
                                           StepCase{"Wall", 1.0f, rl::NavMeshPathStatus::PathPartial}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NavigationFixture, AnAgentStepsUpTheKerbWithoutJumping) {
    pavement("Road", 0, 0, 10, 20);
    pavement("Pavement", 8, 0, 6, 20, 0.15f);
    rl::NavMeshAgent* agent = walker("Passenger", {0, 0, 0});
    agent->SetDestination({9, 0.15f, 0});
    const float largest = walkUntilStill(agent);
    // The largest move in one frame may exceed a normal stride by 1 cm at most, so the 0.15 m kerb
    // can't be taken as a sudden extra jump.
    EXPECT_LE(largest, agent->speed * kFrame + 0.01f);
    EXPECT_NEAR(where(agent).y, 0.15f, 0.03f);
    // The target height of 0 is fine here because flatDistance leaves height out; the agent really
    // stands near 0.15.
    EXPECT_LT(flatDistance(where(agent), {9, 0, 0}), 0.1f);
}

TEST_F(NavigationFixture, TheObjectsBoxColliderGivesTheShape) {
    rl::GameObject* slab = world.createObject("Slab");
    // The centre is 0.1 below zero and the slab 0.2 thick, so its top is at y = 0.
    slab->transform().setPosition({0, -0.1f, 0});
    slab->AddComponent<rl::BoxCollider>()->size = {10, 0.2f, 10};
    auto* source = slab->AddComponent<rl::NavMeshSource>(); // its own size stays 1 x 1 x 1
    // The point is inside the collider's half size of 5 but far outside the source's own half size
    // of 0.5, so it is walkable only if the collider gives the shape.
    EXPECT_TRUE(walkable(*navigation, {4, 0, 4}));

    source->useBoxCollider = false;
    // Marks the surface as out of date after the field has changed, so that the next query builds
    // it again from the source's own size.
    navigation->markDirty();
    EXPECT_FALSE(walkable(*navigation, {4, 0, 4}));
}

TEST_F(NavigationFixture, ASourceIsPlacedTurnedAndScaledWithItsObject) {
    rl::GameObject* parent = world.createObject("Street");
    parent->transform().setPosition({100, 5, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 1, 1});
    rl::GameObject* strip = world.createObject("Strip", parent);
    strip->transform().setLocalPosition({0, -0.1f, 0});
    strip->AddComponent<rl::NavMeshSource>()->size = {10, 0.2f, 2}; // 20 m long after scaling, along z
    // The parent's scale makes the half length 10 instead of 5, and its turn lays it along z. So z
    // = 8 and -8 need both scale and turn to be applied, while x = 108 would be walkable if the
    // turn were ignored. The top is at y = 5, within the 0.3 m reach of 4.9.
    EXPECT_TRUE(walkable(*navigation, {100, 4.9f, 8}));
    EXPECT_TRUE(walkable(*navigation, {100, 4.9f, -8}));
    EXPECT_FALSE(walkable(*navigation, {108, 4.9f, 0}));
}

TEST_F(NavigationFixture, ASteepRampIsNotWalkable) {
    rl::GameObject* ramp = pavement("Ramp", 0, 0, 10, 4);
    ramp->transform().setEulerAngles({0, 0, 60});
    // Having no surface at all is as good a result as one that doesn't reach this point.
    EXPECT_FALSE(navigation->hasSurface() && walkable(*navigation, {0, 0, 0}));
    ramp->transform().setEulerAngles({0, 0, 20});
    navigation->markDirty();
    EXPECT_TRUE(walkable(*navigation, {0, 0, 0}));
}

// Uses a bare world instead of the fixture, because the source and agent must exist, and run
// frames, before any navigation does. Its constructor has to pick up both.
TEST(LateNavigation, ComponentsThatCameFirstAreTakenIn) {
    rl::World world;
    rl::GameObject* ground = world.createObject("Ground");
    ground->transform().setPosition({0, -0.1f, 0});
    ground->AddComponent<rl::NavMeshSource>()->size = {20, 0.2f, 20};
    rl::GameObject* person = world.createObject("Passenger");
    person->transform().setPosition({-5, 0, 0});
    auto* agent = person->AddComponent<rl::NavMeshAgent>();
    world.runFrames(2);

    // Declared after the world, so it is destroyed before it.
    backends::RecastNavigation navigation(world);
    EXPECT_EQ(rl::Navigation::of(world), &navigation);
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    world.runFrames(300);
    EXPECT_LT(distance(person->transform().position(), {5, 0, 0}), 0.1f);
}

TEST(NavigationLife, TheWorldForgetsANavigationThatIsGone) {
    rl::World world;
    auto* agent = world.createObject("Passenger")->AddComponent<rl::NavMeshAgent>();
    {
        // The inner scope ends the navigation while the world and the agent live on. The world's
        // pointer must then be null, and the agent must refuse a destination instead of reaching
        // for the old object.
        backends::RecastNavigation navigation(world);
        EXPECT_EQ(world.navigation(), &navigation);
    }
    EXPECT_EQ(world.navigation(), nullptr);
    EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
    world.runFrames(2);
}

TEST(NavigationClasses, SceneDataNamesTheComponentsAndTheirFields) {
    rl::registerNavigationClasses();
    rl::registerNavigationClasses(); // twice is harmless
    const struct {
        const char* className;
        std::vector<const char*> fields;
    } classes[] = {
        {"NavMeshAgent",
         {"speed", "angularSpeed", "acceleration", "stoppingDistance", "radius", "height", "baseOffset",
          "isStopped", "updatePosition", "updateRotation"}},
        {"NavMeshSource", {"center", "size", "useBoxCollider"}},
        {"NavMeshObstacle", {"center", "size", "useBoxCollider"}},
    };
    for (const auto& c : classes) {
        const rl::ClassInfo* info = rl::ClassRegistry::instance().find(c.className);
        ASSERT_NE(info, nullptr) << c.className;
        // Equal counts together with every listed name being found mean the class has these fields
        // and no others. A new registered field therefore has to be added to the table.
        EXPECT_EQ(info->fields.size(), c.fields.size()) << c.className;
        for (const char* field : c.fields) {
            EXPECT_NE(info->findField(field), nullptr) << c.className << "." << field;
        }
    }
    // The result of find is used unchecked because the loop's ASSERT_NE has already left the test
    // if the class is missing.
    EXPECT_NE(rl::ClassRegistry::instance().find("NavMeshAgent")->findOperation("ResetPath"), nullptr);
}

TEST(NavigationClasses, ACopiedAgentStartsWithoutAPath) {
    rl::World world;
    backends::RecastNavigation navigation(world);
    rl::registerNavigationClasses();
    rl::GameObject* ground = world.createObject("Ground");
    ground->transform().setPosition({0, -0.1f, 0});
    ground->AddComponent<rl::NavMeshSource>()->size = {20, 0.2f, 20};
    rl::GameObject* person = world.createObject("Passenger");
    auto* agent = person->AddComponent<rl::NavMeshAgent>();
    agent->speed = 2;
    agent->SetDestination({5, 0, 0});
    world.runFrames(2);
    ASSERT_TRUE(agent->hasPath());

    rl::GameObject* copy = world.instantiate(*person);
    auto* copied = copy->GetComponent<rl::NavMeshAgent>();
    ASSERT_NE(copied, nullptr);
    // Registered settings such as speed carry over to the copy, while the running path belongs to
    // the original alone.
    EXPECT_EQ(copied->speed, 2);
    EXPECT_FALSE(copied->hasPath());
    // The copy joins the crowd as an agent of its own, without a frame being run.
    EXPECT_EQ(navigation.crowdAgents().size(), 2u);
}

} // namespace
