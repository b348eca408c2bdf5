// The bus's own controls and lamps: the indicator buttons, the fuel tick and the brake lamps, with
// their device-memory gate and the blink after a crash.
#include "RouteFixture.h"
#include "driving/BusInput.h"
#include "driving/Bus_Controls.h"
#include "driving/FinishPoint.h"
#include "driving/Lights_Handler.h"

#include <gmock/gmock.h>
#include <ostream>
#include <vector>

using namespace routetest;

namespace {

// ---- Indicators ----

enum class Indicator { off, left, right, hazard };

// Hazard is both flags at once, so it has to be tested first; otherwise a bus with both set would
// read as left.
Indicator stateOf(const game::Bus_Controls& c) {
    if (c.IsLeft && c.IsRight) {
        return Indicator::hazard;
    }
    return c.IsLeft ? Indicator::left : c.IsRight ? Indicator::right : Indicator::off;
}

// Writes both flags whatever they were, so nothing of the previous state is left; hazard sets the
// two together.
void setState(game::Bus_Controls& c, Indicator s) {
    c.IsLeft = s == Indicator::left || s == Indicator::hazard;
    c.IsRight = s == Indicator::right || s == Indicator::hazard;
}

enum class Button { left, right, hazard };

void press(game::Bus_Controls& c, Button b) {
    switch (b) {
    case Button::left:
        c.LeftIndecator();
        break;
    case Button::right:
        c.RightIndecator();
        break;
    case Button::hazard:
        c.HazardLights();
        break;
    }
}

struct IndicatorCase {
    Indicator before;
    Button button;
    Indicator after;
};

// A world with nothing but the bus's controls, one frame every 1/50 s.
class BusControls : public ::testing::Test {
public:
    BusControls() : world(RouteFixture::options()) {
        game::registerRouteClasses();
        // The settings are one instance shared by the whole test program, so a vehicle left by an
        // earlier test is cleared here and again in the destructor.
        game::VehicleSettings::instance().reset();
        controls = world.createObject("BusControls")->AddComponent<game::Bus_Controls>();
    }
    ~BusControls() override { game::VehicleSettings::instance().reset(); }

    // The cast truncates, so adding a half rounds to the nearest frame: 0.9 s is 45 frames even if
    // the division lands just below 45.
    void seconds(double s) { world.runFrames(static_cast<int>(s / kStep + 0.5)); }
    // The object is active when the component is added, and TestCar's player flag starts true, so
    // the car registers as the player vehicle at once.
    TestCar* car() {
        rl::GameObject* o = world.createObject("Car");
        o->setTag("Player");
        return o->AddComponent<TestCar>();
    }

    rl::World world;
    game::Bus_Controls* controls = nullptr;
};

TEST_F(BusControls, TheIndicatorButtonsMoveTheStateByTheTable) {
    using B = Button;
    // Four states by three buttons, twelve rows. A button pressed in its own state turns the
    // indicators off; in another state it replaces that state, so left during hazard leaves just
    // left.
    const IndicatorCase table[] = {
        {Indicator::off, B::left, Indicator::left},       {Indicator::off, B::right, Indicator::right},
        {Indicator::off, B::hazard, Indicator::hazard},   {Indicator::left, B::left, Indicator::off},
        {Indicator::left, B::right, Indicator::right},    {Indicator::left, B::hazard, Indicator::hazard},
        {Indicator::right, B::left, Indicator::left},     {Indicator::right, B::right, Indicator::off},
        {Indicator::right, B::hazard, Indicator::hazard}, {Indicator::hazard, B::left, Indicator::left},
        {Indicator::hazard, B::right, Indicator::right},  {Indicator::hazard, B::hazard, Indicator::off},
    };
    EXPECT_EQ(stateOf(*controls), Indicator::off) << "the indicators start off";
    EXPECT_EQ(game::Bus_Controls::instance.get(), controls);
    int row = 0;
    for (const IndicatorCase& c : table) {
        SCOPED_TRACE(::testing::Message() << "row " << row++);
        // The state is forced before each press, so a row doesn't depend on the one before it.
        setState(*controls, c.before);
        press(*controls, c.button);
        EXPECT_EQ(stateOf(*controls), c.after);
    }
}

struct FuelCase {
    const char* name;
    float kmh;
    float rate; // after the tick; the rate before it is 0.123
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FuelCase& c, std::ostream* os) {
    *os << c.name;
}

class FuelTick : public BusControls, public ::testing::WithParamInterface<FuelCase> {};

TEST_P(FuelTick, OnceASecondTheFuelConsumptionFollowsTheSpeed) {
    TestCar* bus = car();
    // 0.123 differs from the rates expected at 50 and 100, so an untouched rate can be told from
    // one the tick has set.
    bus->fuelConsumptionRate = 0.123f;
    bus->kmh = GetParam().kmh;
    seconds(0.9);
    EXPECT_FLOAT_EQ(bus->fuelConsumptionRate, 0.123f);
    // The total is now 1.1 s: past the tick at 1 s, well short of the one at 2 s.
    seconds(0.2);
    EXPECT_FLOAT_EQ(bus->fuelConsumptionRate, GetParam().rate);
}

const FuelCase kFuel[] = {
    {"AtTenKeepsItsLastValue", 10.0f, 0.123f},
    {"AtFifty", 50.0f, 0.2f},
    {"AtAHundred", 100.0f, 0.4f},
};
// The case names become part of the test names, so they may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(BusControls, FuelTick, ::testing::ValuesIn(kFuel),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BusControls, TheFuelTickGoesOnWithoutABusAndStandsStillWhileTheGameIsFrozen) {
    seconds(2.5); // two ticks with no bus
    TestCar* bus = car();
    bus->kmh = 50;
    // 2.5 s and 0.6 s make 3.1 s, just past the third tick, which is the first to find a bus.
    seconds(0.6);
    EXPECT_FLOAT_EQ(bus->fuelConsumptionRate, 0.2f);
    bus->kmh = 100;
    world.setTimeScale(0);
    // Frames still run here, but game time stays at 3.1 s, so the new speed isn't picked up until
    // the scale is back at 1 and the tick at 4 s comes.
    seconds(3);
    EXPECT_FLOAT_EQ(bus->fuelConsumptionRate, 0.2f);
    world.setTimeScale(1);
    seconds(1);
    EXPECT_FLOAT_EQ(bus->fuelConsumptionRate, 0.4f);
}

