// The rule checks along a route and the crash check on the bus: which verdict the driver reads and
// when, and when a crash fails the level.
#include "RouteFixture.h"
#include "driving/CheckPoint.h"
#include "driving/Collision_Handler.h"
#include "driving/DropPoint.h"
#include "driving/Droping_Script.h"
#include "driving/FinishPoint.h"
#include "driving/Lights_Handler.h"
#include "driving/PickPoint.h"
#include "driving/SignMessage.h"
#include "driving/Sitting_Script.h"
#include "driving/SpeedChecker.h"
#include "driving/StopChecker.h"
#include "driving/TrafficSignal.h"

#include <gmock/gmock.h>
#include <ostream>

using namespace routetest;

namespace {

// The banner is compared with these texts character for character, so a change of wording has to
// be made here and in the checks together. Speed limits and stop signs speak of the rule, traffic
// lights of the signal.
constexpr const char* kRuleFollowed = "You Successfully followed the rule.";
constexpr const char* kRuleBroken = "You did not followed the rule.";
constexpr const char* kSignalFollowed = "You Successfully followed the Signal.";
constexpr const char* kSignalBroken = "You did not followed the Signal.";

// Where the checks stand on the road, and where a car is wholly before or past them.
constexpr float kCheckZ = 40;
// Ten metres on either side of the check. A volume placed at kCheckZ has to be short enough that a
// car standing here doesn't touch it, or entering and leaving would no longer happen where the
// tests expect them.
constexpr float kBefore = 30;
constexpr float kInside = 40;
constexpr float kPast = 50;

class RuleChecks : public RouteFixture {};

// ---- Only the bus counts ----

using Reaction = std::function<bool()>;

// The table of cases exists before any test runs, while a point needs the world of a running
// fixture. So each case holds a plain function that builds the point later, and the lambdas in the
// table may capture nothing.
struct PointCase {
    const char* name;
    // Lays out the point at z; gives what shows that it reacted.
    Reaction (*make)(RouteFixture& f, float z);
};
void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.name;
}

// For the stops that have a next point. Boarding and drop-off get no passengers and no places
// here, and must hold the bus all the same. The result keeps a reference to the fixture, so it may
// not outlive the test.
template <class T> Reaction heldBy(RouteFixture& f, float z) {
    T* point = f.stop<T>("Point", z);
    point->NextPoint = f.marker("Next");
    return [&f] { return f.busHeld(); };
}

// In the table this name means the template; inside the tests it means the fixture's own text,
// which hides it.
template <class T> Reaction banner(RouteFixture& f, float z) {
    T* check = f.volume<T>("Check", z);
    // Decided at compile time: for the other checks the assignment isn't compiled at all, so they
    // need no Speed field.
    if constexpr (std::is_same_v<T, game::SpeedChecker>) {
        check->Speed = 1000;
    }
    // Either verdict will do, since only the number of banners is read.
    return [&f] { return f.bannersShown() > 0; };
}

const PointCase kPoints[] = {
    {"CheckPoint",
     [](RouteFixture& f, float z) -> Reaction {
         rl::GameObject* gate = f.volume<game::CheckPoint>("Gate", z)->gameObject();
         // A gate doesn't hold the bus, so its disappearing is the sign. It is switched off and
         // not destroyed, which keeps the pointer usable.
         return [gate] { return !gate->activeSelf(); };
     }},
    {"PickPoint", heldBy<game::PickPoint>},
    {"Sitting_Script", heldBy<game::Sitting_Script>},
    {"Droping_Script", heldBy<game::Droping_Script>},
    {"DropPoint",
     [](RouteFixture& f, float z) -> Reaction {
         f.stop<game::DropPoint>("Terminus", z);
         return [&f] { return f.busHeld(); };
     }},
    {"FinishPoint",
     [](RouteFixture& f, float z) -> Reaction {
         f.stop<game::FinishPoint>("Finish", z);
         return [&f] { return f.level().isGameFinished; };
     }},
    {"SignMessage", banner<game::SignMessage>},
    {"SpeedChecker", banner<game::SpeedChecker>},
    {"StopChecker", banner<game::StopChecker>},
    {"TrafficSignal", banner<game::TrafficSignal>},
};

