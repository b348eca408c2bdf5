// Ray casts against layer masks: the guidance line's ground probe and the game's other rays.
#include "PhysicsFixture.h"
#include "rl/physics/LayerMask.h"

#include <functional>
#include <optional>

using namespace physicstest;

namespace {

// Builds small scenes of boxes, casts rays into them and checks which object is hit and how far
// away. Two tables carry most of the cases: one varies the ray over a fixed scene, the other
// varies a change made to a resting collider between two steps. The single tests cover when
// changes become visible, the default mask, colliders that belong to a body, and layer names.
// Nearly all rays start at y = 10 and point down, so an expected distance is 10 minus the height
// of the top that is hit.
constexpr int kGroundLayer = 8;

struct RayCase {
    const char* name;
    rl::Vec3 origin;
    rl::Vec3 direction;
    float maxDistance;
    rl::LayerMask mask;
    rl::TriggerQuery triggers;
    const char* expectHit; // object name, or null for a miss
    // Read only when expectHit is set; the cases that miss just put 0 here.
    float expectDistance;
};

// Ground (layer 8, top at y = 0), a crate on the default layer standing on it at x = 0, and a trigger
// volume above the crate.
class Rays : public PhysicsFixture, public ::testing::WithParamInterface<RayCase> {
public:
    // The tops lie at y = 0 for the ground, 1 + 1 = 2 for the crate and 5 + 1 = 6 for the zone, so
    // a ray down from y = 10 meets them at 10, 8 and 4. No step runs before the cast, so the query
    // itself has to take in the new colliders.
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
    // Measures the distance again from the hit point, so a point and a distance that disagree are
    // caught even if one of them is right.
    EXPECT_NEAR((hit->point - c.origin).length(), c.expectDistance, 1e-3f);
}

const rl::Vec3 kDown{0, -1, 0};
const rl::Vec3 kAbove{0, 10, 0};
const float kFar = rl::PhysicsWorld::kUnlimited;
const auto kAll = rl::LayerMask::everything();
const auto kCollide = rl::TriggerQuery::Collide;
const auto kIgnore = rl::TriggerQuery::Ignore;

// The 3.9 ray stops just short of the zone's top at 4. The ray at x = 5 passes beside the crate,
// which spans -1 to 1, and the layer 0 mask leaves out the ground below. A direction 50 long must
// still give 8 for the crate: distances are in world units, not multiples of the direction. A zero
// direction counts as a miss.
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

// The post is 1 m high around the origin, so its top at 0.5 gives 9.5 before the move and, with
// the centre at 5, 4.5 after it. A new collider shows up in the very next query, but a moved one
// keeps its old place until the physics is brought up to date.
TEST_F(Queries, SeeCollidersAddedSinceTheLastStepAndMovesAfterTheNext) {
    rl::GameObject* post = box("Post", {0, 0, 0}, {1, 1, 1});
    auto hit = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject, post);
    post->transform().setPosition({0, 5, 0});
    hit = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f); // where the last step left it
    // Brings the moved transform into the physics without running a frame.
    physics->sync();
    hit = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    // Unlike a move, a deactivation counts at once: no sync comes between it and the query.
    post->SetActive(false);
    EXPECT_FALSE(physics->raycast({0, 10, 0}, {0, -1, 0}).has_value());
}

// A collider without a Rigidbody is looked at again only when something about it changes: each way
// the game changes one must reach Bullet by the next step, after a few quiet steps first.
struct StaticChange {
    const char* name;
    // Changes the post (a 1 m box at the origin, under Block, under City) and says where a ray down
    // from 10 m above the origin now meets it (-1: no more).
    std::function<float(rl::GameObject& post, rl::GameObject& block, rl::GameObject& city, rl::World&)>
        change;
};

class StaticChanges : public PhysicsFixture, public ::testing::WithParamInterface<StaticChange> {};

