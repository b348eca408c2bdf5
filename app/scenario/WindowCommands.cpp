// The window's steps: pictures of the frame and checks of its colours (`sim FILE --window`).
#include "scenario/Commands.h"
#include "scenario/ScenarioWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// The limit of 9 characters keeps a value at 999999999 or less, so the std::atoi calls that follow
// a successful check can't overflow an int. An empty string is refused, and so is a lone '-' when
// negatives are allowed.
bool isInt(const std::string& s, bool allowNegative) {
    if (s.empty() || s.size() > 9) {
        return false;
    }
    std::size_t i = allowNegative && s[0] == '-' ? 1 : 0;
    if (i == s.size()) {
        return false;
    }
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    return true;
}

// Clamping comes before scaling, so 1.2 gives 255 and -0.1 gives 0; the rest is rounded to the
// nearest step, so 0.5 (127.5) gives 128.
int channel(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::string colorText(const rl::Color& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
    return buf;
}

// The largest gap among the three channels on the 0 to 255 scale, not their sum: #102030 against
// #122B30 differs by 2, 11 and 0, so the result is 11. Alpha isn't compared.
int maxDifference(const rl::Color& a, const rl::Color& b) {
    return std::max({std::abs(channel(a.r) - channel(b.r)), std::abs(channel(a.g) - channel(b.g)),
                     std::abs(channel(a.b) - channel(b.b))});
}

} // namespace

// Reads #RRGGBB or decimal R,G,B. checkColourWords tests a step's word with it and colourAt gets
// the value from it, so both agree on what a colour is.
std::optional<rl::Color> parseStepColor(const std::string& text) {
    int c[3] = {0, 0, 0};
    if (text.size() == 7 && text[0] == '#') {
        for (int i = 0; i < 3; ++i) {
            const std::string part = text.substr(static_cast<std::size_t>(1 + 2 * i), 2);
            char* end = nullptr;
            const long v = std::strtol(part.c_str(), &end, 16);
            // strtol stops at the first character it can't use, so a part such as 1G ends one
            // short and the whole colour is refused.
            if (end != part.c_str() + 2) {
                return std::nullopt;
            }
            c[i] = static_cast<int>(v);
        }
    } else {
        std::size_t pos = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t comma = text.find(',', pos);
            const std::string part =
                text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            // isInt comes first so that atoi sees digits only. The last test wants a comma after
            // the first two parts and none after the third: 1,2 fails at the second part and
            // 1,2,3,4 at the third.
            if (!isInt(part, false) || std::atoi(part.c_str()) > 255 ||
                (i < 2) == (comma == std::string::npos)) {
                return std::nullopt;
            }
            c[i] = std::atoi(part.c_str());
            pos = comma == std::string::npos ? text.size() : comma + 1;
        }
    }
    return rl::Color{static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
                     static_cast<float>(c[2]) / 255.0f, 1};
}

// Has to name each verb and expect kind that addWindowCommands registers; one missing here would
// be passed over by firstWindowStep. The kind is the first argument of expect, so an empty list is
// ruled out before args[0] is read.
bool isWindowStep(const ScenarioStep& step) {
    return step.verb == "screenshot" || step.verb == "mouse-click" || step.verb == "mouse-down" ||
           step.verb == "mouse-move" || step.verb == "mouse-up" || step.verb == "window-size" ||
           step.verb == "player-ads" || step.verb == "window-key" ||
           (step.verb == "expect" && !step.args.empty() &&
            (step.args[0] == "pixel" || step.args[0] == "region" || step.args[0] == "system-clipboard"));
}

// The result points into script.steps, so it holds only while the script lives and its steps
// aren't changed. Null means that no step needs the window.
const ScenarioStep* firstWindowStep(const ScenarioScript& script) {
    for (const ScenarioStep& s : script.steps) {
        if (isWindowStep(s)) {
            return &s;
        }
    }
    return nullptr;
}

