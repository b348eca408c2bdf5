/*
 * Exercises the stall watchdog at three levels: directly with heartbeats and sleeps, through the
 * host bridge that creates and starts it, and through the game component that calls the bridge. A
 * gap between two heartbeats longer than the threshold is reported, once while still open if the
 * watcher sees it and again when the next heartbeat ends it. Real time passes in these tests, so
 * stall lengths are checked as lower bounds.
 */
#include "ServicesFixture.h"
#include "backends/services/AnrWatchdog.h"
#include "backends/services/DesktopHostBridge.h"
#include "services/PreemptANRs.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Short enough for a test, long against a healthy frame; the waits below only bound a broken run.
constexpr auto kThreshold = 200ms;
// Twice the threshold, so the watcher has time to see the stall while it lasts.
constexpr auto kStall = 400ms;
constexpr auto kGiveUp = 10s;

TEST(AnrWatchdog, ReportsARealStallWithItsDuration) {
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    backends::AnrWatchdog dog(kThreshold);
    dog.start();
    dog.heartbeat();
    std::this_thread::sleep_for(kStall);
    dog.heartbeat();
    // Two reports are expected: 400 ms without a beat passes the 200 ms threshold, which gives one
    // with ended false, and the second heartbeat gives one with ended true. The log names the
    // duration of the second.
    ASSERT_TRUE(dog.waitForReports(2, kGiveUp));
    const auto reports = dog.reports();
    EXPECT_FALSE(reports.front().ended) << "seen while still stuck";
    EXPECT_GT(reports.front().duration, kThreshold);
    EXPECT_TRUE(reports.back().ended);
    EXPECT_GE(reports.back().duration, kStall);
    EXPECT_TRUE(cap->contains("ANR watchdog: the main loop was stalled for " +
                              std::to_string(reports.back().duration.count()) + " ms"));
    rl::logger().removeSink(cap);
}

// A stall only just past the threshold can end between two of the watcher's looks: it is reported all
// the same, with its duration, when the loop ticks again. Each stall starts at a different moment of
// the watcher's rhythm.
TEST(AnrWatchdog, EveryStallJustPastTheThresholdIsReported) {
    backends::AnrWatchdog dog(kThreshold);
    dog.start();
    constexpr int kStalls = 6;
    for (int i = 0; i < kStalls; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * i)); // a healthy moment
        dog.heartbeat();
        std::this_thread::sleep_for(kThreshold + 15ms);
        dog.heartbeat();
    }
    dog.stop();
    int ended = 0;
    for (const backends::StallReport& r : dog.reports()) {
        // Reports made during a stall may or may not come, so only the ended ones are counted: one
        // for each of the 6 stalls.
        if (r.ended) {
            ++ended;
            EXPECT_GE(r.duration, kThreshold + 15ms);
        }
    }
    EXPECT_EQ(ended, kStalls);
}

TEST(AnrWatchdog, HealthyLoopIsNeverReported) {
    backends::AnrWatchdog dog(kThreshold);
    rl::World world;
    // As a system of the world the watchdog gets its heartbeat from each frame, here about every 5
    // ms against a threshold of 200.
    world.addSystem(&dog);
    dog.start();
    // About four thresholds of real time, ticking every few milliseconds.
    const auto until = std::chrono::steady_clock::now() + 4 * kThreshold;
    while (std::chrono::steady_clock::now() < until) {
        world.frame();
        std::this_thread::sleep_for(5ms);
    }
    dog.stop();
    // Taken out before either goes away, so the world never holds a pointer to a destroyed
    // watchdog.
    world.removeSystem(&dog);
    EXPECT_TRUE(dog.reports().empty());
}

TEST(AnrWatchdog, NotStartedWatchesNothing) {
    backends::AnrWatchdog dog(kThreshold);
    std::this_thread::sleep_for(2 * kThreshold);
    EXPECT_FALSE(dog.running());
    EXPECT_TRUE(dog.reports().empty());
}

class PreemptAnrsTest : public servicestest::ServicesFixture {
protected:
    PreemptAnrsTest() { world.provide<game::HostBridge>(&bridge); }

    // The threshold and the length of the test stall, short enough for the tests to wait out.
    backends::DesktopHostBridge bridge{world, {kThreshold, kStall}};
};

TEST_F(PreemptAnrsTest, StartsTheWatchdogAndSurvivesSceneChanges) {
    auto* object = world.createObject("ANR");
    object->AddComponent<game::PreemptANRs>();
    world.frame();
    ASSERT_NE(bridge.watchdog(), nullptr);
    EXPECT_TRUE(bridge.watchdog()->running());
    EXPECT_TRUE(world.isPersistent(object));
}

TEST_F(PreemptAnrsTest, TestButtonReallyStallsTheMainThreadAndTheWatchdogSaysSo) {
    auto* anrs = world.createObject("ANR")->AddComponent<game::PreemptANRs>();
    world.frame();
    anrs->OnTestButtonClicked();
    world.runFrames(2); // the stall runs on the main thread in the next frame; its end is a heartbeat
    backends::AnrWatchdog* dog = bridge.watchdog();
    ASSERT_NE(dog, nullptr);
    ASSERT_TRUE(dog->waitForReports(2, kGiveUp));
    EXPECT_TRUE(dog->reports().back().ended);
    EXPECT_GE(dog->reports().back().duration, kStall);
}

TEST(HostBridge, UnknownCallsFailAndTheGameGoesOn) {
    rl::World world;
    backends::DesktopHostBridge bridge(world, {kThreshold, kStall});
    // Until create succeeds there is no watchdog: start alone, an unknown class and an unknown
    // method each return false and leave it null.
    EXPECT_FALSE(bridge.CallStatic("ANRSupervisor", "start")) << "start before create";
    EXPECT_FALSE(bridge.CallStatic("Nope", "create"));
    EXPECT_FALSE(bridge.CallStatic("ANRSupervisor", "explode"));
    EXPECT_EQ(bridge.watchdog(), nullptr);
    EXPECT_TRUE(bridge.CallStatic("ANRSupervisor", "create"));
    EXPECT_TRUE(bridge.CallStatic("ANRSupervisor", "create")) << "a second create keeps the one watchdog";
    EXPECT_TRUE(bridge.CallStatic("ANRSupervisor", "start"));
    EXPECT_TRUE(bridge.watchdog()->running());
}

TEST(HostBridge, WithoutABridgeTheWatchdogStarterOnlyLogs) {
    game::registerGameClasses();
    rl::World world;
    world.registerScene({"Start", 0, [](rl::World&, rl::Scene&, std::string&) { return true; }});
    ASSERT_TRUE(world.switchSceneNow("Start"));
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    // No HostBridge is provided to this world: the component must log the call it couldn't make
    // rather than fail.
    world.createObject("ANR")->AddComponent<game::PreemptANRs>();
    world.frame();
    rl::logger().removeSink(cap);
    EXPECT_TRUE(cap->contains("no host bridge: ANRSupervisor.create not called"));
}

} // namespace