class OnlyTheBusCounts : public RouteFixture, public ::testing::WithParamInterface<PointCase> {};

TEST_P(OnlyTheBusCounts, TrafficThroughThePointChangesNothingAndTheBusSetsItOff) {
    // Built before the level starts, like a point that the scene already contains.
    const Reaction reacted = GetParam().make(*this, kCheckZ);
    spawnBus();
    startLevel();
    // The second argument sets this car apart from the bus. The tests further down leave it out,
    // and their cars are judged.
    TestCar* traffic = spawnCar(kBefore, "Traffic");
    // In, half a second inside, then out: the points react at different moments, some on entering,
    // some to a car standing inside and some only on leaving, and traffic has to be ignored at
    // each of them.
    slide(traffic, kInside);
    seconds(0.5);
    slide(traffic, kPast);
    seconds(0.5);
    EXPECT_FALSE(reacted());
    EXPECT_FALSE(busHeld());
    EXPECT_TRUE(drivingScreen());
    EXPECT_EQ(bannersShown(), 0);
    EXPECT_FALSE(completed());

    // Left at z = 50 it would stand in the way of the bus, which has to get right through the
    // points that judge on leaving.
    traffic->gameObject()->SetActive(false); // gone down the road
    EXPECT_TRUE(driveUntil(reacted, 1.0f, 20)) << "the bus sets it off";
}