namespace {

// What is wrong with the words of `expect pixel` or `expect region` (kind first), or empty.
std::string checkColourWords(const std::vector<std::string>& a) {
    const bool region = a[0] == "region";
    const char* form = region ? "expect region X Y W H COLOR TOLERANCE" : "expect pixel X Y COLOR TOLERANCE";
    // The colour follows the numbers at coords + 1 and the tolerance at coords + 2: 3 and 4 for a
    // pixel, 5 and 6 for a region. The length of the list isn't checked here, so the counts given
    // at registration must match.
    const std::size_t coords = region ? 4 : 2;
    for (std::size_t i = 1; i <= coords; ++i) {
        if (!isInt(a[i], false)) {
            return std::string(form) + ": '" + a[i] + "' is not a whole number of pixels";
        }
    }
    if (region && (std::atoi(a[3].c_str()) == 0 || std::atoi(a[4].c_str()) == 0)) {
        return std::string(form) + ": the region needs a width and a height";
    }
    if (!parseStepColor(a[coords + 1])) {
        return std::string(form) + ": '" + a[coords + 1] +
               "' is not a colour (#RRGGBB or R,G,B from 0 to 255)";
    }
    if (!isInt(a[coords + 2], false) || std::atoi(a[coords + 2].c_str()) > 255) {
        return std::string(form) + ": the tolerance is a whole number from 0 to 255, not '" + a[coords + 2] +
               "'";
    }
    return {};
}

// The steps below reach the window through here, so a run without one ends in a StepFailure that
// tells the user what to do instead of a null dereference.
ScenarioWindow& windowOf(const RunContext& run) {
    if (!run.window) {
        throw StepFailure{2, "this step needs the window: play the scenario with sim FILE --window"};
    }
    return *run.window;
}

// Converts the words and dereferences the parsed colour without testing them again, so it relies
// on checkColourWords having accepted the same list.
Outcome colourAt(const std::vector<std::string>& a, RunContext& run) {
    ScenarioWindow& window = windowOf(run);
    const bool region = a[0] == "region";
    const int x = std::atoi(a[1].c_str());
    const int y = std::atoi(a[2].c_str());
    const int w = region ? std::atoi(a[3].c_str()) : 1;
    const int h = region ? std::atoi(a[4].c_str()) : 1;
    // Checked while the step runs, since an earlier window-size step can change the size. The far
    // edge may touch the border: in a window 1280 wide, pixel X 1279 gives 1280 and passes, while
    // 1280 gives 1281 and throws.
    if (x + w > window.width() || y + h > window.height()) {
        throw StepFailure{2, "the " + std::string(region ? "region" : "pixel") + " is outside the window's " +
                                 std::to_string(window.width()) + "x" + std::to_string(window.height()) +
                                 " picture"};
    }
    const std::size_t c = region ? 5 : 3;
    const rl::Color want = *parseStepColor(a[c]);
    const int tolerance = std::atoi(a[c + 1].c_str());
    const rl::Color got = region ? window.regionMean(x, y, w, h) : window.pixel(x, y);
    // A colour that is off is a returned Outcome, not a thrown failure. The tolerance is
    // inclusive: a difference of 8 passes with tolerance 8.
    return {maxDifference(want, got) <= tolerance, colorText(want) + " within " + std::to_string(tolerance),
            colorText(got)};
}

} // namespace

