#include "scenario/ServicesExpectations.h"

#include "backends/services/DesktopHostBridge.h"
#include "backends/services/DesktopReview.h"
#include "backends/services/DesktopShareDialog.h"
#include "host/GameHost.h"

namespace app {

namespace {

bool isCount(const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

bool isServicesExpectation(std::string_view what) {
    return what == "review-cards" || what == "share-dialog" || what == "clipboard" || what == "host-calls";
}

std::string checkServicesExpectation(const ScenarioStep& s) {
    const auto& a = s.args;
    if (a.size() != 2) {
        return "expect " + a[0] + ": wrong number of words";
    }
    if ((a[0] == "review-cards" || a[0] == "host-calls") && !isCount(a[1])) {
        return "expect " + a[0] + " takes a count, not '" + a[1] + "'";
    }
    return {};
}

bool expectServices(const ScenarioStep& s, GameHost& host, std::string& expected, std::string& found) {
    const auto& a = s.args;
    if (a[0] == "review-cards") {
        expected = a[1] + " rating card(s) shown";
        found = std::to_string(host.review()->cardsShown());
        return found == a[1];
    }
    if (a[0] == "share-dialog") {
        const auto& shown = host.shareDialog()->shown();
        found = shown.empty() ? "none" : quoted(shown.back().text);
        expected = a[1] == "none" ? "none" : quoted(a[1]);
        return found == expected;
    }
    if (a[0] == "clipboard") {
        found = quoted(host.clipboard()->GetClipboardText());
        expected = quoted(a[1]);
        return found == expected;
    }
    expected = a[1] + " host bridge call(s)";
    found = std::to_string(host.hostBridge()->calls().size());
    return found == a[1];
}

} // namespace app
