#pragma once

#include "scenario/ScenarioScript.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rl {
class CaptureSink;
class World;
} // namespace rl

namespace backends {
class SandboxAdNetwork;
}

namespace app {

class GameHost;
class ScenarioWindow;

// Where a command may stand: only before `start`, anywhere, or only once the game runs.
enum class Phase { Setup, Any, Action };

// A step that could not be carried out or an expectation that did not hold (code 1), or a script that
// asks for something that does not exist (code 2).
struct StepFailure {
    int code;
    std::string message;
};

// What the commands of a run share: the game, the log as captured, the marks, the settings waiting
// for the world.
struct RunContext {
    GameHost* host = nullptr;
    rl::CaptureSink* capture = nullptr;
    std::ostream* out = nullptr;
    std::filesystem::path folder; // the script's folder: files a script names are found there
    // `mark`: record expectations look only at what came after it.
    std::size_t logMark = 0;
    std::size_t soundMark = 0;
    std::size_t urlMark = 0;
    std::optional<int> memory;
    std::optional<std::pair<int, int>> screen; // width and height in pixels
    // Settings of the platform's pieces given before the start, applied once the world is made.
    std::vector<std::function<void()>> platformSettings;
    // The content folder the script named (`content DIR`), read when the host is made.
    std::optional<std::filesystem::path> scriptContent;
    // Called by `start` once the world is made and set up, before its first scene (a recording).
    std::function<void(const ScenarioStep&)> beforeStart;
    // The window the run plays in (`sim FILE --window`); null headless.
    ScenarioWindow* window = nullptr;

    // The running world; a StepFailure (code 2) before the start.
    rl::World& world() const;
    backends::SandboxAdNetwork& adNetwork() const;
    // A setting of the platform applies at once when the world is there, else when it is made.
    void onPlatform(std::function<void()> apply);
};

// What an expectation found: whether it holds, and what was expected and found, for the message.
struct Outcome {
    bool ok = false;
    std::string expected;
    std::string found;
};

// A command of the language: its verb, how many words follow it, where it may stand, a check of its
// words made when the script is read (an empty text when they are fine), and what it does.
struct Command {
    std::string verb;
    std::size_t minArgs = 0;
    std::size_t maxArgs = 0;
    Phase phase = Phase::Action;
    std::function<std::string(const std::vector<std::string>& args)> check;
    std::function<void(const ScenarioStep& step, RunContext& run)> run;
};

// An expectation (`expect KIND ...`), also usable as `wait-until KIND ... SECONDS`. Its words are
// given with the kind first, as written after `expect`.
struct Expectation {
    std::string kind;
    std::size_t minArgs = 0; // after the kind word
    std::size_t maxArgs = 0;
    std::function<std::string(const std::vector<std::string>& words)> check;
    std::function<Outcome(const std::vector<std::string>& words, RunContext& run)> evaluate;
};

// Every command and expectation of the language. Each concern adds its own in its own file (see
// Commands.cpp for the list), so additions don't step on each other.
class CommandTable {
public:
    static const CommandTable& instance();

    void add(Command command);
    void add(Expectation expectation);
    const Command* command(std::string_view verb) const;
    const Expectation* expectation(std::string_view kind) const;
    std::vector<std::string> expectationKinds() const;

private:
    std::vector<Command> commands_;
    std::vector<Expectation> expectations_;
    // Where each verb and expectation kind is in the lists: every line of every script is looked up.
    std::map<std::string, std::size_t, std::less<>> commandIndex_;
    std::map<std::string, std::size_t, std::less<>> expectationIndex_;
};

// Each file of commands adds its part of the language.
void addSetupCommands(CommandTable& table);
void addInputCommands(CommandTable& table);
void addTimeCommands(CommandTable& table);
void addObjectCommands(CommandTable& table);
void addAdsCommands(CommandTable& table);
void addRecordExpectations(CommandTable& table);
void addObjectExpectations(CommandTable& table);
void addPointerHoldCommands(CommandTable& table);
void addWindowCommands(CommandTable& table);
void addNetworkCommands(CommandTable& table);
void addServicesCommands(CommandTable& table);
void addServicesExpectations(CommandTable& table);

// Checks an expectation's words (kind first); an empty text when they are fine.
std::string checkExpectation(const std::vector<std::string>& words);

std::string inQuotes(const std::string& s);

} // namespace app
