// The bus as a driver feels it, driven only through its control struct.
#include "backends/physics/BusVehicle.h"

#include "PhysicsFixture.h"
#include "backends/physics/BusCamera.h"
#include "backends/physics/VehicleClasses.h"
#include "game/platform/VehicleSettings.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gmock/gmock.h>

using namespace physicstest;
using backends::BusVehicle;

namespace {

// Degrees from +z, positive towards +x: a bus facing {1, 0, 0} gives 90. The result wraps at 180,
// so its sign tells the direction of a turn only while the bus has turned less than half way
// round.
float headingOf(const rl::GameObject* o) {
    const rl::Vec3 f = o->transform().forward();
    return std::atan2(f.x, f.z) * rl::kRad2Deg;
}

// Driving tests share this ground and these helpers. The vehicle settings are one object for the
// whole process, so they are reset both before and after each test; otherwise a test that turns
// off automatic gears would change the ones that follow.
class Bus : public PhysicsFixture {
public:
    Bus() {
        backends::registerVehicleClasses();
        game::VehicleSettings::instance().reset();
        // The longest drive starts at z = -900 and lasts 40 s. At 85 km/h, or 23.6 m/s, that is at
        // most about 945 m, so the ground has to be this large.
        ground(2000.0f);
    }
    ~Bus() override { game::VehicleSettings::instance().reset(); }

    // A bus of a model, standing at a place, engine running, settled on its springs.
    BusVehicle* spawn(int model = 1, const rl::Vec3& at = {}, const std::string& name = "Bus") {
        rl::GameObject* o = world.createObject(name);
        o->setTag("Player");
        o->transform().setPosition(at);
        // The bus is set up while inactive because it reads its model when it becomes active. Set
        // afterwards, the model would come too late for the body and collider made from it.
        o->SetActive(false);
        BusVehicle* bus = o->AddComponent<BusVehicle>();
        bus->model = model;
        bus->engineRunning = true;
        o->SetActive(true);
        seconds(1);
        return bus;
    }

