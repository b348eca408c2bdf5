#pragma once

#include "driving/DrivingLine.h"
#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace rl {
class BoxCollider;
class GameObject;
} // namespace rl

namespace game {

class CarController;
class TrafficSignal;

// A driver for the bus the player drives, for demonstrations and for playing levels unattended: it
// follows the level's route with the bus's own pedals and wheel only (throttle, brake, steer), the way
// a player would. It heads for the route point that is on now, slows for the stops and lets the level
// hold the bus there, halts inside stop-sign volumes, waits for a safe phase of the traffic lights and
// keeps below speed-check limits. With breakRules it does the opposite on purpose: it runs the red
// light, rolls through the stop sign, speeds through the speed check and then drives into an obstacle.
// While it is enabled the bus's keyboard driver (BusInput) is switched off, unless it drives through
// the input: then it moves the input axes as a player's stick would, and BusInput turns them into the
// pedals and the wheel (one physics step later), so that a recording of the run holds the whole drive.
//
// A level whose route has a DrivingLine is driven along that line: round the corners of the city at
// the speeds the line gives, judging every rule check the line runs through (the city's as well as
// the level's own). Breaking the rules there, it breaks every check it meets and drives into the
// first hurdle past the level's own last rule check. Once every passenger of a boarding stop is in,
// it presses the boarding skip button, as a player in a hurry does.
class Autopilot : public rl::Component {
public:
    bool breakRules = false;
    float cruiseSpeed = 30.0f; // km/h on open road
    float lookAhead = 8.0f;    // metres: the pursuit point is never nearer than this

    // Drives through the "Vertical" and "Horizontal" axes instead of the bus's controls.
    void setThroughInput(bool through);
    bool throughInput() const { return throughInput_; }

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    // The route point that is on now under the active level root (a CheckPoint, PickPoint,
    // Sitting_Script, Droping_Script, DropPoint or FinishPoint), or null.
    static rl::Component* activeRoutePoint();
    // The level root the level controller switched on, or null.
    static rl::GameObject* activeLevelRoot();

    // What the line-following driver has seen, for reports: the rule checks the route runs through
    // that have judged the bus so far.
    int rulesJudged() const { return rulesJudged_; }
    // The driving line it follows now (the level's route, or free drive's tour), or null.
    const DrivingLine* line() const { return line_.source; }
    // How far along that line the bus is (metres), or -1.
    float progress() const { return line_.s; }

    static void describe(rl::ClassBuilder<Autopilot>& c);

private:
    // A rule check the driving line runs through: where along the line its volume begins and ends.
    struct Check {
        const rl::Component* check = nullptr;
        int kind = 0;     // 0 stop sign, 1 speed check, 2 traffic light
        bool own = false; // under the level's root (else the city's)
        float in = 0, out = 0;
        bool judged = false;
        int phase = -1;
        double phaseSince = -1;
        const rl::BoxCollider* volume = nullptr; // its BoxCollider, as the world's version below had it
        std::uint64_t volumeVersion = 0;
    };
    struct LineState {
        const DrivingLine* source = nullptr;
        std::vector<rl::Vec3> points;
        std::vector<float> along;
        std::vector<float> speeds; // m/s per point
        bool ordered = false;      // `along` is finite and never falls: projections look at a window
        float s = -1;
        std::vector<Check> checks;
        std::size_t firstOpen = 0; // every check before this one has been judged
        float hurdleAt = -1;       // break mode: where along the line the hurdle to hit is
        rl::Vec3 hurdle{};
        double refreshedAt = -1;
        std::unordered_set<const rl::Component*> seen; // checks looked at already, on the line or not
        // The stop ahead, projected onto the line every step: what each piece of the line gives it.
        bool stopKnown = false;
        rl::Vec3 stopAt{};
        DrivingLine::Pieces stopPieces;
    };

    struct SignalWatch {
        const TrafficSignal* signal = nullptr;
        int phase = -1;         // 0 red, 1 yellow, 2 green
        double phaseSince = -1; // game time the phase was seen to begin; < 0 when not seen
        bool passed = false;    // the bus has gone through it
    };

    CarController* bus() const;
    // DrivingLine::project on the line being followed.
    float projectOnLine(const rl::Vec3& p, float from, float to, float* offset = nullptr) const;
    // The same for a stop's place, which stays where it is step after step.
    float projectStopOnLine(const rl::Vec3& p, float from, float to);
    // One physics step of driving: the bus's controls towards the route.
    void pilot(CarController& car);
    void drive(CarController& car, const rl::Vec3& target, float wantedKmh, bool alongLine);
    float limitForRules(const CarController& car, float wanted);
    void watchSignals(double now);

    // The route point that is on now under a level root (activeRoutePoint for the active one).
    static rl::Component* routePointUnder(rl::GameObject* root);
    const DrivingLine* findLine(rl::GameObject* levelRoot) const;
    void prepareLine(const DrivingLine& line);
    void refreshChecks(double now);
    void driveAlongLine(CarController& car, rl::GameObject* levelRoot);
    float lineRules(const CarController& car, float wanted, double now);
    const rl::BoxCollider* volumeOf(Check& c);
    void skipFinishedBoarding();

    std::vector<SignalWatch> signals_;
    LineState line_;
    int rulesJudged_ = 0;
    bool rulesDone_ = false; // break mode: every rule check has been broken; now for the crash
    bool throughInput_ = false;
};

} // namespace game
