#pragma once

#include "game/platform/ConsentApi.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "state/Helper.h"

#include <functional>
#include <optional>
#include <string>

namespace game {

// Gathers the user's consent to ads through the consent SDK, and holds the game still while the
// consent form is up. Once consent is settled in the first scene it asks for the splash interstitial
// and restarts the loading bar for the configured loading time.
class ConsentController : public rl::Component {
public:
    // An error message, or none on success.
    using Completion = std::function<void(std::optional<std::string> error)>;

    bool shown = false;    // the consent information update has succeeded at least once
    bool gathered = false; // the per-frame check has seen gathering complete (set once)
    bool isInitializing = false;
    rl::Ref<Helper> instance; // the first scene's loading bar
    // The consent form could not be shown, or was closed without an answer, while consent was
    // required: ads go on without consent (non-personalised), and the game must not stand still
    // waiting for a form that never comes back.
    bool formFailed = false;

    // Consent obtained or not required.
    bool CanRequestAds() const;
    void GatherConsent(Completion onComplete);
    // Opens the consent SDK's privacy options form; a form error's message goes to onComplete.
    void ShowPrivacyOptionsForm(Completion onComplete);
    // For a settings control: the privacy options form with nothing waiting on its answer.
    void OpenPrivacyOptions();
    void RestartLoad();

    void Update() override;

    static void describe(rl::ClassBuilder<ConsentController>& c);

private:
    void UpdateErrorPopup(const std::optional<std::string>& error);
    void consentInfoUpdated(const std::optional<FormError>& error, const Completion& onComplete);
    void formAnswered(const std::optional<FormError>& error, const Completion& onComplete);
    ConsentApi* api() const;
};

} // namespace game
