#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// One line of a scenario: the verb and its words (quoted words come without their quotes).
struct ScenarioStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string text; // the line as written, for messages
};

struct ScenarioScript {
    std::string file;
    std::vector<ScenarioStep> steps;
};

struct ScriptError {
    std::string file;
    int line = 0;
    std::string message;
    std::string format() const { return file + ":" + std::to_string(line) + ": " + message; }
};

// Splits a line into words: spaces separate, "double quotes" keep spaces (with \" and \\ inside), and
// a word may carry a quoted part (call Menu.SelectTime("Day time")). Nullopt on an unclosed quote.
std::optional<std::vector<std::string>> splitWords(const std::string& line);

// Reads a scenario and checks every line's verb and words; all the errors of the script are returned,
// so a writer fixes them in one go.
ScenarioScript parseScenario(const std::string& file, const std::string& text,
                             std::vector<ScriptError>& errors);

} // namespace app