    // Holds the controls for a while.
    void hold(BusVehicle* bus, const game::VehicleControls& c, float s) {
        // The controls stay as they are when this returns, so a bus keeps its throttle or brake
        // until something else is written.
        bus->controls = c;
        seconds(s);
    }
    // Throttle until the bus reaches a speed (km/h); false if it never does within a minute.
    bool speedUpTo(BusVehicle* bus, float kmh) {
        bus->controls = {1.0f, 0.0f, 0.0f};
        // 3000 steps of 0.02 s are the minute. The loop ends at the first step at or above the
        // speed, so the bus arrives only slightly faster than asked.
        for (int i = 0; i < 3000 && bus->speed() < kmh; ++i) {
            steps(1);
        }
        // Released on failure as well. The bus is still rolling when the caller takes over.
        bus->controls = {};
        return bus->speed() >= kmh;
    }
    // The order in the struct is throttle, brake, steer. The gear shift is left at its default, so
    // holding a pedal never changes gear by itself.
    static game::VehicleControls throttle(float t, float steer = 0) { return {t, 0.0f, steer}; }
    static game::VehicleControls brake(float b) { return {0.0f, b, 0.0f}; }
};

TEST_F(Bus, StandsOnItsFourWheelsAtGroundLevel) {
    BusVehicle* bus = spawn();
    seconds(1);
    EXPECT_EQ(bus->wheelsOnGround(), 4);
    EXPECT_NEAR(bus->transform().position().y, 0.0f, 0.05f);
    EXPECT_LT(bus->speed(), 0.1f);
    EXPECT_EQ(bus->gear(), 1);
}

TEST_F(Bus, ThrottleAcceleratesItForwardThroughTheGears) {
    BusVehicle* bus = spawn();
    hold(bus, throttle(1), 8);
    EXPECT_GT(bus->speed(), 35.0f);
    EXPECT_LT(bus->speed(), 90.0f);
    EXPECT_GT(bus->transform().position().z, 20.0f);
    EXPECT_NEAR(bus->transform().position().x, 0.0f, 0.3f);
    // Automatic gears are on by default, so reaching third shows that the bus shifted up without
    // being told to.
    EXPECT_GE(bus->gear(), 3);
    EXPECT_GT(bus->engineRpm(), 600.0f);
    EXPECT_FLOAT_EQ(bus->brakeInput(), 0.0f);
}

TEST_F(Bus, TopSpeedIsGoverned) {
    BusVehicle* bus = spawn(0, {0, 0, -900}); // the small bus, 85 km/h
    // Long enough to reach the limit and then push against it, so the speed measured is the
    // governed one and not a moment of acceleration.
    hold(bus, throttle(1), 40);
    EXPECT_NEAR(bus->speed(), 85.0f, 3.0f);
}

TEST_F(Bus, BrakeStopsItAndItStaysStopped) {
    BusVehicle* bus = spawn();
    ASSERT_TRUE(speedUpTo(bus, 40));
    const float from = bus->transform().position().z;
    bus->controls = brake(1);
    int stepsToStop = 0;
    // Ends just above standstill, and after 500 steps, or 10 s, if the bus never stops. Inside the
    // loop the pedal must read as a brake, since the same pedal selects reverse once the bus
    // stands.
    while (bus->speed() > 0.5f && stepsToStop < 500) {
        steps(1);
        ++stepsToStop;
        EXPECT_FLOAT_EQ(bus->brakeInput(), 1.0f);
    }
    // 40 km/h at 6 m/s^2: about 1.9 s and 10 m.
    EXPECT_NEAR(static_cast<float>(stepsToStop) * 0.02f, 1.9f, 0.5f);
    EXPECT_NEAR(bus->transform().position().z - from, 10.3f, 3.0f);
    // The brake is let go soon after the stop, before it can select reverse. The bus must then
    // stand on its own, still in first gear.
    hold(bus, {}, 3);
    EXPECT_LT(bus->speed(), 0.2f);
    EXPECT_EQ(bus->gear(), 1);
}

TEST_F(Bus, ASlipperySurfaceGivesLessGripToBrakeOn) {
    // The same stop from 40 km/h on a dry road and on a stretch whose collider gives a fifth of the
    // grip: the wheels slide, and the bus needs far longer to stop.
    auto stoppingDistance = [&](float friction, float z) {
        BusVehicle* bus = spawn(1, {0, 0, z}, "Bus" + std::to_string(z));
        // Full grip for the run-up in both cases, so both stops begin at the same speed. It also
        // undoes the slippery value a previous run left on the shared ground.
        collider(world.find("Ground")).friction = 1.0f;
        if (!speedUpTo(bus, 40)) {
            // A negative distance marks a bus that never got up to speed; the checks below fail on
            // it instead of comparing a meaningless number.
            return -1.0f;
        }
        collider(world.find("Ground")).friction = friction;
        const float from = bus->transform().position().z;
        bus->controls = brake(1);
        for (int i = 0; i < 1500 && bus->speed() > 0.5f; ++i) {
            steps(1);
        }
        const float d = bus->transform().position().z - from;
        // Takes the bus out of the world so that it can't stand in the way of the next one.
        bus->gameObject()->SetActive(false);
        return d;
    };
    const float dry = stoppingDistance(1.0f, -900);
    const float slippery = stoppingDistance(0.2f, -400);
    ASSERT_GT(dry, 0.0f);
    // The ratio is given a wide band, because a dry stop may be limited by the brakes and a
    // slippery one by grip. If they slowed the bus at 6 and 2 m/s^2, the ratio would be 3.
    EXPECT_GT(slippery, dry * 1.8f) << "dry " << dry << " m, slippery " << slippery << " m";
    EXPECT_LT(slippery, dry * 8.0f) << "it does stop";
}

struct SteerCase {
    const char* name;
    float steer;
    float headingSign; // which way the heading turns
};

class Steering : public Bus, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, TurnsTheWayTheWheelIsTurned) {
    BusVehicle* bus = spawn();
    ASSERT_TRUE(speedUpTo(bus, 20));
    hold(bus, throttle(0.3f, GetParam().steer), 3);
    const float heading = headingOf(bus->gameObject());
    // Multiplying by the sign lets one check serve both sides: turning left, a heading of -35
    // times -1 is 35. A bus turning the wrong way gives a negative number and fails.
    EXPECT_GT(heading * GetParam().headingSign, 20.0f) << "heading " << heading;
    EXPECT_GT(bus->transform().position().x * GetParam().headingSign, 2.0f);
    EXPECT_EQ(bus->wheelsOnGround(), 4); // and stays on its wheels
}

