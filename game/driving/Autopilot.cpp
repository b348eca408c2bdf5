#include "driving/Autopilot.h"

#include "driving/BusInput.h"
#include "driving/CheckPoint.h"
#include "driving/DrivingLine.h"
#include "driving/DropPoint.h"
#include "driving/Droping_Script.h"
#include "driving/FinishPoint.h"
#include "driving/FreeDriveStart.h"
#include "driving/Gameplay.h"
#include "driving/PickPoint.h"
#include "driving/Sitting_Script.h"
#include "driving/SpeedChecker.h"
#include "driving/StopChecker.h"
#include "driving/TrafficSignal.h"
#include "game/platform/CarController.h"
#include "game/platform/VehicleSettings.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/Rigidbody.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <unordered_set>

namespace game {

namespace {

constexpr float kKmh = 3.6f;              // km/h per m/s
constexpr float kPlannedBraking = 2.5f;   // m/s², well inside what every bus can do
constexpr float kPlannedLaunch = 1.6f;    // m/s², what every bus manages from rest
constexpr float kStopApproachKmh = 12.0f; // into the volume of a stop of the route
constexpr float kCreepKmh = 6.0f;         // the last metres towards a place to halt
constexpr float kHalfBus = 6.5f;          // metres from the bus's middle past its ends, with room
constexpr float kHeldDrag = 1.0f;         // a stop holds the bus with drag 50; released it is 0.01
constexpr float kWheelbase = 5.0f;        // metres, near enough for every bus
constexpr float kFullLockDegrees = 36.0f; // the steering's travel at low speed
constexpr float kPhaseSeconds = 5.0f;     // each phase of a traffic light
constexpr float kCommitMargin = 0.8f;     // seconds to spare before a light turns red (or not)

void collect(rl::GameObject* o, std::vector<rl::GameObject*>& out) {
    out.push_back(o);
    for (rl::GameObject* c : o->children()) {
        collect(c, out);
    }
}

// The route points and rule checks are classes of their own, never derived from: their exact type says
// what they are, which is cheaper to ask than a cast when the whole city is searched.
bool isRoutePoint(const rl::Component& c) {
    const std::type_info& t = typeid(c);
    return t == typeid(CheckPoint) || t == typeid(PickPoint) || t == typeid(Sitting_Script) ||
           t == typeid(Droping_Script) || t == typeid(DropPoint) || t == typeid(FinishPoint);
}

using CheckLists = std::array<std::vector<const rl::Component*>, 3>;

#ifndef NDEBUG
// The stop signs (0), speed checks (1) and traffic lights (2) on at or under `o`, in the tree's order:
// the walk the world's class lists stand in for, kept to check them in debug builds.
void walkChecks(const rl::GameObject& o, CheckLists& out) {
    if (!o.activeInHierarchy()) {
        return;
    }
    for (const auto& c : o.components()) {
        if (c->destroyed()) {
            continue;
        }
        const std::type_info& t = typeid(*c);
        if (t == typeid(StopChecker)) {
            out[0].push_back(c.get());
        } else if (t == typeid(SpeedChecker)) {
            out[1].push_back(c.get());
        } else if (t == typeid(TrafficSignal)) {
            out[2].push_back(c.get());
        }
    }
    for (const rl::GameObject* child : o.children()) {
        walkChecks(*child, out);
    }
}
#endif

// Where an object stands in the order of a walk of the world's roots: its root's place among them,
// then its place among its siblings at each level down; -1 first when it is under no root.
void treePlace(const rl::GameObject& o, const std::vector<rl::GameObject*>& roots, std::vector<int>& out) {
    out.clear();
    const rl::GameObject* at = &o;
    for (; at->parent(); at = at->parent()) {
        const auto& siblings = at->parent()->children();
        out.push_back(static_cast<int>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
    }
    const auto root = std::find(roots.begin(), roots.end(), at);
    out.push_back(root == roots.end() ? -1 : static_cast<int>(root - roots.begin()));
    std::reverse(out.begin(), out.end());
}

// The stop signs (0), speed checks (1) and traffic lights (2) that are on, per root of the world and
// in the order a walk of the tree would meet them, less those in `known`. The city has thousands of
// objects and about a hundred checks: they come from the world's lists of each class and are put in
// the tree's order, rather than found by walking everything.
std::vector<CheckLists> checksByRoot(const rl::World& world,
                                     const std::unordered_set<const rl::Component*>& known) {
    const std::vector<rl::GameObject*> roots = world.allRoots();
    struct Found {
        std::vector<int> place; // root, then sibling places down to the object, then the component's
        int kind;
        const rl::Component* check;
    };
    std::vector<Found> found;
    const std::array<const std::type_info*, 3> kinds = {&typeid(StopChecker), &typeid(SpeedChecker),
                                                        &typeid(TrafficSignal)};
    for (int kind = 0; kind < 3; ++kind) {
        for (const rl::Component* c : world.componentsOfClass(*kinds[static_cast<std::size_t>(kind)])) {
            const rl::GameObject* o = c->gameObject();
            if (c->destroyed() || !o || !o->activeInHierarchy() || known.count(c)) {
                continue;
            }
            Found f{{}, kind, c};
            treePlace(*o, roots, f.place);
            if (f.place.front() < 0) {
                continue; // not in a loaded scene: no walk of the roots reaches it
            }
            const auto& on = o->components();
            f.place.push_back(static_cast<int>(
                std::find_if(on.begin(), on.end(), [c](const auto& p) { return p.get() == c; }) -
                on.begin()));
            found.push_back(std::move(f));
        }
    }
    // A walk takes each root whole, the three kinds apart, each in the tree's order (an object before
    // its children, components in their order).
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.place.front() != b.place.front()) {
            return a.place.front() < b.place.front();
        }
        if (a.kind != b.kind) {
            return a.kind < b.kind;
        }
        return a.place < b.place;
    });
    std::vector<CheckLists> out(roots.size());
    for (const Found& f : found) {
        out[static_cast<std::size_t>(f.place.front())][static_cast<std::size_t>(f.kind)].push_back(f.check);
    }
#ifndef NDEBUG
    for (std::size_t r = 0; r < roots.size(); ++r) {
        CheckLists walked;
        walkChecks(*roots[r], walked);
        for (auto& list : walked) {
            std::erase_if(list, [&](const rl::Component* c) { return known.count(c) != 0; });
        }
        assert(walked == out[r] && "the class lists' checks differ from a walk of the tree");
    }
#endif
    return out;
}

