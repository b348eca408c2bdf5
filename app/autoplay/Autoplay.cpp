#include "autoplay/Autoplay.h"

#include "driving/Autopilot.h"
#include "driving/Gameplay.h"
#include "game/platform/CarController.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "menus/MenuManager.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"
#include "rl/anim/Animator.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/ui/Text.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace app {

namespace {

constexpr int kLevelsPerTrack = 20;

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

} // namespace

int runAutoplay(const AutoplayOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    if (options.level < 1 || options.level > kLevelsPerTrack) {
        out << "autoplay: --level must be from 1 to " << kLevelsPerTrack << ", got " << options.level << "\n";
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
    ho.contentDir = options.contentDir;
    ho.seed = options.seed;
    ho.adsSandbox = options.adsSandbox;
    GameHost host(ho);
    game::VehicleSettings::instance().reset();

    // The play selection, as the menu leaves it.
    game::MenuManager::resetPlaySelection();
    game::MenuManager::CareerMode = options.career;
    game::MenuManager::FreeMode = !options.career;
    if (options.career) {
        game::MenuManager::LevelNum = options.level - 1;
    } else {
        game::MenuManager::LevelNum2 = options.level - 1;
    }
    out << "autoplay: " << (options.career ? "career" : "free-mode") << " level " << options.level
        << (options.breakRules ? ", breaking the rules" : "") << "\n";
    if (!host.startScene("GameScene")) {
        out << "autoplay: the driving scene could not be built\n";
        return 1;
    }
    rl::World& world = *host.world();
    world.frame(); // the level controller's first run: the level and the bus come on

    game::Gameplay* level = game::Gameplay::instance.get();
    game::CarController* bus = game::VehicleSettings::instance().activePlayerVehicle();
    if (!level || !bus) {
        out << "autoplay: the driving scene has no " << (level ? "bus" : "level controller") << "\n";
        return 1;
    }
    // As a player: skip the intro, close the briefing, start the engine.
    level->skipAnimation();
    level->StartGame();
    level->EngineOn();
    auto* pilot = bus->gameObject()->AddComponent<game::Autopilot>();
    pilot->breakRules = options.breakRules;

    // The level's passengers: one gets on the bus when its object goes, off when it comes.
    struct Walker {
        rl::Ref<rl::GameObject> object;
        bool active;
    };
    std::vector<Walker> walkers;
    if (rl::GameObject* root = game::Autopilot::activeLevelRoot()) {
        for (const rl::NavMeshAgent* agent : root->GetComponentsInChildren<rl::NavMeshAgent>(true)) {
            walkers.push_back(
                {rl::Ref<rl::GameObject>(agent->gameObject()), agent->gameObject()->activeInHierarchy()});
        }
    }

    const rl::Component* current = nullptr;
    std::string currentName;
    bool bannerUp = false;
    int result = -1;
    while (world.time().time < options.timeLimitSeconds) {
        world.frame();
        level = game::Gameplay::instance.get();
        if (!level) {
            out << stamp(world) << "the level controller is gone\n";
            break;
        }
        const rl::Component* point = game::Autopilot::activeRoutePoint();
        if (point != current) {
            if (current) {
                out << stamp(world) << "reached " << currentName << "\n";
            }
            current = point;
            currentName = point ? describePoint(*point) : std::string();
        }
        for (Walker& w : walkers) {
            const rl::GameObject* o = w.object.get();
            const bool active = o && o->activeInHierarchy();
            if (o && active != w.active) {
                out << stamp(world) << "passenger '" << o->name() << "' " << (active ? "gets off" : "gets on")
                    << "\n";
            }
            w.active = active;
        }
        const bool up = level->Notification.get() && level->Notification->GetBool("show");
        if (up && !bannerUp) {
            out << stamp(world) << "banner: " << bannerText(*level) << "\n";
        }
        bannerUp = up;
        if (shown(level->completePanel)) {
            if (current) {
                out << stamp(world) << "reached " << currentName << "\n";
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
    if (result < 0) {
        out << stamp(world) << "out of time: neither complete nor failed after " << options.timeLimitSeconds
            << " s\n";
        result = 1;
    }
    return result;
}

} // namespace app
