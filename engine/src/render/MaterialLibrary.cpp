/*
 * Reads a JSON file that maps resource paths to material surfaces and adds each valid material to
 * Resources. Problems are gathered as messages and returned, so one bad entry does not stop the
 * others from loading.
 */
#include "rl/render/MaterialLibrary.h"

#include "rl/render/Material.h"
#include "rl/resources/Resources.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rl {

namespace {

using json = nlohmann::json;

// Writes out only on success, so a rejected value leaves the material's default in place.
bool readColor(const json& v, Color& out) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        return false;
    }
    // Alpha starts at 1, so [1, 0.5, 0] is read as (1, 0.5, 0, 1).
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) {
            return false;
        }
        c[i] = v[i].get<float>();
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

} // namespace

std::vector<std::string> loadMaterialLibrary(Resources& resources, const std::filesystem::path& file) {
    std::vector<std::string> errors;
    std::error_code ec;
    // A missing file is not an error: the list comes back empty. The error_code overload keeps
    // exists from throwing.
    if (!std::filesystem::exists(file, ec)) {
        return errors;
    }
    const std::string name = file.string();
    if (!std::filesystem::is_regular_file(file, ec)) {
        return {name + ": not a file"};
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return {name + ": not a JSON object of material path to surface"};
    }
    for (const auto& item : doc.items()) {
        const std::string& path = item.key();
        const json& entry = item.value();
        // The key "comment" is reserved for notes, here and inside each material.
        if (path == "comment") {
            continue;
        }
        auto fail = [&](const std::string& what) { errors.push_back(name + ": " + path + ": " + what); };
        if (!entry.is_object()) {
            fail("a material is an object with \"color\", \"emissive\" and \"lit\"");
            continue;
        }
        auto material = std::make_shared<Material>();
        // Cleared by any bad key, but the loop goes on so that every problem in the entry is
        // reported at once.
        bool good = true;
        for (const auto& [key, value] : entry.items()) {
            if (key == "color" || key == "emissive") {
                if (!readColor(value, key == "color" ? material->color : material->emissive)) {
                    fail(key + " must be 3 or 4 finite numbers");
                    good = false;
                }
            } else if (key == "lit") {
                if (!value.is_boolean()) {
                    fail("lit must be true or false");
                    good = false;
                } else {
                    material->lit = value.get<bool>();
                }
            } else if (key != "comment") {
                fail("unknown key \"" + key + "\"");
                good = false;
            }
        }
        // A material with any error is not added at all, even if its other keys were valid.
        if (good && !resources.add(path, material)) {
            fail("not a resource path");
        }
    }
    return errors;
}

} // namespace rl
