/*
 * Dresses the driving scene every time the component is enabled. OnEnable first removes what the
 * last set-up left, then picks one branch from the menu's mode flags, and last has the season
 * materials refreshed. Free drive and the career track both go through applySeason, which swaps
 * scenery, sky and sun together; the free-mode track sets its few values directly. The result is
 * kept in look and current_scene.
 */
#include "driving/EnvrCheck.h"

#include "driving/EnvrChecker.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

rl::LiveRef<EnvrCheck> EnvrCheck::instance;

namespace {

constexpr float kFreeTrackFarClip = 3000.0f;
constexpr float kPlainFarClip = 350.0f;

// The career track's draw: 0 night, 1 day, 2 snow, 3 autumn.
constexpr MenuManager::season kCareerDraw[] = {MenuManager::season::night, MenuManager::season::day,
                                               MenuManager::season::snow, MenuManager::season::autum};

} // namespace

MenuManager::season menuSeason() {
    const MenuManager* menu = MenuManager::instance.last();
    return menu ? menu->_season : MenuManager::season::day;
}

void EnvrCheck::describe(rl::ClassBuilder<EnvrCheck>& c) {
    c.field("_nightPrefab", &EnvrCheck::_nightPrefab)
        .field("_night_sky", &EnvrCheck::_night_sky)
        .field("_night", &EnvrCheck::_night)
        .field("_DayPrefab", &EnvrCheck::_DayPrefab)
        .field("_day_sky", &EnvrCheck::_day_sky)
        .field("day_clr", &EnvrCheck::day_clr)
        .field("_AutumPrefab", &EnvrCheck::_AutumPrefab)
        .field("_Autum_sky", &EnvrCheck::_Autum_sky)
        .field("autum_clr", &EnvrCheck::autum_clr)
        .field("_SnowPrefab", &EnvrCheck::_SnowPrefab)
        .field("_snow_sky", &EnvrCheck::_snow_sky)
        .field("snow_clr", &EnvrCheck::snow_clr)
        .field("city_colider", &EnvrCheck::city_colider)
        .field("random_objs", &EnvrCheck::random_objs)
        .field("current_scene", &EnvrCheck::current_scene)
        .field("dir_light", &EnvrCheck::dir_light)
        .field("night_clr", &EnvrCheck::night_clr)
        .field("isnight_mode", &EnvrCheck::isnight_mode)
        .field("cam", &EnvrCheck::cam)
        .field("_planer", &EnvrCheck::_planer)
        .enumField("look", &EnvrCheck::look,
                   {{"day", 0}, {"night", 1}, {"snow", 2}, {"autum", 3}, {"none", 4}});
}

void EnvrCheck::OnEnable() {
    instance = this;
    world().setTimeScale(1.0f);
    // Without this, each re-enable would leave another copy of the scenery in the world.
    if (rl::GameObject* previous = current_scene.get()) {
        world().destroy(previous);
    }
    current_scene = nullptr;
    // Cleared before the branches because some of them set no season or make no copy.
    look = season::none;
    // The order of the tests matters: with envrmode set, the menu's season is used even if a track
    // flag is set too, and nothing is drawn at random.
    if (MenuManager::envrmode) {
        showCity();
        applySeason(menuSeason());
    } else if (MenuManager::CareerMode) {
        showCity();
        // The bounds are both included and must match the four entries of kCareerDraw; a draw of 2
        // gives snow.
        applySeason(kCareerDraw[world().random().rangeInclusive(0, 3)]);
    } else if (MenuManager::FreeMode) {
        if (rl::Light* sun = dir_light.get()) {
            sun->setEnabled(true);
        }
        // No template is copied on this track, so current_scene stays null, and the sun keeps the
        // colour it had.
        world().facilities().render.skybox = _day_sky;
        if (rl::Camera* camera = cam.get()) {
            camera->farClipPlane = kFreeTrackFarClip;
        }
        rl::setActive(_planer, true);
        look = season::day;
    } else if (rl::Camera* camera = cam.get()) {
        // No mode flag is set: only the view distance changes, and look stays none.
        camera->farClipPlane = kPlainFarClip;
    }
    // Comes last so that the checkers apply their materials once look has its final value.
    refreshSeasonMaterials();
}

void EnvrCheck::showCity() {
    rl::setActive(city_colider, true);
    rl::setActive(random_objs, true);
}

void EnvrCheck::applySeason(season s) {
    const rl::GameObject* templ = nullptr;
    std::shared_ptr<rl::Material> sky;
    // The sun is on unless a season says otherwise; night and snow switch it off.
    bool sunOn = true;
    rl::Color colour;
    switch (s) {
    case season::day:
        templ = _DayPrefab.get();
        sky = _day_sky;
        colour = day_clr;
        break;
    case season::night:
        templ = _nightPrefab.get();
        sky = _night_sky;
        sunOn = false;
        colour = night_clr;
        isnight_mode = true;
        break;
    case season::snow:
        templ = _SnowPrefab.get();
        sky = _snow_sky;
        sunOn = false;
        colour = snow_clr;
        break;
    case season::autum:
        templ = _AutumPrefab.get();
        sky = _Autum_sky;
        colour = autum_clr;
        break;
    case season::none:
        // Leaves before look, the sky or the sun is touched.
        return;
    }
    look = s;
    // A season without a template still gets its sky and light; only the scenery is missing.
    if (templ) {
        // The template waits switched off in the scene; its copy is the season's scenery.
        rl::GameObject* copy = world().instantiate(*templ);
        copy->transform().setPosition(templ->transform().position());
        // The copy takes the template's position but not its rotation.
        copy->transform().setRotation(rl::Quat::identity());
        copy->SetActive(true);
        current_scene = copy;
    }
    world().facilities().render.skybox = sky;
    if (rl::Light* sun = dir_light.get()) {
        sun->setEnabled(sunOn);
        // The colour is set even when the light is off, so it is already right if the light is
        // enabled later.
        sun->color = colour;
    }
}

void EnvrCheck::refreshSeasonMaterials() {
    for (EnvrChecker* checker : world().findObjectsOfType<EnvrChecker>(true)) {
        if (checker->hasAwoken()) {
            checker->apply();
        }
    }
}

} // namespace game
