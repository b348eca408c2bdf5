/*
 * Keeps a process-wide table of layer names, builds bit masks from them, and records which pairs
 * of layers collide. The name table is guarded by a mutex that each lookup or rename takes for
 * itself.
 */
#include "rl/physics/LayerMask.h"

#include "rl/Log.h"

#include <mutex>

namespace rl {

namespace {
struct LayerNames {
    std::mutex mutex;
    std::array<std::string, kLayerCount> names{"Default", "TransparentFX", "Ignore Raycast",
                                               "",        "Water",         "UI"};
};

// A function-local static is built on first use, and C++ makes that initialisation thread-safe.
LayerNames& layerNames() {
    static LayerNames names;
    return names;
}
} // namespace

int LayerMask::nameToLayer(std::string_view name) {
    LayerNames& table = layerNames();
    std::lock_guard lock(table.mutex);
    for (int i = 0; i < kLayerCount; ++i) {
        const std::string& n = table.names[static_cast<std::size_t>(i)];
        // Unnamed slots are skipped, so an empty name finds no layer. If two layers share a name,
        // the lowest index is returned.
        if (!n.empty() && n == name) {
            return i;
        }
    }
    return -1;
}

// Returns a copy made under the lock, so a later rename cannot affect it.
std::string LayerMask::layerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        return {};
    }
    LayerNames& table = layerNames();
    std::lock_guard lock(table.mutex);
    return table.names[static_cast<std::size_t>(layer)];
}

void LayerMask::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount || name.empty()) {
        logWarning("can't name layer " + std::to_string(layer) + " \"" + name +
                   "\": layers are 0 to 31 and need a name");
        return;
    }
    LayerNames& table = layerNames();
    std::lock_guard lock(table.mutex);
    table.names[static_cast<std::size_t>(layer)] = std::move(name);
}

LayerMask LayerMask::getMask(std::initializer_list<std::string_view> names) {
    LayerMask mask = nothing();
    for (std::string_view name : names) {
        const int layer = nameToLayer(name);
        if (layer < 0) {
            logWarning("no physics layer is named \"" + std::string(name) + "\"; left out of the mask");
            continue;
        }
        // One bit per layer: "Default" (0) and "Water" (4) under the initial names give 1 + 16 =
        // 17.
        mask.value |= 1u << layer;
    }
    return mask;
}

// Writes both rows so the matrix stays symmetric. The version goes up on every call, even when
// nothing changed.
void LayerCollisionMatrix::setCollides(int a, int b, bool collide) {
    const std::size_t ia = index(a);
    const std::size_t ib = index(b);
    const std::uint32_t bitA = 1u << ia;
    const std::uint32_t bitB = 1u << ib;
    if (collide) {
        rows_[ia] |= bitB;
        rows_[ib] |= bitA;
    } else {
        rows_[ia] &= ~bitB;
        rows_[ib] &= ~bitA;
    }
    ++version_;
}

} // namespace rl