// The stops where the level takes the bus over (they put it in place and hold it). Route points are
// never derived from (see isRoutePoint): asked every physics step, their exact type is the cheaper
// question.
bool isStop(const rl::Component& c) {
    const std::type_info& t = typeid(c);
    return t == typeid(PickPoint) || t == typeid(Sitting_Script) || t == typeid(Droping_Script) ||
           t == typeid(DropPoint);
}

// The first route point that is on, in the tree's order; an object that is off has none on below it.
rl::Component* firstRoutePoint(const rl::GameObject& o) {
    if (!o.activeInHierarchy()) {
        return nullptr;
    }
    for (const auto& c : o.components()) {
        if (!c->destroyed() && c->enabled() && isRoutePoint(*c)) {
            return c.get();
        }
    }
    for (const rl::GameObject* child : o.children()) {
        if (rl::Component* found = firstRoutePoint(*child)) {
            return found;
        }
    }
    return nullptr;
}

rl::BoxCollider* boxOf(const rl::GameObject& o) {
    return o.GetComponent<rl::BoxCollider>();
}

// How far a volume reaches from its middle along the bus's heading.
float halfDepth(const rl::GameObject& o, const rl::Vec3& heading) {
    const rl::BoxCollider* box = boxOf(o);
    if (!box) {
        return 2.0f;
    }
    const rl::Transform& t = o.transform();
    const rl::Vec3 s = rl::scale(box->size, t.lossyScale()) * 0.5f;
    return std::fabs(rl::dot(heading, t.right())) * s.x + std::fabs(rl::dot(heading, t.forward())) * s.z;
}

// The highest speed (km/h) from which the bus still halts within the distance.
float haltingSpeed(float metres) {
    return std::sqrt(2.0f * kPlannedBraking * std::max(metres, 0.0f)) * kKmh;
}

// Seconds the bus needs to cover the distance from its speed now.
float secondsToCover(float metres, float speedMs) {
    if (speedMs > 3.0f) {
        return metres / speedMs;
    }
    return std::sqrt(2.0f * std::max(metres, 0.0f) / kPlannedLaunch) + 0.3f;
}

int phaseOf(const TrafficSignal& s) {
    return s.isRed() ? 0 : s.isYellow() ? 1 : s.isGreen() ? 2 : -1;
}

} // namespace

void Autopilot::describe(rl::ClassBuilder<Autopilot>& c) {
    c.field("breakRules", &Autopilot::breakRules)
        .field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .field("lookAhead", &Autopilot::lookAhead);
}

void Autopilot::OnEnable() {
    if (BusInput* keys = GetComponent<BusInput>()) {
        keys->setEnabled(throughInput_);
    }
}

void Autopilot::setThroughInput(bool through) {
    throughInput_ = through;
    if (BusInput* keys = GetComponent<BusInput>(); keys && isActiveAndEnabled()) {
        keys->setEnabled(through);
    }
}

void Autopilot::OnDisable() {
    if (BusInput* keys = GetComponent<BusInput>()) {
        keys->setEnabled(true);
    }
    if (CarController* car = bus()) {
        car->controls = VehicleControls{};
    }
}

CarController* Autopilot::bus() const {
    if (CarController* active = VehicleSettings::instance().activePlayerVehicle()) {
        return active;
    }
    return GetComponent<CarController>();
}

