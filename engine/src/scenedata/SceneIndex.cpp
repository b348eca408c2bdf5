/*
 * Reads the list of scenes from the content folder and registers the good entries with the World.
 * readSceneIndex checks the JSON entry by entry, adds a message for what is wrong and returns the
 * entries that passed, so one bad entry doesn't cost the others. registerScenesFromIndex turns
 * each of those into a scene definition, then logs and returns the messages. A scene file is
 * opened here just to see that it can be read; its contents are parsed when the scene is built.
 */
#include "rl/scenedata/SceneIndex.h"

#include "ContentFolder.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/scenedata/SceneLoader.h"

#include <algorithm>
#include <filesystem>

namespace rl {

std::vector<SceneIndexEntry> readSceneIndex(const std::filesystem::path& contentDir,
                                            std::vector<std::string>& errors) {
    const std::string file = kSceneIndexFile;
    std::vector<SceneIndexEntry> out;
    const scenedata::ContentFolder folder(contentDir);
    std::string text;
    if (folder.read(file, text) != scenedata::ContentFolder::Read::Ok) {
        errors.push_back(file + ": file not found or can't be read");
        return out;
    }
    nlohmann::ordered_json doc;
    std::string error;
    if (!scenedata::parseJson(text, doc, error)) {
        errors.push_back(file + ": " + error);
        return out;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        errors.push_back(file +
                         ": the scene list holds {\"scenes\": [{\"name\", \"buildIndex\", \"file\"}, ...]}");
        return out;
    }
    const nlohmann::ordered_json& list = doc["scenes"];
    // An entry's checks don't stop at the first problem: ok only remembers that there was one, so
    // a single run can tell several faults of the same entry.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::ordered_json& e = list[i];
        const std::string at = file + ": scenes[" + std::to_string(i) + "]: ";
        if (!e.is_object()) {
            errors.push_back(at + "expected {\"name\", \"buildIndex\", \"file\"}");
            continue;
        }
        bool ok = true;
        for (const auto& [key, value] : e.items()) {
            if (key != "name" && key != "buildIndex" && key != "file" && key != "comment") {
                errors.push_back(at + "unknown key '" + key + "'; a scene takes name, buildIndex, file");
                ok = false;
            }
        }
        SceneIndexEntry entry;
        if (e.contains("name") && e["name"].is_string() && !e["name"].get<std::string>().empty()) {
            entry.name = e["name"].get<std::string>();
        } else {
            errors.push_back(at + "\"name\" must be a non-empty string");
            ok = false;
        }
        // The range is tested on 64 bits before the value is narrowed to int: 0 and 9999 pass,
        // while -1, 10000 and 3.0 (a float to the JSON library) are refused.
        if (e.contains("buildIndex") && e["buildIndex"].is_number_integer() &&
            e["buildIndex"].get<std::int64_t>() >= 0 && e["buildIndex"].get<std::int64_t>() < 10000) {
            entry.buildIndex = e["buildIndex"].get<int>();
        } else {
            errors.push_back(at + "\"buildIndex\" must be a whole number from 0");
            ok = false;
        }
        std::string problem;
        if (!e.contains("file") || !e["file"].is_string()) {
            errors.push_back(at + "\"file\" must be the path of a scene file");
            ok = false;
        } else if (!scenedata::ContentFolder::normalise(e["file"].get<std::string>(), entry.file, problem)) {
            errors.push_back(at + problem);
            ok = false;
        } else if (std::string ignored;
                   folder.read(entry.file, ignored) != scenedata::ContentFolder::Read::Ok) {
            // The status is asked for only to word the message. The error_code form doesn't throw,
            // and a status that can't be had counts as not existing, so it is told as "not found".
            std::error_code ec;
            const auto status = std::filesystem::status(folder.full(entry.file), ec);
            errors.push_back(at + "scene file '" + entry.file + "' " +
                             (!std::filesystem::exists(status)        ? "not found"
                              : std::filesystem::is_directory(status) ? "is a folder, not a file"
                                                                      : "cannot be read"));
            ok = false;
        }
        // The comparison is with accepted entries only: the first of two equal names wins, and an
        // entry refused earlier doesn't reserve its name or build index.
        if (ok && std::any_of(out.begin(), out.end(),
                              [&](const SceneIndexEntry& o) { return o.name == entry.name; })) {
            errors.push_back(at + "a second scene named '" + entry.name + "'");
            ok = false;
        }
        if (ok && std::any_of(out.begin(), out.end(),
                              [&](const SceneIndexEntry& o) { return o.buildIndex == entry.buildIndex; })) {
            errors.push_back(at + "a second scene with build index " + std::to_string(entry.buildIndex));
            ok = false;
        }
        if (ok) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

std::vector<std::string> registerScenesFromIndex(World& world, const std::filesystem::path& contentDir) {
    std::vector<std::string> errors;
    // Set before any scene is registered, so that instantiatePrefab, which takes its folder from
    // contentRoot, reads from the same content as these scenes.
    setContentRoot(contentDir);
    for (SceneIndexEntry& e : readSceneIndex(contentDir, errors)) {
        world.registerScene(sceneFromFile(e.name, e.buildIndex, e.file, contentDir));
    }
    for (const auto& e : errors) {
        logError(e);
    }
    return errors;
}

} // namespace rl
