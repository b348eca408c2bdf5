#pragma once

#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <string>
#include <vector>

namespace rltest {

// Writes every call the runtime makes into a shared journal, as "name:Call".
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
    void clear() { lines.clear(); }
};

class Probe : public rl::Component {
public:
    Journal* journal = nullptr;
    std::string label;
    bool logUpdates = false;
    int updates = 0;
    int lateUpdates = 0;
    int fixedUpdates = 0;
    int pings = 0;

    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override {
        ++updates;
        if (logUpdates) {
            note("Update");
        }
    }
    void LateUpdate() override {
        ++lateUpdates;
        if (logUpdates) {
            note("LateUpdate");
        }
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { note(paused ? "Pause" : "Resume"); }

    void Ping() {
        ++pings;
        note("Ping");
    }

    static void describe(rl::ClassBuilder<Probe>& c) {
        c.field("label", &Probe::label).op("Ping", &Probe::Ping);
    }

private:
    void note(const std::string& what) {
        if (journal) {
            journal->add((label.empty() ? gameObject()->name() : label) + ":" + what);
        }
    }
};

inline void registerTestClasses() {
    rl::registerClass<Probe>("Probe");
}

// Adds a probe, naming it after its object.
inline Probe* probe(rl::GameObject* o, Journal& j) {
    // Fill in the journal before the probe wakes: add to an inactive parent-less object first when
    // the caller needs Awake recorded; here the journal is set through a constructor-time hook.
    auto p = std::make_shared<Probe>();
    p->journal = &j;
    p->label = o->name();
    Probe* raw = p.get();
    o->addComponentInstance(std::move(p), rl::callbacksOf<Probe>());
    return raw;
}

} // namespace rltest