INSTANTIATE_TEST_SUITE_P(Bus, Steering,
                         ::testing::Values(SteerCase{"Right", 1.0f, 1.0f}, SteerCase{"Left", -1.0f, -1.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Bus, SteeringGivesLessLockTheFasterItGoes) {
    BusVehicle* bus = spawn();
    // A second gives the wheels time to reach full lock at standstill, which is 36 degrees for
    // this model.
    hold(bus, {0.0f, 0.0f, 1.0f}, 1);
    const float standing = bus->steerAngle();
    EXPECT_NEAR(standing, 36.0f, 0.01f);
    bus->controls = {};
    seconds(1);
    ASSERT_TRUE(speedUpTo(bus, 60));
    bus->controls = {0.5f, 0.0f, 1.0f};
    // Only a tenth of a second, so the speed is still about 60 km/h when the angle is read. It
    // must be below 27 degrees, three quarters of the full lock.
    steps(5);
    EXPECT_LT(bus->steerAngle(), standing * 0.75f);
}

TEST_F(Bus, HoldingTheBrakeAtAStandstillBacksItUp) {
    BusVehicle* bus = spawn();
    const float z = bus->transform().position().z;
    hold(bus, brake(1), 4);
    EXPECT_EQ(bus->gear(), -1);
    // Speed has no sign, so it is positive in reverse too. The direction shows in the gear and in
    // the falling z.
    EXPECT_GT(bus->speed(), 5.0f);
    EXPECT_LT(bus->speed(), 16.0f); // reverse is slow
    EXPECT_LT(bus->transform().position().z, z - 3.0f);
    EXPECT_FLOAT_EQ(bus->brakeInput(), 0.0f); // the pedal drives now
    // The throttle brakes while backing up, then selects first gear at the standstill.
    bus->controls = throttle(1);
    steps(1);
    EXPECT_FLOAT_EQ(bus->brakeInput(), 1.0f);
    // Waits up to 4 s for the change of gear. The speed check below makes sure that first gear
    // isn't selected while the bus is still rolling back fast.
    for (int i = 0; i < 200 && bus->gear() < 0; ++i) {
        steps(1);
    }
    EXPECT_EQ(bus->gear(), 1);
    EXPECT_LT(bus->speed(), 2.0f);
    // Noted after the gear change, so the check that follows measures forward motion alone and not
    // the way rolled while braking.
    const float back = bus->transform().position().z;
    seconds(3);
    EXPECT_GT(bus->transform().position().z, back + 3.0f);
}

TEST_F(Bus, WithoutAutomaticReverseTheBrakeOnlyHolds) {
    // Set before the bus is made, and put back by the fixture's destructor.
    game::VehicleSettings::instance().automaticReverse = false;
    BusVehicle* bus = spawn();
    hold(bus, brake(1), 3);
    EXPECT_EQ(bus->gear(), 1);
    EXPECT_LT(bus->speed(), 0.2f);
}

TEST_F(Bus, ManualGearsMoveThroughNeutralIntoReverse) {
    game::VehicleSettings::instance().automaticGear = false;
    game::VehicleSettings::instance().automaticReverse = false;
    BusVehicle* bus = spawn();
    auto shift = [&](game::GearShift s) {
        // Writes the shift alone and leaves the pedals as they were. A request counts once: the
        // bus sets it back to none within the step, or a held value would run through the gears
        // step by step.
        bus->controls.gearShift = s;
        steps(1);
        EXPECT_EQ(bus->controls.gearShift, game::GearShift::none); // taken
    };
    shift(game::GearShift::down);
    EXPECT_EQ(bus->gear(), 0);
    hold(bus, throttle(1), 2);
    EXPECT_LT(bus->speed(), 0.3f); // neutral: the engine revs, nothing moves
    EXPECT_GT(bus->engineRpm(), 1500.0f);
    // Lets go of the throttle, which would otherwise still be full when reverse is engaged and
    // drive the bus before z is noted.
    bus->controls = {};
    shift(game::GearShift::down);
    EXPECT_EQ(bus->gear(), -1);
    const float z = bus->transform().position().z;
    hold(bus, throttle(1), 3);
    EXPECT_LT(bus->transform().position().z, z - 2.0f);
    // Brings the bus to rest before it goes back up through neutral. The brake stays on during
    // both shifts, since a shift doesn't touch the pedals.
    hold(bus, brake(1), 3);
    shift(game::GearShift::up);
    shift(game::GearShift::up);
    EXPECT_EQ(bus->gear(), 1);
    // In first gear the engine runs out of revs at about 20 km/h.
    hold(bus, throttle(1), 12);
    EXPECT_NEAR(bus->speed(), 20.0f, 3.0f);
    shift(game::GearShift::up);
    EXPECT_EQ(bus->gear(), 2);
    hold(bus, throttle(1), 6);
    // More than first gear can reach, so the second gear must really be driving.
    EXPECT_GT(bus->speed(), 25.0f);
}

TEST_F(Bus, Drag50StopsARollingBusWithinASecondAndDrag001LetsItRoll) {
    BusVehicle* bus = spawn();
    ASSERT_TRUE(speedUpTo(bus, 40));
    rl::Rigidbody* rb = bus->rigidbody();
    ASSERT_NE(rb, nullptr);
    // The bus gives its body this small drag itself; nothing in the test has set it before.
    EXPECT_FLOAT_EQ(rb->drag, 0.01f);
    seconds(1);
    // From 40 km/h a loss of less than 7 in a second leaves room for rolling and air resistance
    // but not for braking.
    EXPECT_GT(bus->speed(), 33.0f); // coasting: rolling and air resistance only
    rb->drag = 50;                  // a stop holds the bus
    seconds(1);
    EXPECT_LT(bus->speed(), 0.5f);
    rb->drag = 0.01f; // and releases it
    // The bus starts again from a standstill, so passing 8 km/h shows that nothing of the hold
    // remains.
    hold(bus, throttle(1), 2);
    EXPECT_GT(bus->speed(), 8.0f);
}

TEST_F(Bus, SpeedIsTheBodysVelocityInKilometresPerHour) {
    BusVehicle* bus = spawn();
    rl::Rigidbody* rb = bus->rigidbody();
    ASSERT_NE(rb, nullptr);
    rb->setVelocity({3, 0, 4});
    // 3 and 4 make 5 m/s, times 3.6 is 18. No step is run in between, so the speed is read from
    // the body at once, and sideways motion counts as well as forward.
    EXPECT_FLOAT_EQ(bus->speed(), 18.0f);
}

TEST_F(Bus, AKinematicBusStopsInPlaceAndIgnoresTheThrottle) {
    BusVehicle* bus = spawn();
    ASSERT_TRUE(speedUpTo(bus, 30));
    rl::Rigidbody* rb = bus->rigidbody();
    ASSERT_NE(rb, nullptr);
    rb->isKinematic = true;
    bus->controls = throttle(1);
    // The pose is noted after one step with the switch in place, then has to stay exactly the same
    // with the throttle fully open.
    steps(1);
    const rl::Vec3 held = bus->transform().position();
    seconds(1);
    EXPECT_EQ(bus->transform().position(), held);
    EXPECT_FLOAT_EQ(bus->speed(), 0.0f);
    rb->isKinematic = false;
    steps(1);
    // The 30 km/h from before the hold must not come back; what speed there is comes from one step
    // of throttle.
    EXPECT_LT(bus->speed(), 1.0f); // released from rest
    seconds(2);
    EXPECT_GT(bus->speed(), 5.0f);
}

// The helper starts the engine, so it is switched off here. The throttle must then give neither
// motion nor revs, unlike neutral, where the engine still turns.
TEST_F(Bus, WithTheEngineOffNothingDrives) {
    BusVehicle* bus = spawn();
    bus->engineRunning = false;
    hold(bus, throttle(1), 2);
    EXPECT_LT(bus->speed(), 0.2f);
    EXPECT_FLOAT_EQ(bus->engineRpm(), 0.0f);
}

class Models : public Bus, public ::testing::WithParamInterface<int> {};

// The test adds just a BusVehicle, so the body and the box collider found here were made by it,
// and their mass and size must be those in the table for this model.
TEST_P(Models, EachBusStandsDrivesAndIsSizedByItsModel) {
    const backends::BusModel& m = backends::busModels()[static_cast<std::size_t>(GetParam())];
    BusVehicle* bus = spawn(GetParam());
    EXPECT_EQ(bus->stats().name, m.name);
    EXPECT_FLOAT_EQ(bus->rigidbody()->mass, m.mass);
    const auto* box = bus->gameObject()->GetComponent<rl::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->size.z, m.length);
    EXPECT_FLOAT_EQ(box->size.x, m.width);
    EXPECT_EQ(bus->wheelsOnGround(), 4);
    EXPECT_NEAR(bus->transform().position().y, 0.0f, 0.06f);
    hold(bus, throttle(1), 5);
    EXPECT_GT(bus->speed(), 20.0f);
    EXPECT_NEAR(bus->transform().position().x, 0.0f, 0.5f);
}

// Range leaves out its end, so this runs from 0 to the count minus one and takes in a new model as
// soon as the count grows.
INSTANTIATE_TEST_SUITE_P(Bus, Models, ::testing::Range(0, backends::kBusModelCount));

TEST_F(Bus, TheFiveModelsDifferInSizeMassAndPower) {
    const auto& models = backends::busModels();
    for (std::size_t i = 0; i < models.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a model with itself.
        for (std::size_t j = i + 1; j < models.size(); ++j) {
            EXPECT_NE(models[i].name, models[j].name);
            EXPECT_NE(models[i].mass, models[j].mass);
            EXPECT_NE(models[i].enginePower, models[j].enginePower);
            // Two models may share a length or a height, but not both.
            EXPECT_FALSE(models[i].length == models[j].length && models[i].height == models[j].height);
        }
    }
}

TEST_F(Bus, AModelOutsideTheFiveIsWarnedAboutAndBusZeroIsUsed) {
    // Made before the bus, because the warning is given when the bus becomes active.
    LogCapture log;
    BusVehicle* bus = spawn(7);
    EXPECT_TRUE(
        log.sink->contains("BusVehicle on 'Bus': model 7 is not one of the buses 0 to 4; bus 0 is used"));
    EXPECT_EQ(bus->stats().name, backends::busModels()[0].name);
}

// Each number is judged by itself: the mass of 9000 is kept, while the impossible length is
// replaced by that of bus 0 with a single warning. Like in spawn, the fields are filled in before
// the object becomes active.
TEST_F(Bus, CustomStatsAreCheckedField) {
    LogCapture log;
    rl::GameObject* o = world.createObject("Bus");
    o->SetActive(false);
    BusVehicle* bus = o->AddComponent<BusVehicle>();
    bus->customStats = true;
    bus->mass = 9000;
    bus->length = -3;
    o->SetActive(true);
    EXPECT_FLOAT_EQ(bus->stats().mass, 9000.0f);
    EXPECT_FLOAT_EQ(bus->stats().length, backends::busModels()[0].length);
    EXPECT_EQ(log.sink->size(), 1u);
}

TEST_F(Bus, ACopyOfABusDrivesOnItsOwn) {
    BusVehicle* original = spawn(4);
    rl::GameObject* copyObject = world.instantiate(*original->gameObject());
    // The copy comes up where the original stands, so it is moved 20 m aside before any step can
    // make the two collide.
    copyObject->transform().setPosition({20, 0, 0});
    auto* copy = copyObject->GetComponent<BusVehicle>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->model, 4);
    // The copy must find its own body. Had it kept the original's pointer, its throttle would
    // drive the other bus, which the last check would also show.
    EXPECT_NE(copy->rigidbody(), original->rigidbody());
    EXPECT_EQ(copy->rigidbody(), copyObject->GetComponent<rl::Rigidbody>());
    // The copy became active after the original, and the last one to do so is the player's.
    EXPECT_EQ(game::VehicleSettings::instance().activePlayerVehicle(), copy);
    seconds(1);
    hold(copy, throttle(1), 3);
    EXPECT_GT(copy->speed(), 15.0f);
    EXPECT_LT(original->speed(), 0.1f);
}

