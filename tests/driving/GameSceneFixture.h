/*
 * Builds the driving scene in a host of its own for each test and gives the test bodies short ways
 * to reach into it. The constructor makes a temporary save folder and clears the static play and
 * vehicle settings before it creates the host; a test may then write to the store, load a scene
 * and run time by frames or seconds. Lookups by path throw when nothing is found, so a wrong path
 * fails the test with a message. The destructor takes the host down first, then clears the shared
 * state and the folder.
 */
#pragma once

#include "driving/Gameplay.h"
#include "game/platform/SettingsStore.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace drivingtest {

enum class Mode { career, freeMode, freeDrive };

// The game's own driving scene, as the game puts it together (physics, sounds, a save folder of its
// own), with a fresh play selection. The log is kept, not printed.
class GameSceneTest : public ::testing::Test {
public:
    GameSceneTest() {
        std::string dir = (std::filesystem::temp_directory_path() / "routeline_driving_XXXXXX").string();
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable string,
        // and dir holds the real path only after this call.
        if (!mkdtemp(dir.data())) {
            throw std::runtime_error("can't make a save folder for the test");
        }
        dataDir_ = dir;
        game::MenuManager::resetPlaySelection();
        game::VehicleSettings::instance().reset();
        rl::logger().addSink(log);
        app::HostOptions options;
        options.dataDir = dataDir_;
        options.contentDir = ROUTELINE_TEST_CONTENT;
        host_ = std::make_unique<app::GameHost>(options);
    }
    ~GameSceneTest() override {
        // The host goes first, so the scene is gone before its log sink and save folder are taken
        // away.
        host_.reset();
        rl::logger().removeSink(log);
        game::MenuManager::resetPlaySelection();
        game::VehicleSettings::instance().reset();
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from a destructor.
        std::filesystem::remove_all(dataDir_, ec);
    }

    // Sets the play selection and builds the scene; the level controller has been created, its first
    // run comes with the first frame.
    void load(Mode mode, int level = 0) {
        // All three flags are written each time, so a second load in one test doesn't keep the
        // earlier mode.
        game::MenuManager::CareerMode = mode == Mode::career;
        game::MenuManager::FreeMode = mode == Mode::freeMode;
        game::MenuManager::envrmode = mode == Mode::freeDrive;
        (mode == Mode::freeMode ? game::MenuManager::LevelNum2 : game::MenuManager::LevelNum) = level;
        if (!host_->startScene("GameScene")) {
            throw std::runtime_error("GameScene could not be started");
        }
    }
    // Loads and runs the first frame.
    void start(Mode mode, int level = 0) {
        load(mode, level);
        frames(1);
    }

    rl::World& world() { return *host_->world(); }
    game::SettingsStore& store() { return host_->store(); }
    game::Gameplay& gameplay() {
        if (!game::Gameplay::instance) {
            throw std::runtime_error("no live level controller");
        }
        return *game::Gameplay::instance.get();
    }
    rl::GameObject& object(const std::string& path) {
        rl::GameObject* o = nullptr;
        for (rl::GameObject* root : world().allRoots()) {
            // "Canvas/Notification" looks for the root Canvas and then for Notification below it;
            // a path without a slash names the root itself.
            const auto slash = path.find('/');
            if (root->name() == path.substr(0, slash)) {
                o = slash == std::string::npos ? root : root->find(path.substr(slash + 1));
            }
        }
        if (!o) {
            throw std::runtime_error("no object " + path);
        }
        return *o;
    }
    template <class T> T& component(const std::string& path) {
        T* c = object(path).GetComponent<T>();
        if (!c) {
            throw std::runtime_error(path + " has no such component");
        }
        return *c;
    }
    game::CarController& bus() {
        game::CarController* car = game::VehicleSettings::instance().activePlayerVehicle();
        if (!car) {
            throw std::runtime_error("no player bus");
        }
        return *car;
    }

    void frames(int n) { world().runFrames(n); }
    void seconds(double s) { world().runSeconds(s); }
    // Counts all plays recorded so far, so a test that cares about one action takes the count
    // before it and compares the difference.
    int playsOf(const std::string& clip) const {
        int n = 0;
        for (const rl::AudioPlay& p : host_->world()->facilities().audio.played()) {
            n += p.clip == clip ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<app::GameHost> host_;
};

} // namespace drivingtest
