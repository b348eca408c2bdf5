/*
 * Builds the driving scene once over a temporary save folder and inspects its levels as data,
 * without playing them, gathering one line of text per problem. The contents of the levels are
 * read in first, since their objects can be found only after that; then the roads of the whole
 * scene are listed, and then the career roots and the free-mode roots are gone through in turn.
 * For each root the route points are collected, the NextPoint links followed, positions tested
 * against roads and driving line, and walking paths asked of the navigation. A failure while
 * setting up returns at once with a single error.
 */
#include "autoplay/LevelCheck.h"

#include "GameClasses.h"
#include "driving/CheckPoint.h"
#include "driving/DrivingLine.h"
#include "driving/DropPoint.h"
#include "driving/Droping_Script.h"
#include "driving/FinishPoint.h"
#include "driving/Gameplay.h"
#include "driving/PickPoint.h"
#include "driving/RoadSign.h"
#include "driving/Sitting_Script.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "menus/MenuManager.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/nav/Navigation.h"
#include "rl/physics/BoxCollider.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace app {

namespace {

// Built from the object upwards, each name going in front of what is there: Stop under Level under
// Root gives "/Root/Level/Stop". A null object gives an empty path.
std::string pathOf(const rl::GameObject* o) {
    std::string path;
    for (; o; o = o->parent()) {
        path = "/" + o->name() + path;
    }
    return path;
}

// Depth first, each object before its children, appended to whatever the list already holds.
// pointUnder relies on this order to find a point on the object itself before one below it.
void collect(rl::GameObject* o, std::vector<rl::GameObject*>& out) {
    out.push_back(o);
    for (rl::GameObject* c : o->children()) {
        collect(c, out);
    }
}

// The first match in component order wins, so an object counts as one route point at most. A new
// kind of point has to be added here, in nextOf if it leads on, and in endsLevel if it can close a
// route.
rl::Component* routePointOf(rl::GameObject& o) {
    for (const auto& c : o.components()) {
        rl::Component* p = c.get();
        if (dynamic_cast<game::CheckPoint*>(p) || dynamic_cast<game::PickPoint*>(p) ||
            dynamic_cast<game::Sitting_Script*>(p) || dynamic_cast<game::Droping_Script*>(p) ||
            dynamic_cast<game::DropPoint*>(p) || dynamic_cast<game::FinishPoint*>(p)) {
            return p;
        }
    }
    return nullptr;
}

// A Droping_Script closes the route only when IsLast is set, otherwise its NextPoint has to lead
// on. A DropPoint or FinishPoint closes it whatever its fields say.
bool endsLevel(const rl::Component* p) {
    if (const auto* drop = dynamic_cast<const game::Droping_Script*>(p)) {
        return drop->IsLast;
    }
    return dynamic_cast<const game::DropPoint*>(p) || dynamic_cast<const game::FinishPoint*>(p);
}

// DropPoint and FinishPoint fall through to null, which the chain walk never meets because it asks
// endsLevel first. For the other four kinds null means that NextPoint is empty.
rl::GameObject* nextOf(rl::Component* p) {
    if (auto* c = dynamic_cast<game::CheckPoint*>(p)) {
        return c->NextPoint.get();
    }
    if (auto* c = dynamic_cast<game::PickPoint*>(p)) {
        return c->NextPoint.get();
    }
    if (auto* c = dynamic_cast<game::Sitting_Script*>(p)) {
        return c->NextPoint.get();
    }
    if (auto* c = dynamic_cast<game::Droping_Script*>(p)) {
        return c->NextPoint.get();
    }
    return nullptr;
}

// Switched on from the start: the object and everything above it up to the level root.
bool onFromStart(const rl::GameObject* o, const rl::GameObject* root) {
    // The loop stops before it looks at the root, so a level that is itself switched off can still
    // have a first point. With Root/Stops/A, A counts only if A and Stops both have their own
    // switch on.
    for (; o && o != root; o = o->parent()) {
        if (!o->activeSelf()) {
            return false;
        }
    }
    return true;
}

// The route point an object that a NextPoint names holds: on it, or below it.
rl::Component* pointUnder(rl::GameObject* o) {
    // Null is accepted, so an empty NextPoint can be passed straight in and comes out as no point.
    if (!o) {
        return nullptr;
    }
    std::vector<rl::GameObject*> all;
    collect(o, all);
    for (rl::GameObject* x : all) {
        if (rl::Component* p = routePointOf(*x)) {
            return p;
        }
    }
    return nullptr;
}

bool insideFootprint(const rl::GameObject& o, const rl::BoxCollider& box, const rl::Vec3& p) {
    // The point is taken into the object's own space, so a turned road is tested along its own
    // sides. Half the size is the reach from the centre: a box of 10 by 2 by 40 takes x up to 5.01
    // and z up to 20.01 either way, and y from -4 to 4. The slack of 3 in height lets a point
    // hover over a thin road slab and still count.
    const rl::Vec3 local = o.transform().inverseTransformPoint(p) - box.center;
    return std::fabs(local.x) <= box.size.x * 0.5f + 0.01f &&
           std::fabs(local.z) <= box.size.z * 0.5f + 0.01f && local.y <= box.size.y * 0.5f + 3.0f &&
           local.y >= -box.size.y * 0.5f - 3.0f;
}

} // namespace