TEST_F(Bus, APhysicsMadeAfterTheSceneTakesWhatIsThere) {
    BusVehicle* bus = spawn();
    rl::GameObject* crate = box("Crate", {5, 3, 0}, {1, 1, 1});
    body(crate);
    // The old physics has to be gone before the new one is made. The assignment alone would build
    // the new one first, with both attached to the same world for a moment.
    physics.reset(); // the bus and the crate stay, without physics
    physics = std::make_unique<backends::BulletPhysics>(world);
    seconds(2);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(bus->wheelsOnGround(), 4);
    hold(bus, throttle(1), 3);
    EXPECT_GT(bus->speed(), 15.0f);
}

TEST_F(Bus, TheLastBusToBecomeActiveIsThePlayerVehicle) {
    auto& settings = game::VehicleSettings::instance();
    BusVehicle* first = spawn(0, {0, 0, 0}, "First");
    EXPECT_EQ(settings.activePlayerVehicle(), first);
    BusVehicle* second = spawn(2, {10, 0, 0}, "Second");
    EXPECT_EQ(settings.activePlayerVehicle(), second);
    first->gameObject()->SetActive(false); // not the registered one: nothing changes
    EXPECT_EQ(settings.activePlayerVehicle(), second);
    second->gameObject()->SetActive(false);
    // There is no search for another bus: once the registered one leaves, the place is empty until
    // a bus becomes active again.
    EXPECT_EQ(settings.activePlayerVehicle(), nullptr);
    first->gameObject()->SetActive(true);
    EXPECT_EQ(settings.activePlayerVehicle(), first);
}

