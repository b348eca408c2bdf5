// The driving scene's look by way to play and season, and the per-object season materials.
#include "SceneryFixture.h"
#include "driving/EnvrCheck.h"
#include "driving/EnvrChecker.h"
#include "rl/render/Camera.h"
#include "rl/render/Light.h"
#include "rl/render/Material.h"
#include "rl/render/Visual.h"

#include <map>

using namespace scenerytest;
using Season = game::MenuManager::season;

namespace {

// Each call makes a new material, so comparing the shared pointers tells which object was chosen,
// not just whether two colours match.
std::shared_ptr<rl::Material> material(const std::string& name, rl::Color c) {
    return std::make_shared<rl::Material>(name, c);
}

// The scene's environment set-up switched off, with a template, sky and light colour per season, the
// sun, the driving camera, the city and the free-mode ground plane; and a menu whose season a test sets.
class Environment : public SceneryFixture {
public:
    // Both the menu and the environment objects are switched off before their components are
    // added. The menu stays off and serves as a holder for the season, so its instance is set by
    // hand. The environment stays off until a test has chosen its mode, because switching it on is
    // what runs the set-up.
    Environment() {
        menuObject = world.createObject("Menu");
        menuObject->SetActive(false);
        menu = menuObject->AddComponent<game::MenuManager>();
        game::MenuManager::instance = menu;

        envObject = world.createObject("Environment");
        envObject->SetActive(false);
        env = envObject->AddComponent<game::EnvrCheck>();
        const std::pair<Season, const char*> seasons[] = {{Season::day, "Day"},
                                                          {Season::night, "Night"},
                                                          {Season::snow, "Snow"},
                                                          {Season::autum, "Autumn"}};
        for (const auto& [s, name] : seasons) {
            rl::GameObject* t = world.createObject(std::string(name) + "Template");
            // The templates stay off, so an active copy shows that the environment switched it on.
            // The position and the 45 degree yaw are there to tell apart what a copy keeps from
            // its template and what it does not, and the marker child shows that children are
            // copied too.
            t->SetActive(false);
            t->transform().setPosition({1, 2, 3});
            t->transform().setEulerAngles({0, 45, 0});
            world.createObject("Marker", t);
            templates[s] = t;
            skies[s] =
                material(std::string("sky_") + name, rl::Color{0.1f * static_cast<float>(s), 0.5f, 1, 1});
        }
        env->_DayPrefab = templates[Season::day];
        env->_nightPrefab = templates[Season::night];
        env->_SnowPrefab = templates[Season::snow];
        env->_AutumPrefab = templates[Season::autum];
        env->_day_sky = skies[Season::day];
        env->_night_sky = skies[Season::night];
        env->_snow_sky = skies[Season::snow];
        env->_Autum_sky = skies[Season::autum];
        env->day_clr = {1, 1, 0.9f, 1};
        env->night_clr = {0.2f, 0.2f, 0.5f, 1};
        env->snow_clr = {0.8f, 0.9f, 1, 1};
        env->autum_clr = {1, 0.7f, 0.4f, 1};

        sun = world.createObject("Sun")->AddComponent<rl::Light>();
        env->dir_light = sun;
        camera = world.createObject("Camera")->AddComponent<rl::Camera>();
        // A value that differs from the 3000 and 350 the environment sets in other modes, so an
        // untouched far plane can be recognised.
        camera->farClipPlane = 1000;
        env->cam = camera;
        // City, props and ground plane all start off; a test that finds one on knows that the
        // set-up did it.
        city = world.createObject("CityColliders");
        city->SetActive(false);
        props = world.createObject("CityProps");
        props->SetActive(false);
        plane = world.createObject("FreeModeGround");
        plane->SetActive(false);
        env->city_colider = city;
        env->random_objs = props;
        env->_planer = plane;
    }

