// Calls into parts of the game that may not be there, by class name.
#include "driving/LiveComponent.h"

#include "rl/GameObject.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <gtest/gtest.h>

namespace {

// Checks that code can reach a component by class name and run one of its operations by name, and
// that it gets a plain false when it can't. The probe publishes its two operations through
// describe and counts its calls in pokes. The fixture registers the probe's class and switches to
// an empty scene before each test, so a test starts with the name known but no component of it.
class DrivingTestProbe : public rl::Component {
public:
    int pokes = 0;
    void poke() { ++pokes; }
    void pokeWith(int n) { pokes += n; }
    static void describe(rl::ClassBuilder<DrivingTestProbe>& c) {
        c.op("poke", &DrivingTestProbe::poke).op("pokeWith", &DrivingTestProbe::pokeWith);
    }
};

class LiveComponent : public ::testing::Test {
public:
    LiveComponent() {
        rl::registerClass<DrivingTestProbe>("DrivingTestProbe");
        world.switchSceneNow("Empty");
    }
    static rl::WorldOptions options() { return {}; }
    rl::World world{options()};
};

TEST_F(LiveComponent, NothingIsCalledWhileTheClassOrItsComponentIsAbsent) {
    EXPECT_FALSE(game::callLive(world, "NoSuchClass", "poke"));
    // Unlike NoSuchClass, this name is registered, but no object carries the component yet.
    EXPECT_FALSE(game::callLive(world, "DrivingTestProbe", "poke"));
    EXPECT_EQ(game::liveComponent(world, "DrivingTestProbe"), nullptr);
}

TEST_F(LiveComponent, CallsTheLiveComponentEvenOnAnInactiveObject) {
    rl::GameObject* o = world.createObject("Probe");
    auto* probe = o->AddComponent<DrivingTestProbe>();
    EXPECT_TRUE(game::callLive(world, "DrivingTestProbe", "poke"));
    // The component woke while its object was active, and switching the object off afterwards
    // doesn't end that.
    o->SetActive(false);
    EXPECT_TRUE(game::canCallLive(world, "DrivingTestProbe", "poke"));
    EXPECT_TRUE(game::callLive(world, "DrivingTestProbe", "poke"));
    EXPECT_EQ(probe->pokes, 2);
}

TEST_F(LiveComponent, OnlyOperationsWithoutAnArgumentAreCalled) {
    auto* probe = world.createObject("Probe")->AddComponent<DrivingTestProbe>();
    // pokeWith is registered but takes an int, while "nothing" isn't registered at all; both give
    // false.
    EXPECT_FALSE(game::callLive(world, "DrivingTestProbe", "pokeWith"));
    EXPECT_FALSE(game::callLive(world, "DrivingTestProbe", "nothing"));
    EXPECT_EQ(probe->pokes, 0);
}

TEST_F(LiveComponent, AComponentThatNeverWokeOrWasDestroyedIsNotLive) {
    rl::GameObject* sleeping = world.createObject("Sleeping");
    // Switched off before the component is added, so the component never wakes.
    sleeping->SetActive(false);
    sleeping->AddComponent<DrivingTestProbe>();
    EXPECT_FALSE(game::canCallLive(world, "DrivingTestProbe", "poke"));
    rl::GameObject* awake = world.createObject("Awake");
    awake->AddComponent<DrivingTestProbe>();
    ASSERT_TRUE(game::canCallLive(world, "DrivingTestProbe", "poke"));
    world.destroy(awake);
    world.frame();
    EXPECT_FALSE(game::canCallLive(world, "DrivingTestProbe", "poke"));
}

} // namespace
