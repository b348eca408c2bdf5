#include "autoplay/Autoplay.h"

#include "GameClasses.h"
#include "driving/Autopilot.h"
#include "driving/DropPoint.h"
#include "driving/Droping_Script.h"
#include "driving/FreeDriveStart.h"
#include "driving/Gameplay.h"
#include "driving/PickPoint.h"
#include "driving/RuleVerdicts.h"
#include "driving/Sitting_Script.h"
#include "game/platform/CarController.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "menus/MenuManager.h"
#include "replay/ReplayRecorder.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/Scene.h"
#include "rl/World.h"
#include "rl/anim/Animator.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/ui/Button.h"
#include "rl/ui/Pointer.h"
#include "rl/ui/Text.h"
#include "state/SavedKeys.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

namespace app {

namespace {

constexpr int kLevelsPerTrack = 20;
// Real time after the result: the completion pays 3 s later, after the interstitial that may cover it.
constexpr double kSettleSeconds = 10.0;
// The longest a completed run waits for its payout (real time): the 3 s of the level, and an
// interstitial shown over it, which holds the game in the background while it is up.
constexpr double kPayoutLimitSeconds = 30.0;

std::string stamp(const rl::World& w) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "[%lld] %.2f s: ", static_cast<long long>(w.time().frameCount),
                  w.time().time);
    return buf;
}

bool shown(const rl::Ref<rl::GameObject>& panel) {
    const rl::GameObject* o = panel.get();
    return o && o->activeInHierarchy();
}

bool isStop(const rl::Component* c) {
    return dynamic_cast<const game::PickPoint*>(c) || dynamic_cast<const game::Sitting_Script*>(c) ||
           dynamic_cast<const game::Droping_Script*>(c) || dynamic_cast<const game::DropPoint*>(c);
}

std::string describePoint(const rl::Component& c) {
    return (c.classInfo() ? c.classInfo()->name : std::string("route point")) + " '" +
           c.gameObject()->name() + "'";
}

// What the notification banner says: the first label on it or under it.
std::string bannerText(const game::Gameplay& level) {
    const rl::Animator* banner = level.Notification.get();
    if (!banner) {
        return {};
    }
    if (const auto* label = banner->gameObject()->GetComponentInChildren<rl::ui::Text>(true)) {
        return label->text;
    }
    return {};
}

// Runs frames until the control at the path is up (active, interactable, the game in the foreground)
// and taps it. False when it doesn't come up within the time.
bool tapWhenReady(rl::World& world, const std::string& path, double seconds) {
    const double until = world.time().unscaledTime + seconds;
    while (world.time().unscaledTime < until) {
        rl::GameObject* o = world.find(path);
        const rl::ui::Button* button = o ? o->GetComponent<rl::ui::Button>() : nullptr;
        if (o && !world.applicationPaused() && (!button || button->interactable)) {
            return rl::ui::tap(*o).reached;
        }
        world.frame();
    }
    return false;
}

// The season buttons of the menu's free drive, by start: day, night, snow, autumn.
constexpr const char* kSeasonButtons[] = {"Canvas/EnvrPanel/Day", "Canvas/EnvrPanel/Night",
                                          "Canvas/EnvrPanel/Snow", "Canvas/EnvrPanel/Autumn"};

// From the first scene to the chosen level's driving scene, through the menus; for free drive, through
// the season's button, after which the game puts the bus at that season's start itself.
bool throughTheMenus(rl::World& world, const AutoplayOptions& options, std::ostream& out) {
    char level[8];
    std::snprintf(level, sizeof level, "%02d", options.level);
    std::vector<std::string> taps = {"Canvas/Privacy/Submit", "Canvas/MainPanel/Play"};
    if (options.freeDrive) {
        taps.push_back("Canvas/ModePanel/FreeDrive");
        taps.push_back(kSeasonButtons[options.level - 1]);
    } else {
        taps.push_back(options.career ? "Canvas/ModePanel/Career" : "Canvas/ModePanel/Signs");
        taps.push_back((options.career ? "Canvas/levelPanel/Levels/Level" : "Canvas/SignMode/Levels/Level") +
                       std::string(level));
    }
    for (const std::string& path : taps) {
        if (!tapWhenReady(world, path, 60)) {
            out << stamp(world) << "'" << path << "' did not come up to be tapped\n";
            return false;
        }
        out << stamp(world) << "tapped " << path << "\n";
    }
    for (int i = 0; i < 60 * 60; ++i) {
        const rl::Scene* scene = world.activeScene();
        if (scene && scene->name() == "GameScene" && game::Gameplay::instance.get()) {
            return true;
        }
        world.frame();
    }
    out << stamp(world) << "the driving scene did not come\n";
    return false;
}

} // namespace

