// Ray casts against layer masks: the guidance line's ground probe and the game's other rays.
#include "PhysicsFixture.h"
#include "rl/physics/LayerMask.h"

#include <optional>

using namespace physicstest;

namespace {

constexpr int kGroundLayer = 8;

struct RayCase {
    const char* name;
    rl::Vec3 origin;
    rl::Vec3 direction;
    float maxDistance;
    rl::LayerMask mask;
    rl::TriggerQuery triggers;
    const char* expectHit; // object name, or null for a miss
    float expectDistance;
};

// Ground (layer 8, top at y = 0), a crate on the default layer standing on it at x = 0, and a trigger
// volume above the crate.
class Rays : public PhysicsFixture, public ::testing::WithParamInterface<RayCase> {
public:
    Rays() {
        ground()->setLayer(kGroundLayer);
        box("Crate", {0, 1, 0}, {2, 2, 2});
        rl::GameObject* zone = box("Zone", {0, 5, 0}, {2, 2, 2});
        collider(zone).isTrigger = true;
    }
};

TEST_P(Rays, HitTheNearestColliderOnTheMask) {
    const RayCase& c = GetParam();
    const std::optional<rl::RaycastHit> hit =
        physics->raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
    if (!c.expectHit) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject->name(), c.expectHit);
    EXPECT_EQ(hit->collider, hit->gameObject->GetComponent<rl::BoxCollider>());
    EXPECT_NEAR(hit->distance, c.expectDistance, 1e-3f);
    EXPECT_NEAR((hit->point - c.origin).length(), c.expectDistance, 1e-3f);
}

const rl::Vec3 kDown{0, -1, 0};
const rl::Vec3 kAbove{0, 10, 0};
const float kFar = rl::PhysicsWorld::kUnlimited;
const auto kAll = rl::LayerMask::everything();
const auto kCollide = rl::TriggerQuery::Collide;
const auto kIgnore = rl::TriggerQuery::Ignore;

INSTANTIATE_TEST_SUITE_P(
    Queries, Rays,
    ::testing::Values(
        RayCase{"EverythingHitsTheTriggerFirst", kAbove, kDown, kFar, kAll, kCollide, "Zone", 4},
        RayCase{"IgnoringTriggersHitsTheCrate", kAbove, kDown, kFar, kAll, kIgnore, "Crate", 8},
        RayCase{"GroundMaskPassesThroughTheCrate", kAbove, kDown, kFar, rl::LayerMask::of(kGroundLayer),
                kCollide, "Ground", 10},
        RayCase{"DefaultLayerOnlyMissesTheGroundBeside",
                {5, 10, 0},
                kDown,
                kFar,
                rl::LayerMask::of(0),
                kCollide,
                nullptr,
                0},
        RayCase{"TooShortMisses", kAbove, kDown, 3.9f, kAll, kCollide, nullptr, 0},
        RayCase{"LongDirectionIsNormalised", kAbove, {0, -50, 0}, kFar, kAll, kIgnore, "Crate", 8},
        RayCase{"UpIntoTheSkyMisses", kAbove, {0, 1, 0}, kFar, kAll, kCollide, nullptr, 0},
        RayCase{"NothingMaskMisses", kAbove, kDown, kFar, rl::LayerMask::nothing(), kCollide, nullptr, 0},
        RayCase{"ZeroDirectionMisses", kAbove, {0, 0, 0}, kFar, kAll, kCollide, nullptr, 0}),
    [](const auto& p) { return std::string(p.param.name); });

class Queries : public PhysicsFixture {};

TEST_F(Queries, SeeCollidersAddedSinceTheLastStepAndMovesAfterTheNext) {
    rl::GameObject* post = box("Post", {0, 0, 0}, {1, 1, 1});
    auto hit = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject, post);
    post->transform().setPosition({0, 5, 0});
    hit = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f); // where the last step left it
    physics->sync();
    hit = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    post->SetActive(false);
    EXPECT_FALSE(physics->raycast({0, 10, 0}, {0, -1, 0}).has_value());
}

TEST_F(Queries, TheIgnoreRaycastLayerIsLeftOutUnlessAskedFor) {
    rl::GameObject* glass = box("Glass", {0, 0, 0}, {1, 1, 1});
    glass->setLayer(rl::kIgnoreRaycastLayer);
    EXPECT_FALSE(physics->raycast({0, 10, 0}, {0, -1, 0}).has_value());
    const auto hit = physics->raycast({0, 10, 0}, {0, -1, 0}, 20.0f, rl::LayerMask::everything());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject, glass);
}

TEST_F(Queries, APartOfABodyIsNamedWithItsOwnLayer) {
    rl::GameObject* cart = world.createObject("Cart");
    cart->transform().setPosition({0, 2, 0});
    body(cart)->useGravity = false;
    rl::GameObject* roof = box("Roof", {0, 3, 0}, {2, 0.2f, 2}, cart);
    roof->setLayer(5);
    rl::GameObject* floor = box("Floor", {0, 1, 0}, {2, 0.2f, 2}, cart);
    const auto fromAbove = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(fromAbove.has_value());
    EXPECT_EQ(fromAbove->gameObject, roof);
    EXPECT_EQ(fromAbove->rigidbody, cart->GetComponent<rl::Rigidbody>());
    const auto pastTheRoof = physics->raycast({0, 10, 0}, {0, -1, 0}, 100.0f, ~rl::LayerMask::of(5));
    ASSERT_TRUE(pastTheRoof.has_value());
    EXPECT_EQ(pastTheRoof->gameObject, floor);
}

TEST_F(Queries, LayerNamesMakeMasks) {
    LogCapture log;
    rl::LayerMask::setLayerName(kGroundLayer, "Ground");
    EXPECT_EQ(rl::LayerMask::nameToLayer("Ground"), kGroundLayer);
    EXPECT_EQ(rl::LayerMask::nameToLayer("Ignore Raycast"), rl::kIgnoreRaycastLayer);
    EXPECT_EQ(rl::LayerMask::getMask({"Default", "Ground", "Nowhere"}).value,
              (1u << 0) | (1u << kGroundLayer));
    EXPECT_TRUE(log.sink->contains("no physics layer is named \"Nowhere\"; left out of the mask"));
    rl::LayerMask::setLayerName(40, "Beyond");
    EXPECT_TRUE(log.sink->contains("can't name layer 40 \"Beyond\": layers are 0 to 31 and need a name"));
    // A layer number outside 0..31 counts as the default layer.
    EXPECT_TRUE(rl::LayerMask::of(0).contains(99));
}

} // namespace
