#pragma once

#include "rl/Math.h"
#include "rl/resources/Asset.h"

#include <string>

namespace rl {

// How a surface looks. The game's materials are plain colours it makes at start-up; a sky material's
// colour is the sky's.
class Material final : public Asset {
public:
    static constexpr const char* kAssetClass = "Material";

    Material() = default;
    Material(std::string name, Color colour) : Asset(std::move(name)), color(colour) {}

    Color color = Color::white();
};

} // namespace rl
