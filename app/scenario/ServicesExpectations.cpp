// What the review flow, the share dialog and the host bridge showed or took:
//   expect review-cards N            the store's rating card was put up N times
//   expect review-card up|down       a rating card is up now
//   expect review-stars N            the last card was left with N stars (0: Not now)
//   expect share-dialog "TEXT"       the last share dialog shared that text (`none`: none was shown)
//   expect share-dialog-open yes|no  a share dialog is open now
//   expect share-copies N            the share dialogs' Copy was pressed N times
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
    t.add(Expectation{"review-card", 1, 1,
                      [](const auto& w) {
                          return w[1] == "up" || w[1] == "down" ? std::string()
                                                                : std::string("expect review-card up|down");
                      },
                      [](const auto& w, RunContext& run) {
                          run.world();
                          const bool up = run.host->review()->cardUp();
                          return Outcome{up == (w[1] == "up"), "the rating card " + w[1],
                                         std::string("the rating card ") + (up ? "up" : "down")};
                      }});
    t.add(Expectation{"review-stars", 1, 1,
                      [](const auto& w) {
                          std::string why;
                          return readWhole(w[1], 0, 5, why)
                                     ? std::string()
                                     : "expect review-stars takes 0 to 5, not '" + w[1] + "'";
                      },
                      [](const auto& w, RunContext& run) {
                          run.world();
                          return counted("star(s) given on the last rating card", w[1],
                                         static_cast<std::size_t>(run.host->review()->lastStars()));
                      }});
    t.add(Expectation{"share-dialog-open", 1, 1,
                      [](const auto& w) {
                          return w[1] == "yes" || w[1] == "no"
                                     ? std::string()
                                     : std::string("expect share-dialog-open yes|no");
                      },
                      [](const auto& w, RunContext& run) {
                          run.world();
                          const bool open = run.host->shareDialog()->open();
                          return Outcome{open == (w[1] == "yes"), "share dialog open: " + w[1],
                                         std::string("share dialog open: ") + (open ? "yes" : "no")};
                      }});
    t.add(Expectation{"share-copies", 1, 1, countWord, [](const auto& w, RunContext& run) {
                          run.world();
                          return counted("press(es) of the share dialog's Copy", w[1],
                                         static_cast<std::size_t>(run.host->shareDialog()->copies()));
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