rl::GameObject* Autopilot::activeLevelRoot() {
    const Gameplay* level = Gameplay::instance.get();
    if (!level) {
        return nullptr;
    }
    for (const auto* roots : {&level->levels, &level->levels2}) {
        for (const auto& root : *roots) {
            if (rl::GameObject* o = root.get(); o && o->activeInHierarchy()) {
                return o;
            }
        }
    }
    return nullptr;
}

rl::Component* Autopilot::activeRoutePoint() {
    return routePointUnder(activeLevelRoot());
}

rl::Component* Autopilot::routePointUnder(rl::GameObject* root) {
    if (!root) {
        return nullptr;
    }
    // Asked several times a frame; the answer stands until an object or a component of the world is
    // made, destroyed, moved or switched, which gives the world a new version (new across worlds too).
    struct Kept {
        std::uint64_t version = 0;
        const rl::GameObject* root = nullptr;
        rl::Component* point = nullptr;
    };
    thread_local Kept kept;
    const std::uint64_t version = root->world().hierarchyVersion();
    if (kept.version == version && kept.root == root) {
        assert(kept.point == firstRoutePoint(*root) &&
               "a route point changed without the world hearing of it");
        return kept.point;
    }
    kept = {version, root, firstRoutePoint(*root)};
    return kept.point;
}

void Autopilot::watchSignals(double now) {
    rl::GameObject* root = activeLevelRoot();
    if (!root) {
        return;
    }
    for (const TrafficSignal* s : root->GetComponentsInChildren<TrafficSignal>()) {
        auto it = std::find_if(signals_.begin(), signals_.end(),
                               [s](const SignalWatch& w) { return w.signal == s; });
        if (it == signals_.end()) {
            signals_.push_back({s, phaseOf(*s), -1.0, false});
            continue;
        }
        const int phase = phaseOf(*s);
        if (phase != it->phase) {
            it->phase = phase;
            it->phaseSince = now;
        }
    }
}

float Autopilot::limitForRules(const CarController& car, float wanted) {
    rl::GameObject* root = activeLevelRoot();
    const rl::Rigidbody* body = car.rigidbody();
    if (!root || !body) {
        return wanted;
    }
    const rl::Transform& me = car.transform();
    const rl::Vec3 heading = me.forward();
    const float speedMs = car.speed() / kKmh;
    const double now = world().time().fixedTime;
    // Along the heading, from the bus's middle: positive ahead.
    auto ahead = [&](const rl::GameObject& o) {
        return me.inverseTransformPoint(o.transform().position()).z;
    };
    auto beside = [&](const rl::GameObject& o) {
        return std::fabs(me.inverseTransformPoint(o.transform().position()).x);
    };
    constexpr float kOnTheWay = 9.0f; // metres to the side that still count as on the road ahead
    bool rulesLeft = false;

    for (const StopChecker* stop : root->GetComponentsInChildren<StopChecker>()) {
        const rl::GameObject& o = *stop->gameObject();
        const rl::BoxCollider* box = boxOf(o);
        if (!box || !box->enabled() || stop->stopped()) {
            continue;
        }
        rulesLeft = true;
        const float d = ahead(o);
        if (breakRules || beside(o) > kOnTheWay || d < -halfDepth(o, heading) || d > 80.0f) {
            continue;
        }
        // Halt with the bus's middle at the sign's middle: wholly inside the volume.
        wanted = std::min(wanted, d > 1.0f ? std::max(haltingSpeed(d - 1.0f), kCreepKmh) : 0.0f);
    }

    for (const SpeedChecker* check : root->GetComponentsInChildren<SpeedChecker>()) {
        const rl::GameObject& o = *check->gameObject();
        const rl::BoxCollider* box = boxOf(o);
        if (!box || !box->enabled()) {
            continue;
        }
        rulesLeft = true;
        const float d = ahead(o) - halfDepth(o, heading) - kHalfBus;
        if (beside(o) > kOnTheWay || d < -kHalfBus || d > 60.0f) {
            continue;
        }
        if (breakRules) {
            wanted = std::max(wanted, check->Speed + 15.0f);
        } else {
            // Down to well under the limit by the time the nose enters.
            const float under = std::max(check->Speed - 6.0f, kCreepKmh) / kKmh;
            const float allowed =
                std::sqrt(under * under + 2.0f * kPlannedBraking * std::max(d, 0.0f)) * kKmh;
            wanted = std::min(wanted, allowed);
        }
    }

    watchSignals(now);
    for (SignalWatch& w : signals_) {
        const rl::GameObject& o = *w.signal->gameObject();
        if (!o.activeInHierarchy()) {
            continue;
        }
        const float depth = halfDepth(o, heading);
        const float d = ahead(o);
        if (!w.passed && beside(o) < kOnTheWay && d < -(depth + kHalfBus)) {
            w.passed = true;
        }
        if (w.passed) {
            continue;
        }
        rulesLeft = true;
        if (beside(o) > kOnTheWay || d > 90.0f) {
            continue;
        }
        const float toLine = d - depth - kHalfBus;  // the bus's nose at the near edge
        const float toClear = d + depth + kHalfBus; // its tail past the far edge
        if (toLine < 0.5f) {
            continue; // in the crossing: drive on
        }
        const float elapsed = w.phaseSince < 0 ? -1.0f : static_cast<float>(now - w.phaseSince);
        // Seconds of the phase wanted (red when breaking the rules, yellow or green otherwise) left.
        float left = 0;
        if (breakRules) {
            left = (w.phase == 0 && elapsed >= 0) ? kPhaseSeconds - elapsed : 0.0f;
        } else if (w.phase == 1) {
            left = (elapsed >= 0 ? kPhaseSeconds - elapsed : 0.0f) + kPhaseSeconds;
        } else if (w.phase == 2) {
            left = elapsed >= 0 ? kPhaseSeconds - elapsed : 0.0f;
        }
        // Through it in the time the phase has left (at the speed it may go there), else halt at the line.
        const float through =
            secondsToCover(toClear, std::max(speedMs, std::min(wanted, cruiseSpeed) / kKmh));
        if (through < left - kCommitMargin) {
            if (breakRules) {
                wanted = std::max(wanted, cruiseSpeed);
            }
            continue;
        }
        wanted = std::min(wanted, toLine > 1.0f ? std::max(haltingSpeed(toLine - 1.0f), kCreepKmh) : 0.0f);
    }
    rulesDone_ = !rulesLeft;
    return wanted;
}

