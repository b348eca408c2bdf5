// Scene and level files: read, and when the reader finds nothing wrong, built into a world of their own
// and run for a few frames, so that what the checks let through is also what the loader can build.
#include "FuzzSetup.h"
#include "rl/World.h"
#include "rl/scenedata/SceneLoader.h"

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const rl::SceneLoader loader(ROUTELINE_CONTENT_DIR);
    const rl::SceneData scene = loader.readSceneText("levels/fuzz.json", fuzz::text(data, size));
    if (scene.errors().empty()) {
        rl::World world;
        scene.build(world);
        world.runFrames(3);
    }
    return 0;
}
