/*
 * Steps from the active scene to the next build index, no scene counting as 0: 4 leads to 5, but 5
 * to 1.
 */
#include "state/helperScene.h"

#include "rl/World.h"

namespace game {

void helperScene::load_home() {
    const rl::Scene* scene = world().activeScene();
    const int current = scene ? scene->buildIndex() : 0;
    if (current > 4) {
        world().loadScene(1);
    } else {
        world().loadScene(current + 1);
    }
}

void helperScene::describe(rl::ClassBuilder<helperScene>& c) {
    c.op("load_home", &helperScene::load_home);
}

} // namespace game
