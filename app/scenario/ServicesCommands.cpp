// The player's answers to the rating card and the share dialog, as the window's buttons give them, and
// the clipboard as another program leaves it:
//   review-card 1..5|not-now    Submit with that many stars, or Not now, on the rating card that is up
//   share-dialog copy|close     the share dialog's Copy or Close
//   clipboard "TEXT"            the clipboard holds TEXT (the system's, in the window)
#include "backends/services/DesktopReview.h"
#include "backends/services/DesktopShareDialog.h"
#include "game/platform/ShareSheet.h"
#include "host/GameHost.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"

namespace app {

void addServicesCommands(CommandTable& t) {
    t.add(Command{"review-card", 1, 1, Phase::Action,
                  [](const auto& a) {
                      std::string why;
                      return a[0] == "not-now" || readWhole(a[0], 1, 5, why)
                                 ? std::string()
                                 : "review-card takes the stars given, 1 to 5, or not-now, not '" + a[0] +
                                       "'";
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      run.world();
                      std::string why;
                      const int stars =
                          s.args[0] == "not-now" ? 0 : static_cast<int>(*readWhole(s.args[0], 1, 5, why));
                      if (!run.host->review()->closeCard(stars)) {
                          throw StepFailure{1, "review-card: no rating card is up"};
                      }
                  }});
    t.add(Command{"share-dialog", 1, 1, Phase::Action,
                  [](const auto& a) {
                      return a[0] == "copy" || a[0] == "close"
                                 ? std::string()
                                 : "share-dialog takes copy or close, not '" + a[0] + "'";
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      run.world();
                      backends::DesktopShareDialog& dialog = *run.host->shareDialog();
                      if (!dialog.open()) {
                          throw StepFailure{1, "share-dialog " + s.args[0] + ": no share dialog is open"};
                      }
                      if (s.args[0] == "copy") {
                          dialog.copy();
                      } else {
                          dialog.close();
                      }
                  }});
    t.add(Command{"clipboard", 1, 1, Phase::Action, {}, [](const ScenarioStep& s, RunContext& run) {
                      run.world();
                      run.host->clipboard()->SetClipboardText(s.args[0]);
                  }});
}

} // namespace app
