#pragma once

#include "backends/ads/SandboxBehaviour.h"
#include "backends/ads/SandboxScheduler.h"
#include "game/platform/ConsentApi.h"

#include <memory>

namespace backends {

// The consent flow of the sandbox: information updates and forms answer after the set times, through
// the scheduler's worker thread, always on the main thread. The status changes on the main thread just
// before the answer that reports it.
class SandboxConsent final : public game::ConsentApi {
public:
    explicit SandboxConsent(SandboxScheduler& scheduler);
    ~SandboxConsent() override;
    SandboxConsent(const SandboxConsent&) = delete;
    SandboxConsent& operator=(const SandboxConsent&) = delete;

    ConsentBehaviour behaviour;
    // A player at a window answers the forms with its buttons (answerForm) instead of the set choice
    // coming after the form's time.
    bool interactive = false;
    // The form up: the consent form, or the privacy options.
    struct OpenForm {
        bool privacyOptions = false;
    };
    std::optional<OpenForm> openForm() const;
    // The player leaves the form up with this status (Obtained: consent given; Required: closed
    // undecided). False when none is up, or without a player (the set choice comes by itself).
    bool answerForm(game::ConsentStatus choice);

    const game::ConsentRequestParameters& lastRequest() const { return lastRequest_; }
    int formsShown() const { return formsShown_; }

    void update(const game::ConsentRequestParameters& parameters, game::ConsentAnswer answer) override;
    game::ConsentStatus consentStatus() const override { return status_; }
    bool CanRequestAds() const override;
    void loadAndShowConsentFormIfRequired(game::ConsentAnswer answer) override;
    void showPrivacyOptionsForm(game::ConsentAnswer answer) override;

private:
    game::ConsentStatus answeredStatus(const game::ConsentRequestParameters& parameters) const;
    void showForm(game::ConsentAnswer answer, bool privacyOptions);
    // Answers after delaySeconds, unless this object is gone by then; change runs just before.
    void reply(double delaySeconds, game::ConsentAnswer answer, std::optional<game::FormError> error,
               std::function<void()> change = {});

    SandboxScheduler& scheduler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    game::ConsentRequestParameters lastRequest_;
    game::ConsentStatus status_ = game::ConsentStatus::Unknown;
    int formsShown_ = 0;
    std::optional<OpenForm> open_;
    game::ConsentAnswer openAnswer_;
};

} // namespace backends
