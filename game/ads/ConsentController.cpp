/*
 * Runs consent as a chain of SDK callbacks while a per-frame check holds or releases the game.
 * GatherConsent asks for a consent update, consentInfoUpdated then finishes or has the form
 * loaded, and formAnswered ends the chain. The callbacks leave flags that Update reads with the
 * SDK's status: it stops time while an answer is due and, once consent is settled, sets gathered
 * and lets time run. The SDK callbacks of this chain hold a Ref, so an answer that comes after the
 * component has gone is dropped.
 */
#include "ads/ConsentController.h"

#include "ads/AdsManager.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/Scene.h"
#include "rl/World.h"

#include <charconv>
#include <cmath>

namespace game {

namespace {

// The loading time of the configuration: a decimal number as the device writes it (the desktop
// writes numbers with a point), the whole text and nothing else.
std::optional<float> parseSeconds(const std::string& text) {
    float value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars ignores the locale and skips no leading spaces. "4.5" gives 4.5; "4.5s" stops at
    // the s, so end differs from last; an empty text sets ec; "inf" parses, but the finite test
    // turns it away.
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

ConsentApi* ConsentController::api() const {
    return world().service<ConsentApi>();
}

// With no consent service the answer is no.
bool ConsentController::CanRequestAds() const {
    const ConsentApi* consent = api();
    return consent && consent->CanRequestAds();
}

void ConsentController::GatherConsent(Completion onComplete) {
    if (!world().facilities().application.internetReachable()) {
        rl::logError("No internet connection. Cannot gather consent.");
        if (onComplete) {
            onComplete("No internet connection.");
        }
        return;
    }
    if (isInitializing) {
        rl::logWarning("Consent initialization is already in progress.");
        return;
    }
    ConsentApi* consent = api();
    if (!consent) {
        rl::logError("No consent service: consent cannot be gathered");
        return;
    }
    // Set only after the checks above, so an early return can't leave it on. From here
    // consentInfoUpdated or formAnswered must clear it on each of their paths, or later calls
    // would be refused as already in progress.
    isInitializing = true;
    ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugSettings.debugGeography = DebugGeography::Eea;
    request.debugSettings.testDeviceHashedIds.clear();

    rl::Ref<ConsentController> self(this);
    // The wrapper tests for an empty onComplete, which is why the later steps call theirs without
    // a test. The component is looked up again after the caller's code has run, since that code
    // may have destroyed it.
    Completion done = [self, onComplete](std::optional<std::string> error) {
        if (onComplete) {
            onComplete(error);
        }
        if (ConsentController* me = self.get()) {
            me->UpdateErrorPopup(error);
        }
    };
    consent->update(request, [self, done](std::optional<FormError> error) {
        if (ConsentController* me = self.get()) {
            me->consentInfoUpdated(error, done);
        }
    });
}

void ConsentController::consentInfoUpdated(const std::optional<FormError>& error,
                                           const Completion& onComplete) {
    // A failed update leaves shown as it was. If no update has succeeded before, Update keeps
    // returning early and doesn't touch the time scale.
    if (error) {
        isInitializing = false;
        onComplete(error->message);
        return;
    }
    // Set before the form is loaded, so Update can already hold the game still while the form is
    // on its way.
    shown = true;
    if (CanRequestAds()) {
        isInitializing = false;
        onComplete(std::nullopt);
        return;
    }
    ConsentApi* consent = api();
    if (!consent) {
        isInitializing = false;
        return;
    }
    rl::Ref<ConsentController> self(this);
    consent->loadAndShowConsentFormIfRequired([self, onComplete](std::optional<FormError> formError) {
        if (ConsentController* me = self.get()) {
            me->formAnswered(formError, onComplete);
        }
    });
}

// The SDK's status decides here, not the error: a form closed without an error while the status is
// still Required sets formFailed, and an error under another status doesn't.
void ConsentController::formAnswered(const std::optional<FormError>& error, const Completion& onComplete) {
    isInitializing = false;
    const ConsentApi* consent = api();
    if (consent && consent->consentStatus() == ConsentStatus::Required) {
        // Without an answer the form would never come back and the frozen game would wait for ever:
        // consent counts as not given, and the game goes on.
        formFailed = true;
        rl::logWarning(error ? "The consent form could not be shown (" + error->message +
                                   "); the game goes on and ads are requested without personalisation"
                             : std::string("The consent form was closed without an answer; the game goes on "
                                           "and ads are requested without personalisation"));
    }
    if (error) {
        onComplete(error->message);
    }
}

void ConsentController::UpdateErrorPopup(const std::optional<std::string>&) {
    // The game shows no pop-up for consent errors.
}

void ConsentController::ShowPrivacyOptionsForm(Completion onComplete) {
    ConsentApi* consent = api();
    if (!consent) {
        if (onComplete) {
            onComplete("No consent service.");
        }
        return;
    }
    // Captures onComplete alone, not the component, so the caller still hears of an error if this
    // component has gone by then.
    consent->showPrivacyOptionsForm([onComplete](std::optional<FormError> error) {
        if (error && onComplete) {
            onComplete(error->message);
        }
    });
}

void ConsentController::OpenPrivacyOptions() {
    ShowPrivacyOptionsForm([](const std::optional<std::string>& error) {
        if (error) {
            rl::logWarning("Privacy options: " + *error);
        }
    });
}

void ConsentController::Update() {
    // Once gathered is set this returns each frame, so the time scale is left to the rest of the
    // game from then on.
    if (!world().facilities().application.internetReachable() || !shown || gathered) {
        return;
    }
    const ConsentApi* consent = api();
    // The freeze is written again each frame until the status leaves Required or formFailed is
    // set; either one lets the next check fall through to the release below.
    if (consent && consent->consentStatus() == ConsentStatus::Required && !formFailed) {
        world().setTimeScale(0.0f);
        return;
    }
    // Set before the work below, so the splash request and the bar's restart happen once per
    // component.
    gathered = true;
    const rl::Scene* scene = world().activeScene();
    // Build index 0 is the first scene, the one with the splash ad and loading bar; in other
    // scenes settling consent only lets time run.
    if (scene && scene->buildIndex() == 0) {
        if (AdsManager* manager = ads()) {
            manager->RequestSplash();
        }
        RestartLoad();
    }
    world().setTimeScale(1.0f);
}

// Needs the ads manager, its configuration and the bar together; if one is absent, the bar keeps
// its present timing.
void ConsentController::RestartLoad() {
    const AdsManager* manager = ads();
    Helper* bar = instance.get();
    if (!manager || !manager->configData || !bar) {
        return;
    }
    const std::string& text = manager->configData->monetization.splash_loading_timer;
    const std::optional<float> seconds = parseSeconds(text);
    if (!seconds) {
        rl::logWarning("splash_loading_timer \"" + text +
                       "\" is not a number; the loading bar goes on as it is");
        return;
    }
    // A loading time below zero would end the bar before it began: the configuration is at fault.
    if (*seconds < 0) {
        rl::logWarning(manager->configData->origin + ": monetization.splash_loading_timer \"" + text +
                       "\" is negative; the loading bar goes on as it is");
        return;
    }
    // Zero passes both tests, so "0" does restart the bar, while "-1" and "abc" have returned
    // above with a warning.
    bar->RestartLoading(*seconds);
}

void ConsentController::describe(rl::ClassBuilder<ConsentController>& c) {
    c.field("shown", &ConsentController::shown)
        .field("gathered", &ConsentController::gathered)
        .field("isInitializing", &ConsentController::isInitializing)
        .field("instance", &ConsentController::instance)
        .field("formFailed", &ConsentController::formFailed)
        .op("RestartLoad", &ConsentController::RestartLoad)
        .op("ShowPrivacyOptionsForm", &ConsentController::OpenPrivacyOptions);
}

} // namespace game
