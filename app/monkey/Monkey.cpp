/*
 * Makes up a run of random events from a seed and stops at the first one that breaks an invariant.
 * Each event is a line of text: nextEvent() draws it, CheckedPlay performs it, and its check() is
 * asked before the next is drawn. The draws depend on the generator, on the keys held and the
 * background mark kept here, and on what the game has on the screen. On a break, fail() writes out
 * the lines performed so far. runMonkey() is the way in, and hands over to the replay code when a
 * scenario is to be played or shrunk.
 */
#include "monkey/Monkey.h"

#include "backends/ads/SandboxAdNetwork.h"
#include "host/GameHost.h"
#include "monkey/CheckedPlay.h"
#include "monkey/MonkeyReplay.h"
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
    // The stream is held by reference, so the caller's must outlive the run.
    explicit Monkey(const MonkeyOptions& o) : options_(o), rng_(o.seed), out_(o.out ? *o.out : std::cout) {}

    int run() {
        HostOptions ho;
        ho.dataDir = options_.dataDir;
        ho.contentDir = options_.contentDir;
        ho.adsSandbox = options_.adsSandbox;
        ho.seed = options_.seed;
        play_ = std::make_unique<CheckedPlay>(ho, options_.verbose ? &out_ : nullptr);

        // Both lines go through perform() so that they are kept with the events: a written run
        // then begins with its seed and its start, which the reader needs to tell setup from
        // events.
        if (!play_->perform("seed " + std::to_string(options_.seed)) ||
            !play_->perform(options_.scene.empty() ? "start" : "start " + options_.scene)) {
            return fail(0, "the game could not start: " + play_->problem());
        }
        if (const std::string broken = play_->check(); !broken.empty()) {
            return fail(0, broken);
        }
        // Events count from 1; a failure before the first is reported as event 0. With 0 events
        // the game is only started and checked once.
        for (std::int64_t event = 1; event <= options_.events; ++event) {
            if (!play_->perform(nextEvent())) {
                return fail(event, play_->problem());
            }
            if (const std::string broken = play_->check(); !broken.empty()) {
                return fail(event, broken);
            }
        }
        out_ << "monkey: seed " << options_.seed << ", " << options_.events << " events, " << play_->refused()
             << " refused (nothing there to press), every invariant held; scenes seen:";
        if (const MonkeyChecks* checks = play_->checks()) {
            for (const auto& s : checks->scenesSeen()) {
                out_ << " " << s;
            }
        }
        out_ << "\n";
        return 0;
    }

private:
    // One event, as a line of the scenario language.
    std::string nextEvent() {
        // One roll picks the kind of event by ranges: 0-44 a click, 45-59 a key, 60-69 an axis,
        // 70-73 the background, 74-77 the network, 78-81 an ad's fill, 82-99 time passing. A roll
        // of 30 with nothing to click falls through to the key.
        const int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
        // A player away from the game can only come back to it, or stay away a while; and while a
        // full-screen ad is up it is the ad that is in front, not the game.
        const bool adUp = host().adNetwork() && host().adNetwork()->fullScreenAdUp();
        // With an ad up the game is not brought back yet: background_ stays set, and a later roll,
        // once the ad is gone, returns to the foreground.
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
            // Each key takes turns: its first event is "down", its next "up", so no key is pressed
            // twice without a release between.
            down ? (void)keysDown_.insert(key) : (void)keysDown_.erase(key);
            return std::string("key ") + key + (down ? " down" : " up");
        }
        if (roll < 70) {
            // Two decimals keep the line short: 0.4567 becomes 46 / 100, written as 0.46.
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
        rl::World& world = *host().world();
        std::vector<rl::Vec2> targets;
        for (rl::ui::Canvas* canvas : rl::ui::screenCanvases(world)) {
            rl::ui::forEachDrawn(*canvas, [&](rl::GameObject& o, const rl::ui::Placement& p) {
                const auto* button = o.GetComponent<rl::ui::Button>();
                // A control with no width or height has no middle a player could hit, so it is
                // passed over.
                if (button && button->IsInteractable() && p.rect.w > 0 && p.rect.h > 0) {
                    targets.push_back(p.rect.center());
                }
                return true;
            });
        }
        if (targets.empty()) {
            return {};
        }
        // The return above guards this draw: pick() can't take 0.
        const rl::Vec2 at = targets[pick(targets.size())];
        const int height = world.facilities().screen.height;
        std::ostringstream line;
        // The line counts y from the opposite edge to the layout's: with a height of 720, a middle
        // at y 700.5 gives 19. floor rounds down below zero too, where a bare cast would turn -0.5
        // into 0.
        line << "click " << static_cast<int>(std::floor(at.x)) << " "
             << static_cast<int>(std::floor(static_cast<float>(height) - at.y));
        return line.str();
    }

    // The distribution includes both ends, hence n - 1; n must be at least 1, as 0 - 1 would wrap
    // to the largest size.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    // Returns the exit code for a broken run. The state is empty when the failure came before any
    // checks were made. The header lines start with '#', which the scenario reader skips.
    int fail(std::int64_t event, const std::string& what) {
        std::filesystem::path file = options_.replayOut;
        if (file.empty()) {
            file = std::filesystem::temp_directory_path() /
                   ("routeline-monkey-" + std::to_string(options_.seed) + ".scn");
        }
        std::ofstream scn(file);
        const std::string state = play_->checks() ? play_->checks()->describe() : std::string();
        scn << "# The monkey's run with seed " << options_.seed << ", up to event " << event
            << ", where an invariant broke:\n# " << what << "\n# The game then: " << state << "\n";
        for (const auto& l : play_->lines()) {
            scn << l << "\n";
        }
        out_ << "monkey: seed " << options_.seed << ", event " << event << ": " << what << "\n";
        out_ << "monkey: the game then: " << state << "\n";
        out_ << "monkey: the events so far are in " << file.string() << " (routeline sim " << file.string()
             << " plays them again)\n";
        return 1;
    }

    // Valid only once run() has made play_.
    GameHost& host() { return play_->host(); }

    MonkeyOptions options_;
    // Every draw moves this on, so adding, dropping or reordering one changes the later events of
    // a seed. The standard doesn't fix what the distributions return, so another standard library
    // may play a seed differently.
    std::mt19937_64 rng_;
    std::ostream& out_;
    std::unique_ptr<CheckedPlay> play_;
    std::set<std::string> keysDown_;
    bool background_ = false;
};

} // namespace

int runMonkey(const MonkeyOptions& options) {
    if (options.events < 0) {
        (options.out ? *options.out : std::cout) << "monkey: --events must be 0 or more\n";
        return 2;
    }
    // Asked before `play`, since shrinking reads its scenario from `play` as well and would
    // otherwise only play it.
    if (options.shrink) {
        return shrinkMonkeyScenario(options);
    }
    if (!options.play.empty()) {
        return playMonkeyScenario(options);
    }
    Monkey monkey(options);
    return monkey.run();
}

} // namespace app