void Autopilot::drive(CarController& car, const rl::Vec3& target, float wantedKmh, bool alongLine) {
    const rl::Transform& me = car.transform();
    rl::Vec3 local = me.inverseTransformPoint(target);
    local.y = 0;
    const float distance = std::max(local.length(), 0.01f);
    // Pure pursuit: the arc through the target point, tangent to the heading.
    const float alpha = std::atan2(local.x, local.z);
    const float pursuit = std::max(distance, lookAhead);
    const float curvature = 2.0f * std::sin(alpha) / pursuit;
    const float wheelAngle = std::atan(kWheelbase * curvature) * rl::kRad2Deg;
    car.controls.steer = std::clamp(wheelAngle / kFullLockDegrees, -1.0f, 1.0f);
    // Slow into sharp turns (along a line the line's own speeds already slow for its bends).
    const float turn = std::fabs(alpha) * rl::kRad2Deg;
    const float base = alongLine ? std::max(wantedKmh, 8.0f) : cruiseSpeed;
    wantedKmh = std::min(wantedKmh, std::max(base * (1.0f - turn / 100.0f), 8.0f));

    const float speed = car.speed();
    car.controls.handbrake = false;
    if (wantedKmh <= 0.01f) {
        car.controls.throttle = 0;
        // At a standstill the bus holds itself; a brake held there would back it up.
        car.controls.brake = speed > 0.8f ? 1.0f : 0.0f;
    } else if (speed < wantedKmh) {
        car.controls.throttle = std::clamp((wantedKmh - speed) * 0.25f, 0.15f, 1.0f);
        car.controls.brake = 0;
    } else {
        car.controls.throttle = 0;
        const float over = speed - wantedKmh;
        car.controls.brake = over > 1.5f ? std::clamp(over * 0.12f, 0.1f, 1.0f) : 0.0f;
    }

    // A manual gearbox (the free-mode track) is shifted as a driver would.
    if (!VehicleSettings::instance().automaticGear && car.controls.gearShift == GearShift::none) {
        const int gear = car.gear();
        if (wantedKmh > 0.01f && gear <= 0) {
            car.controls.gearShift = GearShift::up;
        } else if (gear >= 1 && gear < car.forwardGearCount() && car.engineRpm() > 1900.0f) {
            car.controls.gearShift = GearShift::up;
        } else if (gear > 1 && car.engineRpm() < 1000.0f) {
            car.controls.gearShift = GearShift::down;
        }
    }
}

void Autopilot::FixedUpdate() {
    CarController* car = bus();
    if (!car) {
        return;
    }
    if (throughInput_) {
        // Work out the pedals and the wheel as ever, then hand them to the input instead, leaving the
        // bus with what its keyboard driver made of the input.
        const VehicleControls fromInput = car->controls;
        pilot(*car);
        rl::Input& input = world().facilities().input;
        input.setAxis("Vertical", car->controls.throttle - car->controls.brake);
        input.setAxis("Horizontal", car->controls.steer);
        car->controls = fromInput;
        return;
    }
    pilot(*car);
}

