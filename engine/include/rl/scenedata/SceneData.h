#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rl {

class GameObject;
class Resources;
class World;

namespace scenedata {
struct Tree;
}

// A scene, level or prefab file read and checked in full (see SceneLoader), ready to be made into
// objects, as many times as wanted: a pool of prefab copies reads its file once.
//
// It refers to the registered component classes; register every class before reading and don't
// register a class again while the data is still to be built.
class SceneData {
public:
    SceneData();
    ~SceneData();
    SceneData(const SceneData&);
    SceneData& operator=(const SceneData&);
    SceneData(SceneData&&) noexcept;
    SceneData& operator=(SceneData&&) noexcept;

    bool ok() const { return errors_.empty(); }
    // Every problem found, each "file: /Object/Path: what is wrong" (or "file: what is wrong" for the file
    // as a whole), in the order of the files.
    const std::vector<std::string>& errors() const { return errors_; }
    // Every file read for it, relative to the content folder: the file itself first, then what it
    // includes and instantiates.
    const std::vector<std::string>& files() const { return files_; }

    // Makes the objects: the file's top objects at the scene's top (parent null) or under `parent`.
    // Every object and component is made and every field set before any of them wakes, so Awake
    // already sees its references. Made in a scene being built, they wake with the scene; made in a
    // running one, they wake when this returns. Does nothing, and returns nothing, when !ok().
    //
    // A level the data reads only when its object first comes on is made as that object alone, off; its
    // file is read and its objects made under it the first time the object is set active (or a
    // reference or a path reaches into it: GameObject::contentsPending). Errors in it are logged then,
    // naming the file, and the object stays empty.
    std::vector<GameObject*> build(World& world, GameObject* parent = nullptr) const;

private:
    friend class SceneLoader;
    std::shared_ptr<const scenedata::Tree> tree_;
    std::filesystem::path contentDir_; // where the levels read later come from
    const Resources* resources_ = nullptr;
    std::vector<std::string> errors_;
    std::vector<std::string> files_;
};

} // namespace rl
