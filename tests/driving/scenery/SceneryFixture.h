/*
 * Test base that builds a world on a virtual clock and attaches Bullet physics and Recast
 * navigation to it. A derived test lays down boxes with ground(), adds its own objects, then
 * advances time through frames() or seconds(), which step the same world. The menu's play
 * selection is static state outside that world, so it is reset both before and after each test.
 */
#pragma once

#include "backends/navigation/RecastNavigation.h"
#include "backends/physics/BulletPhysics.h"
#include "driving/SceneryClasses.h"
#include "menus/MenuManager.h"
#include "rl/Clock.h"
#include "rl/EngineClasses.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/nav/NavMeshSource.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/PhysicsClasses.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace scenerytest {

constexpr double kStep = 0.02; // seconds per frame

// A bare world with real physics and navigation, 50 frames a second, and a fresh play selection.
class SceneryFixture : public ::testing::Test {
public:
    SceneryFixture() : world(options()) {
        rl::registerEngineClasses();
        rl::registerPhysicsClasses();
        game::registerSceneryClasses();
        game::MenuManager::resetPlaySelection();
        physics = std::make_unique<backends::BulletPhysics>(world);
        navigation = std::make_unique<backends::RecastNavigation>(world);
    }
    ~SceneryFixture() override { game::MenuManager::resetPlaySelection(); }

    // Clock step and physics step both come from kStep, so a frame and a fixed step last equally
    // long.
    static rl::WorldOptions options() {
        rl::WorldOptions o;
        o.clock = std::make_unique<rl::VirtualClock>(kStep);
        o.fixedDeltaTime = static_cast<float>(kStep);
        return o;
    }

    // A flat box of ground whose top is at `top`, with its origin `originBelowTop` below that top; walkable
    // when `walkable`.
    rl::GameObject* ground(const std::string& name, rl::Vec3 centre, rl::Vec3 size, float originBelowTop,
                           bool walkable = true, int layer = 0) {
        rl::GameObject* g = world.createObject(name);
        g->setLayer(layer);
        const float top = centre.y + size.y / 2;
        g->transform().setPosition({centre.x, top - originBelowTop, centre.z});
        auto* box = g->AddComponent<rl::BoxCollider>();
        box->size = size;
        // Offsets the box so it stays at `centre` wherever the origin lies: centre.y -0.5, height
        // 1 and originBelowTop 0.2 give top 0, origin -0.2 and offset -0.3.
        box->center = {0, centre.y - (top - originBelowTop), 0};
        if (walkable) {
            auto* source = g->AddComponent<rl::NavMeshSource>();
            source->size = size;
            source->center = box->center;
        }
        return g;
    }

    void frames(int n) { world.runFrames(n); }
    // Adding 0.5 rounds to the nearest frame: 0.035 s is 1.75 steps and runs 2 frames, not 1.
    void seconds(double s) { world.runFrames(static_cast<int>(s / kStep + 0.5)); }

    // Declared before the backends, which are built on it, so it is destroyed after them.
    rl::World world;
    std::unique_ptr<backends::BulletPhysics> physics;
    std::unique_ptr<backends::RecastNavigation> navigation;
};

} // namespace scenerytest