void Autopilot::pilot(CarController& driven) {
    CarController* car = &driven;
    // The level root stays the same through the step: nothing the driver does switches objects.
    rl::GameObject* const levelRoot = activeLevelRoot();
    if (const DrivingLine* line = findLine(levelRoot); line != line_.source) {
        if (line) {
            prepareLine(*line);
        } else {
            line_ = LineState{};
        }
    }
    const rl::Rigidbody* body = car->rigidbody();
    const Gameplay* level = Gameplay::instance.get();
    const bool over = level && ((level->completePanel.get() && level->completePanel->activeSelf()) ||
                                (level->failPanel.get() && level->failPanel->activeSelf()));
    // The level holds the bus at a stop, a pause or the end: hands off until it lets go.
    if (!body || body->isKinematic || body->drag > kHeldDrag || over || !car->engineRunning) {
        car->controls.throttle = 0;
        car->controls.brake = 0;
        car->controls.steer = 0;
        // Driving through the input (a recorded run) it presses nothing the recording wouldn't hold.
        if (body && body->drag > kHeldDrag && !over && !throughInput_) {
            skipFinishedBoarding();
        }
        return;
    }
    if (line_.source) {
        driveAlongLine(*car, levelRoot);
        return;
    }

    rl::Component* point = activeRoutePoint();
    float wanted = cruiseSpeed;
    rl::Vec3 target = car->transform().position() + car->transform().forward() * 20.0f;
    if (point) {
        target = point->transform().position();
        if (isStop(*point)) {
            const rl::Vec3 local = car->transform().inverseTransformPoint(target);
            const float d = std::sqrt(local.x * local.x + local.z * local.z);
            wanted = std::min(wanted, std::max(haltingSpeed(d - 8.0f), kStopApproachKmh));
        }
    } else {
        wanted = 0;
    }
    wanted = limitForRules(*car, wanted);

    if (breakRules && rulesDone_) {
        // Every rule is broken: now into the nearest obstacle.
        rl::GameObject* root = activeLevelRoot();
        std::vector<rl::GameObject*> all;
        if (root) {
            collect(root, all);
        }
        // The nearest one ahead of the bus, else the nearest anywhere.
        float best = std::numeric_limits<float>::max();
        for (rl::GameObject* o : all) {
            if (!o->activeInHierarchy() || (o->tag() != "Hurdle" && o->tag() != "hurdle")) {
                continue;
            }
            const rl::Vec3 local = car->transform().inverseTransformPoint(o->transform().position());
            const bool inFront = local.z > 5.0f && std::fabs(local.x) < local.z * 0.6f;
            const float d = std::sqrt(local.x * local.x + local.z * local.z) + (inFront ? 0.0f : 1000.0f);
            if (d < best) {
                best = d;
                target = o->transform().position();
                wanted = cruiseSpeed;
            }
        }
    }
    drive(*car, target, wanted, false);
}

// ---- Along a driving line ---------------------------------------------------------------------------

namespace {

bool under(const rl::GameObject* o, const rl::GameObject* root) {
    for (; o; o = o->parent()) {
        if (o == root) {
            return true;
        }
    }
    return false;
}

// Where along the line a check's volume begins and ends, if the bus going along the line touches it.
bool spanWalk(const rl::GameObject& o, const std::vector<rl::Vec3>& pts, const std::vector<float>& along,
              float& in, float& out, bool passFar) {
    const rl::BoxCollider* box = boxOf(o);
    if (!box || pts.size() < 2) {
        return false;
    }
    constexpr float kStep = 1.0f;
    constexpr float kBusHalfWidth = 1.0f; // a little under half the bus: a brush at the edge doesn't count
    const rl::Transform& t = o.transform();
    const rl::Vec3 centre = t.position();
    const float reach = std::max({box->size.x, box->size.z}) + 4.0f;
    bool found = false;
    const float total = along.back();
    std::size_t seg = 1;
    // The steps are whole metres, so while they stay exact a piece of the line that keeps well out of
    // reach can be passed over in one go: every step on it would be out of reach.
    const bool skipFar = passFar && total < 8.0e6f;
    const float margin = reach + 1.0f;
    for (float d = 0; d <= total; d += kStep) {
        while (seg + 1 < pts.size() && along[seg] < d) {
            ++seg;
        }
        if (skipFar) {
            const rl::Vec3& a = pts[seg - 1];
            const rl::Vec3& b = pts[seg];
            if ((centre.x + margin < a.x && centre.x + margin < b.x) ||
                (centre.x - margin > a.x && centre.x - margin > b.x) ||
                (centre.z + margin < a.z && centre.z + margin < b.z) ||
                (centre.z - margin > a.z && centre.z - margin > b.z)) {
                if (seg + 1 >= pts.size()) {
                    break; // every step left lies on this piece
                }
                // On to the first step past the piece's end (the steps up to it all fall on it).
                d = std::max(d, std::floor(along[seg]));
                continue;
            }
        }
        const float len = along[seg] - along[seg - 1];
        const float u = len > 0 ? std::clamp((d - along[seg - 1]) / len, 0.0f, 1.0f) : 0.0f;
        const rl::Vec3 p = pts[seg - 1] + (pts[seg] - pts[seg - 1]) * u;
        const float dx = p.x - centre.x;
        const float dz = p.z - centre.z;
        if (dx * dx + dz * dz > reach * reach) {
            continue;
        }
        const rl::Vec3 local = t.inverseTransformPoint(p + rl::Vec3{0, 1.0f, 0}) - box->center;
        if (std::fabs(local.x) <= box->size.x * 0.5f + kBusHalfWidth &&
            std::fabs(local.z) <= box->size.z * 0.5f && std::fabs(local.y) <= box->size.y * 0.5f + 1.0f) {
            if (!found) {
                in = d;
                found = true;
            }
            out = d;
        } else if (found && d > out + 30.0f) {
            break; // the first pass only: a route that comes back meets the check again as a new one
        }
    }
    return found;
}

bool spanOnLine(const rl::GameObject& o, const std::vector<rl::Vec3>& pts, const std::vector<float>& along,
                float& in, float& out) {
    const bool found = spanWalk(o, pts, along, in, out, true);
#ifndef NDEBUG
    float walkedIn = in;
    float walkedOut = out;
    const bool walked = spanWalk(o, pts, along, walkedIn, walkedOut, false);
    assert(walked == found && (!found || (walkedIn == in && walkedOut == out)) &&
           "passing far pieces of the line over changed a check's span");
#endif
    return found;
}

} // namespace

