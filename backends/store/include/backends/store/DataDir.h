#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace backends {

// The folder that holds what the game keeps between runs (the saves).
//
// The folder given on the command line (`--data-dir DIR`) wins; else $XDG_DATA_HOME/routeline when that
// is an absolute path; else $HOME/.local/share/routeline (the home folder comes from the user database
// when HOME is not set).
class DataDir {
public:
    static constexpr const char* kSavesFileName = "saves.db";

    // Reads an environment variable; nullopt when it is not set.
    using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

    static DataDir resolve(const std::filesystem::path& overrideDir = {});
    static DataDir resolve(const std::filesystem::path& overrideDir, const EnvLookup& env);

    // Empty when no folder could be found at all (no override, no XDG_DATA_HOME, no home folder).
    const std::filesystem::path& path() const { return path_; }
    // The save database inside the folder; empty when the folder is.
    std::filesystem::path savesFile() const;

    // Creates the folder and its parents if they are missing. Logs an error naming the folder and
    // returns false when that fails.
    bool create() const;

private:
    explicit DataDir(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
};

} // namespace backends
