// The autopilot at the wheel of the driving scene's bus, on the first levels of the game's content.
#include "driving/Autopilot.h"

#include "GameSceneFixture.h"
#include "driving/BusInput.h"
#include "driving/CheckPoint.h"
#include "driving/RuleVerdicts.h"
#include "driving/StopChecker.h"
#include "rl/physics/Rigidbody.h"
#include "rl/ui/Text.h"

using namespace drivingtest;

namespace {

class AutopilotDriving : public GameSceneTest {
public:
    // Starts the level as a player would and hands the bus to the autopilot.
    game::Autopilot& drive(Mode mode, bool breakRules = false) {
        start(mode);
        gameplay().skipAnimation();
        gameplay().StartGame();
        gameplay().EngineOn();
        auto* pilot = bus().gameObject()->AddComponent<game::Autopilot>();
        pilot->breakRules = breakRules;
        return *pilot;
    }
    game::BusInput& keyboard() { return component<game::BusInput>("Buses/Bus1"); }
    std::string banner() { return component<rl::ui::Text>("Canvas/Notification/NotificationText").text; }
};

TEST_F(AutopilotDriving, TakesTheWheelFromTheKeyboardAndGivesItBack) {
    game::Autopilot& pilot = drive(Mode::career);
    world().facilities().input.setAxis("Vertical", -1); // the player holds the brake
    seconds(3);
    EXPECT_FALSE(keyboard().enabled());
    EXPECT_GT(bus().speed(), 5.0f) << "the autopilot drives, the held brake counts for nothing";
    EXPECT_FLOAT_EQ(bus().controls.brake, 0.0f);

    pilot.setEnabled(false);
    EXPECT_TRUE(keyboard().enabled());
    seconds(0.1);
    EXPECT_FLOAT_EQ(bus().controls.brake, 1.0f) << "the keyboard drives again";
}

TEST_F(AutopilotDriving, HeadsForTheOneRoutePointThatIsOn) {
    drive(Mode::career);
    rl::Component* first = game::Autopilot::activeRoutePoint();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<game::CheckPoint*>(first), nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Gate");
    seconds(10);
    rl::Component* next = game::Autopilot::activeRoutePoint();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first) << "the gate was passed and the next point came on";
    EXPECT_FALSE(object("Levels/Career/Level01/Route/Point1/Gate").activeSelf());
}

TEST_F(AutopilotDriving, KeepsItsHandsOffWhileTheLevelHoldsTheBus) {
    drive(Mode::career);
    seconds(3);
    ASSERT_GT(bus().controls.throttle, 0.0f);
    bus().rigidbody()->drag = 50; // as a stop holds it
    seconds(0.1);
    EXPECT_FLOAT_EQ(bus().controls.throttle, 0.0f);
    EXPECT_FLOAT_EQ(bus().controls.brake, 0.0f);
    EXPECT_LT(bus().speed(), 1.0f);
}

TEST_F(AutopilotDriving, StopsAtTheStopSignUnlessBreakingTheRules) {
    struct Case {
        bool breakRules;
        bool stopped;
        std::string_view verdict;
    };
    for (const Case& c : {Case{false, true, game::kRuleFollowed}, Case{true, false, game::kRuleBroken}}) {
        SCOPED_TRACE(c.breakRules ? "breaking the rules" : "keeping the rules");
        if (c.breakRules) {
            // A second run of the level: the scene again, from its start.
            ASSERT_TRUE(world().switchSceneNow("GameScene"));
            frames(1);
            gameplay().skipAnimation();
            gameplay().StartGame();
            gameplay().EngineOn();
            bus().gameObject()->AddComponent<game::Autopilot>()->breakRules = true;
        } else {
            drive(Mode::freeMode);
        }
        seconds(16);
        const auto& sign = component<game::StopChecker>("Levels/Free/Level01/Rules/StopSign");
        EXPECT_EQ(sign.stopped(), c.stopped);
        EXPECT_EQ(banner(), c.verdict);
    }
}

} // namespace
