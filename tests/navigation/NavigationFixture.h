#pragma once

#include "backends/navigation/RecastNavigation.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/nav/NavMeshObstacle.h"
#include "rl/nav/NavMeshSource.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace navtest {

constexpr float kFrame = 1.0f / 60.0f;

// Horizontal distance: walking heights follow the surface, the tests measure the walk.
inline float flatDistance(const rl::Vec3& a, const rl::Vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A headless world at 60 frames a second with Recast navigation.
class NavigationFixture : public ::testing::Test {
public:
    NavigationFixture() : navigation(std::make_unique<backends::RecastNavigation>(world)) {}
    ~NavigationFixture() override { navigation.reset(); }

    // A walkable box whose top is at `top`, centred on (x, z), `width` along x and `depth` along z.
    rl::GameObject* pavement(const std::string& name, float x, float z, float width, float depth,
                             float top = 0.0f, rl::GameObject* parent = nullptr) {
        rl::GameObject* o = world.createObject(name, parent);
        o->transform().setPosition({x, top - 0.1f, z});
        auto* source = o->AddComponent<rl::NavMeshSource>();
        source->size = {width, 0.2f, depth};
        return o;
    }

    rl::NavMeshAgent* walker(const std::string& name, const rl::Vec3& at) {
        rl::GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        return o->AddComponent<rl::NavMeshAgent>();
    }

    rl::Vec3 where(const rl::NavMeshAgent* agent) const {
        return agent->gameObject()->transform().position();
    }

    void frames(int n) { world.runFrames(n); }

    // Runs frames until the agent stops walking (or `maxSeconds` pass); returns the largest
    // horizontal move of one frame.
    float walkUntilStill(rl::NavMeshAgent* agent, float maxSeconds = 30.0f) {
        float largest = 0;
        int still = 0;
        for (int i = 0; i < static_cast<int>(maxSeconds / kFrame) && still < 30; ++i) {
            const rl::Vec3 before = where(agent);
            world.frame();
            const float moved = flatDistance(before, where(agent));
            largest = std::max(largest, moved);
            still = moved < 1e-4f && !agent->pathPending() ? still + 1 : 0;
        }
        return largest;
    }

    rl::World world;
    std::unique_ptr<backends::RecastNavigation> navigation;
};

// Silences and keeps the log lines of a test.
struct LogCapture {
    LogCapture() : sink(std::make_shared<rl::CaptureSink>()) { rl::logger().addSink(sink); }
    ~LogCapture() { rl::logger().removeSink(sink); }
    std::shared_ptr<rl::CaptureSink> sink;
};

} // namespace navtest
