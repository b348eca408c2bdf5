#pragma once

#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

#include <vector>

namespace game {

// An endless road: the mover travels along the world's forward axis at `speed` and keeps tiles laid
// ahead of itself, 50 units apart, from the pool manager's copies of `Tiles`: each tile picked at
// random, but never the tile laid just before it.
class Move : public rl::Component {
public:
    static constexpr float kTileLength = 50.0f;
    static constexpr float kLookAhead = 100.0f;
    static constexpr int kCopiesPerTile = 2;
    static constexpr std::size_t kHistory = 4096;

    float speed = 0.0f;
    std::vector<rl::Ref<rl::GameObject>> Tiles;

    void Start() override;
    void Update() override;

    float nextTileZ() const { return zPos; }
    int lastTileKey() const { return prevRand; }
    // The tiles laid, by key, in order (the last few thousand; for checks of the strip).
    const std::vector<int>& laidKeys() const { return laid; }

    static void describe(rl::ClassBuilder<Move>& c);

private:
    void layTile();
    int pickKey();

    rl::Vec3 forward{0, 0, 1};
    float zPos = 0.0f;
    int starTiles = 2;
    int prevRand = 0;
    int num = 0;
    std::vector<int> laid;
    int laidCount = 0;  // tiles laid so far
    int sameInARow = 0; // tiles laid right after the same tile (only when there is one kind of tile)
};

} // namespace game
