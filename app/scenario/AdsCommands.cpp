// The network, the sandbox ads network and consent flow, the analytics check: how they answer, and
// what the sandbox has shown.
#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/ads/SandboxReachability.h"
#include "backends/services/LocalAnalytics.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/World.h"
#include "rl/device/Application.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"
#include "scenario/SandboxSettings.h"

#include <algorithm>

namespace app {

namespace {

// Gives the text a check must return: empty when the word reads as a count, else a message naming
// the expectation. The reader's own reason in `why` is dropped in favour of that message.
std::string countWord(const std::string& kind, const std::string& word) {
    std::string why;
    return readCount(word, why) ? std::string() : "expect " + kind + " takes a count, not '" + word + "'";
}

// Dereferences the reading without testing it, so it may be given only words that countWord has
// accepted. The evaluators below keep to that: each counts the same word its check looked at.
long long count(const std::string& word) {
    std::string why;
    return *readCount(word, why);
}

} // namespace

// Each entry pairs a check of the words with the code that acts on them, and the second half
// relies on the first: it dereferences formats and counts without testing again. Settings go
// through onPlatform, so they may be given before the start. The expectations read the sandbox and
// fail with code 2 when there is no world yet.
void addAdsCommands(CommandTable& t) {
    t.add(Command{"network", 1, 1, Phase::Any,
                  [](const auto& a) {
                      return a[0] != "off" && a[0] != "wifi" && a[0] != "mobile"
                                 ? "network takes off, wifi or mobile, not '" + a[0] + "'"
                                 : std::string();
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      // The last branch takes whatever is neither off nor wifi. The check above
                      // leaves only mobile for it, so a new word needs a branch here as well as a
                      // place in the check.
                      const rl::NetworkReachability reach =
                          s.args[0] == "off"    ? rl::NetworkReachability::NotReachable
                          : s.args[0] == "wifi" ? rl::NetworkReachability::ReachableViaLocalAreaNetwork
                                                : rl::NetworkReachability::ReachableViaCarrierDataNetwork;
                      // The closure may wait in the run's platformSettings until the world is
                      // made, after this step is over. It therefore holds the host's pointer and
                      // the value, not references to the step or the run.
                      GameHost* host = run.host;
                      run.onPlatform([host, reach] { host->setNetwork(reach); });
                  }});
    // Shared by `ads FORMAT SETTING VALUE` and `ads-unit FORMAT UNIT SETTING VALUE`. The format is
    // the first word in both, and the setting and its value are counted from the end: words 1 and
    // 2 of three, or 2 and 3 of four. The unit is passed over unchecked.
    auto checkAds = [](const std::vector<std::string>& a, const std::string& verb) {
        if (!adFormatFromWord(a[0])) {
            return verb + " takes an ad format (banner, interstitial, rewarded, app-open), not '" + a[0] +
                   "'";
        }
        // The setting is tried on a throwaway behaviour with the same function that later applies
        // it, so the check accepts what the run will accept, and needs no host or network to do
        // so.
        backends::AdBehaviour scratch;
        if (const std::string why = setAdSetting(scratch, a[a.size() - 2], a.back()); !why.empty()) {
            return verb + ": " + why;
        }
        return std::string();
    };
    t.add(Command{"ads", 3, 3, Phase::Any, [checkAds](const auto& a) { return checkAds(a, "ads"); },
                  [](const ScenarioStep& s, RunContext& run) {
                      const game::AdFormat format = *adFormatFromWord(s.args[0]);
                      GameHost* host = run.host;
                      // The words are copied into the closure because it can outlive the step they
                      // belong to.
                      run.onPlatform([host, format, setting = s.args[1], value = s.args[2]] {
                          // The network is asked for when the setting is applied, not when the
                          // step runs, which may be before the world is made.
                          backends::SandboxAdNetwork& network = *host->adNetwork();
                          // Read, change one setting, store back: the format's other settings keep
                          // their values, so several `ads` steps on one format add up.
                          backends::AdBehaviour b = network.formatBehaviour(format);
                          setAdSetting(b, setting, value);
                          network.setBehaviour(format, b);
                      });
                  }});
    t.add(Command{"ads-unit", 4, 4, Phase::Any, [checkAds](const auto& a) { return checkAds(a, "ads-unit"); },
                  [](const ScenarioStep& s, RunContext& run) {
                      // A unit without settings of its own starts from its format's.
                      const game::AdFormat format = *adFormatFromWord(s.args[0]);
                      GameHost* host = run.host;
                      run.onPlatform(
                          [host, format, unit = s.args[1], setting = s.args[2], value = s.args[3]] {
                              backends::SandboxAdNetwork& network = *host->adNetwork();
                              backends::AdBehaviour b = network.behaviourFor(format, unit);
                              setAdSetting(b, setting, value);
                              // What is stored for the unit is a whole behaviour, not just the one
                              // setting: the values it started from go in along with the change.
                              network.setUnitBehaviour(unit, b);
                          });
                  }});
    t.add(Command{"consent", 2, 2, Phase::Any,
                  [](const auto& a) {
                      // As with the ads settings, a scratch object takes the trial, so reading a
                      // script changes nothing in the host.
                      backends::ConsentBehaviour scratch;
                      const std::string why = setConsentSetting(scratch, a[0], a[1]);
                      // An empty text means the words are fine and has to stay empty; the prefix
                      // goes only on a real complaint.
                      return why.empty() ? why : "consent: " + why;
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      GameHost* host = run.host;
                      run.onPlatform([host, setting = s.args[0], value = s.args[1]] {
                          // The behaviour is changed in place, so there is nothing to store back,
                          // and settings made by earlier steps stay as they were.
                          setConsentSetting(host->consent()->behaviour, setting, value);
                      });
                  }});
    t.add(Command{"services-check", 1, 2, Phase::Any,
                  [](const auto& a) {
                      const bool error = a[0] == "error";
                      if ((a[0] != "available" && a[0] != "unavailable" && !error) ||
                          (a.size() == 2) != error) {
                          return std::string("services-check takes available, unavailable or error \"TEXT\"");
                      }
                      return std::string();
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      GameHost* host = run.host;
                      // The list is copied whole because its length varies: a[1] exists only after
                      // `error`, and only that branch reads it.
                      run.onPlatform([host, a = s.args] {
                          backends::LocalAnalytics& analytics = *host->analytics();
                          if (a[0] == "error") {
                              analytics.setDependencyError(a[1]);
                          } else {
                              analytics.setDependencyStatus(a[0] == "available"
                                                                ? game::DependencyStatus::Available
                                                                : game::DependencyStatus::UnavailableOther);
                          }
                      });
                  }});

    // An expectation's words start with its kind, so here a[1] is the format and a[2] the count,
    // while the limits of 2 and 2 leave the kind out.
    t.add(Expectation{
        "shown", 2, 2,
        [](const auto& a) {
            const auto format = adFormatFromWord(a[1]);
            // The missing format must be tested first, as the second half dereferences it. A
            // banner is a valid format but is not full-screen; `expect banner` and `expect
            // banners` deal with those.
            if (!format || *format == game::AdFormat::Banner) {
                return "expect shown takes a full-screen format (interstitial, rewarded, app-open), not '" +
                       a[1] + "'";
            }
            return countWord("shown", a[2]);
        },
        [](const auto& a, RunContext& run) {
            const game::AdFormat format = *adFormatFromWord(a[1]);
            const auto& shown = run.adNetwork().shown();
            // Goes through the whole list the network gives, without regard to the marks in the
            // run. The count must match exactly: `expect shown rewarded 2` fails when three were
            // shown.
            const auto n = std::count_if(shown.begin(), shown.end(), [format](const backends::ShownAd& ad) {
                return ad.format == format;
            });
            return Outcome{n == count(a[2]), a[2] + " " + a[1] + " ad(s) shown", std::to_string(n)};
        }});
    t.add(Expectation{
        "rewarded-earned", 1, 1, [](const auto& a) { return countWord("rewarded-earned", a[1]); },
        [](const auto& a, RunContext& run) {
            const auto& shown = run.adNetwork().shown();
            // Counts over every format, by the reward flag alone, so an ad that was shown without
            // earning its reward is left out.
            const auto n = std::count_if(shown.begin(), shown.end(),
                                         [](const backends::ShownAd& ad) { return ad.rewardEarned; });
            return Outcome{n == count(a[1]), a[1] + " reward(s) earned", std::to_string(n)};
        }});
    t.add(Expectation{"fullscreen", 1, 1,
                      [](const auto& a) {
                          return a[1] != "up" && a[1] != "down" ? std::string("expect fullscreen up|down")
                                                                : std::string();
                      },
                      [](const auto& a, RunContext& run) {
                          // The found state is put into the script's own words, so that one
                          // comparison settles the outcome and the same text serves the message.
                          const std::string found = run.adNetwork().fullScreenAdUp() ? "up" : "down";
                          return Outcome{found == a[1], "a full-screen ad " + a[1], found};
                      }});
    t.add(Expectation{"banner", 2, 2,
                      [](const auto& a) {
                          return a[2] != "visible" && a[2] != "hidden" && a[2] != "absent"
                                     ? std::string("expect banner UNIT_ID visible|hidden|absent")
                                     : std::string();
                      },
                      [](const auto& a, RunContext& run) {
                          const auto banner = run.adNetwork().lastBanner(a[1]);
                          // A unit without a banner and one whose last banner was destroyed both
                          // count as absent. The null test comes first because the later branches
                          // read through `banner`.
                          std::string found = !banner || banner->destroyed ? "absent"
                                              : banner->visible            ? "visible"
                                                                           : "hidden";
                          // A hidden banner also tells whether it had loaded, which helps to read
                          // a failed expectation; it does not change the outcome.
                          if (banner && !banner->destroyed && !banner->visible) {
                              found += banner->loaded ? " (loaded)" : " (not loaded)";
                          }
                          // Compares the beginning only, so that `hidden` matches `hidden
                          // (loaded)`. This works because none of the three words begins another;
                          // a new state has to keep that.
                          return Outcome{found.starts_with(a[2]), a[2], found};
                      }});
    t.add(Expectation{"banners", 2, 2, [](const auto& a) { return countWord("banners", a[2]); },
                      [](const auto& a, RunContext& run) {
                          // Counts the views made for the unit, which is a different question from
                          // the state of the last one that `expect banner` looks at.
                          const int n = run.adNetwork().bannersMade(a[1]);
                          return Outcome{n == count(a[2]),
                                         a[2] + " banner view(s) made for " + inQuotes(a[1]),
                                         std::to_string(n)};
                      }});
    t.add(
        Expectation{"consent-forms", 1, 1, [](const auto& a) { return countWord("consent-forms", a[1]); },
                    [](const auto& a, RunContext& run) {
                        // Called only for the StepFailure it throws before the start. The other
                        // expectations here get that from run.adNetwork(), but the consent flow is
                        // reached through the host directly.
                        run.world();
                        const int n = run.host->consent()->formsShown();
                        return Outcome{n == count(a[1]), a[1] + " consent form(s) shown", std::to_string(n)};
                    }});
}

} // namespace app
