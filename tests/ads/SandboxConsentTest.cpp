/*
 * Drives the sandbox consent flow through its update, its consent form and its privacy options
 * form. Each test sets the behaviour the sandbox should play, makes a call, advances the world's
 * virtual clock, and then reads the answer and the resulting status. An update has to finish
 * before a form is asked for, since the form's outcome depends on the status the update left. Two
 * parameterised suites cover the update and form outcomes as tables, and the single tests cover
 * the remaining refusals and errors.
 */
#include "SandboxFixture.h"

#include <gtest/gtest.h>

namespace {

using adstest::SandboxTest;
using game::ConsentStatus;

// The answer of one consent call.
struct Answer {
    // Check this before error: an empty error means success only once the call has answered, as it
    // is also empty while the call is pending.
    bool answered = false;
    std::optional<game::FormError> error;
    // The returned callback writes through this, so the Answer must stay at the same address and
    // outlive the pending call. The tests keep it as a named local and run the clock before it
    // goes out of scope.
    game::ConsentAnswer callback() {
        return [this](std::optional<game::FormError> e) {
            answered = true;
            error = std::move(e);
        };
    }
};

// Asks for the EEA debug geography. The device list decides whether that takes effect, so an empty
// list gives the case where it is ignored.
game::ConsentRequestParameters eeaDebug(std::vector<std::string> testDevices) {
    game::ConsentRequestParameters p;
    p.debugSettings.debugGeography = game::DebugGeography::Eea;
    p.debugSettings.testDeviceHashedIds = std::move(testDevices);
    return p;
}

// The status set on the sandbox is kept apart from the one expected after the update, because the
// debug geography can turn a configured NotRequired into Required.
struct StatusCase {
    const char* name;
    ConsentStatus configured;
    game::ConsentRequestParameters parameters;
    ConsentStatus expected;
    bool canRequestAds;
};

class SandboxConsentStatus : public SandboxTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SandboxConsentStatus, UpdateReportsTheStatus) {
    const StatusCase& c = GetParam();
    consent.behaviour.status = c.configured;
    // The configured status must not show before the update answers. Even the NotRequired case
    // starts as Unknown and may not request ads.
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(consent.CanRequestAds());
    Answer a;
    consent.update(c.parameters, a.callback());
    world.runSeconds(1.0);
    ASSERT_TRUE(a.answered);
    EXPECT_FALSE(a.error);
    EXPECT_EQ(consent.consentStatus(), c.expected);
    EXPECT_EQ(static_cast<int>(consent.consentStatus()), static_cast<int>(c.expected));
    EXPECT_EQ(consent.CanRequestAds(), c.canRequestAds);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and use
// only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SandboxConsentStatus,
    ::testing::Values(
        StatusCase{"NotRequired", ConsentStatus::NotRequired, {}, ConsentStatus::NotRequired, true},
        StatusCase{"Required", ConsentStatus::Required, {}, ConsentStatus::Required, false},
        StatusCase{"Obtained", ConsentStatus::Obtained, {}, ConsentStatus::Obtained, true},
        // The debug geography counts only on a listed test device.
        StatusCase{"DebugEeaOnTestDevice", ConsentStatus::NotRequired, eeaDebug({"SANDBOX-TEST-DEVICE"}),
                   ConsentStatus::Required, false},
        StatusCase{"DebugEeaElsewhere", ConsentStatus::NotRequired, eeaDebug({}), ConsentStatus::NotRequired,
                   true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SandboxTest, ConsentUpdateErrorLeavesTheStatusUnknown) {
    consent.behaviour.updateError = "Network error.";
    consent.behaviour.updateErrorCode = 5;
    Answer a;
    consent.update({}, a.callback());
    world.runSeconds(1.0);
    // Both parts are asserted because the following lines dereference the optional.
    ASSERT_TRUE(a.answered && a.error);
    EXPECT_EQ(a.error->errorCode, 5);
    EXPECT_EQ(a.error->message, "Network error.");
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Unknown);
}

// An empty formError means the form opens normally. The status in after equals choice unless the
// form fails, when it stays at the Required left by the update. The unnamed namespace keeps this
// type apart from the FormCase in SandboxPlayerTest.cpp.
struct FormCase {
    const char* name;
    ConsentStatus choice;
    std::string formError;
    ConsentStatus after;
    int formsShown;
};

class SandboxConsentForm : public SandboxTest, public ::testing::WithParamInterface<FormCase> {};

// The form takes the user its time, then leaves the status they chose; a form error changes nothing.
TEST_P(SandboxConsentForm, FormOutcome) {
    const FormCase& c = GetParam();
    consent.behaviour.status = ConsentStatus::Required;
    consent.behaviour.choice = c.choice;
    consent.behaviour.formError = c.formError;
    consent.behaviour.formSeconds = 2.0;
    Answer update;
    consent.update({}, update.callback());
    world.runSeconds(1.0);
    Answer form;
    consent.loadAndShowConsentFormIfRequired(form.callback());
    // Checks both sides of the 2.0 s form time: at 1.9 s there is no answer yet, and 0.2 s more
    // makes 2.1 s, when it must be there. A form error shows nothing, so it has to answer within
    // the first 0.1 s.
    world.runSeconds(c.formError.empty() ? 1.9 : 0.1);
    EXPECT_EQ(form.answered, !c.formError.empty());
    world.runSeconds(0.2);
    ASSERT_TRUE(form.answered);
    EXPECT_EQ(form.error.has_value(), !c.formError.empty());
    if (form.error) {
        EXPECT_EQ(form.error->message, c.formError);
    }
    EXPECT_EQ(consent.consentStatus(), c.after);
    // A form that failed to open is not counted as shown.
    EXPECT_EQ(consent.formsShown(), c.formsShown);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SandboxConsentForm,
    ::testing::Values(FormCase{"Consents", ConsentStatus::Obtained, "", ConsentStatus::Obtained, 1},
                      FormCase{"DismissesUndecided", ConsentStatus::Required, "", ConsentStatus::Required, 1},
                      FormCase{"FormError", ConsentStatus::Obtained, "Form unavailable.",
                               ConsentStatus::Required, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// When consent is not required the form is not shown and the answer comes at once without error.
TEST_F(SandboxTest, ConsentFormNotShownWhenNotRequired) {
    consent.behaviour.status = ConsentStatus::NotRequired;
    // No answer callback is given, as this test needs only the status that the update leaves
    // behind.
    consent.update({}, {});
    world.runSeconds(1.0);
    Answer form;
    consent.loadAndShowConsentFormIfRequired(form.callback());
    world.runFrames(2);
    ASSERT_TRUE(form.answered);
    EXPECT_FALSE(form.error);
    EXPECT_EQ(consent.formsShown(), 0);
}

// Without an update the status is still Unknown, so whether a form is required cannot be told; the
// call answers with an error instead of showing one.
TEST_F(SandboxTest, ConsentFormBeforeAnyUpdateIsAnError) {
    Answer form;
    consent.loadAndShowConsentFormIfRequired(form.callback());
    world.runFrames(2);
    ASSERT_TRUE(form.answered && form.error);
    EXPECT_EQ(form.error->errorCode, backends::sandbox_errors::kConsentNotUpdated);
}

// The privacy options are offered only where consent applies; there they set the user's new choice.
TEST_F(SandboxTest, PrivacyOptionsFormOnlyWhereConsentApplies) {
    consent.behaviour.status = ConsentStatus::NotRequired;
    consent.update({}, {});
    world.runSeconds(1.0);
    Answer refused;
    consent.showPrivacyOptionsForm(refused.callback());
    world.runFrames(2);
    ASSERT_TRUE(refused.answered && refused.error);
    EXPECT_EQ(refused.error->errorCode, backends::sandbox_errors::kPrivacyFormNotRequired);

    // A second consent object starts from its own Unknown status on the same scheduler, so the
    // NotRequired result above does not carry over.
    backends::SandboxConsent eea(scheduler);
    eea.behaviour.status = ConsentStatus::Obtained;
    eea.update({}, {});
    world.runSeconds(1.0);
    // Differs from the Obtained status just reported, so the checks below can tell that the form
    // replaced it. Going back to Required also takes away the permission to request ads.
    eea.behaviour.choice = ConsentStatus::Required;
    Answer changed;
    eea.showPrivacyOptionsForm(changed.callback());
    world.runSeconds(2.5);
    ASSERT_TRUE(changed.answered);
    EXPECT_FALSE(changed.error);
    EXPECT_EQ(eea.consentStatus(), ConsentStatus::Required);
    EXPECT_FALSE(eea.CanRequestAds());
}

} // namespace
