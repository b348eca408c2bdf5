// The bus's wheels feel the ground among the static colliders near the bus, and probes straight down
// look among the statics of their column: the same hits, to the bit, as rays through Bullet's whole
// broadphase, whatever came, moved or went after they last looked. The wheels' places, kept from one
// step to the next while their inputs stay the same, are the same as Bullet works them out afresh.
#include "PhysicsFixture.h"
#include "backends/physics/BusVehicle.h"
#include "backends/physics/VehicleClasses.h"
#include "game/platform/VehicleSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using backends::BusVehicle;

namespace {

// One world with a bus on a ground, stepped at the game's 1/50 s; its wheels' rays either way.
struct Site {
    explicit Site(bool throughBroadphase)
        : world(physicstest::PhysicsFixture::options()),
          physics(std::make_unique<backends::BulletPhysics>(world)) {
        physics->setThroughWholeBroadphase(throughBroadphase);
        box("Ground", {0, -0.5f, 0}, {400, 1, 400});
    }
    ~Site() { physics.reset(); }

    rl::GameObject* box(const std::string& name, const rl::Vec3& at, const rl::Vec3& size,
                        float friction = 1.0f) {
        rl::GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        rl::BoxCollider* c = o->AddComponent<rl::BoxCollider>();
        c->size = size;
        c->friction = friction;
        return o;
    }
    rl::GameObject* find(const std::string& name) { return world.find(name); }

    // With `wheels`, four wheel objects the bus turns and springs after every step.
    void spawn(bool wheels = false, const rl::Vec3& at = {}) {
        rl::GameObject* o = world.createObject("Bus");
        o->SetActive(false);
        o->transform().setPosition(at);
        bus = o->AddComponent<BusVehicle>();
        bus->model = 1;
        bus->engineRunning = true;
        if (wheels) {
            for (int i = 0; i < 4; ++i) {
                rl::GameObject* w = world.createObject("Wheel" + std::to_string(i));
                w->setParent(o);
                bus->wheels.emplace_back(w);
            }
        }
        o->SetActive(true);
    }
    void step() {
        const std::uint64_t until = physics->stepCount() + 1;
        for (int guard = 0; physics->stepCount() < until && guard < 8; ++guard) {
            world.frame();
        }
    }
    // How much higher the bus stands on its left than on its right, in metres.
    float lean() const {
        const rl::Transform& t = bus->transform();
        return t.transformPoint({-1, 0, 0}).y - t.transformPoint({1, 0, 0}).y;
    }
    // The bus's place and turn, bit for bit.
    std::vector<std::uint32_t> pose() const {
        const rl::Vec3 p = bus->transform().position();
        const rl::Quat q = bus->transform().rotation();
        std::vector<std::uint32_t> bits;
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            bits.push_back(std::bit_cast<std::uint32_t>(f));
        }
        bits.push_back(static_cast<std::uint32_t>(bus->wheelsOnGround()));
        for (const auto& wheel : bus->wheels) {
            const rl::Vec3 wp = wheel->transform().position();
            const rl::Quat wq = wheel->transform().rotation();
            for (float f : {wp.x, wp.y, wp.z, wq.x, wq.y, wq.z, wq.w}) {
                bits.push_back(std::bit_cast<std::uint32_t>(f));
            }
        }
        return bits;
    }
    // What a ray finds, written out: the hit collider's object and the hit's bits, or "none".
    std::string probe(const rl::Vec3& origin, const rl::Vec3& direction, float length, rl::LayerMask mask,
                      rl::TriggerQuery triggers) {
        const auto hit = physics->raycast(origin, direction, length, mask, triggers);
        if (!hit) {
            return "none";
        }
        std::string out = hit->gameObject->name();
        for (float f : {hit->point.x, hit->point.y, hit->point.z, hit->normal.x, hit->normal.y, hit->normal.z,
                        hit->distance}) {
            out += " " + std::to_string(std::bit_cast<std::uint32_t>(f));
        }
        return out;
    }

    rl::World world;
    std::unique_ptr<backends::BulletPhysics> physics;
    BusVehicle* bus = nullptr;
    physicstest::ContactLog* log = nullptr;
};

