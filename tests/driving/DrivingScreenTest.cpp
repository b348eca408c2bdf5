// The shipped driving screen: the controls a player presses while driving and at the stops, and what
// they reach in the game, where a scenario can't look.
#include "GameSceneFixture.h"
#include "driving/Bus_Controls.h"
#include "driving/OnScreenControls.h"
#include "rl/physics/Rigidbody.h"
#include "rl/ui/Button.h"
#include "rl/ui/Text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace drivingtest;

namespace {

class DrivingScreen : public GameSceneTest {
public:
    // A career level with the intro skipped and the briefing closed: the driving controls are on.
    void drive(int level = 0) {
        start(Mode::career, level);
        gameplay().skipAnimation();
        gameplay().StartGame();
        frames(1);
    }
    bool press(const std::string& path) { return component<rl::ui::Button>(path).click(); }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }

    // Puts the bus at a place of the level, as a respawn does, and lets it settle there.
    void placeBusAt(const std::string& path) {
        rl::Rigidbody* body = bus().rigidbody();
        ASSERT_NE(body, nullptr);
        body->isKinematic = true;
        bus().transform().setPosition(object(path).transform().position());
        bus().transform().setRotation(rl::Quat::euler(0, 0, 0));
        seconds(0.2);
        body->isKinematic = false;
        seconds(0.3);
    }
};

// ---- The boarding skip button ----

TEST_F(DrivingScreen, TheBoardingSkipButtonCanBePressedWhileThePassengersBoardAndOnlyThen) {
    drive();
    const std::string skip = "Canvas/SkipBoardingBtn";
    EXPECT_FALSE(shown(skip)) << "nothing to skip while driving";
    object("Levels/Career/Level01/Route/Point1").SetActive(false);
    object("Levels/Career/Level01/Route/Point2").SetActive(true);
    placeBusAt("Levels/Career/Level01/Route/Point2/Boarding");
    ASSERT_FALSE(shown("Canvas/GameplayPanel")) << "the stop holds the bus";
    EXPECT_TRUE(shown(skip));
    EXPECT_TRUE(component<rl::ui::Button>(skip).IsInteractable());
    EXPECT_TRUE(press(skip));
    EXPECT_FALSE(shown(skip));
    EXPECT_TRUE(shown("Canvas/GameplayPanel"));
    EXPECT_FALSE(shown("Levels/Career/Level01/Route/Point2"));
    EXPECT_TRUE(shown("Levels/Career/Level01/Route/Point3"));
}

// ---- Bus controls: indicators, engine images, fuel ----

TEST_F(DrivingScreen, TheIndicatorButtonsMoveTheBusControlsState) {
    drive();
    game::Bus_Controls* controls = game::Bus_Controls::instance.get();
    ASSERT_NE(controls, nullptr) << "the driving screen has its bus controls";
    const auto state = [&] {
        return std::string(controls->IsLeft ? "L" : "-") + (controls->IsRight ? "R" : "-");
    };
    EXPECT_EQ(state(), "--");
    const int clicks = playsOf("click");
    ASSERT_TRUE(press("Canvas/GameplayPanel/LeftIndicatorBtn"));
    EXPECT_EQ(state(), "L-");
    ASSERT_TRUE(press("Canvas/GameplayPanel/RightIndicatorBtn"));
    EXPECT_EQ(state(), "-R");
    ASSERT_TRUE(press("Canvas/GameplayPanel/HazardBtn"));
    EXPECT_EQ(state(), "LR");
    ASSERT_TRUE(press("Canvas/GameplayPanel/HazardBtn"));
    EXPECT_EQ(state(), "--");
    EXPECT_EQ(playsOf("click"), clicks + 4);
}

TEST_F(DrivingScreen, StartingTheEngineHidesTheEngineOffImages) {
    drive();
    EXPECT_TRUE(shown("Canvas/GameplayPanel/EngineOffLamp"));
    EXPECT_TRUE(shown("Canvas/GameplayPanel/StartEngineHint"));
    ASSERT_TRUE(press("Canvas/GameplayPanel/EngineBtn"));
    EXPECT_TRUE(bus().engineRunning);
    EXPECT_FALSE(shown("Canvas/GameplayPanel/EngineOffLamp"));
    EXPECT_FALSE(shown("Canvas/GameplayPanel/StartEngineHint"));
}

// The fuel tick runs from the scene's start, through the stops that hide the driving controls.
TEST_F(DrivingScreen, DrivingMakesTheFuelConsumptionFollowTheSpeed) {
    drive();
    EXPECT_FLOAT_EQ(bus().fuelConsumptionRate, 0.0f);
    gameplay().hidePanels(); // as a stop does
    gameplay().StartGame();
    ASSERT_TRUE(press("Canvas/GameplayPanel/EngineBtn"));
    rl::Input& input = world().facilities().input;
    input.setAxis("Vertical", 1);
    seconds(6);
    input.setAxis("Vertical", 0);
    const float kmh = bus().speed();
    ASSERT_GT(kmh, 20.0f);
    EXPECT_GT(bus().fuelConsumptionRate, 10.0f / 250.0f);
    EXPECT_NEAR(bus().fuelConsumptionRate, kmh / 250.0f, 0.03f) << "speed / 250, a tick ago";
}

} // namespace

// The speedometer reads the bus's speed in whole km/h as it drives, and 0 once it stands again.
TEST_F(DrivingScreen, TheSpeedometerShowsTheBusSpeedInWholeKmh) {
    drive();
    const std::string figure = "Canvas/GameplayPanel/Speedometer/SpeedText";
    frames(1);
    EXPECT_EQ(component<rl::ui::Text>(figure).text, "0");
    ASSERT_TRUE(press("Canvas/GameplayPanel/EngineBtn"));
    rl::Input& input = world().facilities().input;
    input.setAxis("Vertical", 1);
    seconds(5);
    input.setAxis("Vertical", 0);
    frames(1);
    const int shown = std::stoi(component<rl::ui::Text>(figure).text);
    EXPECT_GT(shown, 15);
    EXPECT_NEAR(shown, bus().speed(), 1.5f);
    bus().heldBrake = 1; // as the finish line holds it
    seconds(8);
    frames(1);
    EXPECT_LE(std::stoi(component<rl::ui::Text>(figure).text), 1);
}

// The on-screen wheel shows its turn every frame; a turn that stays the same over the rotation it
// gave is left alone, so whatever else turns the wheel, or a new turn, must show again at once.
TEST_F(DrivingScreen, TheOnScreenWheelShowsItsTurnWhateverElseTurnedIt) {
    drive();
    auto& controls = component<game::OnScreenControls>("Canvas/GameplayPanel/DriveControls");
    rl::GameObject* wheel = controls.wheel.get();
    ASSERT_NE(wheel, nullptr);
    auto showsItsTurn = [&] {
        const rl::Quat shown = wheel->transform().localRotation();
        const rl::Quat turn = rl::Quat::euler({0, 0, -controls.wheelAngle});
        return std::memcmp(&shown, &turn, sizeof shown) == 0;
    };
    frames(2);
    EXPECT_TRUE(showsItsTurn());
    controls.wheelAngle = 90.0f; // springs back from there
    frames(1);
    EXPECT_GT(controls.wheelAngle, 0.0f);
    EXPECT_TRUE(showsItsTurn());
    seconds(1);
    EXPECT_EQ(controls.wheelAngle, 0.0f);
    EXPECT_TRUE(showsItsTurn());
    wheel->transform().setLocalEulerAngles({0, 0, 45}); // turned by something else, at rest
    frames(1);
    EXPECT_TRUE(showsItsTurn());
}