INSTANTIATE_TEST_SUITE_P(RuleChecks, OnlyTheBusCounts, ::testing::ValuesIn(kPoints),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Speed limits ----

struct SpeedCase {
    const char* name;
    float limit;
    float kmh;
    const char* verdict;
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class SpeedLimit : public RouteFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedLimit, JudgesTheSpeedOnEnteringAndOnlyOnce) {
    const SpeedCase& c = GetParam();
    auto* check = volume<game::SpeedChecker>("SpeedLimit", kCheckZ);
    check->Speed = c.limit;
    check->Message = banner;
    TestCar* car = spawnCar(kBefore);
    startLevel();
    // The speed the car reports is set apart from its movement: slide() moves it even at 0 km/h,
    // which is how the standing case gets into the volume.
    car->kmh = c.kmh;
    slide(car, kInside);
    EXPECT_EQ(banner->text, c.verdict);
    EXPECT_EQ(bannersShown(), 1);

    // With the text emptied and the speed now 50 above the limit, a second judgement would show
    // both as a new text and as a higher count. The car leaves, goes back through the check and
    // enters once more.
    banner->text.clear();
    car->kmh = c.limit + 50;
    slide(car, kPast);
    slide(car, kBefore);
    slide(car, kInside);
    EXPECT_EQ(bannersShown(), 1) << "a second pass shows nothing";
    EXPECT_EQ(banner->text, "");
}

// 40 at a limit of 40 follows the rule and 40.1 breaks it, so the limit itself is still allowed.
const SpeedCase kSpeeds[] = {
    {"AtTheLimit", 40, 40.0f, kRuleFollowed},
    {"JustAbove", 40, 40.1f, kRuleBroken},
    {"Standing", 40, 0.0f, kRuleFollowed},
};
INSTANTIATE_TEST_SUITE_P(RuleChecks, SpeedLimit, ::testing::ValuesIn(kSpeeds),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Stop signs ----

struct StopCase {
    const char* name;
    float kmhInside;         // the speed the car keeps inside the volume
    const char* whileInside; // the banner's text while still inside ("" for none yet)
    const char* afterLeaving;
    int banners;
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSign : public RouteFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSign, StoppingInsideIsJudgedAtOnceRollingThroughOnLeaving) {
    const StopCase& c = GetParam();
    auto* check = volume<game::StopChecker>("StopSign", kCheckZ);
    check->texttype = banner;
    TestCar* car = spawnCar(kBefore);
    startLevel();
    // Fast enough on entering that the stop can't already be judged there; the speed under test is
    // set only once the car is inside.
    car->kmh = 20;
    slide(car, kInside);
    EXPECT_EQ(bannersShown(), 0) << "driving in is no verdict";
    car->kmh = c.kmhInside;
    seconds(0.5);
    EXPECT_EQ(banner->text, c.whileInside);
    // Speeds up again before leaving. A car that stopped must keep its good verdict, so the check
    // has to remember the stop and not judge by the speed at the exit.
    car->kmh = 20;
    slide(car, kPast);
    EXPECT_EQ(banner->text, c.afterLeaving);
    // One banner in every case: whoever was judged inside isn't judged again on leaving.
    EXPECT_EQ(bannersShown(), c.banners);
}

// The bounds of what counts as stopped: 1.0 does, 1.5 doesn't and gets its verdict only on the way
// out.
const StopCase kStops[] = {
    {"RollingThroughAtOneAndAHalf", 1.5f, "", kRuleBroken, 1},
    {"StoppingAtOne", 1.0f, kRuleFollowed, kRuleFollowed, 1},
    {"NotSlowingDown", 20.0f, "", kRuleBroken, 1},
};
INSTANTIATE_TEST_SUITE_P(RuleChecks, StopSign, ::testing::ValuesIn(kStops),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RuleChecks, TheBusBrakingToAStandstillAtAStopSignFollowsTheRule) {
    // 20 m long and so reaching from z = 20 to z = 40, which leaves the bus room to come to rest
    // inside.
    auto* check = volume<game::StopChecker>("StopSign", 30, true, {8, 4, 20});
    check->texttype = banner;
    spawnBus();
    startLevel();
    // Braking begins 2 m into the volume, with 18 m left to stop in.
    ASSERT_TRUE(driveUntil([&] { return bus->transform().position().z > 22; }));
    bus->controls = {0.0f, 1.0f, 0.0f};
    ASSERT_TRUE(until([&] { return bannersShown() > 0; }, 10));
    // Read at the moment the banner appears, so the verdict can't have come while the bus was
    // still rolling faster.
    EXPECT_LE(bus->speed(), 1.0f);
    EXPECT_EQ(banner->text, kRuleFollowed);
    EXPECT_TRUE(check->stopped());
    seconds(1);
    // 20 m beyond the end of the volume, so that the whole bus has left it.
    ASSERT_TRUE(driveUntil([&] { return bus->transform().position().z > 60; }));
    EXPECT_EQ(bannersShown(), 1) << "nothing more on leaving";
}

// ---- Traffic lights ----

TEST_F(RuleChecks, ATrafficLightJudgesEveryExitByItsPhaseFiveSecondsEach) {
    auto* signal = volume<game::TrafficSignal>("Crossing", kCheckZ);
    signal->texttype = banner;
    // All three lamps start lit, a state no phase would set. This shows that the light leaves the
    // lamps alone until its first change.
    signal->Red = marker("Red", nullptr, true);
    signal->Yellow = marker("Yellow", nullptr, true);
    signal->Green = marker("Green", nullptr, true);
    // Starts inside, because it is the exit that is judged.
    TestCar* car = spawnCar(kInside);
    car->kmh = 30;
    levelObject->SetActive(true);
    // The phases count from the light's first run, so the clock is read as soon as it reports red.
    ASSERT_TRUE(until([&] { return signal->isRed(); }, 1));
    const double startedAt = world.time().time;

    struct Pass {
        double leaveAt; // seconds after the light's first run
        const char* verdict;
        bool red, yellow, green;
    };
    // Red lasts from 0 to 5 s, yellow to 10, green to 15, then red again. Leaving at 4, 6, 11 and
    // 16 s falls about a second from a change, and yellow still counts as following the signal.
    const Pass passes[] = {
        {4, kSignalBroken, true, true, true}, // red, the lamps as the scene set them
        {6, kSignalFollowed, false, true, false},
        {11, kSignalFollowed, false, false, true},
        {16, kSignalBroken, true, false, false},
    };
    int shown = 0;
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.leaveAt);
        // Measured from the start and not from the last pass, so the time spent sliding doesn't
        // add up. The wait ends 0.1 s early, at 3.9 s for the first pass.
        ASSERT_TRUE(until([&] { return world.time().time >= startedAt + pass.leaveAt - 0.1; }, 20));
        slide(car, kPast);
        EXPECT_EQ(banner->text, pass.verdict);
        EXPECT_EQ(bannersShown(), ++shown) << "every pass is judged";
        EXPECT_EQ(signal->Red->activeSelf(), pass.red);
        EXPECT_EQ(signal->Yellow->activeSelf(), pass.yellow);
        EXPECT_EQ(signal->Green->activeSelf(), pass.green);
        // Back inside for the next exit. Entering may show no banner, or the count of the next
        // pass would be one too high.
        slide(car, kInside);
    }
}

