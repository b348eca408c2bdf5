// The endless road strip and its pool, the constant mover, and the intro's end.
#include "SceneryFixture.h"
#include "driving/Move.h"
#include "driving/Movement.h"
#include "driving/PoolManager.h"
#include "driving/animstop.h"
#include "rl/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace scenerytest;

namespace {

// A pool, a main camera riding on the mover, and tile templates waiting switched off.
class Strip : public SceneryFixture {
public:
    // The pool exists before the mover is switched on, since the mover lays its tiles through it.
    // The mover stays off while its tile list is filled, and the templates stay off because the
    // pool's copies make up the road.
    explicit Strip(int tiles = 3) {
        world.createObject("Pool")->AddComponent<game::PoolManager>();
        for (int i = 0; i < tiles; ++i) {
            rl::GameObject* t = world.createObject("Tile" + std::to_string(i));
            t->SetActive(false);
            templates.push_back(t);
        }
        mover = world.createObject("Mover");
        mover->SetActive(false);
        rl::GameObject* cam = world.createObject("Camera", mover);
        cam->setTag("MainCamera");
        cam->AddComponent<rl::Camera>();
        move = mover->AddComponent<game::Move>();
        for (rl::GameObject* t : templates) {
            move->Tiles.emplace_back(t);
        }
    }
    game::PoolManager& pool() { return *game::PoolManager::Instance.get(); }
    // Speed and position are set before the switch-on, so the strip starts from them. The frame
    // that follows already moves the mover if the speed is not zero.
    void go(float speed, float z = 0) {
        move->speed = speed;
        mover->transform().setPosition({0, 0, z});
        mover->SetActive(true);
        frames(1);
    }
    // The active copies, by z, and the key of the template each was copied from.
    std::map<float, int> activeTiles() {
        std::map<float, int> out;
        for (rl::GameObject* t : templates) {
            const int key = game::PoolManager::keyOf(*t);
            for (const auto& copy : pool().copiesOf(key)) {
                if (copy->activeSelf()) {
                    out[copy->transform().position().z] = key;
                }
            }
        }
        return out;
    }

    std::vector<rl::GameObject*> templates;
    rl::GameObject* mover = nullptr;
    game::Move* move = nullptr;
};

class TwoTiles : public Strip {
public:
    TwoTiles() : Strip(2) {}
};

TEST_F(TwoTiles, TheStripAlternatesStrictly) {
    go(40);
    seconds(20);
    const auto& keys = move->laidKeys();
    // 40 × 20 = 800 m at 50 m a tile gives about 16 tiles. With two templates and no tile allowed
    // twice in a row, each choice is forced, so the keys have to alternate.
    ASSERT_GT(keys.size(), 10u);
    for (std::size_t i = 2; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], keys[i - 2]) << "tile " << i;
        EXPECT_NE(keys[i], keys[i - 1]) << "tile " << i;
    }
}

TEST_F(TwoTiles, AStillMoverKeepsItsTwoStartTilesAndOneTenAheadGetsAThird) {
    go(0);
    // At z = 0 the next tile would start 100 ahead and is not laid. At z = 10 it is 90 ahead and
    // is laid, which moves the next start to 150, now 140 ahead, so the further frames add
    // nothing.
    frames(10);
    EXPECT_EQ(move->laidKeys().size(), 2u);
    EXPECT_FLOAT_EQ(move->nextTileZ(), 100);
    const auto tiles = activeTiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles.begin()->first, 0);
    EXPECT_EQ(tiles.rbegin()->first, 50);

    mover->transform().setPosition({0, 0, 10});
    frames(3);
    EXPECT_EQ(move->laidKeys().size(), 3u);
    EXPECT_FLOAT_EQ(move->nextTileZ(), 150);
}

TEST_F(Strip, ALongDriveNeverRepeatsATileBackToBackNorGrowsThePool) {
    go(60);
    seconds(120); // 7200 m: about 144 tiles
    const auto& keys = move->laidKeys();
    ASSERT_GT(keys.size(), 140u);
    std::map<int, int> uses;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ++uses[keys[i]];
        if (i > 0) {
            EXPECT_NE(keys[i], keys[i - 1]) << "tile " << i;
        }
    }
    EXPECT_EQ(uses.size(), 3u);
    // Three templates with two copies each make 6. The long drive must reuse these copies, not
    // create more.
    EXPECT_EQ(pool().copyCount(), 6u);
    // Ahead of the mover the road is whole; behind the camera it is switched off.
    const float z = mover->transform().position().z;
    for (const auto& [tileZ, key] : activeTiles()) {
        EXPECT_GE(tileZ + game::PoolManager::kBehindCamera, z) << "a tile left on behind the camera";
    }
}

