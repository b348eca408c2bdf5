/*
 * Builds a world around a real AdsManager, with sandbox services in place of the ad network and
 * consent, and an in-memory settings store. The constructor provides the services, creates the
 * objects and wires the manager by hand; no time passes until a test runs the world. A test
 * usually calls arrive() to get through consent and deliver a configuration, then acts on the
 * manager, moves time on and reads the outcome from the panels, the list of shown ads and the
 * captured log.
 */
#pragma once

#include "GameClasses.h"
#include "ads/AdsManager.h"
#include "ads/ConsentController.h"
#include "ads/MainThreadDispatcher.h"
#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/ads/SandboxScheduler.h"
#include "game/platform/MemorySettingsStore.h"
#include "game/platform/VehicleSettings.h"
#include "rl/EngineClasses.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/ui/Image.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace adstest {

// The ads manager as the first scene sets it up (consent, dispatch queue, the cover with its "ad is
// coming" child, the rewarded wait and time-out panels, the welcome panel), on the sandbox network,
// in a headless world at 60 frames a second. The configuration turns everything on, with unit ids
// named after their placements.
class AdsManagerTest : public ::testing::Test {
public:
    AdsManagerTest() : scheduler(world), network(world, scheduler), consent(scheduler) {
        rl::registerEngineClasses();
        game::registerGameClasses();
        // One instance serves the whole process, so it is reset here and in the destructor to keep
        // tests from seeing each other's values.
        game::VehicleSettings::instance().reset();
        rl::logger().addSink(log);
        // The services are members of this fixture, and the world gets pointers to them. They are
        // in place before any component is added, whenever it first looks for them.
        world.provide<game::SettingsStore>(&store);
        world.provide<game::AdsSdk>(&network);
        world.provide<game::ConsentApi>(&consent);
        // Well within the second that arrive() runs after handing over the configuration.
        network.startLatency = 0.1;

        rl::GameObject* root = world.createObject("Ads");
        cover = world.createObject("Cover", root);
        cover->AddComponent<rl::ui::Image>();
        coming = world.createObject("Coming", cover);
        waitPanel = world.createObject("Wait", root);
        timeoutPanel = world.createObject("Timeout", root);
        welcome = world.createObject("Welcome", root);
        welcomeBackAd = world.createObject("WelcomeBackAd", root);
        // All start hidden, so a panel found active later was turned on during the test.
        for (rl::GameObject* o : {cover, coming, waitPanel, timeoutPanel, welcome, welcomeBackAd}) {
            o->SetActive(false);
        }
        manager = root->AddComponent<game::AdsManager>();
        consentController = root->AddComponent<game::ConsentController>();
        root->AddComponent<game::MainThreadDispatcher>();
        manager->_consentController = consentController;
        manager->interstitialScreen = cover;
        manager->rewardedRequestPanel = waitPanel;
        manager->rewardedRequestTimeoutPanel = timeoutPanel;
        manager->welcomePanel = welcome;
        manager->welcomeBackAd = welcomeBackAd;
        // Placements 0 to 5 each get an entry with no ad in it, so nothing counts as loaded until
        // a test requests it.
        for (int p = 0; p <= 5; ++p) {
            manager->myInterstitials.push_back({nullptr, static_cast<game::InterstitialPlacements>(p)});
        }
        manager->myRewardeds.push_back({nullptr, game::RewardedPlacements::Rewarded_Get_Coins_500});
        manager->myRewardeds.push_back({nullptr, game::RewardedPlacements::Rewarded_Level_Unlock});
    }
    ~AdsManagerTest() override {
        rl::logger().removeSink(log);
        game::VehicleSettings::instance().reset();
    }
    AdsManagerTest(const AdsManagerTest&) = delete;
    AdsManagerTest& operator=(const AdsManagerTest&) = delete;

