/*
 * Base for the service tests: it puts the desktop analytics behind the game's two analytics
 * interfaces, writes their events to a folder named after the running test, and keeps log lines
 * for the tests to search. The folder is emptied before use and removed afterwards.
 */
#pragma once

#include "GameClasses.h"
#include "backends/services/EventLog.h"
#include "backends/services/LocalAnalytics.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace servicestest {

// A world in a scene of its own with the desktop analytics services, their event log in a fresh
// folder, and every log line captured.
class ServicesFixture : public ::testing::Test {
protected:
    ServicesFixture() {
        game::registerGameClasses();
        world.registerScene({"Start", 0, [](rl::World&, rl::Scene&, std::string&) { return true; }});
        EXPECT_TRUE(world.switchSceneNow("Start"));
        world.provide<game::AnalyticsService>(&analytics);
        world.provide<game::GameplayAnalytics>(&gameplay);
        rl::logger().addSink(cap);
    }
    ~ServicesFixture() override {
        rl::logger().removeSink(cap);
        // The error_code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static std::filesystem::path freshDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have slashes in their names, which would make nested folders.
        for (char& ch : name) {
            if (ch == '/') {
                ch = '_';
            }
        }
        const auto d = std::filesystem::temp_directory_path() / ("routeline_services_" + name);
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }

    // Order matters: log opens its file in dir, and both analytics services are built on log.
    std::filesystem::path dir = freshDir();
    backends::EventLog log{(dir / "events.jsonl").string()};
    backends::LocalAnalytics analytics{log};
    backends::LocalGameplayAnalytics gameplay{log};
    rl::World world;
    std::shared_ptr<rl::CaptureSink> cap = std::make_shared<rl::CaptureSink>();
};

} // namespace servicestest