// ---- Brake lamps ----

// A bus (of exact brake input) with two brake lamps and two signal lamps, all showing, in a level
// whose controller drives it.
class Lamps : public RouteFixture {
public:
    // The real bus instead of the car of exact brake input, with `realBus`.
    void build(int memoryMegabytes, bool realBus = false) {
        // Replaces the 4096 set by the fixture's constructor, and has to come before the lamps'
        // component is added and the level starts.
        world.facilities().device.setSystemMemorySize(memoryMegabytes);
        rl::GameObject* body = nullptr;
        if (realBus) {
            body = spawnBus()->gameObject();
        } else {
            car = spawnCar(0);
            body = car->gameObject();
        }
        // The lamps start switched on, so finding one off shows that something switched it off.
        brakeLamps = {marker("Brake1", body, true), marker("Brake2", body, true)};
        left = marker("SignalLeft", body, true);
        right = marker("SignalRight", body, true);
        head = marker("HeadLights", body, true);
        // The body is already active, so the component wakes before its lamps are assigned; they
        // are filled in right away, before startLevel runs a frame.
        lights = body->AddComponent<game::Lights_Handler>();
        lights->brakeLights.assign(brakeLamps.begin(), brakeLamps.end());
        lights->singal_left = left;
        lights->signal_right = right;
        lights->head_lights = head;
        startLevel();
        // Done after startLevel so that nothing assigned during the start replaces the test car.
        // With the real bus car is null, and myPlayer is left as the level has it.
        if (car) {
            level().myPlayer = car;
        }
    }
    // This and brakeLampsOff each need both lamps to agree. With one lamp lit both return false,
    // so one isn't the negation of the other.
    bool brakeLampsOn() const { return brakeLamps[0]->activeSelf() && brakeLamps[1]->activeSelf(); }
    bool brakeLampsOff() const { return !brakeLamps[0]->activeSelf() && !brakeLamps[1]->activeSelf(); }

    TestCar* car = nullptr;
    std::vector<rl::GameObject*> brakeLamps;
    rl::GameObject* left = nullptr;
    rl::GameObject* right = nullptr;
    rl::GameObject* head = nullptr;
    game::Lights_Handler* lights = nullptr;
};

TEST_F(Lamps, AboveThreeGigabytesTheBrakeLampsLightWhileTheDriverBrakes) {
    // One megabyte more than 3 * 1024 = 3072, the smallest whole size above the gate.
    build(3073);
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    car->brake = 0;
    seconds(0.3);
    EXPECT_TRUE(brakeLampsOff());
    car->brake = 0.5f;
    seconds(0.3);
    EXPECT_TRUE(brakeLampsOn());
    car->brake = 0.01f;
    seconds(0.3);
    EXPECT_TRUE(brakeLampsOff()) << "0.01 is not braking";
    EXPECT_TRUE(head->activeSelf()) << "nothing switches the head lamps";
}

