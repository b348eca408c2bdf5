// The autopilot at the wheel of the driving scene's bus, on the first levels of the game's content.
#include "driving/Autopilot.h"

#include "GameSceneFixture.h"
#include "driving/BusInput.h"
#include "driving/CheckPoint.h"
#include "driving/DrivingLine.h"
#include "driving/RuleVerdicts.h"
#include "driving/StopChecker.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/Rigidbody.h"
#include "rl/ui/Text.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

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

// A rule check's volume is looked up again only once a component of the world comes, goes or is
// switched: one whose volume goes counts as judged on the next step, one given a new volume in the
// same frame as it loses its old one is still a check to halt at.
TEST_F(AutopilotDriving, ACheckWhoseVolumeGoesIsJudgedAtOnceAndANewVolumeStillHolds) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "a new volume" : "no volume");
        if (replaced) {
            ASSERT_TRUE(world().switchSceneNow("GameScene"));
            frames(1);
            gameplay().skipAnimation();
            gameplay().StartGame();
            gameplay().EngineOn();
            bus().gameObject()->AddComponent<game::Autopilot>();
        } else {
            drive(Mode::freeMode);
        }
        auto& pilot = *bus().gameObject()->GetComponent<game::Autopilot>();
        seconds(3);
        rl::GameObject& sign = object("Levels/Free/Level01/Rules/StopSign");
        auto* box = sign.GetComponent<rl::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const int judged = pilot.rulesJudged();
        world().destroy(box);
        if (replaced) {
            auto* again = sign.AddComponent<rl::BoxCollider>();
            again->isTrigger = box->isTrigger;
            again->size = box->size;
            again->center = box->center;
            again->changed();
        }
        seconds(0.1);
        EXPECT_EQ(pilot.rulesJudged(), replaced ? judged : judged + 1);
        if (replaced) {
            seconds(13);
            EXPECT_TRUE(component<game::StopChecker>("Levels/Free/Level01/Rules/StopSign").stopped());
        }
    }
}

} // namespace

namespace {

// The autopilot finds where the bus is on its line in a window around where it was: for a line whose
// distances never fall, only the pieces in the window are looked at, and the answer must be the
// whole search's to the bit (ties between pieces, zero-length pieces, windows off either end). A stop
// is projected step after step from what each piece gave it once: the same answers again.
TEST(DrivingLineProjection, AWindowOfAnOrderedLineGivesWhatTheWholeSearchGives) {
    const std::vector<rl::Vec3> line = {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0},
                                        {1, 0, 0}, {1, 0, 20}, {1, 0, 20}, {-5, 0, 25}, {-5, 0, 40}};
    const std::vector<float> along = game::DrivingLine::distances(line);
    ASSERT_TRUE(game::DrivingLine::ordered(along));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<rl::Vec3> places = {{0, 0, 5},    {5, 0, 10},  {0.5f, 0, 0}, {1, 0, 10},
                                          {-20, 0, 50}, {30, 0, -9}, {-5, 0, 25},  {0.5f, 0, 12}};
    const std::vector<std::pair<float, float>> windows = {
        {0, 1000},           {-10, 5},   {5, 15},    {10, 10}, {20, 30},  {31, 45}, {60, 90},
        {86.5f, 200},        {-50, -10}, {200, 300}, {30, 20}, {nan, 40}, {0, nan}, {along[5], along[6]},
        {along[1], along[2]}};
    for (const rl::Vec3& p : places) {
        game::DrivingLine::Pieces pieces;
        game::DrivingLine::piecesFor(line, along, p, pieces);
        for (const auto& [from, to] : windows) {
            SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.z << " in " << from << ".." << to);
            float wholeOff = 0;
            float windowOff = 0;
            float keptOff = 0;
            const float whole = game::DrivingLine::project(line, along, p, from, to, &wholeOff);
            const float window = game::DrivingLine::projectOrdered(line, along, p, from, to, &windowOff);
            const float kept = game::DrivingLine::projectOrderedOver(along, pieces, from, to, &keptOff);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(whole), std::bit_cast<std::uint32_t>(window));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(wholeOff), std::bit_cast<std::uint32_t>(windowOff));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(whole), std::bit_cast<std::uint32_t>(kept));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(wholeOff), std::bit_cast<std::uint32_t>(keptOff));
        }
    }
    // A line of one point, and none.
    for (const std::vector<rl::Vec3>& few : {std::vector<rl::Vec3>{{3, 0, 4}}, std::vector<rl::Vec3>{}}) {
        const std::vector<float> at = game::DrivingLine::distances(few);
        game::DrivingLine::Pieces pieces;
        game::DrivingLine::piecesFor(few, at, {1, 0, 1}, pieces);
        float off = 0;
        float keptOff = 0;
        EXPECT_EQ(
            std::bit_cast<std::uint32_t>(game::DrivingLine::projectOrdered(few, at, {1, 0, 1}, 2, 9, &off)),
            std::bit_cast<std::uint32_t>(game::DrivingLine::projectOrderedOver(at, pieces, 2, 9, &keptOff)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(off), std::bit_cast<std::uint32_t>(keptOff));
    }
    EXPECT_FALSE(game::DrivingLine::ordered({0, 1, nan, 3}));
    EXPECT_FALSE(game::DrivingLine::ordered({0, 2, 1}));
    EXPECT_TRUE(game::DrivingLine::ordered({}));
}

} // namespace
