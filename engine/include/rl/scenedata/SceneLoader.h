#pragma once

#include "rl/Scene.h"
#include "rl/scenedata/SceneData.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace rl {

class GameObject;
class Resources;
class World;

// Reads scene, level and prefab files of a content folder (the format is docs/scene-data.md).
//
// Reading is the first of two passes: the file and everything it includes and instantiates is parsed
// and every class, field, value, reference and bound operation is checked, collecting every error.
// SceneData::build, the second pass, makes objects only from data without errors, so a bad file
// never half-builds a scene.
//
// File names are relative to the content folder ("scenes/GameScene.json") and must stay inside it.
class SceneLoader {
public:
    // With resources (a world's), asset paths are checked to name an asset of the right class, and
    // the assets found are what the build stores; without, only their syntax is checked when reading
    // and the build looks them up in the world it builds into.
    //
    // An include marked "read": "whenActive" is read when its object first comes on (Later: what the
    // game wants, so that a level start reads only the level played), or with the rest of the scene
    // (Now: what the content checks want, so that every level file is read and checked).
    enum class LaterIncludes { Later, Now };
    explicit SceneLoader(std::filesystem::path contentDir, const Resources* resources = nullptr,
                         LaterIncludes laterIncludes = LaterIncludes::Later);

    // A scene or level file: {"objects": [...]}.
    SceneData readScene(std::string_view file) const;
    // A prefab file: {"object": {...}}.
    SceneData readPrefab(std::string_view file) const;
    // The same from text in memory, which messages call `file`; what it includes and instantiates still
    // comes from the content folder.
    SceneData readSceneText(std::string_view file, std::string_view text) const;
    SceneData readPrefabText(std::string_view file, std::string_view text) const;

    const std::filesystem::path& contentDir() const { return contentDir_; }

private:
    SceneData read(std::string_view file, const std::string* text, bool prefab) const;
    std::filesystem::path contentDir_;
    const Resources* resources_;
    LaterIncludes laterIncludes_;
};

// The content folder the game runs from; "content" (from the working folder) until set.
// registerScenesFromIndex sets it.
void setContentRoot(std::filesystem::path dir);
const std::filesystem::path& contentRoot();

// A scene made from a scene file, read afresh at each load (a changed file shows at the next load,
// with no rebuild). A file with errors fails the load with all of them in the build's error, which
// the world logs; the scene that was active stays.
SceneDefinition sceneFromFile(std::string name, int buildIndex, std::string file,
                              std::filesystem::path contentDir = contentRoot());

// A run-time copy of a prefab of the content root, at the scene's top or under `parent`, awake (if
// active) once it is whole. Null, with every error logged, when the prefab can't be read. Reads the
// file at every call; keep a SceneData from SceneLoader::readPrefab to make many copies.
GameObject* instantiatePrefab(World& world, std::string_view file, GameObject* parent = nullptr);

} // namespace rl
