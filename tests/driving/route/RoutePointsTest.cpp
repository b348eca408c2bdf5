// The route points of a level driven with the bus's own controls: how they hold and release the bus,
// what the driver sees meanwhile, when passengers board and leave, and how the level ends.
#include "RouteFixture.h"
#include "driving/CheckPoint.h"
#include "driving/DropPoint.h"
#include "driving/Droping_Script.h"
#include "driving/FinishPoint.h"
#include "driving/PickPoint.h"
#include "driving/Sitting_Script.h"

#include <cmath>
#include <gmock/gmock.h>
#include <ostream>

using namespace routetest;

namespace {

// Each axis is compared on its own, so the tolerance is a box and not a radius: at 1e-3 a point
// off by 1 mm on all three axes still passes, though it lies 1.7 mm away. A miss is reported and
// the test goes on.
void expectNear(const rl::Vec3& a, const rl::Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Height is left out, so a walker whose origin sits higher or lower than its goal's still counts
// as being there.
float flatDistance(const rl::Vec3& a, const rl::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class RoutePoints : public RouteFixture {};

// ---- Check points ----

TEST_F(RoutePoints, ACheckPointSwitchesOnTheNextPlaysItsSoundAndDisappears) {
    auto* first = volume<game::CheckPoint>("Gate1", 20);
    // Starts switched off, so that finding it active later proves that the first gate switched it
    // on.
    auto* last = volume<game::CheckPoint>("Gate2", 45, false);
    first->NextPoint = last->gameObject();
    first->Clip = clip("gate");
    last->Clip = clip("gate"); // and no next point
    spawnBus();
    startLevel();

    // Asserted, since everything below describes a bus that has passed the gate and means nothing
    // if it never got there.
    ASSERT_TRUE(driveUntil([&] { return !first->gameObject()->activeSelf(); }));
    EXPECT_TRUE(last->gameObject()->activeInHierarchy());
    EXPECT_EQ(playsOf("gate"), 1);
    ASSERT_TRUE(driveUntil([&] { return !last->gameObject()->activeSelf(); }));
    EXPECT_EQ(playsOf("gate"), 2) << "the last gate still plays and disappears";
    EXPECT_FALSE(busHeld()) << "a gate doesn't stop the bus";
    EXPECT_TRUE(drivingScreen());
}

// ---- The short stop ----

struct PickCase {
    // Also the ending of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other cases.
    const char* name;
    double pausedSeconds; // real time at time scale 0 right after the arrival
};
// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// PickCase. Without it a failure would show the raw bytes of the case.
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class PickStop : public RouteFixture, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickStop, HoldsTheBusTwoSecondsOfGameTimeUnderTheActionCamera) {
    auto* pick = stop<game::PickPoint>("Pick", 20);
    // Set 0.4 m to the side and turned by 8 degrees: a bus that merely halts on its straight way
    // down the road would miss this pose, so the checks below see whether the stop really places
    // it.
    pick->transform().setPosition({0.4f, 0, 20});
    pick->transform().setEulerAngles({0, 8, 0});
    rl::GameObject* next = marker("Next");
    pick->NextPoint = next;
    spawnBus();
    startLevel();
    // Counted after the level has started, so that a fade at the start isn't taken for one of the
    // stop's own.
    const int fadesBefore = fades();

    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    expectNear(bus->transform().position(), pick->transform().position(), 1e-3f);
    EXPECT_LT(rl::angle(bus->transform().rotation(), pick->transform().rotation()), 0.1f);
    EXPECT_FALSE(drivingScreen());
    EXPECT_TRUE(actionView());
    EXPECT_EQ(fades(), fadesBefore + 1);

    // seconds() runs on real time, so at scale 0 the game clock gains nothing. In the frozen case
    // 6.9 real seconds have gone by at the first check but only 1.9 game seconds, and the bus must
    // still be held; 0.2 more make 2.1 and it must be free. With a pause of 0 these lines change
    // nothing.
    world.setTimeScale(0);
    seconds(GetParam().pausedSeconds);
    world.setTimeScale(1);
    seconds(1.9);
    EXPECT_TRUE(busHeld());
    EXPECT_LT(bus->speed(), 0.1f) << "a drag of 50 brings the bus to rest";
    EXPECT_FALSE(next->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(busHeld());
    // The drag of the hold has to be taken back on release; left at 50 it would keep braking the
    // bus after the driver has the controls again.
    EXPECT_FLOAT_EQ(busBody().drag, 0.01f);
    EXPECT_TRUE(drivingScreen());
    EXPECT_TRUE(drivingView());
    EXPECT_TRUE(next->activeSelf());
    // The parent is what goes, and with it whatever else belongs to the stop, not just the object
    // that carries the script.
    EXPECT_FALSE(pick->gameObject()->parent()->activeSelf()) << "the stop disappears";
    // One fade on arrival and one on release.
    EXPECT_EQ(fades(), fadesBefore + 2);
}

const PickCase kPickCases[] = {{"OnGameTime", 0}, {"StandingStillWhileTheGameIsFrozen", 5}};
INSTANTIATE_TEST_SUITE_P(RoutePoints, PickStop, ::testing::ValuesIn(kPickCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Boarding ----

// A boarding stop 20 m down the road, its door beside the bus, three passengers on the pavement round
// the door, and a next point.
class Boarding : public RouteFixture {
public:
    // The level is already running when a test's body begins. Tests can still change the
    // passengers' pace and size there, because nobody walks before the bus has arrived.
    Boarding() {
        pavement(5, 20, 12, 20);
        sitting = stop<game::Sitting_Script>("BusStop", 20);
        group = sitting->gameObject()->parent();
        door = marker("Door", group, true, {1.8f, 0, 20});
        sitting->Destination = door;
        // Beside the door, up the pavement and down it: 1.5, 3 and 4.5 m away.
        const rl::Vec3 places[] = {{3.3f, 0, 20}, {1.8f, 0, 23}, {1.8f, 0, 15.5f}};
        for (int i = 0; i < 3; ++i) {
            rl::NavMeshAgent* p = passenger("Passenger" + std::to_string(i), group, places[i]);
            // At 2 m/s the farthest passenger needs about 2.25 s for the 4.5 m, so three seconds
            // are enough for all of them. The tests that wait three seconds before counting rely
            // on this.
            p->speed = 2.0f;
            // Thin enough not to block one another at the door; the test with full-sized
            // passengers puts the real width back.
            p->radius = 0.1f;
            sitting->Passengers.emplace_back(p);
        }
        skipButton = marker("SkipButton");
        sitting->canskip_obj = skipButton;
        next = marker("Next");
        sitting->NextPoint = next;
        spawnBus();
        startLevel();
    }

    // A passenger who gets in is switched off. Each one's own flag is read, not the state in the
    // hierarchy, so passengers left behind don't count as aboard when the whole group is switched
    // off at the end: with one of the three too slow this gives 2, not 3.
    int passengersAboard() const {
        int n = 0;
        for (const auto& p : sitting->Passengers) {
            n += p->gameObject()->activeSelf() ? 0 : 1;
        }
        return n;
    }

    game::Sitting_Script* sitting = nullptr;
    rl::GameObject* group = nullptr;
    rl::GameObject* door = nullptr;
    rl::GameObject* skipButton = nullptr;
    rl::GameObject* next = nullptr;
};

TEST_F(Boarding, PassengersWaitUntilTheBusArrivesThenWalkToTheDoorAndGetIn) {
    EXPECT_EQ(game::Sitting_Script::instance.get(), sitting);
    // Taken before any time has passed, to compare with after two seconds without the bus.
    const rl::Vec3 standing = sitting->Passengers[0]->transform().position();
    seconds(2);
    EXPECT_LT(flatDistance(sitting->Passengers[0]->transform().position(), standing), 0.01f)
        << "they stand still until the bus comes";

    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    EXPECT_TRUE(actionView());
    EXPECT_TRUE(skipButton->activeSelf());
    EXPECT_FALSE(drivingScreen());
    // Checked in the very moment the bus is held: the passengers are sent off by the arrival
    // itself and not by a later step.
    for (const auto& p : sitting->Passengers) {
        EXPECT_FALSE(p->isStopped);
        EXPECT_EQ(animationState(p), 1) << "walking";
    }
    seconds(3);
    EXPECT_EQ(passengersAboard(), 3);
}

// Passengers of the game's own size and pace, with someone who isn't boarding standing by the door:
// the level need not stagger them for every one to get in.
TEST_F(Boarding, FullSizedPassengersAllGetInPastSomeoneStandingByTheDoor) {
    // Changed before the bus arrives, so these values hold for the whole walk.
    for (const auto& p : sitting->Passengers) {
        p->radius = 0.4f;
        p->speed = 3.0f;
    }
    // About 1.9 m from the door and in the way of those coming down the pavement. It hangs under
    // the route and isn't in the stop's list, so it is neither sent to the door nor counted.
    passenger("Bystander", route, {3.0f, 0, 21.5f})->radius = 0.4f;
    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    // Just short of the fifteen seconds, so that everyone has to be in while the bus is still
    // waiting.
    seconds(14.8);
    EXPECT_EQ(passengersAboard(), 3);
}

TEST_F(Boarding, HoldsTheBusFifteenSecondsEvenWhenEveryoneIsInAfterThree) {
    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    // Read after the arrival's own fade, which is why the release adds one here and not two.
    const int fadesAtArrival = fades();
    seconds(3);
    ASSERT_EQ(passengersAboard(), 3);
    // 3 + 11.9 = 14.9 s after the arrival everything must still be as it was; 0.2 s later, at 15.1
    // s, the stop must be over. An early end once all three are in would fail here.
    seconds(11.9);
    EXPECT_TRUE(busHeld());
    EXPECT_FALSE(next->activeSelf());
    EXPECT_TRUE(skipButton->activeSelf());
    EXPECT_TRUE(group->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(busHeld());
    EXPECT_TRUE(next->activeSelf());
    EXPECT_FALSE(skipButton->activeSelf());
    EXPECT_FALSE(group->activeSelf());
    EXPECT_TRUE(drivingScreen());
    EXPECT_TRUE(drivingView());
    EXPECT_EQ(fades(), fadesAtArrival + 1);
}

TEST_F(Boarding, TheBoardingTimeStandsStillWhileTheGameIsFrozen) {
    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    // Twenty real seconds would be more than enough to end the stop if it ran on real time.
    // Afterwards the full fifteen are still due: held at 14.9 game seconds, free at 15.1.
    world.setTimeScale(0);
    seconds(20);
    EXPECT_TRUE(busHeld());
    world.setTimeScale(1);
    seconds(14.9);
    EXPECT_TRUE(busHeld());
    seconds(0.2);
    EXPECT_FALSE(busHeld());
}

TEST_F(Boarding, EndsAfterFifteenSecondsWhetherOrNotEveryoneIsIn) {
    // At 0.05 m/s the farthest passenger covers 0.75 m of the 4.5 m in fifteen seconds.
    sitting->Passengers[2]->speed = 0.05f; // far too slow to make it
    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    seconds(15.1);
    EXPECT_EQ(passengersAboard(), 2);
    EXPECT_FALSE(busHeld());
    EXPECT_TRUE(next->activeSelf());
}

TEST_F(Boarding, TheSkipReleasesTheBusAtOnceAndNothingFollowsFifteenSecondsLater) {
    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    seconds(0.1); // before the first distance check
    const int fadesBefore = fades();
    // No time passes between this call and the checks, so the skip has to do the whole release
    // within the call.
    level().skip_new();
    EXPECT_FALSE(busHeld());
    EXPECT_TRUE(drivingScreen());
    EXPECT_TRUE(drivingView());
    EXPECT_FALSE(skipButton->activeSelf());
    EXPECT_FALSE(group->activeSelf());
    EXPECT_TRUE(next->activeSelf());
    // Counts how often the point was switched on. The active flag alone couldn't tell one
    // activation from two.
    EXPECT_EQ(enables(next), 1);
    EXPECT_EQ(fades(), fadesBefore + 1);

    // Switched off by hand, so that a boarding timeout still running would show itself by
    // switching the point on again. Sixteen seconds take the clock past the fifteen at which that
    // would happen.
    next->SetActive(false); // the route goes on beyond it
    seconds(16);
    EXPECT_FALSE(next->activeSelf()) << "the boarding timeout ended with the stop";
    EXPECT_EQ(enables(next), 1);
    EXPECT_EQ(fades(), fadesBefore + 1);
    EXPECT_FALSE(busHeld());
}

TEST_F(Boarding, TheStopActivatedLastIsTheOneTheSkipButtonActsOn) {
    // Made inactive: the shared instance passes to a stop when it is switched on, so the first
    // stop must keep it until it hands over to this one.
    auto* second = stop<game::Sitting_Script>("SecondStop", 80, false);
    second->Destination = marker("Door2", second->gameObject()->parent(), true, {1.8f, 0, 80});
    rl::GameObject* afterSecond = marker("AfterSecond");
    second->NextPoint = afterSecond;
    sitting->NextPoint = second->gameObject();
    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    // Until now the instance is the first stop. Skipping it switches on the second, which takes
    // the instance over within the same call, as the next line checks.
    game::Sitting_Script::instance->skip_pickup_animation();
    ASSERT_EQ(game::Sitting_Script::instance.get(), second) << "made when the first stop switched it on";

    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    // Shows that the bus is held by the stop at 80 m and hasn't been caught again by the one at 20
    // m.
    EXPECT_GT(bus->transform().position().z, 70.0f);
    level().skip_new(); // the driving screen's skip button
    EXPECT_FALSE(busHeld()) << "the skip reached the stop the bus is at, not the one it left";
    EXPECT_TRUE(afterSecond->activeSelf());
}

// ---- Drop-off ----

struct DropCase {
    const char* name;
    bool isLast;
    float timeScale; // from the arrival on: the sequence runs on real time
};
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

// A drop-off stop 20 m down the road with four passengers in the bus and three places to walk to.
class DropOff : public RouteFixture, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropOff, FourPassengersLeaveOneByOneAndTheBusGoesEightSecondsAfterArriving) {
    pavement(5, 20, 12, 20);
    auto* drop = stop<game::Droping_Script>("DropStop", 20);
    rl::GameObject* group = drop->gameObject()->parent();
    for (int i = 0; i < 3; ++i) {
        // At z = 15, 20 and 25. With four passengers and three places at least two have to share
        // one, so the test below accepts any place for anyone.
        drop->Destination.emplace_back(
            marker("Place" + std::to_string(i), group, true, {8, 0, 15.0f + 5.0f * static_cast<float>(i)}));
    }
    for (int i = 0; i < 4; ++i) {
        // Created switched off, which stands for sitting in the bus; stepping out is the moment
        // the stop switches a passenger on.
        drop->Passengers.emplace_back(
            passenger("Passenger" + std::to_string(i), group, {1.8f, 0, 20}, false));
    }
    rl::GameObject* next = marker("Next");
    drop->NextPoint = next;
    drop->IsLast = GetParam().isLast;
    spawnBus();
    startLevel();

    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    EXPECT_TRUE(actionView());
    EXPECT_FALSE(drivingScreen());
    // Set only now, because the bus couldn't drive up at scale 0. The waits below are real time,
    // so the same schedule serves the frozen case.
    world.setTimeScale(GetParam().timeScale);
    // When each passenger is out: 1.5, 3, 4.5 and 6 s after the arrival.
    const double outAt[] = {1.5, 3.0, 4.5, 6.0};
    // Seconds since the arrival, carried along so that the waits don't add up to a drift. The
    // first passenger is checked at 1.4 s and at 1.6 s; the second wait is then 3 - 0.1 - 1.6 =
    // 1.3 s and ends at 2.9 s.
    double now = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        seconds(outAt[i] - 0.1 - now);
        EXPECT_FALSE(drop->Passengers[i]->gameObject()->activeSelf()) << "passenger " << i << " too early";
        seconds(0.2);
        now = outAt[i] + 0.1;
        const rl::Ref<rl::NavMeshAgent>& p = drop->Passengers[i];
        ASSERT_TRUE(p->gameObject()->activeSelf()) << "passenger " << i;
        // Which place a passenger gets is left open. The places lie 5 m apart, so 0.3 m can't
        // match the wrong one.
        const bool sentToAPlace =
            std::any_of(drop->Destination.begin(), drop->Destination.end(), [&](auto& place) {
                return flatDistance(p->destination(), place->transform().position()) < 0.3f;
            });
        EXPECT_TRUE(sentToAPlace) << "passenger " << i;
    }
    // After the last passenger now is 6.1, so this waits 1.8 s and ends 7.9 s after the arrival.
    seconds(8.0 - 0.1 - now);
    EXPECT_TRUE(busHeld());
    EXPECT_FALSE(next->activeSelf());
    EXPECT_FALSE(completed());
    // Stops at the moment of release instead of waiting out the 0.2 s, so the checks below see
    // whether the next point or the completion comes together with the release and not a little
    // later.
    ASSERT_TRUE(until([&] { return !busHeld(); }, 0.2));
    EXPECT_TRUE(drivingView());
    EXPECT_FALSE(group->activeSelf());
    // The last stop has a next point set here too, and must leave it switched off.
    EXPECT_EQ(next->activeSelf(), !GetParam().isLast);
    EXPECT_EQ(completed(), GetParam().isLast) << "the last drop-off completes the level at once";
}

const DropCase kDropCases[] = {
    {"GoesOnToTheNextPoint", false, 1.0f},
    {"CompletesTheLevelWithTheBusReleased", true, 1.0f},
    {"KeepsItsTimingWhileTheGameIsFrozen", false, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(RoutePoints, DropOff, ::testing::ValuesIn(kDropCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RoutePoints, TheFinalDropOffShowsTheConfettiAndCompletesTwoSecondsLaterWithTheBusHeld) {
    auto* drop = stop<game::DropPoint>("Terminus", 20);
    spawnBus();
    startLevel();
    ASSERT_TRUE(driveUntil([&] { return busHeld(); }));
    EXPECT_TRUE(confetti->activeSelf());
    EXPECT_TRUE(drivingView()) << "the cameras stay";
    EXPECT_FALSE(drivingScreen());
    // Between 1.9 s and 2.1 s after the arrival the level must complete. Unlike at the other stops
    // the bus isn't let go and the point doesn't disappear, which the lines after it check.
    seconds(1.9);
    EXPECT_FALSE(completed());
    seconds(0.2);
    EXPECT_TRUE(completed());
    EXPECT_TRUE(busHeld());
    EXPECT_TRUE(drop->gameObject()->activeInHierarchy());
    seconds(0.8);
    EXPECT_LT(bus->speed(), 0.1f);
}

// ---- The finish line ----

TEST_F(RoutePoints, TheFinishLineStopsTheBusDeadAndCompletesTheLevel) {
    auto* finish = stop<game::FinishPoint>("Finish", 25);
    rl::GameObject* left = marker("ConfettiLeft");
    rl::GameObject* right = marker("ConfettiRight");
    // The field is filled by its name, so the string has to follow if the field is renamed.
    setObjects(*finish, "confettiObject", {left, right});
    spawnBus();
    startLevel();
    // Made after the level has started and never handed to the finish point, which therefore has
    // to find it by itself. The next test runs without one.
    Orbit* orbit = world.createObject("OrbitCamera")->AddComponent<Orbit>();
    EXPECT_EQ(game::FinishPoint::Instance.get(), finish);

    // Set directly and never released, so the bus arrives under throttle and the finish has to
    // stop it against the driver's wish.
    bus->controls = {1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(until([&] { return level().isGameFinished; }));
    EXPECT_TRUE(busBody().isKinematic);
    EXPECT_GE(bus->heldBrake, 10000000.0f) << "whatever the pedal says";
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    EXPECT_TRUE(orbit->autoRotateOn);
    EXPECT_TRUE(completed());
    EXPECT_FALSE(drivingScreen());
    const rl::Vec3 stoppedAt = bus->transform().position();
    seconds(2);
    // Two more seconds with the throttle still set may not move the bus by more than a millimetre
    // on any axis.
    expectNear(bus->transform().position(), stoppedAt, 1e-3f);
    EXPECT_TRUE(finish->gameObject()->activeInHierarchy());
}

// No confetti is set either, so the finish also has to cope with an empty list.
TEST_F(RoutePoints, TheFinishLineWithoutAnOrbitCameraStillCompletes) {
    stop<game::FinishPoint>("Finish", 25);
    spawnBus();
    startLevel();
    ASSERT_TRUE(driveUntil([&] { return level().isGameFinished; }));
    EXPECT_TRUE(completed());
}

} // namespace