    // Sets the mode and the season but applies nothing. Call it before switching the environment
    // object on, since the choice is read at that moment.
    void freeDrive(Season s) {
        game::MenuManager::envrmode = true;
        menu->_season = s;
    }
    // The environment copies in the scene (by the template's name).
    int copies() const {
        // Looks at root objects alone, so a copy placed under a parent would not be counted. A
        // copy that has been destroyed can still be counted until its frame ends, which is why
        // callers run a frame first.
        int n = 0;
        for (rl::GameObject* root : world.allRoots()) {
            n += root->name().find("(Clone)") != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // A reference to the world's current sky, so each call sees the latest choice; it is null
    // until something sets one.
    const std::shared_ptr<rl::Material>& sky() { return world.facilities().render.skybox; }

    rl::GameObject* menuObject = nullptr;
    game::MenuManager* menu = nullptr;
    rl::GameObject* envObject = nullptr;
    game::EnvrCheck* env = nullptr;
    std::map<Season, rl::GameObject*> templates;
    std::map<Season, std::shared_ptr<rl::Material>> skies;
    rl::Light* sun = nullptr;
    rl::Camera* camera = nullptr;
    rl::GameObject* city = nullptr;
    rl::GameObject* props = nullptr;
    rl::GameObject* plane = nullptr;
};

TEST_F(Environment, FreeDriveShowsTheMenusSeason) {
    struct Case {
        Season season;
        bool sunOn;
        rl::Color colour;
        bool night;
    };
    // The light takes the season's colour in all four rows, even where it is switched off: night
    // and snow turn the sun off, day and autumn turn it on. The night flag is true for night
    // alone.
    const Case table[] = {
        {Season::day, true, {1, 1, 0.9f, 1}, false},
        {Season::night, false, {0.2f, 0.2f, 0.5f, 1}, true},
        {Season::snow, false, {0.8f, 0.9f, 1, 1}, false},
        {Season::autum, true, {1, 0.7f, 0.4f, 1}, false},
    };
    for (const Case& c : table) {
        // Going off and on again makes the set-up run anew for each row. The night flag is cleared
        // by hand so that the night row cannot leave its true behind for the snow row.
        envObject->SetActive(false);
        env->isnight_mode = false;
        freeDrive(c.season);
        // Time starts stopped, so the scale of 1 checked below must have been restored by the
        // activation.
        world.setTimeScale(0);
        envObject->SetActive(true);
        SCOPED_TRACE(static_cast<int>(c.season));
        // The checks follow directly after the activation with no frame between, so the whole look
        // has to be in place when SetActive returns.
        EXPECT_EQ(env->look, c.season);
        rl::GameObject* copy = env->currentScene();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), templates[c.season]->name() + "(Clone)");
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_NE(copy->find("Marker"), nullptr);
        EXPECT_EQ(copy->transform().position(), (rl::Vec3{1, 2, 3}));
        // The template is turned by 45 degrees, yet the copy stands unrotated: the position is
        // taken over, the rotation is not.
        EXPECT_EQ(copy->transform().rotation(), rl::Quat::identity());
        EXPECT_EQ(sky(), skies[c.season]);
        EXPECT_EQ(sun->enabled(), c.sunOn);
        EXPECT_EQ(sun->color, c.colour);
        EXPECT_EQ(env->isnight_mode, c.night);
        EXPECT_TRUE(city->activeSelf());
        EXPECT_TRUE(props->activeSelf());
        EXPECT_FALSE(plane->activeSelf());
        EXPECT_FLOAT_EQ(camera->farClipPlane, 1000);
        EXPECT_FLOAT_EQ(world.timeScale(), 1);
        // The copy from the row before goes at the end of a frame, so counting without this frame
        // could find two.
        frames(1);
        EXPECT_EQ(copies(), 1) << "one environment copy at a time";
    }
}

// The second activation must replace the first copy and not add to it. The instance still points
// to the same component after the round trip.
TEST_F(Environment, ActivatingTwiceLeavesOneCopy) {
    freeDrive(Season::snow);
    envObject->SetActive(true);
    envObject->SetActive(false);
    envObject->SetActive(true);
    frames(1);
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(game::EnvrCheck::instance.get(), env);
}

TEST_F(Environment, FreeDriveWithNoSeasonOnlyShowsTheCity) {
    freeDrive(Season::none);
    // The sun is switched off by hand to show that no season means no change to the light: neither
    // the sky nor the sun is touched, and no template is copied.
    sun->setEnabled(false);
    envObject->SetActive(true);
    EXPECT_EQ(env->currentScene(), nullptr);
    EXPECT_EQ(sky(), nullptr);
    EXPECT_FALSE(sun->enabled());
    EXPECT_TRUE(city->activeSelf());
    EXPECT_TRUE(props->activeSelf());
    EXPECT_EQ(env->look, Season::none);
}

// The menu asks for snow, but the free-mode track overrules it with the day sky and the day look.
// The sun is off beforehand, so the set-up has to switch it on. The ground plane takes the place
// of the city, and no template is copied.
TEST_F(Environment, TheFreeModeTrackIsAPlainDayOnItsOwnGround) {
    game::MenuManager::FreeMode = true;
    menu->_season = Season::snow;
    sun->setEnabled(false);
    envObject->SetActive(true);
    EXPECT_EQ(env->currentScene(), nullptr);
    EXPECT_EQ(sky(), skies[Season::day]);
    EXPECT_TRUE(sun->enabled());
    EXPECT_FLOAT_EQ(camera->farClipPlane, 3000);
    EXPECT_TRUE(plane->activeSelf());
    EXPECT_FALSE(city->activeSelf());
    EXPECT_EQ(env->look, Season::day);
}

TEST_F(Environment, NoWayToPlayGivesTheShortFarPlane) {
    // None of the mode flags is set here, so neither a template nor the longer view distance
    // applies.
    envObject->SetActive(true);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 350);
    EXPECT_EQ(env->currentScene(), nullptr);
}