TEST_F(Lamps, TheDriverBrakingTheBusLightsThem) {
    build(4096, true);
    ASSERT_TRUE(driveUntil([&] { return bus->speed() > 20; }));
    seconds(0.3);
    EXPECT_TRUE(brakeLampsOff());
    // The order is throttle, then brake. driveUntil has already lifted the pedals, so the check
    // before this saw the bus coasting.
    bus->controls = {0.0f, 1.0f, 0.0f};
    seconds(0.3);
    EXPECT_TRUE(brakeLampsOn());
    bus->controls = {};
    seconds(0.3);
    EXPECT_TRUE(brakeLampsOff());
}

// The finish line holds the bus with a brake of its own; the driver's pedal, read every step by the
// bus's keyboard driver, neither lets the bus go nor puts the lamps out.
TEST_F(Lamps, AfterTheFinishLineTheBrakeLampsStayOnWhateverThePedalSays) {
    // Laid out before build, because the level's first run switches on the route that holds it.
    // The trigger is 4 m deep, from 23 to 27 m down the road.
    stop<game::FinishPoint>("Finish", 25);
    build(4096, true);
    bus->gameObject()->AddComponent<game::BusInput>();
    rl::Input& input = world.facilities().input;
    input.setAxis("Vertical", 1);
    ASSERT_TRUE(until([&] { return level().isGameFinished; }));
    seconds(0.5);
    EXPECT_TRUE(brakeLampsOn()) << "with the throttle down";
    // The driver is giving full throttle, so this braking comes from the finish line's hold and
    // not from the pedal.
    EXPECT_GT(bus->brakeInput(), 0.01f);
    input.setAxis("Vertical", 0);
    seconds(0.5);
    EXPECT_TRUE(brakeLampsOn()) << "with the pedals up";
}

TEST_F(Lamps, AtThreeGigabytesTheLampsAreOffForGoodButACrashStillBlinks) {
    // Exactly three gigabytes, which still falls on the side without lamps.
    build(3072);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
    EXPECT_TRUE(brakeLampsOff());
    car->brake = 1;
    seconds(1);
    EXPECT_TRUE(brakeLampsOff()) << "the brake-lamp check never runs";

    lights->_onfail();
    // The counter starts at 15 and drops by one a run. The run at 15 leaves the lamp off, the run
    // at 14 lights it and leaves 13, so 13 is the moment to look. Whole numbers this small are
    // exact in a float, so == is enough.
    ASSERT_TRUE(until([&] { return lights->checkTime() == 13.0f; }, 1));
    EXPECT_TRUE(brakeLamps[0]->activeSelf()) << "14: on";
    EXPECT_FALSE(brakeLamps[1]->activeSelf()) << "only the first lamp blinks";
}

TEST_F(Lamps, TheCrashBlinkAlternatesEveryQuarterSecondPastZero) {
    build(3072);
    lights->_onfail();
    std::vector<bool> seen;
    std::vector<double> at;
    for (int run = 1; run <= 20; ++run) { // the counter from 15 down to -4
        // Run 1 handles 15 and leaves 14; run 20 handles -4 and leaves -5.
        const float after = 15.0f - static_cast<float>(run);
        ASSERT_TRUE(until([&] { return lights->checkTime() == after; }, 1)) << "run " << run;
        seen.push_back(brakeLamps[0]->activeSelf());
        at.push_back(world.time().time);
    }
    std::vector<bool> expected;
    for (int counter = 15; counter > -5; --counter) {
        expected.push_back(counter % 2 == 0); // -1 off, -2 on, as above zero
    }
    EXPECT_EQ(seen, expected);
    for (std::size_t i = 1; i < at.size(); ++i) {
        // A quarter second is 12.5 frames, so a gap may come out as 12 or 13 frames, 0.24 or 0.26
        // s; the tolerance is just over one frame.
        EXPECT_NEAR(at[i] - at[i - 1], 0.25, 0.021);
    }
}

TEST_F(Lamps, ASecondCrashBlinksTooOnTheSameCounter) {
    build(3072);
    lights->_onfail();
    seconds(0.1);
    lights->_onfail();
    seconds(1.05);
    // The second crash starts its own blink 0.1 s later without resetting the counter. By 1.15 s
    // both have run four times, and 15 - 8 = 7.
    EXPECT_FLOAT_EQ(lights->checkTime(), 7.0f) << "four runs of each";
}

TEST_F(Lamps, WithoutALiveLevelControllerTheLampsAreLeftAlone) {
    build(4096);
    car->brake = 1;
    seconds(0.3);
    ASSERT_TRUE(brakeLampsOn());
    world.destroy(levelObject);
    seconds(0.1);
    ASSERT_FALSE(game::Gameplay::instance);
    // With a live level controller, releasing the brake would put the lamps out, and a second of
    // blinking would take the counter below 15. Neither happens once the controller is destroyed.
    car->brake = 0;
    lights->_onfail();
    seconds(1);
    EXPECT_TRUE(brakeLampsOn());
    EXPECT_FLOAT_EQ(lights->checkTime(), 15.0f);
}

} // namespace
