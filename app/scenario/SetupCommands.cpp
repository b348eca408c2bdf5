// The run's settings and saved state: seed, frame time, device memory, content, saved keys,
// process-wide fields, and the start.
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/StaticFields.h"
#include "rl/World.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"
#include "scenario/Readings.h"
#include "scenario/ScenarioWindow.h"

namespace app {

namespace {

// The prefix match is case-sensitive; whatever doesn't match is treated as a file path.
bool isAddress(const std::string& source) {
    return source.starts_with("http://") || source.starts_with("https://");
}

// Shared by checks that only need to know whether a word reads as a number: the value is dropped,
// and the reader's reason is returned behind the verb's name.
std::string checkNumber(const std::string& verb,
                        std::optional<double> (*read)(std::string_view, std::string&),
                        const std::string& word) {
    std::string why;
    return read(word, why) ? std::string() : verb + ": " + why;
}

} // namespace

// Most commands here pair a check, run while the script is parsed, with an action that reads the
// same words again when the step is played. The actions dereference the second reading without
// testing it, so a range has to be the same in both places: widening it in the check alone would
// let an empty optional be dereferenced.
void addSetupCommands(CommandTable& t) {
    t.add(Command{"seed", 1, 1, Phase::Setup,
                  [](const auto& a) {
                      std::string why;
                      // The upper bound is the largest signed 64-bit value and the lower one is 0,
                      // so the cast to an unsigned seed in the action leaves the number unchanged.
                      if (readWhole(a[0], 0, 9223372036854775807LL, why)) {
                          return std::string();
                      }
                      // The choice of message depends on the words "out of range" in the reader's
                      // reason; rewording that reason would change which message the script's
                      // writer sees.
                      return why.find("out of range") != std::string::npos
                                 ? "seed: " + why
                                 : "seed takes a whole number, not '" + a[0] + "'";
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      run.host->setSeed(
                          static_cast<std::uint64_t>(*readWhole(s.args[0], 0, 9223372036854775807LL, why)));
                  }});
    t.add(Command{"frame-time", 1, 1, Phase::Setup,
                  [](const auto& a) {
                      std::string why;
                      if (readFrameTime(a[0], why)) {
                          return std::string();
                      }
                      // The reader's own reason is passed on only for a plain positive decimal
                      // outside the range. Zero in forms such as 0 or 0.00, negative numbers and
                      // fractions get the general message below, which says what is accepted.
                      if (why.find("out of range") != std::string::npos &&
                          a[0].find('/') == std::string::npos && a[0].front() != '-' &&
                          a[0].find_first_not_of("0.") != std::string::npos) {
                          return "frame-time: " + why;
                      }
                      return "frame-time takes seconds greater than 0, such as 0.02 or 1/60, not '" + a[0] +
                             "'";
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      run.host->setFrameSeconds(*readFrameTime(s.args[0], why));
                  }});
    t.add(Command{"memory", 1, 1, Phase::Any,
                  [](const auto& a) {
                      std::string why;
                      return readWhole(a[0], 0, kIntMax, why)
                                 ? std::string()
                                 : "memory takes megabytes, a whole number: " + why;
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      // Kept in the run as well as applied, because before 'start' there may be no
                      // world to take it; 'start' then hands the stored value to the new one. With
                      // a world present the change takes effect at once.
                      run.memory = static_cast<int>(*readWhole(s.args[0], 0, kIntMax, why));
                      if (rl::World* w = run.host->world()) {
                          w->facilities().device.setSystemMemorySize(*run.memory);
                      }
                  }});
    t.add(Command{
        "screen", 2, 2, Phase::Any,
        [](const auto& a) {
            std::string why;
            // Both words have to pass; either one failing gives the same message, so the reader's
            // reason isn't used.
            return readWhole(a[0], 1, 16384, why) && readWhole(a[1], 1, 16384, why)
                       ? std::string()
                       : "screen takes a width and a height in pixels from 1 to 16384, such as screen 720 "
                         "1280";
        },
        [](const ScenarioStep& s, RunContext& run) {
            std::string why;
            // Follows the same two routes as memory: remembered for 'start', and written straight
            // to the world's screen if there is one.
            run.screen = std::pair{static_cast<int>(*readWhole(s.args[0], 1, 16384, why)),
                                   static_cast<int>(*readWhole(s.args[1], 1, 16384, why))};
            if (rl::World* w = run.host->world()) {
                w->facilities().screen.width = run.screen->first;
                w->facilities().screen.height = run.screen->second;
            }
        }});
    t.add(Command{"set-int", 2, 2, Phase::Any,
                  [](const auto& a) {
                      std::string why;
                      // Only the value is checked; the key in the first word may be any text.
                      return readInt(a[1], why) ? std::string() : "set-int takes a whole number: " + why;
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      // The store is reached through the host, not the world, so saved values can
                      // be put in place before 'start' as well as changed during play.
                      run.host->store().SetInt(s.args[0],
                                               static_cast<std::int32_t>(*readInt(s.args[1], why)));
                  }});
    t.add(Command{"set-float", 2, 2, Phase::Any,
                  [](const auto& a) { return checkNumber("set-float", readFloat, a[1]); },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      run.host->store().SetFloat(s.args[0], static_cast<float>(*readFloat(s.args[1], why)));
                  }});
    t.add(Command{"set-string", 2, 2, Phase::Any, {}, [](const ScenarioStep& s, RunContext& run) {
                      run.host->store().SetString(s.args[0], s.args[1]);
                  }});
    t.add(Command{"static", 2, 2, Phase::Any,
                  [](const auto& a) {
                      if (a[0].find('.') == std::string::npos) {
                          return std::string("static takes Class.field and a value");
                      }
                      // The whole Class.field text is the lookup key. Finding it here is what lets
                      // the action use the field without a null test.
                      const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(a[0]);
                      if (!f) {
                          return "no process-wide field " + a[0];
                      }
                      // The value is tested against the field's type without being written, so a
                      // bad value is reported with its line before anything is played.
                      if (std::string why = checkValueText(staticType(*f), a[1]); !why.empty()) {
                          return a[0] + ": " + why;
                      }
                      return std::string();
                  },
                  [](const ScenarioStep& s, RunContext&) {
                      const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(s.args[0]);
                      std::string why;
                      // This is the write itself. A refusal ends with code 2, a wrong script, and
                      // not with 1, a failed expectation.
                      if (!rl::fieldFromText(rl::accessOf(*f), s.args[1], why)) {
                          throw StepFailure{2, s.args[0] + ": " + why};
                      }
                  }});
    // The order matters: the world is made first, then receives everything earlier steps left for
    // it, then the window, and only then is a scene started, so the scene's first code already
    // sees the chosen memory and screen. Phase::Any has no effect on this verb, as the parser
    // places 'start' by itself.
    t.add(Command{"start", 0, 1, Phase::Any, {}, [](const ScenarioStep& s, RunContext& run) {
                      rl::World& w = run.host->createWorld();
                      if (run.memory) {
                          w.facilities().device.setSystemMemorySize(*run.memory);
                      }
                      if (run.screen) {
                          w.facilities().screen.width = run.screen->first;
                          w.facilities().screen.height = run.screen->second;
                      }
                      // Settings queued by earlier steps are applied in the order they were added,
                      // then dropped so that they can't be applied a second time.
                      for (const auto& apply : run.platformSettings) {
                          apply();
                      }
                      run.platformSettings.clear();
                      // An optional hook that gets the 'start' step while the world exists but its
                      // scene has not been started.
                      if (run.beforeStart) {
                          run.beforeStart(s);
                      }
                      // Attached ahead of the scene so that the window has the world from its
                      // beginning; null in a headless run.
                      if (run.window) {
                          run.window->attach(*run.host, w);
                      }
                      const bool ok =
                          s.args.empty() ? run.host->startFirstScene() : run.host->startScene(s.args[0]);
                      if (!ok) {
                          throw StepFailure{2, s.args.empty()
                                                   ? "the first scene could not be started"
                                                   : "the scene '" + s.args[0] + "' could not be started"};
                      }
                  }});
    t.add(Command{"remote-config", 1, 1, Phase::Setup,
                  [](const auto& a) {
                      return a[0].empty() ? "remote-config takes a file or an address, not an empty text"
                                          : std::string();
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      // An address is passed on untouched. A relative path is taken from
                      // run.folder, while an absolute one replaces that folder under the rules of
                      // std::filesystem's / operator.
                      run.host->setRemoteConfig(isAddress(s.args[0]) ? s.args[0]
                                                                     : (run.folder / s.args[0]).string());
                  }});
    t.add(Command{
        "ads-file", 1, 1, Phase::Setup,
        [](const auto& a) {
            return a[0].empty() ? "ads-file takes a file or an address, not an empty text" : std::string();
        },
        [](const ScenarioStep& s, RunContext& run) { run.host->setAdsSandbox(run.folder / s.args[0]); }});
    // The content folder the script plays on, relative to the script; read before the run (the runner
    // makes the game with it).
    t.add(Command{"content", 1, 1, Phase::Setup,
                  [](const auto& a) {
                      // Only an empty word is refused at this point; whether the folder exists is
                      // not looked at here.
                      return a[0].empty() ? "content takes a folder, not an empty text" : std::string();
                  },
                  [](const ScenarioStep&, RunContext&) {}});
}

} // namespace app
