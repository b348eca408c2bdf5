// What the review flow, the share dialog and the host bridge showed or took:
//   expect review-cards N            the store's rating card was put up N times
//   expect share-dialog "TEXT"       the last share dialog shared that text (`none`: none was shown)
//   expect clipboard "TEXT"          the clipboard holds that text
//   expect host-calls N              the host bridge took N object calls (the send intent's)
#include "backends/services/DesktopHostBridge.h"
#include "backends/services/DesktopReview.h"
#include "backends/services/DesktopShareDialog.h"
#include "game/platform/ShareSheet.h"
#include "host/GameHost.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"

namespace app {

namespace {

std::string countWord(const std::vector<std::string>& w) {
    std::string why;
    return readCount(w[1], why) ? std::string() : "expect " + w[0] + " takes a count, not '" + w[1] + "'";
}

Outcome counted(const std::string& expected, const std::string& word, std::size_t n) {
    Outcome o;
    o.expected = word + " " + expected;
    o.found = std::to_string(n);
    o.ok = o.found == word;
    return o;
}

} // namespace

void addServicesExpectations(CommandTable& t) {
    t.add(Expectation{"review-cards", 1, 1, countWord, [](const auto& w, RunContext& run) {
                          run.world();
                          return counted("rating card(s) shown", w[1],
                                         static_cast<std::size_t>(run.host->review()->cardsShown()));
                      }});
    t.add(Expectation{"share-dialog", 1, 1, nullptr, [](const auto& w, RunContext& run) {
                          run.world();
                          const auto& shown = run.host->shareDialog()->shown();
                          Outcome o;
                          o.found = shown.empty() ? "none" : inQuotes(shown.back().text);
                          o.expected = w[1] == "none" ? "none" : inQuotes(w[1]);
                          o.ok = o.found == o.expected;
                          return o;
                      }});
    t.add(Expectation{"clipboard", 1, 1, nullptr, [](const auto& w, RunContext& run) {
                          run.world();
                          Outcome o;
                          o.found = inQuotes(run.host->clipboard()->GetClipboardText());
                          o.expected = inQuotes(w[1]);
                          o.ok = o.found == o.expected;
                          return o;
                      }});
    t.add(Expectation{"host-calls", 1, 1, countWord, [](const auto& w, RunContext& run) {
                          run.world();
                          return counted("host bridge call(s)", w[1], run.host->hostBridge()->calls().size());
                      }});
}

} // namespace app