class WheelRays : public ::testing::Test {
public:
    WheelRays() {
        backends::registerVehicleClasses();
        game::VehicleSettings::instance().reset();
    }
    ~WheelRays() override { game::VehicleSettings::instance().reset(); }
};

// A 10 cm plate under the bus's left wheels, or well away from the bus.
const rl::Vec3 kUnderLeft{-1.6f, 0.05f, 0.0f};
const rl::Vec3 kAway{-30.0f, 0.05f, 0.0f};
const rl::Vec3 kPlate{1.4f, 0.1f, 14.0f};

struct Change {
    const char* what;
    std::function<void(Site&)> before; // before the bus stands and its wheels first look
    std::function<void(Site&)> after;  // once they have looked for a second
    bool leansAfter;                   // the left wheels stand on a plate afterwards
};

TEST_F(WheelRays, AStandingBusFeelsStaticsThatCameMovedOrWentAfterItsWheelsLooked) {
    const std::vector<Change> changes = {
        {"a plate made under the left wheels", [](Site&) {},
         [](Site& s) { s.box("Plate", kUnderLeft, kPlate); }, true},
        {"a plate moved in under them", [](Site& s) { s.box("Plate", kAway, kPlate); },
         [](Site& s) { s.find("Plate")->transform().setPosition(kUnderLeft); }, true},
        {"a plate moved out from under them", [](Site& s) { s.box("Plate", kUnderLeft, kPlate); },
         [](Site& s) { s.find("Plate")->transform().setPosition(kAway); }, false},
        {"a plate grown until it reaches under them (fields changed, then changed())",
         [](Site& s) {
             s.box("Plate", {-5.0f, 0.05f, 0.0f}, {1.0f, 0.1f, 14.0f});
         },
         [](Site& s) {
             rl::BoxCollider& c = *s.find("Plate")->GetComponent<rl::BoxCollider>();
             c.size = {10.0f, 0.1f, 14.0f};
             c.changed();
         },
         true},
        {"a plate destroyed under them", [](Site& s) { s.box("Plate", kUnderLeft, kPlate); },
         [](Site& s) { s.world.destroy(s.find("Plate")); }, false},
        {"a plate's collider switched off under them", [](Site& s) { s.box("Plate", kUnderLeft, kPlate); },
         [](Site& s) { s.find("Plate")->GetComponent<rl::BoxCollider>()->setEnabled(false); }, false},
        {"a resting Rigidbody plate under them, made afterwards", [](Site&) {},
         [](Site& s) {
             rl::GameObject* plate = s.box("Plate", kUnderLeft, kPlate);
             plate->AddComponent<rl::Rigidbody>()->mass = 20000.0f;
         },
         true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Site nearby(false);
        Site everywhere(true);
        for (Site* s : {&nearby, &everywhere}) {
            change.before(*s);
            s->spawn();
        }
        for (int i = 0; i < 100; ++i) {
            nearby.step();
            everywhere.step();
            ASSERT_EQ(nearby.pose(), everywhere.pose()) << "step " << i;
        }
        const float leanBefore = nearby.lean();
        change.after(nearby);
        change.after(everywhere);
        for (int i = 0; i < 150; ++i) {
            nearby.step();
            everywhere.step();
            ASSERT_EQ(nearby.pose(), everywhere.pose()) << "step " << i << " after the change";
        }
        const float leanAfter = nearby.lean();
        if (change.leansAfter) {
            EXPECT_GT(leanAfter, leanBefore + 0.05f);
        } else {
            EXPECT_LT(leanAfter, leanBefore - 0.05f);
        }
    }
}

TEST_F(WheelRays, ADrivingBusAcrossLaneMarkingsAndTiedSurfacesFeelsTheSameAsThroughTheBroadphase) {
    // Without wheel objects the wheels are placed only before each step; with them, after each step too,
    // and those places are kept for the next step's start.
    for (bool wheels : {false, true}) {
        SCOPED_TRACE(wheels ? "with wheel objects" : "without wheel objects");
        Site nearby(false);
        Site everywhere(true);
        for (Site* s : {&nearby, &everywhere}) {
            // A road flush with the ground, dashed markings on it, and stretches where two colliders of
            // different grip lie exactly on one another (the hit goes to whichever Bullet's walk meets
            // first), along a curve the bus follows for several neighbourhoods.
            s->box("Road", {0, -0.05f, 60}, {8, 0.1f, 200});
            for (int i = 0; i < 40; ++i) {
                const float z = -20.0f + 4.0f * static_cast<float>(i);
                s->box("Dash" + std::to_string(i), {0.0f, 0.005f, z}, {0.15f, 0.01f, 2.0f});
                // Made in turns one way and the other, so that no order of making decides the ties.
                for (int k = 0; k < 2; ++k) {
                    if ((i + k) % 2 == 0) {
                        s->box("Ice" + std::to_string(i), {-1.5f, 0.02f, z + 1.0f}, {3.0f, 0.04f, 1.5f},
                               0.2f);
                    } else {
                        s->box("Grit" + std::to_string(i), {-1.5f, 0.02f, z + 1.0f}, {3.0f, 0.04f, 1.5f},
                               1.6f);
                    }
                }
            }
            // Route-point volumes the bus drives through, and a wall it runs into at the end: its box's
            // pairs with them are found among the nearby statics too.
            for (int i = 0; i < 6; ++i) {
                rl::GameObject* gate = s->box("Gate" + std::to_string(i),
                                              {0, 1.5f, 10.0f + 12.0f * static_cast<float>(i)}, {8, 3, 2});
                gate->GetComponent<rl::BoxCollider>()->isTrigger = true;
                gate->setTag("Gate");
            }
            s->box("Wall", {12.0f, 1.0f, 75.0f}, {30, 2, 1})->setTag("Wall");
            s->spawn(wheels);
            s->log = s->bus->gameObject()->AddComponent<physicstest::ContactLog>();
        }
        for (int i = 0; i < 800; ++i) {
            for (Site* s : {&nearby, &everywhere}) {
                s->bus->controls = {i < 400 ? 0.8f : 0.3f, 0.0f, i > 450 && i < 600 ? 0.2f : 0.0f};
                if (i == 250) {
                    // Statics made, moved and removed while the bus is among them.
                    s->box("Late", {-1.0f, 0.03f, 30.0f}, {3.0f, 0.06f, 6.0f}, 0.5f);
                    s->find("Dash12")->transform().setPosition({-1.0f, 0.005f, 34.0f});
                    s->world.destroy(s->find("Grit10"));
                    // Twins of strips ahead, made after the others settled in the broadphase's tree.
                    for (int j = 9; j < 16; ++j) {
                        const float z = -20.0f + 4.0f * static_cast<float>(j);
                        s->box("Twin" + std::to_string(j), {-1.5f, 0.02f, z + 1.0f}, {3.0f, 0.04f, 1.5f},
                               0.6f);
                    }
                }
                s->step();
            }
            ASSERT_EQ(nearby.pose(), everywhere.pose()) << "step " << i;
        }
        EXPECT_GT(nearby.bus->transform().position().z, 40.0f);
        EXPECT_EQ(nearby.log->lines, everywhere.log->lines);
        EXPECT_GE(nearby.log->count("enter"), 3);
    }
}

TEST_F(WheelRays, ABusThatSteersSlidesBrakesBacksUpAndFliesMovesAsBulletsOwnVehicleMovesIt) {
    // The bus's own copy of Bullet's vehicle update (the wheels' places, their rays' bookkeeping, the
    // springs and the tyres) against Bullet's, bit for bit: steering both ways to full lock, the tyres
    // sliding on ice and on the road, braking with and without the handbrake, backing up, a ramp
    // that tilts the ground under it, and a ledge it drives off with its wheels in the air.
    for (bool wheels : {false, true}) {
        SCOPED_TRACE(wheels ? "with wheel objects" : "without wheel objects");
        Site ours(false);
        Site bullets(true);
        for (Site* s : {&ours, &bullets}) {
            s->box("Plateau", {0, 0.5f, 50}, {60, 1, 140});
            s->box("Ice", {-6, 1.01f, 30}, {16, 0.02f, 20}, 0.15f);
            rl::GameObject* ramp = s->box("Ramp", {3, 1.0f, 16}, {6, 0.3f, 6});
            ramp->transform().setRotation(rl::Quat::euler({-3, 15, 2}));
            s->spawn(wheels, {0, 1, 0});
        }
        int airborne = 0;
        for (int i = 0; i < 1400; ++i) {
            const float t = static_cast<float>(i);
            game::VehicleControls c;
            if (i < 500) {
                c.throttle = i < 350 ? 1.0f : 0.4f;
                c.steer = std::sin(t * 0.02f) * (i < 250 ? 0.6f : 1.0f); // weaving, then full lock
            } else if (i < 620) {
                c.brake = 1.0f; // a hard stop, the handbrake on for part of it
                c.handbrake = i > 540;
                c.steer = 0.8f;
            } else if (i < 900) {
                c.brake = 0.7f; // at a standstill this backs the bus up
                c.steer = -0.5f;
            } else {
                c.throttle = 1.0f; // straight off the plateau's edge
                c.steer = i < 1000 ? 0.3f : 0.0f;
            }
            for (Site* s : {&ours, &bullets}) {
                s->bus->controls = c;
                s->step();
            }
            ASSERT_EQ(ours.pose(), bullets.pose()) << "step " << i;
            if (ours.bus->wheelsOnGround() < 4) {
                ++airborne;
            }
        }
        // The drive reached what it is about: the bus left the plateau and went some way.
        EXPECT_GT(airborne, 0);
        EXPECT_LT(ours.bus->transform().position().y, 0.5f);
    }
}

TEST_F(WheelRays, ProbesStraightDownFindTheSameAsThroughTheBroadphase) {
    Site columns(false);
    Site everywhere(true);
    const rl::LayerMask all = rl::LayerMask::defaultRaycastLayers();
    const rl::LayerMask groundOnly = rl::LayerMask::of(8);
    for (Site* s : {&columns, &everywhere}) {
        s->find("Ground")->setLayer(8);
        // Roads and kerbs on the ground layer, with pairs of boxes lying exactly on one another (made
        // in turns one way and the other: the hit goes to whichever Bullet's walk meets first).
        s->box("Road", {0, -0.05f, 10}, {8, 0.1f, 80})->setLayer(8);
        for (int i = 0; i < 24; ++i) {
            const float z = -20.0f + 3.0f * static_cast<float>(i);
            for (int k = 0; k < 2; ++k) {
                const bool first = (i + k) % 2 == 0;
                s->box((first ? "Asphalt" : "Patch") + std::to_string(i), {-2.0f, 0.02f, z},
                       {2.5f, 0.04f, 1.5f}, first ? 1.0f : 0.4f)
                    ->setLayer(8);
            }
            s->box("Kerb" + std::to_string(i), {4.2f, 0.1f, z}, {0.4f, 0.2f, 2.9f})
                ->setLayer(i % 3 == 0 ? 0 : 8);
        }
        // A route-point volume (a trigger) and a roof above part of the road, on the default layer.
        rl::GameObject* gate = s->box("Gate", {0, 1.5f, 12}, {8, 3, 2});
        gate->GetComponent<rl::BoxCollider>()->isTrigger = true;
        s->box("Roof", {-3, 5, 25}, {6, 0.3f, 10});
        // A ramp turned about all three axes, among the unturned boxes (which are cut without turns).
        s->box("Ramp", {5.5f, 0.3f, 30}, {3, 0.3f, 6})->transform().setRotation(rl::Quat::euler({8, 35, -5}));
        // A heavy crate that comes to rest on the ground (a resting Rigidbody in the resting tree).
        s->box("Crate", {6.5f, 0.6f, -15.0f}, {1.2f, 1.2f, 1.2f})->AddComponent<rl::Rigidbody>()->mass =
            5000.0f;
        // A slab whose sides lie just past the edges of the columns (4 m from the ground's corner).
        s->box("Slab", {2.0f, 0.01f, -12.0f}, {4.2f, 0.02f, 2.0f})->setLayer(8);
        s->spawn(true);
    }
    // Probes straight down from high above, and from under the roof, over a grid that reaches past the
    // statics; with every mask and trigger choice; and a few slanted rays, which go through the whole
    // broadphase either way.
    auto probeAll = [&](Site& s) {
        std::vector<std::string> out;
        for (int ix = 0; ix < 40; ++ix) {
            for (int iz = 0; iz < 60; ++iz) {
                const float x = -9.0f + 0.47f * static_cast<float>(ix);
                const float z = -25.0f + 1.13f * static_cast<float>(iz);
                const int kind = (ix + iz) % 4;
                const rl::LayerMask mask = kind < 2 ? all : groundOnly;
                const rl::TriggerQuery triggers =
                    kind % 2 == 0 ? rl::TriggerQuery::Collide : rl::TriggerQuery::Ignore;
                out.push_back(
                    s.probe({x, 40.0f, z}, {0, -1, 0}, rl::PhysicsWorld::kUnlimited, mask, triggers));
                out.push_back(s.probe({x, 4.0f, z}, {0, -1, 0}, 3.0f, all, triggers));
            }
        }
        // Finely across the slab's sides, and the crate's.
        for (int i = 0; i <= 250; ++i) {
            const float x = -0.5f + 0.02f * static_cast<float>(i);
            out.push_back(s.probe({x, 40.0f, -12.0f}, {0, -1, 0}, rl::PhysicsWorld::kUnlimited, all,
                                  rl::TriggerQuery::Ignore));
            out.push_back(s.probe({x + 5.0f, 40.0f, -15.0f}, {0, -1, 0}, rl::PhysicsWorld::kUnlimited, all,
                                  rl::TriggerQuery::Ignore));
        }
        out.push_back(s.probe({-5000.0f, 40.0f, 0}, {0, -1, 0}, rl::PhysicsWorld::kUnlimited, all,
                              rl::TriggerQuery::Collide));
        out.push_back(s.probe({-9, 40, -25}, {0.3f, -1, 0.5f}, rl::PhysicsWorld::kUnlimited, all,
                              rl::TriggerQuery::Collide));
        return out;
    };
    auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<std::string> a = probeAll(columns);
        const std::vector<std::string> b = probeAll(everywhere);
        EXPECT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i]) {
                ADD_FAILURE() << "probe " << i << ": " << a[i] << " against " << b[i];
                break;
            }
        }
        return a;
    };
    auto stepBoth = [&](int n) {
        for (int i = 0; i < n; ++i) {
            columns.step();
            everywhere.step();
        }
    };
    compare("at the start");
    // The crate must be found resting on the road, and a tied pair by its first one in the walk.
    auto found = [&](const std::vector<std::string>& probes, const std::string& name) {
        return std::any_of(probes.begin(), probes.end(),
                           [&](const std::string& p) { return p.rfind(name, 0) == 0; });
    };
    stepBoth(300); // the crate settles and sleeps; everything has long come to rest in the tree
    const std::vector<std::string> settled = compare("once everything rests");
    EXPECT_TRUE(found(settled, "Crate"));
    EXPECT_TRUE(found(settled, "Asphalt"));
    EXPECT_TRUE(found(settled, "Patch"));
    EXPECT_TRUE(found(settled, "Gate"));
    EXPECT_TRUE(found(settled, "Roof"));
    EXPECT_TRUE(found(settled, "Slab"));
    EXPECT_TRUE(found(settled, "Ramp"));
    for (Site* s : {&columns, &everywhere}) {
        // Statics made, moved and removed, and the bus driving off over them.
        s->box("Late", {-6.0f, 0.5f, 0.0f}, {2, 1, 2});
        s->find("Roof")->transform().setPosition({3, 5, 5});
        s->world.destroy(s->find("Kerb5"));
        s->world.destroy(s->find("Asphalt7"));
        s->bus->controls = {0.6f, 0.0f, 0.1f};
    }
    compare("straight after the changes");
    stepBoth(60);
    compare("with the bus on its way");
    EXPECT_TRUE(found(probeAll(columns), "Late"));
}

} // namespace