// ---- Road signs ----

TEST_F(RuleChecks, ARoadSignShowsItsMessageOnEveryPass) {
    auto* sign = volume<game::SignMessage>("SlipperyRoad", kCheckZ);
    sign->textmessage = "Slippery road ahead";
    sign->texttype = banner;
    auto* sound = sign->gameObject()->AddComponent<rl::AudioSource>();
    // Otherwise the sound would also play when the level starts, and the count would run one ahead
    // of the passes.
    sound->playOnAwake = false;
    sound->clip = clip("sign");
    sign->sound = sound;
    TestCar* car = spawnCar(kBefore);
    startLevel();
    // Past it, back again and past it once more: three passes.
    const float ends[] = {kPast, kBefore, kPast};
    for (int pass = 1; pass <= 3; ++pass) {
        // Emptied each time, so that the text of the pass before can't satisfy the check.
        banner->text.clear();
        slide(car, ends[pass - 1]);
        EXPECT_EQ(banner->text, "Slippery road ahead");
        EXPECT_EQ(bannersShown(), pass);
        EXPECT_EQ(playsOf("sign"), pass);
    }
}

// ---- Crashes ----

struct CrashCase {
    // Used both as the wall's tag and as the ending of the test's name, so it has to be valid as a
    // name too.
    const char* tag;
    bool fails;
};
void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.tag;
}

// The bus with its crash check and lamps, driving into a wall 25 m ahead.
class Crash : public RouteFixture, public ::testing::WithParamInterface<CrashCase> {
public:
    void SetUp() override {
        spawnBus();
        // Records the tag of whatever the bus hits, independently of the crash check. This tells a
        // crash that was rightly ignored from a bus that never reached the wall.
        hits = bus->gameObject()->AddComponent<HitCounter>();
        bus->gameObject()->AddComponent<game::Collision_Handler>();
        lamp = marker("BrakeLamp", bus->gameObject(), true);
        lights = bus->gameObject()->AddComponent<game::Lights_Handler>();
        lights->brakeLights = {lamp};
        wall = world.createObject("Wall");
        // 3 m high with its centre at 1.5 m, so it stands on the ground; its near face is at z =
        // 24.5.
        wall->transform().setPosition({0, 1.5f, 25});
        wall->AddComponent<rl::BoxCollider>()->size = {6, 3, 1};
        startLevel();
    }

    HitCounter* hits = nullptr;
    rl::GameObject* lamp = nullptr;
    game::Lights_Handler* lights = nullptr;
    rl::GameObject* wall = nullptr;
};