const DrivingLine* Autopilot::findLine(rl::GameObject* root) const {
    if (root) {
        return root->GetComponentInChildren<DrivingLine>();
    }
    if (const FreeDriveStart* start = FreeDriveStart::instance.get()) {
        return start->tour();
    }
    return nullptr;
}

void Autopilot::prepareLine(const DrivingLine& line) {
    line_ = LineState{};
    line_.source = &line;
    line_.points = line.worldPoints();
    line_.along = DrivingLine::distances(line_.points);
    for (std::size_t k = 0; k < line_.points.size(); ++k) {
        const float kmh = k < line.speeds.size() && line.speeds[k] > 0 ? line.speeds[k] : cruiseSpeed;
        line_.speeds.push_back(kmh / kKmh);
    }
    line_.ordered = DrivingLine::ordered(line_.along);
    rulesJudged_ = 0;
}

float Autopilot::projectOnLine(const rl::Vec3& p, float from, float to, float* offset) const {
    return line_.ordered ? DrivingLine::projectOrdered(line_.points, line_.along, p, from, to, offset)
                         : DrivingLine::project(line_.points, line_.along, p, from, to, offset);
}

float Autopilot::projectStopOnLine(const rl::Vec3& p, float from, float to) {
    if (!line_.ordered) {
        return projectOnLine(p, from, to);
    }
    if (!line_.stopKnown || std::memcmp(&line_.stopAt, &p, sizeof(p)) != 0) {
        DrivingLine::piecesFor(line_.points, line_.along, p, line_.stopPieces);
        line_.stopAt = p;
        line_.stopKnown = true;
    }
    const float at = DrivingLine::projectOrderedOver(line_.along, line_.stopPieces, from, to);
#ifndef NDEBUG
    const float fresh = projectOnLine(p, from, to);
    assert(std::memcmp(&at, &fresh, sizeof(at)) == 0 && "a stop's kept projection differs from a fresh one");
#endif
    return at;
}

void Autopilot::refreshChecks(double now) {
    if (line_.refreshedAt >= 0 && now - line_.refreshedAt < 10.0) {
        return;
    }
    line_.refreshedAt = now;
    rl::GameObject* root = activeLevelRoot();
    auto consider = [&](const rl::Component* c, int kind) {
        if (line_.seen.count(c) || !c->gameObject()->activeInHierarchy()) {
            return;
        }
        line_.seen.insert(c);
        Check check;
        check.check = c;
        check.kind = kind;
        check.own = root && under(c->gameObject(), root);
        // A volume the line only grazes (a corner cut at a turn) is no check on the way.
        if (spanOnLine(*c->gameObject(), line_.points, line_.along, check.in, check.out) &&
            check.out - check.in >= 1.5f && check.in > line_.s - 2.0f) {
            line_.checks.push_back(check);
        }
    };
    // Root by root, the three kinds apart, each in the tree's order.
    // (Those looked at before would be passed over: they are left out at once.)
    for (const CheckLists& found : checksByRoot(world(), line_.seen)) {
        for (int kind = 0; kind < 3; ++kind) {
            for (const rl::Component* c : found[static_cast<std::size_t>(kind)]) {
                consider(c, kind);
            }
        }
    }
    std::sort(line_.checks.begin(), line_.checks.end(),
              [](const Check& a, const Check& b) { return a.in < b.in; });
    line_.firstOpen = 0;

    // Breaking the rules: the first hurdle of the level past its own last rule check.
    if (breakRules && root) {
        float lastOwn = 0;
        for (const Check& c : line_.checks) {
            if (c.own) {
                lastOwn = std::max(lastOwn, c.out);
            }
        }
        line_.hurdleAt = -1;
        std::vector<rl::GameObject*> all;
        collect(root, all);
        for (rl::GameObject* o : all) {
            if (!o->activeInHierarchy() || (o->tag() != "Hurdle" && o->tag() != "hurdle")) {
                continue;
            }
            float off = 0;
            const float at = projectOnLine(o->transform().position(), 0, line_.along.back(), &off);
            if (off < 9.0f && at > lastOwn && (line_.hurdleAt < 0 || at < line_.hurdleAt)) {
                line_.hurdleAt = at;
                line_.hurdle = o->transform().position();
            }
        }
    }
}

