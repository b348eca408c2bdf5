#include "check/DrivingSceneCheck.h"

#include "backends/physics/BusModel.h"
#include "backends/physics/BusVehicle.h"
#include "driving/Gameplay.h"
#include "driving/Sitting_Script.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/CapsuleCollider.h"
#include "rl/physics/SphereCollider.h"
#include "rl/render/MaterialLibrary.h"
#include "rl/scenedata/SceneIndex.h"
#include "rl/scenedata/SceneLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace app {

namespace {

constexpr const char* kDrivingScene = "GameScene";
constexpr const char* kHolder = "DrivingSceneCheck";
// Touching is not overlapping: a bus flush against a wall, or standing on a kerb, is fine.
constexpr float kTouch = 0.02f;

// A box in the world: its centre, its three unit axes and its half sizes along them.
struct Box {
    rl::Vec3 center;
    std::array<rl::Vec3, 3> axis;
    rl::Vec3 half;
};

float component(const rl::Vec3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

Box boxOf(const rl::Transform& t, const rl::Vec3& center, const rl::Vec3& size) {
    const rl::Vec3 s = t.lossyScale();
    const rl::Quat r = t.rotation();
    Box b;
    b.center = t.transformPoint(center);
    b.axis = {r * rl::Vec3{1, 0, 0}, r * rl::Vec3{0, 1, 0}, r * rl::Vec3{0, 0, 1}};
    b.half = {std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2, std::fabs(size.z * s.z) / 2};
    return b;
}

// Half the extent of a box along a unit direction.
float reach(const Box& b, const rl::Vec3& d) {
    float r = 0;
    for (int i = 0; i < 3; ++i) {
        r += component(b.half, i) * std::fabs(rl::dot(b.axis[static_cast<std::size_t>(i)], d));
    }
    return r;
}

// The separating-axis test of two boxes: they overlap by more than a touch on every axis.
bool overlap(const Box& a, const Box& b) {
    std::vector<rl::Vec3> axes(a.axis.begin(), a.axis.end());
    axes.insert(axes.end(), b.axis.begin(), b.axis.end());
    for (const rl::Vec3& u : a.axis) {
        for (const rl::Vec3& v : b.axis) {
            const rl::Vec3 c = rl::cross(u, v);
            if (c.sqrLength() > 1e-6f) {
                axes.push_back(c * (1.0f / std::sqrt(c.sqrLength())));
            }
        }
    }
    const rl::Vec3 between = b.center - a.center;
    for (const rl::Vec3& d : axes) {
        if (std::fabs(rl::dot(between, d)) >= reach(a, d) + reach(b, d) - kTouch) {
            return false;
        }
    }
    return true;
}

bool overlapSphere(const Box& a, const rl::Vec3& center, float radius) {
    const rl::Vec3 d = center - a.center;
    rl::Vec3 nearest = a.center;
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const float along = std::clamp(rl::dot(d, a.axis[k]), -component(a.half, i), component(a.half, i));
        nearest = nearest + a.axis[k] * along;
    }
    const float r = radius - kTouch;
    return r > 0 && (center - nearest).sqrLength() < r * r;
}

// Does the collider, as placed, overlap the box?
bool collides(const rl::Collider& c, const Box& bus) {
    const rl::Transform& t = c.transform();
    if (const auto* box = dynamic_cast<const rl::BoxCollider*>(&c)) {
        return overlap(bus, boxOf(t, box->center, box->size));
    }
    const rl::Vec3 s = t.lossyScale();
    const float grow = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (const auto* sphere = dynamic_cast<const rl::SphereCollider*>(&c)) {
        return overlapSphere(bus, t.transformPoint(sphere->center), sphere->radius * grow);
    }
    if (const auto* capsule = dynamic_cast<const rl::CapsuleCollider*>(&c)) {
        // The box round the capsule: a little more than the capsule, never less.
        const float d = 2 * capsule->radius;
        rl::Vec3 size{d, d, d};
        const float length = std::max(capsule->height, d);
        (capsule->direction == 0 ? size.x : capsule->direction == 2 ? size.z : size.y) = length;
        return overlap(bus, boxOf(t, capsule->center, size));
    }
    return false;
}

bool isUnder(const rl::GameObject* o, const rl::GameObject* ancestor) {
    for (; o; o = o->parent()) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

// The object's path in the scene, as scene data writes it.
std::string pathOf(const rl::GameObject& o) {
    const std::string p = o.path();
    const std::string prefix = std::string(kHolder) + "/";
    return "/" + (p.starts_with(prefix) ? p.substr(prefix.size()) : p);
}

std::string place(const rl::Vec3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return text;
}

// Whether the collider is there while the scene plays: it is enabled and every object from its own up
// to the top of the scene is on, except `root` and what is above it (a level root, which the level
// controller switches on itself).
bool liveWith(const rl::Component& c, const rl::GameObject* holder, const rl::GameObject* root) {
    if (!c.enabled()) {
        return false;
    }
    for (const rl::GameObject* o = c.gameObject(); o && o != holder; o = o->parent()) {
        if (o == root) {
            return true;
        }
        if (!o->activeSelf()) {
            return false;
        }
    }
    return true;
}

// The largest bus the level controller may drive, from its wheels' clearance to its roof.
struct BusSize {
    float length = 0;
    float width = 0;
    float height = 0;
    float clearance = 0;
};

BusSize busSize(const game::Gameplay& g) {
    BusSize size;
    for (const auto& ref : g.players) {
        const rl::GameObject* bus = ref.get();
        const auto* vehicle = bus ? bus->GetComponent<backends::BusVehicle>() : nullptr;
        if (!vehicle) {
            continue;
        }
        backends::BusModel m;
        if (!vehicle->customStats) {
            m = backends::busModels()[static_cast<std::size_t>(
                std::clamp(vehicle->model, 0, backends::kBusModelCount - 1))];
        } else {
            m.length = vehicle->length;
            m.width = vehicle->width;
            m.height = vehicle->height;
        }
        size.length = std::max(size.length, m.length);
        size.width = std::max(size.width, m.width);
        size.height = std::max(size.height, m.height);
        size.clearance = std::max(size.clearance, m.groundClearance());
    }
    return size;
}

// The bus standing at a point: its origin on the ground below its middle, facing the point's way.
Box busAt(const rl::Transform& at, const BusSize& size) {
    const rl::Quat r = at.rotation();
    Box b;
    const float tall = std::max(size.height - size.clearance, 0.1f);
    b.center = at.position() + r * rl::Vec3{0, size.clearance + tall / 2, 0};
    b.axis = {r * rl::Vec3{1, 0, 0}, r * rl::Vec3{0, 1, 0}, r * rl::Vec3{0, 0, 1}};
    b.half = {size.width / 2, tall / 2, size.length / 2};
    return b;
}

struct Spot {
    const rl::GameObject* at;
    std::string use; // how the game uses it, for the message
};

class Checker {
public:
    Checker(std::string file, const rl::GameObject* holder, std::vector<std::string>& errors)
        : file_(std::move(file)), holder_(holder), errors_(errors) {}

    void skipButtons(const game::Gameplay& g, const std::vector<game::Sitting_Script*>& stops) {
        const std::pair<const char*, const rl::GameObject*> panels[] = {
            {"GameplayPanel", g.GameplayPanel.get()}, {"missionPanel", g.missionPanel.get()},
            {"signMessage", g.signMessage.get()},     {"pausePanel", g.pausePanel.get()},
            {"failPanel", g.failPanel.get()},         {"completePanel", g.completePanel.get()},
        };
        for (const game::Sitting_Script* stop : stops) {
            const rl::GameObject* button = stop->canskip_obj.get();
            if (!button) {
                continue;
            }
            for (const auto& [field, panel] : panels) {
                if (!panel || !isUnder(button, panel)) {
                    continue;
                }
                const bool hiddenByTheStop = panel == g.GameplayPanel.get();
                report(*stop->gameObject(),
                       "Sitting_Script.canskip_obj: '" + pathOf(*button) + "' is under '" + pathOf(*panel) +
                           "' (Gameplay." + field + "), which " +
                           (hiddenByTheStop ? "the stop hides while the passengers board"
                                            : "is hidden while the bus is driven") +
                           ": the skip button could never be pressed; put it beside the panels");
                break;
            }
        }
    }

    void spawns(const game::Gameplay& g, const std::vector<rl::Collider*>& colliders) {
        const BusSize size = busSize(g);
        if (size.length <= 0) {
            return;
        }
        std::vector<Spot> starts;
        for (std::size_t i = 0; i < g._start_pos.size() && i < 4; ++i) {
            if (const rl::GameObject* o = g._start_pos[i].get()) {
                starts.push_back({o, "Gameplay._start_pos[" + std::to_string(i) + "]"});
            }
        }
        std::vector<Spot> parked;
        if (const rl::GameObject* o = g.park_pos.get()) {
            parked.push_back({o, "Gameplay.park_pos"});
        }
        std::vector<Spot> buses;
        for (std::size_t i = 0; i < g.players.size(); ++i) {
            if (const rl::GameObject* o = g.players[i].get()) {
                buses.push_back({o, "the place of Gameplay.players[" + std::to_string(i) + "]"});
            }
        }
        std::vector<const rl::GameObject*> roots;
        for (const auto* list : {&g.levels, &g.levels2}) {
            for (const auto& r : *list) {
                if (r.get()) {
                    roots.push_back(r.get());
                }
            }
        }
        // What stands whatever level is on (free drive has nothing else) against every place a bus is
        // put; then what each level adds against the places its track uses.
        std::vector<Spot> all = starts;
        all.insert(all.end(), parked.begin(), parked.end());
        all.insert(all.end(), buses.begin(), buses.end());
        check(all, size, colliders, g, roots, nullptr, "");
        for (std::size_t i = 0; i < g.levels.size(); ++i) {
            if (const rl::GameObject* root = g.levels[i].get()) {
                check(starts, size, colliders, g, roots, root, " in career level " + std::to_string(i + 1));
            }
        }
        std::vector<Spot> freeTrack = parked;
        freeTrack.insert(freeTrack.end(), buses.begin(), buses.end());
        for (std::size_t i = 0; i < g.levels2.size(); ++i) {
            if (const rl::GameObject* root = g.levels2[i].get()) {
                check(freeTrack, size, colliders, g, roots, root,
                      " in free-mode level " + std::to_string(i + 1));
            }
        }
    }

private:
    void check(const std::vector<Spot>& spots, const BusSize& size,
               const std::vector<rl::Collider*>& colliders, const game::Gameplay& g,
               const std::vector<const rl::GameObject*>& roots, const rl::GameObject* level,
               const std::string& when) {
        for (const Spot& spot : spots) {
            const Box bus = busAt(spot.at->transform(), size);
            for (const rl::Collider* c : colliders) {
                const rl::GameObject* o = c->gameObject();
                // With a level: only what that level adds. Without: only what is there in any level.
                const bool inALevel = std::any_of(roots.begin(), roots.end(),
                                                  [&](const rl::GameObject* r) { return isUnder(o, r); });
                const bool wanted = level ? isUnder(o, level) : !inALevel;
                const bool aBus = std::any_of(g.players.begin(), g.players.end(),
                                              [&](const auto& p) { return p.get() && isUnder(o, p.get()); });
                if (!wanted || aBus || !liveWith(*c, holder_, level) || !collides(*c, bus)) {
                    continue;
                }
                report(*spot.at, "the bus " + spot.use + " puts at " +
                                     place(spot.at->transform().position()) + " would stand inside the " +
                                     c->className() + " of '" + pathOf(*o) + "'" + when +
                                     "; move the point clear of it");
                break;
            }
        }
    }

    void report(const rl::GameObject& o, const std::string& what) {
        const std::string line = file_ + ": " + pathOf(o) + ": " + what;
        if (std::find(errors_.begin(), errors_.end(), line) == errors_.end()) {
            errors_.push_back(line);
        }
    }

    std::string file_;
    const rl::GameObject* holder_;
    std::vector<std::string>& errors_;
};

} // namespace

std::vector<std::string> checkDrivingScene(const std::filesystem::path& contentDir) {
    std::vector<std::string> errors;
    std::vector<std::string> indexErrors;
    std::string file;
    for (const rl::SceneIndexEntry& e : rl::readSceneIndex(contentDir, indexErrors)) {
        if (e.name == kDrivingScene) {
            file = e.file;
        }
    }
    if (file.empty()) {
        return errors;
    }
    rl::World world;
    rl::Resources& resources = world.facilities().resources;
    makeGameAssets(resources);
    errors = rl::loadMaterialLibrary(resources, contentDir / "materials.json");
    // Every level made with the scene: each is looked at on its own below.
    const rl::SceneData data =
        rl::SceneLoader(contentDir, &resources, rl::SceneLoader::LaterIncludes::Now).readScene(file);
    if (!data.ok()) {
        // The data check tells these too; they are given here as well, so that nothing is passed
        // unchecked.
        for (const std::string& e : data.errors()) {
            errors.push_back(e);
        }
        return errors;
    }
    // Made under an object that stays off, nothing wakes: the scene is only looked at.
    rl::GameObject* holder = world.createObject(kHolder);
    holder->SetActive(false);
    data.build(world, holder);

    std::vector<game::Gameplay*> controllers;
    std::vector<game::Sitting_Script*> stops;
    std::vector<rl::Collider*> colliders;
    const std::function<void(rl::GameObject&)> collect = [&](rl::GameObject& o) {
        for (auto* g : o.GetComponents<game::Gameplay>()) {
            controllers.push_back(g);
        }
        for (auto* s : o.GetComponents<game::Sitting_Script>()) {
            stops.push_back(s);
        }
        for (auto* c : o.GetComponents<rl::Collider>()) {
            if (!c->isTrigger) {
                colliders.push_back(c);
            }
        }
        for (rl::GameObject* child : o.children()) {
            collect(*child);
        }
    };
    collect(*holder);
    Checker checker(file, holder, errors);
    for (const game::Gameplay* g : controllers) {
        checker.skipButtons(*g, stops);
        checker.spawns(*g, colliders);
    }
    world.destroy(holder);
    return errors;
}

} // namespace app