TEST_P(Crash, HittingAnObstacleFailsTheLevelTwoSecondsLater) {
    // The level is already running, but the bus hasn't reached the wall, so the tag is in place
    // when the hit is judged.
    wall->setTag(GetParam().tag);
    ASSERT_TRUE(driveUntil([&] { return !hits->tags.empty(); }));
    ASSERT_THAT(hits->tags, ::testing::ElementsAre(GetParam().tag)) << "the bus hit the wall";
    // An ordinary obstacle. Three seconds are longer than the two after which a crash would fail
    // the level, so a late failure would show as well.
    if (!GetParam().fails) {
        seconds(3);
        EXPECT_EQ(playsOf("alarm"), 0);
        EXPECT_FALSE(failed());
        EXPECT_TRUE(drivingScreen());
        // 15 is the value while the lamp isn't blinking; after a crash it is lower, as checked
        // below.
        EXPECT_FLOAT_EQ(lights->checkTime(), 15.0f);
        EXPECT_TRUE(world.facilities().haptics.requested().empty());
        return;
    }
    EXPECT_EQ(playsOf("alarm"), 1);
    ASSERT_EQ(world.facilities().haptics.requested().size(), 1u) << "the crash is felt: one buzz";
    EXPECT_FLOAT_EQ(world.facilities().haptics.requested()[0].seconds, 0.5f);
    EXPECT_TRUE(clickSource->isPlaying());
    EXPECT_FALSE(drivingScreen());
    // The alarm is already sounding and the driving screen gone, but the failure has to come
    // between 1.9 s and 2.1 s after the hit.
    seconds(1.9);
    EXPECT_FALSE(failed());
    EXPECT_LT(lights->checkTime(), 15.0f) << "the brake lamp blinks";
    seconds(0.2);
    EXPECT_TRUE(failed());
    EXPECT_FALSE(clickSource->isPlaying()) << "the alarm ends";
}

// Only these two spellings fail the level; the tag isn't compared without regard to case.
const CrashCase kCrashes[] = {
    {"Hurdle", true},
    {"hurdle", true},
    {"HURDLE", false},
    {"Untagged", false},
};
INSTANTIATE_TEST_SUITE_P(RuleChecks, Crash, ::testing::ValuesIn(kCrashes),
                         [](const auto& p) { return std::string(p.param.tag); });

TEST_F(RuleChecks, AfterTheFinishLineACrashNoLongerFails) {
    stop<game::FinishPoint>("Finish", 25);
    spawnBus();
    // Added here by hand, since this fixture, unlike Crash, puts neither the counter nor the crash
    // check on the bus.
    HitCounter* hits = bus->gameObject()->AddComponent<HitCounter>();
    bus->gameObject()->AddComponent<game::Collision_Handler>();
    startLevel();
    ASSERT_TRUE(driveUntil([&] { return level().isGameFinished; }));
    seconds(0.5);
    // A crate of the road works drops onto the standing bus.
    rl::GameObject* crate = world.createObject("Crate");
    crate->setTag("Hurdle");
    // Placed above wherever the bus has come to rest, so the crate hits it without the bus having
    // to move.
    crate->transform().setPosition(bus->transform().position() + rl::Vec3{0, 5, 0});
    crate->AddComponent<rl::BoxCollider>();
    // With a body of its own the crate falls; a collider alone would hang in the air.
    crate->AddComponent<rl::Rigidbody>()->mass = 50;
    // Long enough for the fall and for the two seconds a crash takes to fail the level.
    seconds(3);
    // Without this hit the checks below would pass for a crate that missed the bus.
    ASSERT_THAT(hits->tags, ::testing::Contains("Hurdle")) << "the crate hit the bus";
    EXPECT_EQ(playsOf("alarm"), 0);
    EXPECT_TRUE(world.facilities().haptics.requested().empty());
    EXPECT_FALSE(failed());
    EXPECT_TRUE(completed());
}

} // namespace
