#include "monkey/Monkey.h"

#include "backends/ads/SandboxAdNetwork.h"
#include "host/GameHost.h"
#include "monkey/MonkeyChecks.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/input/KeyCode.h"
#include "rl/ui/Button.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/Layout.h"
#include "scenario/Commands.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace app {

namespace {

// The keys the game reads: driving, the back key, menus' focus.
constexpr const char* kKeys[] = {"UpArrow", "DownArrow", "LeftArrow", "RightArrow", "W",      "A",
                                 "S",       "D",         "Space",     "Return",     "Escape", "Tab"};
constexpr const char* kAxes[] = {"Horizontal", "Vertical"};
constexpr const char* kNetworks[] = {"off", "wifi", "mobile"};
constexpr const char* kFormats[] = {"banner", "interstitial", "rewarded", "app-open"};

class Monkey {
public:
    explicit Monkey(const MonkeyOptions& o) : options_(o), rng_(o.seed), out_(o.out ? *o.out : std::cout) {}

    int run() {
        capture_ = std::make_shared<rl::CaptureSink>();
        rl::logger().addSink(capture_);
        if (options_.verbose) {
            echo_ = std::make_shared<rl::TimelineSink>(out_);
            rl::logger().addSink(echo_);
        }
        HostOptions ho;
        ho.dataDir = options_.dataDir;
        ho.contentDir = options_.contentDir;
        ho.adsSandbox = options_.adsSandbox;
        ho.seed = options_.seed;
        host_ = std::make_unique<GameHost>(ho);
        context_.host = host_.get();
        context_.capture = capture_.get();
        std::ostringstream quiet;
        context_.out = &quiet;

        int code = 0;
        if (!perform("seed " + std::to_string(options_.seed)) ||
            !perform(options_.scene.empty() ? "start" : "start " + options_.scene)) {
            code = fail(0, "the game could not start");
        }
        checks_ = std::make_unique<MonkeyChecks>(*host_);
        for (std::int64_t event = 1; code == 0 && event <= options_.events; ++event) {
            const std::string line = nextEvent();
            if (!perform(line)) {
                code = fail(event, problem_);
                break;
            }
            if (const std::string broken = checks_->check(); !broken.empty()) {
                code = fail(event, broken);
            }
        }
        rl::logger().removeSink(capture_);
        if (echo_) {
            rl::logger().removeSink(echo_);
        }
        if (code == 0) {
            out_ << "monkey: seed " << options_.seed << ", " << options_.events << " events, " << refused_
                 << " refused (nothing there to press), every invariant held; scenes seen:";
            for (const auto& s : checks_->scenesSeen()) {
                out_ << " " << s;
            }
            out_ << "\n";
        }
        host_.reset();
        return code;
    }

private:
    // One event, as a line of the scenario language.
    std::string nextEvent() {
        const int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
        // A player away from the game can only come back to it, or stay away a while; and while a
        // full-screen ad is up it is the ad that is in front, not the game.
        const bool adUp = host_->adNetwork() && host_->adNetwork()->fullScreenAdUp();
        if (background_ && !adUp) {
            if (roll < 50) {
                background_ = false;
                return "foreground";
            }
            return "wait " + std::to_string(std::uniform_int_distribution<int>(1, 3)(rng_)) + " s";
        }
        if (adUp) {
            return "wait " + std::to_string(std::uniform_int_distribution<int>(1, 60)(rng_)) + " frames";
        }
        if (roll < 45) {
            if (std::string click = clickSomething(); !click.empty()) {
                return click;
            }
        }
        if (roll < 60) {
            const char* key = kKeys[pick(std::size(kKeys))];
            const bool down = !keysDown_.count(key);
            down ? (void)keysDown_.insert(key) : (void)keysDown_.erase(key);
            return std::string("key ") + key + (down ? " down" : " up");
        }
        if (roll < 70) {
            const double v = std::round(std::uniform_real_distribution<double>(-1.0, 1.0)(rng_) * 100) / 100;
            std::ostringstream line;
            line << "axis " << kAxes[pick(std::size(kAxes))] << " " << v;
            return line.str();
        }
        if (roll < 74) {
            background_ = true;
            return "background";
        }
        if (roll < 78) {
            return std::string("network ") + kNetworks[pick(std::size(kNetworks))];
        }
        if (roll < 82) {
            static constexpr const char* kFills[] = {"0", "0.25", "0.5", "0.75", "1"};
            return std::string("ads ") + kFormats[pick(std::size(kFormats))] + " fill " +
                   kFills[pick(std::size(kFills))];
        }
        // Time passing: a few frames, or seconds at a time so timed flows play out.
        if (roll < 94) {
            return "wait " + std::to_string(std::uniform_int_distribution<int>(1, 30)(rng_)) + " frames";
        }
        return "wait " + std::to_string(std::uniform_int_distribution<int>(1, 6)(rng_)) + " s";
    }