    // Makes a new Root on each call, so a test can switch a unit off without touching another's
    // configuration. The ids all differ, which lets a shown ad be traced to its placement.
    static std::shared_ptr<game::Root> allOn() {
        auto root = std::make_shared<game::Root>();
        game::Monetization& m = root->monetization;
        m.splash_loading_timer = "5";
        m.admob.enabled = true;
        game::Ads& a = m.admob.ads;
        a.Banner_Ads.Banner_Adaptive_Home = {"banner-home", true};
        a.Banner_Ads.Banner_Adaptive_GamePlay = {"banner-gameplay", true};
        a.Banner_Ads.Banner_React_All = {"banner-rect", true};
        game::InterstitialAds& i = a.Interstitial_Ads;
        i.Interstitial_Splash = {"inter-splash", true};
        i.Interstitial_Home_Drive_Button = {"inter-home", true};
        i.Interstitial_Level_Complete = {"inter-complete", true};
        i.Interstitial_Pause = {"inter-pause", true};
        i.Interstitial_Select_Level_or_Environment = {"inter-select", true};
        i.Interstitial_Welcom_Back_Resume = {"inter-welcome", true};
        a.Rewarded_Ads.Rewarded_Level_Unlock = {"rewarded-unlock", true};
        a.Rewarded_Ads.Rewarded_Get_Coins_500 = {"rewarded-coins", true};
        return root;
    }

    // Consent is answered (not required, by default), then the configuration arrives and the SDK
    // starts.
    void arrive(std::shared_ptr<game::Root> config = allOn()) {
        // This second lets consent be answered before the configuration comes; the one after it
        // lets the SDK start.
        world.runSeconds(1.0);
        manager->UpdateRemote(std::move(config));
        world.runSeconds(1.0);
    }

    // Runs until the interstitial's cover has gone, or `seconds` have passed.
    void runUntilCoverGone(double seconds = 15.0) {
        // Moves in steps of 0.1 s and stops soon after the cover goes. Running out of time is no
        // failure here, so a test has to check the cover itself.
        for (double t = 0; t < seconds && cover->activeSelf(); t += 0.1) {
            world.runSeconds(0.1);
        }
    }

    bool logged(const std::string& text) const { return log->contains(text); }
    // Counts entries whose whole text is equal, whatever their level, for tests where once and
    // twice must differ.
    std::size_t countLogged(const std::string& text) const {
        std::size_t n = 0;
        for (const rl::LogEntry& e : log->entries()) {
            n += e.text == text ? 1u : 0u;
        }
        return n;
    }
    // Counts ads the network put on screen; a cover that came and went without an ad adds nothing.
    std::size_t shownCount(game::AdFormat format) const {
        std::size_t n = 0;
        for (const backends::ShownAd& s : network.shown()) {
            n += s.format == format ? 1u : 0u;
        }
        return n;
    }
    void setBehaviour(game::AdFormat format, const std::function<void(backends::AdBehaviour&)>& change) {
        // Changes a copy of the present behaviour and sets it back, so settings that the caller
        // doesn't touch keep their values.
        backends::AdBehaviour b = network.behaviourFor(format, "");
        change(b);
        network.setBehaviour(format, b);
    }

    // The order of these members matters: they are built from the top down, the scheduler needs
    // the world, the network needs both, and consent needs the scheduler.
    rl::World world;
    backends::SandboxScheduler scheduler;
    backends::SandboxAdNetwork network;
    backends::SandboxConsent consent;
    game::MemorySettingsStore store;
    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
    // The world creates the component and objects below; these are plain pointers to them, filled
    // in by the constructor and not to be deleted here.
    game::AdsManager* manager = nullptr;
    game::ConsentController* consentController = nullptr;
    rl::GameObject* cover = nullptr;
    rl::GameObject* coming = nullptr;
    rl::GameObject* waitPanel = nullptr;
    rl::GameObject* timeoutPanel = nullptr;
    rl::GameObject* welcome = nullptr;
    rl::GameObject* welcomeBackAd = nullptr;
};

} // namespace adstest
