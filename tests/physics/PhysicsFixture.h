#pragma once

#include "backends/physics/BulletPhysics.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/Collider.h"
#include "rl/physics/Collision.h"
#include "rl/physics/Rigidbody.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace physicstest {

// Writes every contact its object hears about, as "enter Other", "stay Other", "exit Other" or
// "hit Other", with the other side's tag.
class ContactLog : public rl::Component {
public:
    std::vector<std::string> lines;
    std::vector<rl::Collision> hits;
    // Called after each event is written down (a test's way to act from inside a contact).
    std::function<void(ContactLog&, const std::string&)> onEvent;

    void OnTriggerEnter(rl::Collider& other) override { note("enter", other); }
    void OnTriggerStay(rl::Collider& other) override { note("stay", other); }
    void OnTriggerExit(rl::Collider& other) override { note("exit", other); }
    void OnCollisionEnter(const rl::Collision& c) override {
        hits.push_back(c);
        note("hit", *c.collider);
    }

    int count(const std::string& what) const {
        int n = 0;
        for (const auto& l : lines) {
            n += l.rfind(what + " ", 0) == 0 ? 1 : 0;
        }
        return n;
    }

private:
    void note(const char* what, rl::Collider& other) {
        const std::string line = std::string(what) + " " + other.gameObject()->tag();
        lines.push_back(line);
        if (onEvent) {
            onEvent(*this, line);
        }
    }
};

// A world stepping once per frame at the game's 1/50 s, with Bullet physics.
class PhysicsFixture : public ::testing::Test {
public:
    PhysicsFixture() : world(options()), physics(std::make_unique<backends::BulletPhysics>(world)) {}
    ~PhysicsFixture() override { physics.reset(); }

    static rl::WorldOptions options() {
        rl::WorldOptions o;
        o.clock = std::make_unique<rl::VirtualClock>(0.02);
        o.fixedDeltaTime = 0.02f;
        return o;
    }

    // Runs frames until this many physics steps have passed.
    void steps(int n) {
        const std::uint64_t until = physics->stepCount() + static_cast<std::uint64_t>(n);
        for (int guard = 0; physics->stepCount() < until && guard < 4 * n + 4; ++guard) {
            world.frame();
        }
    }
    void seconds(float s) { steps(static_cast<int>(s / 0.02f + 0.5f)); }

    rl::GameObject* box(const std::string& name, const rl::Vec3& position, const rl::Vec3& size,
                        rl::GameObject* parent = nullptr) {
        rl::GameObject* o = world.createObject(name, parent);
        o->transform().setPosition(position);
        o->AddComponent<rl::BoxCollider>()->size = size;
        return o;
    }
    // A flat static ground whose top is at y = 0.
    rl::GameObject* ground(float extent = 200.0f) {
        rl::GameObject* g = box("Ground", {0, -0.5f, 0}, {extent, 1, extent});
        g->setTag("Ground");
        return g;
    }
    rl::Rigidbody* body(rl::GameObject* o) { return o->AddComponent<rl::Rigidbody>(); }
    // The box collider of an object made by box().
    static rl::BoxCollider& collider(const rl::GameObject* o) {
        rl::BoxCollider* c = o->GetComponent<rl::BoxCollider>();
        if (!c) {
            throw std::logic_error("no box collider on " + o->name());
        }
        return *c;
    }

    rl::World world;
    std::unique_ptr<backends::BulletPhysics> physics;
};

// Silences and keeps the log lines of a test.
struct LogCapture {
    LogCapture() : sink(std::make_shared<rl::CaptureSink>()) { rl::logger().addSink(sink); }
    ~LogCapture() { rl::logger().removeSink(sink); }
    std::shared_ptr<rl::CaptureSink> sink;
};

} // namespace physicstest