TEST_F(Strip, ACopyExactly25BehindTheCameraStaysOn) {
    go(0);
    // Speed 0 keeps the camera at z = 0, so the limit is exactly -25. The two copies come from
    // different templates, so placing one does not move the other. Both z values are exact as
    // floats, which makes the lookup by key below dependable.
    const int key = game::PoolManager::keyOf(*templates[0]);
    pool().Reuse(key, {0, 0, -25}, rl::Quat::identity());
    pool().Reuse(game::PoolManager::keyOf(*templates[1]), {0, 0, -25.5f}, rl::Quat::identity());
    frames(1);
    const auto tiles = activeTiles();
    EXPECT_EQ(tiles.count(-25.0f), 1u);
    EXPECT_EQ(tiles.count(-25.5f), 0u);
}

TEST_F(Strip, ReuseTakesCopiesInTurnAndIgnoresUnknownKeys) {
    go(0);
    const int key = game::PoolManager::keyOf(*templates[2]);
    // A copy of the order before the reuse. The copy at the front is taken and put at the back, so
    // the one used longest ago comes next.
    const auto before = pool().copiesOf(key);
    ASSERT_EQ(before.size(), 2u);
    pool().Reuse(key, {3, 0, 7}, rl::Quat::identity());
    const auto after = pool().copiesOf(key);
    EXPECT_EQ(after.back().get(), before.front().get());
    EXPECT_EQ(after.back()->transform().position(), (rl::Vec3{3, 0, 7}));
    pool().CreatePool(templates[2], 5); // the key has its copies already
    pool().Reuse(12345678);
    pool().Reuse(12345678, {}, rl::Quat::identity());
    EXPECT_EQ(pool().copyCount(), 6u);
}

class NoTiles : public Strip {
public:
    NoTiles() : Strip(0) {}
};

TEST_F(NoTiles, AnEmptyTileListLaysNothingAndStillMoves) {
    // An empty entry in the list must be passed over just like an empty list.
    move->Tiles.emplace_back(nullptr);
    go(10);
    seconds(1);
    EXPECT_TRUE(move->laidKeys().empty());
    EXPECT_NEAR(mover->transform().position().z, 10, 0.3);
}

class OneTile : public Strip {
public:
    OneTile() : Strip(1) {}
};

TEST_F(OneTile, ASingleTileIsLaidAgainRatherThanHangingThePick) {
    go(50);
    // Two tiles at the start and one more for each of the 150 m / 50 m make 5. The rule against
    // repeating a tile has no other choice here and must give way, or the search for a different
    // one would not end.
    seconds(3);
    EXPECT_GT(move->laidKeys().size(), 4u);
    EXPECT_EQ(pool().copyCount(), 2u);
}

TEST_F(SceneryFixture, WithoutAPoolTheMoverOnlyMoves) {
    rl::GameObject* tile = world.createObject("Tile");
    tile->SetActive(false);
    rl::GameObject* mover = world.createObject("Mover");
    game::Move* move = mover->AddComponent<game::Move>();
    move->Tiles.emplace_back(tile);
    move->speed = 5;
    // 5 × 2 = 10 units of movement, though without a pool no tile is laid.
    seconds(2);
    EXPECT_TRUE(move->laidKeys().empty());
    EXPECT_NEAR(mover->transform().position().z, 10, 0.2);
}

TEST_F(SceneryFixture, MovementKeepsAConstantVelocityOnGameTime) {
    rl::GameObject* car = world.createObject("Car");
    car->transform().setPosition({1, 0, 0});
    car->AddComponent<game::Movement>()->movementVector = {2, 0, -4};
    frames(1);
    const rl::Vec3 start = car->transform().position();
    // Two seconds at (2, 0, -4) give 4 along x and -8 along z, measured from after the first
    // frame.
    seconds(2);
    const rl::Vec3 d = car->transform().position() - start;
    EXPECT_NEAR(d.x, 4, 1e-3);
    EXPECT_NEAR(d.z, -8, 1e-3);
    // With game time stopped the frames still run, but the distance from the same start stays at
    // 4.
    world.setTimeScale(0);
    seconds(1);
    EXPECT_NEAR((car->transform().position() - start).x, 4, 1e-3);
}

TEST_F(SceneryFixture, TheIntroEndWithoutALevelControllerDoesNothing) {
    game::animstop* stop = world.createObject("Intro")->AddComponent<game::animstop>();
    // The only demand is that the call returns with no level controller present.
    stop->endAnimation();
    SUCCEED();
}

} // namespace
