#pragma once

#include "GameClasses.h"
#include "ads/AdsManager.h"
#include "game/platform/MemorySettingsStore.h"
#include "game/platform/VehicleSettings.h"
#include "menus/MenuManager.h"
#include "rl/EngineClasses.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/scenedata/SceneIndex.h"
#include "rl/ui/Button.h"
#include "rl/ui/Image.h"
#include "rl/ui/Pointer.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/Text.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace menutest {

// The game's own menu and first scene from its content folder, in a headless world with a save store
// in memory. The driving scene is a stand-in with nothing in it, so that a load of "GameScene" can be
// seen without the driving game. The log is kept, not printed.
class MenuTest : public ::testing::Test {
public:
    MenuTest() {
        rl::registerEngineClasses();
        game::registerGameClasses();
        game::MenuManager::resetPlaySelection();
        game::VehicleSettings::instance().reset();
        rl::logger().addSink(log);
        world.provide<game::SettingsStore>(&store);
        rl::registerScenesFromIndex(world, ROUTELINE_CONTENT_DIR);
        world.registerScene({"GameScene", 2, [](rl::World& w, rl::Scene&, std::string&) {
                                 w.createObject("Level");
                                 return true;
                             }});
    }
    ~MenuTest() override {
        rl::logger().removeSink(log);
        game::MenuManager::resetPlaySelection();
        game::VehicleSettings::instance().reset();
    }
    MenuTest(const MenuTest&) = delete;
    MenuTest& operator=(const MenuTest&) = delete;

    // The ads manager that the first scene brings and that outlives it.
    game::AdsManager& withAds() {
        rl::GameObject* o = world.createObject("AdsManager");
        return *o->AddComponent<game::AdsManager>();
    }
    std::vector<std::string> adCalls() const {
        return game::AdsManager::Instance ? game::AdsManager::Instance->requests : std::vector<std::string>{};
    }
    void clearAdCalls() {
        if (game::AdsManager::Instance) {
            game::AdsManager::Instance->requests.clear();
        }
    }

    // Builds a scene of the content folder; its components have their first run in the frame after.
    void open(const std::string& scene) {
        if (!world.switchSceneNow(scene)) {
            throw std::runtime_error("the scene " + scene + " could not be built");
        }
        world.frame();
    }
    void openMenu() { open("MainMenu"); }
    game::MenuManager& menu() {
        if (!game::MenuManager::instance) {
            throw std::runtime_error("no live menu controller");
        }
        return *game::MenuManager::instance.get();
    }

    // An object by its path from a scene root, active or not.
    rl::GameObject& at(const std::string& path) {
        const auto slash = path.find('/');
        for (rl::GameObject* root : world.allRoots()) {
            if (root->name() != path.substr(0, slash)) {
                continue;
            }
            if (slash == std::string::npos) {
                return *root;
            }
            if (rl::GameObject* o = root->find(path.substr(slash + 1))) {
                return *o;
            }
        }
        throw std::runtime_error("no object " + path);
    }
    template <class T> T& get(const std::string& path) {
        T* c = at(path).GetComponent<T>();
        if (!c) {
            throw std::runtime_error(path + " lacks the component asked for");
        }
        return *c;
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    std::string text(const std::string& path) { return get<rl::ui::Text>(path).text; }
    std::string sprite(const std::string& path) { return get<rl::ui::Image>(path).sprite; }
    bool hasTrigger(const std::string& path) {
        for (auto* t : at(path).GetComponents<rl::ui::PointerTrigger>()) {
            if (t->enabled()) {
                return true;
            }
        }
        return false;
    }

    // A finger on a control: a tap, a press alone, a release alone.
    void tap(const std::string& path) { ASSERT_TRUE(rl::ui::tap(at(path)).reached) << path; }
    void down(const std::string& path) { ASSERT_TRUE(rl::ui::pointerDown(at(path)).reached) << path; }
    void up(const std::string& path) { ASSERT_TRUE(rl::ui::pointerUp(at(path)).reached) << path; }

    void frames(std::int64_t n) { world.runFrames(n); }
    void seconds(double s) { world.runSeconds(s); }

    // The menu's panels that are shown now, by name.
    std::vector<std::string> shownPanels() {
        std::vector<std::string> out;
        for (const char* p : {"MainPanel", "ModePanel", "levelPanel", "SignMode", "SettingsPanel",
                              "Bus_Store_Panel", "LoadingPanel", "QuitPanel", "EnvrPanel", "Notification"}) {
            if (shown(std::string("Canvas/") + p)) {
                out.emplace_back(p);
            }
        }
        return out;
    }

    // How many sounds of a clip a source's object has started.
    std::size_t plays(const std::string& sourcePath, const std::string& clip) const {
        const auto& all = world.facilities().audio.played();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const rl::AudioPlay& p) {
            return p.source == sourcePath && p.clip == clip;
        }));
    }
    std::size_t menuClicks() const { return plays("Menu", "click"); }

    bool logged(const std::string& line) const { return log->contains(line); }

    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
    game::MemorySettingsStore store;
    rl::World world;
};

} // namespace menutest