TEST_F(Bus, HittingAHurdleIsOneCollisionAndARoutePointOneEnter) {
    BusVehicle* bus = spawn();
    ContactLog* log = bus->gameObject()->AddComponent<ContactLog>();
    // The trigger covers z = 23 to 27 and the solid hurdle begins at z = 59.5, so the bus drives
    // right through the one before it reaches the other.
    rl::GameObject* stop = box("Stop", {0, 2, 25}, {6, 4, 4});
    stop->setTag("PickPoint");
    collider(stop).isTrigger = true;
    rl::GameObject* hurdle = box("Hurdle", {0, 1, 60}, {4, 2, 1});
    hurdle->setTag("Hurdle");
    bus->controls = throttle(1);
    // Ends at the first hit or after 20 s. Driving over the ground logs no hit, otherwise the loop
    // would stop before the 50 m checked below.
    for (int i = 0; i < 1000 && log->count("hit") == 0; ++i) {
        steps(1);
    }
    EXPECT_GT(bus->transform().position().z, 50.0f);
    hold(bus, brake(1), 0.3f); // brakes, and leans on the hurdle a while
    hold(bus, {}, 3);
    EXPECT_EQ(log->count("enter"), 1);
    EXPECT_EQ(log->count("exit"), 1);
    EXPECT_THAT(log->lines, ::testing::Contains("enter PickPoint"));
    // The bus stays in touch with the hurdle while it leans on it, and that must remain one
    // collision, not one for each step.
    EXPECT_EQ(log->count("hit"), 1) << ::testing::PrintToString(log->lines);
    EXPECT_THAT(log->lines, ::testing::Contains("hit Hurdle"));
}