// The check's volume, looked up again only once a component of the world has come, gone or been
// switched (each gives the world a new version).
const rl::BoxCollider* Autopilot::volumeOf(Check& c) {
    const rl::GameObject& o = *c.check->gameObject();
    const std::uint64_t version = o.world().hierarchyVersion();
    if (c.volumeVersion != version) {
        c.volume = boxOf(o);
        c.volumeVersion = version;
    }
    assert(c.volume == boxOf(o) && "a check's volume changed without the world hearing of it");
    return c.volume;
}

float Autopilot::lineRules(const CarController& car, float wanted, double now) {
    const float s = line_.s;
    const float speedMs = car.speed() / kKmh;
    bool pending = false; // a check not yet judged lies ahead
    // A check judged once stays judged and asks nothing more (most of them, far behind the bus).
    while (line_.firstOpen < line_.checks.size() && line_.checks[line_.firstOpen].judged) {
        ++line_.firstOpen;
    }
    for (std::size_t i = line_.firstOpen; i < line_.checks.size(); ++i) {
        Check& c = line_.checks[i];
        if (c.judged || c.check->destroyed()) {
            continue;
        }
        const rl::GameObject& o = *c.check->gameObject();
        // A check judged once stays judged: its volume is looked up only until then.
        bool judged = c.judged;
        if (!judged && c.kind == 0) {
            const rl::BoxCollider* box = volumeOf(c);
            judged = !box || !box->enabled() || static_cast<const StopChecker*>(c.check)->stopped();
        } else if (!judged && c.kind == 1) {
            const rl::BoxCollider* box = volumeOf(c);
            judged = !box || !box->enabled();
        } else if (!judged) {
            judged = s > c.out + kHalfBus;
        }
        if (judged && !c.judged) {
            c.judged = true;
            ++rulesJudged_;
        }
        if (c.judged || !o.activeInHierarchy()) {
            continue;
        }
        const bool pendingBefore = pending;
        pending = true;
        if (c.kind == 0) {
            const float halt = c.out - kHalfBus - s;
            if (breakRules || halt > 80.0f) {
                continue;
            }
            wanted = std::min(wanted, halt > 1.0f ? std::max(haltingSpeed(halt - 1.0f), kCreepKmh) : 0.0f);
            // Standing at the line and still not judged (the volume lies beside the way): drive on.
            if (halt < 1.5f && speedMs < 0.3f) {
                if (c.phaseSince < 0) {
                    c.phaseSince = now;
                } else if (now - c.phaseSince > 4.0) {
                    c.judged = true;
                }
            }
        } else if (c.kind == 1) {
            const auto* check = static_cast<const SpeedChecker*>(c.check);
            const float d = c.in - kHalfBus - s;
            if (breakRules) {
                // Up to speed for it, unless another check comes first.
                if (d < 250.0f && !pendingBefore) {
                    wanted = std::max(wanted, check->Speed + 15.0f);
                }
            } else if (d < 80.0f) {
                const float underMs = std::max(check->Speed - 6.0f, kCreepKmh) / kKmh;
                wanted = std::min(
                    wanted, std::sqrt(underMs * underMs + 2.0f * kPlannedBraking * std::max(d, 0.0f)) * kKmh);
            }
        } else {
            const auto* signal = static_cast<const TrafficSignal*>(c.check);
            const int phase = phaseOf(*signal);
            if (phase != c.phase) {
                c.phaseSince = c.phase < 0 ? -1.0 : now;
                c.phase = phase;
            }
            const float toLine = c.in - kHalfBus - s;
            // Out of the volume: the tail swings through it for longer where the line turns.
            const float toClear = c.out + kHalfBus + (breakRules ? 0.0f : 6.0f) - s;
            if (toLine < 0.5f || toLine > 90.0f) {
                continue;
            }
            const float elapsed = c.phaseSince < 0 ? -1.0f : static_cast<float>(now - c.phaseSince);
            float left = 0;
            if (breakRules) {
                left = (c.phase == 0 && elapsed >= 0) ? kPhaseSeconds - elapsed : 0.0f;
            } else if (c.phase == 1) {
                left = (elapsed >= 0 ? kPhaseSeconds - elapsed : 0.0f) + kPhaseSeconds;
            } else if (c.phase == 2) {
                left = elapsed >= 0 ? kPhaseSeconds - elapsed : 0.0f;
            }
            if (breakRules) {
                // Out of the volume while it is red (the light judges the way out): pace the bus to leave
                // it in the middle of a red phase, the one on now or the one after this green.
                float exitIn = -1;
                if (c.phase == 2 && elapsed >= 0) {
                    exitIn = kPhaseSeconds - elapsed + 2.5f;
                } else if (c.phase == 0 && elapsed >= 0 && kPhaseSeconds - elapsed > 2.0f) {
                    exitIn = kPhaseSeconds - elapsed - 1.0f;
                }
                const float pace = exitIn > 0 ? std::max(toClear, 0.0f) / exitIn : 0.0f;
                if (pace >= 2.5f && pace <= 16.0f) {
                    wanted = pace * kKmh;
                    continue;
                }
            } else if (secondsToCover(toClear, std::max(speedMs, std::max(wanted, 12.0f) / kKmh)) <
                       left - kCommitMargin) {
                continue;
            }
            wanted =
                std::min(wanted, toLine > 1.0f ? std::max(haltingSpeed(toLine - 1.0f), kCreepKmh) : 0.0f);
        }
    }
    return wanted;
}

