/*
 * Steps tweens frame by frame and checks the values they hand out, when they end and whether they
 * report completion. The first fixture drives a rl::Tweens of its own from a hand-moved rl::Time,
 * so nothing advances until step() is called; the callbacks from record() and counting() gather
 * the results in seen and completions. The second fixture reaches the tweens through
 * rl::tweens(world) and lets the world run the frames, which brings in components that get
 * destroyed and scenes that change under a running tween.
 */
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Time.h"
#include "rl/World.h"
#include "rl/tween/Tween.h"
#include "rl/ui/Image.h"
#include "rl/ui/Text.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Tweens stepped by hand, a tenth of a second of game time a frame.
class Stepped : public ::testing::Test {
public:
    // The frame count goes up before the tweens are stepped, since a tween doesn't move in the
    // frame it was started in. scale shrinks deltaTime alone, so unscaled tweens still advance 0.1
    // s at scale 0.
    void step(int n = 1, float scale = 1.0f) {
        for (int i = 0; i < n; ++i) {
            ++time.frameCount;
            time.unscaledDeltaTime = 0.1f;
            time.deltaTime = 0.1f * scale;
            tweens.step(time);
        }
    }
    rl::Time time;
    // Declared after time, whose address it is given: members are built in order and destroyed in
    // reverse, so the clock outlives the tweens.
    rl::Tweens tweens{&time};
    std::vector<float> seen;
    int completions = 0;
    // Replaces an onComplete already set in o. The callback holds this, so it must not be called
    // after the fixture is gone.
    rl::TweenOptions counting(rl::TweenOptions o = {}) {
        o.onComplete = [this] { ++completions; };
        return o;
    }
    std::function<void(float)> record() {
        return [this](float v) { seen.push_back(v); };
    }
};

TEST_F(Stepped, ALinearTweenStepsEachFrameAndEndsExactlyOnce) {
    tweens.to(0.0f, 1.0f, 0.5f, record(), counting());
    // A length of 0.5 s takes five steps of 0.1 s; the two extra ones would show a repeated last
    // value or a second completion.
    step(7);
    ASSERT_EQ(seen.size(), 5u);
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(seen[i], expected[i], 1e-3f) << i;
    }
    // Compared exactly: adding up 0.1f leaves a rounding error, so the end value itself has to be
    // handed out.
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(Stepped, ATweenStartedDuringAFrameWaitsForTheNext) {
    time.frameCount = 5;
    tweens.to(0.0f, 1.0f, 1.0f, record());
    tweens.step(time); // the frame it was started in
    EXPECT_TRUE(seen.empty());
    step();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Stepped, ScaledTweensStandStillAtTimeScaleZeroAndRealTimeOnesGoOn) {
    rl::TweenOptions real;
    real.clock = rl::TweenClock::Unscaled;
    std::vector<float> realSeen;
    tweens.to(0.0f, 1.0f, 1.0f, record());
    tweens.to(
        0.0f, 1.0f, 1.0f, [&](float v) { realSeen.push_back(v); }, real);
    step(3, 0.0f);
    // back() needs a value to be there, so the scaled tween must call its setter even in frames of
    // zero length.
    EXPECT_NEAR(seen.back(), 0.0f, 1e-6f);
    EXPECT_NEAR(realSeen.back(), 0.3f, 1e-3f);
}

TEST_F(Stepped, KillStopsWhereItStandsAndKillCompleteJumpsToTheEnd) {
    const auto a = tweens.to(0.0f, 10.0f, 1.0f, record(), counting());
    step(2);
    tweens.kill(a);
    step(5);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tweens.isPlaying(a));

    seen.clear();
    const auto b = tweens.to(0.0f, 10.0f, 1.0f, record(), counting());
    step(2);
    tweens.kill(b, true);
    EXPECT_EQ(seen.back(), 10.0f);
    EXPECT_EQ(completions, 1);
    tweens.kill(b, true); // already ended: nothing more
    EXPECT_EQ(completions, 1);
}

