#pragma once

#include "rl/Math.h"
#include "rl/resources/Asset.h"

#include <string>

namespace rl {

// How a surface looks. The game's materials are plain colours: some it makes at start-up, the rest
// come from the content's material library (materials.json); a sky material's colour is the sky's.
class Material final : public Asset {
public:
    static constexpr const char* kAssetClass = "Material";

    Material() = default;
    Material(std::string name, Color colour) : Asset(std::move(name)), color(colour) {}

    Color color = Color::white();
    Color emissive{0, 0, 0, 1}; // light the surface gives off by itself
    bool lit = true;            // false: its own colour, without sun or shadow
};

} // namespace rl
