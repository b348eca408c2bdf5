// The bus of the driving scene under the input axes, as the keyboard or a stick drives it.
#include "GameSceneFixture.h"
#include "driving/BusInput.h"
#include "rl/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

using namespace drivingtest;

namespace {

// The constructor loads free drive, runs its first frame and starts the engine, so each test
// begins with a bus that answers the axes.
class BusDriving : public GameSceneTest {
public:
    BusDriving() {
        start(Mode::freeDrive);
        gameplay().EngineOn();
    }
    // Leaving out the second argument centres the steering again, so axes(1) after a turn also
    // ends the turn.
    void axes(float vertical, float horizontal = 0) {
        world().facilities().input.setAxis("Vertical", vertical);
        world().facilities().input.setAxis("Horizontal", horizontal);
    }
    // Metres per second along the bus's nose.
    float forwardSpeed() { return rl::dot(bus().rigidbody()->velocity(), bus().transform().forward()); }
    // Degrees from +Z towards +X: a nose along +X gives 90, along -X gives -90. The value jumps at
    // 180, so differences hold only for turns that don't cross it.
    float heading() {
        const rl::Vec3 f = bus().transform().forward();
        return std::atan2(f.x, f.z) * rl::kRad2Deg;
    }
    game::BusInput& input() { return component<game::BusInput>("Buses/Bus1"); }
};

TEST_F(BusDriving, ThrottleAcceleratesAndTheReadOutFollows) {
    axes(1);
    seconds(1.5);
    const float early = bus().speed();
    seconds(2);
    EXPECT_GT(early, 3.0f);
    EXPECT_GT(bus().speed(), early + 5.0f);
    EXPECT_GT(forwardSpeed(), 0.0f);
    EXPECT_NEAR(input().speed, bus().speed(), 0.5f);
    EXPECT_EQ(input().motion, game::BusInput::Motion::forwards);
    EXPECT_FLOAT_EQ(bus().controls.throttle, 1.0f);
    EXPECT_FLOAT_EQ(bus().controls.brake, 0.0f);
}

TEST_F(BusDriving, BrakeStopsItAndThenBacksItUp) {
    axes(1);
    seconds(4);
    axes(-1);
    frames(2);
    EXPECT_FLOAT_EQ(bus().controls.brake, 1.0f);
    EXPECT_FLOAT_EQ(bus().controls.throttle, 0.0f);
    EXPECT_GT(bus().brakeInput(), 0.5f);
    float slowest = bus().speed();
    // 120 frames are 2 s at 60 a second. The lowest speed is kept because the bus goes on into
    // reverse, so a reading after the loop could miss the standstill.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        slowest = std::min(slowest, bus().speed());
    }
    EXPECT_LT(slowest, 0.5f) << "it comes to a standstill within 2 s";
    seconds(3);
    EXPECT_LT(forwardSpeed(), -1.0f) << "held at a standstill, the brake reverses";
    EXPECT_EQ(input().motion, game::BusInput::Motion::backwards);
}

TEST_F(BusDriving, HorizontalSteersBothWays) {
    axes(1);
    seconds(3);
    const float straight = heading();
    axes(1, -0.5f);
    seconds(1.5);
    const float left = heading();
    EXPECT_LT(left, straight - 3.0f);
    EXPECT_EQ(input().turning, game::BusInput::Turning::left);
    EXPECT_FLOAT_EQ(bus().controls.steer, -0.5f);
    axes(1, 1);
    seconds(2.5);
    // Measured from where the left turn ended, so the bus needn't come back past its first
    // heading.
    EXPECT_GT(heading(), left + 3.0f);
    EXPECT_EQ(input().turning, game::BusInput::Turning::right);
}

TEST_F(BusDriving, AHoldingDragStopsItWithinASecond) {
    axes(1);
    seconds(5);
    ASSERT_GT(bus().speed(), 25.0f);
    axes(0);
    // With the throttle released, the raised drag has to take off more than 25 km/h within 1 s.
    bus().rigidbody()->drag = 50;
    seconds(1);
    EXPECT_LT(bus().speed(), 0.5f);
    EXPECT_EQ(input().motion, game::BusInput::Motion::standing);
    bus().rigidbody()->drag = 0.01f;
    axes(1);
    seconds(2);
    EXPECT_GT(bus().speed(), 3.0f) << "released, it drives on";
}

TEST_F(BusDriving, WithoutTheEngineTheThrottleDoesNothing) {
    // The constructor has already started the engine, so it is switched off here before the
    // throttle is pressed.
    bus().engineRunning = false;
    axes(1);
    seconds(2);
    EXPECT_LT(bus().speed(), 0.5f);
}

} // namespace
