/*
 * Simulates the consent flow: update() settles the status, the form functions ask for a choice,
 * and CanRequestAds() reads the result. Every answer goes through reply(), which has the scheduler
 * change the state and then call the game back on the main thread. A form closes by itself with
 * the configured choice, or, when interactive, waits for answerForm().
 */
#include "backends/ads/SandboxConsent.h"

#include <algorithm>
#include <utility>

namespace backends {

using game::ConsentStatus;

SandboxConsent::SandboxConsent(SandboxScheduler& scheduler) : scheduler_(scheduler) {}

SandboxConsent::~SandboxConsent() = default;

bool SandboxConsent::CanRequestAds() const {
    // Unknown and Required both refuse, so ads wait for an update and, where one is needed, for
    // the form.
    return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired;
}

ConsentStatus SandboxConsent::answeredStatus(const game::ConsentRequestParameters& parameters) const {
    if (status_ == ConsentStatus::Obtained) {
        return status_; // the user's choice stands
    }
    const auto& ids = parameters.debugSettings.testDeviceHashedIds;
    const bool testDevice = std::find(ids.begin(), ids.end(), behaviour.deviceHashedId) != ids.end();
    // The debug geography counts only for a listed device: with Eea set, a listed device gets
    // Required even if the configured status is NotRequired, while an unlisted one gets the
    // configured status.
    if (testDevice) {
        switch (parameters.debugSettings.debugGeography) {
        case game::DebugGeography::Eea:
            return ConsentStatus::Required;
        case game::DebugGeography::NotEea:
            return ConsentStatus::NotRequired;
        case game::DebugGeography::Disabled:
            break;
        }
    }
    return behaviour.status;
}

void SandboxConsent::reply(double delaySeconds, game::ConsentAnswer answer,
                           std::optional<game::FormError> error, std::function<void()> change) {
    // The change functions use this object, so a reply that falls due after its destruction must
    // run neither the change nor the answer.
    std::weak_ptr<bool> alive = alive_;
    scheduler_.answer(delaySeconds, SandboxScheduler::Delivery::MainThread,
                      [alive, answer = std::move(answer), error, change = std::move(change)] {
                          if (alive.expired()) {
                              return;
                          }
                          // The change comes first, so a callback that asks CanRequestAds() sees
                          // the new status.
                          if (change) {
                              change();
                          }
                          if (answer) {
                              answer(error);
                          }
                      });
}

void SandboxConsent::update(const game::ConsentRequestParameters& parameters, game::ConsentAnswer answer) {
    lastRequest_ = parameters;
    // A failed update leaves status_ as it was, so consent obtained earlier still allows ads.
    if (!behaviour.updateError.empty()) {
        reply(behaviour.updateLatency, std::move(answer),
              game::FormError{behaviour.updateErrorCode, behaviour.updateError});
        return;
    }
    // The status is worked out when the reply is due, not now: if the player's choice makes it
    // Obtained in the meantime, answeredStatus() keeps that.
    reply(behaviour.updateLatency, std::move(answer), std::nullopt,
          [this, parameters] { status_ = answeredStatus(parameters); });
}

void SandboxConsent::loadAndShowConsentFormIfRequired(game::ConsentAnswer answer) {
    if (status_ == ConsentStatus::Unknown) {
        reply(
            0, std::move(answer),
            game::FormError{sandbox_errors::kConsentNotUpdated, "Consent information has not been updated."});
        return;
    }
    // Obtained or NotRequired: answered without an error and without a form.
    if (status_ != ConsentStatus::Required) {
        reply(0, std::move(answer), std::nullopt);
        return;
    }
    showForm(std::move(answer), false);
}

// A form the player answers: the set error, or the player's choice after the form's time.
void SandboxConsent::showForm(game::ConsentAnswer answer, bool privacyOptions) {
    // A form that fails is neither counted nor opened.
    if (!behaviour.formError.empty()) {
        reply(0, std::move(answer), game::FormError{behaviour.formErrorCode, behaviour.formError});
        return;
    }
    ++formsShown_;
    // The answer is kept here until answerForm() passes it on; no timer is started.
    if (interactive) {
        open_ = OpenForm{privacyOptions};
        openAnswer_ = std::move(answer);
        return;
    }
    // Up for the window to draw until the set choice comes.
    open_ = OpenForm{privacyOptions};
    // Taken when the form opens, so changing the configured choice while it is up affects only
    // later forms.
    const ConsentStatus choice = behaviour.choice;
    reply(behaviour.formSeconds, std::move(answer), std::nullopt, [this, choice] {
        status_ = choice;
        open_.reset();
    });
}

void SandboxConsent::showPrivacyOptionsForm(game::ConsentAnswer answer) {
    // The privacy options are offered where consent applies at all.
    if (status_ != ConsentStatus::Obtained && status_ != ConsentStatus::Required) {
        reply(0, std::move(answer),
              game::FormError{sandbox_errors::kPrivacyFormNotRequired,
                              "Privacy options form is not required."});
        return;
    }
    showForm(std::move(answer), true);
}

std::optional<SandboxConsent::OpenForm> SandboxConsent::openForm() const {
    return open_;
}

bool SandboxConsent::answerForm(ConsentStatus choice) {
    // Without a player the timed reply already holds the answer, so a choice from outside is
    // turned down.
    if (!open_ || !interactive) {
        return false;
    }
    // The form goes at once, which also makes a second call return false; the status follows with
    // the reply.
    open_.reset();
    reply(0, std::move(openAnswer_), std::nullopt, [this, choice] { status_ = choice; });
    // A moved-from callback has no guaranteed content, so it is emptied explicitly.
    openAnswer_ = {};
    return true;
}

} // namespace backends
