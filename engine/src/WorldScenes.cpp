/*
 * Keeps the known scene definitions, queues requests to load one, and replaces the active scene
 * with a newly built one. The load calls only check that the scene is known and append to a shared
 * queue; applyPendingSceneSwitch later takes one request from it and builds that scene, while
 * switchSceneNow builds at once and leaves the queue alone. Both end in buildScene, which fills a
 * separate scene first and unloads the active one only if that worked. asyncLoadPass does the
 * waiting of asynchronous loads, one frame for each call.
 */
#include "WorldRecords.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>
#include <optional>

namespace rl {

namespace {
void logUnknownScene(const std::string& which) {
    logError("Scene " + which + " couldn't be loaded because it is not in the game's scene list");
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Scenes

void World::registerScene(SceneDefinition definition) {
    for (auto& d : definitions_) {
        if (d.name == definition.name) {
            // A known name is replaced in its place, so names stay unique and a pointer handed out
            // by sceneDefinition sees the new contents.
            d = std::move(definition);
            return;
        }
    }
    definitions_.push_back(std::move(definition));
}

const SceneDefinition* World::sceneDefinition(std::string_view name) const {
    for (const auto& d : definitions_) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;
}

const SceneDefinition* World::sceneDefinition(int buildIndex) const {
    for (const auto& d : definitions_) {
        // A negative index never matches, so any number of scenes may carry one and be reached by
        // name only.
        if (d.buildIndex == buildIndex && buildIndex >= 0) {
            return &d;
        }
    }
    return nullptr;
}

bool World::loadScene(std::string_view name) {
    if (!sceneDefinition(name)) {
        logUnknownScene("'" + std::string(name) + "'");
        return false;
    }
    // The null operation is what marks a plain load for the rest of the queue's code.
    loads_.push_back({std::string(name), nullptr, 0, 0});
    return true;
}

bool World::loadScene(int buildIndex) {
    const SceneDefinition* d = sceneDefinition(buildIndex);
    if (!d) {
        logUnknownScene("with build index " + std::to_string(buildIndex));
        return false;
    }
    return loadScene(d->name);
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(std::string_view name) {
    if (!sceneDefinition(name)) {
        logUnknownScene("'" + std::string(name) + "'");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    // At least one frame, even if the option is 0: asyncLoadPass divides by this total.
    const int frames = std::max(1, options_.sceneLoadFrames);
    loads_.push_back({std::string(name), op, frames, frames});
    return op;
}

std::shared_ptr<AsyncOperation> World::pendingSceneLoad(std::string_view name) const {
    for (const PendingLoad& l : loads_) {
        // A request leaves the queue before its scene is built, so it is no longer found during
        // its own build.
        if (l.op && l.scene == name) {
            return l.op;
        }
    }
    return nullptr;
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(int buildIndex) {
    const SceneDefinition* d = sceneDefinition(buildIndex);
    if (!d) {
        logUnknownScene("with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    return loadSceneAsync(d->name);
}

bool World::switchSceneNow(std::string_view name) {
    const SceneDefinition* d = sceneDefinition(name);
    if (!d) {
        logUnknownScene("'" + std::string(name) + "'");
        return false;
    }
    return buildScene(*d);
}

bool World::buildScene(const SceneDefinition& definition) {
    building_ = std::make_unique<Scene>(definition.name, definition.buildIndex);
    std::string error;
    bool ok = false;
    try {
        // A definition with no build function gives an empty scene, which counts as a success.
        ok = definition.build ? definition.build(*this, *building_, error) : true;
    } catch (...) {
        error = describeException(std::current_exception());
        ok = false;
    }
    std::unique_ptr<Scene> built = std::move(building_);
    if (!ok) {
        // Nothing of the failed build lives: its objects never woke, so they go without any calls.
        for (GameObject* root : std::vector<GameObject*>(built->roots_)) {
            std::vector<GameObject*> tree;
            collectTree(*root, tree);
            hierarchyChanged();
            for (GameObject* o : tree) {
                o->destroyed_ = true;
                for (auto& c : o->components_) {
                    retireComponent(*c);
                }
                goneObjects_.push_back(o);
            }
        }
        listsDirty_ = true;
        destroyPass();
        logError("Scene '" + definition.name +
                 "' couldn't be loaded: " + (error.empty() ? "unknown error" : error));
        return false;
    }
    // From here the switch can't be refused. The old scene's objects go before any of the new ones
    // wake.
    if (active_) {
        unloadScene(*active_);
    }
    active_ = std::move(built);
    active_->loaded_ = true;
    hierarchyChanged();
    // Objects the build marked to survive scene changes have moved to the survivors; they wake too.
    std::vector<GameObject*> wake;
    for (GameObject* root : persistent_.roots_) {
        if (!root->awakened_) {
            wake.push_back(root);
        }
    }
    wake.insert(wake.end(), active_->roots_.begin(), active_->roots_.end());
    for (GameObject* root : wake) {
        // Looked at again for each root, since waking an earlier one may have destroyed or woken
        // it.
        if (!root->destroyed_ && !root->awakened_) {
            awakenTree(*root);
        }
    }
    return true;
}

void World::unloadScene(Scene& scene) {
    // The scene's roots all go: none needs to leave the list on its own.
    const bool batching = batchingRootRemoval_;
    batchingRootRemoval_ = true;
    for (GameObject* root : std::vector<GameObject*>(scene.roots_)) {
        destroyNow(root);
    }
    // Put back rather than cleared, so that an unload inside a larger batch doesn't end that
    // batch.
    batchingRootRemoval_ = batching;
    scene.roots_.clear();
    hierarchyChanged();
    dropDestroyedRoots();
    scene.loaded_ = false;
    destroyPass();
}

void World::applyPendingSceneSwitch() {
    // The most recent plain load wins over earlier ones of the same frame; an asynchronous load
    // switches once it is ready and allowed to.
    std::optional<std::size_t> pick;
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        const PendingLoad& l = loads_[i];
        if (!l.op) {
            // No break, so the last one stays. With plain A, ready asynchronous B and plain C
            // queued, C is built, A is dropped and B remains for a later call.
            pick = i;
        }
    }
    if (!pick) {
        for (std::size_t i = 0; i < loads_.size(); ++i) {
            const PendingLoad& l = loads_[i];
            if (l.op && l.framesLeft <= 0 && l.op->allowSceneActivation) {
                pick = i;
                break;
            }
        }
    }
    if (!pick) {
        return;
    }
    // A copy, because the entry is erased before its name and operation are used.
    PendingLoad load = loads_[*pick];
    if (!load.op) {
        // Plain loads are all served by this switch.
        loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](const PendingLoad& l) { return !l.op; }),
                     loads_.end());
    } else {
        loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(*pick));
    }
    const SceneDefinition* d = sceneDefinition(load.scene);
    const bool ok = d && buildScene(*d);
    // Reached after a failed build too, so a finished operation doesn't prove that its scene
    // became active.
    if (load.op) {
        load.op->finish();
    }
    (void)ok;
}

void World::asyncLoadPass() {
    for (PendingLoad& l : loads_) {
        if (!l.op) {
            continue;
        }
        // A load held back by allowSceneActivation stays at zero here, ready for whichever later
        // call finds it allowed.
        if (l.framesLeft > 0) {
            --l.framesLeft;
        }
        const float share =
            static_cast<float>(l.totalFrames - l.framesLeft) / static_cast<float>(l.totalFrames);
        // With 4 frames in total, the first call reports 0.9 * 1/4 = 0.225 and the fourth 0.9,
        // where it stays while the load is queued.
        l.op->setProgress(0.9f * share);
    }
}

} // namespace rl
