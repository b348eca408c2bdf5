/*
 * Covers the parameters and history of an animator, an animation that plays on activation, and
 * what a copied object takes along. Components are made on objects in the fixture's world, and
 * time moves only when a test runs frames, each 1/60 s long. Expected times are therefore frame
 * counts divided by 60.
 */
#include "FacilityTest.h"
#include "rl/EngineClasses.h"
#include "rl/anim/ActivationAnimation.h"
#include "rl/anim/Animator.h"
#include "rl/audio/AudioSource.h"
#include "rl/audio/Synth.h"

using namespace factest;

namespace {

TEST_F(FacilityTest, AnimatorParametersReadBackByType) {
    auto* notification = make<rl::Animator>("Notification");
    EXPECT_FALSE(notification->GetBool("show"));
    EXPECT_EQ(notification->GetInteger("state"), 0);

    notification->SetBool("show", true);
    notification->SetInteger("state", 2);
    notification->SetFloat("speed", 1.5f);
    EXPECT_TRUE(notification->GetBool("show"));
    EXPECT_EQ(notification->GetInteger("state"), 2);
    EXPECT_FLOAT_EQ(notification->GetFloat("speed"), 1.5f);
    // Read as another type, a parameter gives that type's default.
    EXPECT_FALSE(notification->GetBool("state"));
    EXPECT_EQ(notification->GetInteger("show"), 0);
    EXPECT_FALSE(notification->hasParameter("missing"));
}

TEST_F(FacilityTest, AnimatorRecordsEverySetWithItsFrame) {
    auto* notification = make<rl::Animator>("Notification");
    notification->SetBool("show", true);
    world.runFrames(3);
    notification->SetBool("show", false);
    const auto& h = notification->history();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].name, "show");
    EXPECT_EQ(h[0].value, rl::Animator::Value{true});
    EXPECT_EQ(h[1].value, rl::Animator::Value{false});
    // Both sets carry the frame they were made in, and the three frames run between them give a
    // difference of 3.
    EXPECT_EQ(h[1].frame - h[0].frame, 3);
}

TEST_F(FacilityTest, AnimatorKeepsParametersWhileSwitchedOffOrInactive) {
    auto* anim = make<rl::Animator>("LevelButton");
    anim->SetInteger("state", 1);
    // Enabled and active are separate switches: turning the object off and on again must not
    // enable the component or reset its parameters.
    anim->setEnabled(false);
    anim->gameObject()->SetActive(false);
    anim->gameObject()->SetActive(true);
    EXPECT_FALSE(anim->enabled());
    EXPECT_EQ(anim->GetInteger("state"), 1);
}

// The driving screen's fade image: its animation replays each time it is activated.
class FadeImage : public FacilityTest {
protected:
    void SetUp() override {
        fade = make<rl::ActivationAnimation>("fadeOutImg");
        // The first play has already begun when the length is set, but no frame has run yet, so it
        // lasts 0.5 s, or 30 frames.
        fade->length = 0.5f;
    }
    rl::ActivationAnimation* fade = nullptr;
};

TEST_F(FadeImage, PlaysOnFirstActivationAndRunsOnGameTime) {
    EXPECT_EQ(fade->playCount(), 1);
    world.runFrames(15);
    // 15 frames / 60 = 0.25 s. The 30 frames at scale 0 add nothing, and the last 30 would reach
    // 0.75 s but stop at the length, 0.5 s.
    EXPECT_NEAR(fade->time(), 0.25f, 1e-4f);
    EXPECT_TRUE(fade->isPlaying());
    world.setTimeScale(0.0f);
    world.runFrames(30);
    EXPECT_NEAR(fade->time(), 0.25f, 1e-4f);
    world.setTimeScale(1.0f);
    world.runFrames(30);
    EXPECT_FLOAT_EQ(fade->time(), 0.5f);
    EXPECT_FALSE(fade->isPlaying());
}

TEST_F(FadeImage, DeactivateThenActivateReplaysFromTheStart) {
    // One second is twice the length, so the first play has ended before the object is switched
    // off and on.
    world.runFrames(60);
    auto* go = fade->gameObject();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(fade->playCount(), 2);
    EXPECT_FLOAT_EQ(fade->time(), 0.0f);
    EXPECT_TRUE(fade->isPlaying());
    // No frame has run since the replay began, so this also shows that an unfinished play is
    // started over and counted again.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(fade->playCount(), 3);
}

TEST_F(FadeImage, InactiveObjectDoesNotPlay) {
    auto* later = world.createObject("Hidden");
    later->SetActive(false);
    // Added while the object is inactive, so the play waits for SetActive(true) instead of
    // starting here.
    auto* anim = later->AddComponent<rl::ActivationAnimation>();
    EXPECT_EQ(anim->playCount(), 0);
    later->SetActive(true);
    EXPECT_EQ(anim->playCount(), 1);
}

TEST_F(FacilityTest, CopiesKeepTheSettingsButStartAfresh) {
    rl::registerEngineClasses(); // copies are made through the registered classes
    auto* bus = world.createObject("Bus");
    auto* anim = bus->AddComponent<rl::Animator>();
    anim->controller = "BusDoors";
    anim->SetInteger("state", 1);
    auto* fade = bus->AddComponent<rl::ActivationAnimation>();
    fade->length = 2.0f;
    auto* horn = bus->AddComponent<rl::AudioSource>();
    // With this off, the copy would have no reason to sound unless it had wrongly taken over the
    // one-shot started below.
    horn->playOnAwake = false;
    horn->volume = 0.3f;
    horn->PlayOneShot(rl::synth::horn("horn1", 300.0f, 1.0f));

    // Copied while the original has a parameter set, a history entry and a sound started. Fields
    // such as controller, length and volume must carry over, while that running state must not.
    auto* copy = world.instantiate(*bus);
    auto* copyAnim = copy->GetComponent<rl::Animator>();
    auto* copyFade = copy->GetComponent<rl::ActivationAnimation>();
    auto* copyHorn = copy->GetComponent<rl::AudioSource>();
    ASSERT_TRUE(copyAnim && copyFade && copyHorn);
    EXPECT_EQ(copyAnim->controller, "BusDoors");
    EXPECT_EQ(copyAnim->GetInteger("state"), 0);
    EXPECT_TRUE(copyAnim->history().empty());
    EXPECT_FLOAT_EQ(copyFade->length, 2.0f);
    EXPECT_EQ(copyFade->playCount(), 1); // its own first activation
    EXPECT_FLOAT_EQ(copyHorn->volume, 0.3f);
    EXPECT_FALSE(copyHorn->isPlaying());
    EXPECT_TRUE(copyHorn->played().empty());
}

} // namespace
