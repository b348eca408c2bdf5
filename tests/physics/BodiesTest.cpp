// Bodies as the game moves them: gravity, resting contact, kinematic holds, drag, teleports.
#include "PhysicsFixture.h"
#include "rl/physics/SphereCollider.h"

#include <cmath>

using namespace physicstest;

namespace {

class Bodies : public PhysicsFixture {};

// The ground's top is at y = 0, so a crate 1 m high rests with its centre at 0.5.
TEST_F(Bodies, FallingBoxLandsOnTheGroundAndRests) {
    ground();
    rl::GameObject* crate = box("Crate", {0, 5, 0}, {1, 1, 1});
    rl::Rigidbody* rb = body(crate);
    seconds(3);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(crate->transform().position().x, 0.0f, 0.01f);
    EXPECT_LT(rb->velocity().length(), 0.05f);
}

TEST_F(Bodies, KinematicBodyHoldsItsPoseUnderGravityUntilReleased) {
    rl::GameObject* crate = box("Crate", {2, 5, 1}, {1, 1, 1});
    crate->transform().setEulerAngles({0, 30, 0});
    rl::Rigidbody* rb = body(crate);
    rb->isKinematic = true;
    const rl::Vec3 p = crate->transform().position();
    const rl::Quat q = crate->transform().rotation();
    seconds(1);
    // Compared exactly, not with a tolerance: a held pose must not be written back with rounding,
    // or it would creep over many steps.
    EXPECT_EQ(crate->transform().position(), p);
    EXPECT_EQ(crate->transform().rotation(), q);
    EXPECT_EQ(rb->velocity(), rl::Vec3{});

    rb->isKinematic = false;
    seconds(0.5f);
    // At 9.81 m/s^2 half a second of falling is about 1.2 m, which takes the crate from 5 to about
    // 3.8.
    EXPECT_LT(crate->transform().position().y, 4.0f);
}

TEST_F(Bodies, ABodyThatStartsKinematicOnTheGroundStandsOnItWhenReleased) {
    rl::GameObject* g = ground();
    auto* groundLog = g->AddComponent<ContactLog>();
    // The crate's bottom starts 1 cm inside the ground. While kinematic, that overlap is neither
    // reported nor corrected; after the release the crate must come up to 0.5 and report a single
    // hit, however long it then rests there.
    rl::GameObject* crate = box("Crate", {0, 0.49f, 0}, {1, 1, 1});
    rl::Rigidbody* rb = body(crate);
    rb->isKinematic = true;
    seconds(1);
    EXPECT_TRUE(groundLog->lines.empty()); // kinematic on static: no collision
    rb->isKinematic = false;
    seconds(2);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(groundLog->lines, std::vector<std::string>{"hit Untagged"});
}

TEST_F(Bodies, MadeKinematicABodyStopsWhereItIs) {
    rl::GameObject* crate = box("Crate", {0, 50, 0}, {1, 1, 1});
    rl::Rigidbody* rb = body(crate);
    seconds(1);
    ASSERT_GT(rb->velocity().length(), 5.0f);
    rb->isKinematic = true;
    // One step passes before the pose is noted, so the test holds whether or not the switch still
    // moves the body in that step.
    steps(1);
    const rl::Vec3 held = crate->transform().position();
    seconds(1);
    EXPECT_EQ(crate->transform().position(), held);
    EXPECT_EQ(rb->velocity(), rl::Vec3{});
}

// Both bounds are strict. An above of -1 switches the lower bound off, because a speed is never
// negative.
struct DragCase {
    const char* name;
    float drag;
    float seconds;
    float below; // speed after that long is below this (m/s)
    float above; // and above this
};

class DragTable : public PhysicsFixture, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTable, SlowsAMovingBodyAsADriverFeelsIt) {
    rl::GameObject* crate = box("Crate", {0, 10, 0}, {2, 2, 6});
    rl::Rigidbody* rb = body(crate);
    rb->mass = 11500;
    // Without gravity, drag is the one thing that can change the speed. Decaying exponentially, 10
    // m/s under a drag of 0.01 would be about 9.90 after a second, inside the band of 9.85 to 10;
    // under 50 it would be far below 0.02 after a fifth of a second.
    rb->useGravity = false;
    rb->drag = GetParam().drag;
    rb->setVelocity({0, 0, 10});
    seconds(GetParam().seconds);
    EXPECT_LT(rb->velocity().length(), GetParam().below);
    EXPECT_GT(rb->velocity().length(), GetParam().above);
}

