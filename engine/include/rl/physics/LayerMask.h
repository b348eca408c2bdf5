#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rl {

// Objects sit on one of 32 physics layers (GameObject::layer). A layer outside 0..31 counts as the
// "Default" layer 0.
inline constexpr int kLayerCount = 32;
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;

constexpr int clampLayer(int layer) {
    return layer >= 0 && layer < kLayerCount ? layer : kDefaultLayer;
}

// A set of layers, one bit per layer: what a ray cast may hit, what counts as ground.
struct LayerMask {
    std::uint32_t value = ~0u;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}

    static constexpr LayerMask everything() { return LayerMask(~0u); }
    static constexpr LayerMask nothing() { return LayerMask(0u); }
    static constexpr LayerMask of(int layer) { return LayerMask(1u << clampLayer(layer)); }
    // What a ray cast hits unless told otherwise: every layer but "Ignore Raycast".
    static constexpr LayerMask defaultRaycastLayers() { return LayerMask(~(1u << kIgnoreRaycastLayer)); }

    constexpr bool contains(int layer) const { return (value & (1u << clampLayer(layer))) != 0; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;

    // Layer names, shared by the whole game like the project's layer list. Built in: 0 "Default",
    // 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
    // The layer of a name, or -1 for a name no layer has.
    static int nameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed layer or a number outside 0..31.
    static std::string layerToName(int layer);
    // Names a layer; refused with a warning for a number outside 0..31 or an empty name.
    static void setLayerName(int layer, std::string name);
    // The mask of the named layers; a name no layer has is logged and left out.
    static LayerMask getMask(std::initializer_list<std::string_view> names);
};

// Which layers collide with which: symmetric, everything with everything at first. Ray casts don't
// use it (they take a mask); contacts between bodies do.
class LayerCollisionMatrix {
public:
    LayerCollisionMatrix() { rows_.fill(~0u); }

    bool collides(int a, int b) const { return (rows_[index(a)] & (1u << index(b))) != 0; }
    void setCollides(int a, int b, bool collide);
    void ignoreLayerCollision(int a, int b, bool ignore = true) { setCollides(a, b, !ignore); }
    // The layers that collide with this one.
    LayerMask collisionMask(int layer) const { return LayerMask(rows_[index(layer)]); }
    // Grows with every change, so that a backend can tell when to refilter its pairs.
    std::uint64_t version() const { return version_; }

private:
    static std::size_t index(int layer) { return static_cast<std::size_t>(clampLayer(layer)); }
    std::array<std::uint32_t, kLayerCount> rows_{};
    std::uint64_t version_ = 0;
};

} // namespace rl
