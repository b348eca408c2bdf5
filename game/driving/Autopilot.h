#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"

#include <vector>

namespace rl {
class GameObject;
}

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

    static void describe(rl::ClassBuilder<Autopilot>& c);

private:
    struct SignalWatch {
        const TrafficSignal* signal = nullptr;
        int phase = -1;         // 0 red, 1 yellow, 2 green
        double phaseSince = -1; // game time the phase was seen to begin; < 0 when not seen
        bool passed = false;    // the bus has gone through it
    };

    CarController* bus() const;
    // One physics step of driving: the bus's controls towards the route.
    void pilot(CarController& car);
    void drive(CarController& car, const rl::Vec3& target, float wantedKmh);
    float limitForRules(const CarController& car, float wanted);
    void watchSignals(double now);

    std::vector<SignalWatch> signals_;
    bool rulesDone_ = false; // break mode: every rule check has been broken; now for the crash
    bool throughInput_ = false;
};

} // namespace game
