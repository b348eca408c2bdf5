/*
 * Reads the shipped content in two ways: once through the content checker, which has to return no
 * errors, and once by building a host and switching its world to scenes 0, 1 and 2 in turn. Both
 * tests take the content folder from a macro set by the build.
 */
#include "host/GameHost.h"
#include "rl/World.h"
#include "rl/scenedata/ContentCheck.h"
#include "rl/scenedata/SceneIndex.h"
#include "rl/scenedata/SceneLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

// The game's own content, read with every class of the engine and the game registered, as the game
// reads it.
namespace {

TEST(ContentCheck, TheGamesOwnContentIsGood) {
    app::registerClasses();
    EXPECT_EQ(rl::checkContent(ROUTELINE_CONTENT_DIR), std::vector<std::string>{});
}

TEST(SceneIndex, TheGamesThreeScenesLoadAsTheGameLoadsThem) {
    const std::filesystem::path saves = std::filesystem::path(::testing::TempDir()) /
                                        ("routeline-content-test-" + std::to_string(::getpid()));
    // Process ids are reused, so an earlier run may have left a folder of this name.
    std::filesystem::remove_all(saves);
    {
        // The block ends the host's life before the process-wide content root is put back and the
        // saves folder is deleted.
        app::HostOptions options;
        options.dataDir = saves;
        options.contentDir = ROUTELINE_CONTENT_DIR;
        app::GameHost host(options);
        rl::World& world = host.createWorld();
        EXPECT_EQ(rl::contentRoot(), std::filesystem::path(ROUTELINE_CONTENT_DIR));
        ASSERT_NE(world.sceneDefinition(0), nullptr);
        EXPECT_EQ(world.sceneDefinition("MainMenu")->buildIndex, 1);
        EXPECT_EQ(world.sceneDefinition("GameScene")->buildIndex, 2);
        for (const int index : {0, 1, 2}) {
            const std::string name = world.sceneDefinition(index)->name;
            EXPECT_TRUE(world.switchSceneNow(name)) << name;
            EXPECT_EQ(world.activeScene()->buildIndex(), index);
        }
        EXPECT_NE(world.find("Levels"), nullptr);
    }
    rl::setContentRoot("content");
    std::filesystem::remove_all(saves);
}

} // namespace