std::vector<std::string> checkLevels(const std::filesystem::path& contentDir) {
    std::vector<std::string> errors;
    // mkdtemp writes the chosen name over the six X in this same string, so dir names a real
    // folder only after the call.
    std::string dir = (std::filesystem::temp_directory_path() / "routeline-check-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        return {"can't make a save folder to check the levels in"};
    }
    // Declared before the host and so destroyed after it: the folder goes only when the host is
    // done with it. The error_code form keeps a failed removal from throwing out of the
    // destructor.
    struct Cleanup {
        std::string d;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    } cleanup{dir};
    HostOptions ho;
    ho.dataDir = dir;
    ho.throwawaySaves = true;
    ho.contentDir = contentDir;
    GameHost host(ho);
    game::resetProcessState();
    // Set after the reset, which could otherwise undo it, and before the scene starts.
    game::MenuManager::CareerMode = true;
    if (!host.startScene("GameScene")) {
        return {"scenes/GameScene.json: the driving scene could not be built"};
    }
    rl::World& world = *host.world();
    game::Gameplay* level = game::Gameplay::instance.get();
    if (!level) {
        return {"scenes/GameScene.json: the driving scene has no level controller"};
    }
    // Every level is looked at, so every level is read now, though none of them is played.
    for (const auto* roots : {&level->levels, &level->levels2}) {
        for (const auto& root : *roots) {
            if (rl::GameObject* o = root.get()) {
                o->makeContents();
            }
        }
    }
    // Every road of the scene, on or off.
    std::vector<std::pair<rl::GameObject*, rl::BoxCollider*>> roads;
    // Gathered after the levels are read in, so that roads in a level's own contents are listed
    // too. A road without a BoxCollider has no footprint to test against and is left out.
    for (rl::GameObject* top : world.allRoots()) {
        std::vector<rl::GameObject*> all;
        collect(top, all);
        for (rl::GameObject* o : all) {
            if (o->tag() == "Road") {
                if (auto* box = o->GetComponent<rl::BoxCollider>()) {
                    roads.emplace_back(o, box);
                }
            }
        }
    }
    rl::Navigation* nav = rl::Navigation::of(world);

    for (int track = 0; track < 2; ++track) {
        const auto& roots = track == 0 ? level->levels : level->levels2;
        for (std::size_t k = 0; k < roots.size(); ++k) {
            rl::GameObject* root = roots[k].get();
            // An empty slot is passed over without an error but keeps its number, so the file
            // names of the levels after it don't shift.
            if (!root) {
                continue;
            }
            char fileName[64];
            // The list counts from 0 and the files from 1: index 0 of the first track gives
            // "levels/career/01.json".
            std::snprintf(fileName, sizeof fileName, "levels/%s/%02zu.json", track == 0 ? "career" : "free",
                          k + 1);
            const std::string where = std::string(fileName) + ": ";
            // Only adds to the list; the place that calls it decides whether the level can be
            // looked at any further.
            auto fail = [&](const rl::GameObject* o, const std::string& what) {
                errors.push_back(where + pathOf(o) + ": " + what);
            };
            std::vector<rl::GameObject*> all;
            collect(root, all);
            std::vector<rl::Component*> points;
            for (rl::GameObject* o : all) {
                if (rl::Component* p = routePointOf(*o)) {
                    points.push_back(p);
                }
            }
            if (track == 1) {
                // signOfFreeLevel is given the index from 0, not the number in the file name. The
                // sign may sit on any object collected from the level.
                const game::RoadSign::Kind wanted = game::RoadSign::signOfFreeLevel(static_cast<int>(k));
                bool found = false;
                for (rl::GameObject* o : all) {
                    if (const auto* sign = o->GetComponent<game::RoadSign>(); sign && sign->kind == wanted) {
                        found = true;
                    }
                }
                if (!found) {
                    fail(root, std::string("a sign level without its sign: no RoadSign of kind ") +
                                   game::RoadSign::name(wanted) + " in it");
                }
            }
            if (points.empty()) {
                fail(root,
                     "the level has no route: no CheckPoint, PickPoint, Sitting_Script, Droping_Script, "
                     "DropPoint or FinishPoint under it");
                // Without points there is nothing to follow or place, and the walkers of this
                // level aren't looked at either.
                continue;
            }
            // The chain from the point that is on at the start.
            std::vector<rl::Component*> firsts;
            for (rl::Component* p : points) {
                if (onFromStart(p->gameObject(), root)) {
                    firsts.push_back(p);
                }
            }
            // The walk needs a single start, so it is made only when exactly one point is on. The
            // position and walker checks further down run in either case.
            if (firsts.size() != 1) {
                fail(root, firsts.empty()
                               ? "the route can't be completed: no route point is on at the start"
                               : "the route can't be completed: " + std::to_string(firsts.size()) +
                                     " route points are on at the start, one chain has one first point");
            } else {
                // The set turns a loop into an error instead of an endless walk: with A to B to A,
                // the second insert of A fails and the error names A. The walk is left only
                // through a break, because q is never null when it becomes p.
                std::set<rl::Component*> seen;
                for (rl::Component* p = firsts.front(); p;) {
                    if (!seen.insert(p).second) {
                        fail(p->gameObject(),
                             "the route can't be completed: its chain comes back to this point");
                        break;
                    }
                    if (endsLevel(p)) {
                        break;
                    }
                    rl::GameObject* next = nextOf(p);
                    // A missing NextPoint and one that holds no point both give null here; next
                    // tells the two apart for the message.
                    rl::Component* q = pointUnder(next);
                    if (!q) {
                        fail(p->gameObject(),
                             next ? "the route can't be completed: NextPoint '" + pathOf(next) +
                                        "' holds no route point"
                                  : "the route can't be completed: NextPoint is empty and this "
                                    "point doesn't end the level");
                        break;
                    }
                    p = q;
                }
            }
            // On the road, and on the driving line.
            const game::DrivingLine* line = root->GetComponentInChildren<game::DrivingLine>(true);
            std::vector<rl::Vec3> linePts;
            std::vector<float> along;
            if (line) {
                linePts = line->worldPoints();
                along = game::DrivingLine::distances(linePts);
            }
            for (rl::Component* p : points) {
                const rl::Vec3 at = p->transform().position();
                bool onRoad = false;
                // Being over one road is enough, whichever part of the scene that road belongs to.
                for (const auto& [o, box] : roads) {
                    onRoad = onRoad || insideFootprint(*o, *box, at);
                }
                if (!onRoad) {
                    fail(p->gameObject(),
                         "route point out of reach of the road: no object tagged \"Road\" under it");
                }
                // With fewer than two points there is no stretch to project onto, so this test is
                // left out.
                if (line && linePts.size() > 1) {
                    const rl::BoxCollider* volume = p->gameObject()->GetComponent<rl::BoxCollider>();
                    float off = 0;
                    // The search covers the line from 0 to its last distance. The place found is
                    // then tested against the point's own volume, so what counts is not how far
                    // the point is from the line but whether its box reaches over it. A point
                    // without a BoxCollider fails.
                    const float s = game::DrivingLine::project(linePts, along, at, 0, along.back(), &off);
                    const rl::Vec3 onLine = game::DrivingLine::pointAt(linePts, along, s);
                    if (!volume || !insideFootprint(*p->gameObject(), *volume, onLine + rl::Vec3{0, 1, 0})) {
                        fail(p->gameObject(),
                             "route point out of reach of the road: the level's driving line "
                             "doesn't run through its volume");
                    }
                }
            }
            // Walkers: each boarding passenger to the door, the door to each leaving one's places.
            if (!nav) {
                // Without navigation the walkers can't be judged, so they are passed over without
                // an error.
                continue;
            }
            // The level is on only while its walkers are checked and is switched off again below,
            // so that levels already checked aren't on during the next one's path queries.
            root->SetActive(true);
            // A complete path isn't enough: its last corner must also lie within 0.5 of the target
            // on the ground plane, height left out. An end that is off by 0.3 in x and z passes
            // (0.42), one off by 0.4 in both doesn't (0.57).
            auto walkable = [&](const rl::Vec3& from, const rl::Vec3& to) {
                rl::NavPath path;
                if (!nav->calculatePath(from, to, path) ||
                    path.status != rl::NavMeshPathStatus::PathComplete || path.corners.empty()) {
                    return false;
                }
                const rl::Vec3 end = path.corners.back() - to;
                return std::sqrt(end.x * end.x + end.z * end.z) < 0.5f;
            };
            for (rl::GameObject* o : all) {
                if (const auto* stop = o->GetComponent<game::Sitting_Script>()) {
                    const rl::GameObject* door = stop->Destination.get();
                    for (const auto& agent : stop->Passengers) {
                        // An empty passenger slot, or a stop with no door set, gives nothing to
                        // measure and is skipped.
                        if (!agent.get() || !door) {
                            continue;
                        }
                        if (!walkable(agent->transform().position(), door->transform().position())) {
                            fail(agent->gameObject(),
                                 "a passenger whose pavement has no path to the door '" + pathOf(door) + "'");
                        }
                    }
                }
                if (const auto* stop = o->GetComponent<game::Droping_Script>()) {
                    // Each passenger is tried against each place, so 3 places and 4 passengers
                    // take 12 paths. The path starts at the passenger's own position, which the
                    // message calls the door.
                    for (const auto& place : stop->Destination) {
                        for (const auto& agent : stop->Passengers) {
                            if (agent.get() && place.get() &&
                                !walkable(agent->transform().position(), place->transform().position())) {
                                fail(agent->gameObject(), "a passenger with no path from the door to '" +
                                                              pathOf(place.get()) + "'");
                            }
                        }
                    }
                }
            }
            root->SetActive(false);
        }
    }
    return errors;
}

} // namespace app
