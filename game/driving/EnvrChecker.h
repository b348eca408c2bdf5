#pragma once

#include "menus/MenuManager.h"
#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/render/Material.h"
#include "rl/render/Visual.h"

#include <memory>
#include <string>

namespace game {

// One material per season for the visual of a single object (a tree's crown, a roof, a lamp), set
// each time the object comes on. A season without a material of its own takes the shared set named by
// `surface`: the resource "season/<surface>/<day|night|autum|snow>"; a season with neither shows the
// object's own surface, as the scene gave it. A shared "season/<surface>/<season>/windows" material
// colours a window pattern in that season (lit windows at night). With no visual, or for the season
// none, the surface stays as it is. `_mesh` left unset means the visual on the same object.
class EnvrChecker : public rl::Component {
public:
    rl::Ref<rl::Visual> _mesh;
    std::shared_ptr<rl::Material> _day;
    std::shared_ptr<rl::Material> _night;
    std::shared_ptr<rl::Material> _autum;
    std::shared_ptr<rl::Material> _snow;
    std::string surface;

    void Awake() override;
    void OnEnable() override;

    // Sets the material for the season in force.
    void apply();
    // The material this object gets in a season (null: its own surface).
    std::shared_ptr<rl::Material> materialFor(MenuManager::season s) const;

    static void describe(rl::ClassBuilder<EnvrChecker>& c);

private:
    std::shared_ptr<rl::Material> shared(MenuManager::season s, const char* part) const;

    // The visual's surface as the scene gave it, put back in a season that has no material.
    std::shared_ptr<rl::Material> ownMaterial;
    rl::Color ownPatternColor{};
    bool ownKept = false;
};

// The season the per-object materials follow: the driving scene's look when it has set one, else the
// season the menu last chose.
MenuManager::season seasonInForce();

} // namespace game
