/*
 * Turns a scene or prefab file, or text held in memory, into SceneData, and builds world objects
 * from it. The four public read functions all end in read, which runs the parser, then the link
 * resolver, and hands over the tree together with the errors and the files touched. sceneFromFile
 * and instantiatePrefab sit on top: they build only when the data has no errors, so a bad file
 * makes no objects.
 */
#include "rl/scenedata/SceneLoader.h"

#include "ContentFolder.h"
#include "LinkResolver.h"
#include "SceneParser.h"
#include "SceneTree.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/World.h"

namespace rl {

namespace {

// A static inside a function is made at its first use, so code that runs before main finds it
// ready too. The default path is relative to the working directory.
std::filesystem::path& rootSetting() {
    static std::filesystem::path root = "content";
    return root;
}

std::string joinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) {
        out += (out.empty() ? "" : "\n") + e;
    }
    return out;
}

} // namespace

void setContentRoot(std::filesystem::path dir) {
    rootSetting() = std::move(dir);
}
const std::filesystem::path& contentRoot() {
    return rootSetting();
}

SceneLoader::SceneLoader(std::filesystem::path contentDir, const Resources* resources,
                         LaterIncludes laterIncludes)
    : contentDir_(std::move(contentDir)), resources_(resources), laterIncludes_(laterIncludes) {}

SceneData SceneLoader::readScene(std::string_view file) const {
    return read(file, nullptr, false);
}
SceneData SceneLoader::readPrefab(std::string_view file) const {
    return read(file, nullptr, true);
}

SceneData SceneLoader::readSceneText(std::string_view file, std::string_view text) const {
    // read takes a pointer in which null means the file on disk, so an empty text still counts as
    // text. The copy lives until read returns.
    const std::string copy(text);
    return read(file, &copy, false);
}

SceneData SceneLoader::readPrefabText(std::string_view file, std::string_view text) const {
    const std::string copy(text);
    return read(file, &copy, true);
}

SceneData SceneLoader::read(std::string_view file, const std::string* text, bool prefab) const {
    auto tree = std::make_shared<scenedata::Tree>();
    scenedata::ErrorList errors;
    SceneData data;
    std::string name;
    std::string problem;
    if (!scenedata::ContentFolder::normalise(file, name, problem)) {
        if (!text) {
            data.errors_.push_back(std::string(file) + ": " + problem);
            return data;
        }
        name = std::string(file); // text in memory may be called anything
    }
    const scenedata::ContentFolder folder(contentDir_);
    // Putting off includes is for scenes: for a prefab the flag is false whatever the loader was
    // given.
    scenedata::SceneParser parser(folder, *tree, errors, !prefab && laterIncludes_ == LaterIncludes::Later);
    try {
        parser.readMain(name, text,
                        prefab ? scenedata::SceneParser::FileKind::Prefab
                               : scenedata::SceneParser::FileKind::Scene);
        // Runs after the whole walk, so the resolver sees the objects of included files and
        // prefabs as well as those of the main file.
        scenedata::LinkResolver(errors, resources_).resolve(*tree);
    } catch (const std::exception& e) {
        // A value the checks let through that the JSON library then refused: still a bad file, never a crash.
        errors.add(name + ": can't be read: " + e.what());
    }
    data.errors_ = errors.all();
    data.files_ = parser.files();
    data.tree_ = std::move(tree);
    data.contentDir_ = contentDir_;
    data.resources_ = resources_;
    return data;
}

SceneDefinition sceneFromFile(std::string name, int buildIndex, std::string file,
                              std::filesystem::path contentDir) {
    SceneDefinition d;
    d.name = std::move(name);
    d.buildIndex = buildIndex;
    // The closure owns its file name and folder because it runs after this call has returned. It
    // reads the file anew at each build, so a changed file shows the next time the scene is built.
    d.build = [file = std::move(file), dir = std::move(contentDir)](World& world, Scene&,
                                                                    std::string& error) {
        const SceneData data = SceneLoader(dir, &world.facilities().resources).readScene(file);
        if (!data.ok()) {
            error = joinErrors(data.errors());
            return false;
        }
        data.build(world);
        return true;
    };
    return d;
}

GameObject* instantiatePrefab(World& world, std::string_view file, GameObject* parent) {
    const SceneData data = SceneLoader(contentRoot(), &world.facilities().resources).readPrefab(file);
    if (!data.ok()) {
        logError("Prefab '" + std::string(file) + "' couldn't be made:\n" + joinErrors(data.errors()));
        return nullptr;
    }
    const auto made = data.build(world, parent);
    return made.empty() ? nullptr : made.front();
}

} // namespace rl
