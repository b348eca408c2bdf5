// Trigger and collision events as the route points, rule checks and crash check see them.
#include "PhysicsFixture.h"

#include <gmock/gmock.h>

using namespace physicstest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A 2 m trigger volume at the origin and a 1 m "Player" box that a kinematic body carries along X,
// 0.1 m a step (5 m/s), from x = -4.
class Triggers : public PhysicsFixture {
public:
    Triggers() {
        zone = box("Zone", {0, 1, 0}, {2, 2, 2});
        zone->setTag("checkpoint");
        zoneCollider = &collider(zone);
        zoneCollider->isTrigger = true;
        zoneLog = zone->AddComponent<ContactLog>();
        keepZoneLog = zoneLog->shared_from_this(); // readable after the zone is destroyed
        bus = box("Bus", {-4, 1, 0}, {1, 1, 1});
        bus->setTag("Player");
        busBody = body(bus);
        busBody->isKinematic = true;
        busLog = bus->AddComponent<ContactLog>();
    }
    // Moves the bus on by this many steps.
    void drive(int n) {
        for (int i = 0; i < n; ++i) {
            x += 0.1f;
            busBody->MovePosition({x, 1, 0});
            steps(1);
        }
    }
    // Drives until the zone has heard its first enter.
    void driveIn() {
        for (int i = 0; i < 100 && zoneLog->lines.empty(); ++i) {
            drive(1);
        }
        ASSERT_THAT(zoneLog->lines, ElementsAre("enter Player"));
    }

    rl::GameObject* zone = nullptr;
    rl::BoxCollider* zoneCollider = nullptr;
    ContactLog* zoneLog = nullptr;
    std::shared_ptr<rl::Object> keepZoneLog;
    rl::GameObject* bus = nullptr;
    rl::Rigidbody* busBody = nullptr;
    ContactLog* busLog = nullptr;
    float x = -4;
};

TEST_F(Triggers, EnterThenAStayEveryStepThenExitOnBothSides) {
    drive(80);
    // Inside from x = -1.5 to 1.5: 3 m at 0.1 m a step.
    ASSERT_GE(zoneLog->lines.size(), 3u);
    EXPECT_EQ(zoneLog->lines.front(), "enter Player");
    EXPECT_EQ(zoneLog->lines.back(), "exit Player");
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("exit"), 1);
    EXPECT_NEAR(zoneLog->count("stay"), 30, 2);
    EXPECT_EQ(zoneLog->count("stay") + 2, static_cast<int>(zoneLog->lines.size()));
    // The bus hears the same, naming the zone.
    EXPECT_EQ(busLog->lines.front(), "enter checkpoint");
    EXPECT_EQ(busLog->lines.back(), "exit checkpoint");
    EXPECT_EQ(busLog->count("stay"), zoneLog->count("stay"));
    EXPECT_THAT(zoneLog->hits, IsEmpty());
}

TEST_F(Triggers, StandingStillInsideKeepsStaying) {
    driveIn();
    drive(10);
    const int before = zoneLog->count("stay");
    steps(50);
    EXPECT_EQ(zoneLog->count("stay"), before + 50);
    EXPECT_EQ(zoneLog->count("exit"), 0);
}

struct OffCase {
    const char* name;
    std::function<void(Triggers&)> switchOff;
    std::function<void(Triggers&)> switchOn;
};

class SwitchOffTable : public Triggers, public ::testing::WithParamInterface<OffCase> {};