int runAutoplay(const AutoplayOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    const int levels = options.freeDrive ? 4 : kLevelsPerTrack;
    if (options.level < 1 || options.level > levels) {
        out << "autoplay: --level must be from 1 to " << levels << ", got " << options.level << "\n";
        return 2;
    }
    auto sink = std::make_shared<rl::TimelineSink>(out);
    rl::logger().addSink(sink);
    struct Unhook {
        std::shared_ptr<rl::TimelineSink> s;
        ~Unhook() { rl::logger().removeSink(s); }
    } unhook{sink};

    HostOptions ho;
    ho.dataDir = options.dataDir;
    ho.throwawaySaves = options.throwawaySaves;
    ho.contentDir = options.contentDir;
    ho.seed = options.seed;
    ho.adsSandbox = options.adsSandbox;
    ho.remoteConfig = options.remoteConfig;
    ho.probeUrl = options.probeUrl;
    GameHost host(ho);

    // The play selection, as the menu leaves it.
    game::resetProcessState();
    const std::string what = options.freeDrive ? "free drive start " + std::to_string(options.level)
                                               : std::string(options.career ? "career" : "free-mode") +
                                                     " level " + std::to_string(options.level);
    if (!options.fromStart) {
        if (options.freeDrive) {
            game::MenuManager::envrmode = true;
        } else {
            game::MenuManager::CareerMode = options.career;
            game::MenuManager::FreeMode = !options.career;
            (options.career ? game::MenuManager::LevelNum : game::MenuManager::LevelNum2) = options.level - 1;
        }
    }
    out << "autoplay: " << what << (options.breakRules ? ", breaking the rules" : "") << "\n";
    if (options.freeDrive && options.level > 1 && !options.fromStart && !options.recordTo.empty()) {
        // Started straight in the driving scene, the bus is put at the start by a call no recording
        // holds; from the first scene the menu's season puts it there, as for a player.
        out << "autoplay: a free drive from start " << options.level
            << " is recorded from the first scene only: add --from-start\n";
        return 2;
    }
    ReplayRecorder recorder;
    if (!options.recordTo.empty()) {
        std::string error;
        if (!recorder.begin(options.recordTo,
                            ReplayRecorder::describeRun(host, options.fromStart ? "" : "GameScene"),
                            host.createWorld(), error)) {
            out << "autoplay: " << error << "\n";
            return 2;
        }
    }
    struct Finish {
        ReplayRecorder& recorder;
        GameHost& host;
        ~Finish() { recorder.finish(host); }
    } finish{recorder, host};
    if (!(options.fromStart ? host.startFirstScene() : host.startScene("GameScene"))) {
        out << "autoplay: the " << (options.fromStart ? "first" : "driving") << " scene could not be built\n";
        return 1;
    }
    rl::World& world = *host.world();
    if (options.fromStart && !throughTheMenus(world, options, out)) {
        return 1;
    }
    world.frame(); // the level controller's first run: the level and the bus come on

    game::Gameplay* level = game::Gameplay::instance.get();
    game::CarController* bus = game::VehicleSettings::instance().activePlayerVehicle();
    if (!level || !bus) {
        out << "autoplay: the driving scene has no " << (level ? "bus" : "level controller") << "\n";
        return 1;
    }
    const double timeLimit = options.freeDrive ? options.freeDriveSeconds : options.timeLimitSeconds;
    if (options.freeDrive) {
        game::FreeDriveStart* start = game::FreeDriveStart::instance.get();
        if (!start) {
            out << "autoplay: the driving scene has no free-drive start\n";
            return 1;
        }
        if (!options.fromStart) { // through the menus, the season's button has put it there
            start->PlaceBus(options.level - 1);
        }
    } else if (!game::Autopilot::activeRoutePoint()) {
        out << "autoplay: " << what << " has no route\n";
        return 1;
    }
    // As a player: skip the intro, close the briefing, start the engine.
    if (recorder.recording()) {
        std::vector<const char*> buttons = {"SkipBtn", "Canvas/MissionPanel/StartBtn", "EngineBtn"};
        if (options.freeDrive) {
            buttons = {"EngineBtn"};
        }
        for (const char* button : buttons) {
            if (!tapWhenReady(world, button, 10)) {
                out << "autoplay: the driving screen has no " << button << " to tap\n";
                return 1;
            }
        }
    } else {
        if (!options.freeDrive) {
            level->skipAnimation();
            level->StartGame();
        }
        level->EngineOn();
    }
    auto* pilot = bus->gameObject()->AddComponent<game::Autopilot>();
    pilot->breakRules = options.breakRules;
    pilot->setThroughInput(recorder.recording());

    // The level's passengers: one gets on the bus when its object goes, off when it comes.
    struct Walker {
        rl::Ref<rl::GameObject> object;
        bool active;
    };
    std::vector<Walker> walkers;
    int waiting = 0; // passengers at the boarding stops
    if (rl::GameObject* root = game::Autopilot::activeLevelRoot()) {
        for (const rl::NavMeshAgent* agent : root->GetComponentsInChildren<rl::NavMeshAgent>(true)) {
            walkers.push_back(
                {rl::Ref<rl::GameObject>(agent->gameObject()), agent->gameObject()->activeInHierarchy()});
        }
        for (const game::Sitting_Script* stop : root->GetComponentsInChildren<game::Sitting_Script>(true)) {
            waiting += static_cast<int>(stop->Passengers.size());
        }
    }
    int stops = 0, boarded = 0, alighted = 0, kept = 0, broken = 0;
    double distance = 0;
    rl::Vec3 last = bus->transform().position();

    const rl::Component* current = nullptr;
    bool currentIsStop = false;
    std::string currentName;
    bool bannerUp = false;
    std::string bannerLast;
    int result = -1;
    while (world.time().time < timeLimit) {
        world.frame();
        level = game::Gameplay::instance.get();
        if (!level) {
            out << stamp(world) << "the level controller is gone\n";
            break;
        }
        if (game::CarController* car = game::VehicleSettings::instance().activePlayerVehicle()) {
            const rl::Vec3 now = car->transform().position();
            const rl::Vec3 step = now - last;
            const float metres = std::sqrt(step.x * step.x + step.z * step.z);
            if (metres < 3.0f) { // a stop putting the bus at the kerb is no drive
                distance += static_cast<double>(metres);
            }
            last = now;
        }
        const rl::Component* point = game::Autopilot::activeRoutePoint();
        if (point != current) {
            if (current) {
                out << stamp(world) << "reached " << currentName << "\n";
                stops += currentIsStop ? 1 : 0;
            }
            currentIsStop = isStop(point);
            current = point;
            currentName = point ? describePoint(*point) : std::string();
        }
        for (Walker& w : walkers) {
            const rl::GameObject* o = w.object.get();
            const bool active = o && o->activeInHierarchy();
            if (o && active != w.active) {
                out << stamp(world) << "passenger '" << o->name() << "' " << (active ? "gets off" : "gets on")
                    << "\n";
                (active ? alighted : boarded) += 1;
            }
            w.active = active;
        }
        const bool up = level->Notification.get() && level->Notification->GetBool("show");
        // A banner that comes up, or one that is still up and gets a new text (a second verdict
        // within its 2 s).
        const std::string text = up ? bannerText(*level) : std::string();
        if (up && (!bannerUp || text != bannerLast)) {
            out << stamp(world) << "banner: " << text << "\n";
            kept += (text == game::kRuleFollowed || text == game::kSignalFollowed) ? 1 : 0;
            broken += (text == game::kRuleBroken || text == game::kSignalBroken) ? 1 : 0;
        }
        bannerUp = up;
        bannerLast = text;
        if (shown(level->completePanel)) {
            if (current) {
                out << stamp(world) << "reached " << currentName << "\n";
                stops += currentIsStop ? 1 : 0;
            }
            out << stamp(world) << "level complete\n";
            result = 0;
            break;
        }
        if (shown(level->failPanel)) {
            out << stamp(world) << "level failed\n";
            result = 1;
            break;
        }
    }
    std::string outcome = result == 0 ? "complete" : "failed";
    if (result < 0 && options.freeDrive) {
        out << stamp(world) << "drove " << static_cast<int>(distance) << " m\n";
        outcome = "drove";
        result = 0;
    } else if (result < 0) {
        out << stamp(world) << "out of time: neither complete nor failed after " << timeLimit << " s\n";
        outcome = "out-of-time";
        result = 1;
    }
    if (options.summary) {
        char buf[256];
        std::snprintf(
            buf, sizeof buf,
            "summary: outcome=%s time=%.1f distance=%.0f stops=%d boarded=%d waiting=%d alighted=%d "
            "kept=%d broken=%d\n",
            outcome.c_str(), world.time().time, distance, stops, boarded, waiting, alighted, kept, broken);
        out << buf;
    }
    if (result == 0) {
        // The completion pays 3 s of real time after the panel, as the player sees the cash go up;
        // the run goes on to the payout so that what the level earned is seen.
        const int cashBefore = host.store().GetInt(game::keys::cash);
        const double start = world.time().unscaledTime;
        while (host.store().GetInt(game::keys::cash) == cashBefore &&
               world.time().unscaledTime - start < kPayoutLimitSeconds) {
            world.frame();
        }
        const int earned = host.store().GetInt(game::keys::cash) - cashBefore;
        out << stamp(world)
            << (earned != 0 ? "payout: cash " + std::string(earned > 0 ? "+" : "") + std::to_string(earned)
                            : std::string("no payout"))
            << "\n";
    }
    if (recorder.recording()) {
        // A recording goes on until the level has paid out and saved the progress.
        world.runSeconds(kSettleSeconds);
    }
    out << "saved:";
    for (const char* key : {game::keys::cash, game::keys::levels, game::keys::levels_career,
                            game::keys::levels2, game::keys::levels_free}) {
        out << " " << key << "=" << host.store().GetInt(key);
    }
    out << "\n";
    return result;
}

} // namespace app
