#include "driving/EnvrChecker.h"

#include "driving/EnvrCheck.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

namespace {
const char* seasonName(MenuManager::season s) {
    switch (s) {
    case MenuManager::season::day:
        return "day";
    case MenuManager::season::night:
        return "night";
    case MenuManager::season::snow:
        return "snow";
    case MenuManager::season::autum:
        return "autum";
    case MenuManager::season::none:
        break;
    }
    return nullptr;
}
} // namespace

MenuManager::season seasonInForce() {
    if (const EnvrCheck* look = EnvrCheck::instance.get(); look && look->look != MenuManager::season::none) {
        return look->look;
    }
    return menuSeason();
}

void EnvrChecker::describe(rl::ClassBuilder<EnvrChecker>& c) {
    c.field("_mesh", &EnvrChecker::_mesh)
        .field("_day", &EnvrChecker::_day)
        .field("_night", &EnvrChecker::_night)
        .field("_autum", &EnvrChecker::_autum)
        .field("_snow", &EnvrChecker::_snow)
        .field("surface", &EnvrChecker::surface);
    c.op("apply", &EnvrChecker::apply);
}

void EnvrChecker::Awake() {
    if (!_mesh) {
        _mesh = GetComponent<rl::Visual>();
    }
}

void EnvrChecker::OnEnable() {
    apply();
}

std::shared_ptr<rl::Material> EnvrChecker::materialFor(MenuManager::season s) const {
    const char* name = seasonName(s);
    if (!name) {
        return nullptr;
    }
    const std::shared_ptr<rl::Material>* own = nullptr;
    switch (s) {
    case MenuManager::season::day:
        own = &_day;
        break;
    case MenuManager::season::night:
        own = &_night;
        break;
    case MenuManager::season::snow:
        own = &_snow;
        break;
    case MenuManager::season::autum:
        own = &_autum;
        break;
    case MenuManager::season::none:
        break;
    }
    if (own && *own) {
        return *own;
    }
    if (surface.empty()) {
        return nullptr;
    }
    return world().facilities().resources.load<rl::Material>("season/" + surface + "/" + name);
}

void EnvrChecker::apply() {
    rl::Visual* visual = _mesh.get();
    if (!visual) {
        return;
    }
    if (auto material = materialFor(seasonInForce())) {
        visual->material = std::move(material);
    }
}

} // namespace game