// Each check returns an empty string when the words are good. The functions that do the work
// convert with atoi and don't test again, so loosening a check means changing its function too.
void addWindowCommands(CommandTable& t) {
    t.add(Command{"screenshot", 1, 1, Phase::Action,
                  [](const std::vector<std::string>& a) {
                      return a[0].empty() ? std::string("screenshot takes the file to save the picture in")
                                          : std::string();
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      // Pictures go where the run was started from (not beside the script, which may
                      // be in a source tree); an absolute path is taken as it is.
                      std::string error;
                      if (!windowOf(run).screenshot(s.args[0], error)) {
                          throw StepFailure{2, "screenshot: " + error};
                      }
                  }});
    t.add(Command{"mouse-click", 2, 2, Phase::Action,
                  [](const std::vector<std::string>& a) {
                      return isInt(a[0], false) && isInt(a[1], false)
                                 ? std::string()
                                 : std::string("mouse-click takes a place in the window in pixels from the "
                                               "top-left corner, such as mouse-click 640 360");
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      windowOf(run).click(std::atoi(s.args[0].c_str()), std::atoi(s.args[1].c_str()));
                  }});
    for (const char* verb : {"mouse-down", "mouse-move", "mouse-up"}) {
        // The check copies verb, a pointer to a string literal, so its message stays valid after
        // the loop has ended.
        t.add(Command{verb, 2, 2, Phase::Action,
                      [verb](const std::vector<std::string>& a) {
                          return isInt(a[0], false) && isInt(a[1], false)
                                     ? std::string()
                                     : std::string(verb) +
                                           " takes a place in the window in pixels from the top-left corner";
                      },
                      [](const ScenarioStep& s, RunContext& run) {
                          // Up is what remains after the other two, so a fourth verb added to the
                          // loop would act as a release unless it gets its own case.
                          const auto step = s.verb == "mouse-down"   ? ScenarioWindow::MouseStep::Down
                                            : s.verb == "mouse-move" ? ScenarioWindow::MouseStep::Move
                                                                     : ScenarioWindow::MouseStep::Up;
                          windowOf(run).mouse(step, std::atoi(s.args[0].c_str()),
                                              std::atoi(s.args[1].c_str()));
                      }});
    }
    t.add(Command{"window-key", 1, 1, Phase::Action,
                  [](const std::vector<std::string>& a) {
                      static const char* const kKeys[] = {"F9", "Tab",  "Shift+Tab", "Left",  "Right",
                                                          "Up", "Down", "Return",    "Escape"};
                      // Names must match exactly, capitals included: tab is refused.
                      for (const char* k : kKeys) {
                          if (a[0] == k) {
                              return std::string();
                          }
                      }
                      return "window-key takes F9, Tab, Shift+Tab, Left, Right, Up, Down, Return or Escape, "
                             "not '" +
                             a[0] + "'";
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      if (!windowOf(run).key(s.args[0])) {
                          throw StepFailure{2, "window-key: the window has no key '" + s.args[0] + "'"};
                      }
                  }});
    t.add(Command{"player-ads", 0, 0, Phase::Action, {}, [](const ScenarioStep&, RunContext& run) {
                      windowOf(run).playerAnswersAds();
                  }});
    t.add(Command{"window-size", 2, 2, Phase::Action,
                  [](const std::vector<std::string>& a) {
                      const bool ok = isInt(a[0], false) && isInt(a[1], false) &&
                                      std::atoi(a[0].c_str()) >= 64 && std::atoi(a[1].c_str()) >= 64 &&
                                      std::atoi(a[0].c_str()) <= 8192 && std::atoi(a[1].c_str()) <= 8192;
                      return ok ? std::string()
                                : std::string(
                                      "window-size takes a width and a height from 64 to 8192 pixels, "
                                      "such as window-size 720 1280");
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      windowOf(run).resize(std::atoi(s.args[0].c_str()), std::atoi(s.args[1].c_str()));
                  }});
    t.add(Expectation{"system-clipboard", 1, 1, {}, [](const std::vector<std::string>& a, RunContext& run) {
                          const std::string found = windowOf(run).systemClipboard();
                          return Outcome{found == a[1], inQuotes(a[1]), inQuotes(found)};
                      }});
    // Both kinds share one check and one function, which tell them apart by a[0]. The counts leave
    // the kind out, so 4 words here reach a[4].
    t.add(Expectation{"pixel", 4, 4, checkColourWords, colourAt});
    t.add(Expectation{"region", 6, 6, checkColourWords, colourAt});
}

} // namespace app