TEST_P(SwitchOffTable, EndsTheContactSilentlyAndComesBackWithANewEnter) {
    driveIn();
    drive(3);
    GetParam().switchOff(*this);
    const auto zoneBefore = zoneLog->lines;
    const auto busBefore = busLog->lines;
    steps(20);
    EXPECT_EQ(zoneLog->lines, zoneBefore);
    EXPECT_EQ(busLog->lines, busBefore);
    if (GetParam().switchOn) {
        GetParam().switchOn(*this);
        steps(2);
        ASSERT_GT(zoneLog->lines.size(), zoneBefore.size());
        EXPECT_EQ(zoneLog->lines[zoneBefore.size()], "enter Player");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, SwitchOffTable,
    ::testing::Values(OffCase{"DisabledTriggerCollider",
                              [](Triggers& f) { f.zoneCollider->setEnabled(false); },
                              [](Triggers& f) { f.zoneCollider->setEnabled(true); }},
                      OffCase{"DeactivatedZone", [](Triggers& f) { f.zone->SetActive(false); },
                              [](Triggers& f) { f.zone->SetActive(true); }},
                      OffCase{"DisabledBusCollider",
                              [](Triggers& f) { Triggers::collider(f.bus).setEnabled(false); },
                              [](Triggers& f) { Triggers::collider(f.bus).setEnabled(true); }},
                      OffCase{"DestroyedZone",
                              [](Triggers& f) {
                                  f.world.destroy(f.zone);
                                  f.steps(1); // it goes at the end of the frame
                              },
                              nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Triggers, PausingTheBusInsideKeepsTheContact) {
    // The pause makes the bus kinematic and the resume dynamic again; neither is a new enter.
    busBody->isKinematic = false;
    busBody->useGravity = false;
    busBody->setVelocity({5, 0, 0});
    for (int i = 0; i < 100 && zoneLog->lines.empty(); ++i) {
        steps(1);
    }
    ASSERT_THAT(zoneLog->lines, ElementsAre("enter Player"));
    steps(3);
    busBody->isKinematic = true;
    steps(10);
    busBody->isKinematic = false;
    busBody->setVelocity({5, 0, 0});
    steps(40);
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("exit"), 1);
    EXPECT_EQ(zoneLog->lines.back(), "exit Player");
}

TEST_F(Triggers, AZoneThatSwitchesItselfOffFromItsEnterHearsNothingMore) {
    // The checkpoint's way: deactivate its own object when the bus enters.
    zoneLog->onEvent = [](ContactLog& self, const std::string&) { self.gameObject()->SetActive(false); };
    drive(80);
    EXPECT_THAT(zoneLog->lines, ElementsAre("enter Player"));
    // The bus still hears the enter of that step, and nothing after it.
    EXPECT_THAT(busLog->lines, ElementsAre("enter checkpoint"));
}

TEST_F(Triggers, ACheckerThatDisablesItsColliderFromAStayIsDone) {
    // The stop checker's way: judged on a stay, then its own box collider goes off.
    zoneLog->onEvent = [this](ContactLog&, const std::string& line) {
        if (line.rfind("stay", 0) == 0) {
            zoneCollider->setEnabled(false);
        }
    };
    drive(80);
    EXPECT_THAT(zoneLog->lines, ElementsAre("enter Player", "stay Player"));
}

TEST_F(Triggers, IgnoredLayersNeverMeet) {
    zone->setLayer(9);
    bus->setLayer(10);
    physics->layerCollisions().ignoreLayerCollision(9, 10);
    drive(80);
    EXPECT_THAT(zoneLog->lines, IsEmpty());
    physics->layerCollisions().ignoreLayerCollision(9, 10, false);
    x = -4;
    drive(80);
    EXPECT_EQ(zoneLog->count("enter"), 1);
}

TEST_F(Triggers, StaticCollidersInsideAStaticTriggerSayNothing) {
    rl::GameObject* sign = box("Sign", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    ContactLog* signLog = sign->AddComponent<ContactLog>();
    steps(20);
    EXPECT_THAT(signLog->lines, IsEmpty());
    EXPECT_THAT(zoneLog->lines, IsEmpty());
}

class Collisions : public PhysicsFixture {};

TEST_F(Collisions, ALandingBoxHitsTheGroundOnceAndBothSidesHearIt) {
    rl::GameObject* g = ground();
    ContactLog* groundLog = g->AddComponent<ContactLog>();
    rl::GameObject* crate = box("Crate", {0, 3, 0}, {1, 1, 1});
    crate->setTag("Hurdle");
    body(crate);
    ContactLog* crateLog = crate->AddComponent<ContactLog>();
    seconds(4); // falls, bounces a little, settles and rests
    EXPECT_THAT(crateLog->lines, ElementsAre("hit Ground"));
    EXPECT_THAT(groundLog->lines, ElementsAre("hit Hurdle"));
    ASSERT_EQ(crateLog->hits.size(), 1u);
    const rl::Collision& hit = crateLog->hits.front();
    EXPECT_EQ(hit.gameObject, g);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_FALSE(hit.contacts.empty());
    EXPECT_THAT(hit.contacts.size(), ::testing::Le(8u));
    // Falling 2.5 m: about 7 m/s at the impact, downwards relative to the ground.
    EXPECT_NEAR(hit.relativeVelocity.y, -7.0f, 0.4f);
    EXPECT_GT(hit.contacts.front().normal.y, 0.9f); // from the ground up towards the crate
    EXPECT_LT(groundLog->hits.front().contacts.front().normal.y, -0.9f);
    EXPECT_EQ(groundLog->hits.front().rigidbody, crate->GetComponent<rl::Rigidbody>());

    // Lifted off and dropped again: a new contact, a new hit.
    crate->transform().setPosition({0, 3, 0});
    seconds(3);
    EXPECT_THAT(crateLog->lines, ElementsAre("hit Ground", "hit Ground"));
}

TEST_F(Collisions, ABodyOfManyPartsHitsOncePerPartThatTouches) {
    ground();
    rl::GameObject* cart = world.createObject("Cart");
    cart->transform().setPosition({0, 2, 0});
    body(cart);
    ContactLog* cartLog = cart->AddComponent<ContactLog>();
    // Two feet that land together, and a roof that never touches.
    rl::GameObject* left = box("Left", {-1, 1.5f, 0}, {0.5f, 1, 0.5f}, cart);
    left->setTag("Foot");
    rl::GameObject* right = box("Right", {1, 1.5f, 0}, {0.5f, 1, 0.5f}, cart);
    right->setTag("Foot");
    box("Roof", {0, 2.6f, 0}, {3, 0.2f, 1}, cart);
    ContactLog* leftLog = left->AddComponent<ContactLog>();
    seconds(3);
    // The body's object hears every part's contact; a part's own object only its own.
    EXPECT_THAT(cartLog->lines, ElementsAre("hit Ground", "hit Ground"));
    EXPECT_THAT(leftLog->lines, ElementsAre("hit Ground"));
    EXPECT_NEAR(cart->transform().position().y, 1.0f, 0.05f);
}

TEST_F(Collisions, ADrivingBodyThatScrapesAlongAWallHitsItOnce) {
    ground();
    rl::GameObject* wall = box("Wall", {2, 1, 20}, {1, 2, 40});
    wall->setTag("hurdle");
    rl::GameObject* car = box("Car", {0.9f, 0.6f, 0}, {1, 1, 2});
    rl::Rigidbody* rb = body(car);
    rb->mass = 1000;
    ContactLog* log = car->AddComponent<ContactLog>();
    for (int i = 0; i < 100; ++i) {
        rb->AddForce({2000, 0, 6000}); // along the wall, leaning into it
        steps(1);
    }
    EXPECT_THAT(log->lines, ElementsAre("hit Ground", "hit hurdle"));
}

} // namespace
