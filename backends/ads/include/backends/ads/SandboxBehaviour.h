#pragma once

#include "game/platform/AdsSdk.h"
#include "game/platform/ConsentApi.h"

#include <cstdint>
#include <string>

namespace backends {

// Error codes the sandbox answers with.
namespace sandbox_errors {
inline constexpr int kNoFill = 3;
inline constexpr int kAlreadyShown = 1;
inline constexpr int kAnotherAdShowing = 2;
inline constexpr int kConsentNotUpdated = 1;
inline constexpr int kPrivacyFormNotRequired = 2;
} // namespace sandbox_errors

// How the sandbox network answers for one format or one ad unit. Times are real (unscaled) seconds.
struct AdBehaviour {
    float fillRate = 1.0f;    // share of loads that get an ad; drawn from the world's random source
    double loadLatency = 0.5; // from the load call to its answer
    std::string loadError;    // not empty: every load fails with this message (before fill is tried)
    int loadErrorCode = 0;
    std::string showError; // not empty: every show fails with this message
    int showErrorCode = 0;
    double displaySeconds = 5.0;    // how long a full-screen ad stays up when watched to the end
    bool watchToEnd = true;         // rewarded: the viewer watches to the end and earns the reward
    double earlyCloseSeconds = 1.0; // when not watched to the end: the viewer closes it after this
    bool clickThrough = false;      // the viewer taps the ad once it is up
    long long valueMicros = 1000;   // revenue reported by the paid event

    bool operator==(const AdBehaviour&) const = default;
};

// How the sandbox consent flow answers.
struct ConsentBehaviour {
    // The status an information update reports for this user (kept once consent is obtained).
    game::ConsentStatus status = game::ConsentStatus::NotRequired;
    double updateLatency = 0.3;
    std::string updateError; // not empty: the information update fails with this message
    int updateErrorCode = 0;
    std::string formError; // not empty: the consent and privacy forms fail with this message
    int formErrorCode = 0;
    double formSeconds = 2.0; // how long the user takes with a form
    // What the user leaves the form with: Obtained, or Required when they dismiss it undecided.
    game::ConsentStatus choice = game::ConsentStatus::Obtained;
    // The debug geography of a request applies only when this device is among its test devices.
    std::string deviceHashedId = "SANDBOX-TEST-DEVICE";

    bool operator==(const ConsentBehaviour&) const = default;
};

// One full-screen ad the sandbox put up, for tests and the scenario runner to read.
struct ShownAd {
    game::AdFormat format = game::AdFormat::Interstitial;
    std::string adUnitId;
    std::int64_t frame = 0; // the world's frame count when it was shown
    bool rewardEarned = false;
    bool closed = false;
};

// A banner view the sandbox made, as it stands.
struct BannerState {
    std::string adUnitId;
    game::AdSize size;
    game::AdPosition position = game::AdPosition::Bottom;
    bool loaded = false;
    bool visible = false; // on screen: loaded, not hidden, not destroyed
    bool destroyed = false;
};

} // namespace backends
