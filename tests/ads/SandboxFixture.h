/*
 * Gives each sandbox test its own world, scheduler, ad network and consent flow, so no state
 * passes between tests. Tests start a load or consent call, run the virtual clock, and then
 * inspect what the callback stored.
 */
#pragma once

#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/ads/SandboxScheduler.h"
#include "rl/World.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace adstest {

// A headless world (virtual clock, 60 frames a second) with the sandbox network and consent flow.
class SandboxTest : public ::testing::Test {
protected:
    explicit SandboxTest(std::uint64_t seed = 7)
        : world(makeOptions(seed)), scheduler(world), ads(world, scheduler), consent(scheduler) {}

    // Static because it runs in the initialiser list, before any member exists.
    static rl::WorldOptions makeOptions(std::uint64_t seed) {
        rl::WorldOptions o;
        o.seed = seed;
        return o;
    }

    // What a load answered, and when (the world's frame).
    template <class Ad> struct Loaded {
        bool answered = false;
        std::shared_ptr<Ad> ad;
        std::optional<game::AdError> error;
        // Stays -1 until an answer arrives.
        std::int64_t frame = -1;
    };

    // The callback keeps a reference to out, which must outlive the pending load.
    template <class Ad> game::LoadAnswer<Ad> into(Loaded<Ad>& out) {
        return [this, &out](std::shared_ptr<Ad> ad, std::optional<game::AdError> error) {
            out.answered = true;
            out.ad = std::move(ad);
            out.error = std::move(error);
            out.frame = world.time().frameCount;
        };
    }

    // The load must answer within this second, because out is a local. Returns null when the load
    // fails.
    std::shared_ptr<game::InterstitialAd> loadInterstitial(const std::string& unit = "inter") {
        Loaded<game::InterstitialAd> out;
        ads.loadInterstitialAd(unit, game::AdRequest{}, into(out));
        world.runSeconds(1.0);
        EXPECT_TRUE(out.answered);
        return out.ad;
    }

    std::shared_ptr<game::RewardedAd> loadRewarded(const std::string& unit = "rewarded") {
        Loaded<game::RewardedAd> out;
        ads.loadRewardedAd(unit, game::AdRequest{}, into(out));
        world.runSeconds(1.0);
        EXPECT_TRUE(out.answered);
        return out.ad;
    }

    // Members are built in this order and destroyed in reverse, so the world and scheduler outlive
    // their users.
    rl::World world;
    backends::SandboxScheduler scheduler;
    backends::SandboxAdNetwork ads;
    backends::SandboxConsent consent;
};

} // namespace adstest