void Autopilot::driveAlongLine(CarController& car, rl::GameObject* levelRoot) {
    const rl::Vec3 pos = car.transform().position();
    const float total = line_.along.back();
    line_.s =
        line_.s < 0 ? projectOnLine(pos, 0, total) : projectOnLine(pos, line_.s - 10.0f, line_.s + 40.0f);
    const double now = world().time().fixedTime;
    refreshChecks(now);
    const float s = line_.s;

    // The line's own speeds, braking in time for the slower stretches ahead.
    // The least of the square roots is the square root of the least (a square root is rounded
    // correctly, so it never falls as its argument grows; a NaN is passed over by both mins).
    float leastSquare = std::numeric_limits<float>::infinity();
    const auto first = std::lower_bound(line_.along.begin(), line_.along.end(), s) - line_.along.begin();
    for (auto k = std::max<std::ptrdiff_t>(first - 1, 0);
         k < static_cast<std::ptrdiff_t>(line_.points.size()); ++k) {
        const float d = line_.along[static_cast<std::size_t>(k)] - s;
        if (d > 120.0f) {
            break;
        }
        const float v = line_.speeds[static_cast<std::size_t>(k)];
        leastSquare = std::min(leastSquare, v * v + 2.0f * kPlannedBraking * std::max(d, 0.0f));
    }
    const float wantedMs = std::min(std::numeric_limits<float>::max(), std::sqrt(leastSquare));
    float wanted = wantedMs * kKmh;

    rl::Component* point = routePointUnder(levelRoot);
    if (point) {
        if (isStop(*point)) {
            const float at = projectStopOnLine(point->transform().position(), s - 5.0f, s + 400.0f);
            wanted = std::min(wanted, std::max(haltingSpeed(at - s - 8.0f), kStopApproachKmh));
        }
    } else if (!levelRoot && s < total - 30.0f) {
        // Free drive: once round the tour.
    } else {
        wanted = 0;
    }
    wanted = lineRules(car, wanted, now);

    const float ahead = std::max(lookAhead, car.speed() / kKmh * 0.9f);
    rl::Vec3 target = DrivingLine::pointAt(line_.points, line_.along, std::min(s + ahead, total));
    if (s + ahead > total) {
        rl::Vec3 heading;
        DrivingLine::pointAt(line_.points, line_.along, total, &heading);
        target = line_.points.back() + heading * (s + ahead - total);
    }
    // Into the hurdle once no rule check is left before it.
    bool checksBefore = false;
    for (std::size_t i = line_.firstOpen; i < line_.checks.size(); ++i) {
        const Check& c = line_.checks[i];
        checksBefore = checksBefore || (!c.judged && c.in < line_.hurdleAt);
    }
    if (breakRules && !checksBefore && line_.hurdleAt >= 0 && line_.hurdleAt - s < 35.0f &&
        line_.hurdleAt - s > -4.0f) {
        target = line_.hurdle;
        wanted = std::max(wanted, 25.0f);
    }
    drive(car, target, wanted, true);
}

void Autopilot::skipFinishedBoarding() {
    auto* stop = dynamic_cast<Sitting_Script*>(activeRoutePoint());
    Gameplay* level = Gameplay::instance.get();
    if (!stop || !level || Sitting_Script::instance.get() != stop) {
        return;
    }
    for (const auto& p : stop->Passengers) {
        if (p.get() && p->gameObject()->activeInHierarchy()) {
            return;
        }
    }
    level->skip_new();
}

} // namespace game