// The same script twice, from fresh worlds, must give the same motion to the last bit.
std::uint64_t scriptedDriveHash() {
    // Makes a fixture by hand, so that each run has its own world. TestBody is pure virtual in the
    // test base class and needs a body here, though it isn't called.
    struct Run : Bus {
        void TestBody() override {}
    } run;
    BusVehicle* bus = run.spawn(3);
    rl::GameObject* crate = run.box("Crate", {2, 0.5f, 30}, {1, 1, 1});
    run.body(crate)->mass = 200;
    std::uint64_t hash = 1469598103934665603ull;
    // Takes the bits of the number, so even 0 and -0 differ, which an ordinary comparison would
    // miss. Multiplying after each value makes the order count too.
    auto mix = [&hash](float v) {
        hash ^= std::bit_cast<std::uint32_t>(v);
        hash *= 1099511628211ull;
    };
    // Twelve seconds: full throttle for the first 400 steps, then 0.6 brake, while the steering
    // swings between -0.5 and 0.5. Time comes from the step number, so the script itself adds no
    // rounding from step to step.
    for (int i = 0; i < 600; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        bus->controls = {i < 400 ? 1.0f : 0.0f, i >= 400 ? 0.6f : 0.0f, std::sin(t * 0.7f) * 0.5f};
        run.steps(1);
        // Both poses are mixed in after every step, so a difference that later evens out still
        // changes the result.
        for (const rl::GameObject* o : {bus->gameObject(), crate}) {
            const rl::Vec3 p = o->transform().position();
            const rl::Quat q = o->transform().rotation();
            for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
                mix(v);
            }
        }
    }
    return hash;
}

