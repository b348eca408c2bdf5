#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rl {

class GameObject;
class World;
class Scene;

// How a scene is made. The builder creates the scene's objects (the world defers their life until the
// builder returns) and returns false, with a message, when the scene can't be made; nothing of a
// failed build is kept.
struct SceneDefinition {
    std::string name;
    int buildIndex = -1;
    std::function<bool(World&, Scene&, std::string& error)> build;
};

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }

private:
    friend class World;
    std::string name_;
    int buildIndex_;
    std::vector<GameObject*> roots_;
    bool loaded_ = false;
};

} // namespace rl