TEST_P(StaticChanges, ReachTheNextStep) {
    rl::GameObject* city = world.createObject("City");
    rl::GameObject* block = world.createObject("Block", city);
    rl::GameObject* post = box("Post", {0, 0, 0}, {1, 1, 1}, block);
    steps(3);
    auto hit = physics->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    const float expected = GetParam().change(*post, *block, *city, world);
    steps(1);
    // The mask is limited to layer 0 so that the case which changes the post's layer ends in a
    // miss.
    hit = physics->raycast({0, 10, 0}, {0, -1, 0}, rl::PhysicsWorld::kUnlimited, rl::LayerMask::of(0));
    if (expected < 0) {
        EXPECT_FALSE(hit.has_value());
    } else {
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, expected, 1e-3f);
    }
    // The later look compares only hit or miss, not the distance again.
    steps(2); // and it stays so
    hit = physics->raycast({0, 10, 0}, {0, -1, 0}, rl::PhysicsWorld::kUnlimited, rl::LayerMask::of(0));
    EXPECT_EQ(hit.has_value(), expected >= 0);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, StaticChanges,
    ::testing::Values(StaticChange{"ItsObjectMoves",
                                   [](rl::GameObject& post, rl::GameObject&, rl::GameObject&, rl::World&) {
                                       post.transform().setLocalPosition({0, 5, 0});
                                       return 4.5f;
                                   }},
                      StaticChange{"AnObjectAboveItMoves",
                                   [](rl::GameObject&, rl::GameObject&, rl::GameObject& city, rl::World&) {
                                       // The post sits two levels below City and is carried along:
                                       // its top goes to 2.5, and 10 - 2.5 = 7.5.
                                       city.transform().setPosition({0, 2, 0});
                                       return 7.5f;
                                   }},
                      StaticChange{"AnObjectAboveItScales",
                                   [](rl::GameObject&, rl::GameObject& block, rl::GameObject&, rl::World&) {
                                       // The post's centre is at Block's origin, so the scale
                                       // stretches it without shifting it: half the height becomes
                                       // 0.5 * 4 = 2, and 10 - 2 = 8.
                                       block.transform().setLocalScale({1, 4, 1});
                                       return 8.0f;
                                   }},
                      StaticChange{"ItMovesUnderAnotherParent",
                                   [](rl::GameObject& post, rl::GameObject&, rl::GameObject&, rl::World& w) {
                                       rl::GameObject* lift = w.createObject("Lift");
                                       lift->transform().setPosition({0, 3, 0});
                                       // Passing false keeps the local position of zero, so the
                                       // post jumps to its new parent at y = 3. Its top is then
                                       // 3.5, which gives 6.5; keeping the world position would
                                       // leave the distance at 9.5.
                                       post.setParent(lift, false);
                                       return 6.5f;
                                   }},
                      StaticChange{"ItMovesAway",
                                   [](rl::GameObject& post, rl::GameObject&, rl::GameObject&, rl::World&) {
                                       post.transform().setPosition({50, 0, 0});
                                       return -1.0f;
                                   }},
                      StaticChange{"ItsLayerChanges",
                                   [](rl::GameObject& post, rl::GameObject&, rl::GameObject&, rl::World&) {
                                       post.setLayer(9); // the ray looks at layer 0 only
                                       return -1.0f;
                                   }},
                      StaticChange{"ItGrowsAndSaysSo",
                                   [](rl::GameObject& post, rl::GameObject&, rl::GameObject&, rl::World&) {
                                       rl::BoxCollider& c = PhysicsFixture::collider(&post);
                                       c.size = {1, 5, 1};
                                       // Collider fields are assigned directly, so changed()
                                       // follows the assignment to announce it; the transform and
                                       // layer cases make no such call. The top is now at 5 / 2 =
                                       // 2.5.
                                       c.changed();
                                       return 7.5f;
                                   }},
                      StaticChange{"ItBecomesATriggerAndSaysSo",
                                   [](rl::GameObject& post, rl::GameObject&, rl::GameObject&, rl::World&) {
                                       rl::BoxCollider& c = PhysicsFixture::collider(&post);
                                       // The offset raises the top to 1 + 0.5 = 1.5, so 8.5 shows
                                       // that the new centre arrived as well as the trigger flag.
                                       c.center = {0, 1, 0};
                                       c.isTrigger = true;
                                       c.changed();
                                       return 8.5f; // triggers are hit by default queries
                                   }}),
    [](const auto& p) { return std::string(p.param.name); });

// A query without a mask skips this layer, while everything() includes it, so the two are not
// interchangeable. The length of 20 is there only to reach the mask argument and is well beyond
// the 9.5 to the box.
TEST_F(Queries, TheIgnoreRaycastLayerIsLeftOutUnlessAskedFor) {
    rl::GameObject* glass = box("Glass", {0, 0, 0}, {1, 1, 1});
    glass->setLayer(rl::kIgnoreRaycastLayer);
    EXPECT_FALSE(physics->raycast({0, 10, 0}, {0, -1, 0}).has_value());
    const auto hit = physics->raycast({0, 10, 0}, {0, -1, 0}, 20.0f, rl::LayerMask::everything());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject, glass);
}

// A hit on a compound body names the child that owns the collider, while its rigidbody is the one
// on the parent. Masks go by the child's layer too: the roof's top at 3.1 is met first, and
// inverting the mask of layer 5 lets the ray through to the floor, which was not given that layer.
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
    // Has to exist before the calls below, since it keeps the messages they log for the checks
    // that follow.
    LogCapture log;
    rl::LayerMask::setLayerName(kGroundLayer, "Ground");
    EXPECT_EQ(rl::LayerMask::nameToLayer("Ground"), kGroundLayer);
    EXPECT_EQ(rl::LayerMask::nameToLayer("Ignore Raycast"), rl::kIgnoreRaycastLayer);
    // Each known name sets the bit of its layer number, here 1 + 256 = 257. The unknown name adds
    // no bit and is logged, and the rest of the mask still stands.
    EXPECT_EQ(rl::LayerMask::getMask({"Default", "Ground", "Nowhere"}).value,
              (1u << 0) | (1u << kGroundLayer));
    EXPECT_TRUE(log.sink->contains("no physics layer is named \"Nowhere\"; left out of the mask"));
    // A number beyond 31 has no bit in the mask, so the name is refused with a log line rather
    // than an exception.
    rl::LayerMask::setLayerName(40, "Beyond");
    EXPECT_TRUE(log.sink->contains("can't name layer 40 \"Beyond\": layers are 0 to 31 and need a name"));
    // A layer number outside 0..31 counts as the default layer.
    EXPECT_TRUE(rl::LayerMask::of(0).contains(99));
}

} // namespace