// The first run's world is gone before the second begins, and each run resets the shared vehicle
// settings. A difference would therefore come from the simulation itself, such as an order that
// depends on memory addresses.
TEST(BusDeterminism, TheSameDriveTwiceGivesTheSamePoses) {
    const std::uint64_t first = scriptedDriveHash();
    const std::uint64_t second = scriptedDriveHash();
    EXPECT_EQ(first, second);
}

TEST_F(Bus, TheCameraChasesFromBehindOrSitsAtTheWheel) {
    BusVehicle* bus = spawn();
    rl::GameObject* cam = world.createObject("Camera");
    // The camera is given no target; it has to find the player's bus by itself.
    auto* camera = cam->AddComponent<backends::BusCamera>();
    steps(1);
    const rl::Vec3 at = bus->transform().position();
    // The bus faces +z, so behind it means a smaller z. Its position is read after the step, the
    // same state the camera has followed.
    EXPECT_NEAR(cam->transform().position().z, at.z - camera->distance, 0.01f);
    EXPECT_NEAR(cam->transform().position().y, at.y + camera->height, 0.01f);
    EXPECT_GT(dot(cam->transform().forward(), rl::Vec3::forward()), 0.9f);

    camera->cameraMode = game::CameraMode::WHEEL;
    steps(1);
    // The driver's eye is given in the bus's own space and has to be brought into the world before
    // it can be compared.
    const rl::Vec3 eye = bus->transform().transformPoint(bus->driverEye());
    EXPECT_LT(distance(cam->transform().position(), eye), 0.01f);
    EXPECT_LT(rl::angle(cam->transform().rotation(), bus->transform().rotation()), 0.1f);

    camera->cameraMode = game::CameraMode::FIXED; // left alone
    cam->transform().setPosition({100, 100, 100});
    steps(1);
    // Compared exactly, because in this mode the camera must not write to its transform at all.
    EXPECT_EQ(cam->transform().position(), (rl::Vec3{100, 100, 100}));
}

} // namespace
