/*
 * Dresses one object for the season in force. OnEnable runs apply, which asks seasonInForce for
 * the season, materialFor for the material and shared for the window colour, then writes both to
 * the visual. The visual's first look is kept before the first write, so a season with nothing to
 * offer can still put it back.
 */
#include "driving/EnvrChecker.h"

#include "driving/EnvrCheck.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

namespace {
// The names double as part of a resource path, so "autum" must keep its spelling; none gives null,
// which makes shared load nothing.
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
    if (const rl::Visual* visual = _mesh.get()) {
        ownMaterial = visual->material;
        ownPatternColor = visual->patternColor;
        ownKept = true;
    }
}

void EnvrChecker::OnEnable() {
    apply();
}

// With surface "roof", night and part "windows" the path is "season/roof/night/windows"; a null
// part stops at "season/roof/night".
std::shared_ptr<rl::Material> EnvrChecker::shared(MenuManager::season s, const char* part) const {
    const char* name = seasonName(s);
    if (!name || surface.empty()) {
        return nullptr;
    }
    std::string path = "season/" + surface + "/" + name;
    if (part) {
        path += std::string("/") + part;
    }
    return world().facilities().resources.load<rl::Material>(path);
}

std::shared_ptr<rl::Material> EnvrChecker::materialFor(MenuManager::season s) const {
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
        return nullptr;
    }
    if (own && *own) {
        return *own;
    }
    return shared(s, nullptr);
}

void EnvrChecker::apply() {
    rl::Visual* visual = _mesh.get();
    const MenuManager::season s = seasonInForce();
    if (!visual || s == MenuManager::season::none) {
        return;
    }
    // Covers a visual that was not there at Awake. It has to run before the writes below, or a
    // season's material would be kept as the object's own.
    if (!ownKept) {
        ownMaterial = visual->material;
        ownPatternColor = visual->patternColor;
        ownKept = true;
    }
    auto material = materialFor(s);
    visual->material = material ? std::move(material) : ownMaterial;
    // Looked up apart from the main material, so an object with its own night material can still
    // take its window colour from the shared set.
    const auto windows = shared(s, "windows");
    visual->patternColor = windows ? windows->color : ownPatternColor;
}

} // namespace game