TEST_F(Environment, TheCareerDrawIsEvenAndRepeatsForASeed) {
    game::MenuManager::CareerMode = true;
    // Reseeds the world's random source, then switches the environment off and on once per draw
    // and notes the look. Because every series starts from its seed, two series with the same seed
    // must agree draw by draw, however many came before.
    auto draws = [&](std::uint64_t seed, int n) {
        world.random().reseed(seed);
        std::vector<Season> out;
        for (int i = 0; i < n; ++i) {
            envObject->SetActive(false);
            envObject->SetActive(true);
            out.push_back(env->look);
        }
        return out;
    };
    const auto first = draws(7, 400);
    EXPECT_EQ(draws(7, 400), first);
    EXPECT_NE(draws(8, 400), first);
    std::map<Season, int> counts;
    for (Season s : first) {
        ++counts[s];
    }
    // Four different seasons and no more: "none" is never drawn.
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& [s, n] : counts) {
        // An even draw gives 400 / 4 = 100 for each season, with a standard deviation of about
        // 8.7, so 35 is a margin of roughly four deviations. The seed is fixed, so the counts are
        // the same on every run.
        EXPECT_NEAR(n, 100, 35) << static_cast<int>(s);
    }
    // Draw 0 is night: the first draw of a seed that gives 0.
    world.random().reseed(7);
    // Repeats by hand the first number the environment took after the seed. The season must come
    // from that first number, with 0 for night, 1 for day, 2 for snow and 3 for autumn; another
    // draw made before it would shift the whole series.
    const int raw = world.random().rangeInclusive(0, 3);
    const Season expected[] = {Season::night, Season::day, Season::snow, Season::autum};
    EXPECT_EQ(first.front(), expected[raw]);
    EXPECT_TRUE(city->activeSelf());
}

// ---- Per-object materials ----

class SeasonMaterials : public Environment {
public:
    // Shared materials are found under "season/", the surface name and the season, with "autum"
    // spelled as in the code. Night has both a shared and an own material, so the order of
    // preference can be tested. The roof is off until a test has set the season.
    SeasonMaterials() {
        for (const char* s : {"day", "night", "autum", "snow"}) {
            shared[s] = material(std::string("roof_") + s, rl::Color{0.5f, 0.2f, 0.1f, 1});
            world.facilities().resources.add(std::string("season/roof/") + s, shared[s]);
        }
        own = material("own_night", rl::Color{1, 1, 0, 1});
        roof = world.createObject("Roof");
        roof->SetActive(false);
        visual = roof->AddComponent<rl::Visual>();
        checker = roof->AddComponent<game::EnvrChecker>();
        checker->surface = "roof";
        checker->_night = own;
    }
    std::map<std::string, std::shared_ptr<rl::Material>> shared;
    std::shared_ptr<rl::Material> own;
    rl::GameObject* roof = nullptr;
    rl::Visual* visual = nullptr;
    game::EnvrChecker* checker = nullptr;
};

