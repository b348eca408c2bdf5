#include "driving/Move.h"

#include "driving/PoolManager.h"
#include "rl/GameObject.h"
#include "rl/World.h"

#include <set>

namespace game {

void Move::describe(rl::ClassBuilder<Move>& c) {
    c.field("speed", &Move::speed)
        .field("Tiles", &Move::Tiles)
        .field("zPos", &Move::zPos)
        .field("starTiles", &Move::starTiles)
        .field("prevRand", &Move::prevRand)
        .field("num", &Move::num)
        .field("laidCount", &Move::laidCount)
        .field("sameInARow", &Move::sameInARow);
}

int Move::pickKey() {
    std::vector<int> keys;
    std::set<int> distinct;
    for (const auto& tile : Tiles) {
        if (const rl::GameObject* t = tile.get()) {
            keys.push_back(PoolManager::keyOf(*t));
            distinct.insert(keys.back());
        }
    }
    if (keys.empty()) {
        return 0;
    }
    // With a single kind of tile there is nothing else to pick: it follows itself rather than the pick
    // waiting for ever for a different one.
    if (distinct.size() == 1) {
        return keys.front();
    }
    while (num == prevRand) {
        num =
            keys[static_cast<std::size_t>(world().random().rangeExclusive(0, static_cast<int>(keys.size())))];
    }
    return num;
}

void Move::layTile() {
    PoolManager* pool = PoolManager::Instance.get();
    if (!pool) {
        return;
    }
    const int key = pickKey();
    if (key == 0) {
        return;
    }
    num = key;
    pool->Reuse(num, {0, 0, zPos}, rl::Quat::identity());
    if (!laid.empty() && laid.back() == num) {
        ++sameInARow;
    }
    // The history is for checks of the strip; an endless drive keeps only the recent part of it.
    if (laid.size() >= kHistory) {
        laid.erase(laid.begin(), laid.begin() + static_cast<std::ptrdiff_t>(kHistory / 2));
    }
    laid.push_back(num);
    ++laidCount;
    prevRand = num;
    zPos += kTileLength;
}

void Move::Start() {
    if (PoolManager* pool = PoolManager::Instance.get()) {
        for (const auto& tile : Tiles) {
            pool->CreatePool(tile.get(), kCopiesPerTile);
        }
    }
    for (int i = 0; i < starTiles; ++i) {
        layTile();
    }
}

void Move::Update() {
    if (zPos < transform().position().z + kLookAhead) {
        layTile();
    }
    transform().translate(forward * speed * world().time().deltaTime);
}

} // namespace game
