#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The user's consent to personalised ads, as the game sees the consent SDK. Calls are made on the main
// thread and answers come on the main thread.

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

enum class DebugGeography { Disabled, Eea, NotEea };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

// No value: success.
using ConsentAnswer = std::function<void(std::optional<FormError> error)>;

class ConsentApi {
public:
    virtual ~ConsentApi() = default;

    virtual void update(const ConsentRequestParameters& parameters, ConsentAnswer answer) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    // Ads may be requested: consent obtained or not required.
    virtual bool CanRequestAds() const = 0;
    // Shows the consent form when consent is required; answers once the user is done with it.
    virtual void loadAndShowConsentFormIfRequired(ConsentAnswer answer) = 0;
    // Lets the user change an earlier choice; an error when the form is not offered here.
    virtual void showPrivacyOptionsForm(ConsentAnswer answer) = 0;
};

} // namespace game
