// The ads manager's reachability checks (the 5 s loop, the no-network panel, the retry), the
// stand-alone CheckInternet and Connectivity, against probes the test answers.
#include "AdsManagerFixture.h"
#include "ads/CheckInternet.h"
#include "ads/Connectivity.h"
#include "ads/Probes.h"
#include "game/platform/ReachabilityProbe.h"

#include <algorithm>

namespace adstest {
namespace {

// Probes answered by the test: each one succeeds as `online` says when it is sent, one frame later,
// unless `silent`, when it never answers.
class FakeProbes final : public game::ReachabilityProbe, public rl::WorldSystem {
public:
    explicit FakeProbes(rl::World& world) : world_(world) { world_.addSystem(this); }
    ~FakeProbes() override { world_.removeSystem(this); }
    FakeProbes(const FakeProbes&) = delete;
    FakeProbes& operator=(const FakeProbes&) = delete;

    bool online = true;
    bool silent = false;
    std::vector<game::ProbeAddress> sent;

    std::shared_ptr<game::ProbeRequest> SendProbe(game::ProbeAddress address) override {
        sent.push_back(address);
        auto r = std::make_shared<game::ProbeRequest>("fake");
        if (!silent) {
            due_.push_back({r, online});
        }
        return r;
    }
    void beginFrame(rl::World&) override {
        for (auto& [r, ok] : due_) {
            r->complete(ok, ok ? 200 : 0, ok ? "" : "offline");
        }
        due_.clear();
    }

private:
    rl::World& world_;
    std::vector<std::pair<std::shared_ptr<game::ProbeRequest>, bool>> due_;
};

class Reachability : public AdsManagerTest {
public:
    Reachability() : probes(world) {
        world.provide<game::ReachabilityProbe>(&probes);
        retryPanel = world.createObject("Retry", manager->gameObject());
        waitPopUp = world.createObject("Wait", manager->gameObject());
        retryPanel->SetActive(false);
        waitPopUp->SetActive(false);
        manager->RetryPanel = retryPanel;
        manager->ResoponseWaitPopUp = waitPopUp;
    }
    FakeProbes probes;
    rl::GameObject* retryPanel = nullptr;
    rl::GameObject* waitPopUp = nullptr;
};

TEST_F(Reachability, TheLoopProbesEveryFiveSecondsOfRealTimeAndAFailureFreezesTheGameOnce) {
    world.setTimeScale(0.5f); // the loop runs on real time, whatever the game's
    world.runSeconds(4.9);
    EXPECT_TRUE(probes.sent.empty());
    world.runSeconds(0.2);
    ASSERT_EQ(probes.sent.size(), 1u);
    EXPECT_EQ(probes.sent[0], game::ProbeAddress::Main);
    EXPECT_FALSE(retryPanel->activeSelf()); // a success changes nothing

    probes.online = false;
    world.runSeconds(5.0);
    EXPECT_EQ(probes.sent.size(), 2u);
    EXPECT_TRUE(retryPanel->activeSelf());
    EXPECT_TRUE(manager->noInternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(manager->currentTimescale, 1.0f); // not gamePaused: 1 comes back, not the 0.5
    EXPECT_EQ(countLogged("Tarvin Network not working"), 1u);

    // Further failures neither stack panels nor overwrite what comes back.
    world.setTimeScale(0.25f);
    world.runSeconds(10.0);
    EXPECT_EQ(probes.sent.size(), 4u);
    EXPECT_EQ(countLogged("Tarvin Network not working"), 3u);
    EXPECT_FLOAT_EQ(manager->currentTimescale, 1.0f);

    // The network coming back does not close the panel: the player asks for the test.
    probes.online = true;
    world.runSeconds(5.0);
    EXPECT_TRUE(retryPanel->activeSelf());
    EXPECT_TRUE(manager->noInternet);
}

TEST_F(Reachability, RetryShowsTheWaitPopUpForTwoSecondsPlusTheProbeThenRunsTheGame) {
    probes.online = false;
    world.runSeconds(5.2);
    ASSERT_TRUE(manager->noInternet);

    // Still offline: the panel comes back after the test and the game stays frozen.
    manager->CheckInternetAgain();
    EXPECT_FALSE(retryPanel->activeSelf());
    EXPECT_TRUE(waitPopUp->activeSelf());
    world.runSeconds(1.9);
    EXPECT_TRUE(waitPopUp->activeSelf());
    world.runSeconds(0.2);
    EXPECT_FALSE(waitPopUp->activeSelf());
    EXPECT_TRUE(retryPanel->activeSelf());
    EXPECT_TRUE(manager->noInternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);

    probes.online = true;
    manager->CheckInternetAgain();
    world.runSeconds(2.1);
    EXPECT_FALSE(waitPopUp->activeSelf());
    EXPECT_FALSE(retryPanel->activeSelf());
    EXPECT_FALSE(manager->noInternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_TRUE(logged("Tarvin Network working"));
}

TEST_F(Reachability, WithGamePausedAFreezeDuringAStandstillIsUndoneToTheStandstill) {
    manager->gamePaused = true;
    world.runSeconds(1.0); // consent settled (it runs the game when it is)
    world.setTimeScale(0.0f);
    probes.online = false;
    world.runSeconds(5.2);
    ASSERT_TRUE(manager->noInternet);
    EXPECT_FLOAT_EQ(manager->currentTimescale, 0.0f);
    probes.online = true;
    manager->CheckInternetAgain();
    world.runSeconds(2.2);
    EXPECT_FALSE(manager->noInternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
}

// Bugs seen before: a probe that never answers must not stop the checks for good, nor leave the
// wait pop-up up for ever.
TEST_F(Reachability, ProbesThatNeverAnswerCountAsFailedAndTheLoopGoesOn) {
    probes.silent = true;
    world.runSeconds(5.0 + game::kProbeGiveUpSeconds + 0.2);
    EXPECT_TRUE(manager->noInternet);
    EXPECT_TRUE(retryPanel->activeSelf());
    world.runSeconds(5.1);
    EXPECT_EQ(probes.sent.size(), 2u); // the loop sent the next one

    manager->CheckInternetAgain();
    world.runSeconds(2.0 + game::kProbeGiveUpSeconds + 0.2);
    EXPECT_FALSE(waitPopUp->activeSelf());
    EXPECT_TRUE(retryPanel->activeSelf());

    probes.silent = false;
    manager->CheckInternetAgain();
    world.runSeconds(2.2);
    EXPECT_FALSE(manager->noInternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
}

TEST_F(Reachability, WithoutARetryPanelTheNetworkComingBackLiftsTheFreeze) {
    manager->RetryPanel = rl::Ref<rl::GameObject>();
    probes.online = false;
    world.runSeconds(5.2);
    ASSERT_TRUE(manager->noInternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    probes.online = true;
    world.runSeconds(5.0);
    EXPECT_FALSE(manager->noInternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
}

TEST_F(Reachability, WithoutAProbeServiceTheEnginesReachabilityAnswers) {
    world.provide<game::ReachabilityProbe>(nullptr);
    world.facilities().application.internetReachability = rl::NetworkReachability::NotReachable;
    world.runSeconds(5.2);
    EXPECT_TRUE(manager->noInternet);
    EXPECT_TRUE(probes.sent.empty());
}

TEST_F(Reachability, CheckInternetOverwritesTheTimeScaleWithEveryAnswer) {
    rl::GameObject* o = world.createObject("Check");
    auto* check = o->AddComponent<game::CheckInternet>();
    world.runFrames(3);
    EXPECT_EQ(game::CheckInternet::instance.get(), check);
    EXPECT_TRUE(game::CheckInternet::isinternet);
    const int answered = check->probesAnswered;
    EXPECT_GE(answered, 1);

    world.setTimeScale(0.3f); // another part's write lasts until the next answer
    world.runFrames(2);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_GT(check->probesAnswered, answered); // back to back, a frame apart

    probes.online = false;
    world.runFrames(3);
    EXPECT_FALSE(game::CheckInternet::isinternet);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);

    // The retry asks the second address after 2 s of real time.
    auto seconds = [&] {
        return std::count(probes.sent.begin(), probes.sent.end(), game::ProbeAddress::Second);
    };
    check->retry_internet_check();
    world.runSeconds(1.9);
    EXPECT_EQ(seconds(), 0);
    world.runSeconds(0.2);
    EXPECT_EQ(seconds(), 1);
    check->panel_show();
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    check->panel_close();
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
}

TEST_F(Reachability, ConnectivitySwapsTheButtonsForTheLoaderWhileItsPanelIsUp) {
    retryPanel->SetActive(true);
    rl::GameObject* buttons = world.createObject("Buttons", retryPanel);
    rl::GameObject* loader = world.createObject("Loader", retryPanel);
    loader->SetActive(false);
    auto* c = retryPanel->AddComponent<game::Connectivity>();
    c->buttons = buttons;
    c->loader = loader;
    c->check_internet();
    EXPECT_TRUE(loader->activeSelf());
    EXPECT_FALSE(buttons->activeSelf());
    retryPanel->SetActive(false);
    EXPECT_FALSE(loader->activeSelf());
    EXPECT_TRUE(buttons->activeSelf());
}

} // namespace
} // namespace adstest
