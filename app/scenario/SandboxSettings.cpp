/*
 * Turns the words of ad and consent settings into fields of a behaviour struct. The two setters
 * choose a field by the setting's name and mostly hand the value to a small helper, which parses
 * it, checks its range and only then writes, so a refused value leaves the struct as it was. An
 * empty result means the field was set; any other text is the message for the script's author. A
 * new setting needs its own branch and a place in the list of names in the closing message.
 */
#include "scenario/SandboxSettings.h"

#include "host/AdsSandboxFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace app {

namespace {

// The whole text must be used up, so "1.5s" is refused, and so are "inf", "nan" and "1e999", which
// overflows to infinity. Empty text is turned away first because strtod would stop at its start,
// which is also its end, and pass for a 0.
std::optional<double> numberFrom(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// Base 10 is fixed: "010" is 10, not octal 8, and "0x10" is refused because reading stops at the
// x.
std::optional<long long> wholeFrom(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so an ERANGE left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno == ERANGE) {
        return std::nullopt;
    }
    return v;
}

// Both ends are allowed. The range is checked on the double, before it is narrowed to float.
std::string setShare(float& into, const std::string& setting, const std::string& value) {
    const auto v = numberFrom(value);
    if (!v || *v < 0 || *v > 1) {
        return setting + " takes a share from 0 to 1, not '" + value + "'";
    }
    into = static_cast<float>(*v);
    return {};
}

std::string setSeconds(double& into, const std::string& setting, const std::string& value) {
    const auto v = numberFrom(value);
    if (!v || *v < 0) {
        return setting + " takes seconds of 0 or more, not '" + value + "'";
    }
    into = *v;
    return {};
}

// Only these two exact words count; "True", "yes" and "1" are refused.
std::string setFlag(bool& into, const std::string& setting, const std::string& value) {
    if (value != "true" && value != "false") {
        return setting + " takes true or false, not '" + value + "'";
    }
    into = value == "true";
    return {};
}

// The limits are compared as long long before the cast, so 3000000000 for a 32-bit int is refused
// instead of wrapping to a negative number. `min` is the setting's own lower bound and comes on
// top of what T can hold.
template <class T>
std::string setWhole(T& into, const std::string& setting, const std::string& value, long long min) {
    const auto v = wholeFrom(value);
    if (!v || *v < min || *v > static_cast<long long>(std::numeric_limits<T>::max()) ||
        *v < static_cast<long long>(std::numeric_limits<T>::min())) {
        return setting + " takes a whole number" + (min == 0 ? " of 0 or more" : "") + ", not '" + value +
               "'";
    }
    into = static_cast<T>(*v);
    return {};
}

} // namespace

std::optional<game::AdFormat> adFormatFromWord(std::string_view word) {
    if (word == "banner") {
        return game::AdFormat::Banner;
    }
    if (word == "interstitial") {
        return game::AdFormat::Interstitial;
    }
    if (word == "rewarded") {
        return game::AdFormat::Rewarded;
    }
    if (word == "app-open") {
        return game::AdFormat::AppOpen;
    }
    return std::nullopt;
}

std::string setAdSetting(backends::AdBehaviour& b, const std::string& setting, const std::string& value) {
    if (setting == "fill") {
        return setShare(b.fillRate, setting, value);
    }
    if (setting == "latency") {
        return setSeconds(b.loadLatency, setting, value);
    }
    if (setting == "load-error") {
        // Any text is taken as it stands, so this setting can't be refused.
        b.loadError = value;
        return {};
    }
    if (setting == "load-error-code") {
        // The lowest int as the bound lets negative codes through; only the type's own range
        // limits them.
        return setWhole(b.loadErrorCode, setting, value, std::numeric_limits<int>::min());
    }
    if (setting == "show-error") {
        b.showError = value;
        return {};
    }
    if (setting == "show-error-code") {
        return setWhole(b.showErrorCode, setting, value, std::numeric_limits<int>::min());
    }
    if (setting == "display") {
        return setSeconds(b.displaySeconds, setting, value);
    }
    if (setting == "watch") {
        return setFlag(b.watchToEnd, setting, value);
    }
    if (setting == "early-close") {
        return setSeconds(b.earlyCloseSeconds, setting, value);
    }
    if (setting == "click") {
        return setFlag(b.clickThrough, setting, value);
    }
    if (setting == "value") {
        // Unlike the codes, this one starts at 0, which also adds "of 0 or more" to the message.
        return setWhole(b.valueMicros, setting, value, 0);
    }
    return "no ad setting '" + setting +
           "' (fill, latency, load-error, load-error-code, show-error, show-error-code, display, watch, "
           "early-close, click, value)";
}

std::string setConsentSetting(backends::ConsentBehaviour& b, const std::string& setting,
                              const std::string& value) {
    if (setting == "status") {
        const auto s = consentStatusFromName(value);
        if (!s) {
            return "status takes undetermined, not-required, required, obtained or 0 to 3, not '" + value +
                   "'";
        }
        b.status = *s;
        return {};
    }
    if (setting == "latency") {
        return setSeconds(b.updateLatency, setting, value);
    }
    if (setting == "update-error") {
        b.updateError = value;
        return {};
    }
    if (setting == "update-error-code") {
        return setWhole(b.updateErrorCode, setting, value, std::numeric_limits<int>::min());
    }
    if (setting == "form-error") {
        b.formError = value;
        return {};
    }
    if (setting == "form-error-code") {
        return setWhole(b.formErrorCode, setting, value, std::numeric_limits<int>::min());
    }
    if (setting == "form-seconds") {
        return setSeconds(b.formSeconds, setting, value);
    }
    if (setting == "choice") {
        // Narrower than `status`: the other states it accepts, such as undetermined, are refused
        // here. After this test anything that isn't "obtained" must be "required", which the
        // assignment below relies on.
        if (value != "obtained" && value != "required") {
            return "choice takes obtained or required, not '" + value + "'";
        }
        b.choice = value == "obtained" ? game::ConsentStatus::Obtained : game::ConsentStatus::Required;
        return {};
    }
    return "no consent setting '" + setting +
           "' (status, latency, update-error, update-error-code, form-error, form-error-code, form-seconds, "
           "choice)";
}

} // namespace app
