// Prefab files: read, and built twice when good (a prefab is copied many times).
#include "FuzzSetup.h"
#include "rl/World.h"
#include "rl/scenedata/SceneLoader.h"

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const rl::SceneLoader loader(ROUTELINE_CONTENT_DIR);
    const rl::SceneData prefab = loader.readPrefabText("prefabs/fuzz.json", fuzz::text(data, size));
    if (prefab.errors().empty()) {
        rl::World world;
        prefab.build(world);
        prefab.build(world);
        world.runFrames(1);
    }
    return 0;
}
