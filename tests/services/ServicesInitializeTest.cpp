/*
 * Checks what the service start-up does with the answer of a dependency check. In the first frame
 * Start asks for the check, and the answer is handled a frame later: success raises OnInitialized,
 * turns collection on and starts the configuration fetch, while an error raises only the failure
 * event. The shared helper hooks both events to members the tests read, and fetches are counted
 * from the log. Further cases cover repeated calls, a failed check tried again, a scene that goes
 * away in between, and a missing fetcher or analytics service.
 */
#include "services/ServicesInitialize.h"

#include "ServicesFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using servicestest::ServicesFixture;

// How many configuration fetches were started: each one says so.
int fetchesStarted(const rl::CaptureSink& cap) {
    int n = 0;
    for (const auto& e : cap.entries()) {
        n += e.text == "Fetching data..." ? 1 : 0;
    }
    return n;
}

class ServicesInitializeTest : public ServicesFixture {
protected:
    // Adding listeners here, before a test runs its first frame, lets them hear the answer to the
    // check that Start makes.
    game::ServicesInitialize* addStartUp() {
        config = world.createObject("RemoteConfig")->AddComponent<game::RemoteConfig>();
        auto* s = world.createObject("Services")->AddComponent<game::ServicesInitialize>();
        s->remoteConfig = config;
        s->OnInitialized.addListener([this] { ++initializedEvents; });
        s->OnInitializationFailed.addListener([this](const std::string& e) { errors.push_back(e); });
        return s;
    }

    int fetches() const { return fetchesStarted(*cap); }

    game::RemoteConfig* config = nullptr;
    int initializedEvents = 0;
    std::vector<std::string> errors;
};

struct CheckCase {
    const char* name;
    std::function<void(backends::LocalAnalytics&)> set;
    bool succeeds;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// case.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class DependencyCheckTable : public ServicesInitializeTest,
                             public ::testing::WithParamInterface<CheckCase> {};

TEST_P(DependencyCheckTable, OutcomeDecidesEventsCollectionAndFetch) {
    GetParam().set(analytics);
    auto* s = addStartUp();
    world.frame(); // Start asks; the answer is only posted
    EXPECT_EQ(initializedEvents, 0);
    EXPECT_TRUE(errors.empty());
    world.frame(); // the answer runs on the main thread
    const bool ok = GetParam().succeeds;
    EXPECT_EQ(initializedEvents, ok ? 1 : 0);
    EXPECT_EQ(errors.size(), ok ? 0u : 1u);
    EXPECT_EQ(analytics.AnalyticsCollectionEnabled(), ok);
    EXPECT_EQ(fetches(), ok ? 1 : 0);
    EXPECT_EQ(cap->contains("Analytics service initialized"), ok);
    EXPECT_FALSE(s->initialized) << "only a completed configuration fetch sets it";
    if (!ok) {
        EXPECT_EQ(errors.front(), "the services library is missing");
    }
}

// All three statuses count as success, also the two unavailable ones; only the error row takes the
// failure path.
const CheckCase kChecks[] = {
    {"Available",
     [](backends::LocalAnalytics& a) { a.setDependencyStatus(game::DependencyStatus::Available); }, true},
    {"OtherStatusStillSucceeds",
     [](backends::LocalAnalytics& a) { a.setDependencyStatus(game::DependencyStatus::UnavailableOther); },
     true},
    {"UpdateRequiredStillSucceeds",
     [](backends::LocalAnalytics& a) {
         a.setDependencyStatus(game::DependencyStatus::UnavailableUpdaterequired);
     },
     true},
    {"ErrorRaisesOnlyTheFailure",
     [](backends::LocalAnalytics& a) { a.setDependencyError("the services library is missing"); }, false},
};

INSTANTIATE_TEST_SUITE_P(Check, DependencyCheckTable, ::testing::ValuesIn(kChecks),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ServicesInitializeTest, EveryCallRunsTheWholeStartUpAgain) {
    auto* s = addStartUp();
    world.frame();
    s->InitializeServices(); // the ads manager asks again while the configuration is missing
    s->InitializeServices();
    world.runFrames(2);
    // Three checks: one from Start in the first frame and one for each call. Two more frames are
    // enough for all their answers.
    EXPECT_EQ(analytics.checksStarted(), 3);
    EXPECT_EQ(initializedEvents, 3);
    EXPECT_EQ(fetches(), 3);
}

TEST_F(ServicesInitializeTest, FailedStartUpIsTriedAgainOnTheNextCall) {
    analytics.setDependencyError("check timed out");
    auto* s = addStartUp();
    world.runFrames(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(analytics.AnalyticsCollectionEnabled());

    analytics.setDependencyStatus(game::DependencyStatus::Available);
    // The failed check leaves nothing that blocks a retry: with the status set back, a direct call
    // is answered in the next frame.
    s->InitializeServices();
    world.frame();
    EXPECT_EQ(initializedEvents, 1);
    EXPECT_TRUE(analytics.AnalyticsCollectionEnabled());
    EXPECT_EQ(fetches(), 1);
}

TEST_F(ServicesInitializeTest, AnswerAfterItsSceneIsGoneIsDropped) {
    addStartUp();
    world.frame();                              // the check is under way
    // The answer is pending when its component is destroyed, so handling it would touch an object
    // that is gone; no event, no collection and no log line show that it was dropped.
    ASSERT_TRUE(world.switchSceneNow("Start")); // the old scene and its start-up go at once
    world.runFrames(2);
    EXPECT_EQ(initializedEvents, 0);
    EXPECT_FALSE(analytics.AnalyticsCollectionEnabled());
    EXPECT_FALSE(cap->contains("Analytics service initialized"));
}

TEST_F(ServicesInitializeTest, ConfigurationFetchedAlreadyStartsNoFetch) {
    auto* s = addStartUp();
    // Set before the first frame, so the start-up already finds it: collection is still turned on,
    // but no fetch is started and initialized stays false.
    config->fetched = true;
    world.runFrames(2);
    EXPECT_EQ(initializedEvents, 1);
    EXPECT_TRUE(analytics.AnalyticsCollectionEnabled());
    EXPECT_EQ(fetches(), 0);
    EXPECT_FALSE(s->initialized);
}

TEST_F(ServicesInitializeTest, MissingFetcherIsNamedAndTheStartUpStillSucceeds) {
    auto* s = addStartUp();
    s->remoteConfig = nullptr;
    world.runFrames(2);
    EXPECT_EQ(initializedEvents, 1);
    EXPECT_EQ(fetches(), 0);
    EXPECT_TRUE(cap->contains(
        "ServicesInitialize on Services: no RemoteConfig is set; the ad configuration is not fetched"));
}

TEST(ServicesInitializeBare, WorldWithoutAnalyticsStillAsksForTheConfiguration) {
    game::registerGameClasses();
    rl::World world;
    world.registerScene({"Start", 0, [](rl::World&, rl::Scene&, std::string&) { return true; }});
    ASSERT_TRUE(world.switchSceneNow("Start"));
    auto cap = std::make_shared<rl::CaptureSink>();
    // Added only after the ASSERT above: its early return would skip removeSink and leave the sink
    // on the logger.
    rl::logger().addSink(cap);
    auto* s = world.createObject("Services")->AddComponent<game::ServicesInitialize>();
    s->remoteConfig = world.createObject("RemoteConfig")->AddComponent<game::RemoteConfig>();
    int initialized = 0;
    s->OnInitialized.addListener([&initialized] { ++initialized; });
    world.runFrames(2);
    rl::logger().removeSink(cap);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(fetchesStarted(*cap), 1);
}

} // namespace
