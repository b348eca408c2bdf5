#pragma once

#include "menus/MenuManager.h"
#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/render/Camera.h"
#include "rl/render/Light.h"
#include "rl/render/Material.h"

#include <memory>
#include <string>

namespace game {

// The look of the driving scene, set each time it becomes active: a copy of the season's environment
// template, the season's sky, the sun on or off with the season's colour, and the city's colliders and
// scattered objects shown. Free drive takes the season chosen in the menu, the career track draws one
// at random at every level start, the free-mode track gets a plain day with its own ground plane.
// The season in force is kept in `look`, and the per-object season materials follow it.
class EnvrCheck : public rl::Component {
public:
    using season = MenuManager::season;

    static rl::LiveRef<EnvrCheck> instance;

    rl::Ref<rl::GameObject> _nightPrefab;
    std::shared_ptr<rl::Material> _night_sky;
    std::string _night; // the night light map; nothing uses it
    rl::Ref<rl::GameObject> _DayPrefab;
    std::shared_ptr<rl::Material> _day_sky;
    rl::Color day_clr = rl::Color::white();
    rl::Ref<rl::GameObject> _AutumPrefab;
    std::shared_ptr<rl::Material> _Autum_sky;
    rl::Color autum_clr = rl::Color::white();
    rl::Ref<rl::GameObject> _SnowPrefab;
    std::shared_ptr<rl::Material> _snow_sky;
    rl::Color snow_clr = rl::Color::white();
    rl::Ref<rl::GameObject> city_colider;
    rl::Ref<rl::GameObject> random_objs;
    rl::Ref<rl::Light> dir_light;
    rl::Color night_clr = rl::Color::white();
    bool isnight_mode = false;
    rl::Ref<rl::Camera> cam;
    rl::Ref<rl::GameObject> _planer;
    // The season the scene shows after the last set-up; none when the set-up chose none.
    season look = season::none;

    void OnEnable() override;

    // The environment copy of the last set-up, or null.
    rl::GameObject* currentScene() const { return current_scene.get(); }

    static void describe(rl::ClassBuilder<EnvrCheck>& c);

private:
    void applySeason(season s);
    void showCity();
    void refreshSeasonMaterials();

    rl::Ref<rl::GameObject> current_scene;
};

// The season the menu last chose (day when no menu has run yet).
MenuManager::season menuSeason();

} // namespace game
