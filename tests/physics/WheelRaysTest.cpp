// The bus's wheels feel the ground among the static colliders near the bus: the same hits, to the bit,
// as rays through Bullet's whole broadphase, whatever came, moved or went after the bus last looked.
#include "PhysicsFixture.h"
#include "backends/physics/BusVehicle.h"
#include "backends/physics/VehicleClasses.h"
#include "game/platform/VehicleSettings.h"

#include <bit>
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

    void spawn() {
        rl::GameObject* o = world.createObject("Bus");
        o->SetActive(false);
        bus = o->AddComponent<BusVehicle>();
        bus->model = 1;
        bus->engineRunning = true;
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
        return bits;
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
                    s->box("Ice" + std::to_string(i), {-1.5f, 0.02f, z + 1.0f}, {3.0f, 0.04f, 1.5f}, 0.2f);
                } else {
                    s->box("Grit" + std::to_string(i), {-1.5f, 0.02f, z + 1.0f}, {3.0f, 0.04f, 1.5f}, 1.6f);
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
        s->spawn();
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
                    s->box("Twin" + std::to_string(j), {-1.5f, 0.02f, z + 1.0f}, {3.0f, 0.04f, 1.5f}, 0.6f);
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

} // namespace