    // A click at the middle of a control that is drawn and can be pressed, chosen at random; empty when
    // there is none. The click reaches whatever is on top there, as a player's would.
    std::string clickSomething() {
        rl::World& world = *host_->world();
        std::vector<rl::Vec2> targets;
        for (rl::ui::Canvas* canvas : rl::ui::screenCanvases(world)) {
            rl::ui::forEachDrawn(*canvas, [&](rl::GameObject& o, const rl::ui::Placement& p) {
                const auto* button = o.GetComponent<rl::ui::Button>();
                if (button && button->IsInteractable() && p.rect.w > 0 && p.rect.h > 0) {
                    targets.push_back(p.rect.center());
                }
                return true;
            });
        }
        if (targets.empty()) {
            return {};
        }
        const rl::Vec2 at = targets[pick(targets.size())];
        const int height = world.facilities().screen.height;
        std::ostringstream line;
        line << "click " << static_cast<int>(std::floor(at.x)) << " "
             << static_cast<int>(std::floor(static_cast<float>(height) - at.y));
        return line.str();
    }

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    // Runs a line; false, with problem_ set, when the game or the monkey went wrong. A step that finds
    // nothing to act on counts as refused, not as a fault.
    bool perform(const std::string& line) {
        lines_.push_back(line);
        if (options_.verbose) {
            out_ << "> " << line << "\n";
        }
        const auto words = splitWords(line);
        if (!words || words->empty()) {
            problem_ = "the monkey made a line it can't read: " + line;
            return false;
        }
        ScenarioStep step;
        step.line = static_cast<int>(lines_.size());
        step.verb = (*words)[0];
        step.args.assign(words->begin() + 1, words->end());
        step.text = line;
        const Command* command = CommandTable::instance().command(step.verb);
        if (!command) {
            problem_ = "no command for " + line;
            return false;
        }
        if (command->check) {
            if (const std::string why = command->check(step.args); !why.empty()) {
                problem_ = "the monkey made a wrong line: " + line + ": " + why;
                return false;
            }
        }
        try {
            command->run(step, context_);
        } catch (const StepFailure& f) {
            if (f.code == 1) {
                ++refused_;
                return true;
            }
            problem_ = line + ": " + f.message;
            return false;
        } catch (const std::exception& e) {
            problem_ = line + ": " + e.what();
            return false;
        }
        return true;
    }

    int fail(std::int64_t event, const std::string& what) {
        std::filesystem::path file = options_.replayOut;
        if (file.empty()) {
            file = std::filesystem::temp_directory_path() /
                   ("routeline-monkey-" + std::to_string(options_.seed) + ".scn");
        }
        std::ofstream scn(file);
        scn << "# The monkey's run with seed " << options_.seed << ", up to event " << event
            << ", where an invariant broke:\n# " << what << "\n";
        for (const auto& l : lines_) {
            scn << l << "\n";
        }
        out_ << "monkey: seed " << options_.seed << ", event " << event << ": " << what << "\n";
        out_ << "monkey: the events so far are in " << file.string() << " (routeline sim " << file.string()
             << " plays them again)\n";
        return 1;
    }

    MonkeyOptions options_;
    std::mt19937_64 rng_;
    std::ostream& out_;
    std::shared_ptr<rl::CaptureSink> capture_;
    std::shared_ptr<rl::TimelineSink> echo_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<MonkeyChecks> checks_;
    RunContext context_;
    std::vector<std::string> lines_;
    std::set<std::string> keysDown_;
    bool background_ = false;
    std::string problem_;
    std::int64_t refused_ = 0;
};

} // namespace

int runMonkey(const MonkeyOptions& options) {
    if (options.events < 0) {
        (options.out ? *options.out : std::cout) << "monkey: --events must be 0 or more\n";
        return 2;
    }
    Monkey monkey(options);
    return monkey.run();
}

} // namespace app
