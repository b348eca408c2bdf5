#pragma once

#include "rl/Math.h"
#include "rl/render/Material.h"

#include <memory>

namespace rl {

// How the world as a whole looks: the sky, the light that comes from everywhere, fog.
struct RenderSettings {
    std::shared_ptr<Material> skybox; // null: the camera's background colour
    Color ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
};

} // namespace rl