TEST_F(Stepped, AStepMayKillItsOwnTweenOrStartAnother) {
    rl::TweenHandle self;
    int later = 0;
    // self is captured by reference because it gets its handle after to() returns; a copy would
    // hold the empty one.
    self = tweens.to(0.0f, 1.0f, 1.0f, [&](float) {
        tweens.kill(self);
        tweens.to(0.0f, 1.0f, 1.0f, [&](float) { ++later; });
    });
    step(3);
    // The first frame starts one new tween, which waits a frame and then runs in the second and
    // third.
    EXPECT_EQ(later, 2);
    EXPECT_EQ(tweens.count(), 1u);
}

TEST_F(Stepped, EasingShapesTheWay) {
    rl::TweenOptions o;
    o.ease = rl::Ease::OutQuad;
    tweens.to(0.0f, 1.0f, 1.0f, record(), o);
    step(5);
    // Halfway, OutQuad gives 1 - (1 - 0.5)² = 0.75.
    EXPECT_NEAR(seen.back(), 0.75f, 1e-3f);
}

TEST_F(Stepped, ALengthOfZeroOrNoNumberEndsAtTheFirstStep) {
    rl::CaptureSink* raw = nullptr;
    auto sink = std::make_shared<rl::CaptureSink>();
    raw = sink.get();
    rl::logger().addSink(sink);
    tweens.to(0.0f, 2.0f, 0.0f, record(), counting());
    tweens.to(0.0f, 3.0f, -1.0f, record(), counting());
    tweens.to(0.0f, 4.0f, std::nanf(""), record(), counting());
    // Taken out before the step, so the count of 2 covers just what the three calls to to()
    // logged.
    rl::logger().removeSink(sink);
    step();
    EXPECT_EQ(seen, (std::vector<float>{2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(raw->size(), 2u);
}

TEST_F(Stepped, AThrowingStepIsLoggedAndEndsOnlyItsTween) {
    auto sink = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(sink);
    tweens.to(
        0.0f, 1.0f, 1.0f, [](float) { throw std::runtime_error("boom"); }, counting());
    tweens.to(0.0f, 1.0f, 1.0f, record());
    step(2);
    rl::logger().removeSink(sink);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.count(), 1u);
    EXPECT_TRUE(sink->contains("a tween's step failed and the tween ends: boom"));
}

// ---- In a world ----

class InAWorld : public ::testing::Test {
public:
    rl::World world; // 1/60 s a frame
};

TEST_F(InAWorld, ATweenEndsQuietlyWithWhatItIsLinkedTo) {
    rl::GameObject* panel = world.createObject("Panel");
    auto* image = panel->AddComponent<rl::ui::Image>();
    int completions = 0;
    rl::TweenOptions o;
    o.onComplete = [&] { ++completions; };
    rl::tweens(world).fade(*image, 0.0f, 1.0f, o);
    world.runFrames(10);
    EXPECT_LT(image->color.a, 1.0f);
    // About 0.17 s of the 1 s fade has run; the 100 frames that follow would be enough to complete
    // it.
    world.destroy(panel);
    world.runFrames(100);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(rl::tweens(world).count(), 0u);
}

TEST_F(InAWorld, FadesMoveAWidgetsOpacityFromWhereItStands) {
    auto* text = world.createObject("Label")->AddComponent<rl::ui::Text>();
    text->color.a = 0.5f;
    rl::tweens(world).fade(*text, 1.0f, 0.5f);
    world.runSeconds(0.25);
    // The tolerance covers one frame either way: 0.5 of opacity over 30 frames is about 0.017 a
    // frame.
    EXPECT_NEAR(text->color.a, 0.75f, 0.02f);
    world.runSeconds(0.3);
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
}

TEST_F(InAWorld, TweensOutliveSceneChanges) {
    world.registerScene({"A", 0, [](rl::World&, rl::Scene&, std::string&) { return true; }});
    world.registerScene({"B", 1, [](rl::World&, rl::Scene&, std::string&) { return true; }});
    ASSERT_TRUE(world.switchSceneNow("A"));
    float last = -1;
    rl::tweens(world).to(0.0f, 1.0f, 1.0f, [&](float v) { last = v; });
    world.runSeconds(0.5);
    world.loadScene("B");
    world.runSeconds(0.6);
    EXPECT_EQ(last, 1.0f);
    EXPECT_EQ(&rl::tweens(world), &rl::tweens(world));
}

} // namespace