TEST_F(SeasonMaterials, EachSeasonGivesItsMaterialOwnBeforeShared) {
    const std::pair<Season, std::string> table[] = {{Season::day, "roof_day"},
                                                    {Season::night, "own_night"},
                                                    {Season::snow, "roof_snow"},
                                                    {Season::autum, "roof_autum"}};
    for (const auto& [s, name] : table) {
        menu->_season = s;
        // Switching the object off and on makes it choose its material again.
        roof->SetActive(false);
        roof->SetActive(true);
        ASSERT_NE(visual->material, nullptr);
        EXPECT_EQ(visual->material->name(), name);
    }
    // Relies on autumn being the last row of the table: with no season the choice is skipped, and
    // the material of the row before remains.
    menu->_season = Season::none;
    roof->SetActive(false);
    roof->SetActive(true);
    EXPECT_EQ(visual->material->name(), "roof_autum") << "none leaves the surface as it was";
}

TEST_F(SeasonMaterials, ASeasonWithoutAMaterialShowsTheObjectsOwnSurface) {
    rl::GameObject* bare = world.createObject("Bare");
    bare->AddComponent<game::EnvrChecker>()->_day = own; // no visual: nothing to set, no fault
    auto painted = material("painted", rl::Color{0.2f, 0.4f, 0.9f, 1});
    // Set before the first activation, because this is the surface the checker has to remember as
    // the object's own.
    visual->material = painted;
    visual->patternColor = {0.1f, 0.1f, 0.1f, 1};
    menu->_season = Season::day;
    roof->SetActive(true);
    EXPECT_EQ(visual->material->name(), "roof_day");
    // With no shared material for this surface and no own one for night, the roof goes back to the
    // painted surface. It must not keep the day material it is wearing now, so the original has to
    // survive the first change.
    checker->surface = "nothing_like_this";
    checker->_night = nullptr;
    menu->_season = Season::night;
    roof->SetActive(false);
    roof->SetActive(true);
    EXPECT_EQ(visual->material, painted);
}

TEST_F(SeasonMaterials, AWindowsMaterialLightsTheWindowPatternInItsSeasonOnly) {
    world.facilities().resources.add("season/roof/night/windows",
                                     material("lit", rl::Color{1, 0.85f, 0.5f, 1}));
    // The colour before activation is the one to return to. At night the windows material lends
    // its colour to the pattern; snow has no such entry, so the original pattern colour comes back
    // while the surface itself changes as usual.
    visual->patternColor = {0.1f, 0.1f, 0.2f, 1};
    menu->_season = Season::night;
    roof->SetActive(true);
    EXPECT_EQ(visual->patternColor, (rl::Color{1, 0.85f, 0.5f, 1}));
    menu->_season = Season::snow;
    roof->SetActive(false);
    roof->SetActive(true);
    EXPECT_EQ(visual->patternColor, (rl::Color{0.1f, 0.1f, 0.2f, 1}));
    EXPECT_EQ(visual->material->name(), "roof_snow");
}

TEST_F(SeasonMaterials, ObjectsFollowTheLookTheSceneDrew) {
    // The roof is switched on once and never toggled in the loop, so each new look has to reach it
    // from the environment's activation. The menu says day throughout, which shows that the drawn
    // look counts and not the menu's season.
    roof->SetActive(true);
    game::MenuManager::CareerMode = true;
    menu->_season = Season::day;
    for (int i = 0; i < 12; ++i) {
        envObject->SetActive(false);
        envObject->SetActive(true);
        // Night expects the roof's own material because the checker has one for that season; the
        // other three fall back to the shared set.
        const std::string expected = env->look == Season::night
                                         ? "own_night"
                                         : std::string("roof_") + (env->look == Season::day    ? "day"
                                                                   : env->look == Season::snow ? "snow"
                                                                                               : "autum");
        EXPECT_EQ(visual->material->name(), expected);
    }
}

TEST_F(SeasonMaterials, WithoutAMenuTheDaySetIsUsed) {
    // The base fixture has set the instance, so it must be cleared before the roof is switched on
    // and looks for a season.
    game::MenuManager::instance = nullptr;
    roof->SetActive(true);
    EXPECT_EQ(visual->material->name(), "roof_day");
}

} // namespace