INSTANTIATE_TEST_SUITE_P(Drag, DragTable,
                         ::testing::Values(DragCase{"Hold50StopsWithinASecond", 50.0f, 1.0f, 0.01f, -1.0f},
                                           DragCase{"Hold50AlmostStopsInAFifth", 50.0f, 0.2f, 0.02f, -1.0f},
                                           DragCase{"Release001BarelySlows", 0.01f, 1.0f, 10.0f, 9.85f},
                                           DragCase{"NoDragKeepsSpeed", 0.0f, 1.0f, 10.001f, 9.999f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Bodies, MovingTheTransformPutsTheBodyThereAndKeepsItsSpeed) {
    rl::GameObject* crate = box("Crate", {0, 10, 0}, {1, 1, 1});
    rl::Rigidbody* rb = body(crate);
    rb->useGravity = false;
    rb->setVelocity({1, 0, 0});
    steps(5);
    crate->transform().setPosition({50, 20, -3});
    crate->transform().setEulerAngles({0, 90, 0});
    steps(1);
    // The body goes on from its new place: 50 plus one step of 0.02 s at 1 m/s. The velocity is in
    // world space, so the quarter turn doesn't swing it away from x.
    EXPECT_NEAR(crate->transform().position().x, 50.02f, 1e-3f);
    EXPECT_NEAR(crate->transform().position().z, -3.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
    EXPECT_LT(rl::angle(crate->transform().rotation(), rl::Quat::euler(0, 90, 0)), 0.1f);
}

TEST_F(Bodies, ChildCollidersMoveWithTheirParentsBody) {
    ground();
    rl::GameObject* cart = world.createObject("Cart");
    cart->transform().setPosition({0, 3, 0});
    // The cart gets its body before it has any collider; the wheel's sphere, added later to a
    // child, has to join that body.
    body(cart);
    rl::GameObject* wheel = world.createObject("Wheel", cart);
    wheel->transform().setLocalPosition({0, -1, 0});
    wheel->AddComponent<rl::SphereCollider>()->radius = 0.5f;
    seconds(3);
    // The ball below the body is what rests on the ground.
    EXPECT_NEAR(wheel->transform().position().y, 0.5f, 0.05f);
    // The sphere's centre rests at its radius, 0.5, and the cart is 1 m above it.
    EXPECT_NEAR(cart->transform().position().y, 1.5f, 0.05f);
}

TEST_F(Bodies, CollidersJoinAndLeaveBodiesAsTheTreeChanges) {
    ground();
    rl::GameObject* cart = box("Cart", {0, 5, 0}, {1, 1, 1});
    rl::Rigidbody* rb = body(cart);
    rb->useGravity = false;
    rl::GameObject* sign = box("Sign", {10, 3, 0}, {1, 1, 1});
    steps(1);
    // Put under the body, the static sign moves with it.
    sign->setParent(cart);
    // The sign kept its place in the world when it was put under the cart, so one second at 5 m/s
    // takes it to x = 10, z = 5, where the ray comes down.
    rb->setVelocity({0, 0, 5});
    seconds(1);
    EXPECT_NEAR(sign->transform().position().z, 5.0f, 0.05f);
    const auto hit = physics->raycast({10, 10, 5}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject, sign);
    // The hit names two things: the object that owns the collider, and the body that carries it,
    // which may sit on a parent.
    EXPECT_EQ(hit->rigidbody, rb);
    // Without its body the cart is a static collider that stays put.
    world.destroy(rb);
    // Lets the removal take effect before the resting place is noted.
    steps(2);
    const rl::Vec3 at = cart->transform().position();
    seconds(1);
    EXPECT_EQ(cart->transform().position(), at);
    // The sign is offset from the cart in x alone, so the cart's z is where to look for it. It is
    // still found, now with no body.
    const auto still = physics->raycast({10, 10, at.z}, {0, -1, 0});
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->gameObject, sign);
    EXPECT_EQ(still->rigidbody, nullptr);
}

TEST_F(Bodies, ForcesAndImpulsesChangeTheVelocityByTheirMode) {
    rl::GameObject* crate = box("Crate", {0, 10, 0}, {1, 1, 1});
    rl::Rigidbody* rb = body(crate);
    rb->mass = 2;
    rb->useGravity = false;
    // An impulse is divided by the mass, 10 / 2, while a velocity change ignores it. Both are
    // given before the same step and must add up.
    rb->AddForce({0, 0, 10}, rl::ForceMode::Impulse);       // +5 m/s
    rb->AddForce({1, 0, 0}, rl::ForceMode::VelocityChange); // +1 m/s
    steps(1);
    EXPECT_NEAR(rb->velocity().z, 5.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
    for (int i = 0; i < 50; ++i) {
        // A plain force lasts for one step, so it is given again before each. Every step adds 4 /
        // 2 * 0.02 = 0.04 m/s, which makes 2 m/s after 50.
        rb->AddForce({0, 4, 0}); // 2 m/s^2 for one second
        steps(1);
    }
    EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-3f);
}

TEST_F(Bodies, KinematicMoveSweepsAndPushesADynamicBody) {
    rl::GameObject* pusher = box("Pusher", {0, 0.5f, 0}, {1, 1, 1});
    rl::Rigidbody* kin = body(pusher);
    kin->isKinematic = true;
    // The facing sides are at x = 0.5 and 0.7, so the pusher closes a gap of 0.2 m in five steps.
    // It ends with its face at 1.5, which puts the crate's centre at about 2.0; the limit of 1.9
    // leaves a little slack for overlap.
    rl::GameObject* crate = box("Crate", {1.2f, 0.5f, 0}, {1, 1, 1});
    rl::Rigidbody* rb = body(crate);
    rb->useGravity = false;
    for (int i = 1; i <= 25; ++i) {
        // The targets are absolute places, not offsets, 4 cm apart. That makes 2 m/s for a step of
        // 0.02 s.
        kin->MovePosition({0.04f * static_cast<float>(i), 0.5f, 0});
        steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 1.9f);
}

TEST_F(Bodies, BadNumbersInSceneDataAreWarnedAboutAndNeverCrash) {
    // Made before anything else so that warnings from the setup are caught too.
    LogCapture log;
    ground();
    rl::GameObject* crate = box("Crate", {0, 2, 0}, {NAN, -2, 0});
    rl::Rigidbody* rb = body(crate);
    rb->mass = -5;
    rb->drag = NAN;
    seconds(2);
    EXPECT_TRUE(std::isfinite(crate->transform().position().y));
    EXPECT_GT(crate->transform().position().y, -0.1f);
    EXPECT_TRUE(log.sink->contains("Rigidbody of 'Crate' has mass -5.000000; it weighs 0.001000 kg instead"));
    // The log holds one line in total: the mass is reported once, and neither the drag nor the box
    // size adds a line of its own.
    EXPECT_EQ(log.sink->size(), 1u); // once, not every step
}

} // namespace
